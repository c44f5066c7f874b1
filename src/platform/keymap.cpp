/*
 * Turns set-1 codes into key strokes, and passes mouse changes on to the library after updating
 * its own record of buttons and position.
 */
#include "platform/keymap.h"

namespace platform {

key_stroke keymap_stroke(uint32_t code, bool numlock) {
    bool extended = (code & 0xFF00) == 0xE000;
    uint32_t scan = code & 0xFF;
    bool keypad = false;
    if (extended) {
        keypad = scan == 0x35;  // keypad divide
    } else {
        // The keypad's digit keys; 0x4A and 0x4E (minus and plus) sit among them.
        static const bool digit[13] = {true, true, true, false, true, true, true,
                                       false, true, true, true, true, false};
        // Num lock matters only for the digit keys: 0x48 is index 1, true, so it counts as keypad
        // only with num lock on, while 0x4A counts either way.
        keypad = scan == 0x37 || scan == 0x4E || scan == 0x4A ||
                 (numlock && scan >= 0x47 && scan <= 0x53 && digit[scan - 0x47]);
    }
    return {scan, extended, keypad};
}

void mouse_report::move_to(int32_t to_x, int32_t to_y) {
    x = to_x;
    y = to_y;
    if (library().mouse_move) library().mouse_move(buttons, x, y);
}

void mouse_report::button(int right, int down) {
    uint32_t bit = right ? 2u : 1u;
    // Only the one bit changes, so a held left button survives a right click.
    buttons = down ? (buttons | bit) : (buttons & ~bit);
    if (library().mouse_button) library().mouse_button(right, down, buttons, x, y);
}

}  // namespace platform

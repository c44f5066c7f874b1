// From set-1 codes, as the script and the SDL table write them, to the strokes the library takes.
#pragma once
#include <cstdint>

#include "platform/backend.h"

namespace platform {

// code: a set-1 scan code, 0xE0xx for an extended key.
key_stroke keymap_stroke(uint32_t code, bool numlock);

// The mouse as both backends report it: the buttons held and the position in display pixels.
struct mouse_report {
    uint32_t buttons = 0;  // bit 0 left, bit 1 right
    int32_t x = 0, y = 0;
    void move_to(int32_t to_x, int32_t to_y);
    void button(int right, int down);
};

}  // namespace platform

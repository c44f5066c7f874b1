// Keys: PC set-1 scan codes with modifier bits, the table of held keys, and the stack of key
// handlers with level markers.
#pragma once
#include <cstdint>

enum : uint32_t {
    KEY_RELEASE = 0x80,
    KEY_EXTENDED = 0xE0,  // posted as a code of its own before an extended key's code
    KEY_ALT = 0x1000,
    KEY_CTRL = 0x2000,
    KEY_SHIFT = 0x4000,
    KEY_ANY_MODIFIERS = 0x10000,  // handler entries only: match the low byte
    KEY_REPEAT = 0x20000,         // handler entries only: polled by key_poll_repeat
};
enum : int32_t { KEY_MARKER = -1 };
enum : uint32_t {
    SCAN_CTRL = 0x1D,
    SCAN_LEFT_SHIFT = 0x2A,
    SCAN_RIGHT_SHIFT = 0x36,
    SCAN_ALT = 0x38,
};

using key_handler_fn = int32_t (*)(int32_t code);

// Window thread: a key's set-1 scan code and its flags, as the backends hand them over.
enum : uint32_t {
    KEY_MSG_EXTENDED = 1,  // the 0xE0 prefix
    KEY_MSG_KEYPAD = 2,    // a keypad key that its own virtual key tells apart
};
void key_down_message(uint32_t scan, uint32_t flags);
void key_up_message(uint32_t scan, uint32_t flags);
// c: scan code, + 0x80 for a release, or 0xE0. Updates the key table, then posts the code with
// the modifiers held after the update.
void key_post_code(uint32_t c);

void key_add_handler(int32_t code, key_handler_fn fn);
// Removes the newest entry with this code above the current marker.
void key_remove_handler(int32_t code);
void key_push_marker();
void key_pop_marker();
int32_t key_dispatch(int32_t code);
struct event;
// 1 for what is not dispatched (modifiers, the debug-monitor keys, code 0), else key_dispatch.
int32_t key_handle_event(const event* ev);
// Calls at most one repeating handler whose key has been held since its last call.
void key_poll_repeat(int restricted);
int key_is_blockable(int32_t code);
int key_is_down(int scan);
int32_t key_hold_time(int scan);
void key_clear_hold(int scan);
// Reads and clears the hold time in one step, so that a tick of the timer between the two is
// neither lost nor counted twice.
int32_t key_take_hold_time(int scan);
void key_age_held();  // timer: one more tick for every held key
int32_t key_to_ascii(int32_t code);
// Once per frame: two frames after a keypad key's release, right Shift is released.
void key_numpad_release_tick();

// Tests only: no handlers, no keys held.
void key_reset_for_tests();

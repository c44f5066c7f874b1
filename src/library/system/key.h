// Keys: set-1 scan codes with modifier bits, and the stack of key handlers.
#pragma once
#include <cstdint>

enum : uint32_t {
    KEY_RELEASE = 0x80,
    KEY_ALT = 0x1000,
    KEY_CTRL = 0x2000,
    KEY_SHIFT = 0x4000,
    KEY_ANY_MODIFIERS = 0x10000,
    KEY_REPEAT = 0x20000,
};

using key_handler_fn = int32_t (*)(int32_t code);

// Window thread: virtual key and key data as a key message carries them
// (scan code in bits 16..23, extended flag in bit 24).
void key_down_message(uint32_t vk, uint32_t key_data);
void key_up_message(uint32_t vk, uint32_t key_data);
void key_post_code(uint32_t c);

void key_add_handler(int32_t code, key_handler_fn fn);
void key_push_marker();
void key_pop_marker();
int32_t key_dispatch(int32_t code);
struct event;
int32_t key_handle_event(const event* ev);
void key_poll_repeat(int restricted);
int key_is_blockable(int32_t code);
int key_is_down(int scan);
int32_t key_hold_time(int scan);
void key_clear_hold(int scan);
void key_age_held();  // timer: one more tick for every held key
int32_t key_to_ascii(int32_t code);
void key_numpad_release_tick();

// One table from platform keys to PC set-1 scan codes, for every backend.
#pragma once
#include <cstdint>

namespace platform {

struct key_message {
    uint32_t vk;        // only the keypad virtual keys (0x60..0x6F) matter to the library
    uint32_t key_data;  // scan code in bits 16..23, extended flag in bit 24
};

// code: a set-1 scan code, 0xE0xx for an extended key.
key_message keymap_from_set1(uint32_t code, bool numlock);
// 0 when SDL's scancode has no set-1 code here.
uint32_t keymap_set1_from_sdl(int sdl_scancode);

}  // namespace platform

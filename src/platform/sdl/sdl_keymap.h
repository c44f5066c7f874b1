// SDL's scancodes to set-1 codes.
#pragma once
#include <cstdint>

namespace platform {

// 0 when SDL's scancode has no set-1 code here.
uint32_t keymap_set1_from_sdl(int sdl_scancode);

}  // namespace platform

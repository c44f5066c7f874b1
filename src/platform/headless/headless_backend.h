#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend.h"

namespace platform {

std::unique_ptr<Backend> make_headless_backend();

// What the headless display last showed, for tests and tools.
struct headless_frame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width x height
    uint8_t palette[768] = {};
    int presented = 0;
};
const headless_frame& headless_last_frame();
// Tests: called with every frame as it is shown; null for none.
void headless_set_present_hook(void (*hook)(const headless_frame& frame));
// Tests: how often a vertical blank was waited for (it comes at once here).
int headless_vblank_waits();
// Tests: whether the display's mode list holds a size.
void headless_set_mode_present(int width, int height, bool present);

}  // namespace platform

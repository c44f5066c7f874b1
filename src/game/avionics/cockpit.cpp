// Stand-in until the cockpit is built: only the quit prompt's picture is loaded.
#include "game/avionics/cockpit.h"

#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/memory.h"

cockpit_picture quit_prompt_picture{};

namespace {
constexpr int32_t QUIT_WIDTH = 248, QUIT_HEIGHT = 40;
constexpr const char* QUIT_FILE = "COCKPITS\\ENDMISS.640";
}  // namespace

void cockpit_load_pictures() {
    vcockpit_init();
}

void vcockpit_init() {
    int32_t size = 0;
    auto* pixels = static_cast<uint8_t*>(load_variable_file(QUIT_FILE, &size, __FILE__, __LINE__));
    if (!pixels) return;
    if (size != QUIT_WIDTH * QUIT_HEIGHT) {
        mem_free(pixels, __FILE__, __LINE__);
        fatal_error("%s is not a %d x %d picture.", __FILE__, __LINE__, QUIT_FILE, QUIT_WIDTH,
                    QUIT_HEIGHT);
        return;
    }
    if (quit_prompt_picture.pixels) mem_free(quit_prompt_picture.pixels, __FILE__, __LINE__);
    quit_prompt_picture = {QUIT_WIDTH, QUIT_HEIGHT, pixels};
}

void vcockpit_bind_keys() {}
void vcockpit_shutdown() {}
void avionics_draw_instruments() {}
void cockpit_draw_frame() {}

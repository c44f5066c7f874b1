// The front end's font sheet and the in-flight quit prompt's picture: any bytes load or end in a
// fatal error that names the file, and every glyph of a loaded sheet draws inside the screen,
// near its edges too.
// Input: the choice (one byte: even the font sheet, odd the quit prompt), then the file.
#include <cctype>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/avionics/cockpit.h"
#include "game/menus/fonts.h"
#include "library/graphics/screen.h"

namespace {

std::string first_fatal;

void record_fatal(int, const char* text) {
    if (first_fatal.empty()) first_fatal = text ? text : "?";
}

bool names(const std::string& text, const char* file) {
    std::string a = text, b = file;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

screen* target() {
    static screen* s = screen_create(64, 48);
    return s;
}

void draw_glyphs() {
    screen_select(target());
    for (int32_t c = 0; c < 256; c++) {
        int32_t w = font_glyph_width(c);
        FUZZ_CHECK(w >= 0 && w < 16);
        font_draw_glyph(c, (c * 7) % 80 - 10, (c * 5) % 64 - 10, c);
        font_draw_glyph_low(c, 60 - c % 16, 40 - c % 12, c);
    }
    screen_select(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    target();
    if (size < 1) return 0;
    std::filesystem::create_directories("fonts");
    std::filesystem::create_directories("COCKPITS");
    debug_reset_for_tests();
    debug_init();
    first_fatal.clear();
    debug_set_exit_hook(record_fatal);
    fuzz_pool_check pools;
    if (data[0] % 2 == 0) {
        fuzz_write("fonts/11x15.lbm", data + 1, size - 1);
        font_load();
        FUZZ_CHECK(first_fatal.empty() || names(first_fatal, "11x15.lbm"));
        if (first_fatal.empty()) draw_glyphs();
    } else {
        fuzz_write("COCKPITS/ENDMISS.640", data + 1, size - 1);
        cockpit_picture p = cockpit_load_raw("COCKPITS\\ENDMISS.640", 248, 40);
        if (p.pixels) {
            FUZZ_CHECK(size - 1 == 248 * 40 && p.width == 248 && p.height == 40);
            mem_free(p.pixels, __FILE__, __LINE__);
        } else {
            FUZZ_CHECK(names(first_fatal, "ENDMISS.640"));
        }
    }
    debug_set_exit_hook(fuzz_keep_going);
    return 0;
}

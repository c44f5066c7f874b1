// The in-flight quit prompt; the cockpit itself is drawn by cockpit_art.cpp.
#include "library/graphics/font.h"
#include "tools/mkdata/mkdata.h"

namespace {
constexpr int W = 248, H = 40;
// A grey panel with white text, in the cockpit's own colours.
constexpr uint8_t PANEL = 228, EDGE = 236, TEXT = 240;

void centred(std::vector<uint8_t>& p, int y, const char* text) {
    int width = 0;
    for (const char* c = text; *c; c++) width += font_5x9.advance_m1 + 1;
    font_5x9_text_into(p.data(), W, H, W, (W - width) / 2, y, text, TEXT);
}
}  // namespace

std::vector<uint8_t> mkdata_quit_prompt_picture() {
    std::vector<uint8_t> p(static_cast<size_t>(W) * H, PANEL);
    for (int x = 0; x < W; x++) p[x] = p[static_cast<size_t>(H - 1) * W + x] = EDGE;
    for (int y = 0; y < H; y++)
        p[static_cast<size_t>(y) * W] = p[static_cast<size_t>(y) * W + W - 1] = EDGE;
    centred(p, 8, "END THE FLIGHT?");
    centred(p, 22, "Y = YES    N = NO");
    return p;
}

bool mkdata_cockpit(const fs::path& dir) {
    return mkdata_write(dir, "COCKPITS/ENDMISS.640", mkdata_quit_prompt_picture()) &&
           mkdata_cockpit_art(dir);
}

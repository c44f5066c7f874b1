// Drawing helpers of the front-end pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace menus {

// Each name is the first colour of a ramp or a single colour. WHITE to GREY must stay six
// consecutive values in this order, since palette() copies a table of six rows onto them.
enum : uint8_t {
    STEEL = 1,        // 1..127 dark to light
    AMBER = 128,      // 128..191
    GREEN = 192,      // 192..223
    LOW_STEEL = 224,  // 224..235
    LOW_AMBER = 236,  // 236..239
    WHITE = 240,
    TEXT = 241,  // bright amber
    INK = 242,   // near black
    RED = 243,
    LIGHT = 244,
    GREY = 245,
    // The same value as TEXT, which already lies within the range allowed beside a 3D view.
    LOW_TEXT = 241,
};

// One byte per pixel, row after row without padding, so (x, y) is px[y * w + x]. A new canvas is
// filled with colour 0.
struct canvas {
    int w, h;
    std::vector<uint8_t> px;
    canvas(int width, int height)
        : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
    // Points outside the canvas are dropped, so fill may be given corners beyond the edge.
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    // Both corners are included: the whole canvas is 0, 0, w - 1, h - 1. With x2 < x1 or y2 < y1
    // nothing is drawn.
    void fill(int x1, int y1, int x2, int y2, uint8_t c) {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) set(x, y, c);
    }
};
struct label {
    int x, y, scale;
    const char* text;
};
struct box {
    int x1, y1, x2, y2;
};

void palette(uint8_t* pal);
// The name is relative to dir and carries its folder and extension.
bool write(const fs::path& dir, const std::string& name, const canvas& c);
void background(canvas& c, bool low);
void title(canvas& c, const char* title, const char* subtitle, bool low);
void text(canvas& c, int x, int y, int scale, const char* s, uint8_t colour);
void frame(canvas& c, const box& b, bool low);
void bar_strip(canvas& c, bool low);
void draw_button(canvas& c, int x1, int y1, int x2, int y2, const char* label, bool pressed,
                 bool low);

bool visual_prefs(const fs::path& dir);
bool sound_buttons(const fs::path& dir);
bool training_toggles(const fs::path& dir);
bool font_sheet(const fs::path& dir);
// The mission list's result marks in glyphs 1, 2 and 3 of the font sheet.
void mission_marks(canvas& sheet);
bool joystick_pictures(const fs::path& dir);
bool score_digits(const fs::path& dir);

}  // namespace menus

// Finding a text of the 5 x 9 font in one colour in a dumped frame: every pixel of its glyphs
// in that colour and none of the cells' other pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "library/graphics/font.h"
#include "support/png_read.h"

struct text_spot {
    int x = -1, y = -1;
    explicit operator bool() const { return x >= 0; }
};

inline text_spot find_text(const png_frame& f, const std::string& text, uint8_t colour, int x0,
                           int y0, int x1, int y1) {
    const int w = 6 * static_cast<int>(text.size()), h = 9;
    std::vector<uint8_t> glyphs(static_cast<size_t>(w) * h, 0);
    font_5x9_text_into(glyphs.data(), w, h, w, 0, 0, text.c_str(), 1);
    for (int y = y0; y + h <= y1 && y + h <= f.height; y++)
        for (int x = x0; x + w <= x1 && x + w <= f.width; x++) {
            bool match = true;
            for (int gy = 0; gy < h && match; gy++)
                for (int gx = 0; gx < w - 1 && match; gx++) {
                    bool on = glyphs[static_cast<size_t>(gy) * w + gx] != 0;
                    bool lit = f.pixels[static_cast<size_t>(y + gy) * f.width + x + gx] == colour;
                    match = on == lit;
                }
            if (match) return {x, y};
        }
    return {};
}

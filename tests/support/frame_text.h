// Finding a text of the 5 x 9 font (or of the 3 x 5 one) in one colour in a dumped frame: every
// pixel of its glyphs in that colour and none of the cells' other pixels.
#pragma once
#include <cstdint>
#include <filesystem>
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

// The same for a text of the 3 x 5 font (the displays' pages): 4 pixels a character.
inline text_spot find_small_text(const png_frame& f, const std::string& text, uint8_t colour,
                                 int x0, int y0, int x1, int y1) {
    const int w = 4 * static_cast<int>(text.size()) - 1, h = 5;
    auto on = [&](int gx, int gy) {
        uint8_t code = static_cast<uint8_t>(text[static_cast<size_t>(gx / 4)]);
        if (gx % 4 == 3 || code > 127) return false;
        return (font_3x5_glyphs[static_cast<size_t>(code) * 5 + gy] & (0x80 >> (gx % 4))) != 0;
    };
    for (int y = y0; y + h <= y1 && y + h <= f.height; y++)
        for (int x = x0; x + w <= x1 && x + w <= f.width; x++) {
            bool match = true;
            for (int gy = 0; gy < h && match; gy++)
                for (int gx = 0; gx < w && match; gx++)
                    match = on(gx, gy) ==
                            (f.pixels[static_cast<size_t>(y + gy) * f.width + x + gx] == colour);
            if (match) return {x, y};
        }
    return {};
}

// The selected weapon's name on the head-up display, low on the left of the glass in its
// daylight green, as in "6 MK-82": every pixel of its glyphs lit, and of the rest of its cells
// no more than a line crossing them (the AMRAAM's launch circle runs through its name).
inline bool hud_shows_weapon(const png_frame& f, const std::string& name) {
    constexpr uint8_t DAY_GREEN = 208;
    constexpr int X0 = 208, Y0 = 140, X1 = 330, Y1 = 203, CROSSING = 8;
    const int w = 6 * static_cast<int>(name.size()), h = 9;
    std::vector<uint8_t> glyphs(static_cast<size_t>(w) * h, 0);
    font_5x9_text_into(glyphs.data(), w, h, w, 0, 0, name.c_str(), 1);
    for (int y = Y0; y + h <= Y1 && y + h <= f.height; y++)
        for (int x = X0; x + w <= X1 && x + w <= f.width; x++) {
            int stray = 0;
            bool all_lit = true;
            for (int gy = 0; gy < h && all_lit && stray <= CROSSING; gy++)
                for (int gx = 0; gx < w - 1; gx++) {
                    bool on = glyphs[static_cast<size_t>(gy) * w + gx] != 0;
                    bool lit = f.pixels[static_cast<size_t>(y + gy) * f.width + x + gx] == DAY_GREEN;
                    if (on && !lit) all_lit = false;
                    stray += !on && lit;
                }
            if (all_lit && stray <= CROSSING) return true;
        }
    return false;
}

// Whether any of the frames from..to - 1 shows that name.
inline bool hud_shows_weapon_in(const std::vector<std::filesystem::path>& frames, size_t from,
                                size_t to, const std::string& name) {
    png_frame f;
    for (size_t i = from; i < to && i < frames.size(); i++)
        if (png_read_indexed(frames[i], f) && hud_shows_weapon(f, name)) return true;
    return false;
}

// The first run of characters of `chars` written in that colour in the rectangle, read cell by
// cell (6 pixels a character) from its top-left; "" when none is there.
inline std::string read_text(const png_frame& f, const std::string& chars, uint8_t colour, int x0,
                             int y0, int x1, int y1) {
    std::vector<std::vector<uint8_t>> glyphs;
    for (char c : chars) {
        glyphs.emplace_back(6 * 9, 0);
        const char text[2] = {c, 0};
        font_5x9_text_into(glyphs.back().data(), 6, 9, 6, 0, 0, text, 1);
    }
    auto glyph_at = [&](int x, int y) -> char {
        for (size_t k = 0; k < glyphs.size(); k++) {
            bool match = true;
            for (int gy = 0; gy < 9 && match; gy++)
                for (int gx = 0; gx < 5 && match; gx++)
                    match = (glyphs[k][static_cast<size_t>(gy) * 6 + gx] != 0) ==
                            (f.pixels[static_cast<size_t>(y + gy) * f.width + x + gx] == colour);
            if (match) return chars[k];
        }
        return 0;
    };
    for (int y = y0; y + 9 <= y1 && y + 9 <= f.height; y++)
        for (int x = x0; x + 5 <= x1 && x + 5 <= f.width; x++) {
            std::string s;
            for (int cx = x; cx + 5 <= x1 && cx + 5 <= f.width; cx += 6) {
                char c = glyph_at(cx, y);
                if (!c) break;
                s += c;
            }
            if (!s.empty()) return s;
        }
    return "";
}

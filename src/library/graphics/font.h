// Fonts and text: glyph routines behind a font record, drawn at the text cursor.
#pragma once
#include <array>
#include <cstdint>

using font_glyph_fn = void (*)(int32_t code, int32_t x, int32_t y, int32_t colour);

enum : int32_t {
    FONT_OWN_COLOURS = 1,  // glyphs hold their own colours: no colour is passed
    FONT_PROPORTIONAL = 2,
};

struct font {
    font_glyph_fn glyph;
    int32_t advance_m1;  // cell width - 1 of fixed-width fonts
    int32_t height_m1;
    int32_t flags;
    const uint8_t* widths;  // proportional: 256 entries of width - 1
};

struct text_cursor_state {
    int32_t x, y;
    uint8_t colour;
};
extern text_cursor_state text_cursor;
extern font font_current;

extern const font font_3x5;
extern const font font_5x9;
// 128 glyphs of 5 and 9 rows, one byte a row, leftmost column in the top bit.
extern const std::array<uint8_t, 128 * 5> font_3x5_glyphs;
extern const std::array<uint8_t, 128 * 9> font_5x9_glyphs;

void font_select(const font* f);
void font_draw_char(int32_t code);
void font_draw_string(const char* text);
int32_t font_char_width(int32_t code);
int32_t font_height();
int32_t font_string_width(const char* text);
void gfx_draw_glyph_small(int32_t code, int32_t x, int32_t y, int32_t colour);
void gfx_draw_glyph_large(int32_t code, int32_t x, int32_t y, int32_t colour);

// Draws text in the 5 x 9 font into a plain buffer, clipped to it, leaving the drawing state
// alone (the start-up window is drawn on the window thread).
void font_5x9_text_into(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x,
                        int32_t y, const char* text, uint8_t colour);

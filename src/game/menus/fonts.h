// The two front-end fonts over one sheet of 16 x 16 glyphs.
#pragma once
#include <cstdint>

struct font;

extern const font front_menu_font;
extern const font front_list_font;

// Reads "fonts\11x15.lbm"; without it the fonts draw nothing and every glyph is 4 wide.
void font_load();
void font_draw_glyph(int32_t code, int32_t x, int32_t y, int32_t colour);
// The same glyph one pixel lower, for list lines of 20 pixels.
void font_draw_glyph_low(int32_t code, int32_t x, int32_t y, int32_t colour);
// Width - 1 of a glyph, as the width tables hold it.
int32_t font_glyph_width(int32_t code);

// Lines, circles, blits and clipped primitives in the current screen.
//
// The plain routines trust their callers to stay inside the screen: a request that does not is
// dropped whole (and asserts in a debug build). The *_clipped routines, the circle and the
// sprites cut every request to the clip rectangle.
#pragma once
#include <cstdint>

struct gfx_point {
    int32_t x, y;
};
struct gfx_rect {
    int32_t x, y;  // top-left pixel
    int32_t width, height;
};

// A picture placed by its hot spot; pixel 0 is transparent where a routine says so.
struct sprite {
    int32_t width, height;
    int32_t hot_x, hot_y;
    const uint8_t* pixels;  // width * height bytes, row after row
};

// Rotated left one bit per pixel by the dashed lines, which draw where the bit rotated out is 1;
// the general dashed line stores it back so the next one continues the dashes.
extern uint32_t gfx_dash_pattern;
enum : uint32_t { GFX_DASH_DEFAULT = 0xaaaaaaaau };

// Colours of the UI frames.
enum : uint8_t {
    GFX_UI_LIGHT = 250,
    GFX_UI_DARK = 247,
    GFX_UI_BACKGROUND = 251,
    GFX_UI_CORNER = 248,
    GFX_UI_DEEP = 246,
};

// The clip rectangle limited to the current screen, inclusive: x1, y1, x2, y2. Empty (x1 > x2)
// when no screen is selected.
void gfx_clip_bounds(int32_t out[4]);

void gfx_line(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gfx_line_dashed(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gfx_hline(int32_t colour, int32_t x1, int32_t x2, int32_t y);
void gfx_vline(int32_t colour, int32_t x, int32_t y1, int32_t y2);
// Outline, cut to the clip rectangle pixel by pixel.
void gfx_circle(int32_t colour, int32_t radius, int32_t cx, int32_t cy);

// Pattern bytes p0..p3 (p0 the lowest) laid from the rectangle's top-left pixel so that a plain
// colour or a two-colour dither a, b, a, b gives byte (x + y) mod 2 like the polygon fill.
void gfx_fill_rect_dither(uint32_t pattern, const gfx_rect& r);
// Buffers hold rows of width + extra bytes.
void gfx_get_block(const gfx_rect& r, uint8_t* dest, int32_t dest_extra);
void gfx_put_block(const gfx_rect& r, const uint8_t* src, int32_t src_extra);
void gfx_put_block_transparent(const gfx_rect& r, const uint8_t* src, int32_t src_extra);
void gfx_draw_sprite(int32_t x, int32_t y, const sprite* s);
void gfx_draw_sprite_remap(int32_t x, int32_t y, const sprite* s, const uint8_t* remap);
// Every non-zero shape byte s over a pixel p other than the skip colour makes it p + s mod 256.
// The shape's top-left corner goes to `at`; its hot spot is not used.
void gfx_blit_shade(uint8_t skip, gfx_point at, const sprite* shape);

void gfx_put_pixel_clipped(int32_t x, int32_t y, uint8_t colour);
void gfx_hline_clipped(int32_t x1, int32_t x2, int32_t y, int32_t colour);
void gfx_vline_clipped(int32_t x, int32_t y1, int32_t y2, int32_t colour);
void gfx_bevel_raised(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gfx_bevel_sunken(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gfx_fill_rect_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pattern);
// Copies a (x2 - x1 + 1) x (y2 - y1 + 1) block, rows (x2 - x1 + 1) + extra bytes apart.
void gfx_clip_blit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* src,
                   int32_t src_extra);
// The rows a UI picture object shows: picture row first_row + i appears on screen row y1 + i.
struct gfx_shown_rows {
    int32_t picture_height;
    int32_t first_row;
};
// Paints GFX_UI_BACKGROUND wherever the source byte is 0, within the clip and the shown rows.
void gfx_fill_holes_clipped(const gfx_shown_rows& shown, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, const uint8_t* src, int32_t src_extra);
// XORs the line onto the visible surface (after cutting it to the display clip window).
void gfx_front_line_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The pixel routine of the front-surface lines: every pixel of the line inside clip (x1, y1, x2,
// y2) has its byte XORed with 0xb9; with a dash pattern only where it gives a 1 (stored back).
void gfx_xor_line(uint8_t* pixels, int32_t pitch, const int32_t clip[4], int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, uint32_t* dash);

// Lines, pixels and rectangles on the current screen.
#pragma once
#include <cstdint>

// Solid line including both end points (unclipped: callers keep it inside the screen).
void gfx_line(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gfx_circle(int32_t colour, int32_t radius, int32_t cx, int32_t cy);
void gfx_put_pixel_clipped(int x, int y, uint8_t colour);
// Fills width x height from (x, y) with the pattern bytes p0..p3.
void gfx_fill_rect_dither(uint32_t pattern, int height, int y, int width, int x);

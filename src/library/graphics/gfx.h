// Lines, circles, blits and clipped primitives in the current screen.
#pragma once
#include <cstdint>

void gfx_line(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gfx_circle(int32_t colour, int32_t radius, int32_t cx, int32_t cy);

// Stand-in lines and fills until the rasterizer is built.
#include "library/graphics/gfx.h"

#include <cstdlib>

#include "library/graphics/screen.h"

namespace {
void put(screen* s, int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < s->width && y < s->height)
        s->pixels[y * (s->width + s->extra) + x] = c;
}
}  // namespace

void gfx_line(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    screen* s = screen_current();
    if (!s) return;
    int dx = abs(x2 - x1), dy = abs(y2 - y1), n = dx > dy ? dx : dy;
    for (int i = 0; i <= n; i++) {
        int x = n ? x1 + ((x2 - x1) * i * 2 + (x2 > x1 ? n : -n)) / (2 * n) : x1;
        int y = n ? y1 + ((y2 - y1) * i * 2 + (y2 > y1 ? n : -n)) / (2 * n) : y1;
        put(s, x, y, static_cast<uint8_t>(colour));
    }
}

void gfx_put_pixel_clipped(int x, int y, uint8_t colour) {
    screen* s = screen_current();
    if (!s) return;
    int32_t c[4];
    screen_get_clip(c);
    if (x >= c[0] && x <= c[2] && y >= c[1] && y <= c[3]) put(s, x, y, colour);
}

void gfx_fill_rect_dither(uint32_t pattern, int height, int y, int width, int x) {
    screen* s = screen_current();
    if (!s) return;
    for (int py = y; py < y + height; py++)
        for (int px = x; px < x + width; px++)
            put(s, px, py, static_cast<uint8_t>(pattern >> (8 * ((px + py) & 1))));
}

void gfx_circle(int32_t, int32_t, int32_t, int32_t) {}

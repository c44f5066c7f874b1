// Screens: 8-bit pixel buffers and the current drawing state.
#pragma once
#include <cstdint>

struct screen {
    int32_t width, height;
    int32_t extra;  // bytes past each row: pitch = width + extra
    uint8_t* pixels;
    int32_t flags;
};

screen* screen_create(int width, int height);
void screen_destroy(screen* s);
void screen_select(screen* s);
screen* screen_current();
void screen_set_clip(int x1, int y1, int x2, int y2);
// The current clip rectangle, inclusive: x1, y1, x2, y2.
void screen_get_clip(int32_t* out);
void screen_clear(uint32_t colour);
void screen_show();

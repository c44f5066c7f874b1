// Screens: 8-bit pixel buffers and the current drawing state that every rasterizer reads.
#pragma once
#include <cstdint>

enum : int32_t {
    SCREEN_POOL_SIZE = 100,
    SCREEN_MAX_ROWS = 600,  // rows of the row table: a selected screen has at most this many
    SCREEN_OWNS_PIXELS = 1,
    SCREEN_DISPLAY_SIZED = 2,
    SCREEN_FILLS_DISPLAY = 4,  // shown scaled to whatever display mode is set
};

struct screen {
    int32_t width, height;
    int32_t extra;               // bytes past each row: pitch = width + extra
    int32_t origin_x, origin_y;  // display position of pixel (0, 0) when copied to the display
    uint8_t* pixels;
    uint32_t flags;  // SCREEN_OWNS_PIXELS, SCREEN_DISPLAY_SIZED (fixed at creation), SCREEN_FILLS_DISPLAY
};

// The current drawing state, copied from the selected screen.
struct screen_state {
    screen* current;
    int32_t width, height;
    int32_t extra, pitch;
    int32_t origin_x, origin_y;
    uint8_t* pixels;
    int32_t display_sized;                       // 0 or 1
    int32_t clip_x1, clip_y1, clip_x2, clip_y2;  // inclusive
    int32_t half_width, half_height;
    uint8_t* rows[SCREEN_MAX_ROWS];  // rows[y] = pixels + y * pitch
    int32_t pointer_hold;            // above zero: the pointer thread leaves the display alone
};
extern screen_state scr;

screen* screen_create(int32_t width, int32_t height);
screen* screen_create_on(int32_t width, int32_t height, int32_t extra, uint8_t* pixels);
void screen_destroy(screen* s);
void screen_select(screen* s);
screen* screen_current();
void screen_set_origin(int32_t x, int32_t y);
void screen_set_clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The current clip rectangle, inclusive: x1, y1, x2, y2.
void screen_get_clip(int32_t out[4]);
void screen_reset_clip();
// Fills the whole screen, clip or not, with a four-byte pattern (colour * 0x01010101 for one).
void screen_clear(uint32_t pattern);
void screen_show();
void screen_to_video_no_pointer();

// How many records of the pool are in use.
int32_t screen_pool_used();
// Tests only: every record back to the pool (pixels are not freed) and the initial state.
void screen_reset_for_tests();

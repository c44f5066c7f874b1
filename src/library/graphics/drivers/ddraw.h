// The display device: 8-bit surfaces and the device palette, served on the window thread through
// the request channel; the front ends below are what cooperative threads call.
#pragma once
#include <cstdint>

enum : int32_t {
    VIDEO_MODE_COUNT = 4,  // 0 320x240 flip, 1 640x480, 2 800x600, 3 320x200 flip
    VIDEO_MAX_WIDTH = 800,
    VIDEO_MAX_HEIGHT = 600,
};

extern int display_width;
extern int display_height;
// Display clip window, inclusive; the whole display after every mode set.
extern int32_t display_clip_x1, display_clip_y1, display_clip_x2, display_clip_y2;
extern int video_double_buffered;
extern int video_mode_number;
// 1 until the first video_select_mode; the UI's screen update reads it.
extern int video_direct_pointer;
// When set, palette writes wait for the vertical blank.
extern int video_vblank_palette;
// 0..3, advanced by every video_present.
extern int32_t video_frame_counter;
// Entry y = y * pitch of the surface that is drawn into.
extern int32_t video_row_offsets[VIDEO_MAX_HEIGHT];

// Request handlers (window thread).
int ddraw_create();                                                             // 17
void ddraw_release();                                                           // 19
int ddraw_init_modes();                                                         // 21
void ddraw_set_mode(int mode);                                                  // 4
void ddraw_set_palette(const uint8_t* rgb, int first, int count, int six_bit);  // 5, 6
const uint8_t* ddraw_set_palette_runs(const uint8_t* list);                     // 7
void ddraw_get_palette(uint8_t* rgb, int first, int count);                     // 8
int video_copy_screen();                                                        // 9
void ddraw_present();                                                           // 10
void ddraw_wait_vblank();                                                       // 11
void ddraw_front_line(int x1, int y1, int x2, int y2, int dashed);              // 12, 13

// Surfaces for the pointer drawing: the visible one, and the one frames are copied into.
uint8_t* video_front_surface();
uint8_t* video_draw_surface();
int32_t video_surface_pitch();
// Shows the visible surface again after it was drawn on directly (window thread).
void ddraw_show_front();

// Front ends (cooperative threads).
int video_select_mode(int mode);
int video_set_mode(int mode);
void screen_to_video();
void video_present();
// Whether the device's mode list holds the size of mode 0..3.
int video_mode_available(int mode);
void video_wait_vblank();
void video_stub(int mode);
void video_front_line(int x1, int y1, int x2, int y2);
void video_front_line_dashed(int x1, int y1, int x2, int y2);
void ddraw_cooperative_toggle();
void pal_set_hardware(const uint8_t* rgb, int first, int count);
void pal_set_hardware_6bit(const uint8_t* rgb, int first, int count);
const uint8_t* pal_set_hardware_runs(const uint8_t* list);
void pal_get_colours(uint8_t* rgb, int first, int count);

// Tests only: the next n copies find the display lost; the retry wait; back to the first state.
void ddraw_inject_lost(int n);
void ddraw_set_retry_sleep(void (*sleep_ms)(int32_t ms));
void ddraw_reset_for_tests();

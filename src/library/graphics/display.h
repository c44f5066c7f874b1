// The display device: 8-bit surfaces and the device palette, served on the window thread through
// the request channel (it registers its codes itself); the front ends below are what cooperative
// threads call.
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
// Entry y = y * pitch of the surface that is drawn into.
extern int32_t video_row_offsets[VIDEO_MAX_HEIGHT];

// Request handlers (window thread).
int ddraw_create();                                                             // 17
void display_release();                                                           // 19
int display_init_modes();                                                         // 21
void display_set_mode(int mode);                                                  // 4
void display_set_palette(const uint8_t* rgb, int first, int count, int six_bit);  // 5, 6
const uint8_t* display_set_palette_runs(const uint8_t* list);                     // 7
void display_get_palette(uint8_t* rgb, int first, int count);                     // 8
int video_copy_screen();                                                        // 9
void display_present(bool palette_follows);                                       // 10
void display_wait_vblank();                                                       // 11
void display_front_line(int x1, int y1, int x2, int y2, int dashed);              // 12, 13

// Surfaces for the pointer drawing: the visible one, and the one frames are copied into.
uint8_t* display_front_surface();
uint8_t* display_draw_surface();
int32_t display_surface_pitch();
// Shows the visible surface again after it was drawn on directly (window thread).
void display_show_front();

// Whether the device exists; whether mode 0..3 flips two surfaces.
int display_exists();
int display_mode_double_buffered(int mode);

// Front ends (cooperative threads), in video.cpp.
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

// Tests only: the next n copies find the display lost; the retry wait; back to the first state.
void display_inject_lost(int n);
void video_set_retry_sleep(void (*sleep_ms)(int32_t ms));
void display_reset_for_tests();

// The display device: served on the window thread through the request channel.
#pragma once
#include <cstdint>

extern int display_width;
extern int display_height;

int ddraw_create();                                                             // request 17
void ddraw_release();                                                           // request 19
int ddraw_init_modes();                                                         // request 21
void ddraw_set_mode(int mode);                                                  // request 4
void ddraw_set_palette(const uint8_t* rgb, int first, int count, int six_bit);  // requests 5, 6
const uint8_t* ddraw_set_palette_runs(const uint8_t* list);                     // request 7
void ddraw_get_palette(uint8_t* rgb, int first, int count);                     // request 8
int video_copy_screen();                                                        // request 9
void ddraw_present();                                                           // request 10
void ddraw_wait_vblank();                                                       // request 11
void ddraw_front_line(int x1, int y1, int x2, int y2, int dashed);              // requests 12, 13

// Callers' side of the display device.
int video_select_mode(int mode);
void screen_to_video();
void video_present();
int video_set_mode(int mode);
// Whether the device's mode list holds the size of mode 0..3.
int video_mode_available(int mode);
void video_wait_vblank();
void ddraw_cooperative_toggle();
// When set, palette writes wait for the vertical blank.
extern int video_vblank_palette;
void pal_set_hardware_6bit(const uint8_t* rgb, int first, int count);
const uint8_t* pal_set_hardware_runs(const uint8_t* list);

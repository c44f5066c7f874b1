// Stand-in display device: creation only, until the display module is built.
#include "library/graphics/drivers/ddraw.h"

#include "platform/backend.h"

// Passes creation and release of the display device to the platform backend and answers the other
// calls with fixed results. No mode, palette or surface is kept, and nothing here changes the 640
// x 480 size.
int display_width = 640;
int display_height = 480;

int ddraw_create() {
    return platform::backend().display_create() ? 1 : 0;
}
void ddraw_release() {
    platform::backend().display_release();
}
int ddraw_init_modes() {
    return 1;
}
void ddraw_set_mode(int) {}
void ddraw_set_palette(const uint8_t*, int, int, int) {}
// Returns the pointer it was given without reading any runs, so the result is not advanced past
// the list.
const uint8_t* ddraw_set_palette_runs(const uint8_t* list) {
    return list;
}
void ddraw_get_palette(uint8_t*, int, int) {}
int video_copy_screen() {
    return 1;
}
void ddraw_present() {}
void ddraw_wait_vblank() {}
void ddraw_front_line(int, int, int, int, int) {}

int video_select_mode(int) {
    return 0;
}
void screen_to_video() {}
void video_present() {}
int video_set_mode(int) { return 0; }
int video_mode_available(int) { return 0; }
void ddraw_cooperative_toggle() {}
int video_vblank_palette = 0;
void pal_set_hardware_6bit(const uint8_t*, int, int) {}
const uint8_t* pal_set_hardware_runs(const uint8_t* list) { return list; }
void video_wait_vblank() {}

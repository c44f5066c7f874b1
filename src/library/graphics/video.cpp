// The display's front ends, called by cooperative threads: each sends its request to the display
// device on the window thread.
#include "library/graphics/display.h"

#include <cstdio>

#include "library/debug/debug.h"
#include "library/graphics/frame_clock.h"
#include "library/graphics/palette.h"
#include "library/graphics/mouse.h"
#include "library/system/thread.h"
#include "library/system/window.h"

#define DDRAW_FATAL(msg) fatal_error(msg, "library\\graphics\\ddraw", __LINE__)

namespace {

void default_sleep(int32_t ms) {
    thread_sleep(ms / 5);
}
void (*retry_sleep)(int32_t) = default_sleep;

}  // namespace

int video_select_mode(int mode) {
    video_mode_number = mode;
    video_direct_pointer = 0;
    return video_set_mode(mode);
}

int video_set_mode(int mode) {
    if (!display_exists()) return 0;
    wm_args_word levels{0};
    wm_user_request(WM_DISPLAY_INIT_MODES, &levels);
    if (mode < 0 || mode >= VIDEO_MODE_COUNT) {
        DDRAW_FATAL("Video mode unknown");
        return 0;
    }
    if (!video_mode_available(mode)) {
        if (mode == 0 || mode == 3) return 0;
        DDRAW_FATAL("Video mode not supported");
        return 0;
    }
    video_double_buffered = display_mode_double_buffered(mode);
    wm_user_request(WM_SET_MODE, static_cast<intptr_t>(mode));
    window_set_fullscreen();
    mouse_set_position(display_width / 2, display_height / 2);
    return 1;
}

void screen_to_video() {
    int failures = 0;
    for (;;) {
        wm_args_word done{0};
        wm_user_request(WM_COPY_SCREEN, &done);
        if (done.word) return;
        // The device is being restored or the program is switched away; a frame is never dropped.
        if (failures++ % 10 == 0)
            fprintf(stderr, "screen_to_video: display not available, retrying (%d)\n", failures);
        retry_sleep(1000);
    }
}

void video_present() {
    // A display of one surface has no flip (the copy showed the frame): the window thread is
    // not woken for nothing, which is a hand-over of threads every frame.
    if (video_double_buffered)
        wm_user_request(WM_PRESENT, intptr_t{pal_is_dirty() ? 1 : 0});
    else
        window_take_quit();
    pal_apply();
    frame_clock_advance();
}

void video_wait_vblank() {
    wm_user_request(WM_WAIT_VBLANK, intptr_t{0});
}
void video_stub(int) {}

void video_front_line(int x1, int y1, int x2, int y2) {
    wm_args_rect r{x1, y1, x2, y2};
    wm_user_request(WM_FRONT_LINE, &r);
}

void video_front_line_dashed(int x1, int y1, int x2, int y2) {
    wm_args_rect r{x1, y1, x2, y2};
    wm_user_request(WM_FRONT_LINE_DASHED, &r);
}

// The exclusive level has no meaning here: the window stays as it is around movies.
void ddraw_cooperative_toggle() {}

void video_set_retry_sleep(void (*sleep_ms)(int32_t)) {
    retry_sleep = sleep_ms ? sleep_ms : default_sleep;
}

// The display the ANIM player needs, without a window: headless, with the 320 x 200 mode, on
// the virtual clock so that the 80 ms pace costs no real time.
#pragma once
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/timer.h"
#include "platform/headless/headless_backend.h"

// 1 when the display device was created.
inline int anim_display_start() {
    timer_set_virtual(true, nullptr);
    timer_start();
    display_reset_for_tests();
    screen_reset_for_tests();
    pal_reset_for_tests();
    platform::headless_set_mode_present(320, 200, true);
    return ddraw_create();
}

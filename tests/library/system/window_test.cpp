/*
 * Checks how the window layer answers request codes and what a change of focus does to the
 * keyboard. Requests carry their argument in a wm_args_word passed by pointer. The activation test
 * shares the key state and event queue with the rest of the program, so it empties the queue
 * before the steps it measures.
 */
#include "library/system/window.h"

#include <gtest/gtest.h>

#include <string>

TEST(RequestChannel, UnknownCodesAnswerZero) {
    wm_args_word w{7};
    EXPECT_EQ(wm_user_request(23, &w), 0);
    EXPECT_EQ(wm_user_request(-1, &w), 0);
    EXPECT_EQ(w.word, 7);
}

TEST(RequestChannel, CursorShapeOutsideTheTableIsTheFirst) {
    for (int index : {0, 11, -3}) {
        wm_args_word w{index};
        wm_user_request(WM_SET_CURSOR_SHAPE, &w);
        EXPECT_EQ(window_cursor_shape(), 1) << index;
    }
    wm_args_word w{7};
    wm_user_request(WM_SET_CURSOR_SHAPE, &w);
    EXPECT_EQ(window_cursor_shape(), 7);
}

#include "library/system/event.h"
#include "library/system/key.h"

TEST(Activation, RegainingTheFullScreenFocusReleasesAlt) {
    event ev;
    while (event_get(&ev)) {
    }
    bool was_fullscreen = window_fullscreen;
    window_activate(1);  // the first activation only marks itself
    if (!was_fullscreen) {
        EXPECT_FALSE(event_get(&ev));
    }
    while (event_get(&ev)) {
    }

    window_set_fullscreen();
    key_post_code(0x1D);  // Ctrl held across the switch
    key_post_code(0x38);  // the Alt of the task switch
    while (event_get(&ev)) {
    }
    window_activate(0);
    EXPECT_EQ(global_app_active.load(), 0);
    window_activate(1);
    EXPECT_EQ(global_app_active.load(), 1);
    ASSERT_TRUE(event_get(&ev));
    EXPECT_EQ(ev.type, EV_KEY);
    // 0xB8 is 0x38 | 0x80, the scan code for Alt being released.
    EXPECT_EQ(ev.a, 0xB8 | 0x2000);
    EXPECT_EQ(key_is_down(0x38), 0);
    // 0x9D is 0x1D | 0x80: it releases the Ctrl pressed above.
    key_post_code(0x9D);
    while (event_get(&ev)) {
    }
}

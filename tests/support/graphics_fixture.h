// A display device on the headless backend, in a known mode, with clean graphics state.
#pragma once
#include <gtest/gtest.h>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "platform/headless/headless_backend.h"

// Puts the headless display modes, the display, the palette and the screens back to a known state
// around each test, and creates the display device in between. Tests read the outcome through
// frame, presented and shown, which look at the last frame the backend holds.
struct GraphicsTest : ::testing::Test {
    static void all_modes_present(bool present) {
        for (auto [w, h] : {std::pair{320, 240}, {640, 480}, {800, 600}, {320, 200}})
            platform::headless_set_mode_present(w, h, present);
    }
    void SetUp() override {
        all_modes_present(true);
        display_reset_for_tests();
        pal_reset_for_tests();
        screen_reset_for_tests();
        ASSERT_EQ(ddraw_create(), 1);
    }
    void TearDown() override {
        display_release();
        // A test may have withdrawn a mode, and that must not carry over.
        all_modes_present(true);
        display_reset_for_tests();
        pal_reset_for_tests();
        screen_reset_for_tests();
    }
    static const platform::headless_frame& frame() { return platform::headless_last_frame(); }
    static int presented() { return platform::headless_last_frame().presented; }
    static uint8_t shown(int x, int y) {
        return frame().pixels[static_cast<size_t>(y) * frame().width + x];
    }
};

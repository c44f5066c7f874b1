// The UI library on the headless display at 640 x 480, without its threads: tests deliver events
// and run the repaint passes themselves.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"
#include "support/graphics_fixture.h"

// What reached the user handlers, one entry per event.
struct ui_seen {
    // Held as a string of its own, so an entry stays readable after its object is gone.
    std::string name;
    int32_t type, a, b, c;
};
inline std::vector<ui_seen>& ui_log() {
    // One log for the whole test program, in order of arrival; SetUp empties it so that no test
    // sees another's events.
    static std::vector<ui_seen> log;
    return log;
}
inline void ui_record(ui_object* o, event* ev) {
    ui_log().push_back({o->name, ev->type, ev->a, ev->b, ev->c});
}
// Only the events of one type, as "name:a" words.
inline std::vector<std::string> ui_seen_of(int32_t type) {
    std::vector<std::string> out;
    for (const ui_seen& s : ui_log())
        if (s.type == type) out.push_back(s.name + ":" + std::to_string(s.a));
    return out;
}

// Each test starts from reset libraries, a 640 x 480 mode and one root area covering the display,
// so children of root are placed in display coordinates.
struct UiTest : GraphicsTest {
    ui_object* root = nullptr;
    void SetUp() override {
        GraphicsTest::SetUp();
        thread_reset_for_tests();
        debug_reset_for_tests();
        key_reset_for_tests();
        // If this fails, SetUp stops here and the test body is not run, but TearDown still is.
        ASSERT_EQ(video_set_mode(1), 1);
        event_reset_for_tests();
        ui_reset_for_tests();
        ui_display_setup();
        ui_log().clear();
        root = ui_object_create(UI_AREA, nullptr, "Root",
                                {{A_RECT, {0, 0, 639, 479}}, {A_COLOURS, {0}}});
    }
    void TearDown() override {
        // The UI goes first and the graphics base last, the reverse of SetUp.
        ui_reset_for_tests();
        key_reset_for_tests();
        event_reset_for_tests();
        mouse_set_limits();
        GraphicsTest::TearDown();
    }
    static void mouse(int32_t type, int32_t code, int32_t x, int32_t y) {
        event ev{type, code, x, y, time_now_coarse()};
        // Dispatched directly, not queued, so its effects can be checked as soon as the call
        // returns.
        ui_dispatch_event(&ev);
    }
    static void move(int32_t x, int32_t y) { mouse(EV_MOUSE_MOVE, 0, x, y); }
    static void press(int32_t x, int32_t y) { mouse(EV_MOUSE_CLICK, 1, x, y); }
    static void release(int32_t x, int32_t y) { mouse(EV_MOUSE_CLICK, 0, x, y); }
    static void click(int32_t x, int32_t y) {
        // The pointer is moved there first, as a real one would be before its button goes down.
        move(x, y);
        press(x, y);
        release(x, y);
    }
    // Draws every pending area.
    static void repaint() {
        // The limit of 1000 passes keeps a list that never empties from hanging the test run.
        for (int i = 0; i < 1000 && ui_area_head; i++) ui_update_pass();
    }
    static uint8_t at(int32_t x, int32_t y) {
        // Reads the bitmap the UI draws into, not the front surface, so no present is needed.
        // Coordinates are not checked and must lie within the display.
        return ui_display_bitmap->pixels[static_cast<size_t>(y) * UI_DISPLAY_WIDTH + x];
    }
};

// Joystick and mouse lines of a headless script, as the library reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "library/system/event.h"
#include "library/system/joystick.h"
#include "platform/headless/headless_backend.h"
#include "support/temp_dir.h"

namespace {

// The joystick library takes a plain function as its source, which cannot carry a backend along,
// so the function finds it through this pointer. It does not own the backend.
platform::Backend* scripted = nullptr;
platform::joystick_snapshot read_scripted() {
    return scripted->joystick_read();
}

struct HeadlessInput : ::testing::Test {
    temp_dir dir;
    std::unique_ptr<platform::Backend> backend;

    // May be called more than once in a test: a new backend replaces the previous one, scripted is
    // pointed at it, and events left from the earlier script are thrown away. The script lines are
    // applied later, by loop_wait.
    void start(const char* text) {
        std::filesystem::path script = dir.path / "script.txt";
        std::ofstream(script) << text;
        setenv("VYR_SCRIPT", script.c_str(), 1);
        backend = platform::make_headless_backend();
        unsetenv("VYR_SCRIPT");
        scripted = backend.get();
        joy_set_source(read_scripted);
        event_reset_for_tests();
    }
    void TearDown() override {
        // The source is removed before its pointer is cleared, so read_scripted cannot be called
        // with null.
        joy_set_source(nullptr);
        joy_hat_type = 3;
        scripted = nullptr;
        event_reset_for_tests();
    }
};

}  // namespace

TEST_F(HeadlessInput, JoystickLinesReachTheRawReadings) {
    start(
        "0 joy 0 1000\n0 joy 3 0\n0 joybutton 2 down\n0 joybutton 0 down\n0 joybutton 0 up\n"
        "0 hat 3\n");
    joy_driver_read();
    EXPECT_EQ(joy_raw[JOY_AX], -1) << "no joystick before its first line";
    // A wait of 0 applies the lines that are due and returns at once.
    backend->loop_wait(0);
    // The hat type decides how the driver reports the same hat: type 2 as a pattern in the fire
    // bits, type 3 as a code in place of the B-y reading.
    joy_hat_type = 2;
    joy_driver_read();
    EXPECT_EQ(joy_raw[JOY_AX], 1000);
    EXPECT_EQ(joy_raw[JOY_AY], 32768);
    EXPECT_EQ(joy_raw[JOY_BY], -1) << "raw 0 is no axis";
    // Button 3 held, the hat back as its button combination.
    EXPECT_EQ(static_cast<uint32_t>(joy_fire), 0xFFFFFF0Fu | 0x40u | 0x70u);
    joy_hat_type = 3;
    joy_driver_read();
    EXPECT_EQ(joy_raw[JOY_BY], 63) << "the hat back as its code on B-y";
}

TEST_F(HeadlessInput, MouseLinesStayOnTheDisplay) {
    struct row {
        const char* line;
        int x, y;
    } rows[] = {
        {"0 mouse 100 20\n", 100, 20}, {"0 mouse 1000 10\n", 319, 10}, {"0 mouse 7 900\n", 7, 199}};
    for (const row& r : rows) {
        start(r.line);
        // The size must be known before the line is applied, since it sets the limits: on 320 by
        // 200 the last position is 319, 199.
        backend->display_set_mode(320, 200);
        backend->loop_wait(0);
        event ev{};
        ASSERT_TRUE(event_get(&ev)) << r.line;
        EXPECT_EQ(ev.type, EV_MOUSE_MOVE) << r.line;
        EXPECT_EQ(ev.b, r.x) << r.line;
        EXPECT_EQ(ev.c, r.y) << r.line;
    }
}

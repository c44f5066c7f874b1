// The controls fed by a headless input script, frame by frame as a flight reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/flight/control.h"
#include "game/flight/gameloop.h"
#include "library/system/event.h"
#include "library/system/joystick.h"
#include "library/system/key.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "platform/headless/headless_backend.h"
#include "support/temp_dir.h"

namespace {

// joy_set_source takes a plain function, which cannot carry the fixture along, so the backend is
// reached through this pointer. The fixture's backend member owns the object.
platform::Backend* scripted = nullptr;
platform::joystick_snapshot read_scripted() {
    return scripted->joystick_read();
}

// The model axes after one control_update, and whether Space was posted during that frame.
struct frame {
    int32_t roll, throttle, heading;
    bool fired;
};

struct ScriptedControls : ::testing::Test {
    temp_dir dir;
    std::unique_ptr<platform::Backend> backend;

    void TearDown() override {
        timer_stop();
        timer_set_virtual(false, nullptr);
        // The source goes before the backend is destroyed, because read_scripted follows a pointer
        // into it.
        joy_set_source(nullptr);
        joy_hat_type = 3;
        backend.reset();
        key_reset_for_tests();
        event_reset_for_tests();
    }

    // Frames of 20 ms until `until` (5 ms units), keyed by the time each ends.
    std::map<int32_t, frame> fly(const char* script, int32_t until) {
        std::filesystem::path path = dir.path / "script.txt";
        std::ofstream(path) << script;
        // The variables only need to exist while the backend is made. They are removed straight
        // afterwards so that no later test picks them up.
        setenv("VYR_CLOCK", "virtual", 1);
        setenv("VYR_SCRIPT", path.c_str(), 1);
        backend = platform::make_headless_backend();
        unsetenv("VYR_CLOCK");
        unsetenv("VYR_SCRIPT");
        scripted = backend.get();
        global_app_active = 1;
        key_reset_for_tests();
        event_reset_for_tests();
        timer_start();
        joy_set_source(read_scripted);
        timer_advance(2);  // the lines at time 0
        joy_init();
        // The calibration a player stored for the stick, the pedals and the throttle.
        for (auto& c : joy_calibration) {
            c[JOY_MIN] = 1;
            c[JOY_MID] = 32768;
            c[JOY_MAX] = 65535;
        }
        cyclic_control = 1;
        tailrotor_control = 5;
        collective_control = 6;
        view_mode = 0;
        global_time = 0;
        control_init();

        std::map<int32_t, frame> frames;
        // Each pass advances two timer ticks of 10 ms, which is 4 of the 5 ms units. The first
        // advance above has used up 4 already, so the keys of the map are 8, 12, 16 and so on.
        while (static_cast<int32_t>(timer_elapsed_units()) < until) {
            timer_advance(2);
            global_time += 4;
            if (!control_keyboard_only()) joy_read();
            control_update();
            frame f{model_roll, model_throttle, model_heading, false};
            event ev;
            // The queue is emptied every frame, otherwise a press would count again in the next
            // one. 0x39 is Space, which the fire button posts.
            while (event_get(&ev))
                if (ev.type == EV_KEY && ev.a == 0x39) f.fired = true;
            frames[static_cast<int32_t>(timer_elapsed_units())] = f;
        }
        return frames;
    }
};

}  // namespace

TEST_F(ScriptedControls, KeysStickPedalsThrottleAndFireButton) {
    // The arrow is down from 22 to 86, which is 64 units or 32 ticks, half of the 64 needed for
    // full deflection. The release falls between the frames ending at 84 and 88, so frame 88 still
    // counts the held time and frame 92 is the first to read 0.
    auto frames =
        fly("0 joy 0 32768\n0 joy 1 32768\n0 joy 2 32768\n0 joy 3 65535\n"
            "# Right arrow held for 0.32 s\n"
            "22 key 0xE04D down\n86 key 0xE04D up\n"
            "# stick full right, throttle lever forward, left pedal\n"
            "200 joy 0 65535\n200 joy 3 1\n200 joy 2 1\n"
            "300 joy 0 32768\n"
            "400 joybutton 0 down\n420 joybutton 0 up\n",
            500);
    // The last entry of the response table is what full travel gives. It may lie a little under
    // the largest integer, so results are compared with the entry itself.
    const int32_t full = joy_response[255];
    ASSERT_GT(full, 0x7F000000);
    EXPECT_EQ(frames.at(20).roll, 0);
    EXPECT_EQ(frames.at(20).throttle, -full) << "the lever at the back: throttle closed";
    EXPECT_GT(frames.at(52).roll, 0) << "rolling while the arrow is held";
    EXPECT_LT(frames.at(52).roll, 0x40000000);
    EXPECT_EQ(frames.at(88).roll, 0x40000000) << "0.32 s held: half deflection";
    EXPECT_EQ(frames.at(92).roll, 0) << "released: the keyboard stick centres at once";
    EXPECT_EQ(frames.at(204).roll, full);
    EXPECT_EQ(frames.at(204).throttle, full) << "the lever forward: full throttle";
    EXPECT_EQ(frames.at(204).heading, full) << "the left pedal yaws the same way as Z";
    EXPECT_EQ(frames.at(304).roll, 0);
    int fired = 0;
    for (const auto& [t, f] : frames) {
        if (f.fired) fired++;
        // A held button posts in each frame, from the one ending at 400 to the one ending at 416.
        // The release at 420 already counts for the frame ending there.
        EXPECT_EQ(f.fired, t >= 400 && t < 420) << t;
    }
    EXPECT_GT(fired, 0);
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "platform/headless/headless_backend.h"
#include "support/temp_dir.h"

namespace {

// The headless backend under the virtual clock, with a script of its own.
class HeadlessVirtualClock : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::path script = dir.path / "script.txt";
        std::ofstream(script) << "4 key 0x39 down\n5 key 0x39 up\n9 focus lost\n30 focus gained\n";
        setenv("VYR_CLOCK", "virtual", 1);
        setenv("VYR_SCRIPT", script.c_str(), 1);
        backend = platform::make_headless_backend();
        unsetenv("VYR_CLOCK");
        unsetenv("VYR_SCRIPT");
        global_app_active = 1;
        event_reset_for_tests();
        key_reset_for_tests();
        timer_start();
        start = timer_elapsed_units();
    }
    void TearDown() override {
        timer_stop();
        timer_set_virtual(false, nullptr);
        backend.reset();
        global_app_active = 1;
        event_reset_for_tests();
        key_reset_for_tests();
    }
    std::vector<int32_t> keys_taken() {
        std::vector<int32_t> out;
        event ev;
        while (event_get(&ev))
            if (ev.type == EV_KEY) out.push_back(ev.a);
        return out;
    }
    temp_dir dir;
    std::unique_ptr<platform::Backend> backend;
    uint32_t start = 0;
};

TEST_F(HeadlessVirtualClock, LinesAreAppliedAtTheTickThatReachesThem) {
    ASSERT_TRUE(timer_virtual());
    ASSERT_EQ(start, 0u) << "the script counts from the clock's start";
    timer_advance(1);  // 2 units
    EXPECT_TRUE(keys_taken().empty());
    timer_advance(1);  // 4: Space down
    EXPECT_EQ(keys_taken(), std::vector<int32_t>{0x39});
    EXPECT_EQ(key_is_down(0x39), 1);
    timer_advance(1);  // 6: the line at 5 waited for this tick
    EXPECT_EQ(keys_taken(), std::vector<int32_t>{0xB9});
}

TEST_F(HeadlessVirtualClock, TheScriptGoesOnWhileTheFocusIsAway) {
    timer_advance(5);  // 10: focus lost
    EXPECT_EQ(global_app_active.load(), 0);
    int32_t frozen = time_now();
    timer_advance(10);  // 30: focus gained, though time_now stood still
    EXPECT_EQ(time_now(), frozen);
    EXPECT_EQ(global_app_active.load(), 1);
}

TEST_F(HeadlessVirtualClock, ShowingAFrameTakesOneTick) {
    uint8_t pixels[4] = {}, palette[768] = {};
    int32_t t0 = time_now();
    backend->display_present(pixels, 2, 2, 2, palette);
    EXPECT_EQ(time_now() - t0, 2);
}

}  // namespace

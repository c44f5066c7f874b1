/*
 * A headless backend is run from small scripts whose lines carry a time in 5 ms units. In the
 * first group the clock is virtual: a test advances it tick by tick, two units at a time, and
 * reads the resulting keys, focus and time. In the second a real thread sits in the backend's
 * waiting loop and its rounds are counted. Queue, key state, focus flag and clock are global, so
 * both groups put them back in order around their use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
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
        // The stream is a temporary that closes at the end of its statement, so the script is
        // complete on disk before the backend is made. The environment is needed only while the
        // backend is being made and is cleared at once to keep it from other backends.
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
        // The clock is stopped and made real again while the backend still exists, because
        // advancing the virtual clock applies the backend's script lines.
        timer_stop();
        timer_set_virtual(false, nullptr);
        backend.reset();
        global_app_active = 1;
        event_reset_for_tests();
        key_reset_for_tests();
    }
    // Empties the whole queue and drops events of other types, so a second call reports only keys
    // that arrived since the first.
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

// Time moves in steps of two units, so a line at an odd time takes effect at the next even one:
// the release at 5 is seen at 6, as 0x39 with bit 0x80 set.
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

// Losing the focus freezes time_now, so the script has to follow the elapsed units; if it followed
// time_now, the line at 30 would never come due and the focus would stay lost.
TEST_F(HeadlessVirtualClock, TheScriptGoesOnWhileTheFocusIsAway) {
    timer_advance(5);  // 10: focus lost
    EXPECT_EQ(global_app_active.load(), 0);
    int32_t frozen = time_now();
    timer_advance(10);  // 30: focus gained, though time_now stood still
    EXPECT_EQ(time_now(), frozen);
    EXPECT_EQ(global_app_active.load(), 1);
}

// Under the virtual clock showing a frame is what moves time on, here by one tick of two units, so
// a program that draws in a loop sees time pass.
TEST_F(HeadlessVirtualClock, ShowingAFrameTakesOneTick) {
    uint8_t pixels[4] = {}, palette[768] = {};
    int32_t t0 = time_now();
    backend->display_present(pixels, 2, 2, 2, palette);
    EXPECT_EQ(time_now() - t0, 2);
}

// The window thread's loop on the real clock: it sleeps until there is work, so the rounds it
// makes over a stretch of rest are counted, not timed.
TEST(HeadlessRest, TheLoopWakesOnlyForWork) {
    struct row {
        const char* what;
        int line_after;  // a script line due this many 5 ms units from now; -1 for no script
        int most_rounds;
        bool key_expected;
    } rows[] = {
        {"no script and no sound", -1, 0, false},
        {"a line due in 100 ms", 20, 3, true},
    };
    for (const row& r : rows) {
        temp_dir dir;
        if (r.line_after >= 0) {
            std::filesystem::path script = dir.path / "script.txt";
            // The real clock has been running for some time, so the line is placed relative to the
            // present unit.
            std::ofstream(script) << timer_elapsed_units() + r.line_after << " key 0x39 down\n";
            setenv("VYR_SCRIPT", script.c_str(), 1);
        }
        std::unique_ptr<platform::Backend> backend = platform::make_headless_backend();
        unsetenv("VYR_SCRIPT");
        // Sound would be another reason for the loop to wake up.
        backend->audio_close();
        event_reset_for_tests();
        key_reset_for_tests();
        std::atomic<int> rounds{0};
        std::atomic<bool> stop{false};
        std::thread loop([&] {
            while (!stop) {
                backend->loop_wait(-1);
                // The wake-up that ends the thread is left out of the count.
                if (!stop) rounds++;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int at_rest = rounds;
        backend->wake();
        // Gives the thread up to a second to answer the wake-up, but goes on as soon as it has.
        for (int i = 0; i < 200 && rounds == at_rest; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(rounds, at_rest + 1) << r.what << ": a wake-up is one round";
        // The flag is set before the wake-up; otherwise the thread could wake, find it still false
        // and go back to waiting, and the join would hang.
        stop = true;
        backend->wake();
        loop.join();
        EXPECT_LE(at_rest, r.most_rounds) << r.what;
        EXPECT_EQ(key_is_down(0x39) != 0, r.key_expected) << r.what;
        event_reset_for_tests();
        key_reset_for_tests();
    }
}

}  // namespace

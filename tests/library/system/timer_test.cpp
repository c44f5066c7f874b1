#include "library/system/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <thread>
#include <vector>

#include "library/debug/debug.h"
#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/window.h"

namespace {

class VirtualClock : public ::testing::Test {
  protected:
    void SetUp() override {
        global_app_active = 1;
        global_exiting = 0;
        event_reset_for_tests();
        key_reset_for_tests();
        timer_set_virtual(true, nullptr);
        timer_start();
    }
    void TearDown() override {
        timer_stop();
        timer_set_virtual(false, nullptr);
        global_exiting = 0;
        global_app_active = 1;
        event_reset_for_tests();
        key_reset_for_tests();
    }
    static int timer_events() {
        int n = 0;
        event ev;
        while (event_get(&ev)) n += ev.type == EV_TIMER;
        return n;
    }
};

TEST_F(VirtualClock, AHundredTicksAddTwoHundredUnits) {
    int32_t t0 = time_now();
    int32_t ticks0 = timer_ticks;
    timer_advance(100);
    EXPECT_EQ(time_now() - t0, 200);
    EXPECT_EQ(time_now_coarse(), time_now());
    EXPECT_EQ(timer_ticks - ticks0, 100);
}

TEST_F(VirtualClock, EveryTickPostsATimerEventWithItsCount) {
    timer_advance(3);
    event ev;
    ASSERT_TRUE(event_get(&ev));  // three timer events merge into the newest
    EXPECT_EQ(ev.type, EV_TIMER);
    EXPECT_EQ(ev.time, timer_ticks.load());
    EXPECT_FALSE(event_get(&ev));
}

TEST_F(VirtualClock, FrameTimeDeltaIsLimitedButItsReferenceIsNot) {
    frame_time_delta();
    struct row {
        int ticks;
        int32_t delta;
    } rows[] = {{0, 1}, {1, 2}, {300, 200}, {0, 1}, {50, 100}, {101, 200}};
    for (const row& r : rows) {
        timer_advance(r.ticks);
        EXPECT_EQ(frame_time_delta(), r.delta) << r.ticks << " ticks";
    }
}

TEST_F(VirtualClock, InactiveMeansNoTicksEventsOrAgeing) {
    key_post_code(0x39);
    timer_events();
    global_app_active = 0;
    int32_t t0 = time_now();
    timer_advance(10);
    EXPECT_EQ(time_now(), t0);
    EXPECT_EQ(timer_events(), 0);
    EXPECT_EQ(key_hold_time(0x39), 0);
    global_app_active = 1;
    timer_advance(5);
    EXPECT_EQ(time_now(), t0 + 10);
    EXPECT_EQ(key_hold_time(0x39), 5);
    EXPECT_EQ(key_hold_time(0x1E), 0);
}

TEST_F(VirtualClock, ATickAfterTheExitHasBegunStopsTheTimer) {
    int32_t t0 = time_now();
    global_exiting = 1;
    timer_advance(1);
    global_exiting = 0;
    timer_advance(5);
    EXPECT_EQ(time_now(), t0);
    EXPECT_EQ(timer_events(), 0);
    timer_start();
    timer_advance(1);
    EXPECT_EQ(time_now(), t0 + 2);
}

TEST_F(VirtualClock, BusyDelayWaitsMoreThanItsUnits) {
    for (int32_t n : {0, 1, 2, 7}) {
        int32_t t0 = time_now();
        busy_delay(n);
        EXPECT_GT(time_now() - t0, n);
        EXPECT_LE(time_now() - t0, n + 2);
    }
}

TEST_F(VirtualClock, TimeWrapsWithoutOverflow) {
    timer_ticks = 0x7FFFFFFE;
    timer_advance(1);
    int32_t before = time_now();
    frame_time_delta();
    timer_advance(2);  // ticks pass 2^31: twice that wraps to 0
    EXPECT_EQ(static_cast<uint32_t>(time_now()) - static_cast<uint32_t>(before), 4u);
    EXPECT_EQ(frame_time_delta(), 4);
}

TEST_F(VirtualClock, InactivePeriodsStillCountAsElapsed) {
    uint32_t e0 = timer_elapsed_units();
    global_app_active = 0;
    timer_advance(10);
    global_app_active = 1;
    EXPECT_EQ(timer_elapsed_units() - e0, 20u);
}

TEST(RealClock, TicksOnASteadyClockAndNeverRunsBackwards) {
    global_app_active = 1;
    timer_set_virtual(false, nullptr);
    int32_t t0 = time_now();
    timer_start();
    int32_t previous = t0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
        int32_t t = time_now();
        EXPECT_GE(t - previous, 0);
        previous = t;
    }
    timer_stop();
    EXPECT_GE(previous - t0, 10) << "200 ms gave fewer than 5 ticks";
    event_reset_for_tests();
}

// A wait for the clock sleeps: over 100 ms of busy_delay the waiting thread uses a small part of
// its time, and still resumes once the time has passed.
TEST(RealClock, BusyDelayBlocksInsteadOfSpinning) {
    global_app_active = 1;
    timer_set_virtual(false, nullptr);
    timer_start();
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    auto wall0 = std::chrono::steady_clock::now();
    int32_t t0 = time_now();
    busy_delay(20);
    int32_t waited = time_now() - t0;
    auto wall = std::chrono::steady_clock::now() - wall0;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    timer_stop();
    event_reset_for_tests();
    EXPECT_GT(waited, 20);
    EXPECT_GE(wall, std::chrono::milliseconds(95));
    double cpu_ms = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
    // A spinning wait burns about the whole wait; a loaded machine has charged a blocked one
    // some 30 ms.
    EXPECT_LT(cpu_ms, 50.0) << "the wait spun";
}

// Paced rounds last a tick (2 units); one held later lasts half a tick more, and only that one.
TEST(RealClock, APaceHeldLaterWaitsHalfATickLongerOnce) {
    global_app_active = 1;
    timer_set_virtual(false, nullptr);
    timer_start();
    frame_time_pace();
    auto round = [] {
        int32_t t = time_now();
        frame_time_pace();
        return time_now() - t;
    };
    // Enough rounds either side that a loaded machine waking the test late in a few of them
    // still leaves one on time, while a hold that outlived its round would stretch them all.
    std::vector<int32_t> plain;
    for (int i = 0; i < 8; i++) plain.push_back(round());
    frame_time_pace_later();
    int32_t held = round();
    std::vector<int32_t> after;
    for (int i = 0; i < 8; i++) after.push_back(round());
    timer_stop();
    event_reset_for_tests();
    EXPECT_GE(held, 3);
    // A round woken late on a loaded machine can last longer, but not all of them.
    EXPECT_EQ(*std::min_element(plain.begin(), plain.end()), 2);
    EXPECT_EQ(*std::min_element(after.begin(), after.end()), 2) << "the hold outlived its round";
}

// A round that ends half a tick late keeps its place on the clock: the next one ends on time,
// half a tick after it, instead of a whole tick after it.
TEST(RealClock, APaceRoundEndingHalfATickLateKeepsItsPlace) {
    global_app_active = 1;
    timer_set_virtual(false, nullptr);
    timer_start();
    int32_t shortest = INT32_MAX;
    // A loaded machine can wake the test later than half a tick: the best of a few tries counts.
    for (int i = 0; i < 4 && shortest != 1; i++) {
        frame_time_pace();
        int32_t start = time_now();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        frame_time_pace();
        int32_t late = time_now();
        frame_time_pace();
        if (late - start == 3) shortest = std::min(shortest, time_now() - late);
    }
    timer_stop();
    event_reset_for_tests();
    EXPECT_EQ(shortest, 1);
}

uint32_t fake_us = 0;

TEST(RealClock, ALongAbsenceNeverStepsTimeBack) {
    global_app_active = 1;
    timer_set_virtual(false, nullptr);
    timer_set_microseconds_for_tests([] { return fake_us; });
    fake_us = 1000;
    timer_tick();
    int32_t ticked = time_now();
    global_app_active = 0;
    // 72 minutes away with the timer firing every 10 ms: its 32-bit microseconds wrap once.
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (uint64_t t = 10000; t < 72ull * 60 * 1000000; t += 10000) {
        fake_us = static_cast<uint32_t>(1000 + t);
        timer_tick();
        int32_t now = time_now();
        lowest = std::min(lowest, now);
        highest = std::max(highest, now);
    }
    EXPECT_EQ(lowest, ticked + 1) << "time stepped back while the focus was away";
    EXPECT_EQ(highest, ticked + 1);
    global_app_active = 1;
    fake_us += 10000;
    timer_tick();
    EXPECT_EQ(time_now(), ticked + 2);
    timer_set_microseconds_for_tests(nullptr);
    event_reset_for_tests();
}

}  // namespace

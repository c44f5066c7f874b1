/*
 * Checks the exit handler list and the text and code of a fatal error. The fixture resets the
 * shared debug state and installs a hook that records what would have ended the process, so
 * fatal_error returns and its result can be read. Handlers append one letter each to a common
 * vector, which turns the order of calls into a string.
 */
#include "library/debug/debug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/system/timer.h"

namespace {

std::vector<char> calls;
int last_code = -1;
std::string last_text;

void handler_a() { calls.push_back('A'); }
void handler_b() { calls.push_back('B'); }
void handler_c() { calls.push_back('C'); }
void handler_adds_c() {
    calls.push_back('D');
    exit_add_handler(handler_c);
}

void capture_exit(int code, const char* text) {
    last_code = code;
    last_text = text;
}

struct DebugTest : ::testing::Test {
    void SetUp() override {
        debug_reset_for_tests();
        calls.clear();
        // -1 stands for a hook that was not called.
        last_code = -1;
        last_text.clear();
        debug_set_exit_hook(capture_exit);
    }
    void TearDown() override {
        debug_set_exit_hook(nullptr);
        debug_reset_for_tests();
    }
};

}  // namespace

TEST_F(DebugTest, HandlersRunNewestFirstAndOnce) {
    exit_add_handler(handler_a);
    exit_add_handler(handler_b);
    exit_run_handlers();
    exit_run_handlers();
    EXPECT_EQ(std::string(calls.begin(), calls.end()), "BA");
    EXPECT_EQ(global_exiting.load(), 1);
}

TEST_F(DebugTest, HandlerAddedDuringTheRunRunsAfterTheRest) {
    exit_add_handler(handler_a);
    exit_add_handler(handler_adds_c);
    exit_add_handler(handler_b);
    exit_run_handlers();
    // B is newest and runs first, then handler_adds_c logs D and registers handler_c. A was
    // already waiting, so it runs before C.
    EXPECT_EQ(std::string(calls.begin(), calls.end()), "BDAC");
}

TEST_F(DebugTest, RemovalDropsEveryRegistration) {
    exit_add_handler(handler_a);
    exit_add_handler(handler_b);
    exit_add_handler(handler_a);
    exit_remove_handler(handler_a);
    exit_remove_handler(handler_c);  // never registered: nothing changes
    exit_run_handlers();
    // handler_a was registered twice and one removal dropped both.
    EXPECT_EQ(std::string(calls.begin(), calls.end()), "B");
}

TEST_F(DebugTest, FatalTextAndCode) {
    debug_init();
    fatal_error("Cannot Open file %s", "src/x.cpp", 12, "a.bin");
    EXPECT_EQ(last_code, 10);
    EXPECT_TRUE(last_text.rfind("FATAL *** Cannot Open file a.bin (src/x.cpp:12) @ ", 0) == 0) << last_text;
    EXPECT_EQ(global_scheduler_stop.load(), 1);
}

TEST_F(DebugTest, TimeIsSecondsAndHundredthsSinceStart) {
    debug_init();
    timer_set_virtual(true, nullptr);
    timer_start();
    // time_now 1234 is 6 s and 17 hundredths; a process that has run longer checks its own time.
    if (timer_ticks.load() < 617) timer_advance(617 - timer_ticks.load());
    // Read while the virtual clock is on, so the fatal error sees the same time. 617 ticks make
    // 1234, at 200 units a second: 1234 / 200 is 6, and the remaining 34 / 2 is 17.
    uint32_t now = static_cast<uint32_t>(time_now());
    fatal_error("Late", "f.cpp", 2);
    timer_set_virtual(false, nullptr);
    char expected[64];
    snprintf(expected, sizeof expected, "FATAL *** Late (f.cpp:2) @ %u.%02u", now / 200, now % 200 / 2);
    EXPECT_EQ(last_text, expected);
    if (now == 1234) {
        EXPECT_EQ(last_text, "FATAL *** Late (f.cpp:2) @ 6.17");
    }
}

TEST_F(DebugTest, BeforeDebugInitTheTextIsEmptyAndTheCode255) {
    fatal_error("Anything", "f.cpp", 1);
    EXPECT_EQ(last_code, 255);
    EXPECT_EQ(last_text, "");
}

TEST_F(DebugTest, LongMessageStaysInsideTheBuffer) {
    debug_init();
    std::string huge(5000, 'x');
    fatal_error("%s", "f.cpp", 1, huge.c_str());
    EXPECT_EQ(last_code, 10);
    // The 5000 characters are cut to at most 1023 plus the terminator; the start of the text
    // survives.
    EXPECT_LE(strlen(debug_text()), 1023u);
    EXPECT_EQ(last_text.rfind("FATAL *** xxx", 0), 0u);
}

TEST_F(DebugTest, WhileExitingAFatalErrorReturnsSilently) {
    debug_init();
    exit_run_handlers();
    fatal_error("Late", "f.cpp", 1);
    // The run above set global_exiting, so the hook is not reached and last_code keeps its
    // starting value.
    EXPECT_EQ(last_code, -1);
}

// EXPECT_EXIT runs the block in a child process. No hook is set there, so fatal_error really
// exits, and the pattern is matched against what the child wrote to stderr.
TEST(DebugDeath, FatalErrorEndsTheProcessWithTen) {
    EXPECT_EXIT(
        {
            debug_reset_for_tests();
            debug_init();
            fatal_error("Boom %d", "f.cpp", 3, 7);
        },
        ::testing::ExitedWithCode(10), "FATAL \\*\\*\\* Boom 7 \\(f.cpp:3\\)");
}

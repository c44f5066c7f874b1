#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "platform/backend.h"

namespace {

using steady = std::chrono::steady_clock;

struct attr {
    uint32_t size, policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime, deadline, period;
};
attr attr_of_this_thread() {
    attr a{};
    syscall(SYS_sched_getattr, 0, &a, sizeof a, 0);
    return a;
}

TEST(PlatformClock, ASleepEndsAtItsTimeAndAPastTimeDoesNotSleep) {
    auto start = steady::now();
    platform::sleep_until(start - std::chrono::seconds(1));
    EXPECT_LT(steady::now() - start, std::chrono::milliseconds(5));
    auto due = steady::now() + std::chrono::milliseconds(20);
    platform::sleep_until(due);
    EXPECT_GE(steady::now(), due);
}

// On its own thread, so the test binary's other threads keep their scheduling.
TEST(PlatformClock, PromptWakeupsShortenTheSliceKeepTheNicenessAndPassToLaterThreads) {
    std::thread([] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5), 0);
        attr before = attr_of_this_thread();
        if (!platform::ask_prompt_wakeups()) GTEST_SKIP() << "the system offers no slice of its own";
        attr after = attr_of_this_thread();
        EXPECT_LT(after.runtime, 1000000u);
        EXPECT_GT(after.runtime, 0u);
        EXPECT_EQ(after.nice, 5) << "started nice, it stays nice";
        EXPECT_EQ(after.policy, before.policy);
        uint64_t child_runtime = 0;
        std::thread([&] { child_runtime = attr_of_this_thread().runtime; }).join();
        EXPECT_EQ(child_runtime, after.runtime);
    }).join();
}

}  // namespace

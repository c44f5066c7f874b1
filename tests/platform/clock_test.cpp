#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Two threads that both want one processor for 80 ms each take turns: each counts the time it
// waited ready for it and the times it was taken away; a thread that only sleeps counts neither.
TEST(PlatformClock, AThreadKeptFromItsProcessorCountsItsWaitAndPreemptions) {
    if (access("/proc/thread-self/schedstat", R_OK) != 0) GTEST_SKIP() << "the system keeps no such counts";
    int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    std::atomic<int> ready{0};
    std::vector<platform::thread_sched_counts> before(2), after(2);
    auto spinner = [&](int k) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        ready++;
        while (ready < 2) {
        }
        before[k] = platform::thread_sched_now();
        timespec start{}, now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 80000000L);
        after[k] = platform::thread_sched_now();
    };
    std::thread a(spinner, 0), b(spinner, 1);
    a.join();
    b.join();
    for (int k = 0; k < 2; k++) {
        // Each ran 80 ms of its own, and the other its 80 ms meanwhile, but for the first's start.
        EXPECT_GT(after[k].ready_wait_us - before[k].ready_wait_us, 10000u) << "thread " << k;
        EXPECT_GT(after[k].preemptions, before[k].preemptions) << "thread " << k;
    }
    // A loaded machine can take a waking sleeper's processor away now and then: the best of a
    // few tries counts, as a sleeper that counted its sleeps as waits would fail every one.
    uint64_t fewest_preemptions = UINT64_MAX, shortest_wait_us = UINT64_MAX;
    for (int attempt = 0; attempt < 3 && fewest_preemptions != 0; attempt++) {
        platform::thread_sched_counts slept0{}, slept1{};
        std::thread([&] {
            slept0 = platform::thread_sched_now();
            for (int i = 0; i < 5; i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            slept1 = platform::thread_sched_now();
        }).join();
        fewest_preemptions =
            std::min<uint64_t>(fewest_preemptions, slept1.preemptions - slept0.preemptions);
        shortest_wait_us =
            std::min<uint64_t>(shortest_wait_us, slept1.ready_wait_us - slept0.ready_wait_us);
    }
    EXPECT_EQ(fewest_preemptions, 0u);
    EXPECT_LT(shortest_wait_us, 10000u);
}

}  // namespace

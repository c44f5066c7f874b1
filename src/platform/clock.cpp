// Sleeping to a point in time, and the scheduling a frame loop asks for.
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/backend.h"

namespace platform {

namespace {

// The kernel's record for sched_setattr, which the C library does not declare.
struct sched_attr_record {
    uint32_t size;
    uint32_t sched_policy;
    uint64_t sched_flags;
    int32_t sched_nice;
    uint32_t sched_priority;
    uint64_t sched_runtime;
    uint64_t sched_deadline;
    uint64_t sched_period;
};

constexpr uint32_t SCHED_POLICY_NORMAL = 0;
// 0.3 ms: short beside the 100 frames a second that a paced loop keeps.
constexpr uint64_t WAKE_SLICE_NS = 300000;

}  // namespace

void sleep_until(std::chrono::steady_clock::time_point when) {
    // The steady clock is CLOCK_MONOTONIC: a sleep to an absolute time on it ends at that time
    // however late the sleep began, so a late start shortens the sleep instead of moving its end.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    if (ns <= 0) return;
    timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

bool ask_prompt_wakeups() {
    // A short scheduling slice makes a thread that wakes from a sleep take a busy processor
    // sooner; its share of the processor stays the same. Threads started later inherit it.
    // Only the slice changes: the policy and the niceness the program was started with stay.
    sched_attr_record a{};
    if (syscall(SYS_sched_getattr, 0, &a, sizeof a, 0) != 0 || a.sched_policy != SCHED_POLICY_NORMAL) return false;
    a.size = sizeof a;
    a.sched_flags = 0;
    a.sched_runtime = WAKE_SLICE_NS;
    return syscall(SYS_sched_setattr, 0, &a, 0) == 0;
}

}  // namespace platform

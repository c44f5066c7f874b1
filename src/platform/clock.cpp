// Sleeping to a point in time, and the scheduling a frame loop asks for.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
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

thread_sched_counts thread_sched_now() {
    thread_sched_counts c{};
    // Run time, time spent ready but waiting, slices: nanoseconds, nanoseconds, a count. The file
    // stays open for the thread, and each read starts again from its beginning.
    struct counts_file {
        int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        ~counts_file() {
            if (fd >= 0) close(fd);
        }
    };
    thread_local counts_file file;
    char text[96];
    ssize_t n = file.fd >= 0 ? pread(file.fd, text, sizeof text - 1, 0) : -1;
    if (n > 0) {
        text[n] = 0;
        unsigned long long ran = 0, waited = 0;
        if (std::sscanf(text, "%llu %llu", &ran, &waited) == 2) c.ready_wait_us = waited / 1000;
    }
    rusage u{};
    if (getrusage(RUSAGE_THREAD, &u) == 0) c.preemptions = static_cast<uint64_t>(u.ru_nivcsw);
    return c;
}

}  // namespace platform

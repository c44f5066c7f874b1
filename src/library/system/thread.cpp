// Stand-in: one baton mutex held by whichever cooperative thread runs.
#include "library/system/thread.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "library/debug/debug.h"
#include "library/system/timer.h"

namespace {
std::mutex baton;
int lock_count = 0;
int thread_count = 0;

thread_local bool holds_baton = false;

void release_baton() {
    if (holds_baton) {
        holds_baton = false;
        baton.unlock();
    }
}

void pass_baton() {
    baton.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    baton.lock();
}
}  // namespace

void thread_system_init() {
    baton.lock();
    holds_baton = true;
}

int thread_create(const char*, thread_fn fn) {
    int id = ++thread_count;
    std::thread([fn] {
        baton.lock();
        holds_baton = true;
        try {
            fn();
        } catch (const CoopThreadExit&) {
        }
        release_baton();
    }).detach();
    return id;
}

void thread_yield() {
    if (lock_count > 0 || global_scheduler_stop) return;
    pass_baton();
}

int thread_yield_if_due() {
    thread_yield();
    return 1;
}

void thread_sleep(int32_t duration) {
    int32_t wake = time_now() + duration;
    do thread_yield();
    while (lock_count == 0 && static_cast<int32_t>(time_now() - wake) < 0);
}

void thread_wait_for(volatile int32_t* word) {
    while (!*word && lock_count == 0) thread_yield();
}
void thread_wait_on(volatile int32_t*) { thread_yield(); }
void thread_wait_idle() { thread_yield(); }
void thread_lock() { lock_count++; }
void thread_unlock() { lock_count--; }
void thread_set_stride(int32_t) {}
void thread_set_stride_of(int, int32_t) {}
void thread_lower_self() {}
void thread_restore_self() {}
void thread_boost_self() {}
void thread_lower(int) {}
void thread_raise(int) {}
void thread_boost(int) {}
void thread_no_gfx_context() {}
void thread_exit() {
    release_baton();
    throw CoopThreadExit{};
}
void kill_thread(int) { fatal_error("What the f**k is kill_thread", __FILE__, __LINE__); }

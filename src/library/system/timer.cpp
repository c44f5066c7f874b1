// Stand-in: a steady-clock thread ticking every 10 ms while the application is active.
#include "library/system/timer.h"

#include <chrono>
#include <thread>

#include "library/debug/debug.h"
#include "library/system/event.h"
#include "library/system/winmain.h"

std::atomic<int32_t> timer_ticks{0};

namespace {
std::atomic<bool> timer_running{false};
std::atomic<int64_t> last_tick_ns{0};
int32_t last_delta_time = 0;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void timer_tick() {
    if (global_exiting) {
        timer_running = false;
        return;
    }
    if (!global_app_active) return;
    int32_t t = timer_ticks.fetch_add(1) + 1;
    last_tick_ns = now_ns();
    event ev{5, 0, 0, 0, t};
    event_post_internal(&ev);
}

int timer_start() {
    if (timer_running.exchange(true)) return 1;
    std::thread([] {
        auto next = std::chrono::steady_clock::now();
        while (timer_running) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            timer_tick();
        }
    }).detach();
    return 1;
}

void timer_stop() { timer_running = false; }

int32_t time_now() {
    uint32_t t = 2u * static_cast<uint32_t>(timer_ticks.load());
    if (now_ns() - last_tick_ns.load() >= 5000000) t += 1;
    return static_cast<int32_t>(t);
}

int32_t time_now_coarse() { return static_cast<int32_t>(2u * static_cast<uint32_t>(timer_ticks.load())); }

int32_t frame_time_delta() {
    int32_t now = time_now();
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last_delta_time));
    last_delta_time = now;
    if (d < 1) d = 1;
    if (d > 200) d = 200;
    return d;
}

void busy_delay(int32_t n) {
    int32_t start = time_now();
    while (static_cast<int32_t>(static_cast<uint32_t>(time_now()) - static_cast<uint32_t>(start)) <= n)
        std::this_thread::yield();
}

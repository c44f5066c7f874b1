// The 10 ms timer on a steady clock, or the virtual clock of repeatable headless runs.
#include "library/system/timer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "library/debug/debug.h"
#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/system/window.h"
#include "platform/backend.h"

std::atomic<int32_t> timer_ticks{0};

namespace {

using clock = std::chrono::steady_clock;

constexpr uint32_t HALF_TICK_US = 5000;
// A timer thread that falls further behind than this drops the missed ticks.
constexpr int MAX_CATCH_UP_TICKS = 10;

std::atomic<bool> running{false};
std::atomic<uint32_t> generation{0};
// Ticks in the high half, the microsecond stamp of the last tick in the low half: read together
// so that time never runs backwards.
std::atomic<uint64_t> ticks_and_stamp{0};
std::atomic<bool> virtual_clock{false};
std::atomic<uint32_t> virtual_periods{0};
void (*after_tick_hook)() = nullptr;
const clock::time_point process_start = clock::now();
int32_t frame_reference = 0;
int32_t pace_reference = 0;
// Half ticks the next paced round waits beyond its tick.
int32_t pace_extra = 0;
void (*link_pace_hook)(int32_t ms) = nullptr;
// When the last paced period passed (at first, the opening).
clock::time_point link_pace_last;
// Real time a paced period lasts at least: 10 ms, or less when the run asks for a faster clock.
clock::duration link_pace_step = std::chrono::milliseconds(10);
constexpr int MAX_LINK_SPEED = 20;

uint32_t (*microseconds_for_tests)() = nullptr;

// When the timer thread means to tick next (steady clock counts; 0 before it runs).
std::atomic<clock::rep> next_tick_due{0};
// How late the last tick came, and the last paced round after its clock step (microseconds).
std::atomic<uint32_t> tick_late_us{0};
uint32_t pace_late_us = 0;
// A waiter for the tick wakes by itself this long after the tick is due, rather than waiting for
// the timer thread to wake first and then wake it.
constexpr auto TICK_WAKE_MARGIN = std::chrono::microseconds(100);

// Waiters for the next tick sleep here; every tick wakes them.
std::mutex tick_lock;
std::condition_variable tick_signal;

uint32_t now_us() {
    if (microseconds_for_tests) return microseconds_for_tests();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - process_start)
            .count());
}

void timer_thread(uint32_t my_generation) {
    auto next = clock::now();
    while (running && generation == my_generation) {
        next += std::chrono::milliseconds(10);
        auto now = clock::now();
        if (now - next > std::chrono::milliseconds(10 * MAX_CATCH_UP_TICKS)) next = now;
        next_tick_due = next.time_since_epoch().count();
        platform::sleep_until(next);
        if (generation != my_generation) break;
        auto late = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - next).count();
        tick_late_us = static_cast<uint32_t>(std::max<int64_t>(late, 0));
        timer_tick();
    }
}

}  // namespace

void timer_tick() {
    struct wake_waiters {
        ~wake_waiters() {
            std::lock_guard<std::mutex> g(tick_lock);
            tick_signal.notify_all();
        }
    } wake;
    if (global_exiting) {
        running = false;
        return;
    }
    if (!global_app_active) {
        // Time stands at the half tick. Keep the stamp recent, or after 71 minutes away its
        // 32-bit microseconds would wrap round to "just ticked" and time would step back.
        if (!virtual_clock) {
            uint64_t v = ticks_and_stamp.load();
            ticks_and_stamp = (v & ~uint64_t{0xFFFFFFFF}) | (now_us() - HALF_TICK_US);
        }
        return;
    }
    int32_t t = static_cast<int32_t>(static_cast<uint32_t>(timer_ticks.load()) + 1u);
    timer_ticks = t;
    uint32_t stamp = virtual_clock ? 0 : now_us();
    ticks_and_stamp = (static_cast<uint64_t>(static_cast<uint32_t>(t)) << 32) | stamp;
    key_age_held();
    event ev{EV_TIMER, 0, 0, 0, t};
    event_post_internal(&ev);
}

int timer_start() {
    if (running.exchange(true)) return 1;
    if (virtual_clock) return 1;
    uint32_t g = ++generation;
    try {
        std::thread(timer_thread, g).detach();
    } catch (const std::system_error&) {
        running = false;
        return 0;
    }
    return 1;
}

void timer_stop() {
    running = false;
    ++generation;
}

int32_t time_now() {
    uint64_t v = ticks_and_stamp.load();
    uint32_t t = 2u * static_cast<uint32_t>(v >> 32);
    // The half tick: 5 ms or more since the last tick.
    if (!virtual_clock && now_us() - static_cast<uint32_t>(v) >= HALF_TICK_US) t += 1;
    return static_cast<int32_t>(t);
}

int32_t time_now_coarse() {
    return static_cast<int32_t>(2u * static_cast<uint32_t>(timer_ticks.load()));
}

int32_t frame_time_delta() {
    int32_t now = time_now();
    int32_t d =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(frame_reference));
    frame_reference = now;
    if (d < 1) d = 1;
    if (d > 200) d = 200;
    return d;
}

void frame_time_pace() {
    if (virtual_clock) return;
    auto since = [] {
        return static_cast<int32_t>(static_cast<uint32_t>(time_now()) -
                                    static_cast<uint32_t>(pace_reference));
    };
    int32_t round = 2 + pace_extra;
    pace_extra = 0;
    // While the application is inactive time stands still and so does the loop; the wait still
    // takes the quit path.
    while (since() >= 0 && since() < round) timer_wait_change();
    // A round that ends up to half a tick late, woken late or slow, keeps its place on the clock,
    // so that the next round comes on time instead of every later one coming half a tick late.
    int32_t now = time_now();
    // The step came at the last tick's stamp, or half a tick after it.
    uint32_t step_us = static_cast<uint32_t>(ticks_and_stamp.load()) + ((now & 1) ? HALF_TICK_US : 0);
    pace_late_us = now_us() - step_us;
    if (pace_late_us > 0x7FFFFFFFu) pace_late_us = 0;
    int32_t due = static_cast<int32_t>(static_cast<uint32_t>(pace_reference) + static_cast<uint32_t>(round));
    pace_reference = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(due)) == 1 ? due : now;
}

uint32_t timer_tick_late_us() {
    return tick_late_us;
}

uint32_t timer_pace_late_us() {
    return pace_late_us;
}

void frame_time_pace_later() {
    if (!virtual_clock) pace_extra = 1;
}

void timer_wait_change() {
    thread_quit_if_requested();
    int32_t before = time_now();
    if (virtual_clock) {
        timer_advance(1);
        return;
    }
    uint64_t v = ticks_and_stamp.load();
    uint32_t since = now_us() - static_cast<uint32_t>(v);
    if (since < HALF_TICK_US && global_app_active) {
        // The half tick is due first: sleep until its time.
        platform::sleep_until(clock::now() + std::chrono::microseconds(HALF_TICK_US - since));
        if (time_now() != before) return;
    }
    // Then the next tick: a sleep to its due time, and when the timer thread is later than that,
    // its signal; the bound keeps a stopped timer from holding the caller for good.
    auto due = clock::time_point(clock::duration(next_tick_due.load()));
    if (running && global_app_active && due - clock::now() < std::chrono::milliseconds(10)) {
        platform::sleep_until(due + TICK_WAKE_MARGIN);
        if (time_now() != before) return;
    }
    std::unique_lock<std::mutex> g(tick_lock);
    tick_signal.wait_for(g, std::chrono::milliseconds(20), [&] { return time_now() != before; });
}

void timer_wait_tick() {
    thread_quit_if_requested();
    if (virtual_clock) {
        timer_advance(1);
        return;
    }
    int32_t before = timer_ticks.load();
    std::unique_lock<std::mutex> g(tick_lock);
    tick_signal.wait_for(g, std::chrono::milliseconds(20), [&] { return timer_ticks.load() != before; });
}

void busy_delay(int32_t n) {
    uint32_t start = static_cast<uint32_t>(time_now());
    while (static_cast<int32_t>(static_cast<uint32_t>(time_now()) - start) <= n) timer_wait_change();
}

void timer_set_virtual(bool on, void (*after_tick)()) {
    virtual_clock = on;
    virtual_periods = 0;
    after_tick_hook = after_tick;
}

bool timer_virtual() {
    return virtual_clock;
}

namespace {

// Each period a whole step after the one before: the clock never runs ahead of real time (or of
// the speed asked for), and after a stall it does not race to catch up, so no wait measured on it
// comes out short.
clock::time_point link_pace_due() {
    return link_pace_last + link_pace_step;
}

// VYR_LINK_SPEED: how many times faster than real time the clock may run; every copy on the link
// runs at the same speed, so each one's time-outs still last as long as the others' periods.
clock::duration link_pace_step_asked() {
    int speed = std::atoi(platform::env_get("VYR_LINK_SPEED", "1").c_str());
    speed = std::clamp(speed, 1, MAX_LINK_SPEED);
    return std::chrono::duration_cast<clock::duration>(std::chrono::milliseconds(10)) / speed;
}

// Holds the next period back until its real time; data arriving ends a wait early, but never
// the period, and a wake for data that nobody reads yet sleeps out its millisecond.
void link_pace_period() {
    auto due = link_pace_due();
    for (int i = 0; i < 100; i++) {
        auto now = clock::now();
        if (now >= due) return;
        auto slice = std::min<clock::duration>(due - now, std::chrono::milliseconds(1));
        link_pace_hook(1);
        if (clock::now() < now + slice) std::this_thread::sleep_until(now + slice);
    }
}

}  // namespace

void timer_set_link_pacing(void (*pace)(int32_t ms)) {
    link_pace_hook = pace;
    link_pace_last = clock::now();
    if (pace) link_pace_step = link_pace_step_asked();
}

bool timer_link_pacing() {
    return virtual_clock && link_pace_hook;
}

bool timer_period_due() {
    return !timer_link_pacing() || clock::now() >= link_pace_due();
}

int32_t timer_ms_to_period() {
    if (!timer_link_pacing()) return 0;
    auto left = link_pace_due() - clock::now();
    if (left <= clock::duration::zero()) return 0;
    return static_cast<int32_t>(
        std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void timer_advance(int periods) {
    if (!virtual_clock) return;
    for (int i = 0; i < periods; i++) {
        if (link_pace_hook) {
            link_pace_period();
            link_pace_last = clock::now();
        }
        virtual_periods++;
        if (running) timer_tick();
        if (after_tick_hook) after_tick_hook();
    }
}

uint32_t timer_elapsed_units() {
    if (virtual_clock) return 2u * virtual_periods;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - process_start);
    return static_cast<uint32_t>(us.count() / HALF_TICK_US);
}

uint64_t timer_real_microseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(clock::now().time_since_epoch()).count());
}

uint32_t timer_virtual_elapsed() {
    return virtual_periods;
}

void timer_set_microseconds_for_tests(uint32_t (*us)()) {
    microseconds_for_tests = us;
}

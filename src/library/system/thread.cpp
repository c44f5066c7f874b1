// Cooperative threads under the stride scheduler. The yielding thread makes the decision itself
// and hands the token on by releasing the chosen thread's semaphore, then blocks on its own: one
// release/acquire pair per switch, so every hand-over also orders memory.
#include "library/system/thread.h"

#include <chrono>
#include <cstdio>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

#include "library/debug/debug.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "platform/backend.h"

int32_t thread_idle_ran = 0;

namespace {

using semaphore = std::binary_semaphore;

// Under the virtual clock a thread that never waits would stop time: after this many decisions
// without a tick, one tick passes anyway.
constexpr int VIRTUAL_DECISIONS_PER_TICK = 100;

thread_slot slots[THREAD_SLOTS];
int current = -1;
int slot_count = 1;
int lock_count = 0;
int32_t last_switch = 0;
thread_context_hooks context_hooks;
void (*idle_work)() = nullptr;
// A requested exit status, plus QUIT_REQUESTED (0 would be no request).
constexpr int QUIT_REQUESTED = 0x10000;
std::atomic<int> quit_status{0};
int32_t (*quit_handler)(int32_t) = nullptr;
uint32_t next_id = 1;
uint32_t clock_seen = 0;
int decisions_without_tick = 0;
// Tests only: semaphores of forgotten threads, which stay blocked on them for good.
std::vector<semaphore*>* abandoned = new std::vector<semaphore*>;

thread_local int my_slot = -1;           // the slot of this OS thread, -1 for any other thread
thread_local bool started_here = false;  // started by thread_create (not the adopted "System")

semaphore* sem_of(int i) {
    return static_cast<semaphore*>(slots[i].semaphore);
}

uint32_t new_id() {
    uint32_t id = next_id++;
    if (next_id == 0) next_id = 1;
    return id;
}

int slot_of(int id) {
    if (id == 0) return -1;
    for (int i = 0; i < slot_count; i++)
        if (slots[i].id == static_cast<uint32_t>(id)) return i;
    return -1;
}

void recount_slots() {
    slot_count = 1;
    for (int i = 0; i < THREAD_SLOTS; i++)
        if (slots[i].id) slot_count = i + 1;
}

void save_context(thread_slot& s) {
    if (context_hooks.save) context_hooks.save(&s.context);
}

void restore_context(const thread_slot& s) {
    if (context_hooks.restore) context_hooks.restore(&s.context);
}

void init_context(thread_slot& s, bool current_one) {
    if (context_hooks.init) context_hooks.init(&s.context, current_one);
}

bool others_ready(int me) {
    int32_t now = time_now();
    for (int i = 0; i < slot_count; i++)
        if (i != me && slots[i].id && sched_ready(slots[i], now)) return true;
    return false;
}

void virtual_clock_valve() {
    uint32_t t = timer_virtual_elapsed();
    if (t != clock_seen) {
        clock_seen = t;
        decisions_without_tick = 0;
    } else if (++decisions_without_tick >= VIRTUAL_DECISIONS_PER_TICK) {
        timer_advance(1);
        clock_seen = timer_virtual_elapsed();
        decisions_without_tick = 0;
    }
}

// Runs on the outgoing thread: saves its drawing context, picks, restores the incoming one and
// holds while the application is inactive. The result is the new current slot.
int decide() {
    thread_quit_if_requested();
    int from = current;
    if (from >= 0 && !slots[from].no_gfx) save_context(slots[from]);
    if (timer_virtual()) virtual_clock_valve();
    for (;;) {
        int to = sched_pick(slots, slot_count, current, time_now(), &last_switch);
        if (slots[to].id) {
            current = to;
            break;
        }
        // The outgoing thread has ended and nothing else is ready: let time pass.
        if (timer_virtual())
            timer_advance(1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!slots[current].no_gfx) restore_context(slots[current]);
    // A quit asked for meanwhile ends the hold: the thread that runs next takes it at once.
    while (!global_app_active && !global_scheduler_stop && quit_status.load() == 0) {
        if (timer_virtual())
            timer_advance(10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return current;
}

// Frees the running thread's slot and hands the token on; the OS thread then ends.
void end_self() {
    int me = current;
    semaphore* mine = sem_of(me);
    slots[me].id = 0;
    slots[me].semaphore = nullptr;
    recount_slots();
    my_slot = -1;
    if (!global_scheduler_stop) {
        semaphore* next = sem_of(decide());
        if (!global_scheduler_stop) next->release();
    }
    delete mine;
}

void thread_entry(int slot, uint32_t id, thread_fn fn, semaphore* sem) {
    my_slot = slot;
    started_here = true;
    sem->acquire();
    if (slots[slot].id != id) {
        fatal_error("Oh poo.", __FILE__, __LINE__);
        return;
    }
    try {
        fn();
    } catch (const CoopThreadExit&) {
    }
    end_self();
}

void idle_main() {
    thread_set_stride(STRIDE_IDLE);
    thread_no_gfx_context();
    monitor_add("Had Been Idle", 0, &thread_idle_ran);
    for (;;) {
        thread_idle_ran = 1;
        if (idle_work) idle_work();
        // Nothing else can run: the virtual clock moves on; in real time the process sleeps
        // until the next tick, which is what wakes sleepers and brings the timer events.
        if (!others_ready(my_slot)) timer_wait_tick();
        thread_yield();
    }
}

}  // namespace

bool sched_ready(const thread_slot& s, int32_t last) {
    if (s.sleeping &&
        static_cast<int32_t>(static_cast<uint32_t>(last) - static_cast<uint32_t>(s.wake_time)) < 0)
        return false;
    if (s.wait_atomic) return s.wait_atomic->load(std::memory_order_acquire) != 0;
    if (s.wait_word)
        return std::atomic_ref<int32_t>(*s.wait_word).load(std::memory_order_acquire) != 0;
    return true;
}

void sched_charge(thread_slot* s, int cur, int32_t now, int32_t* last) {
    if (cur < 0) return;
    uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(*last);
    if (elapsed > 0x1234) elapsed = 0x1234;
    *last = now;
    s[cur].pass += s[cur].stride * (((elapsed + 1) >> 9) + 1);
}

uint32_t sched_first_pass(thread_slot* s, int count, int32_t last) {
    uint32_t min = 0x7fffffff;
    for (int i = 0; i < count; i++) {
        thread_slot& t = s[i];
        if (!t.id) continue;
        if (t.stride < t.base_stride)
            t.stride++;
        else if (t.stride > t.base_stride)
            t.stride--;
        if (sched_ready(t, last) && t.pass < min) min = t.pass;
    }
    return min;
}

int sched_second_pass(thread_slot* s, int count, int32_t last, uint32_t min) {
    int choice = -1;
    for (int i = 0; i < count; i++) {
        thread_slot& t = s[i];
        if (!t.id || !sched_ready(t, last)) continue;
        // A word that became non-zero since the first pass.
        if ((t.wait_word || t.wait_atomic) && t.pass < min) min = t.pass;
        t.pass -= min;
        if (t.pass == 0) choice = i;
    }
    return choice;
}

int sched_pick(thread_slot* s, int count, int cur, int32_t now, int32_t* last) {
    sched_charge(s, cur, now, last);
    uint32_t min = sched_first_pass(s, count, *last);
    int choice = sched_second_pass(s, count, *last, min);
    return choice >= 0 ? choice : cur;
}

void thread_system_init() {
    if (slots[0].id) {
        fatal_error("Cannot Create System Thread", __FILE__, __LINE__);
        return;
    }
    thread_slot& s = slots[0];
    s = thread_slot{};
    s.id = new_id();
    s.stride = s.base_stride = STRIDE_DEFAULT;
    init_context(s, true);
    snprintf(s.name, sizeof s.name, "%s", "System");
    s.semaphore = new semaphore(0);
    current = 0;
    my_slot = 0;
    started_here = false;
    if (slot_count < 1) slot_count = 1;
    thread_create("Idle", idle_main);
    thread_yield();
}

int thread_create(const char* name, thread_fn fn) {
    int slot = -1;
    for (int i = 0; i < THREAD_SLOTS && slot < 0; i++)
        if (!slots[i].id) slot = i;
    if (slot < 0) {
        fatal_error("Out of Threads", __FILE__, __LINE__);
        return 0;
    }
    thread_slot& s = slots[slot];
    s = thread_slot{};
    s.id = new_id();
    s.stride = s.base_stride = s.pass = STRIDE_DEFAULT;
    init_context(s, false);
    snprintf(s.name, sizeof s.name, "%s", name ? name : "");
    auto* sem = new semaphore(0);
    s.semaphore = sem;
    if (slot >= slot_count) slot_count = slot + 1;
    try {
        std::thread(thread_entry, slot, s.id, fn, sem).detach();
    } catch (const std::system_error&) {
        s.id = 0;
        s.semaphore = nullptr;
        delete sem;
        recount_slots();
        fatal_error("Out of Threads", __FILE__, __LINE__);
        return 0;
    }
    return static_cast<int>(s.id);
}

void thread_yield() {
    thread_quit_if_requested();
    // Only the running cooperative thread may hand the token on.
    if (lock_count > 0 || global_scheduler_stop || current < 0 || my_slot != current) return;
    int me = current;
    semaphore* mine = sem_of(me);
    int to = decide();
    if (to == me) return;
    if (global_scheduler_stop) {
        // A fatal error elsewhere stopped the scheduler during the decision: nobody else runs.
        current = me;
        return;
    }
    sem_of(to)->release();
    mine->acquire();
}

int thread_yield_if_due() {
    uint32_t due = static_cast<uint32_t>(last_switch) + THREAD_QUANTUM;
    if (static_cast<int32_t>(static_cast<uint32_t>(time_now()) - due) <= 0) return 0;
    thread_yield();
    return 1;
}

void thread_sleep(int32_t duration) {
    if (my_slot < 0) return;
    slots[my_slot].wake_time =
        static_cast<int32_t>(static_cast<uint32_t>(time_now()) + static_cast<uint32_t>(duration));
    slots[my_slot].sleeping = 1;
    thread_yield();
    if (my_slot >= 0) slots[my_slot].sleeping = 0;
}

void thread_wait_for(int32_t* word) {
    if (my_slot >= 0) {
        slots[my_slot].wait_word = word;
        slots[my_slot].wait_atomic = nullptr;
    }
    thread_yield();
}

void thread_wait_for(const std::atomic<int32_t>* word) {
    if (my_slot >= 0) {
        slots[my_slot].wait_word = nullptr;
        slots[my_slot].wait_atomic = word;
    }
    thread_yield();
}

void thread_wait_for(std::nullptr_t) {
    thread_wait_for(static_cast<int32_t*>(nullptr));
}

void thread_wait_on(int32_t* word) {
    if (my_slot < 0) return;
    thread_slot& s = slots[my_slot];
    int32_t* old_word = s.wait_word;
    const std::atomic<int32_t>* old_atomic = s.wait_atomic;
    s.wait_word = word;
    s.wait_atomic = nullptr;
    thread_yield();
    slots[my_slot].wait_word = old_word;
    slots[my_slot].wait_atomic = old_atomic;
}

void thread_wait_idle() {
    thread_wait_on(&thread_idle_ran);
}

void thread_lock() {
    lock_count++;
}
void thread_unlock() {
    lock_count--;
}

void thread_set_stride(int32_t stride) {
    if (my_slot < 0) return;
    slots[my_slot].stride = slots[my_slot].base_stride = static_cast<uint32_t>(stride);
}

void thread_set_stride_of(int id, int32_t stride) {
    int i = slot_of(id);
    if (i >= 0) slots[i].stride = slots[i].base_stride = static_cast<uint32_t>(stride);
}

namespace {
void set_own_stride(uint32_t stride) {
    if (my_slot >= 0) slots[my_slot].stride = stride;
}
void set_stride_by_id(int id, uint32_t stride) {
    int i = slot_of(id);
    if (i >= 0) slots[i].stride = stride;
}
}  // namespace

void thread_lower_self() {
    set_own_stride(STRIDE_LOWER_SELF);
}
void thread_restore_self() {
    if (my_slot >= 0) set_own_stride(slots[my_slot].base_stride);
}
void thread_boost_self() {
    set_own_stride(STRIDE_BOOST);
}
void thread_lower(int id) {
    set_stride_by_id(id, STRIDE_LOWER);
}
void thread_raise(int id) {
    set_stride_by_id(id, STRIDE_RAISE);
}
void thread_boost(int id) {
    set_stride_by_id(id, STRIDE_BOOST);
}

void thread_request_quit(int status) {
    if (current < 0) sys_exit(status);
    quit_status = status | QUIT_REQUESTED;
}

void thread_quit_if_requested() {
    if (my_slot < 0 || quit_status.load() == 0) return;
    int status = quit_status.exchange(0) & ~QUIT_REQUESTED;
    if (quit_handler) quit_handler(status);
    sys_exit(status);
}

void thread_set_quit_handler(int32_t (*quit)(int32_t)) {
    quit_handler = quit;
}

thread_idle_fn thread_set_idle_work(thread_idle_fn work) {
    thread_idle_fn previous = idle_work;
    idle_work = work;
    return previous;
}

void thread_set_context_hooks(const thread_context_hooks& hooks) {
    context_hooks = hooks;
}

void thread_no_gfx_context() {
    if (my_slot >= 0) slots[my_slot].no_gfx = 1;
}

void thread_exit() {
    // A created thread unwinds first and its entry frees the slot; the adopted "System" thread
    // is caught outside the scheduler, so it hands the token on before it unwinds.
    if (!started_here && my_slot >= 0 && my_slot == current) end_self();
    throw CoopThreadExit{};
}

void kill_thread(int) {
    fatal_error("What the f**k is kill_thread", __FILE__, __LINE__);
}

const thread_slot* thread_slots() {
    return slots;
}
int thread_current() {
    return current;
}
int thread_slot_count() {
    return slot_count;
}

void thread_reset_for_tests() {
    for (int i = 0; i < THREAD_SLOTS; i++) {
        if (!slots[i].semaphore) continue;
        if (i == my_slot)
            delete sem_of(i);  // the caller's own: nobody waits on it
        else
            abandoned->push_back(sem_of(i));
    }
    for (thread_slot& s : slots) s = thread_slot{};
    current = -1;
    slot_count = 1;
    lock_count = 0;
    last_switch = 0;
    if (context_hooks.forget) context_hooks.forget();
    clock_seen = 0;
    decisions_without_tick = 0;
    thread_idle_ran = 0;
    my_slot = -1;
    started_here = false;
}

void thread_os_waits(uint64_t* ready_wait_us, uint64_t* preemptions) {
    platform::thread_sched_counts c = platform::thread_sched_now();
    *ready_wait_us = c.ready_wait_us;
    *preemptions = c.preemptions;
}

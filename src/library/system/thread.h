// Cooperative threads: exactly one runs at a time; control changes hands only at yield points.
// Each is an OS thread waiting on its own semaphore; the yielding thread makes the scheduling
// decision and hands the one token on, so game data needs no locks.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

using thread_fn = void (*)();

enum { THREAD_SLOTS = 24, THREAD_NAME_SIZE = 16, THREAD_CONTEXT_SIZE = 256 };

// A thread's drawing context, which the graphics library keeps in it: opaque here.
struct thread_context {
    alignas(8) unsigned char bytes[THREAD_CONTEXT_SIZE];
};
// What a thread switch does with the drawing context; the graphics library registers it.
struct thread_context_hooks {
    void (*init)(thread_context* c, bool current) = nullptr;  // a new slot: the current context, or a fresh one
    void (*save)(thread_context* c) = nullptr;
    void (*restore)(const thread_context* c) = nullptr;
    void (*forget)() = nullptr;  // the table was emptied (tests)
};
void thread_set_context_hooks(const thread_context_hooks& hooks);
// Ends the program through its quit path: the next cooperative thread to switch calls the quit
// handler with the status (before the threads exist, the exit comes at once). Any thread.
void thread_request_quit(int status);
void thread_set_quit_handler(int32_t (*quit)(int32_t status));
// On a cooperative thread: runs a requested quit now (every switch and every wait for the clock).
void thread_quit_if_requested();
// What "Idle" does on each turn (the file layer flushes what was written); answers the previous.
using thread_idle_fn = void (*)();
thread_idle_fn thread_set_idle_work(thread_idle_fn work);
enum : uint32_t {
    STRIDE_DEFAULT = 100,
    STRIDE_BOOST = 1,
    STRIDE_RAISE = 10,
    STRIDE_LOWER = 1000,
    STRIDE_LOWER_SELF = 10000,
    STRIDE_IDLE = 1000000,
};
// Time units of thread_yield_if_due (25 ms).
enum { THREAD_QUANTUM = 5 };

struct thread_slot {
    uint32_t id;  // 0: free
    uint32_t stride;
    uint32_t base_stride;
    uint32_t pass;
    // While either is set the thread is ready only while the word is non-zero. Words may be
    // written by other OS threads, so they are read atomically.
    int32_t* wait_word;
    const std::atomic<int32_t>* wait_atomic;
    int32_t wake_time;  // time_now before which the thread is not ready, while sleeping is set
    // Set by thread_sleep until the thread runs again, so that an old wake time cannot hold a
    // thread back once the clock has wrapped past it.
    int32_t sleeping;
    int32_t no_gfx;  // 1: no drawing context is kept
    thread_context context;
    char name[THREAD_NAME_SIZE];
    void* semaphore;
};

void thread_system_init();
int thread_create(const char* name, thread_fn fn);
void thread_yield();
int thread_yield_if_due();
void thread_sleep(int32_t duration);
// The word stays the thread's wait word after it returns (none: always ready again).
void thread_wait_for(int32_t* word);
void thread_wait_for(const std::atomic<int32_t>* word);
void thread_wait_for(std::nullptr_t);
// Waits once on the word, then the previous wait word is back.
void thread_wait_on(int32_t* word);
// Returns once "Idle" has run since the caller cleared thread_idle_ran.
void thread_wait_idle();
extern int32_t thread_idle_ran;
void thread_lock();
void thread_unlock();
void thread_set_stride(int32_t stride);
void thread_set_stride_of(int id, int32_t stride);
void thread_lower_self();
void thread_restore_self();
void thread_boost_self();
void thread_lower(int id);
void thread_raise(int id);
void thread_boost(int id);
void thread_no_gfx_context();
// The calling OS thread since it started: microseconds it spent ready to run but waiting for a
// processor, and the times a processor was taken from it while it could still run.
void thread_os_waits(uint64_t* ready_wait_us, uint64_t* preemptions);
[[noreturn]] void thread_exit();
void kill_thread(int id);

// Thrown by thread_exit and caught only by the thread's own entry: never swallow it.
struct CoopThreadExit {};

// The scheduling decision as pure functions over a slot table, so that it can be driven alone.
// Ready: not sleeping or last_switch not before the wake time, and no wait word or a non-zero one.
bool sched_ready(const thread_slot& s, int32_t last_switch);
// Charges the outgoing thread for its run: one stride per 512 units begun (elapsed capped).
void sched_charge(thread_slot* slots, int current, int32_t now, int32_t* last_switch);
// Drifts every stride one step toward its base; the smallest pass among the ready threads.
uint32_t sched_first_pass(thread_slot* slots, int count, int32_t last_switch);
// Subtracts the minimum from every ready pass; the last slot that reaches 0, or -1.
int sched_second_pass(thread_slot* slots, int count, int32_t last_switch, uint32_t min);
// The whole decision: the new current slot (the old one when nothing is ready).
int sched_pick(thread_slot* slots, int count, int current, int32_t now, int32_t* last_switch);

// The scheduler's table and state, for tests and the debug monitor.
const thread_slot* thread_slots();
int thread_current();
int thread_slot_count();
// Tests only: forget every thread (those still blocked stay blocked for good).
void thread_reset_for_tests();

// Cooperative threads: exactly one runs at a time; control changes hands only at yield points.
#pragma once
#include <cstdint>

using thread_fn = void (*)();

void thread_system_init();
int thread_create(const char* name, thread_fn fn);
void thread_yield();
int thread_yield_if_due();
void thread_sleep(int32_t duration);
void thread_wait_for(volatile int32_t* word);
void thread_wait_on(volatile int32_t* word);
void thread_wait_idle();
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
[[noreturn]] void thread_exit();
void kill_thread(int id);

// Thrown by thread_exit and caught only by the thread's own entry: never swallow it.
struct CoopThreadExit {};

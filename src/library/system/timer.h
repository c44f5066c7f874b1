// The 10 ms clock. Time counts 5 ms units and stands still while the application is inactive.
#pragma once
#include <atomic>
#include <cstdint>

// Ticks of 10 ms since the timer started, counted only while the application is active.
extern std::atomic<int32_t> timer_ticks;

int timer_start();
void timer_stop();
// One tick: counts, ages the held keys and posts a timer event (nothing while inactive; the
// first tick after the exit has begun stops the timer).
void timer_tick();
int32_t time_now();         // 2 x ticks, plus the half tick: 5 ms units
int32_t time_now_coarse();  // 2 x ticks
// Time since the previous call, limited to 1..200 units.
int32_t frame_time_delta();
// Blocks until a whole tick has passed since its previous round began, so that a loop calling it
// once a round never runs ahead of the clock: every round then counts real time. A round begins
// when the call returns, or, when that return came up to half a tick late, when it was due.
// Nothing under the virtual clock, whose time moves with the frames shown.
void frame_time_pace();
// The next frame_time_pace holds its round half a tick longer, once, so that the rounds after it
// run half a tick later on the clock. Nothing under the virtual clock.
void frame_time_pace_later();
// Real time, in microseconds, that the clock came late: how long after its due time the timer's
// last tick came, and how long after the clock step that ended it the last paced round returned
// (0 under the virtual clock).
uint32_t timer_tick_late_us();
uint32_t timer_pace_late_us();
// Waits until more than n units have passed (blocking between the clock's steps).
void busy_delay(int32_t n);
// Blocks until time_now changes: the next half tick or tick (one period under the virtual clock).
void timer_wait_change();
// Blocks until the next tick (one period under the virtual clock).
void timer_wait_tick();

// The virtual clock: no timer thread; time moves only through timer_advance, which the scheduler
// calls when no cooperative thread can run, and busy_delay while it spins. after_tick runs after
// every period (the headless backend applies the input that has become due there). Choosing
// the clock starts its count of periods at 0.
void timer_set_virtual(bool on, void (*after_tick)());
bool timer_virtual();
// Virtual clock: n periods of 10 ms pass, active or not; a real clock ignores it.
void timer_advance(int periods);
// 5 ms units since the clock started, counting inactive time too (virtual periods, or real time).
uint32_t timer_elapsed_units();
// While a link is open, under the virtual clock the periods from this call on come at least 10 ms
// of real time apart, so that the clock never runs ahead of real time measured from here: one
// that would come early waits in pace (which waits at most the milliseconds given, on the link's
// descriptors). Null ends it.
void timer_set_link_pacing(void (*pace)(int32_t ms));
bool timer_link_pacing();
// Under pacing: true when the next period is due in real time.
bool timer_period_due();
// Under pacing: milliseconds until the next period is due (0 when it is).
int32_t timer_ms_to_period();
// Microseconds of real time on the machine's steady clock, whichever clock the game runs on:
// the same count in every process on the machine.
uint64_t timer_real_microseconds();
// Virtual periods so far (0 under the real clock).
uint32_t timer_virtual_elapsed();
// Tests only: the microsecond clock behind the half tick (null: the steady clock).
void timer_set_microseconds_for_tests(uint32_t (*us)());

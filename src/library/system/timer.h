// The 10 ms clock.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> timer_ticks;

int timer_start();
void timer_stop();
void timer_tick();
int32_t time_now();         // 5 ms units
int32_t time_now_coarse();  // 2 x timer_ticks
int32_t frame_time_delta();
void busy_delay(int32_t n);

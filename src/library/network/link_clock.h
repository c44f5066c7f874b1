// The clock while a link is open. Two copies of the game in two processes time each other out,
// so under the virtual clock, from the opening of the network or a serial port until its
// closing, time may not run ahead of real time; waits for link data sleep in poll() on the open
// descriptors, at most 1 ms between their time checks.
#pragma once
#include <cstdint>

// Waits at most ms on the owner's descriptors; true when data waits.
using link_wait_fn = bool (*)(void* owner, int32_t ms);

// The game's own network and port pace the clock; links of tests and tools do not.
void link_clock_open(void* owner, link_wait_fn wait, bool paces = true);
void link_clock_close(void* owner);
// One wait for link data: at most 1 ms in poll(); under the virtual clock the next period passes
// once it is due in real time. Keeps the quit path.
void link_clock_wait();

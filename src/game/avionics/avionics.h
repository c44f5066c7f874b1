// What the flight core reads of the avionics and the views, until those are built.
#pragma once
#include <cstdint>

// The current view, 0..12 (0 the cockpit, 13 none before the first selection).
extern int32_t view_mode;
enum : int32_t { VIEW_MODE_NONE = 13 };

// Five bytes of system-failure bits, and the flight times at which the electrics failed.
extern uint8_t failure_flags[5];
extern int32_t electric_fail_time[2];
enum : uint8_t { FAIL_ELECTRIC = 0x02 };  // first byte

// While the electrics have failed: true in the first ten seconds and again from ten minutes on,
// when the key drain lets only the always-available keys through and the stick goes dead.
bool electric_fail_restricted(int32_t now);

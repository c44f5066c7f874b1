// Flight-control settings read at start-up.
#pragma once
#include <cstdint>

extern int32_t throttle_reversal;
extern int32_t collective_control;
extern int32_t cyclic_control;
extern int32_t tailrotor_control;

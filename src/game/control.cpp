/*
 * Holds the start-up values of four flight-control settings, all zero.
 */
#include "game/control.h"

int32_t throttle_reversal = 0;
int32_t collective_control = 0;
int32_t cyclic_control = 0;
int32_t tailrotor_control = 0;

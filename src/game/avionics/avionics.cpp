#include "game/avionics/avionics.h"

int32_t view_mode = VIEW_MODE_NONE;
uint8_t failure_flags[5] = {};
int32_t electric_fail_time[2] = {};

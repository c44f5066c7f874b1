#include "game/avionics/avionics.h"

int32_t view_mode = VIEW_MODE_NONE;
uint8_t failure_flags[5] = {};
int32_t electric_fail_time[2] = {};

bool electric_fail_restricted(int32_t now) {
    if (!(failure_flags[0] & FAIL_ELECTRIC)) return false;
    int64_t since = int64_t{now} - electric_fail_time[0];
    return since < 2000 || since >= 120000;
}

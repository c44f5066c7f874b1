#include "game/flight/daytime.h"

#include <algorithm>
#include <cstdlib>

#include "game/flight/gameloop.h"
#include "game/mission/mission.h"
#include "library/3dvisual/view3d.h"
#include "library/maths/maths.h"

namespace {

constexpr int32_t NIGHT = 0x7FFFFFFF;
constexpr int32_t ANGLE_120 = 0x55555555;
constexpr int32_t ANGLE_60 = 0x2AAAAAAB;
constexpr int64_t TWILIGHT = 4 * DAY_HOUR;
constexpr int64_t HALF_DAY = 7 * DAY_HOUR;  // from the sun's lowest to its highest
constexpr int32_t NOON_SUN = 13 * DAY_HOUR;

int32_t reference = 0;
int32_t next_update = 0;

// Part of the half day between t and the sun's highest, as a 1.31 fraction.
int32_t from_noon(int64_t t) {
    return static_cast<int32_t>(std::abs(NOON_SUN - t) * FIX_ONE / HALF_DAY);
}

void set_from(int32_t t) {
    daytime_set_light(t);
    daytime_set_sun(t);
}

}  // namespace

void daytime_set_light(int32_t t) {
    int32_t& light = game_view_params.light_level;
    if (t <= 4 * DAY_HOUR || t >= 22 * DAY_HOUR)
        light = NIGHT;
    else if (t >= 8 * DAY_HOUR && t <= 18 * DAY_HOUR)
        light = 0;
    else if (t < 8 * DAY_HOUR)
        light = static_cast<int32_t>((int64_t{8} * DAY_HOUR - t) * 0x80000000LL / TWILIGHT);
    else
        light = static_cast<int32_t>((t - int64_t{18} * DAY_HOUR) * 0x80000000LL / TWILIGHT);
}

void daytime_set_sun(int32_t t) {
    if (t < 6 * DAY_HOUR || t > 20 * DAY_HOUR) return;
    int32_t heading;
    int32_t elevation;
    // The sun waits at the horizon for the first ten and the last ten minutes.
    if (t < NOON_SUN && t < 6 * DAY_HOUR + 10 * DAY_MINUTE) {
        heading = -ANGLE_120;
        elevation = 0;
    } else if (t >= NOON_SUN && t > 19 * DAY_HOUR + 50 * DAY_MINUTE) {
        heading = ANGLE_120;
        elevation = 0;
    } else {
        int32_t f = from_noon(t);
        heading = fix_mul(f, ANGLE_120);
        if (t < NOON_SUN) heading = -heading;
        elevation = fix_mul(static_cast<int32_t>(ANGLE_90), FIX_ONE - f);
    }
    elevation = std::clamp(elevation, 0, ANGLE_60);
    game_view_params.sun_heading = static_cast<binary_angle>(heading);
    game_view_params.sun_pitch = -elevation;
}

void daytime_init() {
    set_from(mission_start_time);
    reference = global_time;
    next_update = global_time + DAY_MINUTE;
}

void daytime_update() {
    if (global_time < next_update) return;
    // The day does not wrap: a late flight stays at midnight.
    int64_t t = int64_t{mission_start_time} + (int64_t{global_time} - reference);
    set_from(static_cast<int32_t>(std::clamp(t, int64_t{0}, int64_t{DAY_END})));
    next_update = global_time + DAY_MINUTE;
}

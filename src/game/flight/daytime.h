// Time of day: the light level and the sun of the flight's world follow the mission's time of
// day, which runs on with the flight clock.
#pragma once
#include <cstdint>

// 5 ms ticks since midnight of one hour and one minute.
enum : int32_t { DAY_HOUR = 720000, DAY_MINUTE = 12000, DAY_END = 24 * DAY_HOUR };

void daytime_init();
// Once per frame: at most once a minute of flight time.
void daytime_update();
// Both write game_view_params; t in ticks since midnight.
void daytime_set_light(int32_t t);
void daytime_set_sun(int32_t t);

// Drone weapon fire: one shot from a drone at its victim, and the drones' firing rhythm.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct drone;
struct target_handle;
struct weapon_round;

// What a shot gave: SHOT_NONE when a gate refused it or no round could be made, SHOT_BLOCKED
// when the aim point lies outside the world or the line of sight is blocked, SHOT_FIRED with
// the activated round.
enum : int32_t { SHOT_BLOCKED = -1, SHOT_NONE = 0, SHOT_FIRED = 1 };
struct drone_shot {
    int32_t result;
    weapon_round* round;
};

drone_shot drone_fire_weapon(target_handle* shooter, target_handle* victim, int32_t type,
                             drone* launcher);
// The firing arc of a type about the shooter's heading: the azimuth limit, the lowest and the
// highest elevation.
binary_angle drone_fire_limit_a(int32_t type);
binary_angle drone_fire_limit_b(int32_t type);
binary_angle drone_fire_limit_c(int32_t type);
// Ticks until a drone may fire the type again, after shots fired so far.
int32_t drone_weapon_reload_time(int32_t type, int32_t shots);
// Ticks before a drone's next shot; hardest reads the hardest forces row.
int32_t drone_fire_delay(int32_t hardest);
// A class-3 shell launched at its aim point.
weapon_round* drone_fire_shell(int32_t type, const int32_t* aim, target_handle* shooter);
int32_t wpn_max_stations();

// The weapon-release computer: predicted bomb impact, time to release with its cue, the gun
// solution and two aiming aids, for the player's aircraft.
#pragma once
#include <cstdint>

// Impact points (x, y, z in world units) of a drop released now.
void ccwr_bomb_fall(int32_t* point);
void ccwr_retarded_fall(int32_t* point);
void ccwr_cbu15_fall(int32_t* point);
// Seconds (and 5 ms ticks) until the release point toward the designated ground target.
double ccwr_toss_time_to_release(int32_t* ticks);
double ccwr_time_to_release(int32_t* ticks);
double ccwr_time_to_release_b(int32_t* ticks);
double ccwr_time_to_release_alt(int32_t* ticks);
int32_t ccwr_release_cue();
bool ccwr_gun_solution();
// Aiming aids.
bool ray_ground_intersection(const int32_t* origin, const int32_t* direction, int32_t* point);
int32_t wpn_time_to_target();
int32_t wpn_time_to_target_from_aircraft();
void wpn_lead_point(int32_t* point);

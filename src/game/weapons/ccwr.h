// The weapon-release computer: predicted bomb impact, time to release with its cue, the gun
// solution and two aiming aids, for the player's aircraft.
#pragma once
#include <cstdint>

struct weapon_round;

// Impact points (x, y, z in world units) of a drop released now. False when the fall has no
// solution (a negative square root): the point is then the aircraft's own.
bool ccwr_bomb_fall(int32_t* point);
bool ccwr_retarded_fall(int32_t* point);
bool ccwr_cbu15_fall(int32_t* point);
// Seconds (and 5 ms ticks) until the release point toward the designated ground target; the
// ticks are -1 and the result 0 when there is no answer (flying across the line to the target,
// or no impact point), and the release cue is then left as it was.
double ccwr_toss_time_to_release(int32_t* ticks);
double ccwr_time_to_release(int32_t* ticks);
double ccwr_time_to_release_b(int32_t* ticks);
double ccwr_time_to_release_alt(int32_t* ticks);
int32_t ccwr_release_cue();
bool ccwr_gun_solution();
// Aiming aids. The ray meets height 0; false when it runs level (the point is then origin -
// direction).
bool ray_ground_intersection(const int32_t* origin, const int32_t* direction, int32_t* point);
int32_t wpn_time_to_target();
int32_t wpn_time_to_target_from_aircraft();
void wpn_lead_point(int32_t* point);

// The player's last launched round, kept by the firing code (null when none).
extern weapon_round* weapons_last_round;

// How a round's speed changes and how far it moves each step, and its collision with the world.
#pragma once
#include <cstdint>

struct weapon_round;

void round_update_speed(weapon_round* r);
// The step's displacement.
void round_move(weapon_round* r, int32_t* d);
void round_init_bomblet(weapon_round* r);
void round_rescale_velocity(weapon_round* r);
double air_density_ratio(int32_t height);
// One draw of the round's own generator against its type's decoy odds.
bool round_chance(weapon_round* r);
// Start of a flight: the bomblets' spread and speed, so flights repeat.
void round_move_reset();

struct target_handle;
void round_guidance(weapon_round* r, target_handle* t);
target_handle* round_guidance_target(weapon_round* r);
// Runs the guidance; the handle steered at now, or null.
target_handle* round_current_aim(weapon_round* r);
bool round_is_locked(const weapon_round* r);
// Whether the round still has something to home on: its victim, or its designator's target.
bool round_laser_lock_check(weapon_round* r);
const char* round_guidance_target_name(weapon_round* r);

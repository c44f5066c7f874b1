// How a round's speed changes and how far it moves each step, and its collision with the world.
#pragma once
#include <cstdint>

#include "game/core/state.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/maths/maths.h"

// The motor's thrust and the air's drag on the speed.
void round_power_and_drag(weapon_round* r);
// The step's speed, never below 0; in line, since most rounds have neither motor nor drag.
inline void round_update_speed(weapon_round* r) {
    if ((r->flags & ROUND_MOTOR) || weapon_table[r->type].drag != 0.0) round_power_and_drag(r);
    if (r->speed < 0) r->speed = 0;
}
// The step's displacement.
void round_move(weapon_round* r, int32_t* d);
// A shell's turn under gravity: its pitch falls by the speed it has.
void round_gravity_droop(weapon_round* r);
// Along the round's nose at its speed.
inline void round_forward_step(const weapon_round* r, int32_t* d) {
    int32_t step = fix_mul(r->speed, delta_time);
    for (int i = 0; i < 3; i++) d[i] = fix_mul(r->vp.m.m[3 + i], step);
}
// A straight-flying round's step, in line: nearly every round in flight is one.
inline void round_move_shell(weapon_round* r, int32_t* d) {
    if (weapon_table[r->type].kind == 8 && (r->flags & ROUND_DROOP)) round_gravity_droop(r);
    round_forward_step(r, d);
}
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

// Stand-in until the rounds' movement, guidance and collision are built: a round flies along its
// nose at its speed and never hits; a shell ends when its time comes.
#include "game/weapons/roundmove.h"

#include "game/gameloop.h"
#include "game/weapons/rounds.h"
#include "library/maths/maths.h"

void round_update_speed(weapon_round*) {}

void round_move(weapon_round* r, int32_t* d) {
    int32_t step = fix_mul(r->speed, delta_time);
    d[0] = fix_mul(r->vp.m.m[3], step);
    d[1] = fix_mul(r->vp.m.m[4], step);
    d[2] = fix_mul(r->vp.m.m[5], step);
}

bool round_check_collision(weapon_round*, const int32_t*) {
    return false;
}

void round_timed_impact(weapon_round* r) {
    if (global_time >= r->shell.impact_time) rounds_free(r);
}

void round_init_bomblet(weapon_round*) {}
void round_rescale_velocity(weapon_round*) {}

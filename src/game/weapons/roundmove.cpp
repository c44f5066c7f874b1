// Round movement by class: straight flight with droop, bombs and decoys, dispenser stages and
// their bomblets. Missiles fly straight until their guidance is built; nothing hits yet.
#include "game/weapons/roundmove.h"

#include <algorithm>
#include <cmath>

#include "game/drone/userdr.h"
#include "game/forces.h"
#include "game/gameloop.h"
#include "game/sound/neighbours.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

namespace {

constexpr double density_table[71] = {
    1,     0.971, 0.943, 0.915, 0.888, 0.862, 0.836, 0.811, 0.786, 0.762, 0.739, 0.716,
    0.693, 0.671, 0.65,  0.629, 0.609, 0.589, 0.57,  0.551, 0.533, 0.515, 0.498, 0.481,
    0.464, 0.448, 0.433, 0.417, 0.403, 0.388, 0.374, 0.361, 0.347, 0.335, 0.322, 0.31,
    0.298, 0.285, 0.271, 0.258, 0.246, 0.235, 0.224, 0.213, 0.203, 0.194, 0.185, 0.176,
    0.168, 0.16,  0.152, 0.145, 0.138, 0.131, 0.125, 0.12,  0.114, 0.109, 0.104, 0.099,
    0.094, 0.089, 0.085, 0.081, 0.077, 0.074, 0.07,  0.067, 0.064, 0.061, 0.058};

constexpr int32_t CBU15_THRUST = 281600;
constexpr int32_t GRAVITY = 0x2000;

int32_t bomblet_speed = 0;
int32_t spread_s1 = 1, spread_s2 = 1;
int32_t bomblet_counter = 1;

const weapon_info& info(const weapon_round* r) {
    return weapon_table[r->type];
}

void rebuild_matrix(weapon_round* r) {
    matrix_from_angles(r->heading, r->pitch, r->roll, r->vp.m);
}

void forward_step(const weapon_round* r, int32_t* d) {
    int32_t step = fix_mul(r->speed, delta_time);
    for (int i = 0; i < 3; i++) d[i] = fix_mul(r->vp.m.m[3 + i], step);
}

void recreate(weapon_round* r, int32_t object, int32_t variable) {
    inst3d_free(&r->inst);
    inst3d_create(object, &r->inst, &r->vp, &variable, 1);
    r->inst.user_type = 2;
    r->inst.owner = r;
    r->inst.vp = &r->vp;
}

void advance_ticks(weapon_round* r) {
    r->release_ticks += fix_mul(200, delta_time);
}

void gravity_droop(weapon_round* r) {
    int32_t speed = r->speed / 256;
    if (speed == 0) return;  // a stopped round has no turn to make
    int64_t a = int64_t(fix_mul(1845, delta_time)) * fix_cos(r->pitch) >> 31;
    int64_t turn = a * 11930465 / speed;
    r->pitch -= static_cast<binary_angle>(static_cast<uint32_t>(turn));
    rebuild_matrix(r);
}

void move_shell(weapon_round* r, int32_t* d) {
    if (info(r).kind == 8 && (r->flags & ROUND_DROOP)) gravity_droop(r);
    forward_step(r, d);
}

// Drops bomblets of a type from the canister, as the user drone's.
void release_bomblets(weapon_round* canister, int32_t type, int count) {
    int32_t word = 0;
    if (selected_weapon > 0 && selected_weapon < WEAPON_TYPES &&
        weapon_table[selected_weapon].wclass == WCLASS_DECOY)
        word = weapon_table[selected_weapon].cone;
    for (int i = 0; i < count; i++)
        round_activate(
            round_launch_from_drone(type, canister->vp, canister->launcher, word, user_drone));
}

bool cluster_stage(weapon_round* r, int32_t variable, int32_t opening, bool reset_roll) {
    bool opened = false;
    if (r->release_ticks < 200 && r->stage == 0) {
        r->stage = 1;
        recreate(r, info(r).object, variable);
        round_rescale_velocity(r);
    } else if (r->release_ticks >= 200 && r->vp.z - terrain_height(r->vp.x, r->vp.y) <= opening &&
               r->stage < 2) {
        if (reset_roll) r->roll = 0;
        rebuild_matrix(r);
        bomblet_speed = r->speed;
        r->stage = 2;
        opened = true;
    }
    advance_ticks(r);
    r->roll += static_cast<binary_angle>(fix_mul(0x78e38e39, delta_time));
    return opened;
}

void stage_machine(weapon_round* r) {
    const weapon_info& w = info(r);
    if (w.wclass == WCLASS_DISPENSER && r->type != 29) {
        if (r->release_ticks <= 100 || r->stage == 1) {
            advance_ticks(r);
        } else {
            if (r->type != 42) recreate(r, w.object, 1125);
            r->stage = 1;
            round_rescale_velocity(r);
        }
    } else if (r->type == 29) {
        int32_t t = r->release_ticks;
        binary_angle p = fix_asin(r->vp.m.m[5]);
        if (t < 100 && r->stage == 0) {
            r->stage = 1;
            recreate(r, w.object, 1158);
            round_rescale_velocity(r);
        } else if (t >= 100 && t < 200 && r->stage < 2) {
            r->stage = 2;
            recreate(r, w.object, 1160);
            round_rescale_velocity(r);
        } else if (t >= 200 && t < 2000 && r->stage < 3) {
            r->stage = 3;
            recreate(r, w.object, 1162);
            round_rescale_velocity(r);
        } else if (t >= 200 && static_cast<int32_t>(0u - p) > 0xe38e38e && r->stage < 4) {
            r->stage = 4;
            recreate(r, 1164, 495);
            r->flags |= ROUND_MOTOR;
            r->launch_time = global_time;
        }
        advance_ticks(r);
    } else if (r->type == 39) {
        if (cluster_stage(r, 1169, 102400, true)) {
            release_bomblets(r, 42, 20);
            r->flags &= static_cast<uint8_t>(~ROUND_ACTIVE);
        }
    } else if (r->type == 40) {
        if (cluster_stage(r, 1172, 128000, false)) {
            release_bomblets(r, 11, 20);
            release_bomblets(r, 20, 1);
            r->flags &= static_cast<uint8_t>(~ROUND_ACTIVE);
        }
    }
}

void move_bomb(weapon_round* r, int32_t* d) {
    const weapon_info& w = info(r);
    if (r->type == 20 && r->mine.landed) {
        d[0] = d[1] = d[2] = 0;
        return;
    }
    bool dropped = w.wclass == WCLASS_BOMB || w.wclass == WCLASS_DISPENSER ||
                   (w.wclass == WCLASS_GUIDED && w.kind == 6);
    if (w.wclass == WCLASS_DECOY || !dropped) {
        forward_step(r, d);
        if (w.wclass == WCLASS_DECOY) d[2] -= fix_mul(w.cone, delta_time);
        return;
    }
    stage_machine(r);
    r->velocity[2] -= fix_mul(GRAVITY, delta_time);
    vector3 v{r->velocity[0], r->velocity[1], r->velocity[2]};
    if (r->type == 29) {
        vector3 n = v;
        vector_normalise(n);
        r->pitch = fix_asin(n.z);
    } else {
        binary_angle hv, pv;
        vector_heading_pitch(v, &hv, &pv);
        double dh = static_cast<int32_t>(hv - r->heading), dp = static_cast<int32_t>(pv - r->pitch);
        r->heading += static_cast<binary_angle>(fix_mul(saturate_int32(dh * 0.25), delta_time));
        r->pitch += static_cast<binary_angle>(fix_mul(saturate_int32(dp * 0.25), delta_time));
    }
    rebuild_matrix(r);
    for (int i = 0; i < 3; i++) d[i] = fix_mul(r->velocity[i], delta_time);
    if (r->type == 20) {
        int32_t end_z = r->vp.z + d[2] + 2560;
        if (end_z <= terrain_height(r->vp.x + d[0], r->vp.y + d[1])) {
            r->mine.landed = 1;
            mines_report();
        }
    }
}

}  // namespace

double air_density_ratio(int32_t height) {
    if (height <= 0) return 1.0;
    return density_table[std::min(height / 256000, 70)];
}

void round_update_speed(weapon_round* r) {
    const weapon_info& w = info(r);
    if (r->flags & ROUND_MOTOR) {
        if (global_time - r->launch_time > w.burn_time)
            r->flags &= static_cast<uint8_t>(~ROUND_MOTOR);
        int32_t thrust = r->type == 29 && r->stage == 4 ? CBU15_THRUST : w.thrust;
        r->speed = std::min(saturate_int32(r->speed + thrust * frame_step), w.max_speed);
    }
    if (w.drag != 0.0) {
        double s = r->speed;
        r->speed = saturate_int32(s - w.drag * air_density_ratio(r->vp.z) * s * s * frame_step);
    }
    if (r->speed < 0) r->speed = 0;
}

void round_move(weapon_round* r, int32_t* d) {
    const weapon_info& w = info(r);
    d[0] = d[1] = d[2] = 0;
    switch (w.wclass) {
        case WCLASS_STRAIGHT:
            move_shell(r, d);
            break;
        case WCLASS_GUIDED:
            if (w.kind == 6)
                move_bomb(r, d);
            else
                move_shell(r, d);
            break;
        case WCLASS_NO_FLIGHT:
            break;
        case WCLASS_DECOY:
        case WCLASS_BOMB:
        case WCLASS_DISPENSER:
            if (r->type == 29 && r->stage > 3)
                move_shell(r, d);
            else
                move_bomb(r, d);
            break;
        default:
            fatal_error("Unknown weapon round type.", "rndmove", 130);
    }
}

void round_rescale_velocity(weapon_round* r) {
    const weapon_info& w = info(r);
    double f = 0;
    if (w.wclass == WCLASS_BOMB || (w.wclass == WCLASS_GUIDED && w.kind == 6))
        f = 0.9;
    else if (w.wclass == WCLASS_DISPENSER && r->type != 29)
        f = r->stage == 0 ? 0.9 : r->stage == 1 ? 0.6 : 0;
    else if (r->type == 29)
        f = r->stage == 1 ? 0.9 : r->stage == 2 ? 0.6 : r->stage == 3 ? 0.3 : 0;
    if (f == 0) return;
    vector3 v{r->velocity[0], r->velocity[1], r->velocity[2]};
    int32_t length = saturate_int32(r->release_speed * f);
    if (v.x == 0 && v.y == 0 && v.z == 0) return;
    vector_normalise(v);
    r->velocity[0] = fix_mul(v.x, length);
    r->velocity[1] = fix_mul(v.y, length);
    r->velocity[2] = fix_mul(v.z, length);
}

void round_init_bomblet(weapon_round* r) {
    r->speed = r->release_speed = bomblet_speed;
    for (int i = 0; i < 3; i++) r->velocity[i] = fix_mul(r->vp.m.m[3 + i], r->speed);
    round_rescale_velocity(r);
    auto draw = [] { return static_cast<double>(lib_random_step() & 0x7fff0000u) / 2147483648.0; };
    double r1 = draw(), r2 = draw(), r3 = draw();
    r->velocity[0] += saturate_int32(r1 * 2000 * spread_s1);
    r->velocity[1] += saturate_int32(r2 * 25000 * spread_s2);
    r->velocity[2] += saturate_int32(r3 * 2500 * spread_s1);
    if (bomblet_counter % 2 == 0) spread_s2 = -spread_s2;
    spread_s1 = -spread_s1;
    bomblet_counter++;
}

bool round_chance(weapon_round* r) {
    int32_t v = round_random(r);
    if (game_mode == 1 || game_mode == 4 || game_mode == 5) return v % 24 == 0;
    int32_t odds = std::max<int32_t>(1, info(r).decoy_odds);
    int32_t x = v % odds;
    if (r->launcher && target_get_side(r->launcher) == 2) x /= std::max(1, forces_hit_divisor());
    return x == 0;
}

void round_move_reset() {
    bomblet_speed = 0;
    spread_s1 = spread_s2 = 1;
    bomblet_counter = 1;
}

bool round_check_collision(weapon_round* r, const int32_t*) {
    // Until the collision test is built, a round that gave up its flight ends here.
    if (!(r->flags & ROUND_ACTIVE)) {
        rounds_free(r);
        return true;
    }
    return false;
}

void round_timed_impact(weapon_round* r) {
    if (global_time >= r->shell.impact_time) rounds_free(r);
}

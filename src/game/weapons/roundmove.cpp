// Round movement by class: straight flight with droop, bombs and decoys, dispenser stages and
// their bomblets, guided bombs, missiles and their seekers.
#include "game/weapons/roundmove.h"

#include <algorithm>
#include <cmath>

#include "game/avionics/avionics.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/models/convert.h"
#include "game/sound/neighbours.h"
#include "game/weapons/collide.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

namespace {

// Air density relative to the ground, one entry for each 256000 units of height. Air_density_ratio
// caps its index at 70, the last entry, so a change of length needs a change there.
constexpr double density_table[71] = {
    1,     0.971, 0.943, 0.915, 0.888, 0.862, 0.836, 0.811, 0.786, 0.762, 0.739, 0.716,
    0.693, 0.671, 0.65,  0.629, 0.609, 0.589, 0.57,  0.551, 0.533, 0.515, 0.498, 0.481,
    0.464, 0.448, 0.433, 0.417, 0.403, 0.388, 0.374, 0.361, 0.347, 0.335, 0.322, 0.31,
    0.298, 0.285, 0.271, 0.258, 0.246, 0.235, 0.224, 0.213, 0.203, 0.194, 0.185, 0.176,
    0.168, 0.16,  0.152, 0.145, 0.138, 0.131, 0.125, 0.12,  0.114, 0.109, 0.104, 0.099,
    0.094, 0.089, 0.085, 0.081, 0.077, 0.074, 0.07,  0.067, 0.064, 0.061, 0.058};

constexpr int32_t CBU15_THRUST = 281600;
constexpr int32_t GRAVITY = 0x2000;

// Carries the canister's speed to its bomblets: cluster_stage stores it on opening and
// round_init_bomblet reads it. It is one value for the whole module, so it has to be set before
// the bomblets start.
int32_t bomblet_speed = 0;
int32_t spread_s1 = 1, spread_s2 = 1;
int32_t bomblet_counter = 1;

// The type is used as an index as it stands, so a round must carry a valid table index.
const weapon_info& info(const weapon_round* r) {
    return weapon_table[r->type];
}

// The matrix is a copy of the three angles in another form. Call this after changing heading,
// pitch or roll, or code that reads the nose direction from vp.m keeps the old one.
void rebuild_matrix(weapon_round* r) {
    matrix_from_angles(r->heading, r->pitch, r->roll, r->vp.m);
}

void recreate(weapon_round* r, int32_t object, int32_t variable) {
    round_set_object(r, object, &variable, 1);
}

void advance_ticks(weapon_round* r) {
    r->release_ticks += fix_mul(200, delta_time);
}

// Drops bomblets of a type from the canister, as the user drone's.
void release_bomblets(weapon_round* canister, int32_t type, int count) {
    // Stays 0 unless the selected weapon is a decoy. Then the launch gets that weapon's cone,
    // which move_bomb uses as a sink rate for decoys.
    int32_t word = 0;
    if (selected_weapon > 0 && selected_weapon < WEAPON_TYPES &&
        weapon_table[selected_weapon].wclass == WCLASS_DECOY)
        word = weapon_table[selected_weapon].cone;
    for (int i = 0; i < count; i++)
        round_activate(
            round_launch_from_drone(type, canister->vp, canister->launcher, word, user_drone));
}

// Gives true just on the call in which the canister opens: at least 200 ticks after release and no
// higher than opening above the terrain. Stage 2 then shuts both branches, so the caller releases
// its bomblets once.
bool cluster_stage(weapon_round* r, int32_t variable, int32_t opening, bool reset_roll) {
    bool opened = false;
    if (r->release_ticks < 200 && r->stage == 0) {
        r->stage = 1;
        recreate(r, info(r).object, variable);
        round_rescale_velocity(r);
    } else if (r->release_ticks >= 200 && r->vp.z - terrain_height(r->vp.x, r->vp.y) <= opening &&
               r->stage < 2) {
        // Roll is cleared before the matrix is rebuilt, and both come before the caller releases
        // bomblets, because they are launched from the canister's vp.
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
    // This test comes first, so the cluster branches for types 39 and 40 are reached only if their
    // table class is not the dispenser one.
    if (w.wclass == WCLASS_DISPENSER && r->type != 29) {
        if (r->release_ticks <= 100 || r->stage == 1) {
            advance_ticks(r);
        } else {
            if (r->type != 42) recreate(r, w.object, 1125);
            // The stage has to change before the rescale, which picks its factor from it: stage 1
            // gives 0.6 of the release speed here.
            r->stage = 1;
            round_rescale_velocity(r);
        }
    } else if (r->type == 29) {
        // Ticks are read before they advance, and the branches exclude one another, so at most one
        // stage change happens in a call.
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
            // The last stage waits for a nose more than 20 degrees down, on the scale where
            // 0x40000000 is 90. It lights the motor and restarts launch_time so that burn time
            // counts from here. From the next call round_move sends the round to round_move_shell,
            // so this machine no longer runs for it.
            r->stage = 4;
            recreate(r, 1164, 495);
            r->flags |= ROUND_MOTOR;
            r->launch_time = global_time;
        }
        advance_ticks(r);
    } else if (r->type == 39) {
        // On opening, twenty type 42 rounds replace the canister, which ends by losing its active
        // flag.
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
    // A landed type 20 round gets a zero step before gravity is applied, so it stays put and
    // gathers no fall speed.
    if (r->type == 20 && r->mine.landed) {
        d[0] = d[1] = d[2] = 0;
        return;
    }
    bool dropped = w.wclass == WCLASS_BOMB || w.wclass == WCLASS_DISPENSER ||
                   (w.wclass == WCLASS_GUIDED && w.kind == 6);
    // Rounds that are not dropped move along a forward step. A decoy also sinks, with its table
    // cone serving as the rate of fall and not as an angle.
    if (w.wclass == WCLASS_DECOY || !dropped) {
        round_forward_step(r, d);
        if (w.wclass == WCLASS_DECOY) d[2] -= fix_mul(w.cone, delta_time);
        return;
    }
    // Stages come before gravity because a stage change resets the length of the velocity; the
    // other way round, this call's gravity would be scaled with it.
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
        // Unsigned subtraction wraps and the signed cast gives the short way round, so the nose
        // does not swing through a full turn near north. It closes a quarter of the gap, scaled by
        // delta_time, and so trails the flight path.
        double dh = static_cast<int32_t>(hv - r->heading), dp = static_cast<int32_t>(pv - r->pitch);
        r->heading += static_cast<binary_angle>(fix_mul(saturate_int32(dh * 0.25), delta_time));
        r->pitch += static_cast<binary_angle>(fix_mul(saturate_int32(dp * 0.25), delta_time));
    }
    rebuild_matrix(r);
    for (int i = 0; i < 3; i++) d[i] = fix_mul(r->velocity[i], delta_time);
    // The landing is noted after the step is worked out, and the landed test at the top holds the
    // round from the next call on.
    if (r->type == 20 && round_terrain_hit(d, r)) {
        r->mine.landed = 1;
        mines_report();
    }
}

// Bearing and elevation errors of a point seen from the round.
void aim_errors(const weapon_round* r, const vector3& p, int32_t* eh, int32_t* ep) {
    // The errors are signed and take the short way round: bearing 0x10 against heading 0xfffffff0
    // gives 0x20, a small turn to the right.
    int32_t dx = p.x - r->vp.x, dy = p.y - r->vp.y, dz = p.z - r->vp.z;
    *eh = static_cast<int32_t>(fix_atan2(dx, dy) - r->heading);
    *ep = static_cast<int32_t>(fix_atan2(dz, approx_dist2d(dx, dy)) - r->pitch);
}

// INT32_MIN has no positive counterpart, so a half-turn error becomes INT32_MAX and still counts
// as the largest.
int32_t abs32(int32_t v) {
    return v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v;
}

void move_missile(weapon_round* r, int32_t* d) {
    const weapon_info& w = info(r);
    // This is more than a lookup: it runs round_guidance, which can change the lock, the aim and
    // the reacquire time. The result may be a decoy's handle instead of the victim's.
    target_handle* t = round_current_aim(r);
    if (drone* victim = t && t->kind == TARGET_MOBILE &&
                                static_cast<object_instance*>(t->object)->user_type == 1
                            ? static_cast<drone*>(static_cast<object_instance*>(t->object)->owner)
                            : nullptr)
        drone_missile_warning(victim, r);
    // Until the round has covered guide_distance it flies straight ahead, even with a target.
    // Droop is added only after that, and only when there is no aim.
    bool launch_phase = r->distance < w.guide_distance;
    if (!t || launch_phase) {
        if (!launch_phase) round_gravity_droop(r);
        round_forward_step(r, d);
        return;
    }
    vector3 p{};
    target_get_position(t, &p.x, &p.y, &p.z);
    int32_t eh, ep;
    aim_errors(r, p, &eh, &ep);
    int32_t cone = w.cone;
    if (abs32(eh) > cone || abs32(ep) > cone) {
        // 0x55555555 is 120 degrees, so the target is now well behind. The closest point on the
        // last stretch of path decides: within three blast radii the round bursts there, otherwise
        // it gives up the aim for good.
        if (abs32(eh) > 0x55555555 || abs32(ep) > 0x55555555) {
            vector3 a{r->previous[0], r->previous[1], r->previous[2]};
            vector3 b{r->vp.x, r->vp.y, r->vp.z}, near{};
            int32_t miss = segment_closest_point(a, b, p, near);
            if (int64_t(miss) <= int64_t(3) * w.blast_radius) {
                mobobj_move_to(&r->inst, near.x, near.y, near.z);
                round_damage_call(round_damage.blast, &r->vp.x, r);
                r->flags &= static_cast<uint8_t>(~ROUND_ACTIVE);
                return;
            }
            r->guided.reacquire_time = 0x7fffffff;
            r->guided.aim = nullptr;
        }
        // A target outside the cone but not behind costs only the lock. The aim stays, and
        // round_guidance may lock again on a later call.
        r->guided.flags &= static_cast<uint8_t>(~GUIDED_LOCKED);
        round_move_shell(r, d);
        return;
    }
    vector3 dir{0, FIX_ONE, 0}, lead{};
    target_get_direction(t, &dir.x);
    compute_intercept_point(vector3{r->vp.x, r->vp.y, r->vp.z}, r->speed, p, dir,
                            target_get_speed(t), -1, lead);
    // While the lead point is more than twice the round's speed away, a low round keeps its aim at
    // height 25600 or above. Closer in, it may dive to the target's real height.
    if (r->vp.z < 25600 &&
        approx_dist2d(lead.x - r->vp.x, lead.y - r->vp.y) > int64_t(2) * r->speed)
        lead.z = std::max(lead.z, 25600);
    if (r->type == 18 && !targeting_target_in_cone()) lead.y += round_missile_aim_offset();
    int32_t lh, lp;
    aim_errors(r, lead, &lh, &lp);
    // Lead may pull the nose at most 0.7 of the cone away from the target itself. With a 30 degree
    // cone, a full turn to the lead point leaves the target no more than 21 degrees off, still
    // inside the cone.
    int32_t m = static_cast<int32_t>(0.7 * cone);
    lh = std::clamp<int64_t>(lh, int64_t(eh) - m, int64_t(eh) + m);
    lp = std::clamp<int64_t>(lp, int64_t(ep) - m, int64_t(ep) + m);
    // At least 1, because the turn limit divides by it.
    int32_t speed = std::max(1, r->speed);
    // Sideways speed gained in the frame over forward speed is the sine of the largest turn,
    // looked up in arcsin_table. A faster round therefore turns less for the same lat_accel. The
    // 64-bit products keep the steps from overflowing before the caps.
    int64_t ratio = int64_t(delta_time / 8) * w.lat_accel / speed;
    int index = static_cast<int>(std::min<int64_t>(8192, (ratio * 8192) >> 31));
    int64_t limit = int64_t(16) * arcsin_table[std::max(0, index)];
    limit = std::min<int64_t>(limit, INT32_MAX);
    lh = static_cast<int32_t>(std::clamp<int64_t>(lh, -limit, limit));
    lp = static_cast<int32_t>(std::clamp<int64_t>(lp, -limit, limit));
    r->heading += static_cast<binary_angle>(lh);
    r->pitch += static_cast<binary_angle>(lp);
    rebuild_matrix(r);
    round_forward_step(r, d);
    // For a locked infrared round whose victim is object 607, each call has a 3 in 4 draw followed
    // by a 1 in 20 draw, about 3.75 percent together. Success drops lock, aim and victim for good.
    // The draws are short-circuited, so reordering the tests changes how many random numbers are
    // used.
    if (w.guidance == GUIDE_INFRARED && lib_rand() % 4 != 0 && round_is_locked(r) &&
        r->guided.victim.kind == TARGET_MOBILE && r->guided.victim.object &&
        static_cast<object_instance*>(r->guided.victim.object)->object == 607 &&
        lib_rand() % 20 == 0) {
        r->guided.flags &= static_cast<uint8_t>(~GUIDED_LOCKED);
        r->guided.reacquire_time = 0x7fffffff;
        r->guided.victim = {};
        r->guided.aim = nullptr;
    }
}

void move_guided_bomb(weapon_round* r, int32_t* d) {
    int32_t point[3];
    // A nonzero result means there is no point to steer to, and the bomb falls as an unguided one.
    if (lantirn_get_designated_point(&point[0], &point[1], &point[2]) != 0) {
        move_bomb(r, d);
        return;
    }
    double len = std::sqrt(double(r->velocity[0]) * r->velocity[0] +
                           double(r->velocity[1]) * r->velocity[1] +
                           double(r->velocity[2]) * r->velocity[2]);
    // The length is taken before gravity is added and is used again when the velocity is rebuilt.
    // Gravity therefore bends the path here without making the bomb faster.
    r->speed = saturate_int32(len);
    r->velocity[2] -= fix_mul(GRAVITY, delta_time);
    int32_t eh = 0, ep = 0;
    double k1 = 0.6, k2 = 0.2;
    // The designated point steers only when the nose is below the horizon. Its errors are held to
    // 10 degrees either way, so a point far off to the side cannot swing the bomb round at once.
    if (static_cast<int32_t>(r->pitch) < 0) {
        aim_errors(r, vector3{point[0], point[1], point[2]}, &eh, &ep);
        eh = std::clamp(eh, int32_t(0xf8e38e39), int32_t(0x71c71c7));
        ep = std::clamp(ep, int32_t(0xf8e38e39), int32_t(0x71c71c7));
        k1 = 0.3;
        k2 = 0.25;
    }
    binary_angle hv, pv;
    vector_heading_pitch(vector3{r->velocity[0], r->velocity[1], r->velocity[2]}, &hv, &pv);
    int32_t dh = static_cast<int32_t>(hv - r->heading), dp = static_cast<int32_t>(pv - r->pitch);
    // The nose turns by the aim error plus a share k1 of its gap to the flight path, so it is
    // drawn to the point and to the direction of travel together.
    r->heading += static_cast<binary_angle>(fix_mul(eh + saturate_int32(k1 * dh), delta_time));
    r->pitch += static_cast<binary_angle>(fix_mul(ep + saturate_int32(k1 * dp), delta_time));
    rebuild_matrix(r);
    matrix3 m;
    // The flight path in turn moves a share k2 towards the nose as it was before this turn: with a
    // gap of 4 degrees and k2 at 0.25, it moves 1 degree. This is how steering the nose comes to
    // move the bomb.
    matrix_from_angles(hv - static_cast<binary_angle>(saturate_int32(k2 * dh)),
                       pv - static_cast<binary_angle>(saturate_int32(k2 * dp)), 0, m);
    int32_t length = saturate_int32(len);
    for (int i = 0; i < 3; i++) r->velocity[i] = fix_mul(m.m[3 + i], length);
    for (int i = 0; i < 3; i++) d[i] = fix_mul(r->velocity[i], delta_time);
}

}  // namespace

void round_gravity_droop(weapon_round* r) {
    // Any speed under 256 becomes 0 here and would divide by zero below.
    int32_t speed = r->speed / 256;
    if (speed == 0) return;  // a stopped round has no turn to make
    // The turn shrinks with speed and with the cosine of pitch, so a fast round bends little and a
    // vertical one hardly at all. 11930465 is one degree of binary angle, and the product needs 64
    // bits.
    int64_t a = fix_mul(fix_mul(1845, delta_time), fix_cos(r->pitch));
    int64_t turn = a * 11930465 / speed;
    r->pitch -= static_cast<binary_angle>(static_cast<uint32_t>(turn));
    rebuild_matrix(r);
}

// Steps through the table without interpolation: height 1300000 gives entry 5, 0.862. Ground level
// and below count as full density.
double air_density_ratio(int32_t height) {
    if (height <= 0) return 1.0;
    return density_table[std::min(height / 256000, 70)];
}

void round_power_and_drag(weapon_round* r) {
    const weapon_info& w = info(r);
    if (r->flags & ROUND_MOTOR) {
        // The flag goes out once burn time has passed, but thrust still acts in this same call.
        // The max_speed cap belongs to the powered branch, so a coasting round is slowed by drag
        // alone.
        if (global_time - r->launch_time > w.burn_time)
            r->flags &= static_cast<uint8_t>(~ROUND_MOTOR);
        int32_t thrust = r->type == 29 && r->stage == 4 ? CBU15_THRUST : w.thrust;
        r->speed = std::min(saturate_int32(r->speed + thrust * frame_step), w.max_speed);
    }
    if (w.drag != 0.0) {
        double s = r->speed;
        // Drag grows with the square of speed and falls with thinner air. Working in double keeps
        // the square from overflowing.
        r->speed = saturate_int32(s - w.drag * air_density_ratio(r->vp.z) * s * s * frame_step);
    }
}

void round_move(weapon_round* r, int32_t* d) {
    const weapon_info& w = info(r);
    // Cleared first because a NO_FLIGHT round returns without writing a step.
    d[0] = d[1] = d[2] = 0;
    switch (w.wclass) {
        case WCLASS_STRAIGHT:
            round_move_shell(r, d);
            break;
        case WCLASS_GUIDED:
            if (w.kind == 6)
                move_guided_bomb(r, d);
            else
                move_missile(r, d);
            break;
        case WCLASS_NO_FLIGHT:
            break;
        case WCLASS_DECOY:
        case WCLASS_BOMB:
        case WCLASS_DISPENSER:
            if (r->type == 29 && r->stage > 3)
                round_move_shell(r, d);
            else
                move_bomb(r, d);
            break;
        default:
            fatal_error("Unknown weapon round type.", "rndmove", 130);
    }
}

// Sets speed as a share of release_speed and keeps the direction. The shares do not compound: a
// type 29 round released at 1000 goes to 900, 600 and then 300. Stages without a factor leave the
// velocity alone.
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
    // A zero vector has no direction to scale.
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
    // Keeps bits 16 to 30 and divides by 2^31, so a draw lies from 0 up to but not including 1.
    // The sign of each offset comes from the spread variables.
    auto draw = [] { return static_cast<double>(lib_random_step() & 0x7fff0000u) / 2147483648.0; };
    double r1 = draw(), r2 = draw(), r3 = draw();
    r->velocity[0] += saturate_int32(r1 * 2000 * spread_s1);
    r->velocity[1] += saturate_int32(r2 * 25000 * spread_s2);
    r->velocity[2] += saturate_int32(r3 * 2500 * spread_s1);
    // The first sign flips after each bomblet and the second after each even one, so four in a row
    // take the pairs ++, -+, +- and --. This spreads them to both sides on each axis.
    if (bomblet_counter % 2 == 0) spread_s2 = -spread_s2;
    spread_s1 = -spread_s1;
    bomblet_counter++;
}

bool round_chance(weapon_round* r) {
    int32_t v = round_random(r);
    if (game_mode == 1 || game_mode == 4 || game_mode == 5) return v % 24 == 0;
    int32_t odds = std::max<int32_t>(1, info(r).decoy_odds);
    int32_t x = v % odds;
    // Dividing the remainder makes more values come out as 0. With odds of 40 and a divisor of 4,
    // remainders 0 to 3 succeed, so 1 in 40 becomes 4 in 40.
    if (r->launcher && target_get_side(r->launcher) == 2) x /= std::max(1, forces_hit_divisor());
    return x == 0;
}

void round_move_reset() {
    bomblet_speed = 0;
    spread_s1 = spread_s2 = 1;
    bomblet_counter = 1;
}

namespace {

// With the lock clear, this reacquire time makes round_guidance return before it tests anything,
// so the round cannot lock again.
constexpr int32_t LOST_FOR_GOOD = 0x7fffffff;

// An aim handle whose decoy or target has gone counts as none.
bool usable(const target_handle* a) {
    return a && a->kind != TARGET_NONE && !target_object_gone(a);
}

// Reacquire_time is left alone, so unlike LOST_FOR_GOOD this loss can be made good on a later
// call.
void lose(weapon_round* r) {
    r->guided.aim = nullptr;
    r->guided.flags &= static_cast<uint8_t>(~GUIDED_LOCKED);
}

vector3 position_of(const target_handle* h) {
    vector3 v{};
    target_get_position(h, &v.x, &v.y, &v.z);
    return v;
}

drone* drone_of(const target_handle* h) {
    if (!h || h->kind != TARGET_MOBILE) return nullptr;
    const object_instance* inst = static_cast<const object_instance*>(h->object);
    return inst->user_type == 1 ? static_cast<drone*>(inst->owner) : nullptr;
}

// Success turns the round onto the drone's own chaff or flare handle for 800 ticks. Failure puts
// off the next try by 100 ticks, so the odds apply per try and not per frame, and the caller
// carries on with its usual tests.
bool decoyed(weapon_round* r, target_handle* t, bool radar) {
    drone* d = drone_of(t);
    if (round_chance(r) && d) {
        r->guided.flags &= static_cast<uint8_t>(~GUIDED_LOCKED);
        r->guided.reacquire_time = global_time + 800;
        r->guided.aim = radar ? &d->chaff_handle : &d->flare_handle;
        return true;
    }
    r->guided.reacquire_time = global_time + 100;
    return false;
}

}  // namespace

void round_guidance(weapon_round* r, target_handle* t) {
    int32_t now = global_time;
    // An unlocked round that is still waiting keeps the aim it has, such as a decoy. If that aim
    // has gone, it goes on to try the real target before the wait is over.
    if (!(r->guided.flags & GUIDED_LOCKED) && now < r->guided.reacquire_time) {
        if (usable(r->guided.aim) || r->guided.reacquire_time == LOST_FOR_GOOD) return;
    }
    if (target_is_destroyed(t)) {
        lose(r);
        return;
    }
    vector3 pt = position_of(t);
    vector3 here{r->vp.x, r->vp.y, r->vp.z};
    switch (info(r).guidance) {
        case GUIDE_RADAR:
            if (now > r->guided.reacquire_time && target_chaff_active(t)) {
                if (decoyed(r, t, true)) return;
            }
            // A round fired from a radar platform depends on it: terrain between launcher and
            // target breaks the lock, whatever the round itself can see.
            if (r->launcher && target_is_radar_platform(r->launcher) &&
                !terrain_line_of_sight(position_of(r->launcher), pt, 3)) {
                lose(r);
                return;
            }
            break;
        case GUIDE_INFRARED: {
            if (target_get_domain(t) != DOMAIN_AIR) {
                r->guided.aim = nullptr;
                return;
            }
            if (now > r->guided.reacquire_time && target_flare_active(t)) {
                if (decoyed(r, t, false)) return;
            }
            const view3d_params& v = view3d_params_cur;
            // These two cloud layers end infrared guidance for good, while layer 1 matters only
            // where the sight line meets it.
            if (v.cloud_layer == 2 || v.cloud_layer == 3) {
                lose(r);
                r->guided.reacquire_time = LOST_FOR_GOOD;
                return;
            }
            if (v.cloud_layer == 1) {
                auto between = [](int32_t x, int32_t a, int32_t b) {
                    return (x > a && x < b) || (x > b && x < a);
                };
                // The lock breaks if the round is inside the cloud or if the base or the top lies
                // between it and the target. With cloud from 500 to 600, a round at 400 loses a
                // target at 550 or 700 but keeps one at 450.
                if (between(here.z, v.cloud_base, v.cloud_top) ||
                    between(v.cloud_base, here.z, pt.z) || between(v.cloud_top, here.z, pt.z)) {
                    lose(r);
                    return;
                }
            }
            break;
        }
        case GUIDE_LASER: {
            if (!r->guided.designator) {
                fatal_error("Laser guided missile with no designator", "rounds", 514);
                return;
            }
            if (target_is_laser_designated(t)) {
                if (vector_length(here.x - pt.x, here.y - pt.y, here.z - pt.z) > 4608000) {
                    lose(r);
                    return;
                }
            } else {
                drone* d = drone_of(r->guided.designator);
                // Without a laser spot on the target, the designator must be a live drone with a
                // current target, and within 4608000 of this one. With a spot, the same distance
                // is measured from the round instead.
                bool seen = d && d->current_target && !target_is_destroyed(r->guided.designator);
                if (seen) {
                    vector3 dp = position_of(r->guided.designator);
                    seen = vector_length(dp.x - pt.x, dp.y - pt.y, dp.z - pt.z) <= 4608000;
                }
                if (!seen) {
                    lose(r);
                    return;
                }
            }
            break;
        }
        default:
            fatal_error("Missile has undefined/illegal guidence type", "rounds", 563);
            return;
    }
    if (!terrain_line_of_sight(here, pt, 3)) {
        lose(r);
        return;
    }
    // Low targets can shake off rounds launched by side 2. A successful roll unlocks for 0 to 199
    // ticks but leaves the aim as it was; a failed one puts off the next roll by 200 ticks and
    // goes on to lock.
    if (pt.z < 51200 && r->launcher && target_get_side(r->launcher) == 2 &&
        now > r->guided.reacquire_time) {
        if (round_chance(r)) {
            r->guided.flags &= static_cast<uint8_t>(~GUIDED_LOCKED);
            int32_t previous = round_random(r);
            r->guided.reacquire_time = now + previous % 200;
            return;
        }
        r->guided.reacquire_time = now + 200;
    }
    // The aim keeps the handle's address, not a copy, so the handle has to outlive its use here.
    // This also replaces a decoy once its time is up.
    r->guided.aim = t;
    r->guided.flags |= GUIDED_LOCKED;
}

target_handle* round_guidance_target(weapon_round* r) {
    if (info(r).wclass != WCLASS_GUIDED) return nullptr;
    target_handle* t = &r->guided.victim;
    // When the victim carries no laser spot, the round follows whatever the designating drone has
    // as its current target, so the target can change in flight.
    if (info(r).guidance == GUIDE_LASER && r->guided.designator &&
        r->guided.designator->kind == TARGET_MOBILE && !target_is_laser_designated(t)) {
        drone* d = drone_of(r->guided.designator);
        t = d ? d->current_target : nullptr;
    }
    return t && t->kind != TARGET_NONE ? t : nullptr;
}

target_handle* round_current_aim(weapon_round* r) {
    target_handle* t = round_guidance_target(r);
    // Guidance has to run before the aim is read. Without a target it is skipped, and an earlier
    // aim still counts as long as its object exists.
    if (t) round_guidance(r, t);
    return usable(r->guided.aim) ? r->guided.aim : nullptr;
}

bool round_is_locked(const weapon_round* r) {
    return info(r).wclass == WCLASS_GUIDED && (r->guided.flags & GUIDED_LOCKED);
}

bool round_laser_lock_check(weapon_round* r) {
    if (info(r).wclass != WCLASS_GUIDED || !(r->guided.flags & GUIDED_HAS_TARGET)) return false;
    target_handle* designator = r->guided.designator;
    // Without a designator the victim's destruction clears the flag, and later calls then fail at
    // the first test.
    if (!designator) {
        if (target_is_destroyed(&r->guided.victim))
            r->guided.flags &= static_cast<uint8_t>(~GUIDED_HAS_TARGET);
        return r->guided.flags & GUIDED_HAS_TARGET;
    }
    if (target_is_destroyed(designator)) {
        r->guided.flags &= static_cast<uint8_t>(~GUIDED_HAS_TARGET);
        return false;
    }
    // A designator that merely has no current target fails the check but keeps the flag, so the
    // check can pass again later.
    const drone* d = drone_of(designator);
    return d && d->current_target;
}

const char* round_guidance_target_name(weapon_round* r) {
    target_handle* t = round_guidance_target(r);
    return t ? target_get_name(t, 1) : "No Target";
}

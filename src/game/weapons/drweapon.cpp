// Drone weapon fire: whether a drone's weapon can reach its victim from where the drone
// stands, the aim, the launch, and the drones' reload and fire delays.
#include "game/weapons/drweapon.h"

#include <algorithm>

#include "game/core/forces.h"
#include "game/models/convert.h"
#include "game/core/random.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"

namespace {

constexpr int32_t WORLD_MAX = 0x0fffffff;
constexpr int64_t ALL_ROUND = 0x7fffffff;
constexpr int64_t STRAIGHT_DOWN = -0x40000000, STRAIGHT_UP = 0x40000000;
constexpr int32_t LEAD_STEP = 12800;  // 50 ft of launch height per lead iteration
constexpr int32_t SAM_FLOOR = 12800;  // 50 ft
constexpr int32_t AAA_FLOOR = 7680;   // 30 ft

enum : uint8_t { KIND_SAM = 1, KIND_AAA = 2 };

// A type from outside the table is "Unarmed", which fires nothing.
const weapon_info& info_of(int32_t type) {
    return weapon_table[type >= 0 && type < WEAPON_TYPES ? type : 0];
}

struct firing_arc {
    int64_t azimuth, low, high;
};

firing_arc arc_of(int32_t type) {
    const weapon_info& w = info_of(type);
    int64_t e = w.wclass == WCLASS_NO_FLIGHT || w.wclass == WCLASS_DECOY ? 0 : w.cone;
    int64_t half = w.half_arc;
    int64_t low = static_cast<int32_t>(w.min_elevation);
    int64_t high = static_cast<int32_t>(w.max_elevation);
    firing_arc a{half + e, low - e, high + e};
    if (w.flags & WFLAG_BORESIGHT) {
        // A boresight round can still turn onto the target: 0.7 of its seeker cone.
        double part = 0.7 * static_cast<double>(e);
        a = {static_cast<int64_t>(double(half) + part), static_cast<int64_t>(double(low) - part),
             static_cast<int64_t>(double(high) + part)};
    }
    a.azimuth = std::clamp<int64_t>(a.azimuth, 0, ALL_ROUND);
    a.low = std::max(a.low, STRAIGHT_DOWN);
    a.high = std::min(a.high, STRAIGHT_UP);
    return a;
}

bool in_world(const vector3& p) {
    return p.x >= 0 && p.x <= WORLD_MAX && p.y >= 0 && p.y <= WORLD_MAX;
}

const char* weapon_name(int32_t type) {
    return type >= 0 && type < WEAPON_NAMES ? weapon_names[type] : "";
}

}  // namespace

binary_angle drone_fire_limit_a(int32_t type) {
    return static_cast<binary_angle>(arc_of(type).azimuth);
}
binary_angle drone_fire_limit_b(int32_t type) {
    return static_cast<binary_angle>(arc_of(type).low);
}
binary_angle drone_fire_limit_c(int32_t type) {
    return static_cast<binary_angle>(arc_of(type).high);
}

drone_shot drone_fire_weapon(target_handle* shooter, target_handle* victim, int32_t type,
                             drone* launcher) {
    const weapon_info& w = info_of(type);
    vector3 s, v;
    target_get_position(shooter, &s.x, &s.y, &s.z);
    target_get_position(victim, &v.x, &v.y, &v.z);
    if (w.kind == KIND_SAM && v.z <= SAM_FLOOR) return {SHOT_NONE, nullptr};
    if (w.kind == KIND_AAA && v.z < SAM_FLOOR &&
        (view3d_params_cur.light_level != 0 || v.z < AAA_FLOOR))
        return {SHOT_NONE, nullptr};
    int32_t range = approx_dist2d(saturate_sub(v.x, s.x), saturate_sub(v.y, s.y));
    if (range < w.min_range || range > w.max_range) return {SHOT_NONE, nullptr};
    // Launch from near the top of the shooter's object: a site's handle sits on the ground.
    if (const object_3d* o = objects3d_get(target_get_object_type(shooter)))
        s.z = std::max(s.z, saturate_int32(0.8 * o->height));
    int32_t lead_steps = std::clamp(s.z / LEAD_STEP, 1, 3);
    vector3 facing;
    target_get_direction(shooter, &facing.x);
    if (w.wclass != WCLASS_GUIDED) {
        vector3 heading;
        target_get_direction(victim, &heading.x);
        vector3 lead;
        compute_intercept_point(s, w.max_speed, v, heading, target_get_speed(victim), lead_steps,
                                lead);
        v = lead;
    }
    if (!in_world(v)) return {SHOT_BLOCKED, nullptr};
    // The aim's angles are plain arithmetic on what is known already, worked out before the
    // line of sight so that the processor does them while it walks the sight line; the sight
    // line still decides first.
    bool boresight = (w.flags & WFLAG_BORESIGHT) != 0;
    vector3 from = s;
    if (w.wclass == WCLASS_GUIDED && boresight) {
        from.x = saturate_int32(double(s.x) + fix_mul(facing.x, w.guide_distance));
        from.y = saturate_int32(double(s.y) + fix_mul(facing.y, w.guide_distance));
        from.z = saturate_int32(double(s.z) + fix_mul(facing.z, w.guide_distance));
    }
    vector3 aim{saturate_sub(v.x, from.x), saturate_sub(v.y, from.y), saturate_sub(v.z, from.z)};
    vector_normalise(aim);
    binary_angle dh = 0, dp = 0;
    vector_angle_difference(aim, &dp, facing, &dh);
    if (!target_segment_clear(&s.x, &v.x, shooter, victim)) return {SHOT_BLOCKED, nullptr};
    firing_arc arc = arc_of(type);
    int64_t off_heading = static_cast<int32_t>(dh);
    if (off_heading < 0) off_heading = -off_heading;
    // An azimuth limit at its cap means all round, behind included.
    if (arc.azimuth < ALL_ROUND && off_heading > arc.azimuth) return {SHOT_NONE, nullptr};
    int64_t elevation = static_cast<int32_t>(dp);
    if (elevation > arc.high || elevation < arc.low) return {SHOT_NONE, nullptr};
    // Most tries end outside the arc: the launch's orientation only for a shot that goes.
    viewpoint launch{s.x, s.y, s.z, {}};
    matrix_look_at(aim, launch.m);
    if (boresight) {
        launch.m.m[3] = facing.x;
        launch.m.m[4] = facing.y;
        launch.m.m[5] = facing.z;
    }
    weapon_round* r = nullptr;
    switch (w.wclass) {
        case WCLASS_STRAIGHT:
            r = round_launch_ballistic(type, launch, shooter, launcher);
            break;
        case WCLASS_GUIDED:
            r = round_launch_guided(type, launch, shooter, shooter, victim, launcher);
            break;
        default:
            fatal_error("Drone %s can't fire at %s with %s, 'cause we don't know how to.",
                        "drweapon", 215, target_get_name(shooter, 1), target_get_name(victim, 1),
                        weapon_name(type));
            return {SHOT_NONE, nullptr};
    }
    r = round_activate(r);
    return r ? drone_shot{SHOT_FIRED, r} : drone_shot{SHOT_NONE, nullptr};
}

int32_t drone_weapon_reload_time(int32_t type, int32_t shots) {
    const weapon_info& w = info_of(type);
    int64_t base = w.reload;
    if (w.flags & WFLAG_BURST) {
        int64_t burst =
            std::max<int64_t>(1, int64_t(w.burst_length) * forces_skill_percent() / 100);
        if (shots % burst == 0) base = w.burst_pause;
    }
    int64_t t = base * forces_reload_percent() / 100;
    int64_t draw = game_random();
    // Too short an interval has no random part: the draw still happens, so every machine of a
    // linked game stays on the same sequence.
    int64_t spread = t / 2;
    return static_cast<int32_t>(spread != 0 ? t + draw % spread : t);
}

int32_t drone_fire_delay(int32_t hardest) {
    int32_t delay;
    if (hardest == 1) {
        int32_t kept = forces_type;
        forces_type = FORCES_TYPE_MAX;
        delay = forces_fire_delay();
        forces_type = kept;
    } else {
        delay = forces_fire_delay();
    }
    return delay + game_random() % 1000;
}

weapon_round* drone_fire_shell(int32_t type, const int32_t* aim, target_handle* shooter) {
    if (info_of(type).wclass != WCLASS_NO_FLIGHT) {
        fatal_error("Weapon type %s trying to pretend it's a ballistic weapon.", "drweapon", 308,
                    weapon_name(type));
        return nullptr;
    }
    return round_activate(round_launch_at_point(type, aim, shooter));
}

int32_t wpn_max_stations() {
    return 8;
}

// Aircraft, helicopters and ships under way: the steer-to-point model of helicopters and ships
// (integer, 1.31 products with the step's time), and the fixed-wing model with its flight modes
// and load-factor law (floating point).
#include "game/drone/airwater.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/avionics/ils.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/models/convert.h"
#include "game/models/models.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// Angles in binary angles: 30 degrees = 357913941, 2 degrees = 23860929.
const manoeuvre_params manoeuvre_table[MANOEUVRE_RECORDS] = {
    {357913941, 357913941, 596523236, 4320, 151200, 56160, 86400, 129600},     // transport
    {477218588, 477218588, 775480206, 6480, 151200, 120960, 129600, 129600},   // attack
    {596523236, 596523236, 954437177, 12960, 259200, 151200, 151200, 237600},  // fighter
    {835132530, 954437177, 954437177, 4320, 86400, -21600, 21600, 64800},      // helicopter
    {0, 0, 0, 0, 0, 0, 0, 0},
    {2386093, 23860929, 0, 0, 4320, 0, 0, 0},     // oil tanker
    {11930465, 23860929, 0, 8, 8640, 0, 0, 0},    // LHA
    {5965232, 23860929, 0, 4, 6480, 0, 0, 0},     // submarines, cargo ship
    {23860929, 23860929, 0, 12, 15120, 0, 0, 0},  // frigates
    {11930465, 35791394, 0, 21, 4320, 0, 0, 0},   // small boats
    {47721859, 59652324, 0, 43, 15120, 0, 0, 0},  // missile and patrol boats
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Filled by watch, for the drone that debug_drone points to.
air_watch air_debug_watch = {};

namespace {
constexpr const char* SOURCE = "\\source\\drone\\airwater";
// Lengths are in 1/256 ft, so the world is about 1048576 ft wide on both axes. A drone whose next
// position or steering point lies outside it is destroyed.
constexpr int32_t WORLD_MAX = 0x0fffffff;
constexpr int32_t CEILING = 12800000;  // 50000 ft
// 2^32 / 360, rounded up. Products up to 179 x DEG fit in int32_t; 180 x DEG would overflow.
constexpr int32_t DEG = 11930465;
// Speeds are in 1/256 ft per second, 432 to the knot: 86400 is 200 kn. The spacing of 12800 is 50
// ft.
constexpr int32_t FOLLOW_SPACING = 12800, FOLLOW_RISE = 6400, FOLLOW_MAX_SPEED = 86400;
constexpr int32_t ROLL_STEP = 23860929;       // the roll may grow 2 degrees beyond itself
constexpr int32_t ROLL_STEP_FIXED = 59652324;  // 5 degrees for fixed wings
constexpr int32_t TILT_PER_ACCELERATION = -55233;  // -20 degrees / the helicopter's acceleration
constexpr int32_t FIVE_FT = 0x500, THREE_FT = 0x300, TWO_FT = 0x200, ONE_FT = 256;
constexpr int32_t THREE_MILES = 4055040;
constexpr int32_t TAKEOFF_SPEED = 60480;  // 140 kn
constexpr int32_t TAXI_SPEED = 8640;      // 20 kn
constexpr double PI = 3.14159265358979323846;

// Takes 64-bit coordinates so that a position plus a move can be tested before it is narrowed.
bool outside_world(int64_t x, int64_t y) {
    return x < 0 || y < 0 || x > WORLD_MAX || y > WORLD_MAX;
}

int32_t clamp32(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// The signed difference of two binary angles.
int32_t angle_diff(binary_angle a, binary_angle b) {
    // The difference wraps at a full turn and so takes the short way round: from 350 to 10 degrees
    // it is +20, not -340.
    return static_cast<int32_t>(a - b);
}

// The -1 for a drone without a task matches none of the task types tested below.
int32_t task_type_of(const drone* d) {
    return d->home_task ? d->home_task->type : -1;
}

bool has_target(const drone* d) {
    return d->current_target && d->current_target->kind != TARGET_NONE;
}

// A waypoint on the ground: the setters raise a waypoint of height 0 to the terrain.
bool on_ground(const waypoint* w) {
    // A null waypoint counts as not on the ground.
    return w && w->height <= terrain_height(w->x, w->y);
}

int32_t height_above_ground(const drone* d) {
    return d->vp.z - terrain_height(d->vp.x, d->vp.y);
}

const manoeuvre_params& record_of(const drone* d) {
    int32_t m = drone_type_movement_mode(d->inst.object);
    // Row 4 is all zeros: a type outside modes 0..3 gets zero limits and speeds instead of a read
    // outside the table. Ships don't use this function; their rows start at 5.
    return manoeuvre_table[m >= 0 && m < 4 ? m : 4];
}

const char* object_name(const drone* d) {
    const object_3d* def = objects3d_get(d->inst.object);
    return def ? def->long_name : "unknown object";
}

// Orientation is kept twice, as three angles and as a matrix. Code that changes the angles calls
// this to bring the matrix into line; read_angles goes the other way after the matrix itself was
// rotated.
void rebuild_matrix(drone* d) {
    matrix_from_angles(d->heading, d->pitch, d->roll, d->vp.m);
}

void level(drone* d) {
    d->pitch = d->roll = 0;
    rebuild_matrix(d);
}

int32_t weapon_range(drone* d) {
    int32_t w = drone_choose_weapon(d);
    // Without a valid weapon the range is 0, which makes the arrival radius of an attacker 0 too.
    return w > 0 && w < WEAPON_TYPES ? weapon_table[w].max_range : 0;
}

// One second of travel, or a third of the weapon's reach while attacking.
int32_t arrival_radius(drone* d) {
    if (d->flags & DF_ATTACKING) return weapon_range(d) / 3;
    return std::abs(d->speed);
}

drone* target_drone(const drone* d) {
    if (!has_target(d) || d->current_target->kind != TARGET_MOBILE) return nullptr;
    // This test comes before the object pointer is followed. After it, only an instance with
    // user_type 1 has its owner taken for a drone.
    if (target_object_gone(d->current_target)) return nullptr;
    auto* inst = static_cast<object_instance*>(d->current_target->object);
    if (!inst || inst->user_type != 1) return nullptr;
    return static_cast<drone*>(inst->owner);
}

// The point of the route after an arrival: the CAP loop, or the next waypoint, or the end.
// True when the drone went on (false: it stopped at its end).
bool cap_rule(drone* d) {
    waypoint* w = d->current_waypoint;
    if (w->type == WP_CAP_START) {
        // Zero means no patrol is being timed, so the first arrival sets the end and later rounds
        // leave it alone. With a wait of 60000 ticks, five minutes, and an arrival at 10000, the
        // loop runs until 70000.
        if (d->cap_end_time == 0) d->cap_end_time = global_time + w->wait;
        if (w->next) {
            d->start_time = global_time;
            d->resume_waypoint = w;
            d->current_waypoint = w->next;
        }
        return true;
    }
    // The waypoint after the CAP start is the loop's other end. Until the end time the drone is
    // sent back to the start from here, so it shuttles between the two.
    if (w->prev && w->prev->type == WP_CAP_START) {
        d->resume_waypoint = w;
        if (global_time < d->cap_end_time) {
            d->current_waypoint = waypoint_find_type(d->first_waypoint, WP_CAP_START);
            return true;
        }
        // Past the end time: on along the route, or round again from the route's end.
        if (!w->next) return false;
        d->start_time = global_time + w->wait;
        d->current_waypoint = w->next;
        return true;
    }
    return false;
}

// Without a CAP start on the route the drone begins again at the first waypoint. The point it
// leaves is kept in resume_waypoint.
void resume_cap(drone* d) {
    waypoint* w = d->current_waypoint;
    waypoint* cap = waypoint_find_type(d->first_waypoint, WP_CAP_START);
    d->resume_waypoint = w;
    d->current_waypoint = cap ? cap : d->first_waypoint;
}

// Settles at the end of its route on the deck or the ground.
void settle(drone* d) {
    int32_t z = ship_carrier_of(d) ? ship_deck_height(d) : terrain_height(d->vp.x, d->vp.y);
    // The height is set first because air_stop measures the height above the ground to decide
    // whether the drone has landed.
    movement_move_to(d, d->vp.x, d->vp.y, z);
    air_stop(d);
}

void arrive(drone* d, bool fixed_wing) {
    // The patrol loop has the first say, since it may turn the drone back although the route has a
    // next waypoint.
    if (cap_rule(d)) return;
    waypoint* w = d->current_waypoint;
    d->start_time = global_time + w->wait;
    if (w->next) {
        d->resume_waypoint = w;
        d->current_waypoint = w->next;
        // From here on the fixed wing steers for its waypoints, whatever its target, and
        // air_attack_run refuses to start.
        if (fixed_wing && w->type == WP_APPROACH) d->flags |= DF_GOING_HOME;
        return;
    }
    // A route that ends more than 3 ft above the ground can't end in a stop, so the drone goes
    // round again; otherwise it settles.
    if (w->height - terrain_height(w->x, w->y) > THREE_FT)
        resume_cap(d);
    else
        settle(d);
}

// The wingman's place behind the task's first drone: n x 50 ft right and back, n x 25 ft up.
bool follow_point(const drone* d, int32_t p[3]) {
    const drone* lead = d->home_task ? d->home_task->first : nullptr;
    // The lead itself has nobody to follow; false sends the caller on to the waypoint.
    if (!lead || lead == d) return false;
    // The matrix rows are the lead's right, forward and up directions in 1.31, so the offsets turn
    // and bank with it. Number 2 flies 100 ft right, 100 ft back and 50 ft up in the lead's own
    // axes.
    const int32_t* m = lead->vp.m.m;
    int64_t n = d->number;
    for (int k = 0; k < 3; k++) {
        // Indexing from vp.x needs x, y and z to stay adjacent and in this order in the viewpoint.
        // air_evade relies on the same layout.
        int64_t v = (&lead->vp.x)[k];
        v += n * mul31(FOLLOW_SPACING, m[k]);
        v -= n * mul31(FOLLOW_SPACING, m[3 + k]);
        v += n * mul31(FOLLOW_RISE, m[6 + k]);
        p[k] = clamp32(v, INT32_MIN, INT32_MAX);
    }
    return true;
}

void waypoint_point(const drone* d, int32_t p[3]) {
    // The current waypoint is read without a test, so callers must have one.
    const waypoint* w = d->current_waypoint;
    p[0] = w->x, p[1] = w->y, p[2] = w->height;
}

int32_t speed_of(const target_handle* h) {
    drone* owner = nullptr;
    if (h->kind == TARGET_MOBILE && !target_object_gone(h)) {
        auto* inst = static_cast<object_instance*>(h->object);
        if (inst && inst->user_type == 1) owner = static_cast<drone*>(inst->owner);
    }
    // A drone's speed is asked of the drone itself; other targets, and drones already gone, go
    // through the target handle.
    return owner ? drone_speed(owner) : target_get_speed(h);
}

// With autoland engaged, this model flies the player's aircraft as user_drone. Its target is then
// ignored for steering, and stopping means handing control back.
bool user_under_autoland(const drone* d) {
    return d == user_drone && autoland_engaged;
}

// The tilt of the nose for a speed change, for the matrix alone.
binary_angle helicopter_tilt(int32_t change_per_second) {
    // Speeding up by 2160 a second tilts the nose by 2160 x -55233, about -10 degrees. The result
    // is added where the matrix is built and is not stored in d->pitch, so it doesn't bend the
    // flight path.
    return static_cast<binary_angle>(
        static_cast<int32_t>(static_cast<int64_t>(change_per_second) * TILT_PER_ACCELERATION));
}

// The steer-to-point model's step, shared by helicopters and ships.
struct steer_state {
    int32_t e = 0, w = 0;  // this step's pitch error and commanded heading change
};

int32_t ground_object_climb(drone* d, bool* destroyed) {
    // Low over water: an object's top in the next four seconds lifts the climb.
    int32_t ahead[3] = {d->vp.x + clamp32(4LL * mul31(d->speed, fix_sin(d->heading)), INT32_MIN,
                                          INT32_MAX),
                        d->vp.y + clamp32(4LL * mul31(d->speed, fix_cos(d->heading)), INT32_MIN,
                                          INT32_MAX),
                        d->vp.z};
    // The same point in 64 bits, so that a place outside the world is noticed. The drone is then
    // destroyed and the caller must give up its step.
    int64_t ax = static_cast<int64_t>(d->vp.x) + 4LL * mul31(d->speed, fix_sin(d->heading));
    int64_t ay = static_cast<int64_t>(d->vp.y) + 4LL * mul31(d->speed, fix_cos(d->heading));
    if (outside_world(ax, ay)) {
        drone_destroyed(d);
        *destroyed = true;
        return 0;
    }
    const int32_t here[3] = {d->vp.x, d->vp.y, d->vp.z};
    int32_t out[3];
    // The segment runs level at the drone's own height, so it looks for objects that stand in the
    // way, not for those passed well above.
    gndobj_entry* e = gndobj_segment_hit(here, ahead, out, nullptr);
    // INT32_MIN stands for nothing to climb over, as a real result is above 0. An object whose top
    // is at 25600 seen from 20480 gives 5120.
    if (!e) return INT32_MIN;
    const object_3d* def = objects3d_get(e->object);
    int32_t top = terrain_height(out[0], out[1]) + (def ? def->height : 0);
    return top > d->vp.z ? top - d->vp.z : INT32_MIN;
}

// The way to a point; arriving at a ground point needs the drone down at its height, and then
// levels it and tells its linked drones it has landed.
struct leg {
    int32_t dx, dy, dist;
    bool arrived;
};
leg leg_to(drone* d, const int32_t p[3], int32_t radius) {
    leg l;
    // Subtracted unsigned, because a far point could overflow a signed difference.
    l.dx = static_cast<int32_t>(static_cast<uint32_t>(p[0]) - static_cast<uint32_t>(d->vp.x));
    l.dy = static_cast<int32_t>(static_cast<uint32_t>(p[1]) - static_cast<uint32_t>(d->vp.y));
    l.dist = approx_dist2d(l.dx, l.dy);
    l.arrived = false;
    // Whether this is a landing is judged by the current waypoint, even when p is a target or a
    // place in formation.
    const waypoint* w = d->current_waypoint;
    if (l.dist <= radius && w) {
        if (!on_ground(w)) {
            // Over a ground waypoint, being near isn't enough: the drone must also have come down
            // to p's height. Until then the leg stays open and the descent goes on.
            l.arrived = true;
        } else if (d->vp.z <= p[2]) {
            l.arrived = true;
            level(d);
            drone_notify_links(d, NOTIFY_LANDED);
        }
    }
    return l;
}

void watch(const drone* d, int32_t dist, binary_angle bearing, int32_t change) {
    if (d != debug_drone) return;
    air_debug_watch.distance_ft = dist / 256;
    air_debug_watch.required_heading = static_cast<int32_t>(bearing) / DEG;
    air_debug_watch.commanded_change = change / DEG;
}

}  // namespace

// ---- Helicopters and ships -------------------------------------------------------------------

int32_t heading_error_to_waypoint(const drone* d) {
    // A heading of 0 points along +y and grows toward +x, so dx is the first argument: a waypoint
    // straight along +x gives 90 degrees. A drone without a waypoint has no error.
    const waypoint* w = d->current_waypoint;
    if (!w) return 0;
    binary_angle h = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(w->x) -
                                                    static_cast<uint32_t>(d->vp.x)),
                               static_cast<int32_t>(static_cast<uint32_t>(w->y) -
                                                    static_cast<uint32_t>(d->vp.y)));
    return angle_diff(h, d->heading);
}

// Chooses this step's point. Without a target it is the carrier slot, the place in formation or
// the waypoint; with a target not yet attacked it is the target's position at the waypoint's
// height; in an attack it is the target or a point ahead of it. False means the drone was
// destroyed, and the caller must not fly it on.
bool air_steer_point(drone* d, int32_t p[3]) {
    if (!has_target(d) || user_under_autoland(d)) {
        const waypoint* w = d->current_waypoint;
        // The body is empty because ship_slot_world_point fills p as the last part of the
        // condition. It has to stay last, so that p is written once the other tests have passed.
        if (w && !w->next && on_ground(w) && feature_at_point(w->x, w->y) == FEATURE_OCEAN &&
            ship_carrier_of(d) && ship_slot_world_point(d, p)) {
        } else if (!((d->flags & DF_FOLLOWING) && follow_point(d, p))) {
            waypoint_point(d, p);
        }
    } else if (!(d->flags & DF_ATTACKING)) {
        target_get_position(d->current_target, &p[0], &p[1], &p[2]);
        p[2] = d->current_waypoint ? d->current_waypoint->height : d->vp.z;
    } else {
        int32_t w = drone_choose_weapon(d);
        const target_handle* t = d->current_target;
        target_get_position(t, &p[0], &p[1], &p[2]);
        // Weapons of kind 2 are aimed at the target's present position, without lead.
        if (!(w > 0 && w < WEAPON_TYPES && weapon_table[w].kind == 2)) {
            int64_t s = drone_speed(d);
            int64_t ts = std::llabs(static_cast<int64_t>(speed_of(t)));
            // Lead is worked out for a pursuer more than 1.2 times as fast as the target. A slower
            // drone uses its weapon's speed instead: 86400 against 80000 fails, as 864000 is not
            // above 960000. If the weapon is too slow as well, p stays on the target.
            if (std::llabs(s) * 10 <= ts * 12 && w > 0 && w < WEAPON_TYPES)
                s = weapon_table[w].max_speed ? weapon_table[w].max_speed
                                              : weapon_table[w].launch_speed;
            if (std::llabs(s) * 10 > ts * 12) {
                int32_t dir[3] = {0, 0, 0};
                target_get_direction(t, dir);
                vector3 shooter{d->vp.x, d->vp.y, d->vp.z}, at{p[0], p[1], p[2]},
                    heading{dir[0], dir[1], dir[2]}, lead;
                compute_intercept_point(shooter, clamp32(s, INT32_MIN, INT32_MAX), at, heading,
                                        clamp32(ts, 0, INT32_MAX), 3, lead);
                p[0] = lead.x, p[1] = lead.y, p[2] = lead.z;
            }
        }
        // The aim point is kept above the terrain by half a second of travel, but at least 40 ft:
        // at 86400 that is 43200, about 169 ft.
        int32_t clearance = d->speed / 2 > 10240 ? d->speed / 2 : 10240;
        int32_t floor = clamp32(static_cast<int64_t>(terrain_height(p[0], p[1])) + clearance,
                                INT32_MIN, INT32_MAX);
        if (p[2] < floor) p[2] = floor;
    }
    if (outside_world(p[0], p[1])) {
        drone_destroyed(d);
        return false;
    }
    return true;
}

void air_evade(drone* d, int32_t p[3]) {
    // Away from the point by half its distance and a random part of that again; an axis with
    // nothing to halve keeps its coordinate.
    for (int k = 0; k < 2; k++) {
        int64_t h = (static_cast<int64_t>(p[k]) - (&d->vp.x)[k]) / 2;
        // A difference of 1 halves to 0 as well, and the remainder below would then divide by
        // zero.
        if (h == 0) continue;
        int64_t r = war_rand();
        p[k] = clamp32((&d->vp.x)[k] - h - r % h, INT32_MIN, INT32_MAX);
    }
    int64_t z = d->vp.z;
    int64_t r = war_rand();
    // Above 500 ft the drone also evades away from the point's height. Lower down its height is
    // changed by a random part of less than 500 ft, whatever the point's height.
    if (height_above_ground(d) > 128000) {
        int64_t h = (p[2] - z) / 2;
        p[2] = clamp32(h ? z - h - r % h : z + r % 64000, INT32_MIN, INT32_MAX);
    } else {
        p[2] = clamp32(z + r % 128000, INT32_MIN, INT32_MAX);
    }
}

// Gives the speed wanted, not the speed reached; the callers limit the change. The cases run from
// formation through attack and the helicopter's take-off and landing to the waypoint's own speed,
// which also serves when an earlier case finds nothing.
int32_t air_speed_target(drone* d, const int32_t p[3], int32_t dz, int32_t dist) {
    const manoeuvre_params& rec =
        d->drone_class == CLASS_SHIP ? manoeuvre_table[5 + drone_type_ship_kind(d->inst.object)]
                                     : record_of(d);
    if (d->flags & DF_FOLLOWING) {
        int64_t h = 0;
        if (user_drone) {
            int64_t dx = user_drone->vp.x - static_cast<int64_t>(d->vp.x);
            int64_t dy = user_drone->vp.y - static_cast<int64_t>(d->vp.y);
            h = isqrt64(static_cast<uint64_t>(dx * dx + dy * dy));
        }
        // The player's speed plus a tenth of the distance to the player, up to 200 kn, so a
        // straggler catches up and slows as it closes. With the player at 100 kn and 200 ft away:
        // 5120 + 43200 = 48320, about 112 kn.
        int64_t t = h / 10 + static_cast<int64_t>(flight_model.knots) * 432;
        return static_cast<int32_t>(t < FOLLOW_MAX_SPEED ? t : FOLLOW_MAX_SPEED);
    }
    if ((d->flags & DF_ATTACKING) &&
        (d->drone_class == CLASS_HELICOPTER || d->drone_class == CLASS_FIXED_WING) &&
        has_target(d)) {
        // Within 800 ft a drone matches the speed of a target that is itself a drone. From there
        // to 7920 ft the record's attack speeds apply, and beyond that the waypoint's speed.
        if (dist < 204800) {
            if (drone* owner = target_drone(d)) return drone_speed(owner);
        } else if (dist < 2027520) {
            int32_t domain = target_get_domain(d->current_target);
            if (domain == DOMAIN_SURFACE) return rec.attack_surface;
            if (domain == DOMAIN_AIR) return rec.attack_air;
        }
    }
    const waypoint* w = d->current_waypoint;
    if (!w) return 0;
    if (d->drone_class == CLASS_HELICOPTER && !has_target(d)) {
        const waypoint* prev = w->prev;
        if (prev && on_ground(prev)) {
            int64_t h = static_cast<int64_t>(p[2]) - d->vp.z;
            // Take-off: no forward speed, apart from the carrier's own, until the helicopter is
            // within 1 ft of its height. When terrain or an object has changed the climb, dz
            // differs from h and the normal speed applies.
            if (h > ONE_FT && dz == h) return ship_carrier_of(d) ? ship_carrier_speed(d) : 0;
        } else if (on_ground(w) && approx_dist2d(w->x - d->vp.x, w->y - d->vp.y) < 77760) {
            // Within about 304 ft of a landing point the speed is held to 10 kn at most. Taking
            // the lower of that and the present speed means the landing doesn't speed a slow
            // helicopter up. The carrier's speed is added so that the deck doesn't run away from
            // it.
            int32_t s = d->speed < 4320 ? d->speed : 4320;
            return s + (ship_carrier_of(d) ? ship_carrier_speed(d) : 0);
        }
    }
    return w->speed;
}

// One step of a helicopter or ship: turn, climb, change speed, then move. The result tells of
// arrival as measured before the move. It is false as well when the drone was destroyed, so
// callers look at d->dead before they use it.
bool air_fly_to_point(drone* d, const int32_t p[3], const manoeuvre_params& rec,
                      int32_t radius) {
    waypoint* w = d->current_waypoint;
    // A drone standing still with no speed asked of it counts as arrived, so its route can go on.
    if (d->speed == 0 && (!w || w->speed == 0)) return true;
    const bool heli = d->drone_class == CLASS_HELICOPTER;
    const bool ship = d->drone_class == CLASS_SHIP;
    // Taken from the speed before this step's change; the new speed moves the drone from the next
    // step on.
    int32_t step = mul31(d->speed, delta_time);
    const leg l = leg_to(d, p, radius);
    const int32_t pdx = l.dx, pdy = l.dy, dist = l.dist;
    bool arrived = l.arrived;

    // Heading: the bank leads the turn, and grows by at most 2 degrees beyond itself.
    steer_state st;
    binary_angle bearing = (pdx || pdy) ? fix_atan2(pdx, pdy) : d->heading;
    int32_t ground = terrain_height(d->vp.x, d->vp.y);
    if (bearing == d->heading) {
        d->roll = 0;
    } else if (ground < d->vp.z || ship) {
        int64_t roll = static_cast<int32_t>(d->roll);
        // With 10 degrees of bank and a point 90 degrees to the right, the command is 12 degrees.
        // In a step of 0.1 s the bank grows by 2 x 2 x 0.1 to 10.4 degrees, and the heading turns
        // by 10.4 x 0.1 = 1.04 degrees. A deeper bank thus means a faster turn.
        int64_t limit = std::llabs(roll) + ROLL_STEP;
        if (limit > rec.turn_limit) limit = rec.turn_limit;
        st.w = clamp32(angle_diff(bearing, d->heading), -limit, limit);
        roll += 2LL * mul31(clamp32(st.w - roll, INT32_MIN, INT32_MAX), delta_time);
        roll = clamp32(roll, -static_cast<int64_t>(rec.roll_limit), rec.roll_limit);
        d->roll = static_cast<binary_angle>(static_cast<int32_t>(roll));
        d->heading += static_cast<binary_angle>(mul31(static_cast<int32_t>(roll), delta_time));
    } else {
        // An aircraft on the ground turns flat, without bank.
        d->roll = 0;
        st.w = clamp32(angle_diff(bearing, d->heading), -static_cast<int64_t>(rec.turn_limit),
                       rec.turn_limit);
        d->heading += static_cast<binary_angle>(mul31(st.w, delta_time));
    }

    // Pitch toward the point, climbing hard over what lies ahead.
    int32_t climb = 0;
    // A record without a pitch limit keeps the craft level and the climb at 0.
    if (rec.pitch_limit == 0) {
        d->pitch = 0;
    } else {
        int64_t dz = static_cast<int64_t>(p[2]) - d->vp.z;
        int32_t over = dist;
        // Over ground of height 0 the objects ahead count; over higher ground the terrain does,
        // here and one step ahead.
        if (d->vp.z < objects3d_max_height && ground == 0) {
            bool destroyed = false;
            int32_t lift = ground_object_climb(d, &destroyed);
            if (destroyed) return false;
            if (lift != INT32_MIN) dz = lift;
        } else if (ground != 0) {
            // No clearance is kept at 10 kn or less, or a slow helicopter could not come down to
            // land.
            int32_t c = d->speed <= 4320 ? 0 : (d->speed / 2 > 10240 ? d->speed / 2 : 10240);
            int32_t ahead = terrain_height(d->vp.x + mul31(step, fix_sin(d->heading)),
                                           d->vp.y + mul31(step, fix_cos(d->heading)));
            int64_t floor = static_cast<int64_t>(ground > ahead ? ground : ahead) + c;
            if (d->vp.z < floor) {
                dz = floor - d->vp.z;
                // Dividing the climb by a quarter of the last move instead of the whole distance
                // makes the wanted angle steep: 2560 too low after a move of 400 gives atan(2560 /
                // 100), about 88 degrees. The 1 keeps a drone that didn't move from having no
                // distance at all.
                int32_t last = approx_dist2d(d->last_move[0], d->last_move[1]) / 4;
                over = last > 0 ? last : 1;
            }
        }
        climb = clamp32(dz, INT32_MIN, INT32_MAX);
        if (climb != 0) {
            binary_angle want = fix_atan2(climb, over);
            st.e = clamp32(angle_diff(want, d->pitch), -static_cast<int64_t>(rec.pitch_limit),
                           rec.pitch_limit);
            d->pitch += static_cast<binary_angle>(mul31(st.e, delta_time));
        } else {
            d->pitch = 0;
        }
    }
    if (static_cast<int64_t>(st.e) * 10 > static_cast<int64_t>(rec.pitch_limit) * 8 ||
        static_cast<int64_t>(st.w) * 10 > static_cast<int64_t>(rec.turn_limit) * 8)
        d->flags |= DF_HARD_MANOEUVRE;
    else
        d->flags &= ~DF_HARD_MANOEUVRE;

    // Speed, with the helicopter's ease into and out of a change.
    int32_t target = air_speed_target(d, p, climb, dist);
    int32_t change = 0;
    int32_t old_speed = d->speed;
    // A rest of under 4 units is taken at once, so the speed settles on its target.
    if (std::llabs(static_cast<int64_t>(target) - d->speed) < 4) {
        d->speed = target;
    } else {
        // Ordinary flight uses six tenths of the acceleration: 2592 of 4320. The full value is for
        // attack, evasion and formation.
        int32_t a = (d->flags & (DF_ATTACKING | DF_EVADING | DF_FOLLOWING))
                        ? rec.acceleration
                        : static_cast<int32_t>(static_cast<int64_t>(rec.acceleration) * 6 / 10);
        change = clamp32(static_cast<int64_t>(target) - d->speed, -static_cast<int64_t>(a), a);
        int32_t a10 = a / 10;
        if (heli && std::abs(change) > a10) {
            // A new target speed begins a new ramp; its starting speed is kept until the target
            // changes again.
            if (target != d->speed_change_target) {
                d->speed_change_start = d->speed;
                d->speed_change_target = target;
            }
            int64_t start = d->speed_change_start;
            // At the very start the distance from the starting speed is 0 and would scale the
            // change to nothing, so a tenth of the limit gets the helicopter moving.
            if (d->speed == start) {
                change = clamp32(change, -static_cast<int64_t>(a10), a10);
            } else {
                // From 0 to 8640, m is 4320, h 2160 and q 1080, so the ease works below 1080 and
                // above 7560. At 540 a change of 2592 becomes 2592 x 540 / 1080 = 1296. A tenth of
                // the limit is the least, or the speed would creep near both ends.
                int64_t m = (start + target) / 2, h = m / 2, q = h / 2 > 1 ? h / 2 : 1;
                if (std::llabs(m - d->speed) > q + h) {
                    int64_t to_end = std::llabs(static_cast<int64_t>(target) - d->speed);
                    int64_t from_start = std::llabs(start - d->speed);
                    int64_t c = change * (to_end < from_start ? to_end : from_start) / q;
                    if (std::llabs(c) < a10) c = change < 0 ? -a10 : a10;
                    change = clamp32(c, -static_cast<int64_t>(a), a);
                }
            }
        }
        // A slow ship's change is less than a unit a step: the rest is carried, so the rate
        // holds whatever the step's length.
        int64_t scaled = static_cast<int64_t>(change) * delta_time + d->speed_carry;
        // The magnitude is shifted because a right shift of a negative number rounds down, which
        // would make slowing differ from speeding up. A change of 8 a second in steps of 0.05 s
        // adds 0.4 a step: nothing for two steps, then 1 with 0.2 carried on.
        int64_t whole = scaled >= 0 ? scaled >> 31 : -((-scaled) >> 31);
        d->speed_carry = scaled - whole * (1LL << 31);
        d->speed = clamp32(static_cast<int64_t>(d->speed) + whole, INT32_MIN, INT32_MAX);
    }
    if (height_above_ground(d) > FIVE_FT) {
        // In flight a slowing drone is held at its minimum speed, unless its waypoint is within 5
        // ft of the ground, where it has to slow down to land.
        if (d->speed < old_speed && d->speed < rec.min_speed && w &&
            w->height - terrain_height(w->x, w->y) > FIVE_FT)
            d->speed = rec.min_speed;
        if (d->speed > old_speed && d->speed > rec.max_speed) d->speed = rec.max_speed;
    } else {
        // Within 5 ft of the ground half the top speed is the limit.
        d->speed = clamp32(d->speed, 0, rec.max_speed / 2);
    }

    // The step's displacement.
    int32_t mx = mul31(step, fix_sin(d->heading));
    int32_t my = mul31(step, fix_cos(d->heading));
    int32_t mz = mul31(step, fix_sin(d->pitch));
    binary_angle tilt = 0;
    if (heli) {
        tilt = helicopter_tilt(change);
        // Without a target, the helicopter's vertical speed near take-off and landing is set
        // directly and not by its pitch: up to 15 ft/s upward and 5 ft/s downward.
        if (!has_target(d) && w) {
            int64_t h = static_cast<int64_t>(p[2]) - d->vp.z;
            int32_t up = mul31(3840, delta_time), down = -mul31(1280, delta_time);
            const waypoint* prev = w->prev;
            if (prev && on_ground(prev)) {
                // Equal when the point is above and neither terrain nor an object has changed the
                // climb. The helicopter then rises level, while air_speed_target holds its forward
                // speed back.
                if (climb == std::llabs(h)) {
                    mz = clamp32(h, down, up);
                    if (std::llabs(h) >= ONE_FT) d->pitch = 0;
                }
            } else if (!on_ground(w)) {
            } else if (dist <= 25920) {
                // Within about 101 ft of the landing point it sinks straight to the point's
                // height, at half the rate for the last 30 ft.
                if (std::llabs(h) <= 7680) up = mul31(1920, delta_time), down = -mul31(640, delta_time);
                mz = clamp32(h, down, up);
                // Never past the point.
                if ((pdx >= 0 && mx > pdx) || (pdx < 0 && mx < pdx)) mx = pdx;
                if ((pdy >= 0 && my > pdy) || (pdy < 0 && my < pdy)) my = pdy;
            } else if (dist > 77760 && climb == h) {
                // Height is held until the landing point is within about 304 ft, so the descent
                // starts near it instead of along the whole leg.
                mz = 0;
            }
        }
        if ((d->flags & DF_EVADING) && has_target(d)) d->pitch = 0;
    }
    matrix_from_angles(d->heading, d->pitch + tilt, d->roll, d->vp.m);
    // The vertical move is cut so that the height ends within 0 and the ceiling.
    int64_t nz = static_cast<int64_t>(d->vp.z) + mz;
    if (nz < 0) mz = -d->vp.z;
    if (nz > CEILING) mz = CEILING - d->vp.z;
    if (outside_world(static_cast<int64_t>(d->vp.x) + mx, static_cast<int64_t>(d->vp.y) + my)) {
        drone_destroyed(d);
        return false;
    }
    // Read before the move: the take-off message goes out in the one step that lifts the drone off
    // the ground.
    bool was_down = d->vp.z <= ground;
    d->last_move[0] = mx, d->last_move[1] = my, d->last_move[2] = mz;
    // velocity holds the move of this step, not a rate per second, so it scales with the step's
    // length.
    d->velocity[0] = mx, d->velocity[1] = my, d->velocity[2] = mz;
    d->remaining = dist;
    movement_move_by(d, mx, my, mz);
    if (was_down && d->vp.z > terrain_height(d->vp.x, d->vp.y))
        drone_notify_links(d, NOTIFY_TAKEOFF);
    watch(d, dist, bearing, st.w);
    return arrived;
}

void air_stop(drone* d) {
    if (user_under_autoland(d)) {
        // The player's flight model takes over where the drone flight left the aircraft.
        autoland_toggle();
        return;
    }
    d->speed = 0;
    d->roll = d->pitch = 0;
    rebuild_matrix(d);
    movement_move_to(d, d->vp.x, d->vp.y, d->vp.z);
    // On a carrier the drone is parked again before the test for the ground below.
    if (ship_carrier_of(d)) ship_repark(d);
    if (height_above_ground(d) < FIVE_FT) {
        level(d);
        drone_notify_links(d, NOTIFY_LANDED);
    }
}

// ---- Fixed wings ---------------------------------------------------------------------------

namespace {

binary_angle from_radians(double r) {
    return static_cast<binary_angle>(saturate_int32(r / PI * 2147483647.0));
}
double unit(int32_t v) {
    return v / 2147483648.0;
}
// Rounding can leave a cosine just outside -1..1, where acos and asin give NaN.
double held(double v) {
    return v < -1 ? -1 : v > 1 ? 1 : v;
}

// Heading, pitch and roll of the orientation matrix.
void read_angles(drone* d) {
    const int32_t* m = d->vp.m.m;
    d->pitch = fix_asin(m[5]);
    // With the nose straight up or down, heading and roll turn about the same axis and can't be
    // told apart, so both are set to 0.
    if (m[5] >= 0x7fffffff || m[5] <= -0x7fffffff) {
        d->heading = d->roll = 0;
        return;
    }
    d->heading = fix_atan2(m[3], m[4]);
    // Negating INT32_MIN gives 2147483648, which doesn't fit and is held at INT32_MAX.
    d->roll = fix_atan2(static_cast<int32_t>(-static_cast<int64_t>(m[2]) > INT32_MAX
                                                 ? INT32_MAX
                                                 : -static_cast<int64_t>(m[2])),
                        m[8]);
}

// The bank's size; flying inverted, the roll's 180 degrees has no positive int32.
int64_t bank_of(const drone* d) {
    return std::llabs(static_cast<int64_t>(static_cast<int32_t>(d->roll)));
}

// Throttle -1..+1 toward a speed.
double speed_error(const drone* d, int32_t target, int32_t acceleration) {
    // Full throttle while the gap is a second of acceleration or more, in proportion below that:
    // 6480 short with an acceleration of 12960 gives 0.5.
    double e = static_cast<double>(target) - d->speed;
    double a = acceleration > 0 ? acceleration : 1;
    if (e >= a) return 1;
    if (e <= -a) return -1;
    return e / a;
}

}  // namespace

// Turns the aircraft and changes its speed but doesn't move it; air_move_class2 follows with the
// new angles. The commands are the turns wanted, cut here to what one step allows, so a caller may
// pass the whole error.
void air_integrate_class2(drone* d, int32_t pitch_cmd, int32_t roll_cmd, double throttle,
                          bool coordinated, int32_t min_speed) {
    const manoeuvre_params& rec = record_of(d);
    int64_t bank = bank_of(d);
    if ((d->air_mode == AIR_NORMAL || d->air_mode == AIR_ATTACK) && bank > DEG) {
        // A banked aircraft lets its nose fall, the faster the slower it flies: at 200 kn about
        // 2.7 degrees a second. 1305 is the smallest divisor that keeps the quotient inside
        // int32_t.
        int64_t drop = 0x28c00000000LL / (d->speed > 1305 ? d->speed : 1305);
        d->pitch -= static_cast<binary_angle>(mul31(clamp32(drop, INT32_MIN, INT32_MAX), delta_time));
        rebuild_matrix(d);
    }
    if (d->air_mode == AIR_LANDING && bank < 5 * DEG) {
        const waypoint* w = d->current_waypoint;
        int32_t dist = w ? approx_dist2d(w->x - d->vp.x, w->y - d->vp.y) : THREE_MILES;
        if (dist < THREE_MILES) {
            // On the approach the nose comes up from level at three miles to 15 degrees at the
            // waypoint, 7.5 degrees at half the way. This is attitude alone, since air_move_class2
            // works out the descent of a landing from the distance.
            double flare = (1.0 - static_cast<double>(dist) / THREE_MILES) * 15 * DEG;
            pitch_cmd = saturate_int32(flare - static_cast<int32_t>(d->pitch));
        } else {
            pitch_cmd = -static_cast<int32_t>(d->pitch);
        }
    }
    // The load factor the speed allows, and the pitch rate that follows from it.
    double v = d->speed / 256.0;
    // At 500 ft/s q is 20000 / 75000 = 0.267, n is 1.7 / 0.267 = 6.4, and the nose may rise 6.375
    // x 1845 / 500, cut to 23 degrees a second. The limits on q keep n between 1 and about 9, and
    // also catch the infinite q of a standing aircraft.
    double q = 20000.0 / (0.001 * v * v * 300.0);
    q = q < 0.188 ? 0.188 : q > 1.7 ? 1.7 : q;
    double n = 1.7 / q;
    double vh = v < 170 ? 170 : v > 10000 ? 10000 : v;
    int32_t up_degrees = static_cast<int32_t>(n * 1845.0 / vh);
    int32_t up = mul31(saturate_int32(static_cast<double>(up_degrees) * DEG), delta_time);
    int32_t down = mul31(up / 8, delta_time);
    int32_t roll_limit = mul31(80 * DEG, delta_time);
    if (pitch_cmd > up) pitch_cmd = up;
    if (pitch_cmd < -down) pitch_cmd = -down;
    roll_cmd = clamp32(roll_cmd, -static_cast<int64_t>(roll_limit), roll_limit);
    int32_t climb_sine = fix_sin(d->pitch);
    // Climbing costs thrust: at 30 degrees the sine is 0.5 and nothing is left, and a steeper
    // climb turns the throttle into braking.
    if (throttle > 0 && climb_sine > 0) throttle *= 1.0 - 2.0 * unit(climb_sine);
    if (pitch_cmd || roll_cmd) {
        matrix_rotate_angles(d->vp.m, 0, static_cast<binary_angle>(pitch_cmd),
                             static_cast<binary_angle>(roll_cmd));
        // The turn was made about the aircraft's own axes, so the three angles must be read back
        // before the yaw is added and the matrix built again.
        read_angles(d);
        if (coordinated) {
            // The ramp runs between -1 and +1 toward the side of the bank and takes a second for
            // the whole way, so the added yaw doesn't jump when the roll changes sign. Fully built
            // up, a bank of 48 degrees adds 48 / 24 = 2 degrees.
            int64_t ramp = d->yaw_ramp;
            int64_t move = 2LL * delta_time;
            ramp += static_cast<int32_t>(d->roll) >= 0 ? move : -move;
            d->yaw_ramp = clamp32(ramp, -0x7fffffff, 0x7fffffff);
            int32_t yaw = mul31(static_cast<int32_t>(bank_of(d) / 24), d->yaw_ramp);
            d->heading += static_cast<binary_angle>(yaw);
        }
        rebuild_matrix(d);
    }
    double s = d->speed + rec.acceleration * throttle * unit(delta_time);
    // The caller's minimum applies at once, without acceleration; this is how the landing and the
    // take-off set their own lowest speeds.
    if (s < min_speed) s = min_speed;
    if (s > rec.max_speed) s = rec.max_speed;
    d->speed = saturate_int32(s);
}

bool air_move_class2(drone* d) {
    int32_t step = mul31(d->speed, delta_time);
    int32_t mx = mul31(step, fix_sin(d->heading));
    int32_t my = mul31(step, fix_cos(d->heading));
    int32_t mz = mul31(step, fix_sin(d->pitch));
    // Looks at the position the last step left: an aircraft with a waypoint that is below the
    // terrain has crashed.
    if (d->vp.z < terrain_height(d->vp.x, d->vp.y) && d->current_waypoint) {
        drone_destroyed(d);
        return false;
    }
    if (d->air_mode == AIR_LANDING && bank_of(d) < 5 * DEG) {
        const waypoint* w = d->current_waypoint;
        int32_t s = approx_dist2d(mx, my);
        int32_t dist = w ? approx_dist2d(w->x - d->vp.x, w->y - d->vp.y) : 0;
        int32_t above = d->vp.z - (w ? w->height : 0);
        if (above < 0) above = 0;
        // The height left is spread over the distance left: 25600 above and 256000 away, a step of
        // 2560 sinks 256. The last step takes all that remains, which also avoids a division by
        // zero.
        mz = -(dist <= s ? above : static_cast<int32_t>(static_cast<int64_t>(above) * s / dist));
    }
    if (d->air_mode == AIR_ROLLING) {
        mz = 0;
        // Rolling, the aircraft follows the ground at the place it moves to. On a carrier it keeps
        // its own height where that is above the terrain, or it would drop through the deck.
        int32_t g = terrain_height(d->vp.x + mx, d->vp.y + my);
        if (ship_carrier_of(d) && d->vp.z > g) g = d->vp.z;
        mz = g - d->vp.z;
    }
    if (static_cast<int64_t>(d->vp.z) + mz > CEILING) mz = CEILING - d->vp.z;
    if (outside_world(static_cast<int64_t>(d->vp.x) + mx, static_cast<int64_t>(d->vp.y) + my)) {
        drone_destroyed(d);
        return false;
    }
    d->last_move[0] = mx, d->last_move[1] = my, d->last_move[2] = mz;
    d->velocity[0] = mx, d->velocity[1] = my, d->velocity[2] = mz;
    movement_move_by(d, mx, my, mz);
    return true;
}

// One step of fixed-wing flight toward a point. It turns the errors in direction, height and speed
// into commands, has them integrated, then moves. As in air_fly_to_point, false may also mean
// destroyed.
bool air_fly_class2(drone* d, const int32_t p[3], int32_t radius, int32_t min_speed) {
    const manoeuvre_params& rec = record_of(d);
    waypoint* w = d->current_waypoint;
    if (d->speed == 0 && (!w || w->speed == 0)) return true;
    int32_t step = mul31(d->speed, delta_time);
    const leg l = leg_to(d, p, radius);
    const int32_t pdx = l.dx, pdy = l.dy, dist = l.dist;
    bool arrived = l.arrived;
    int32_t ground = terrain_height(d->vp.x, d->vp.y);
    bool airborne = ground < d->vp.z;
    binary_angle bearing = (pdx || pdy) ? fix_atan2(pdx, pdy) : d->heading;
    int32_t turn = angle_diff(bearing, d->heading);
    int64_t turn_limit = rec.turn_limit + (d->air_mode == AIR_LANDING ? 10LL * DEG : 0);
    int32_t w_cmd = 0, roll_cmd;
    // In the air the aircraft turns by banking, and its command is at most 5 degrees beyond the
    // present bank. On the ground it just takes its bank off.
    if (airborne) {
        int64_t limit = std::llabs(static_cast<int32_t>(d->roll)) + ROLL_STEP_FIXED;
        if (limit > turn_limit) limit = turn_limit;
        w_cmd = clamp32(turn, -limit, limit);
        roll_cmd = clamp32(static_cast<int64_t>(w_cmd) - static_cast<int32_t>(d->roll), INT32_MIN,
                           INT32_MAX);
    } else {
        roll_cmd = -static_cast<int32_t>(d->roll);
    }

    // Climb toward the point over the terrain 20 seconds ahead.
    int64_t dz = static_cast<int64_t>(p[2]) - d->vp.z;
    int32_t over = dist;
    if (d->vp.z < objects3d_max_height && ground == 0) {
        bool destroyed = false;
        int32_t lift = ground_object_climb(d, &destroyed);
        if (destroyed) return false;
        if (lift != INT32_MIN) dz = lift;
    } else {
        int64_t ax = static_cast<int64_t>(d->vp.x) + 20LL * mul31(d->speed, fix_sin(d->heading));
        int64_t ay = static_cast<int64_t>(d->vp.y) + 20LL * mul31(d->speed, fix_cos(d->heading));
        int32_t ahead = terrain_height(clamp32(ax, 0, WORLD_MAX), clamp32(ay, 0, WORLD_MAX));
        // Normal flight keeps half a second of travel above the terrain, but at least 500 ft. The
        // other modes ask for no clearance, as they may have to work near the ground.
        int32_t c = d->air_mode == AIR_NORMAL ? (d->speed / 2 > 128000 ? d->speed / 2 : 128000) : 0;
        int64_t floor = static_cast<int64_t>(ground > ahead ? ground : ahead) + c;
        // A landing must be free to go below the floor. For the rest a distance of only 30 ft
        // makes the climb steep.
        if (d->vp.z < floor && d->air_mode != AIR_LANDING) {
            dz = floor - d->vp.z;
            over = 7680;
        } else if (std::abs(static_cast<int64_t>(turn)) > 90 * DEG) {
            // With the point more than 90 degrees to one side, the aircraft turns first and leaves
            // its height alone.
            dz = 0;
        }
    }
    if (dz > 0) {
        // A banked aircraft lifts less, so the climb is divided by the cosine of the roll: 60
        // degrees doubles it. The test rules out a cosine of zero or less and keeps the quotient
        // inside int32_t.
        int32_t c = fix_cos(d->roll);
        if (c > dz) dz = dz * 0x7fffffffLL / c;
    }
    int32_t climb = clamp32(dz, INT32_MIN, INT32_MAX);
    // Without a climb to make, the error is what brings the nose back to level.
    int32_t e = climb ? angle_diff(fix_atan2(climb, over), d->pitch) : -static_cast<int32_t>(d->pitch);
    int32_t pitch_step = mul31(rec.pitch_limit, delta_time);
    int32_t pitch_cmd = clamp32(static_cast<int64_t>(mul31(e / 2, delta_time)),
                                -static_cast<int64_t>(pitch_step), pitch_step);
    int32_t e_step = clamp32(e, -static_cast<int64_t>(pitch_step), pitch_step);
    if (static_cast<int64_t>(e_step) * 10 > static_cast<int64_t>(pitch_step) * 8 ||
        static_cast<int64_t>(w_cmd) * 10 > turn_limit * 8)
        d->flags |= DF_HARD_MANOEUVRE;
    else
        d->flags &= ~DF_HARD_MANOEUVRE;

    double throttle = speed_error(d, air_speed_target(d, p, climb, dist), rec.acceleration);
    if (height_above_ground(d) <= FIVE_FT && w && on_ground(w)) {
        d->roll = 0;
        int32_t d3 = approx_dist3d(pdx, pdy, static_cast<int32_t>(static_cast<uint32_t>(p[2]) -
                                                                  static_cast<uint32_t>(d->vp.z)));
        // Near the ground leg_to's answer is replaced by a distance in three dimensions, under 500
        // ft or one step, whichever is more. A fast aircraft therefore can't jump over its
        // waypoint between two steps.
        arrived = d3 < (step > 128000 ? step : 128000);
    }
    air_integrate_class2(d, pitch_cmd, roll_cmd, throttle, true, min_speed);
    if (!air_move_class2(d)) return false;
    watch(d, dist, bearing, w_cmd);
    return arrived;
}

bool air_ground_roll(drone* d, const int32_t p[3], int32_t throttle_limit, int32_t cap) {
    const manoeuvre_params& rec = record_of(d);
    waypoint* w = d->current_waypoint;
    if (d->speed == 0 && (!w || w->speed == 0)) return true;
    int32_t step = mul31(d->speed, delta_time);
    // Wanted for the offsets; with radius 0 its own arrival test passes only right on the point,
    // and this function makes its own test below.
    const leg way = leg_to(d, p, 0);
    const int32_t pdx = way.dx, pdy = way.dy;
    int32_t pdz = static_cast<int32_t>(static_cast<uint32_t>(p[2]) - static_cast<uint32_t>(d->vp.z));
    binary_angle bearing = (pdx || pdy) ? fix_atan2(pdx, pdy) : d->heading;
    int32_t e = angle_diff(bearing, d->heading);
    d->flags &= ~DF_HARD_MANOEUVRE;
    int32_t dist = approx_dist3d(pdx, pdy, pdz);
    // More than 2 degrees off the line, the speed cap is halved until the aircraft points the
    // right way.
    if (std::abs(e) > 2 * DEG) cap /= 2;
    int32_t t = air_speed_target(d, p, pdz, dist);
    if (cap < t) t = cap;
    int64_t a = rec.acceleration;
    int64_t diff = static_cast<int64_t>(t) - d->speed;
    int64_t l = throttle_limit;
    // An eighth of the acceleration as the limit gives an eighth of full throttle: 1620 / 12961 is
    // about 0.125. The full limit gives just under 1.
    double most = static_cast<double>(l) / static_cast<double>(l > a + 1 ? l : a + 1);
    double throttle = a ? static_cast<double>(diff) / a : 0;
    if (diff >= l) throttle = most;
    if (diff <= -l) throttle = -most;
    // After a landing the throttle brakes and doesn't push: above 20 kn it slows the aircraft,
    // below that it lets it roll on at its speed.
    if (d->air_mode == AIR_ROLLING && d->landing_committed)
        throttle = d->speed > TAXI_SPEED ? -std::fabs(throttle) : 0;
    bool arrived = (step > 5120 ? step : 5120) > dist;
    air_ground_integrate(d, e, throttle);
    if (!air_move_class2(d)) return false;
    return arrived;
}

void air_ground_integrate(drone* d, int32_t turn, double throttle) {
    const manoeuvre_params& rec = record_of(d);
    // Per second the aircraft turns by up to 25 degrees and brings its pitch level by 5 and its
    // roll by 40. In a step of 0.1 s that is 2.5, 0.5 and 4 degrees.
    int32_t h = mul31(25 * DEG, delta_time), p = mul31(5 * DEG, delta_time),
            r = mul31(40 * DEG, delta_time);
    int32_t dh = clamp32(turn, -h, h);
    int32_t dp = clamp32(-static_cast<int64_t>(static_cast<int32_t>(d->pitch)), -p, p);
    int32_t dr = clamp32(-static_cast<int64_t>(static_cast<int32_t>(d->roll)), -r, r);
    matrix_rotate_angles(d->vp.m, static_cast<binary_angle>(dh), static_cast<binary_angle>(dp),
                         static_cast<binary_angle>(dr));
    read_angles(d);
    rebuild_matrix(d);
    double s = d->speed + rec.acceleration * throttle * unit(delta_time);
    s = s < 0 ? 0 : s > rec.max_speed ? rec.max_speed : s;
    d->speed = saturate_int32(s);
}

// One step of air combat for movement mode 2 against a flying drone at least 1500 ft above the
// ground. False means that nothing was moved, and the caller goes on with normal flight; true
// means the step is used up.
bool air_attack_run(drone* d) {
    if (drone_type_movement_mode(d->inst.object) != 2) return false;
    if (d->air_mode == AIR_LANDING || d->air_mode == AIR_ROLLING) return false;
    if ((d->flags & DF_GOING_HOME) || d->speed == 0) return false;
    drone* t = target_drone(d);
    if (!t || t->dead) return false;
    if (t->drone_class != CLASS_FIXED_WING && t->drone_class != CLASS_HELICOPTER) return false;
    if (t->vp.z - terrain_height(t->vp.x, t->vp.y) < 384000) return false;
    const manoeuvre_params& rec = record_of(d);

    // Where a round at 3000 ft/s would meet it.
    int32_t dir[3] = {0, 0, 0};
    target_get_direction(d->current_target, dir);
    int32_t ts = drone_speed(t);
    vector3 shooter{d->vp.x, d->vp.y, d->vp.z};
    auto lead_point = [&](const int32_t* direction, const int32_t* at, int32_t speed) {
        vector3 target{at[0], at[1], at[2]}, heading{direction[0], direction[1], direction[2]}, r;
        compute_intercept_point(shooter, 768000, target, heading, speed, -1, r);
        return r;
    };
    const int32_t here[3] = {t->vp.x, t->vp.y, t->vp.z};
    vector3 lead = lead_point(dir, here, ts);
    int32_t dist = vector_length(lead.x - d->vp.x, lead.y - d->vp.y, lead.z - d->vp.z);

    const int32_t* m = d->vp.m.m;
    // Gives the direction to a point as three angles: a to the side as seen from above, b off the
    // nose, positive above the wings, and c the roll that would bring the point straight overhead.
    auto angles = [&](const vector3& at, double& a, double& b, double& c) {
        double v[3] = {static_cast<double>(at.x) - d->vp.x, static_cast<double>(at.y) - d->vp.y,
                       static_cast<double>(at.z) - d->vp.z};
        double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len > 0)
            for (double& x : v) x /= len;
        double right[3] = {unit(m[0]), unit(m[1]), unit(m[2])};
        double fwd[3] = {unit(m[3]), unit(m[4]), unit(m[5])};
        double upv[3] = {unit(m[6]), unit(m[7]), unit(m[8])};
        double r = v[0] * right[0] + v[1] * right[1] + v[2] * right[2];
        double f = v[0] * fwd[0] + v[1] * fwd[1] + v[2] * fwd[2];
        double u = v[0] * upv[0] + v[1] * upv[1] + v[2] * upv[2];
        double fh = std::sqrt(fwd[0] * fwd[0] + fwd[1] * fwd[1]);
        double vh = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        double dot = fh > 0 && vh > 0 ? (fwd[0] * v[0] + fwd[1] * v[1]) / (fh * vh) : 1;
        a = std::acos(held(dot));
        if (r < 0) a = -a;
        b = std::acos(held(f));
        if (u < 0) b = -b;
        double ru = std::sqrt(r * r + u * u);
        // A point dead ahead or dead astern asks for no roll.
        double rn = ru > 0 ? r / ru : 0, un = ru > 0 ? u / ru : 1;
        c = std::asin(held(rn));
        // asin reaches only a quarter turn, so points below the wings are folded over: equally far
        // right and below gives 45 degrees, corrected to 180 - 45 = 135.
        if (un < 0) c = c >= 0 ? PI - c : -PI - c;
    };
    double A, B, C;
    angles(lead, A, B, C);

    // A pass at a player: keep aiming where the player would have flown straight on.
    if (drone_is_player_jet(t)) {
        // Until the pass begins, the player's course is noted afresh in each step. Once the lead
        // point is 45 degrees to the side, or well below the nose, the note is frozen and the
        // drone aims by it, so it doesn't follow the player's turns.
        if (!d->pass_active) {
            for (int k = 0; k < 3; k++) d->pass_direction[k] = dir[k];
            d->pass_position[0] = t->vp.x, d->pass_position[1] = t->vp.y,
            d->pass_position[2] = t->vp.z;
            d->pass_speed = ts;
            if (std::fabs(A) >= PI / 4 || (B < -PI / 12 && C > PI * 3 / 4)) d->pass_active = 1;
        }
        if (d->pass_active) {
            vector3 remembered = lead_point(d->pass_direction, d->pass_position, d->pass_speed);
            angles(remembered, A, B, C);
            // The pass is over when the drone's own path lies within 5 degrees of the noted
            // course; the next step notes the course again.
            double vx = d->last_move[0], vy = d->last_move[1];
            double px = d->pass_direction[0], py = d->pass_direction[1];
            double lv = std::sqrt(vx * vx + vy * vy), lp = std::sqrt(px * px + py * py);
            if (lv > 0 && lp > 0 &&
                std::acos(held((vx * px + vy * py) / (lv * lp))) < 5 * PI / 180)
                d->pass_active = 0;
        }
    }

    double throttle;
    // Brake with the target behind; full throttle from 3200 ft; easing off down to 1600 ft, with
    // 0.5 at 2400 ft; matching its speed down to 600 ft; braking harder and harder down to 80 ft.
    // Closer than that the run is given up for this step.
    if (std::fabs(A) >= PI / 2) {
        throttle = -1;
    } else if (dist >= 819200) {
        throttle = 1;
    } else if (dist >= 409600) {
        throttle = (dist - 409600) / 409600.0;
    } else if (dist >= 153600) {
        throttle = speed_error(d, ts, rec.acceleration);
    } else if (dist >= 20480) {
        throttle = (dist - 153600) / 153600.0;
    } else {
        return false;
    }
    double b = std::fabs(B);
    if (throttle > 0) {
        // A target off the nose costs throttle: 15 degrees halves it, 30 to 60 leaves none, and
        // beyond that it brakes, fully at 180.
        if (b < PI / 6)
            throttle *= 1 - b / (PI / 6);
        else if (b < PI / 3)
            throttle = 0;
        else
            throttle = -(b - PI / 3) / (PI * 2 / 3);
    }
    double c = std::fabs(C);
    // Roll first, then pull: the pitch command is 0 until the roll error is under 25 degrees, then
    // grows, with half of it at 12.5.
    B = c < PI * 25 / 180 ? B * (1 - c / (PI * 25 / 180)) : 0;
    d->air_mode = AIR_ATTACK;
    air_integrate_class2(d, static_cast<int32_t>(from_radians(B)),
                         static_cast<int32_t>(from_radians(C)), throttle, false, rec.min_speed);
    // The drone may be destroyed here. The step counts as taken either way, and update_air_drone
    // looks at d->dead afterwards.
    air_move_class2(d);
    return true;
}

// ---- The steps -------------------------------------------------------------------------------

namespace {

// The fixed wing's chain of flight modes: the first that applies takes the step.
void fixed_wing_step(drone* d) {
    const manoeuvre_params& rec = record_of(d);
    waypoint* w = d->current_waypoint;
    if (!w) return;
    int32_t p[3];
    waypoint_point(d, p);
    // The mode as the last step left it; the tests below go by this copy while d->air_mode is
    // already being changed.
    int32_t mode = d->air_mode;
    int32_t agl = height_above_ground(d);

    // Landing roll.
    if ((mode == AIR_LANDING || mode == AIR_ROLLING || mode == AIR_NONE) && agl <= TWO_FT &&
        on_ground(w) && (d->speed <= TAXI_SPEED || d->landing_committed)) {
        d->air_mode = AIR_ROLLING;
        // Hard braking is for a landing still above 20 kn; taxiing uses an eighth of the
        // acceleration.
        bool fast = d->landing_committed && d->speed > TAXI_SPEED;
        int32_t limit = fast ? rec.acceleration : rec.acceleration / 8;
        int32_t cap = d->landing_committed ? TAXI_SPEED : rec.max_speed;
        if (air_ground_roll(d, p, limit, cap) && !d->dead) arrive(d, true);
        return;
    }
    // Take-off.
    if ((mode == AIR_ROLLING || mode == AIR_TAKEOFF) &&
        (w == d->first_waypoint || (!on_ground(w) && w->prev && on_ground(w->prev)))) {
        d->flags &= ~DF_GOING_HOME;
        d->air_mode = AIR_TAKEOFF;
        bool arrived;
        // Below 140 kn on the ground the aircraft rolls. More than 2 degrees off its line it
        // taxies at 20 kn with little thrust until it is lined up, then accelerates fully. In the
        // air 140 kn is its lowest speed.
        if (d->speed < TAKEOFF_SPEED && agl <= 0) {
            int32_t pdx = w->x - d->vp.x, pdy = w->y - d->vp.y;
            binary_angle b = (pdx || pdy) ? fix_atan2(pdx, pdy) : d->heading;
            bool off = std::abs(angle_diff(b, d->heading)) > 2 * DEG;
            arrived = air_ground_roll(d, p, off ? rec.acceleration / 8 : rec.acceleration,
                                      off ? TAXI_SPEED : rec.max_speed);
        } else {
            arrived = air_fly_class2(d, p, std::abs(d->speed), TAKEOFF_SPEED);
        }
        if (arrived && !d->dead) arrive(d, true);
        return;
    }
    // Landing approach, given up when flown across the runway.
    if ((mode == AIR_LANDING || mode == AIR_NORMAL) && on_ground(w)) {
        // Lets the landing roll take over at touchdown even when the aircraft is faster than 20
        // kn.
        d->landing_committed = 1;
        int32_t dist = approx_dist2d(w->x - d->vp.x, w->y - d->vp.y);
        bool abandon = false;
        // Judged between 1000 and 12000 ft from the waypoint, against the line from it to the next
        // one, which gives the runway's direction. A track 10 degrees or more off that line sends
        // the aircraft back to the approach waypoint.
        if (agl > TWO_FT && dist >= 256000 && dist <= 3072000 && w->next) {
            binary_angle runway = fix_atan2(w->next->x - w->x, w->next->y - w->y);
            binary_angle flight = (d->last_move[0] || d->last_move[1])
                                      ? fix_atan2(d->last_move[0], d->last_move[1])
                                      : d->heading;
            abandon = std::abs(angle_diff(flight, runway)) >= 10 * DEG;
        }
        if (abandon) {
            // The step goes on into the modes below, where p is filled again from the new
            // waypoint.
            if (waypoint* approach = waypoint_find_type(d->first_waypoint, WP_APPROACH))
                d->current_waypoint = approach;
        } else {
            d->air_mode = AIR_LANDING;
            // The lowest speed allowed falls with the distance, from 156160 (361 kn) at three
            // miles to 30720 (71 kn) at the waypoint, with 93440 halfway. The record's own minimum
            // applies where it is lower.
            int32_t lowered =
                dist < THREE_MILES
                    ? static_cast<int32_t>(30720 + static_cast<int64_t>(125440) * dist / THREE_MILES)
                    : 156160;
            int32_t minimum = rec.min_speed < lowered ? rec.min_speed : lowered;
            if (air_fly_class2(d, p, std::abs(d->speed), minimum) && !d->dead) arrive(d, true);
            return;
        }
    }
    // Attack run.
    if (((d->flags & DF_ATTACKING) || d->air_mode == AIR_ATTACK) && air_attack_run(d)) return;
    // Normal flight.
    d->air_mode = AIR_NORMAL;
    int32_t radius = arrival_radius(d);
    int32_t type = task_type_of(d);
    // Task types 13 and 14 fly their route and not at the target until their weapon is released;
    // an aircraft going home keeps to the route too.
    bool to_waypoint = ((type == 13 || type == 14) && !(d->flags & DF_WEAPON_RELEASED)) ||
                       (d->flags & DF_GOING_HOME);
    if (to_waypoint)
        waypoint_point(d, p);
    else if (!air_steer_point(d, p))
        return;
    // Arrival counts 600 ft further out than for a helicopter.
    bool arrived = air_fly_class2(d, p, radius + 153600, rec.min_speed);
    if (d->dead) return;
    // An attack or a remaining target holds the route where it is; task type 13 moves on in spite
    // of a target.
    if (arrived && !(d->flags & DF_ATTACKING) && (!has_target(d) || type == 13)) arrive(d, true);
}

void helicopter_step(drone* d) {
    const manoeuvre_params& rec = record_of(d);
    if (!d->current_waypoint) return;
    int32_t radius = arrival_radius(d);
    int32_t p[3];
    int32_t type = task_type_of(d);
    if ((type == 13 || type == 14) && !(d->flags & DF_WEAPON_RELEASED))
        waypoint_point(d, p);
    else if (!air_steer_point(d, p))
        return;
    // Evasion comes after the choice of point, as it moves that point to the other side of the
    // drone.
    if (d->flags & DF_EVADING) air_evade(d, p);
    bool arrived = air_fly_to_point(d, p, rec, radius);
    if (d->dead) return;
    if (arrived && !(d->flags & DF_ATTACKING) && (!has_target(d) || type == 13)) arrive(d, false);
}

}  // namespace

void update_air_drone(drone* d) {
    if (d->dead) return;
    waypoint* w = d->current_waypoint;
    // Parked at the height of its last waypoint: there is nothing left to fly.
    if (d->speed == 0 && w && !w->next && d->vp.z == w->height) return;
    if (d->flags & DF_ON_CARRIER) ship_launch_from_carrier(d);
    if (drone_type_movement_mode(d->inst.object) == 4) {
        fatal_error("Drone isn't an aircraft in update_air_drone: it's a %s(%d)", SOURCE, __LINE__,
                    object_name(d), d->inst.object);
        return;
    }
    war_update_air_attack_state(d);
    if (d->drone_class == CLASS_FIXED_WING)
        fixed_wing_step(d);
    else
        helicopter_step(d);
    if (!d->dead) drone_sub_object_lod(d);
}

void update_water_drone(drone* d) {
    if (d->dead) return;
    waypoint* w = d->current_waypoint;
    // A ship that has stopped at the end of its route stays there.
    if (!w || (d->speed == 0 && !w->next)) return;
    int32_t kind = drone_type_ship_kind(d->inst.object);
    // Kinds 0..5 select rows 5..10 of manoeuvre_table, so a kind outside them must not get
    // further.
    if (kind < 0 || kind > 5) {
        fatal_error("Drone isn't a ship in update_water_drone: it's a %s(%d)", SOURCE, __LINE__,
                    object_name(d), d->inst.object);
        return;
    }
    int32_t radius = arrival_radius(d);
    int32_t p[3];
    waypoint_point(d, p);
    if (d->flags & DF_EVADING) air_evade(d, p);
    bool arrived = air_fly_to_point(d, p, manoeuvre_table[5 + kind], radius);
    // While it evades, a ship steers for a displaced point, and reaching that must not advance its
    // route.
    if (d->dead || (d->flags & DF_EVADING) || !arrived) return;
    if (task_type_of(d) == 12 && w->next && w->next->type == WP_TARGET)
        war_pick_target_at_waypoint(d);
    if (w->next) {
        d->start_time = global_time + w->wait;
        d->current_waypoint = w->next;
    } else if (d->first_waypoint && d->first_waypoint->speed) {
        d->current_waypoint = d->first_waypoint;
    } else {
        d->speed = 0;
    }
}

/*
 * Runs foot soldiers, stretcher parties and gun emplacements. human_setup gives a drone its
 * human_body; after that human_update is called on the head of a group and walks its followers, so
 * orders, movement and animation advance together. For a soldier, an action (what the group wants)
 * drives a body state (what the figure is doing), and the body state drives the animation time.
 * Waypoints, enemy sightings and vehicle notices change the action, mostly through the point man,
 * who passes it to the whole group. Posing is deferred: updates raise HB_POSE_CHANGED and the draw
 * callback applies the pose.
 */
#include "game/drone/human.h"

#include <cstdlib>
#include <cstring>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/warmodel/war.h"
#include "game/core/forces.h"
#include "game/models/convert.h"
#include "game/weapons/damage.h"
#include "game/weapons/drweapon.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"
#include "library/system/memory.h"

// Picks which of eight death animations the next killed soldier plays; it runs 0 to 7 and wraps,
// so neighbouring deaths look different.
int32_t human_casualty_counter = 0;
int32_t user_passengers = 0;

namespace {
constexpr const char* SOURCE = "\\source\\drone\\human";
// One degree as a binary angle, 2^32 / 360 rounded. Multiples must stay below 180 to fit int32_t:
// 90 * DEG is 1073741850, but 180 * DEG would overflow.
constexpr int32_t DEG = 11930465;
// Closer than this to the destination counts as there, though move() also waits for the stride to
// end.
constexpr int32_t STRIDE_ARRIVAL = 0x500;
constexpr int32_t COVER_RANGE = 0x3200;
// Ground speeds. SLOWEST is also the floor while braking, so a soldier still creeps up to his
// destination instead of stalling short of it. FRONT_BEARER_MOST is 1728, just under the 1771 at
// which move() changes from a walk to a faster gait.
constexpr int32_t SLOWEST = 0x1B0, FASTEST = 0x17A0, FRONT_BEARER_MOST = 0x6C0;

human_body* body_of(const drone* d) {
    return d ? static_cast<human_body*>(d->body) : nullptr;
}
// Casualties and gun emplacements also have a human_body, so having a body is not enough; the kind
// decides.
bool is_soldier(const drone* d) {
    const human_body* b = body_of(d);
    return b && b->kind == HUMAN_SOLDIER;
}
// The slot shares the flags word with the state bits. It is 0 for a leader, since human_setup
// clears the body and human_join_group writes it for members alone.
int32_t slot_of(const human_body* b) {
    return static_cast<int32_t>(b->flags & HB_SLOT_MASK);
}
int32_t family_of(const drone* d) {
    return human_family(d->inst.object);
}
// The object type must belong to one of the three families: any other ends in the fatal error of
// human_family_animation.
int32_t anim(const drone* d, int32_t plain, int32_t r_variant, int32_t s_variant) {
    return human_family_animation(d->inst.object, plain, r_variant, s_variant);
}

void pose_changed(human_body* b) {
    b->flags |= HB_POSE_CHANGED;
}

// The three drivers of the animation time.
int32_t drive_by_step(drone* d) {
    // Plays at a fixed rate, 1000 units of animation time per unit of frame_step. The result 2
    // tells the caller that the animation has come to its end in this step, 1 that it is still
    // running.
    human_body* b = body_of(d);
    pose_changed(b);
    return manmanip_cycle_time(b->animation, static_cast<int32_t>(frame_step * 1000),
                               &b->animation_time)
               ? 2
               : 1;
}
// Ties the animation to the ground covered, so that the feet do not slide. With a speed of 256, a
// stride of 300 and a frame_step of 1, the step is 256 * 300 * 1000 / (300 * 256) = 1000. A stride
// of zero or less is taken as 1 to keep the division valid.
int32_t drive_by_distance(drone* d) {
    human_body* b = body_of(d);
    pose_changed(b);
    const movement_file& f = movement_files[b->animation];
    int32_t stride = f.stride > 0 ? f.stride : 1;
    double delta = static_cast<double>(d->speed) * frame_step * 25 * 12 * 1000 / (stride * 256.0);
    return manmanip_cycle_time(b->animation, static_cast<int32_t>(delta), &b->animation_time)
               ? 2
               : 1;
}
void drive_to_end(drone* d) {
    human_body* b = body_of(d);
    pose_changed(b);
    manmanip_cycle_time(b->animation, 10000, &b->animation_time);
}

// Starts an animation from its first frame. Code that must keep the phase, such as the change of
// gait in move(), writes the animation field directly instead.
void set_animation(drone* d, int32_t a) {
    human_body* b = body_of(d);
    b->animation = a;
    b->animation_time = 0;
    pose_changed(b);
}

// The common end of walks, postures and fidgets. Much of brain() acts just in BODY_REST, so a
// state that never came back here would hold up the next order.
void rest(drone* d) {
    human_body* b = body_of(d);
    b->body_state = BODY_REST;
    set_animation(d, human_default_animation(d->inst.object));
    d->speed = 0;
}

// The group: the leader first, then its followers in turn.
drone* next_follower(const drone* leader, const drone* d) {
    if (d == leader) {
        if (leader->members) return leader->members;
    } else if (d->leader == leader) {
        return d->next;
    }
    for (drone* n = d->next; n; n = n->next) {
        if (n->drone_class != CLASS_HUMAN) return nullptr;
        const human_body* b = body_of(n);
        if (!b || b->leader == n) return nullptr;
        return n;
    }
    return nullptr;
}

// Calls fn for the soldiers of the group, dead ones included. The walk ends after the rear bearer,
// since a stretcher party has no further soldier to command.
template <class Fn>
void for_group(drone* leader, Fn&& fn) {
    for (drone* d = leader; d; d = next_follower(leader, d)) {
        if (is_soldier(d)) fn(d);
        if (body_of(d) && (body_of(d)->flags & HB_REAR_BEARER)) break;
    }
}

// Returns the group's original leader even after the point has passed to someone else: the route,
// the formation and the waiting time stay stored there. A drone without a leader stands for
// itself.
drone* leader_of(drone* d) {
    human_body* b = body_of(d);
    return b && b->leader ? b->leader : d;
}

// A casualty group's rear bearer and casualty: its soldier member and its stretcher, whatever
// the order the member list holds them in.
drone* rear_bearer_of(const drone* front) {
    for (drone* m = front->members; m; m = m->next)
        if (m->inst.object != 1013 && m->drone_class == CLASS_HUMAN) return m;
    return nullptr;
}
drone* casualty_of(const drone* front) {
    for (drone* m = front->members; m; m = m->next)
        if (m->inst.object == 1013) return m;
    return nullptr;
}

// The subtraction is done unsigned so that a wrap between far-apart coordinates is well defined.
// On the very spot there is no direction to compute, and the present heading is kept.
binary_angle bearing_to(const drone* d, int32_t x, int32_t y) {
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(d->vp.x));
    int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(d->vp.y));
    return (dx || dy) ? fix_atan2(dx, dy) : d->heading;
}

// A point offset (right, along) from (x, y), turned to the bearing b.
void turned(int32_t x, int32_t y, int32_t right, int32_t along, binary_angle b, int32_t out[3]) {
    int32_t c = fix_cos(b), s = fix_sin(b);
    out[0] = x + mul31(right, c) + mul31(along, s);
    out[1] = y - mul31(right, s) + mul31(along, c);
    out[2] = 0;
}

// Formation 0 means no formation. That case, and a slot outside the table, yields an entry of
// zeros, which sends the soldier to the waypoint itself. The reference is to static or table data,
// so callers may hold it.
const formation_entry& slot_entry(const drone* leader, int32_t slot) {
    static const formation_entry none{};
    if (!leader->formation) return none;
    const formation& f = formation_table[leader->formation];
    return slot >= 0 && slot < f.count && slot < 16 ? f.entries[slot] : none;
}

void start_walking(drone* d) {
    human_body* b = body_of(d);
    b->body_state = BODY_MOVING;
    set_animation(d, anim(d, ANIM_WALK, 12, 18));
    // Starting from SLOWEST rather than 0 matters because the walk animation advances with speed,
    // and a stride must complete before move() can arrive.
    d->speed = SLOWEST;
}

// Sets the destination for the leader's current waypoint once, at the start of the leg; it is not
// updated on the way. Without a waypoint, or with a waypoint speed of 0, the soldier stays as he
// is.
void start_path(drone* d) {
    human_body* b = body_of(d);
    drone* leader = leader_of(d);
    const waypoint* w = leader->current_waypoint;
    if (!w || w->speed == 0) return;
    binary_angle br = bearing_to(d, w->x, w->y);
    if (b->flags & HB_POINT_MAN) {
        b->dest[0] = w->x, b->dest[1] = w->y, b->dest[2] = 0;
    } else {
        // Followers aim beside the waypoint, with their formation offset turned to their own line
        // of approach, so the formation arrives facing the way it marched.
        const formation_entry& e = slot_entry(leader, slot_of(b));
        turned(w->x, w->y, e.dx, e.dy, br, b->dest);
    }
    b->move_mode = MOVE_PATH;
    b->wanted_speed = w->speed;
    start_walking(d);
}

// Stores the order. ACT_CONTACT alone also needs a new destination: a place past the waypoint
// where the group spreads out. Without a waypoint the action changes but the destination and
// HB_AT_COVER stay as they were.
void set_action(drone* d, int32_t action) {
    human_body* b = body_of(d);
    b->action = action;
    if (action != ACT_CONTACT) return;
    drone* leader = leader_of(d);
    const waypoint* w = leader->current_waypoint;
    if (!w) return;
    binary_angle br = bearing_to(d, w->x, w->y);
    int32_t right = 0, along = COVER_RANGE;
    if (!(b->flags & HB_POINT_MAN)) {
        const formation_entry& e = slot_entry(leader, slot_of(b));
        right = e.dx * 4;
        // The formation is stretched four times and pushed COVER_RANGE beyond the waypoint. An
        // entry with dx 0x100 and dy -0x200 gives right 0x400 and along -0x800 + 0x3200 = 0x2A00.
        along = e.dy * 4 + COVER_RANGE;
    }
    turned(w->x, w->y, right, along, br, b->dest);
    b->move_mode = MOVE_COVER;
    b->wanted_speed = 0x1440;
    // Must be cleared for the new run, or brain() would take the soldier to be in place already
    // and let him take a firing posture where he stands.
    b->flags &= ~HB_AT_COVER;
}

void group_action(drone* leader, int32_t action) {
    for_group(leader, [&](drone* s) { set_action(s, action); });
}

// The route is a loop: after the last waypoint comes the first. The order to advance goes out even
// when there is no route, in which case start_path leaves the soldiers where they are.
void next_waypoint(drone* leader) {
    waypoint* w = leader->current_waypoint;
    if (w) leader->current_waypoint = w->next ? w->next : leader->first_waypoint;
    group_action(leader, ACT_ADVANCE);
}

bool leader_waited(const drone* d) {
    // The cast only lets the const drone go through leader_of, which changes nothing. The time
    // compared is the leader's, so a point man who took over still honours the same wait.
    return global_time >= body_of(leader_of(const_cast<drone*>(d)))->wait_until;
}

// Plays an idle movement when the soldier is at rest and his pause is over. The front bearer is
// left out, as the rear one copies his animation and the stretcher hangs between them.
void fidget(drone* d) {
    human_body* b = body_of(d);
    if (b->body_state != BODY_REST || global_time < b->hold_until) return;
    if (b->flags & HB_FRONT_BEARER) return;
    static const int32_t PLAIN[6] = {56, 59, 62, 65, 68, 71};
    uint32_t n = (b->flags & HB_FIDGET_MASK) >> HB_FIDGET_SHIFT;
    int32_t a = PLAIN[n % 6];
    // The idle animations come in threes, one per family: index 2 gives 62, 63 or 64.
    set_animation(d, anim(d, a, a + 1, a + 2));
    b->body_state = BODY_FIDGET;
    b->flags = (b->flags & ~HB_FIDGET_MASK) | (((n + 1) % 6) << HB_FIDGET_SHIFT);
    // The pause grows with the slot so that the group does not move in unison: slot 0 waits 4000
    // ticks, slot 3 waits 4600.
    b->hold_until = global_time + (slot_of(b) + 20) * 200;
}

// Only reports whether an enemy is near; unlike find_target it leaves current_target alone. The
// side looked for is 2 for a drone of side 1, and 1 for the rest.
target_handle* find_enemy(drone* d, bool air, int32_t range) {
    int32_t side = drone_side(d) == 1 ? 2 : 1;
    const int32_t at[3] = {d->vp.x, d->vp.y, d->vp.z};
    return air ? war_find_air_target(at, side, 0, range) : war_find_ground_target(at, side, 0, range);
}

// The drone behind a target, or null if the target is not mobile, is gone, or its instance belongs
// to something other than a drone. The user_type check must come before the cast of owner.
drone* owner_of(const target_handle* t) {
    if (!t || t->kind != TARGET_MOBILE || target_object_gone(t)) return nullptr;
    auto* inst = static_cast<object_instance*>(t->object);
    return inst && inst->user_type == 1 ? static_cast<drone*>(inst->owner) : nullptr;
}

// Looks for a target at most every 40 ticks, in the order the soldier's weapon suits.
void find_target(drone* d) {
    human_body* b = body_of(d);
    if (!(b->flags & HB_ARMED) || global_time < d->flare_time) return;
    // flare_time serves here as the time of the next search. gun_update sets it to 0 to force a
    // search at once.
    d->flare_time = global_time + 40;
    int32_t lo = d->air_range_min, hi = d->air_range_max;
    // A drone without a loadout's reach keeps what it was given.
    if (d->current_target && hi > 0) {
        int32_t x = 0, y = 0, z = 0;
        target_get_position(d->current_target, &x, &y, &z);
        int32_t dist = approx_dist2d(x - d->vp.x, y - d->vp.y);
        if (dist < lo || dist > hi) war_clear_target(d);
    }
    if (d->current_target) return;
    int32_t type = d->inst.object;
    int32_t order = 0;  // 0 never, 1 air then ground, 2 ground then air, 3 air only
    if (type == 852 || type == 917 || type == 920 || type == 966 || type == 988) order = 1;
    if (type == 916 || type == 919 || type == 987) order = 2;
    if (type == 918 || type == 921 || type == 989) order = 3;
    // Types outside the three lists never pick a target by themselves.
    if (!order) return;
    int32_t side = drone_side(d) == 1 ? 2 : 1;
    const int32_t at[3] = {d->vp.x, d->vp.y, d->vp.z};
    target_handle* t = nullptr;
    if (order != 2) t = war_find_air_target(at, side, lo, hi);
    if (!t && order != 3) t = war_find_ground_target(at, side, lo, hi);
    if (!t && order == 2) t = war_find_air_target(at, side, lo, hi);
    if (!t) return;
    d->current_target = t;
    // The victim is told as soon as it is targeted, before a shot; drone_fired_upon follows from
    // fire().
    if (drone* victim = owner_of(t)) drone_warn_threats(victim, &d->own_handle);
}

// Shoots once if nothing forbids it. The early returns leave the target in place, so the next call
// tries again; just a blocked shot gives the target up.
void fire(drone* d) {
    human_body* b = body_of(d);
    target_handle* t = d->current_target;
    int32_t w = drone_choose_weapon(d);
    if (!t || w <= 0 || w >= WEAPON_TYPES || d->weapon_slot >= 5) return;
    drone_slot& slot = d->slots[d->weapon_slot];
    if (global_time < slot.next_fire) return;
    const weapon_info& wi = weapon_table[w];
    if (wi.guidance == GUIDE_INFRARED && (weather_condition == 2 || weather_condition == 3)) return;
    if (slot.rounds == 0) {
        // Out of rounds the soldier counts as unarmed, which stops find_target and take_posture
        // for him from then on.
        b->flags &= ~HB_ARMED;
        return;
    }
    // Without WFLAG_SALVO a weapon waits until its last round is finished, which a type of 0
    // marks.
    if (!(wi.flags & WFLAG_SALVO) && d->fired_round && d->fired_round->type != 0) return;
    drone_shot shot = drone_fire_weapon(&d->own_handle, t, w, d);
    if (shot.result == SHOT_BLOCKED) {
        war_clear_target(d);
        return;
    }
    if (shot.result != SHOT_FIRED) return;
    d->fired_round = shot.round;
    if ((w == 45 || w == 46) && !(b->flags & HB_DISPLAY_MASK) && b->weapon && b->weapon_slot >= 0) {
        b->weapon->subs[b->weapon_slot] = b->weapon_shown;
        // Shows the weapon briefly. brain() counts the field down before the body acts, so a 2 set
        // now becomes 1 in the next update, and in the one after it reaches 0 and the weapon is
        // hidden again.
        b->flags |= 2u << HB_DISPLAY_SHIFT;
    }
    if (slot.rounds != UNLIMITED_ROUNDS) slot.rounds--;
    // The reload time is taken from the count after this shot, because human_reload_time finds the
    // end of a burst from the rounds left. After the last round no time is set; the next attempt
    // disarms the soldier instead.
    if (slot.rounds != 0) slot.next_fire = global_time + human_reload_time(w, slot.rounds);
    if (drone* victim = owner_of(t)) drone_fired_upon(victim, &d->own_handle);
}

// Turns toward the target's lead point; true when both the heading and the elevation (kept as
// the animation time, 0 level .. limit straight up) reached it this step.
bool aim(drone* d, binary_angle& heading, int32_t& elevation, int32_t divisor, int32_t limit,
         int32_t elevation_rate) {
    target_handle* t = d->current_target;
    if (!t) return false;
    int32_t dir[3] = {0, 0, 0};
    target_get_direction(t, dir);
    int32_t x = 0, y = 0, z = 0;
    target_get_position(t, &x, &y, &z);
    int32_t w = drone_choose_weapon(d);
    // Without a valid weapon the launch speed is 0; the lead point is still asked for, so the
    // shooter can turn while he has nothing to fire.
    int32_t speed = w > 0 && w < WEAPON_TYPES ? weapon_table[w].launch_speed : 0;
    vector3 shooter{d->vp.x, d->vp.y, d->vp.z}, at{x, y, z}, heading_of{dir[0], dir[1], dir[2]}, lead;
    compute_intercept_point(shooter, speed, at, heading_of, target_get_speed(t), -1, lead);
    // Differences are taken in double, since two int32_t coordinates may lie further apart than
    // int32_t can hold; they are saturated before the fixed-point calls.
    double vx = double(lead.x) - d->vp.x, vy = double(lead.y) - d->vp.y, vz = double(lead.z) - d->vp.z;
    double len = __builtin_sqrt(vx * vx + vy * vy + vz * vz);
    if (len <= 0) return false;
    binary_angle want = fix_atan2(saturate_int32(vx), saturate_int32(vy));
    // Read as signed, the wrapped difference gives the shorter way round: from 350 to 10 degrees
    // it is +20, not -340.
    int32_t off = static_cast<int32_t>(want - heading);
    int32_t most = mul31(90 * DEG, delta_time);
    // Widened to 64 bits because the absolute value of the lowest int32_t, a target exactly
    // behind, does not fit in 32.
    bool heading_there = std::abs(static_cast<int64_t>(off)) <= most;
    heading += static_cast<binary_angle>(heading_there ? off : off > 0 ? most : -most);
    int32_t up = static_cast<int32_t>(fix_asin(saturate_int32(vz / len * 2147483647.0)));
    // Converts the angle to animation time. For a soldier 90 degrees is 2^30 / 0x1A36E, about
    // 10000, his limit. For the gun's 0x83126 it would be 2000, so the limit of 1000 is reached at
    // 45 degrees. Targets below the shooter clamp to 0, level.
    int32_t e = up / divisor;
    e = e < 0 ? 0 : e > limit ? limit : e;
    int32_t step = mul31(elevation_rate, delta_time);
    bool elevation_there = std::abs(e - elevation) <= step;
    elevation += elevation_there ? e - elevation : e > elevation ? step : -step;
    return heading_there && elevation_there;
}

// Holding a firing posture: searching, aiming and firing.
void hold_fire(drone* d) {
    human_body* b = body_of(d);
    find_target(d);
    if (!d->current_target) return;
    bool ready = aim(d, d->heading, b->animation_time, 0x1A36E, 10000, 10000);
    matrix_from_angles(d->heading, 0, 0, d->vp.m);
    pose_changed(b);
    if (ready) fire(d);
}

// Begins the sequence that body_update carries on: into the posture, hold and fire, out of it,
// rest. It needs a weapon with rounds and a target; otherwise the soldier stays at rest.
void take_posture(drone* d) {
    human_body* b = body_of(d);
    find_target(d);
    if (!(b->flags & HB_ARMED) || !d->current_target) return;
    // Family 2 always stands; the others kneel or stand at random.
    bool kneel = family_of(d) != 2 && (lib_rand() & 1);
    b->body_state = kneel ? BODY_INTO_KNEEL : BODY_INTO_STAND;
    set_animation(d, kneel ? anim(d, ANIM_IKNEEL, 34, 43) : anim(d, ANIM_ISHOOT, 40, 43));
}

// Stands at the rear of the front bearer, the casualty between them.
void place_bearers(drone* front) {
    drone* rear = rear_bearer_of(front);
    if (!rear) return;
    drone* casualty = casualty_of(front);
    const int32_t* m = front->vp.m.m;
    auto behind = [&](drone* x, int32_t back, int32_t up) {
        if (!x) return;
        movement_move_to(x, front->vp.x - mul31(back, m[3]), front->vp.y - mul31(back, m[4]),
                         front->vp.z + up);
        x->heading = front->heading;
        matrix_from_angles(x->heading, 0, 0, x->vp.m);
    };
    behind(rear, 0x800, 0);
    behind(casualty, 0x400, 0x24C);
    // The rear bearer copies animation and time so that both walk in step. A dead one is left out,
    // or his fall would be overwritten.
    if (human_body* rb = body_of(rear); rb && !rear->dead) {
        human_body* fb = body_of(front);
        rb->animation = fb->animation;
        rb->animation_time = fb->animation_time;
        pose_changed(rb);
    }
}

// DF_ABOARD makes brain() skip the soldier until human_vehicle_notify clears it, and the unlinking
// takes his figure off the map. The passenger count and the pick-up score concern the player's
// aircraft alone.
void board(drone* d, drone* vehicle) {
    d->flags |= DF_ABOARD;
    body_of(d)->action = ACT_ABOARD;
    if (d->inst.tile_slot) mobobj_unlink(&d->inst);
    if (vehicle == user_drone) {
        user_passengers_add();
        people_picked_up++;
    }
}

// The walk: toward the destination, stopping only at a stride's end.
void move(drone* d) {
    human_body* b = body_of(d);
    drone* v = b->attached;
    if ((b->move_mode == MOVE_TO_VEHICLE || b->move_mode == MOVE_INTO_VEHICLE) && v) {
        bool notified = b->flags & HB_NOTIFIED;
        if (v != user_drone || notified) {
            // The notice is used up by each step, so the player's aircraft has to keep notifying
            // for the soldier to go on toward it.
            b->flags &= ~HB_NOTIFIED;
            const int32_t* m = v->vp.m.m;
            // Along the vehicle the soldiers line up by slot: slot 0 at 0x700, slot 4 at 0x300.
            // For the last steps inside all make for the same point at 0x300.
            int32_t along = b->move_mode == MOVE_INTO_VEHICLE ? 0x300 : (4 - slot_of(b)) * 256 + 0x300;
            int32_t px = v->vp.x + mul31(along, m[3]), py = v->vp.y + mul31(along, m[4]);
            if (b->move_mode == MOVE_TO_VEHICLE) {
                // Two waiting points, one on either side of the vehicle; the nearer is taken, so
                // nobody has to cross to the far side.
                int32_t a[3] = {px + mul31(0x1800, m[0]), py + mul31(0x1800, m[1]), 0};
                int32_t c[3] = {px - mul31(0x1800, m[0]), py - mul31(0x1800, m[1]), 0};
                int64_t da = approx_dist2d(a[0] - d->vp.x, a[1] - d->vp.y);
                int64_t dc = approx_dist2d(c[0] - d->vp.x, c[1] - d->vp.y);
                std::memcpy(b->dest, da <= dc ? a : c, sizeof b->dest);
            } else {
                b->dest[0] = px, b->dest[1] = py, b->dest[2] = 0;
            }
        } else {
            // Toward the player's aircraft before it has landed: run ahead and wait.
            int32_t ahead = static_cast<int32_t>(3.0 * d->speed * 0.5924170616);
            b->dest[0] = d->vp.x + mul31(ahead, d->vp.m.m[3]);
            b->dest[1] = d->vp.y + mul31(ahead, d->vp.m.m[4]);
            b->dest[2] = 0;
            b->move_mode = MOVE_AHEAD;
        }
    }
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(b->dest[0]) - static_cast<uint32_t>(d->vp.x));
    int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(b->dest[1]) - static_cast<uint32_t>(d->vp.y));
    d->remaining = approx_dist2d(dx, dy);
    // HB_STRIDE_DONE comes from the previous step. A soldier in range but in mid-stride walks on
    // until the stride ends, so he does not freeze with a foot in the air.
    bool arrived = d->remaining < STRIDE_ARRIVAL && (b->flags & HB_STRIDE_DONE);
    if (!arrived) {
        binary_angle want = (dx || dy) ? fix_atan2(dx, dy) : d->heading;
        int32_t off = static_cast<int32_t>(want - d->heading);
        // Within a degree he goes straight on, which keeps him from jittering about the line;
        // beyond it he turns at most 45 degrees a second.
        if (std::abs(off) > DEG) {
            int32_t most = mul31(45 * DEG, delta_time);
            d->heading += static_cast<binary_angle>(off > most ? most : off < -most ? -most : off);
        }
        int32_t vx = mul31(d->speed, fix_sin(d->heading)), vy = mul31(d->speed, fix_cos(d->heading));
        movement_move_by(d, mul31(vx, delta_time), mul31(vy, delta_time), 0);
        matrix_from_angles(d->heading, 0, 0, d->vp.m);
        pose_changed(b);
    }
    // Speed: braking into the destination, gaining at most 0x510 a second.
    int32_t v_brake = static_cast<int32_t>(d->remaining / 3 * 1.688);
    if (b->flags & HB_FRONT_BEARER) v_brake = v_brake < FRONT_BEARER_MOST ? v_brake : FRONT_BEARER_MOST;
    // While there is room, the speed moves toward the wanted one, up or down. Otherwise it follows
    // v_brake. The last steps into a vehicle do not brake at all.
    if (v_brake > d->speed || b->move_mode == MOVE_INTO_VEHICLE) {
        int32_t gain = mul31(0x510, delta_time);
        int32_t diff = b->wanted_speed - d->speed;
        d->speed += diff > gain ? gain : diff < -gain ? -gain : diff;
    } else {
        d->speed = v_brake > SLOWEST ? v_brake : SLOWEST;
    }
    d->speed = d->speed < 0 ? 0 : d->speed > FASTEST ? FASTEST : d->speed;
    // The walk's animation follows the ground covered; a completed stride picks the next gait.
    if (drive_by_distance(d) == 2) {
        // The gait changes just here, at a stride's end, so one walk cycle passes into the next
        // without a jump. The animation time is left as the driver set it.
        b->flags |= HB_STRIDE_DONE;
        int32_t a;
        if (b->move_mode == MOVE_INTO_VEHICLE && v &&
            approx_dist2d(v->vp.x - d->vp.x, v->vp.y - d->vp.y) < 0xF00)
            a = ANIM_GET_IN;
        else if (d->speed >= 0x1440)
            a = anim(d, ANIM_RUN, 16, 22);
        else if (d->speed >= 4018)
            a = anim(d, ANIM_JOG_RUN, 15, 21);
        else if (d->speed >= 2851)
            a = anim(d, ANIM_JOG, 14, 20);
        else if (d->speed >= 1771)
            a = anim(d, ANIM_WALK_JOG, 13, 19);
        else
            a = anim(d, ANIM_WALK, 12, 18);
        b->animation = a;
    } else {
        b->flags &= ~HB_STRIDE_DONE;
    }
    if (!arrived) return;
    // Must come before the switch: it sets BODY_REST, and some cases put the soldier in motion
    // again.
    rest(d);
    switch (b->move_mode) {
        case MOVE_PATH:
            // The point man alone reports the waypoint, so the group gets its next order once.
            if (b->flags & HB_POINT_MAN) human_reached_waypoint(d);
            break;
        case MOVE_COVER:
            b->flags |= HB_AT_COVER;
            // The point man gives the group 1000 ticks in cover before brain() lets it advance
            // again.
            if (b->flags & HB_POINT_MAN) b->next_check = global_time + 1000;
            break;
        case MOVE_TO_VEHICLE:
            b->move_mode = MOVE_INTO_VEHICLE;
            b->wanted_speed = 0x870;
            // Undoes the rest just taken: boarding goes on in a second leg, whose destination the
            // next step works out from the vehicle.
            b->body_state = BODY_MOVING;
            break;
        case MOVE_INTO_VEHICLE:
            board(d, v);
            // The front bearer takes the rear one and the casualty with him, since neither walks
            // by himself. In the player's aircraft the party therefore counts as three.
            if (b->flags & HB_FRONT_BEARER) {
                if (drone* rear = rear_bearer_of(d)) board(rear, v);
                if (drone* casualty = casualty_of(d)) board(casualty, v);
            }
            break;
        case MOVE_CLEAR:
            start_path(d);
            break;
        case MOVE_AHEAD:
            b->action = ACT_WAIT_PICKUP;
            break;
    }
}

// Advances the state the body is in. A firing posture runs INTO, HOLD for at least 1000 ticks,
// OUT, then rest; a fidget goes straight to rest. BODY_REST itself needs no work here.
void body_update(drone* d) {
    human_body* b = body_of(d);
    switch (b->body_state) {
        case BODY_INTO_STAND:
        case BODY_INTO_KNEEL:
            if (drive_by_step(d) == 2) {
                bool kneel = b->body_state == BODY_INTO_KNEEL;
                b->hold_until = global_time + 1000;
                // The new animation starts at time 0, which in the held posture means a level
                // weapon, so aiming begins from there.
                set_animation(d, kneel ? anim(d, ANIM_KNEELUP, 35, 44) : anim(d, ANIM_SHOOTUP, 41, 44));
                b->body_state = kneel ? BODY_HOLD_KNEEL : BODY_HOLD_STAND;
            }
            break;
        case BODY_HOLD_STAND:
        case BODY_HOLD_KNEEL:
            hold_fire(d);
            if (global_time >= b->hold_until) {
                bool kneel = b->body_state == BODY_HOLD_KNEEL;
                set_animation(d, kneel ? anim(d, ANIM_OKNEEL, 36, 45) : anim(d, ANIM_OSHOOT, 42, 45));
                b->body_state = kneel ? BODY_OUT_KNEEL : BODY_OUT_STAND;
            }
            break;
        case BODY_OUT_STAND:
        case BODY_OUT_KNEEL:
        case BODY_FIDGET:
            if (drive_by_step(d) == 2) rest(d);
            break;
        case BODY_MOVING:
            move(d);
            break;
        case BODY_DYING:
            if (drive_by_step(d) == 2) b->flags |= HB_DEATH_DONE;
            break;
        default:
            break;
    }
}

// A soldier's decisions for one step: first-time preparation, then the action, which may change
// the body state, and last the body itself.
void brain(drone* d) {
    human_body* b = body_of(d);
    if (b->flags & HB_DEATH_DONE) return;
    if (!(b->flags & HB_INITIALISED)) {
        movement_move_to(d, d->vp.x, d->vp.y, 0);
        b->flags = (b->flags & ~(3u << HB_SIDE_SHIFT)) |
                   ((drone_side(d) == 1 ? 2u : 1u) << HB_SIDE_SHIFT);
        // A stretcher party is recognised by a formation of three with both a rear bearer and a
        // casualty. This waits for the first update because the members join after human_setup has
        // run for the leader.
        if (b->leader == d && d->formation && formation_table[d->formation].count == 3 &&
            rear_bearer_of(d) && casualty_of(d)) {
            b->flags |= HB_FRONT_BEARER;
            if (human_body* rb = body_of(rear_bearer_of(d))) rb->flags |= HB_REAR_BEARER;
        }
        if (b->leader == d && d->first_waypoint) {
            d->current_waypoint = d->first_waypoint;
            b->wait_until = global_time + d->first_waypoint->wait;
        }
        b->hold_until = global_time + (slot_of(b) + 20) * 200;
        // The first idle movement depends on the slot, so that neighbours begin with different
        // ones.
        b->flags = (b->flags & ~HB_FIDGET_MASK) |
                   (static_cast<uint32_t>(slot_of(b) % 6) << HB_FIDGET_SHIFT);
        b->flags |= HB_INITIALISED;
    }
    if (d->flags & DF_ABOARD) return;
    // The front bearer moves and poses the rear one in place_bearers. On his own the rear bearer
    // just plays his death to its end.
    if (b->flags & HB_REAR_BEARER) {
        if (d->dead) {
            if (drive_by_step(d) == 2) b->flags |= HB_DEATH_DONE;
        }
        return;
    }
    if (b->flags & HB_DISPLAY_MASK) {
        b->flags -= 1u << HB_DISPLAY_SHIFT;
        if (!(b->flags & HB_DISPLAY_MASK) && b->weapon && b->weapon_slot >= 0)
            b->weapon->subs[b->weapon_slot] = nullptr;
    }
    int32_t state_before = b->body_state;
    bool point = b->flags & HB_POINT_MAN;
    drone* leader = leader_of(d);
    switch (b->action) {
        case ACT_FOLLOW:
        case ACT_WAIT_BOARD:
            // With the leader's wait over, the point man sends the group on. HB_BOARDING holds it
            // at a pick-up waypoint for as long as no vehicle has come.
            if (point && leader_waited(d) && !(b->flags & HB_BOARDING))
                next_waypoint(leader);
            else
                fidget(d);
            break;
        case ACT_ADVANCE:
            // The point man looks out for the whole group, at most once in 2000 ticks and twice as
            // far for aircraft (0x138800) as for ground targets (0x9C400). The front bearer does
            // not look, so a stretcher party keeps to its route.
            if (point && global_time >= b->next_check && !(b->flags & HB_FRONT_BEARER)) {
                target_handle* enemy = find_enemy(d, true, 0x138800);
                if (!enemy) enemy = find_enemy(d, false, 0x9C400);
                if (enemy)
                    group_action(leader, ACT_CONTACT);
                else
                    b->next_check = global_time + 2000;
            }
            if (state_before == BODY_REST) start_path(d);
            break;
        case ACT_CONTACT:
            if (!(b->flags & HB_AT_COVER)) {
                if (b->body_state == BODY_REST || b->body_state == BODY_MOVING) {
                    if (b->body_state == BODY_REST) start_walking(d);
                }
            } else if (b->body_state == BODY_REST) {
                // When the point man's time in cover is over he orders the advance, and the next
                // search is put off by 2000 ticks so that the same enemy does not send the group
                // straight back to cover.
                if (point && global_time >= b->next_check) {
                    group_action(leader, ACT_ADVANCE);
                    b->next_check = global_time + 2000;
                } else {
                    take_posture(d);
                }
            }
            break;
        case ACT_GUARD:
            if (point && leader_waited(d))
                next_waypoint(leader);
            else if (b->body_state == BODY_REST && (find_target(d), d->current_target))
                take_posture(d);
            else
                fidget(d);
            break;
        case ACT_LEAVE:
            // hold_until was spread by slot in human_vehicle_notify, so the soldiers get out one
            // after another.
            if (global_time >= b->hold_until && b->attached) {
                drone* v = b->attached;
                const int32_t* m = v->vp.m.m;
                // Even slots leave on one side of the vehicle, odd ones on the other, each turned
                // a quarter circle away from its heading.
                int32_t sign = slot_of(b) % 2 == 0 ? 1 : -1;
                movement_move_to(d, v->vp.x + sign * mul31(0x200, m[0]) + mul31(0x300, m[3]),
                                 v->vp.y + sign * mul31(0x200, m[1]) + mul31(0x300, m[4]), 0);
                d->heading = v->heading + static_cast<binary_angle>(sign * 0x40000000);
                matrix_from_angles(d->heading, 0, 0, d->vp.m);
                // board() unlinked the figure. It goes back on the map after the move, at the
                // place where he steps out.
                if (!d->inst.tile_slot) mobobj_link(&d->inst);
                int32_t along = (4 - slot_of(b)) * 256 + 0x300;
                b->dest[0] = v->vp.x + sign * mul31(0x1800, m[0]) + mul31(along, m[3]);
                b->dest[1] = v->vp.y + sign * mul31(0x1800, m[1]) + mul31(along, m[4]);
                b->dest[2] = 0;
                b->action = ACT_ADVANCE;
                // He first runs clear of the vehicle; on arrival MOVE_CLEAR takes up the route.
                // BODY_MOVING below keeps ACT_ADVANCE from starting it sooner.
                b->move_mode = MOVE_CLEAR;
                b->wanted_speed = d->speed = 0xA20;
                set_animation(d, ANIM_GET_OUT);
                b->body_state = BODY_MOVING;
            }
            break;
        case ACT_BOARD:
            if (b->body_state == BODY_REST) start_walking(d);
            break;
        case ACT_WAIT_PICKUP:
            if (b->body_state == BODY_REST && global_time >= b->hold_until &&
                !(b->flags & HB_FRONT_BEARER)) {
                set_animation(d, anim(d, ANIM_WAVE, 54, 55));
                // The wave borrows the fidget state, which plays an animation through once and
                // returns to rest. Slot 0 may wave again after 800 ticks, slot 3 after 1400.
                b->body_state = BODY_FIDGET;
                b->hold_until = global_time + (slot_of(b) + 4) * 200;
            }
            break;
        default:
            break;
    }
    body_update(d);
    if (b->flags & HB_FRONT_BEARER) place_bearers(d);
}

// The gun emplacement's crew stands behind the gun, facing its way.
void gun_update(drone* gun) {
    human_body* g = body_of(gun);
    drone* crew = gun->members;
    if (!crew || !body_of(crew)) return;
    human_body* c = body_of(crew);
    if (!(c->flags & HB_CREW)) {
        movement_move_to(crew, crew->vp.x, crew->vp.y, 0);
        // HB_CREW and attached let human_killed tell the gun that it has lost its crew.
        c->flags |= HB_CREW | HB_INITIALISED;
        c->attached = gun;
        crew->heading = gun->heading;
        set_animation(crew, gun->inst.object == 852 ? ANIM_DSHK : ANIM_HMG);
        g->next_check = global_time + (gun->current_waypoint ? gun->current_waypoint->wait : 0);
    }
    // Without its crew the gun neither searches nor fires. The crewman's fall is played from here,
    // until its end is marked by HB_GUN_DONE.
    if (g->flags & HB_CREW_LOST) {
        if (!(g->flags & HB_GUN_DONE) && drive_by_step(crew) == 2) g->flags |= HB_GUN_DONE;
        return;
    }
    // A target search at most every 1000 ticks; with one the gun swings after it.
    if (global_time >= g->next_check) {
        g->next_check = global_time + 1000;
        // Lifts the limit of 40 ticks inside find_target, as the gun keeps its own, longer
        // interval.
        gun->flare_time = 0;
        find_target(gun);
    }
    if (gun->current_target &&
        aim(gun, gun->heading, c->animation_time, 0x83126, 1000, 5000)) {
        fire(gun);
    }
    matrix_from_angles(gun->heading, 0, 0, gun->vp.m);
    const int32_t* m = gun->vp.m.m;
    movement_move_to(crew, gun->vp.x - mul31(0x400, m[3]), gun->vp.y - mul31(0x400, m[4]), 0);
    crew->heading = gun->heading;
    matrix_from_angles(crew->heading, 0, 0, crew->vp.m);
    pose_changed(c);
}
}  // namespace

// Groups the soldier types by which set of animations they use. The result -1 covers the rest, the
// gun types 852 and 966 and the casualty 1013 among them.
int32_t human_family(int32_t type) {
    switch (type) {
        case 640: case 743: case 916: case 919: case 984: case 987:
            return 0;
        case 917: case 918: case 920: case 921: case 989:
            return 1;
        case 988:
            return 2;
        default:
            return -1;
    }
}

int32_t human_family_animation(int32_t type, int32_t plain, int32_t r_variant, int32_t s_variant) {
    switch (human_family(type)) {
        case 0: return plain;
        case 1: return r_variant;
        case 2: return s_variant;
        default:
            fatal_error("Unknown", SOURCE, __LINE__);
            return plain;
    }
}

// Unlike human_family_animation this accepts any type, falling back to ANIM_DEFAULT where there is
// no family.
int32_t human_default_animation(int32_t type) {
    if (type == 852) return ANIM_DSHK;
    if (type == 966) return ANIM_HMG;
    int32_t f = human_family(type);
    return f == 1 ? 11 : f == 2 ? 17 : ANIM_DEFAULT;
}

// Applies a changed pose just before drawing, once per change. A figure too far away (lod_steps
// above 1) keeps its flag, so it is posed correctly as soon as it comes near.
void human_draw_callback(object_instance* inst, int32_t lod_steps) {
    if (!inst || inst->user_type != 1 || lod_steps > 1) return;
    auto* d = static_cast<drone*>(inst->owner);
    human_body* b = body_of(d);
    if (!b || b->kind != HUMAN_SOLDIER || !(b->flags & HB_POSE_CHANGED)) return;
    manmanip_apply(d);
    b->flags &= ~HB_POSE_CHANGED;
}

namespace {
constexpr int32_t HAND = 10;

// The figure's joints, depth first through its sub-instances; what hangs from the hand is the
// hand-held weapon.
void collect_joints(human_body* b, object_instance* inst, int32_t& n) {
    for (int32_t i = 0; inst->subs && i < inst->sub_count && n < HUMAN_JOINTS; i++) {
        object_instance* s = inst->subs[i];
        if (!s) continue;
        int32_t index = n++;
        b->joint[index] = s->local;
        if (index != HAND) {
            collect_joints(b, s, n);
            continue;
        }
        for (int32_t k = 0; s->subs && k < s->sub_count && !b->weapon; k++)
            if (s->subs[k]) b->weapon = s, b->weapon_slot = k, b->weapon_shown = s->subs[k];
    }
}
}  // namespace

// Gives the drone a fresh body, freeing an earlier one. Everyone begins as his own leader, and a
// soldier also as point man; human_join_group changes that for members.
void human_setup(drone* d) {
    if (d->body) mem_free(d->body, SOURCE, __LINE__);
    auto* b = static_cast<human_body*>(mem_alloc(sizeof(human_body), SOURCE, __LINE__));
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    d->body = b;
    b->leader = d;
    // The cleared body would otherwise name entry 0 as the weapon's; -1 means that none was found.
    b->weapon_slot = -1;
    int32_t type = d->inst.object;
    if (type == 1013) {
        b->kind = HUMAN_CASUALTY;
        return;
    }
    if (type == 852 || type == 966) {
        b->kind = HUMAN_GUN;
        b->flags = HB_ARMED;
        return;
    }
    b->kind = HUMAN_SOLDIER;
    int32_t n = 0;
    collect_joints(b, &d->inst, n);
    // Or the weapon is carried beside the figure, the next part after it.
    for (int32_t i = 1; !b->weapon && d->inst.subs && i < d->inst.sub_count; i++)
        if (d->inst.subs[i]) b->weapon = &d->inst, b->weapon_slot = i, b->weapon_shown = d->inst.subs[i];
    if (b->joint[0]) b->root_z = b->joint[0]->z;
    // These carry their weapon out of sight but for a moment after each shot.
    if ((type == 916 || type == 919 || type == 987) && b->weapon)
        b->weapon->subs[b->weapon_slot] = nullptr;
    if (type != 640 && type != 743 && type != 984) b->flags |= HB_ARMED;
    b->wait_until = b->hold_until = global_time;
    b->action = ACT_FOLLOW;
    b->body_state = BODY_REST;
    b->animation = human_default_animation(type);
    b->flags |= HB_POINT_MAN | HB_POSE_CHANGED;
}

int32_t human_reload_time(int32_t weapon, int32_t rounds_left) {
    if (weapon <= 0 || weapon >= WEAPON_TYPES) return 0;
    const weapon_info& w = weapon_table[weapon];
    int32_t t = w.reload;
    if (w.flags & WFLAG_BURST) {
        // Skill scales the burst: a length of 5 at 60 percent gives 3, so the long pause comes
        // with 9 or 6 rounds left and the short reload with 8 or 7. The minimum of 1 keeps the
        // remainder below valid.
        int32_t n = w.burst_length * forces_skill_percent() / 100;
        if (n < 1) n = 1;
        if (rounds_left % n == 0) t = w.burst_pause;
    }
    return t * forces_reload_percent() / 100;
}

// Restores the hidden weapon to its holder, making the figure's tree complete again. It does
// nothing if no weapon was found.
void human_put_back_weapon(drone* d) {
    human_body* b = body_of(d);
    if (b && b->weapon && b->weapon_slot >= 0 && b->weapon_slot < b->weapon->sub_count)
        b->weapon->subs[b->weapon_slot] = b->weapon_shown;
}

void human_reset() {
    human_casualty_counter = 0;
}

void human_group_without_members(drone* d) {
    if (human_body* b = body_of(d)) {
        b->leader = d;
        b->flags |= HB_POINT_MAN;
    }
}

void human_join_group(drone* member, drone* leader) {
    human_body* b = body_of(member);
    if (!b) return;
    // A member gives up the point he got in human_setup, so the group starts with one point man.
    b->flags &= ~HB_POINT_MAN;
    b->leader = leader;
    // Members are made newest first: the newest holds the highest template entry.
    int32_t k = 0;
    for (drone* m = leader->members; m; m = m->next) k++;
    // The slot is the length of the leader's list at this moment, so a later change to the list
    // does not renumber anyone.
    b->flags = (b->flags & ~HB_SLOT_MASK) | (static_cast<uint32_t>(k) & HB_SLOT_MASK);
}

// Call it on a gun or on the head of a group. The leader's brain runs first, so an order he gives
// reaches his followers in the same update. The casualty has no brain; place_bearers moves it.
void human_update(drone* d) {
    human_body* b = body_of(d);
    if (!b) return;
    if (b->kind == HUMAN_GUN) {
        gun_update(d);
        return;
    }
    if (b->kind != HUMAN_SOLDIER) return;
    for (drone* s = d; s; s = next_follower(d, s)) {
        human_body* sb = body_of(s);
        if (sb && sb->kind == HUMAN_SOLDIER) brain(s);
        if (sb && (sb->flags & HB_REAR_BEARER)) break;
    }
}

void human_reached_waypoint(drone* leader) {
    const waypoint* w = leader->current_waypoint;
    if (!w) return;
    // The wait starts on arrival, before the group gets its order, and leader_waited compares
    // against it.
    body_of(leader)->wait_until = global_time + w->wait;
    switch (w->type) {
        case 1: case 2: case 7: case 10: case 15:
            group_action(leader, ACT_FOLLOW);
            break;
        case 11: case 12: case 13:
            group_action(leader, ACT_GUARD);
            break;
        case 14:
            for_group(leader, [](drone* s) {
                // HB_BOARDING does two things: it keeps the group from moving on, and it makes
                // human_vehicle_notify treat a vehicle as a lift.
                body_of(s)->flags |= HB_BOARDING;
                set_action(s, ACT_WAIT_BOARD);
            });
            break;
        default:
            fatal_error("Leader reached NON-HUMAN waypoint! (%d)", SOURCE, __LINE__, w->type);
    }
}

// A vehicle calls this for a soldier it concerns. Those waiting to board start toward it, those
// riding get out, and others merely remember it in attached.
void human_vehicle_notify(drone* soldier, drone* vehicle) {
    human_body* b = body_of(soldier);
    if (!b || b->kind != HUMAN_SOLDIER) return;
    // Set before the early returns, because a soldier already boarding needs the repeated notice
    // to keep following the player's aircraft in move().
    b->flags |= HB_NOTIFIED;
    if (b->action == ACT_BOARD) return;
    if (approx_dist2d(vehicle->vp.x - soldier->vp.x, vehicle->vp.y - soldier->vp.y) >= 0x3E800)
        return;
    b->attached = vehicle;
    if (b->flags & HB_BOARDING) {
        b->action = ACT_BOARD;
        b->move_mode = MOVE_TO_VEHICLE;
        b->wanted_speed = 0x1440;
    } else if (b->flags & HB_RIDING) {
        // The exits are spaced 30 ticks apart: slot 0 leaves at once, slot 3 after 90.
        b->hold_until = global_time + slot_of(b) * 30;
        if (b->flags & HB_POINT_MAN) b->next_check = global_time + 1000;
        b->action = ACT_LEAVE;
        soldier->flags &= ~DF_ABOARD;
        b->flags &= ~HB_RIDING;
        if (vehicle == user_drone) {
            user_passengers_remove();
            people_set_down++;
        }
    }
}

// Death of any human drone. It ends the drone's activity, starts the fall, and passes the
// consequences on to a gun, a stretcher party or the group.
void human_killed(drone* d, int32_t code) {
    if (d->dead) return;
    human_body* b = body_of(d);
    if (!b) {
        drone_destroyed(d);
        return;
    }
    // Dead where it falls: the body stays in sight to play its fall.
    d->dead = 1;
    task* t = d->home_task;
    if (t && t->live > 0) t->live--;
    d->speed = 0;
    war_clear_target(d);
    if (b->kind == HUMAN_SOLDIER) {
        b->action = ACT_DEAD;
        b->body_state = BODY_DYING;
        // Relies on the eight death animations following ANIM_DIE_N in sequence, as the counter is
        // added to it.
        set_animation(d, ANIM_DIE_N + human_casualty_counter);
        human_casualty_counter = (human_casualty_counter + 1) % 8;
    }
    // With HB_ARTILLERY the fall is not played through: the animation time jumps ahead at once.
    if (b->flags & HB_ARTILLERY) drive_to_end(d);
    if ((b->flags & HB_CREW) && b->attached) {
        if (human_body* g = body_of(b->attached)) g->flags |= HB_CREW_LOST;
    }
    // A stretcher party dies as a whole: the loss of either bearer also destroys the casualty and
    // the other bearer, if he still lives.
    if (b->flags & HB_REAR_BEARER) {
        drone* front = b->leader;
        if (drone* casualty = front ? casualty_of(front) : nullptr)
            damage_destroy_mobile(&casualty->inst, code);
        if (front && !front->dead) damage_destroy_mobile(&front->inst, code);
    } else if (b->flags & HB_FRONT_BEARER) {
        if (drone* casualty = casualty_of(d)) damage_destroy_mobile(&casualty->inst, code);
        if (drone* rear = rear_bearer_of(d); rear && !rear->dead)
            damage_destroy_mobile(&rear->inst, code);
    } else if (b->flags & HB_POINT_MAN) {
        // The point passes to the next living follower, which leads the group on.
        for (drone* f = next_follower(d, d); f; f = next_follower(d, f)) {
            human_body* fb = body_of(f);
            if (!f->dead && fb && fb->kind == HUMAN_SOLDIER) {
                fb->flags |= HB_POINT_MAN;
                break;
            }
        }
    }
}

// Count and aircraft mass change together, so boarding should go through here rather than touch
// user_passengers directly.
void user_passengers_add() {
    user_passengers++;
    models_mass_add();
}

void user_passengers_remove() {
    // The count does not go below zero.
    if (user_passengers > 0) user_passengers--;
    models_mass_sub();
}

/*
 * Places the drones at their starting waypoints and then moves them along their paths each tick.
 * movement_start must run first: it sets each leader's position, heading, target waypoint and
 * distance left, and lines the members up around it. movement_update_all then hands each leader to
 * the code for its class; ground vehicles and trains are stepped here, while aircraft, ships and
 * soldiers have their own update routines. A ground step either uses up part of the remaining
 * distance or arrives, which turns the vehicle onto its next leg and decides whether its group
 * drives in formation or in column. Speed, heading, velocity and remaining describe one leg
 * together, so a change to one usually calls for working out the others again.
 */
#include "game/drone/movement.h"

#include "game/core/state.h"
#include "game/drone/airwater.h"
#include "game/drone/drone.h"
#include "game/drone/human.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/warmodel/war.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

namespace {
constexpr const char* SOURCE = "\\source\\drone\\movement";
constexpr const char* NO_TWO_WAYPOINTS = "Drone does not have two waypoints";

// Groups on these task types start with speed 0 and are passed over by movement_update_all, which
// repeats the same four numbers; the two lists must agree.
bool static_task(const drone* d) {
    int32_t t = d->home_task ? d->home_task->type : 0;
    return t == 10 || t == 11 || t == 16 || t == 20;
}

// Takes 64-bit differences because the square of a map distance does not fit in 32 bits.
int32_t horizontal(int64_t dx, int64_t dy) {
    return static_cast<int32_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
}

// Height is left out on purpose: remaining is counted along the ground, as the horizontal velocity
// is.
int32_t distance_to(const drone* d, const waypoint* w) {
    return horizontal(w->x - static_cast<int64_t>(d->vp.x), w->y - static_cast<int64_t>(d->vp.y));
}

// The x difference goes first, so heading 0 points along +y and a quarter turn along +x, matching
// the sine and cosine in set_velocity. The unsigned subtraction wraps instead of overflowing.
binary_angle bearing(int32_t fx, int32_t fy, int32_t tx, int32_t ty) {
    return fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(tx) - static_cast<uint32_t>(fx)),
                     static_cast<int32_t>(static_cast<uint32_t>(ty) - static_cast<uint32_t>(fy)));
}

// The horizontal parts take the full speed whatever the pitch, so the ground distance covered
// matches what is taken off remaining. Call it after any change of speed, heading or pitch.
void set_velocity(drone* d) {
    d->velocity[0] = mul31(d->speed, fix_sin(d->heading));
    d->velocity[1] = mul31(d->speed, fix_cos(d->heading));
    d->velocity[2] = mul31(d->speed, fix_sin(d->pitch));
}

void rebuild_matrix(drone* d) {
    matrix_from_angles(d->heading, d->pitch, d->roll, d->vp.m);
}

// The slot's offset turned by a heading: dx to the right, dy forward.
void slot_offset(const drone* d, int32_t k, binary_angle h, int32_t out[3]) {
    // The slot number is clamped to 0..15, so a group larger than its table does not read outside
    // it. At a quarter turn the sine is 1 and the cosine 0: forward dy becomes +x and rightward dx
    // becomes -y.
    const formation& f = formation_table[d->formation];
    const formation_entry& e = f.entries[k < 0 ? 0 : k > 15 ? 15 : k];
    int32_t c = fix_cos(h), s = fix_sin(h);
    out[0] = mul31(e.dx, c) + mul31(e.dy, s);
    out[1] = mul31(e.dy, c) - mul31(e.dx, s);
    out[2] = e.dz;
}

// The count includes the leader's slot 0, so callers start at count - 1 for the first member.
// Without a formation it is 0, and formation_slot_point then returns the bare point for each
// member.
int32_t member_count(const drone* d) {
    return d->formation ? formation_table[d->formation].count : 0;
}

// Sets only heading, pitch and distance; velocity and matrix are still the old ones until the
// caller works them out again.
void aim_at(drone* m, const int32_t p[3]) {
    m->heading = bearing(m->vp.x, m->vp.y, p[0], p[1]);
    m->pitch = 0;
    m->remaining =
        horizontal(p[0] - static_cast<int64_t>(m->vp.x), p[1] - static_cast<int64_t>(m->vp.y));
}

// Moves a member to its slot around d and aims it at the same slot at d's current waypoint,
// at the speed that brings it there when d arrives.
void place_in_slot(drone* d, drone* m, int32_t k) {
    // Both slot points use the leader's present heading, so the member's path runs parallel to the
    // leader's. The leader must therefore already be turned onto its new leg and have a current
    // waypoint.
    int32_t here[3], there[3];
    formation_slot_point(d, k, d->vp.x, d->vp.y, d->vp.z, here);
    movement_move_to(m, here[0], here[1], here[2]);
    const waypoint* w = d->current_waypoint;
    formation_slot_point(d, k, w->x, w->y, w->height, there);
    aim_at(m, there);
    // A leader already on its waypoint leaves nothing to divide by.
    int32_t rem = d->remaining < 1 ? 1 : d->remaining;
    m->speed = static_cast<int32_t>(static_cast<int64_t>(d->speed) * m->remaining / rem);
    set_velocity(m);
    rebuild_matrix(m);
}

void seed_drone(drone* d) {
    // Two draws give 15 random bits each, for the upper and lower half of the seed. Each drone
    // uses exactly two, so the order in which drones are seeded decides which numbers they get.
    uint32_t s1 = lib_random_step();
    uint32_t s2 = lib_random_step();
    d->seed = (s1 & 0x7fff0000u) | ((s2 >> 16) & 0x7fffu);
}

// An instance whose object the object file does not define could not be drawn: it stays out
// of the mobile lists.
void link_unless_aboard(drone* d) {
    // A set tile_slot means the instance is already linked, so a second call does nothing.
    if (!(d->flags & DF_ABOARD) && !d->inst.tile_slot && objects3d_get(d->inst.object))
        mobobj_link(&d->inst);
}

bool over_ocean(const waypoint* w) {
    return w && w->height == 0 && feature_at_point(w->x, w->y) == FEATURE_OCEAN;
}

void place_drone(drone* d) {
    waypoint* w = d->current_waypoint;
    bool parked = false;
    if (d->drone_class == CLASS_HELICOPTER) {
        // A helicopter starting over the sea is put on a carrier and left at the waypoint, with no
        // heading set here. If only its route ends at sea, it is parked and at once launched, and
        // then placed like other drones.
        if (over_ocean(w) && ship_park_on_carrier(d)) {
            d->vp.x = w->x;
            d->vp.y = w->y;
            d->vp.z = w->height;
            parked = true;
        } else if (over_ocean(waypoint_last(d->first_waypoint)) && ship_park_on_carrier(d)) {
            ship_launch_from_carrier(d);
        }
    }
    if (parked) return;
    if (!w->next) {
        fatal_error(NO_TWO_WAYPOINTS, SOURCE, __LINE__);
        return;
    }
    d->heading = bearing(w->x, w->y, w->next->x, w->next->y);
    if (!d->members) {
        d->vp.x = w->x;
        d->vp.y = w->y;
        d->vp.z = w->height;
        return;
    }
    int32_t off[3];
    // A leader with members takes slot 0's own offset from the table, which formation_slot_point
    // would leave out.
    slot_offset(d, 0, d->heading, off);
    d->vp.x = w->x + off[0];
    d->vp.y = w->y + off[1];
    d->vp.z = w->height + off[2];
}

void init_drone(drone* d) {
    // Still the starting waypoint here: it supplies the speed and the wait, and only afterwards
    // does the drone turn to the next one. place_drone must have run before, since the position
    // and heading are used.
    waypoint* w = d->current_waypoint;
    d->pitch = d->roll = 0;
    d->speed = static_task(d) ? 0 : w->speed;
    int32_t ground = terrain_height(d->vp.x, d->vp.y);
    bool aircraft = d->drone_class == CLASS_HELICOPTER || d->drone_class == CLASS_FIXED_WING;
    // Ground classes are set on the terrain, whatever height the waypoint gives; aircraft are only
    // lifted when they would be below it. A drone on a carrier keeps its height.
    if (!(d->flags & DF_ON_CARRIER)) {
        if (!aircraft || d->vp.z < ground) d->vp.z = ground;
    }
    d->start_time = w->wait;
    if (!w->next) {
        fatal_error(NO_TWO_WAYPOINTS, SOURCE, __LINE__);
        return;
    }
    d->current_waypoint = w->next;
    d->remaining = distance_to(d, d->current_waypoint);
    set_velocity(d);
    d->velocity[2] = 0;
    rebuild_matrix(d);
    if (d->drone_class == CLASS_HELICOPTER && (d->vp.z == 0 || (d->flags & DF_ON_CARRIER)))
        d->speed = 0;
}

void start_members(drone* d) {
    // init_drone has already advanced current_waypoint, so the starting point is the one before
    // it.
    waypoint* p = d->current_waypoint->prev;
    if (!p) p = d->current_waypoint;
    binary_angle h = bearing(p->x, p->y, d->current_waypoint->x, d->current_waypoint->y);
    // The member list runs from the highest slot down: a formation of 4 gives its three members
    // slots 3, 2 and 1.
    int32_t k = member_count(d) - 1;
    for (drone* m = d->members; m; m = m->next, k--) {
        m->inst.flags &= static_cast<uint8_t>(~INST_HIDDEN);
        m->dead = 0;
        m->pitch = m->roll = 0;
        int32_t at[3];
        formation_slot_point(d, k, p->x, p->y, p->height, at);
        m->vp.x = at[0];
        m->vp.y = at[1];
        m->vp.z = m->drone_class == CLASS_HELICOPTER || m->drone_class == CLASS_FIXED_WING
                      ? at[2]
                      : terrain_height(at[0], at[1]);
        m->heading = h;
        m->speed = d->speed;
        set_velocity(m);
        m->velocity[2] = 0;
        rebuild_matrix(m);
        link_unless_aboard(m);
        if (m->drone_class == CLASS_ARTILLERY && d->first_waypoint)
            m->current_waypoint = d->first_waypoint->next;
        seed_drone(m);
    }
}

void set_started(drone* d, bool started) {
    // The leader's next is another group, so the walk goes from the leader to its members and only
    // then along next. Speed is zeroed in both cases; with the flag clear, the next update calls
    // drone_start_moving, while with it set the group stays put.
    for (drone* x = d; x; x = x == d ? d->members : x->next) {
        x->speed = 0;
        if (started)
            x->flags |= DF_STARTED;
        else
            x->flags &= ~DF_STARTED;
    }
}

void update_ground(drone* d) {
    // In a column each member steps toward its own waypoint at the leader's pace. In formation
    // only the leader measures distance, and the members are carried along.
    if (d->flags & DF_COLUMN) {
        movement_step_vehicle(d, d, false);
        for (drone* m = d->members; m; m = m->next) movement_step_vehicle(m, d, false);
    } else {
        movement_step_vehicle(d, d, true);
    }
}

void update_train(drone* d) {
    if (d->dead) return;
    movement_step_vehicle(d, d, false);
    // The tail wagon comes first in the list, so the one behind the locomotive is found at the far
    // end and the walk goes back through prev.
    drone* wagon = d->members;
    while (wagon && wagon->next) wagon = wagon->next;
    // From the wagon behind the locomotive to the tail; a dead wagon holds the rest back.
    for (; wagon; wagon = wagon->prev) {
        if (wagon->dead) break;
        movement_step_vehicle(wagon, d, false);
    }
}
}  // namespace

void movement_move_by(drone* d, int32_t dx, int32_t dy, int32_t dz) {
    // A linked instance has to move through mobobj so that the lists it is in can follow it;
    // writing vp directly is only for unlinked ones.
    if (d->inst.tile_slot) {
        mobobj_move_by(&d->inst, dx, dy, dz);
        return;
    }
    d->vp.x = static_cast<int32_t>(static_cast<uint32_t>(d->vp.x) + static_cast<uint32_t>(dx));
    d->vp.y = static_cast<int32_t>(static_cast<uint32_t>(d->vp.y) + static_cast<uint32_t>(dy));
    d->vp.z = static_cast<int32_t>(static_cast<uint32_t>(d->vp.z) + static_cast<uint32_t>(dz));
}

void movement_move_to(drone* d, int32_t x, int32_t y, int32_t z) {
    if (d->inst.tile_slot) {
        mobobj_move_to(&d->inst, x, y, z);
        return;
    }
    d->vp.x = x;
    d->vp.y = y;
    d->vp.z = z;
}

void formation_slot_point(const drone* d, int32_t k, int32_t x, int32_t y, int32_t z,
                          int32_t out[3]) {
    // Slot 0 is the leader's place, so it is the given point itself, as is every slot of a group
    // without a formation.
    if (k == 0 || !d->formation) {
        out[0] = x, out[1] = y, out[2] = z;
        return;
    }
    int32_t off[3];
    slot_offset(d, k, d->heading, off);
    out[0] = x + off[0];
    out[1] = y + off[1];
    out[2] = z + off[2];
}

void movement_start() {
    // A networked game starts the random sequence from a fixed value before any drone is seeded,
    // so that the machines draw alike.
    if (networked) lib_random_seed = 1;
    // A separate pass, so that every drone has its waypoint before the first one is placed.
    // start_waypoint counts from 0: 2 selects the third waypoint.
    for (task* t = task_list; t; t = t->next) {
        for (drone* d = t->first; d; d = d->next) {
            waypoint* w = d->first_waypoint;
            for (int32_t i = 0; w && i < d->start_waypoint; i++) w = w->next;
            if (!w) {
                fatal_error("Drone does not have enough waypoints for start waypoint number",
                            SOURCE, __LINE__);
                return;
            }
            d->current_waypoint = w;
        }
    }
    user_drone = nullptr;
    for (task* t = task_list; t; t = t->next) {
        for (drone* d = t->first; d; d = d->next) {
            d->inst.flags &= static_cast<uint8_t>(~INST_HIDDEN);
            d->dead = 0;
            // A group that starts aboard a vehicle rides, out of sight, until it is let out.
            if (d->drone_class == CLASS_HUMAN && d->onboard) {
                for (drone* x = d; x; x = x == d ? d->members : x->next) {
                    x->flags |= DF_ABOARD;
                    if (auto* b = static_cast<human_body*>(x->body)) b->flags |= HB_RIDING;
                }
            }
            place_drone(d);
            init_drone(d);
            if (!(d->flags & DF_ON_CARRIER)) link_unless_aboard(d);
            // init_drone aimed the leader at its second waypoint; here it is turned back to the
            // first, and the distance has to be measured again to match.
            if (t->type == 8 && d->first_waypoint && d->first_waypoint->type == WP_TARGET) {
                d->current_waypoint = d->first_waypoint;
                d->remaining = distance_to(d, d->current_waypoint);
                d->flags &= ~DF_ADVANCING;
            }
            seed_drone(d);
            if (d->members) start_members(d);
            // Comes after the members are placed, since it measures their distance from where they
            // stand or moves them into their slots.
            ground_formation_leg(d);
            // Groups that will move are left unstarted with speed 0; their first update then gives
            // them their speed. Static ones are marked as started, so a later check does not set
            // them going.
            set_started(d, static_task(d));
            if (d->flags & DF_EXPLODE) {
                inst3d_update_tree(&d->inst);
                drone_destroyed(d);
                fragment_explode_object(&d->inst);
            }
        }
    }
}

void drone_start_moving(drone* d) {
    d->flags |= DF_STARTED;
    waypoint* w = d->current_waypoint;
    if (d->drone_class == CLASS_HELICOPTER || d->drone_class == CLASS_FIXED_WING) {
        waypoint* prev = w ? w->prev : nullptr;
        // An aircraft takes the speed of the waypoint behind it, a ground drone that of the
        // waypoint it heads for. At height 0, or with nothing behind it, an aircraft starts from
        // rest.
        d->speed = d->vp.z == 0 || !prev ? 0 : prev->speed;
    } else {
        d->speed = w ? w->speed : 0;
        for (drone* m = d->members; m; m = m->next) {
            m->speed = d->speed;
            m->flags |= DF_STARTED;
        }
    }
    // Arrival at a target can leave the velocities at zero, so speed alone would not move the
    // group. The members copy the leader's velocity and so keep their places relative to it.
    if (d->home_task && d->home_task->type == 8) {
        set_velocity(d);
        for (drone* m = d->members; m; m = m->next)
            for (int i = 0; i < 3; i++) m->velocity[i] = d->velocity[i];
    }
}

void drone_stop_moving(drone* d, int32_t started) {
    set_started(d, started != 0);
}

void movement_update_all() {
    for (task* t = task_list; t; t = t->next) {
        if (t->type == 10 || t->type == 11 || t->type == 16 || t->type == 20) continue;
        for (drone* d = t->first; d; d = d->next) {
            // Soldiers are updated even while hidden or before their start time; other classes
            // wait for both.
            if (d->drone_class != CLASS_HUMAN &&
                ((d->inst.flags & INST_HIDDEN) || global_time < d->start_time))
                continue;
            // The player's aircraft is the flight model's, except while autoland flies it.
            bool autoland = d == user_drone && flight_model.autopilot_hold;
            if (d == user_drone && !autoland) continue;
            if (d->controlling_player != -1) continue;
            if (!(d->flags & DF_STARTED)) drone_start_moving(d);
            // The flight model's state is copied once: setting AIR_NORMAL stops the next tick from
            // overwriting what the air update has done since.
            if (autoland && d->air_mode == AIR_NONE) {
                // Taken over in flight: as fast and as turned as the flight model left it.
                d->speed = flight_model.knots * 432;
                d->heading = flight_model.heading;
                d->pitch = flight_model.pitch;
                d->roll = flight_model.roll;
                d->air_mode = AIR_NORMAL;
            }
            switch (d->drone_class) {
                case CLASS_UNDEFINED:
                    fatal_error("Drone has not had its class defined", SOURCE, __LINE__);
                    return;
                case CLASS_HELICOPTER:
                case CLASS_FIXED_WING:
                    update_air_drone(d);
                    break;
                case CLASS_TANK:
                case CLASS_VEHICLE:
                    // In a battle cell, vehicles stand still unless they are advancing or evading.
                    if (!t->battle_cell || (d->flags & (DF_ADVANCING | DF_EVADING)))
                        update_ground(d);
                    break;
                case CLASS_ARTILLERY:
                case CLASS_STATIC:
                    break;
                case CLASS_SHIP:
                    update_water_drone(d);
                    break;
                case CLASS_TRAIN:
                    update_train(d);
                    break;
                case CLASS_HUMAN:
                    human_update(d);
                    break;
                default:
                    fatal_error("Drone has illegal class", SOURCE, __LINE__);
                    return;
            }
        }
    }
}

void movement_step_vehicle(drone* v, drone* l, bool with_members) {
    if (v->dead) return;
    // The pace comes from l, so a stopped leader stops each column member and wagon that is
    // stepped with it.
    if (l->speed == 0) {
        v->speed = 0;
        return;
    }
    int32_t s = mul31(l->speed, delta_time);
    // Reaching the waypoint exactly already counts as arrival. With 500 left and a step of 120,
    // 380 remains; with 80 left the vehicle arrives and 40 is carried into the next leg.
    if (s < v->remaining) {
        movement_move_by(v, mul31(v->velocity[0], delta_time), mul31(v->velocity[1], delta_time),
                         mul31(v->velocity[2], delta_time));
        v->remaining -= mul31(v->speed, delta_time);
        if (!with_members) return;
        for (drone* m = v->members; m; m = m->next) {
            if (m->dead) continue;
            movement_move_by(m, mul31(m->velocity[0], delta_time),
                             mul31(m->velocity[1], delta_time), mul31(m->velocity[2], delta_time));
        }
        return;
    }
    // Saved first because the arrival replaces remaining with the length of the new leg.
    int32_t old_remaining = v->remaining;
    movement_arrive_ground(v, s);
    if (with_members) ground_follow_path(v, s, old_remaining);
}

void movement_arrive_ground(drone* v, int32_t s) {
    if (v->dead) return;
    waypoint* w = v->current_waypoint;
    if (!w) return;
    // Must be taken before the move, and before remaining is set for the next leg.
    int32_t overshoot = s - v->remaining;
    // Snapping to the waypoint drops the rounding error gathered along the leg.
    movement_move_to(v, w->x, w->y, w->height);
    task* t = v->home_task;
    if (t && t->battle_cell && w->type == WP_TARGET) {
        // The group halts at its target yet ends up marked as started, so movement_update_all does
        // not call drone_start_moving for it. The current waypoint stays the target.
        v->flags &= ~(DF_EVADING | DF_ADVANCING | DF_STARTED);
        v->speed = 0;
        v->flags |= DF_STARTED;
        for (drone* m = v->members; m; m = m->next) {
            m->speed = 0;
            m->flags |= DF_STARTED;
        }
        v->velocity[0] = v->velocity[1] = v->velocity[2] = 0;
        return;
    }
    waypoint* c;
    // An evading vehicle goes back along its path without waiting. Otherwise the wait starts now,
    // and a task of type 21 returns to the first waypoint after the last instead of stopping.
    if (v->flags & DF_EVADING) {
        c = w->prev;
    } else {
        v->start_time = global_time + w->wait;
        c = w->next;
        if (!c && t && t->type == 21) c = v->first_waypoint;
    }
    int32_t old_speed = v->speed;
    if (c) {
        v->current_waypoint = c;
        v->speed = c->speed;
        v->heading = bearing(v->vp.x, v->vp.y, c->x, c->y);
        int32_t dz = c->height - v->vp.z;
        v->pitch = dz ? fix_atan2(dz, approx_dist2d(c->x - v->vp.x, c->y - v->vp.y)) : 0;
        // The overshoot is spent on the new leg, split by its pitch, so no travel is lost at
        // corners; on level ground all of it goes along the heading. Remaining is measured after
        // this move.
        int32_t horiz = mul31(overshoot, fix_cos(v->pitch));
        movement_move_by(v, mul31(horiz, fix_sin(v->heading)), mul31(horiz, fix_cos(v->heading)),
                         mul31(overshoot, fix_sin(v->pitch)));
        v->remaining = distance_to(v, c);
    } else {
        // At the end of the path the current waypoint is kept, and speed 0 makes later steps
        // return early.
        v->speed = 0;
        v->remaining = 0;
    }
    set_velocity(v);
    rebuild_matrix(v);
    if (v->speed != old_speed) {
        for (drone* m = v->members; m; m = m->next) {
            if (m->dead) continue;
            // Members keep their direction and take the leader's change in proportion: from 200 to
            // 100 their velocity halves. From rest there is no ratio to apply, so only the speed
            // is copied.
            if (old_speed) {
                for (int i = 0; i < 3; i++)
                    m->velocity[i] = static_cast<int32_t>(static_cast<int64_t>(m->velocity[i]) *
                                                          v->speed / old_speed);
            }
            m->speed = v->speed;
        }
    }
    ground_formation_leg(v);
}

void ground_formation_leg(drone* d) {
    waypoint* w = d->current_waypoint;
    // Column members and wagons pass through here on their own arrivals; having no members, they
    // return without changing anything.
    if (!d->members || !w) return;
    feature_kind f = feature_at_point(w->x, w->y);
    bool column = f == FEATURE_RIVER || f == FEATURE_ROAD || f == FEATURE_RAILWAY;
    // One waypoint with a height other than 0 among the target, the one after it and the two
    // before it is enough for a column, so the group closes up before such a point and spreads out
    // only well past it.
    const waypoint* around[4] = {w, w->next, w->prev, w->prev ? w->prev->prev : nullptr};
    for (const waypoint* a : around)
        if (a && a->height != 0) column = true;
    bool is_column = d->flags & DF_COLUMN;
    // Members are rearranged only when the shape changes; otherwise they would be set anew at each
    // waypoint.
    if (column == is_column) return;
    int32_t k = member_count(d) - 1;
    for (drone* m = d->members; m; m = m->next, k--) {
        if (m->dead) continue;
        if (column) {
            // The waypoints are the leader's own, not copies. Each member follows them itself from
            // where it stands, and needs the first one too when its path starts over.
            m->first_waypoint = d->first_waypoint;
            m->current_waypoint = w;
            m->remaining = distance_to(m, w);
            m->speed = d->speed;
            m->heading = bearing(m->vp.x, m->vp.y, w->x, w->y);
            m->pitch = 0;
            set_velocity(m);
            rebuild_matrix(m);
        } else {
            place_in_slot(d, m, k);
        }
    }
    if (column)
        d->flags |= DF_COLUMN;
    else
        d->flags &= ~DF_COLUMN;
}

// Runs only after the leader has turned onto its new leg, because the slots are laid out around
// its new position and heading. Dead members still use up a slot number, so the living ones keep
// their places.
void ground_follow_path(drone* d, int32_t s, int32_t old_remaining) {
    if (!d->current_waypoint) return;
    int32_t k = member_count(d) - 1;
    for (drone* m = d->members; m; m = m->next, k--) {
        if (m->dead) continue;
        // A leader that stopped on arrival leaves its members where they are.
        if (d->speed == 0) {
            m->speed = 0;
            continue;
        }
        place_in_slot(d, m, k);
        int64_t part = s > 0 ? static_cast<int64_t>(s - old_remaining) : 0;
        auto on = [&](int32_t v) {
            return s > 0 ? static_cast<int32_t>(mul31(v, delta_time) * part / s) : 0;
        };
        movement_move_by(m, on(m->velocity[0]), on(m->velocity[1]), on(m->velocity[2]));
        m->speed = d->speed;
    }
}

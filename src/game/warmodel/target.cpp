// Target choice of the armed computer drones each step: aircraft by their task (fighters,
// escorts, strike and defence suppression, the three kinds of bomber, the combat air patrols
// fed by their side's radars), anti-aircraft ground drones, artillery; and the aircraft's
// attack state of runs, break-offs and evasions.
#include <algorithm>

#include "game/avionics/comms.h"
#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/radar/radar.h"
#include "game/sound/sound.h"
#include "game/warmodel/war.h"
#include "game/weapons/drweapon.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// drone_war_update walks the tasks and hands their drones to drone_war_update_drone, which
// searches for a target on one frame in four and may fire on the other frames too. The search
// branches by drone class and task type, and its outcome lives in the drone: current_target,
// target_lock_time and flag bits, which war_clear_target resets together.
// war_update_air_attack_state uses the same fields to alternate between attack and evasion.
// Patrols also share the records and intruder lists declared here; cap_init must run before
// cap_get_target, because it hands out the slots.
cap_record cap_allied, cap_enemy;
// Named after the side that hunts: the allied list holds enemy aircraft above the allied radar
// floor.
cap_intruder_list cap_allied_intruders, cap_enemy_intruders;
int32_t cap_scan_time = 0;
// The "Designate!" message stays silent until global_time has passed this value.
int32_t designate_message_time = 0;

namespace {
constexpr const char* SOURCE = "\\source\\warmodel\\atarget";
// Stands for a missing route or a drone without speed; as the largest int32 it fails the distance
// limits it is compared with.
constexpr int32_t FAR = 0x7fffffff;
constexpr int32_t WP_TARGET = 4;
constexpr int32_t USER_TYPE = 990;
constexpr uint8_t KIND_BOMB = 6;

// Any side other than 1 yields 1, so neutral drones have to be filtered out beforehand, as
// drone_war_update_drone does.
int32_t other_side(const drone* d) {
    return drone_side(d) == 1 ? 2 : 1;
}
int32_t task_type_of(const drone* d) {
    return d->home_task ? d->home_task->type : -1;
}
// The search functions take a position as an array of x, y and z, so these three must stay
// adjacent and in this order in vp.
const int32_t* position_of(const drone* d) {
    return &d->vp.x;
}
// The drone behind a handle, or null for points, static objects, objects already gone and
// instances whose user_type is not 1. The gone test precedes any read of the object.
drone* owner_drone(const target_handle* h) {
    if (!h || h->kind != TARGET_MOBILE || !h->object || target_object_gone(h)) return nullptr;
    const object_instance* inst = static_cast<const object_instance*>(h->object);
    return inst->user_type == 1 ? static_cast<drone*>(inst->owner) : nullptr;
}
bool is_user(const target_handle* h) {
    return user_drone && h == &user_drone->own_handle;
}
int32_t height_above_ground(const drone* d) {
    return d->vp.z - terrain_height(d->vp.x, d->vp.y);
}
bool is_bomb(int32_t w) {
    return w > 0 && w < WEAPON_TYPES && weapon_table[w].kind == KIND_BOMB;
}
vector3 pos_of(const target_handle* h) {
    vector3 p{0, 0, 0};
    target_get_position(h, &p.x, &p.y, &p.z);
    return p;
}
int32_t dist3d(const drone* d, const vector3& p) {
    return approx_dist3d(saturate_int32(double(p.x) - d->vp.x), saturate_int32(double(p.y) - d->vp.y),
                         saturate_int32(double(p.z) - d->vp.z));
}
int32_t dist2d(const drone* d, const vector3& p) {
    return approx_dist2d(saturate_int32(double(p.x) - d->vp.x), saturate_int32(double(p.y) - d->vp.y));
}
bool same_sector(const vector3& p, const waypoint* w) {
    return (p.x >> 22) == (w->x >> 22) && (p.y >> 22) == (w->y >> 22);
}

target_handle* point_at(int32_t x, int32_t y, int32_t z) {
    const int32_t at[3] = {x, y, z};
    return target_new_point(at);
}

// Overwrites without releasing. A pool point held before has to be released by the caller, as
// cap_get_target does.
void set_target(drone* d, target_handle* t) {
    d->current_target = t;
}

// Fighter search: an enemy aircraft near the route that can be seen.
void fighter_search(drone* d) {
    if (d->current_target || d->attention == 0) return;
    target_handle* c =
        war_find_air_target(position_of(d), other_side(d), d->air_range_min, d->attention);
    if (c && (war_route_distance(d, c) > d->attention ||
              !target_line_of_sight(drone_own_target_handle(d), c)))
        c = nullptr;
    // Helicopters take on other helicopters and nothing else.
    if (c && d->drone_class == CLASS_HELICOPTER) {
        const drone* o = owner_drone(c);
        if (!o || o->drone_class != CLASS_HELICOPTER) return;
    }
    if (!c) {
        d->flags &= ~DF_ATTACKING;
        return;
    }
    set_target(d, c);
    d->flags |= DF_ATTACKING;
    d->flags &= ~DF_EVADING;
    // Until this time war_air_acquire_target returns at once, so the choice stands for at least
    // 12000.
    d->target_lock_time = global_time + 12000 + game_random() % 2000;
}

// Drones of USER_TYPE need rounds in a slot whose weapon is of kind 4 or 8; for other drones
// rounds in slot 0 or 1 are enough.
bool has_ammunition_for_ground(const drone* d) {
    if (d->inst.object == USER_TYPE) {
        for (int32_t s = 0; s <= 3; s++) {
            int32_t w = drone_type_weapon(USER_TYPE, s);
            if (d->slots[s].rounds != 0 && w > 0 && w < WEAPON_TYPES &&
                (weapon_table[w].kind == 4 || weapon_table[w].kind == 8))
                return true;
        }
        return false;
    }
    return d->slots[1].rounds != 0 || d->slots[0].rounds != 0;
}

// An expired target is dropped in one call and replaced in a later one. Task types 4 and 7 look
// for air defences within range, type 5 for a ground object in the sector of its target waypoint,
// and other types find nothing.
void ground_attack_search(drone* d) {
    if (d->current_target) {
        if (global_time >= d->target_lock_time) war_clear_target(d);
        return;
    }
    if (global_time < d->target_lock_time || !has_ammunition_for_ground(d)) return;
    int32_t maximum = std::min(d->air_range_max, d->attention);
    int32_t tt = task_type_of(d);
    target_handle* c = nullptr;
    if (tt == 4 || tt == 7) {
        c = war_find_air_defence_target(position_of(d), other_side(d), d->ground_range_min,
                                        maximum);
    } else if (tt == 5) {
        const waypoint* w = d->current_waypoint;
        if (w && w->type == WP_TARGET)
            c = war_pick_ground_entry(position_of(d), w->x >> 22, w->y >> 22, other_side(d));
    }
    // The corridor is a quarter of that for fighters: with an attention of 40000 the target must
    // lie within 10000 of the route.
    if (!c || war_target_to_rear(d, c) || war_route_distance(d, c) > d->attention / 4 ||
        !target_line_of_sight(drone_own_target_handle(d), c))
        return;
    d->target_lock_time = global_time + 6000;
    d->flags |= DF_ATTACKING;
    d->flags &= ~DF_EVADING;
    set_target(d, c);
}

// True when the bomber still has bombs; otherwise it turns to other work.
bool bomb_check(drone* d) {
    // Read before the task type may change below, so that the test for 13 or 14 still sees the old
    // type.
    int32_t tt = task_type_of(d);
    if (d->inst.object == USER_TYPE) {
        for (int32_t s = 1; s <= 3; s++)
            if (d->slots[s].rounds != 0 && is_bomb(drone_type_weapon(USER_TYPE, s))) return true;
        // With no bombs left the type changes for the whole task, so drones of it handled later
        // follow type 5 as well. The result is still true, and the caller carries on with this
        // call.
        if (d->home_task) d->home_task->type = 5;
        if (tt == 13 || tt == 14) d->flags |= DF_WEAPON_RELEASED;
        return true;
    }
    if (d->slots[1].rounds != 0) return true;
    // Without bombs a surface target is of no use; it is cleared first because fighter_search does
    // nothing while a target is held.
    if (d->current_target && d->current_target->kind != TARGET_NONE &&
        target_get_domain(d->current_target) == DOMAIN_SURFACE)
        war_clear_target(d);
    if (tt != 14 || !d->current_target) fighter_search(d);
    return false;
}

bool surface(target_handle* t) {
    return t && t->kind != TARGET_NONE && target_get_domain(t) == DOMAIN_SURFACE;
}

// At a target waypoint, a tactical bomber picks a ground object in the waypoint's sector, the
// other kind aims at the waypoint itself. Elsewhere both take aircraft within reach.
void level_bomber(drone* d, bool tactical) {
    if (!bomb_check(d)) return;
    const waypoint* w = d->current_waypoint;
    if (w && w->type == WP_TARGET) {
        target_handle* t = d->current_target;
        if (!tactical) {
            if (t && !surface(t)) war_clear_target(d);
            if (!d->current_target)
                set_target(d, point_at(w->x, w->y, terrain_height(w->x, w->y)));
            return;
        }
        if (t) {
            // The replacement is picked in a later call, since this one ends here.
            if (war_target_to_rear(d, t) || !surface(t)) war_clear_target(d);
            return;
        }
        target_handle* c = war_pick_ground_entry(position_of(d), w->x >> 22, w->y >> 22,
                                                 other_side(d));
        if (c && !war_target_to_rear(d, c)) {
            set_target(d, c);
            // Without DF_ATTACKING the plain firing branch of drone_war_update_drone stays shut,
            // and the bomb waits for its computed release moment.
            d->flags &= ~DF_ATTACKING;
        }
        return;
    }
    if (global_time >= d->target_lock_time) war_clear_target(d);
    if (d->current_target) return;
    target_handle* c = war_find_air_target(position_of(d), other_side(d), d->air_range_min,
                                           std::min(d->air_range_max, d->attention));
    if (c && !war_target_to_rear(d, c)) {
        set_target(d, c);
        d->flags &= ~DF_ATTACKING;
        d->target_lock_time = global_time + 1000;
    }
}

// Bombs what the player has designated. DF_WAR_ATTACK marks a run in progress: it is set on
// reaching a target waypoint, which announces the start once, and cleared when the current
// waypoint is of another type.
void laser_bomber(drone* d) {
    if (!bomb_check(d)) return;
    target_handle* t = d->current_target;
    if (t && (t->kind == TARGET_NONE || war_target_to_rear(d, t))) {
        war_clear_target(d);
        return;
    }
    // The reminder comes during a run that still lacks a target, with more than 1000 between two
    // of them.
    if ((d->flags & DF_WAR_ATTACK) && !d->current_target && !targeting_target_in_cone() &&
        global_time > designate_message_time) {
        sound_play_message(156);
        comms_add_message("Designate!", 2, 400);
        designate_message_time = global_time + 1000;
    }
    const waypoint* w = d->current_waypoint;
    if (!w || w->type != WP_TARGET) {
        d->flags &= ~DF_WAR_ATTACK;
        return;
    }
    if (!(d->flags & DF_WAR_ATTACK)) {
        sound_play_message(155);
        comms_add_message("Bombing Start", 2, 400);
        d->flags |= DF_WAR_ATTACK;
    }
    // The designation counts if it is a static object, not behind the drone, and in the same
    // sector as the target waypoint.
    if (designated_target.kind != TARGET_STATIC || war_target_to_rear(d, &designated_target) ||
        !same_sector(pos_of(&designated_target), w))
        return;
    // A target of another origin is kept. The drone's own copy may be overwritten, which lets it
    // follow a changed designation.
    if (d->current_target && d->current_target != &d->ordered_target) return;
    // The drone's own copy: the player's designation is never released by a drone.
    d->ordered_target = designated_target;
    set_target(d, &d->ordered_target);
}

cap_record* cap_of(int32_t side) {
    return side == 1 ? &cap_allied : side == 2 ? &cap_enemy : nullptr;
}
cap_intruder_list* intruders_of(int32_t side) {
    return side == 1 ? &cap_allied_intruders : &cap_enemy_intruders;
}
int32_t own_floor(int32_t side, const vector3& p) {
    return side == 1 ? war_allied_radar_floor(p.x, p.y) : war_enemy_radar_floor(p.x, p.y);
}
target_handle* own_radar(int32_t side, const vector3& p) {
    return side == 1 ? war_allied_radar_at(p.x, p.y) : war_enemy_radar_at(p.x, p.y);
}
// Not the opposite of radar_works: where no radar covers the position, both are false.
bool radar_lost(int32_t side, const vector3& p) {
    target_handle* r = own_radar(side, p);
    return r && target_is_destroyed(r);
}
bool radar_works(int32_t side, const vector3& p) {
    target_handle* r = own_radar(side, p);
    return r && !target_is_destroyed(r);
}

void scan_side(cap_intruder_list& list, const sector_record* seen, int32_t side, int32_t x,
               int32_t y) {
    // Intruders are listed only over sectors that belong to the searching side.
    if ((gameplay_sector_grid[x][y].side & 7) != side) return;
    // air_count may exceed the WAR_LIST entries that are read, hence the limit.
    for (int32_t i = 0; i < std::min(seen->air_count, static_cast<int32_t>(WAR_LIST)); i++) {
        target_handle* h = seen->air[i];
        if (!h || list.count >= CAP_INTRUDERS) continue;
        vector3 p = pos_of(h);
        // Aircraft at or below the radar floor stay unseen.
        if (p.z > own_floor(side, p)) list.entries[list.count++] = h;
    }
}
}  // namespace

// Target handles.

void war_clear_target(drone* d) {
    if (!d) return;
    target_handle* t = d->current_target;
    if (t == &d->ordered_target) {
        *t = {};
    } else if (t && t->kind == TARGET_POINT && t >= target_pool &&
               t < target_pool + TARGET_POOL_SIZE) {
        target_release(t);
    }
    d->current_target = nullptr;
    d->target_lock_time = 0;
    d->flags &= ~(DF_EVADING | DF_ATTACKING | DF_HAS_TARGET | DF_CAP_TARGET);
}

void atarget_reset() {
    designate_message_time = 0;
}

// Distance from the route in the horizontal plane. The leg leading to the current waypoint is
// tried first, then the leg after it; the first one that does not report SEGMENT_OUTSIDE decides,
// even if the other is nearer. Legs of zero length are skipped, and if neither leg fits, the
// distance to the current waypoint is used. Without a previous waypoint the result is FAR, so the
// range tests reject the target.
int32_t war_route_distance(const drone* d, const target_handle* target) {
    const waypoint* w = d->current_waypoint;
    if (!w || !w->prev) return FAR;
    vector3 p = pos_of(target);
    p.z = 0;
    vector3 cur{w->x, w->y, 0}, prev{w->prev->x, w->prev->y, 0};
    if (cur.x != prev.x || cur.y != prev.y) {
        int32_t r = point_segment_distance(prev, cur, p);
        if (r != SEGMENT_OUTSIDE) return r;
    }
    if (const waypoint* n = w->next) {
        vector3 next{n->x, n->y, 0};
        if (next.x != cur.x || next.y != cur.y) {
            int32_t r = point_segment_distance(cur, next, p);
            if (r != SEGMENT_OUTSIDE) return r;
        }
    }
    return approx_dist2d(saturate_int32(double(p.x) - w->x), saturate_int32(double(p.y) - w->y));
}

// True when the target lies in the quadrant opposite to the heading, so both axes must disagree.
// Facing (+, +), an offset of (-500, -200) is to the rear, while (-500, 200) is not. Height plays
// no part.
bool war_target_to_rear(const drone* d, const target_handle* target) {
    vector3 p = pos_of(target);
    bool px = double(p.x) - d->vp.x >= 0, py = double(p.y) - d->vp.y >= 0;
    bool fx = d->vp.m.m[3] >= 0, fy = d->vp.m.m[4] >= 0;
    return px != fx && py != fy;
}

// The drone war.

void drone_war_update() {
    for (task* t = task_list; t; t = t->next) {
        if (t->type == 20) continue;
        for (drone* d = t->first; d; d = d->next) {
            // These start and control tests apply to the drone on the task's list; its members
            // follow without them.
            if (d == user_drone || d->controlling_player != -1 || !(d->flags & DF_STARTED) ||
                d->start_time > global_time)
                continue;
            // A result of 1 ends the group's turn: if the first drone searched in vain, its
            // members are not asked, and a member that searches in vain stops those after it.
            if (drone_war_update_drone(d) == 1) continue;
            for (drone* m = d->members; m; m = m->next)
                if (drone_war_update_drone(m) == 1) break;
        }
    }
}

// Returns 0 if the drone takes no action, 1 if it searched and has no target, and 2 if it has one
// and got as far as the firing stage, whether or not it fired.
int32_t drone_war_update_drone(drone* d) {
    int32_t side = drone_side(d);
    if (!(d->flags & DF_ARMED) || d->dead || side == 0 || side == 3 || task_type_of(d) == 22)
        return 0;
    if (d->current_target && target_is_destroyed(d->current_target)) {
        war_clear_target(d);
        return 0;
    }
    // Spreads the costly searches over four frames by drone number; drone 6 searches on frames 2,
    // 6 and 10.
    if (d->number % 4 == frame_count % 4) {
        switch (d->drone_class) {
            case CLASS_HELICOPTER:
            case CLASS_FIXED_WING:
                if (height_above_ground(d) <= 0) return 0;
                war_air_acquire_target(d);
                break;
            case CLASS_TANK:
            case CLASS_VEHICLE:
            case CLASS_SHIP:
            case CLASS_TRAIN:
                dtarget_ground_antiair(d);
                break;
            case CLASS_ARTILLERY:
                dtarget_artillery(d);
                break;
            case CLASS_STATIC:
            case CLASS_HUMAN:
                return 0;
            default:
                fatal_error("Drone has not had its class defined", SOURCE, __LINE__);
                return 0;
        }
        if (!d->current_target) return 1;
    } else if (!d->current_target) {
        return 0;
    }
    switch (d->drone_class) {
        case CLASS_HELICOPTER:
        case CLASS_FIXED_WING: {
            int32_t tt = task_type_of(d);
            if ((tt == 13 || tt == 14) && !(d->flags & DF_WEAPON_RELEASED)) {
                int32_t w = drone_choose_weapon(d);
                if (!is_bomb(w)) return 2;
                vector3 p = pos_of(d->current_target);
                int32_t speed = drone_speed(d);
                // Flight time to the point above the target, in whole units; a standing drone gets
                // FAR and so does not release.
                int32_t flight = speed > 0 ? dist2d(d, p) / speed : FAR;
                int32_t h_ft = std::max(0, height_above_ground(d)) / 256;
                // Fall time from h feet without drag, sqrt(2h / 32), written as sqrt(64h) / 32.
                // From 10000 ft that is 800 / 32 = 25, so the bomb drops when the flight time is
                // 25 too. Both values are truncated, which gives the equality a window about one
                // unit wide.
                int32_t fall = static_cast<int32_t>(isqrt64(uint64_t(64) * h_ft) / 32);
                if (flight == fall) {
                    drone_fire_at_target(d);
                    return 2;
                }
            }
            // Type 18 fires without waiting for DF_ATTACKING, for as long as its weapon has not
            // been released.
            if (tt == 18 && !(d->flags & DF_WEAPON_RELEASED))
                drone_fire_at_target(d);
            else if (d->flags & DF_ATTACKING)
                drone_fire_at_target(d);
            break;
        }
        case CLASS_TANK:
        case CLASS_VEHICLE:
        case CLASS_ARTILLERY:
        case CLASS_SHIP:
        case CLASS_TRAIN:
            drone_fire_at_target(d);
            break;
        case CLASS_HUMAN:
            break;
        default:
            fatal_error("Drone with illegal class trying to fire.", SOURCE, __LINE__);
            return 0;
    }
    return 2;
}

// Runs the search that fits the task type, then prepares the fight if the target is a new one:
// choose a weapon, warn the victim, delay the first shot. While target_lock_time lies ahead,
// nothing is reconsidered.
void war_air_acquire_target(drone* d) {
    if (global_time < d->target_lock_time) return;
    target_handle* before = d->current_target;
    switch (task_type_of(d)) {
        case 1:
        case 2:
        case 3:
        case 6:
            fighter_search(d);
            break;
        case 7:
            fighter_search(d);
            // Type 7 prefers aircraft and turns to the ground when none was found.
            if (!d->current_target) ground_attack_search(d);
            break;
        case 4:
        case 5:
            ground_attack_search(d);
            break;
        case 13:
            level_bomber(d, false);
            break;
        case 14:
            level_bomber(d, true);
            break;
        case 15:
            cap_get_target(d);
            break;
        case 18:
            laser_bomber(d);
            break;
        default:
            fatal_error("Can't aquire target for air drone with unknown task type", SOURCE,
                        __LINE__);
            return;
    }
    target_handle* t = d->current_target;
    if (!t || t == before) return;
    // A target that no weapon suits is given up before anyone is warned.
    if (!drone_choose_weapon(d)) {
        war_clear_target(d);
        return;
    }
    if (drone* victim = owner_drone(t)) drone_warn_threats(victim, drone_own_target_handle(d));
    drone_set_next_fire_time(
        d, std::max(drone_next_fire_time(d), global_time + drone_fire_delay(drone_side(d))));
    if (is_user(t)) threat_update_one(drone_own_target_handle(d));
}

// Combat air patrols.

void cap_init() {
    cap_allied = {};
    cap_enemy = {};
    bool seen[3] = {false, false, false};
    for (task* t = task_list; t; t = t->next) {
        if (t->type != 15) continue;
        cap_record* r = cap_of(t->side);
        if (!r) {
            fatal_error("Combat Air Patrol not on either side", SOURCE, __LINE__);
            return;
        }
        if (seen[t->side]) {
            fatal_error(t->side == 1 ? "More than one allied CAP task present"
                                     : "More than one enemy CAP task present",
                        SOURCE, __LINE__);
            return;
        }
        seen[t->side] = true;
        r->count = 0;
        for (drone* d = t->first; d; d = d->next) {
            if (r->count >= CAP_SLOTS) {
                fatal_error(t->side == 1 ? "Too many drones in allied CAP task, limit %d"
                                         : "Too many drones in enemy CAP task, limit %d",
                            SOURCE, __LINE__, CAP_SLOTS);
                return;
            }
            d->cap_slot = static_cast<uint8_t>(r->count);
            r->targets[r->count] = nullptr;
            r->count++;
        }
    }
    cap_allied_intruders.count = cap_enemy_intruders.count = 0;
    cap_scan_time = 0;
    cap_scan_intruders();
}

// Rebuilds both lists from scratch. A sector counts if both sides have a record there, and a side
// whose radar is down in it adds nothing.
void cap_scan_intruders() {
    cap_allied_intruders.count = cap_enemy_intruders.count = 0;
    for (int32_t x = 0; x < WAR_SECTORS; x++) {
        for (int32_t y = 0; y < WAR_SECTORS; y++) {
            const war_cell& c = war_sector_grid[x][y];
            if (!c.allied || !c.enemy) continue;
            if (!war_allied_radar_down(x, y)) scan_side(cap_allied_intruders, c.enemy, 1, x, y);
            if (!war_enemy_radar_down(x, y)) scan_side(cap_enemy_intruders, c.allied, 2, x, y);
        }
    }
    cap_scan_time = global_time;
}

// Chooses the nearest intruder within twice the drone's attention of its route, and notes it in
// the drone's slot, null included. cap_get_target later uses that note to find the aircraft again
// after losing sight of it. A drone without speed gets none.
target_handle* cap_pick_intruder(drone* d, cap_record* record, cap_intruder_list* list) {
    // The scan covers the whole grid, so its lists are reused until they are more than 2000 old.
    if (cap_scan_time + 2000 < global_time) cap_scan_intruders();
    target_handle* best = nullptr;
    int32_t best_d = 0;
    if (drone_speed(d) != 0) {
        for (int32_t i = 0; i < list->count; i++) {
            target_handle* h = list->entries[i];
            // Computed in 64 bits, as doubling a large attention could overflow.
            if (war_route_distance(d, h) > 2 * int64_t(d->attention)) continue;
            int32_t dist = dist3d(d, pos_of(h));
            if (!best || dist < best_d) best = h, best_d = dist;
        }
    }
    if (d->cap_slot < CAP_SLOTS) record->targets[d->cap_slot] = best;
    return best;
}

// A patrol drone first searches like a fighter, then takes an intruder reported by its radars,
// marked with DF_CAP_TARGET. A marked target that is lost is replaced by a point where it was last
// seen; from there the drone either picks the aircraft up again or gives up.
void cap_get_target(drone* d) {
    if (d->cap_slot == 255 || d->cap_slot >= CAP_SLOTS) {
        fatal_error("Non-CAP drone trying to get target from CAP system", SOURCE, __LINE__);
        return;
    }
    int32_t side = drone_side(d);
    cap_record* record = cap_of(side);
    if (!record) return;
    target_handle* t = d->current_target;
    if (!t) {
        fighter_search(d);
        if (d->current_target) {
            d->flags &= ~DF_CAP_TARGET;
            return;
        }
        target_handle* c = cap_pick_intruder(d, record, intruders_of(side));
        if (!c) return;
        if (d->drone_class == CLASS_HELICOPTER) {
            const drone* o = owner_drone(c);
            if (!o || o->drone_class != CLASS_HELICOPTER) {
                d->flags &= ~DF_CAP_TARGET;
                return;
            }
        }
        set_target(d, c);
        d->flags |= DF_ATTACKING | DF_CAP_TARGET;
        d->flags &= ~DF_EVADING;
        int32_t speed = std::max(1, drone_speed(d));
        // Locked for the estimated flight time: a distance of 50000 at speed 200 gives 250, hence
        // 250000. Speed is at least 1 to avoid dividing by zero.
        d->target_lock_time = saturate_int32(double(global_time) +
                                             1000.0 * (dist3d(d, pos_of(c)) / speed));
        return;
    }
    if (!(d->flags & DF_CAP_TARGET)) return;
    // 1.5 x the reach of the weapon chosen for it.
    int32_t w = d->weapon;
    // With a maximum range of 20000 the reach is 30000. Without a valid weapon the drone's general
    // maximum is used.
    int32_t reach = saturate_int32(
        1.5 * (w > 0 && w < WEAPON_TYPES ? weapon_table[w].max_range : drone_weapon_max_range(d)));
    target_handle* intruder = record->targets[d->cap_slot];
    if (t->kind == TARGET_POINT) {
        if (intruder && !target_is_destroyed(intruder)) {
            vector3 ip = pos_of(intruder);
            if (own_floor(side, ip) < ip.z) {
                // The point is released directly, because war_clear_target would also wipe
                // DF_CAP_TARGET, DF_ATTACKING and the lock time, which still apply to the
                // aircraft.
                target_release(t);
                set_target(d, intruder);
                return;
            }
        }
        // Not there yet: keep flying to the point.
        if (dist3d(d, pos_of(t)) > reach) return;
        if (intruder && !target_is_destroyed(intruder)) {
            vector3 ip = pos_of(intruder);
            // Near the point the aircraft may be below the radar floor, provided it is within
            // reach and a working radar covers the place.
            if (dist3d(d, ip) <= reach && radar_works(side, ip)) {
                target_release(t);
                set_target(d, intruder);
                return;
            }
        }
        war_clear_target(d);
        return;
    }
    vector3 p = pos_of(t);
    // Dropping under the floor is not enough to escape a drone that is already within reach.
    bool below = p.z < own_floor(side, p) && dist3d(d, p) > reach;
    if (below || radar_lost(side, p)) {
        // Lost: on to where it was seen last.
        set_target(d, point_at(p.x, p.y, p.z));
    }
}

// The attack state of a computer aircraft, each step.

void war_update_air_attack_state(drone* d) {
    if (d->flags & DF_GOING_HOME) {
        d->current_target = nullptr;
        d->flags &= ~(DF_ATTACKING | DF_HAS_TARGET);
        return;
    }
    target_handle* t = d->current_target;
    if (!t || t->kind == TARGET_NONE) {
        if ((d->flags & DF_EVADING) && global_time > d->target_lock_time) d->flags &= ~DF_EVADING;
        if (d->controlling_player == -1) d->current_target = nullptr;
        return;
    }
    int32_t domain = target_get_domain(t);
    int32_t tt = task_type_of(d), breakoff = 0;
    switch (tt) {
        case 1:
        case 2:
        case 3:
        case 6:
        case 15:
        case 22:
            // breakoff is how far from the route the target may draw the drone: with an attention
            // of 32000, patrols get 32000, types 5 and 7 get 4000, and type 4 gets 2000 against
            // aircraft.
            breakoff = d->attention;
            break;
        case 5:
        case 7:
            breakoff = d->attention / 8;
            break;
        case 4:
            breakoff = d->attention / 8;
            if (domain == DOMAIN_AIR) breakoff /= 2;
            break;
        case 13:
        case 14:
        case 18:
            breakoff = d->attention / 2;
            break;
        default:
            fatal_error("Air drone shouldn't have this task type", SOURCE, __LINE__);
            return;
    }
    // Attacks on surface targets are pressed home: evasion is cancelled and none of the break-off
    // rules below apply.
    if ((tt == 4 || tt == 13 || tt == 14 || tt == 18) && domain == DOMAIN_SURFACE) {
        d->flags &= ~DF_EVADING;
        return;
    }
    if (d->flags & DF_ATTACKING) {
        if (d->flags & DF_EVADING) {
            if (global_time > d->target_lock_time) {
                d->flags &= ~DF_EVADING;
                d->target_lock_time = global_time + 2000;
            }
            return;
        }
        if (d->air_mode != 4 && global_time > d->target_lock_time) {
            int32_t near = saturate_int32(2.0 * drone_weapon_max_range(d));
            // An attack that has run out of time ends for good if the target is near, and is
            // resumed after the pause otherwise.
            if (target_near_sector(t, position_of(d), near)) {
                war_clear_target(d);
            } else {
                d->flags &= ~(DF_EVADING | DF_ATTACKING);
                d->flags |= DF_EVADING;
            }
            // Set after war_clear_target, which zeroes it; otherwise a new search could start at
            // once.
            d->target_lock_time = global_time + 400 + game_random() % 600;
            return;
        }
        vector3 p = pos_of(t);
        // Too close: nearer than two time units of flight or than the weapon's minimum range.
        // DF_ATTACKING stays, so the attack goes on once the short evasion is over.
        if (dist2d(d, p) < std::max(2 * int64_t(drone_speed(d)), int64_t(drone_weapon_min_range(d)))) {
            d->flags |= DF_EVADING;
            d->target_lock_time = global_time + 100 + game_random() % 400;
            return;
        }
        if (d->air_mode != 4) {
            // More than 10 points of new damage since the last such retreat. damage_seen then
            // moves up, so the same hits do not trigger it again.
            if (d->damage > d->damage_seen + 10) {
                war_clear_target(d);
                d->target_lock_time = global_time + 600;
                d->flags |= DF_EVADING;
                d->damage_seen = d->damage;
                return;
            }
            if (war_route_distance(d, t) > breakoff) {
                war_clear_target(d);
                d->target_lock_time = global_time + 3000;
            }
        }
    }
    // The target is tested again because the route check above may just have cleared it.
    if (d->current_target && global_time > d->target_lock_time) {
        d->target_lock_time = global_time + 3000;
        d->flags |= DF_ATTACKING;
        d->flags &= ~DF_EVADING;
    }
}

// Ground drones.

void dtarget_ground_antiair(drone* d) {
    if (d->air_range_max == 0) return;
    target_handle* before = d->current_target;
    if (before) {
        // A held target may go half as far again as the search allows: found within 10000, kept to
        // about 15000. This stops a drone from flickering between targets at the edge of its
        // range.
        int32_t reach = saturate_int32(1.5 * d->air_range_max);
        if (target_near_sector(before, position_of(d), reach)) return;
        war_clear_target(d);
    }
    target_handle* c = war_find_air_target(position_of(d), other_side(d), d->air_range_min,
                                           std::min(d->attention, d->air_range_max));
    if (!c) return;
    set_target(d, c);
    // An aircraft dropped and found again in the same call is not warned twice.
    if (c != before)
        if (drone* victim = owner_drone(c)) drone_warn_threats(victim, drone_own_target_handle(d));
    if (is_user(c)) threat_update_one(drone_own_target_handle(d));
    drone_choose_weapon(d);
    drone_set_next_fire_time(
        d, std::max(drone_next_fire_time(d), global_time + drone_fire_delay(drone_side(d))));
}

// Type 10 shells its waypoint and sets the point up once; type 16 picks a ground object in the
// waypoint's sector again at each search. Both take the drone's start time as the first firing
// time, while type 11 selects nothing here.
void dtarget_artillery(drone* d) {
    int32_t tt = task_type_of(d);
    const waypoint* w = d->current_waypoint;
    switch (tt) {
        case 10:
            if (!d->current_target && w) {
                set_target(d, point_at(w->x, w->y, w->height));
                drone_choose_weapon(d);
                drone_set_next_fire_time(d, d->start_time);
            }
            break;
        case 11:
            break;
        case 16:
            if (w)
                set_target(d, war_pick_ground_entry(position_of(d), w->x >> 22, w->y >> 22,
                                                    other_side(d)));
            drone_choose_weapon(d);
            // The target changes from search to search, so a firing time already set must be kept.
            if (drone_next_fire_time(d) == 0) drone_set_next_fire_time(d, d->start_time);
            break;
        default:
            fatal_error("Drone with task type %d, caught masquerading as artillery", SOURCE,
                        __LINE__, tt);
            break;
    }
}

// Moves the ship on to its next waypoint and fires at a ground object in that sector. At the end
// of the route nothing happens.
void war_pick_target_at_waypoint(drone* ship) {
    if (!ship || !ship->current_waypoint || !ship->current_waypoint->next) return;
    ship->current_waypoint = ship->current_waypoint->next;
    const waypoint* w = ship->current_waypoint;
    // drone_fire_at_target works on current_target, so the ship's regular target is set aside for
    // this shot and put back afterwards.
    target_handle* kept = ship->current_target;
    ship->current_target = war_pick_ground_entry(position_of(ship), w->x >> 22, w->y >> 22,
                                                 other_side(ship));
    if (ship->current_target) drone_fire_at_target(ship);
    ship->current_target = kept;
}

// The ground war of each step: battle cells, where an allied and an enemy ground task shoot at
// each other's members and the one that has lost three quarters falls back while the other
// advances, and the AAA and SAM sites around the player, which turn toward aircraft and fire.
#include <algorithm>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/radar/radar.h"
#include "game/warmodel/war.h"
#include "game/weapons/drweapon.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// Tasks are paired into cells by their battle_cell number, one half for side 1 and one for side 2;
// battle_setup must run first, because it links the halves and records their starting strength.
// battle_update then compares strengths, lets the drones pick targets and shoot, and orders groups
// along their waypoints. The ground sites take a separate path: gndwar_scan passes the sites of
// nearby sectors to gndwar_acquire and then gndwar_fire, which keep target, firing time and shot
// count in the gameplay object.
battle_cell battle_cells[BATTLE_CELLS];

namespace {
constexpr const char* SOURCE = "\\source\\warmodel\\battle";
constexpr int32_t WP_TARGET = 4;
constexpr int32_t INDIRECT_FIRE = 50;
// Upper limit on a site's search, however far its weapon reaches. 0x528000 is 5406720, so a foot
// is 256 units.
constexpr int32_t SITE_SEARCH = 0x528000;  // 21120 ft
constexpr int32_t SCAN_RINGS = 2;

const char* type_name(const drone* d) {
    return winfo_object_name(d->inst.object);
}

// Claims one half of a cell for a task and fixes its living count as the base for battle_strength.
// Drones on the task's own list need at least three waypoints, one of them a WP_TARGET, since
// battle_group_move later steps to a neighbouring waypoint; members are not checked.
void enter_half(battle_half& h, task* t) {
    if (h.owner) {
        fatal_error("Battle Task:%d: Battle cell already has a task for this side", SOURCE,
                    __LINE__, t->number);
        return;
    }
    h.owner = t;
    h.strength_base = t->live;
    if (!t->first) {
        fatal_error("Battle Task:%d: Task has no drones", SOURCE, __LINE__, t->number);
        return;
    }
    for (drone* d = t->first; d; d = d->next) {
        const char* message = nullptr;
        switch (d->waypoint_count) {
            case 0:
                message = "Battle Task:%d: Drone %s(%d) has no waypoints";
                break;
            case 1:
                message = "Battle Task:%d: Drone %s(%d) has only ONE waypoint, must have 3 "
                          "(three, III, 0x03, 003, 011b)";
                break;
            case 2:
                message = "Battle Task:%d: Drone %s(%d) has only TWO waypoints, must have 3 "
                          "(three, III, 0x03, 003, 011b)";
                break;
            default:
                break;
        }
        if (message) {
            fatal_error(message, SOURCE, __LINE__, t->number, type_name(d), d->number);
            return;
        }
        bool target = false;
        for (const waypoint* w = d->first_waypoint; w; w = w->next)
            if (w->type == WP_TARGET) target = true;
        if (!target) {
            fatal_error("Battle Task:%d: Drone %s(%d) does not have any TARGET waypoints for the "
                        "battle to take place at",
                        SOURCE, __LINE__, t->number, type_name(d), d->number);
            return;
        }
    }
}

// Drops every target of a task's drones and members.
void release_targets(task* t) {
    for (drone* d = t->first; d; d = d->next) {
        war_clear_target(d);
        for (drone* m = d->members; m; m = m->next) war_clear_target(m);
    }
}

// One drone's turn: battle_retarget may fill an empty target, and without a target nothing is
// fired.
void engage(drone* d) {
    if (d->dead) return;
    battle_retarget(d);
    if (!d->current_target) return;
    // A next fire time of 0 counts as not yet set; the random delay keeps a group from opening
    // fire in one volley.
    if (drone_choose_weapon(d) && drone_next_fire_time(d) == 0)
        drone_set_next_fire_time(d, global_time + war_rand() % 2000);
    drone_fire_at_target(d);
}

void engage_task(task* t) {
    for (drone* d = t->first; d; d = d->next) {
        engage(d);
        for (drone* m = d->members; m; m = m->next) engage(m);
    }
}

void face(drone* d, int32_t x, int32_t y) {
    // Differences are taken in double and clamped, since subtracting two distant int32 positions
    // could overflow. A target straight along +y gives heading 0.
    d->heading = fix_atan2(saturate_int32(double(x) - d->vp.x), saturate_int32(double(y) - d->vp.y));
    matrix_from_angles(d->heading, 0, 0, d->vp.m);
}

// Sends a drone toward its current waypoint after battle_group_move has changed it. A dead drone
// gets speed 0, which makes its velocity 0 as well.
void restart_path(drone* d) {
    waypoint* w = d->current_waypoint;
    d->speed = d->dead || !w ? 0 : w->speed;
    if (!w) return;
    int32_t dx = saturate_int32(double(w->x) - d->vp.x), dy = saturate_int32(double(w->y) - d->vp.y);
    d->heading = fix_atan2(dx, dy);
    d->remaining = std::max(1, approx_dist2d(dx, dy));
    d->velocity[0] = fix_mul(d->speed, fix_sin(d->heading));
    d->velocity[1] = fix_mul(d->speed, fix_cos(d->heading));
    d->velocity[2] = fix_mul(d->speed, fix_sin(d->pitch));
    ground_follow_path(d, 0, 0);
}

// Heading of the ground object toward the target: the model on the ground turns too.
void turn_site(gameplay_object* o) {
    int32_t tx = 0, ty = 0, tz = 0;
    target_get_position(o->target, &tx, &ty, &tz);
    binary_angle h = fix_atan2(saturate_int32(double(tx) - o->x), saturate_int32(double(ty) - o->y));
    o->heading = static_cast<int32_t>(h >> 16);
    if (o->ground_handle && o->ground_handle->kind == TARGET_STATIC && o->ground_handle->object)
        static_cast<gndobj_entry*>(o->ground_handle->object)->heading =
            static_cast<uint16_t>(h >> 16);
}

// Reads the low flag bit of the terrain object; handles of another kind count as not destroyed.
// ground_handle must not be null, which scan_site checks first.
bool site_destroyed(const gameplay_object* o) {
    return o->ground_handle->kind == TARGET_STATIC && o->ground_handle->object &&
           (static_cast<const gndobj_entry*>(o->ground_handle->object)->flags & 1);
}

void scan_site(gameplay_object* o) {
    if (!o->ground_handle) {
        fatal_error("Uninitialised gameplay object", SOURCE, __LINE__);
        return;
    }
    if (site_destroyed(o)) return;
    int32_t w = drone_type_primary_weapon(target_get_object_type(o->ground_handle));
    // Acquiring comes first, so that gndwar_fire works with the target found or dropped in this
    // same step.
    gndwar_acquire(o, w);
    gndwar_fire(o, w);
}
}  // namespace

void battle_setup() {
    for (battle_cell& c : battle_cells) {
        c.in_use = 0;
        // Each half points at the other, which is how battle_retarget gets from a drone's own side
        // to the enemy task.
        c.allied = {0, 0, nullptr, &c.enemy};
        c.enemy = {0, 0, nullptr, &c.allied};
    }
    for (task* t = task_list; t; t = t->next) {
        // Cell 0 means the task takes no part in a battle; the player's task is left out even if
        // it names a cell.
        if (t == user_task || t->battle_cell == 0) continue;
        if (t->battle_cell < 0 || t->battle_cell >= BATTLE_CELLS) continue;
        battle_cell& c = battle_cells[t->battle_cell];
        if (t->side == 1)
            enter_half(c.allied, t);
        else if (t->side == 2)
            enter_half(c.enemy, t);
        else {
            fatal_error("Battle Cell has no side", SOURCE, __LINE__);
            return;
        }
        c.in_use = 1;
    }
    for (const battle_cell& c : battle_cells) {
        if (!c.in_use) continue;
        if (c.allied.owner && !c.enemy.owner) {
            fatal_error("Battle cell has allied but no enemy task", SOURCE, __LINE__);
            return;
        }
        if (c.enemy.owner && !c.allied.owner) {
            fatal_error("Battle cell has enemy but no allied task", SOURCE, __LINE__);
            return;
        }
    }
}

// Strength in sixteenths of the starting count, 16 being unhurt. The division truncates: of 20
// drones, 7 left give 112 / 20 = 5, while 6 left give 96 / 20 = 4, which battle_update treats as
// beaten. A first drone already advancing or evading yields -1, meaning the group is under orders;
// a static one is exempt from that test.
int32_t battle_strength(const battle_half& h) {
    const task* t = h.owner;
    if (!t) return 0;
    const drone* first = t->first;
    if (first && first->drone_class != CLASS_STATIC && (first->flags & (DF_EVADING | DF_ADVANCING)))
        return -1;
    return h.strength_base > 0 ? t->live * 16 / h.strength_base : 0;
}

void battle_update() {
    for (int32_t i = 1; i < BATTLE_CELLS; i++) {
        battle_cell& c = battle_cells[i];
        if (!c.in_use || !c.allied.owner || !c.enemy.owner) continue;
        // Measured before the shooting, so losses of this step count in the next one.
        int32_t allied = battle_strength(c.allied), enemy = battle_strength(c.enemy);
        // If either group is moving on orders, the whole cell rests: no targets, shots or new
        // orders from here.
        if (allied == -1 || enemy == -1) continue;
        for (battle_half* h : {&c.allied, &c.enemy}) {
            // When its random interval has run out, a half forgets its targets, so that its drones
            // choose again instead of staying with one victim.
            if (global_time <= h->replan_time) continue;
            release_targets(h->owner);
            h->replan_time = global_time + war_rand() % 36000;
        }
        engage_task(c.allied.owner);
        engage_task(c.enemy.owner);
        // Four sixteenths or fewer means retreat, and a side advances only if it is not retreating
        // itself: 4 against 9 gives one retreat and one attack, 4 against 3 gives two retreats.
        bool allied_retreats = allied <= 4;
        if (allied_retreats) battle_group_move(c.allied.owner, BATTLE_RETREAT);
        if (enemy <= 4) {
            battle_group_move(c.enemy.owner, BATTLE_RETREAT);
            if (!allied_retreats) battle_group_move(c.allied.owner, BATTLE_ATTACK);
        } else if (allied_retreats) {
            battle_group_move(c.enemy.owner, BATTLE_ATTACK);
        }
    }
}

// Moves the drones on the task's own list, not their members, one waypoint on or back; at the end
// of the route the waypoint stays. One of the two flags is left set, and battle_strength reads it
// from the first drone as the sign that orders were given.
void battle_group_move(task* t, int32_t mode) {
    for (drone* d = t->first; d; d = d->next) {
        if (mode == BATTLE_ATTACK) {
            d->flags |= DF_ADVANCING;
            d->flags &= ~DF_EVADING;
            if (d->current_waypoint && d->current_waypoint->next)
                d->current_waypoint = d->current_waypoint->next;
        } else {
            d->flags &= ~DF_ADVANCING;
            d->flags |= DF_EVADING;
            if (d->current_waypoint && d->current_waypoint->prev)
                d->current_waypoint = d->current_waypoint->prev;
        }
        restart_path(d);
    }
}

// Gives a drone without a target a random living enemy from its cell. Drones take turns by number
// over four frames: drone 7 looks on frames 3, 7 and 11.
void battle_retarget(drone* d) {
    if (d->current_target || d->number % 4 != frame_count % 4) return;
    if (!(d->flags & DF_ARMED)) {
        war_clear_target(d);
        return;
    }
    // Weapon 1 of the drone's type decides the aim: INDIRECT_FIRE gets a point on the ground,
    // other weapons the victim's own handle.
    int32_t w = drone_type_weapon(d->inst.object, 1);
    if (w == 0 || !d->home_task) return;
    int32_t cell = d->home_task->battle_cell;
    if (cell <= 0 || cell >= BATTLE_CELLS || !battle_cells[cell].in_use) return;
    int32_t side = drone_side(d);
    if (side == 0 || side == 3) {
        fatal_error("Battle cell contains unknown or neutral tanks", SOURCE, __LINE__);
        return;
    }
    if (side != 1 && side != 2) {
        fatal_error("Battle cell contains tanks which don't know which side they're on.", SOURCE,
                    __LINE__);
        return;
    }
    battle_half& own = side == 1 ? battle_cells[cell].allied : battle_cells[cell].enemy;
    drone* victim = own.opponent && own.opponent->owner
                        ? war_random_task_member(own.opponent->owner)
                        : nullptr;
    if (!victim) return;
    target_handle* h = drone_own_target_handle(victim);
    if (!h) {
        fatal_error("Battle group couldn't find target, but is still active!", SOURCE, __LINE__);
        return;
    }
    if (w != INDIRECT_FIRE) {
        d->current_target = h;
        face(d, victim->vp.x, victim->vp.y);
        return;
    }
    if (victim->vp.x == 0 || victim->vp.y == 0) {
        fatal_error("Targeting non-existant battle cell point", SOURCE, __LINE__);
        return;
    }
    const weapon_info& wi = weapon_table[INDIRECT_FIRE];
    // Scatter width: a cone of 100 gives 500. Zero means no scatter and has to skip the remainders
    // below, which would divide by zero.
    int32_t s = wi.wclass == WCLASS_NO_FLIGHT ? saturate_int32(5.0 * wi.cone) : 0;
    // All four numbers are drawn even without scatter, so the count of draws does not depend on
    // the weapon class.
    int32_t r1 = drone_random(d), r2 = drone_random(d), r3 = drone_random(d), r4 = drone_random(d);
    int32_t at[3] = {victim->vp.x, victim->vp.y, 0};
    if (s != 0) {
        // Subtracting two draws centres the shift on zero; remainders 320 and 120 move the point
        // by 200.
        at[0] = saturate_int32(double(at[0]) + r1 % s - r2 % s);
        at[1] = saturate_int32(double(at[1]) + r3 % s - r4 % s);
    }
    at[2] = terrain_height(at[0], at[1]);
    d->current_target = target_new_point(at);
    face(d, at[0], at[1]);
}

// Picks the k-th living drone, counting a drone before its members. With live at 5 and k drawn as
// 3, dead ones are passed over and the third living one is returned. The result is null if live is
// 0 or the walk finds fewer living drones than k.
drone* war_random_task_member(task* t) {
    if (!t || t->live <= 0) return nullptr;
    int32_t k = 1 + war_rand() % t->live;
    for (drone* d = t->first; d; d = d->next) {
        if (!d->dead && --k == 0) return d;
        for (drone* m = d->members; m; m = m->next)
            if (!m->dead && --k == 0) return m;
    }
    return nullptr;
}

// Ground sites.

void gndwar_scan() {
    if (!user_drone) return;
    // A sector index is the position shifted right by 22, so 10000000 lies in sector 2. At most 5
    // by 5 sectors are visited, cut off at the map edge: around sector 1 the range is 0 to 3.
    int32_t px = user_drone->vp.x >> 22, py = user_drone->vp.y >> 22;
    for (int32_t x = std::max(0, px - SCAN_RINGS); x <= std::min(WAR_SECTORS - 1, px + SCAN_RINGS);
         x++) {
        for (int32_t y = std::max(0, py - SCAN_RINGS);
             y <= std::min(WAR_SECTORS - 1, py + SCAN_RINGS); y++) {
            gameplay_sector& s = gameplay_sector_grid[x][y];
            int32_t side = s.side & 7;
            if (side != 1 && side != 2) continue;
            for (gameplay_object* o : s.sam) {
                if (!o) break;
                scan_site(o);
            }
            for (gameplay_object* o : s.aaa) {
                if (!o) break;
                scan_site(o);
            }
        }
    }
}

// Keeps a living target within maximum range, otherwise drops it and may look for another. A
// weapon number outside the table falls back to entry 0.
void gndwar_acquire(gameplay_object* o, int32_t w) {
    const weapon_info& wi = weapon_table[w > 0 && w < WEAPON_TYPES ? w : 0];
    const int32_t at[3] = {o->x, o->y, terrain_height(o->x, o->y)};
    target_handle* previous = o->target;
    if (o->target) {
        int32_t tx = 0, ty = 0, tz = 0;
        target_get_position(o->target, &tx, &ty, &tz);
        int32_t d = approx_dist3d(saturate_int32(double(tx) - at[0]),
                                  saturate_int32(double(ty) - at[1]),
                                  saturate_int32(double(tz) - at[2]));
        if (!target_is_destroyed(o->target) && d <= wi.max_range) return;
        o->target = nullptr;
    }
    // New searches run on one frame in four, while the check of a held target above runs on every
    // call.
    if (frame_count % 4 != 0) return;
    int32_t side = target_get_side(o->ground_handle);
    if (side != 1 && side != 2) return;
    o->target = war_find_air_target(at, side == 1 ? 2 : 1, wi.min_range,
                                    std::min(wi.max_range, SITE_SEARCH));
    if (!o->target) return;
    o->next_fire = global_time + drone_fire_delay(side);
    // Compared with the target held on entry: a player dropped and found again within this call
    // causes no second threat update.
    if (user_drone && o->target == &user_drone->own_handle && o->target != previous)
        threat_update_one(o->ground_handle);
    turn_site(o);
}

void gndwar_fire(gameplay_object* o, int32_t w) {
    if (!o->target) return;
    // The site follows its target even while it waits for next_fire.
    turn_site(o);
    if (global_time < o->next_fire) return;
    const weapon_info& wi = weapon_table[w > 0 && w < WEAPON_TYPES ? w : 0];
    if (wi.kind != 1 && wi.kind != 2) {
        fatal_error("Gameplay object %s doesn't know how to fire %s", SOURCE, __LINE__,
                    target_get_name(o->ground_handle, 1),
                    w >= 0 && w < WEAPON_NAMES ? weapon_names[w] : "");
        return;
    }
    drone_shot shot = drone_fire_weapon(o->ground_handle, o->target, w, nullptr);
    // Nothing was fired, so next_fire stays as it is and the next call tries again. A blocked shot
    // instead gives up the target, leaving gndwar_acquire to search anew.
    if (shot.result == SHOT_NONE) return;
    if (shot.result == SHOT_BLOCKED) {
        o->target = nullptr;
        return;
    }
    o->shots++;
    o->next_fire = global_time + drone_weapon_reload_time(w, o->shots);
}

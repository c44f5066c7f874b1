// The drones' weapons: loadouts and engagement ranges, the weapon for a target, the permission
// and the shot, laser-guided drops on the player's designation, chaff and flares, the reactions
// of a drone fired upon or targeted, and its destruction.
#include <algorithm>

#include "game/avionics/comms.h"
#include "game/avionics/views.h"
#include "game/core/forces.h"
#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/radar/radar.h"
#include "game/sound/sound.h"
#include "game/warmodel/war.h"
#include "game/weapons/drweapon.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"

namespace {
constexpr const char* SOURCE = "\\source\\drone\\dweapons";
// Starting value for a minimum search. If no weapon is found it stays as the minimum, so any
// distance counts as too near.
constexpr int32_t NO_RANGE = 0x7fffffff;
constexpr int32_t UNLIMITED = 0x7fffffff;
constexpr int32_t USER_TYPE = 990;
constexpr int32_t DRONE_GUN = 60;  // the gun of the player's aircraft type as a drone

constexpr int32_t LASER_BOMB = 58, DESIGNATED_BOMB = 59;
constexpr uint8_t KIND_BOMB = 6;
// A full turn is 2^32, so 70 degrees down is written as 290 degrees up: 290/360 of 2^32 is
// 0xCE38E38E.
constexpr binary_angle SIGHT_DOWN = 0xCE38E38Eu;  // 70 degrees below the nose
// Positions run at 256 units to the foot: 4200 / 256 is 16.4.
constexpr int32_t CHAFF_BACK = 4200;               // 16.4 ft behind the drone

// One set of call-out state serves all drones, so two laser droppers would share it. This one
// holds the cone state last announced.
int32_t laser_in_cone = 0;
int32_t bombs_away_said = 0;
int32_t laser_message_time = 0;
// Time of the last ship call. Starting from zero, the first call also waits until the clock has
// passed 60000.
int32_t ship_call_time = 0;

// An id outside the table reads entry 0 instead of running off the array, so callers need not
// check the range first.
const weapon_info& info(int32_t w) {
    return weapon_table[w >= 0 && w < WEAPON_TYPES ? w : 0];
}

int32_t type_of(const drone* d) {
    return d->inst.object;
}
int32_t task_type_of(const drone* d) {
    return d->home_task ? d->home_task->type : -1;
}

// The weapon in a slot; the laser task's slot 1 drops the bombs that follow the player's laser.
int32_t slot_weapon(const drone* d, int32_t slot) {
    int32_t w = drone_type_weapon(type_of(d), slot);
    if (slot == 1 && w == 0 && task_type_of(d) == 18) return DESIGNATED_BOMB;
    return w;
}
// Counts rounds only and ignores whether the slot has a weapon. Use loaded() where both matter.
bool has_rounds(const drone* d, int32_t slot) {
    return d->slots[slot].rounds != 0;
}
bool loaded(const drone* d, int32_t slot) {
    return slot_weapon(d, slot) != 0 && has_rounds(d, slot);
}
// Both limits are exclusive: a target exactly at the minimum or maximum range is out of range.
bool in_range(int32_t w, int32_t d) {
    return info(w).min_range < d && d < info(w).max_range;
}
bool is_bomb(int32_t w) {
    return info(w).kind == KIND_BOMB;
}

// Works out the air and ground range bands from the slots that still have rounds. A capability
// flag is tested only while it is set, and nothing in this function raises one that was already
// clear. drone_weapons_init raises both, so it has to come before the first load.
void compute_ranges(drone* d) {
    int32_t type = type_of(d);
    bool user_type = type == USER_TYPE;
    if (d->flags & DF_AIR_CAPABLE) {
        d->flags &= ~DF_AIR_CAPABLE;
        int32_t hi = 0, lo = NO_RANGE;
        bool any = false;
        if (user_type) {
            if (loaded(d, 0)) {
                hi = info(DRONE_GUN).max_range;
                lo = info(DRONE_GUN).min_range;
                any = true;
            }
            for (int32_t s : {3, 2, 1}) {
                // For the player's type only weapons 9 and 10 count against aircraft. The ground
                // pass below leaves out 9, so 10 serves both.
                int32_t w = slot_weapon(d, s);
                if (!loaded(d, s) || (w != 9 && w != 10)) continue;
                hi = std::max(hi, info(w).max_range);
                lo = std::min(lo, info(w).min_range);
                any = true;
            }
        } else {
            // Slots 2 to 4 are taken to run from short to long range: the highest loaded slot
            // gives the maximum, and the lowest loaded one, found next, gives the minimum. With 2
            // and 4 loaded, the band runs from the minimum of 2 to the maximum of 4.
            for (int32_t s : {4, 3, 2}) {
                if (!loaded(d, s)) continue;
                hi = info(slot_weapon(d, s)).max_range;
                any = true;
                break;
            }
            for (int32_t s : {2, 3, 4}) {
                if (!slot_weapon(d, s)) break;
                if (!loaded(d, s)) continue;
                lo = info(slot_weapon(d, s)).min_range;
                any = true;
                break;
            }
            // The gun in slot 0 can only widen the band, hence max and min rather than plain
            // assignment.
            if (loaded(d, 0)) {
                hi = std::max(hi, info(slot_weapon(d, 0)).max_range);
                lo = std::min(lo, info(slot_weapon(d, 0)).min_range);
                any = true;
            }
        }
        if (any) d->flags |= DF_AIR_CAPABLE;
        d->air_range_max = any ? hi : 0;
        // With nothing usable the band is 0 up to NO_RANGE reversed, maximum 0 and minimum huge,
        // so the range test in drone_acquire_target rejects every distance.
        d->air_range_min = lo;
    } else {
        d->air_range_max = d->air_range_min = 0;
    }
    if (d->flags & DF_GROUND_CAPABLE) {
        d->flags &= ~DF_GROUND_CAPABLE;
        int32_t hi = 0, lo = NO_RANGE;
        bool any = false;
        auto take = [&](int32_t w) {
            hi = std::max(hi, info(w).max_range);
            lo = std::min(lo, info(w).min_range);
            any = true;
        };
        if (user_type) {
            if (loaded(d, 0)) take(DRONE_GUN);
            for (int32_t s : {3, 2, 1})
                if (loaded(d, s) && slot_weapon(d, s) != 9) take(slot_weapon(d, s));
        } else {
            for (int32_t s : {1, 0})
                if (loaded(d, s)) take(slot_weapon(d, s));
        }
        if (any) d->flags |= DF_GROUND_CAPABLE;
        d->ground_range_max = any ? hi : 0;
        d->ground_range_min = lo;
    } else {
        d->ground_range_max = d->ground_range_min = 0;
    }
}

void empty_loadout(drone* d) {
    d->weapon = 0;
    d->weapon_slot = 255;
    d->flags &= ~(DF_ARMED | DF_ONE_SLOT);
}

// After a slot runs dry: armed by what is left.
void reevaluate(drone* d) {
    int32_t left = 0, last = -1;
    for (int32_t i = 0; i < 5; i++) {
        if (!has_rounds(d, i)) continue;
        left++;
        last = i;
    }
    if (left == 0) {
        empty_loadout(d);
    } else if (left == 1) {
        d->flags |= DF_ARMED | DF_ONE_SLOT;
        d->weapon = slot_weapon(d, last);
        d->weapon_slot = static_cast<uint8_t>(last);
    } else {
        d->flags |= DF_ARMED;
    }
    // Comes after the count so that DF_UNARMED wins over any rounds still on board.
    if (d->flags & DF_UNARMED) empty_loadout(d);
    if (type_of(d) == USER_TYPE) {
        // Assume the bombs are gone, then take that back if slot 1, 2 or 3 still holds one.
        // choose_ground reads this flag to end the bombing part of task 14.
        d->flags |= DF_WEAPON_RELEASED;
        for (int32_t s : {3, 2, 1})
            if (has_rounds(d, s) && is_bomb(slot_weapon(d, s))) d->flags &= ~DF_WEAPON_RELEASED;
    } else {
        int32_t w = slot_weapon(d, 1);
        if ((w == LASER_BOMB || w == DESIGNATED_BOMB) && !has_rounds(d, 1))
            d->flags |= DF_WEAPON_RELEASED;
    }
    compute_ranges(d);
}

// Returns null for points, removed objects and mobile objects that are not drones. The user_type
// test must come before the cast, since owner is an untyped pointer.
drone* owner_drone(const target_handle* h) {
    if (!h || h->kind != TARGET_MOBILE || !h->object || target_object_gone(h)) return nullptr;
    const object_instance* inst = static_cast<const object_instance*>(h->object);
    return inst->user_type == 1 ? static_cast<drone*>(inst->owner) : nullptr;
}

// Subtraction saturates, so far-apart coordinates give a very large distance instead of wrapping
// to a small one.
int32_t distance_to(drone* d, const target_handle* t) {
    int32_t x = 0, y = 0, z = 0;
    target_get_position(t, &x, &y, &z);
    return approx_dist3d(saturate_sub(x, d->vp.x), saturate_sub(y, d->vp.y),
                         saturate_sub(z, d->vp.z));
}

// Sets both weapon and weapon_slot, which chosen_slot relies on to find the rounds. When it
// returns 0 the drone has no chosen slot and cannot fire.
int32_t choose_ground(drone* d) {
    if (!(d->flags & DF_GROUND_CAPABLE)) return d->weapon = 0;
    int32_t dist = distance_to(d, d->current_target);
    int32_t tt = task_type_of(d);
    bool bombing_run = tt == 13 || tt == 18 || (tt == 14 && !(d->flags & DF_WEAPON_RELEASED));
    int32_t slot = -1, weapon = 0;
    if (type_of(d) == USER_TYPE) {
        // There is no break, so the last match wins and the lowest slot is preferred: with bombs
        // in 3 and 1, slot 1 is used. If nothing matches, the choice falls back to the gun without
        // a range test.
        for (int32_t s : {3, 2, 1}) {
            int32_t w = slot_weapon(d, s);
            if (!has_rounds(d, s) || !w) continue;
            bool ok = bombing_run ? is_bomb(w) : (w != 9 && !is_bomb(w) && in_range(w, dist));
            if (ok) slot = s;
        }
        if (slot < 0) slot = 0;
        weapon = slot_weapon(d, slot);
    } else if (tt == 13 || (tt == 14 && !(d->flags & DF_WEAPON_RELEASED))) {
        // On a bombing task slot 1 is taken whatever the distance.
        slot = 1;
        weapon = slot_weapon(d, 1);
    } else if (!(d->flags & DF_ONE_SLOT) && has_rounds(d, 0) && has_rounds(d, 1)) {
        int32_t w1 = tt == 18 ? DESIGNATED_BOMB : slot_weapon(d, 1);
        // With both slots loaded, slot 0 comes first when in range, then slot 1. If neither
        // reaches, weapon 0 holds fire for this decision.
        if (in_range(slot_weapon(d, 0), dist)) {
            slot = 0;
            weapon = slot_weapon(d, 0);
        } else if (in_range(w1, dist)) {
            slot = 1;
            weapon = w1;
        } else {
            slot = 0;
            weapon = 0;
        }
    } else {
        slot = has_rounds(d, 1) ? 1 : 0;
        weapon = slot_weapon(d, slot);
    }
    d->weapon_slot = static_cast<uint8_t>(slot);
    return d->weapon = weapon;
}

// Scans from the high slots down without a break, so the lowest slot in range wins, and slot 0
// beats them all when it is in range. If none is in range, slot 0's weapon is still returned, so a
// non-zero answer does not prove the target is within reach.
int32_t choose_air(drone* d) {
    if (!(d->flags & DF_AIR_CAPABLE)) {
        d->weapon_slot = 0;
        return d->weapon = 0;
    }
    int32_t dist = distance_to(d, d->current_target);
    int32_t slot = -1;
    bool user_type = type_of(d) == USER_TYPE;
    static const int32_t USER_SLOTS[3] = {3, 2, 1}, OTHER_SLOTS[3] = {4, 3, 2};
    for (int32_t s : user_type ? USER_SLOTS : OTHER_SLOTS) {
        int32_t w = slot_weapon(d, s);
        if (!has_rounds(d, s) || !w || !in_range(w, dist)) continue;
        if (user_type && w != 9 && w != 10) continue;
        slot = s;
    }
    if (has_rounds(d, 0) && slot_weapon(d, 0) && in_range(slot_weapon(d, 0), dist)) slot = 0;
    if (slot < 0) slot = 0;
    d->weapon_slot = static_cast<uint8_t>(slot);
    return d->weapon = slot_weapon(d, slot);
}

// The one way to reach the current slot. It gives null when the drone is unarmed, when no weapon
// is chosen, or when weapon_slot is 255, and the callers turn that into zero rounds or a fire time
// that never comes.
drone_slot* chosen_slot(drone* d) {
    if (!(d->flags & DF_ARMED) || d->weapon == 0 || d->weapon_slot > 4) return nullptr;
    return &d->slots[d->weapon_slot];
}

// Ticks between a computer drone's decoys, never below one.
int32_t decoy_interval(int32_t type) {
    // The product is taken in 64 bits before the division by 100. The lower limit of 1 matters
    // because push_decoy_time uses the result as a divisor.
    int64_t i = int64_t(info(type).reload) * forces_decoy_interval() / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(i, 1, 0x3fffffff));
}
// With a reload of 400 and a setting of 50 percent the interval is 200, so for a non-negative draw
// the next time lies 300 to 499 ticks ahead.
void push_decoy_time(drone* d, int32_t type, int32_t& time) {
    int32_t i = decoy_interval(type);
    time = global_time + 100 + i + drone_random(d) % i;
}

bool decoy_out(int32_t released, int32_t type, const target_handle& decoy) {
    return decoy.kind != TARGET_NONE &&
           int64_t(global_time) - released - info(type).reload <= 1000;
}
// The drone may have dropped a newer decoy since. The handle then points to that one and must be
// left alone when the older round ends.
void forget_decoy(target_handle& decoy, int32_t& released, const weapon_round* r) {
    if (decoy.object != &r->inst) return;
    decoy = {};
    released = 0;
}

// Launches a decoy from the point given; the handle follows the round.
void drop_decoy(drone* d, int32_t type, const viewpoint& from, target_handle& handle,
                int32_t& released) {
    int32_t word = info(type).wclass == WCLASS_DECOY ? info(type).cone : 0;
    weapon_round* r =
        round_activate(round_launch_from_drone(type, from, drone_own_target_handle(d), word, d));
    // When no round could be launched, the handle and the time stay untouched.
    if (!r) return;
    target_set_mobile(&handle, &r->inst);
    released = global_time + info(type).reload;
    // A player's next decoy is the player's to choose.
    if (!drone_is_player_jet(d)) push_decoy_time(d, type, released);
}

// Shared by chaff and flares. The user's own jet is handed to the player callback, remote players
// get nothing here, and a computer drone releases only above the ground and once its time has
// come.
int32_t try_decoy(drone* d, int32_t type, int32_t& time, int32_t (*player)(int32_t),
                  void (*drop)(drone*)) {
    if (!d || (d->drone_class != CLASS_HELICOPTER && d->drone_class != CLASS_FIXED_WING))
        return 0;
    if (d == user_drone) return player(0);
    // A remote player's decoys come over the link.
    if (d->controlling_player != -1) return 0;
    if (d->vp.z - terrain_height(d->vp.x, d->vp.y) <= 0) return 0;
    if (global_time >= time) {
        drop(d);
        return 1;
    }
    push_decoy_time(d, type, time);
    return 0;
}

void say(int32_t speech, const char* text) {
    sound_play_message(speech);
    comms_add_message(text, 2, 400);
}

bool same_side(const drone* d, const target_handle* attacker) {
    return target_get_side(attacker) == drone_side(d);
}
}  // namespace

// Loading.

void drone_weapons_init(drone* d) {
    d->damage = d->damage_seen = 0;
    d->cap_slot = 255;
    d->target_lock_time = 0;
    d->attention = 0;
    d->own_handle = {};
    target_set_mobile(&d->own_handle, &d->inst);
    d->current_target = nullptr;
    d->chaff_handle = {};
    d->flare_handle = {};
    d->fired_round = nullptr;
    d->weapon = 0;
    d->weapon_slot = 255;
    d->ground_range_max = d->ground_range_min = d->air_range_max = d->air_range_min = 0;
    for (drone_slot& s : d->slots) s = {};
    // Both capabilities are assumed at first. compute_ranges then removes whichever the loadout
    // cannot support.
    d->flags |= DF_AIR_CAPABLE | DF_GROUND_CAPABLE;
    d->flags &= ~(DF_ATTACKING | DF_WEAPON_RELEASED | DF_ARMED | DF_ONE_SLOT);
}

void drone_load_weapons(drone* d) {
    int32_t type = type_of(d), count = 0, last = -1;
    for (int32_t i = 0; i < 5; i++) {
        d->slots[i] = {};
        if (!drone_type_weapon(type, i)) continue;
        d->slots[i].rounds = drone_type_weapon_count(type, i);
        count++;
        last = i;
    }
    // The laser task always carries ten bombs in slot 1, even if the type has none there. A type
    // with no weapons ends with count 1 and last 1, so it is armed with that slot alone.
    if (task_type_of(d) == 18) {
        if (d->slots[1].rounds == 0) count++;
        d->slots[1].rounds = 10;
        if (count == 1) last = 1;
    }
    empty_loadout(d);
    if (count == 1 && last >= 0) {
        d->flags |= DF_ARMED | DF_ONE_SLOT;
        d->weapon = slot_weapon(d, last);
        d->weapon_slot = static_cast<uint8_t>(last);
    } else if (count > 1) {
        // With several slots loaded the weapon stays 0 until drone_choose_weapon sees a target.
        d->flags |= DF_ARMED;
        d->weapon_slot = 0;
    }
    if (d->flags & DF_UNARMED) empty_loadout(d);
    compute_ranges(d);
}

// Writes to the shared type table. Drones copy their rounds out of it when loading, so those
// already loaded keep their old counts until they load again.
void user_loadout_default() {
    const int32_t weapons[5] = {DRONE_GUN, 0, 0, 0, 0}, counts[5] = {1200, 0, 0, 0, 0};
    drone_type_set_weapons(USER_TYPE, weapons);
    drone_type_set_counts(USER_TYPE, counts);
}

void dweapons_reset() {
    laser_in_cone = 0;
    bombs_away_said = 0;
    laser_message_time = 0;
}

void dweapons_reload_user() {
    if (!user_drone) {
        fatal_error("no user drone set!!", SOURCE, __LINE__);
        return;
    }
    // Starts after the user drone, so only drones behind it in the list are reloaded.
    for (drone* d = user_drone->next; d; d = d->next) {
        drone_load_weapons(d);
        d->flags &= ~(DF_FOLLOWING | DF_GOING_HOME);
    }
}

// Choice and firing.

int32_t drone_choose_weapon(drone* d) {
    if (!(d->flags & DF_ARMED) || !d->current_target || d->current_target->kind == TARGET_NONE)
        return 0;
    // A single remaining weapon was fixed at load or by reevaluate, so it is returned without
    // regard to range or to whether the target flies.
    if (d->flags & DF_ONE_SLOT) return d->weapon;
    switch (target_get_domain(d->current_target)) {
        case DOMAIN_SURFACE:
            return choose_ground(d);
        case DOMAIN_AIR:
            return choose_air(d);
        default:
            // A handle of a removed object: nothing to aim with.
            d->weapon = 0;
            return 0;
    }
}

// Expects the weapon just returned by drone_choose_weapon, because the reload time and rounds are
// read from the slot that call selected.
bool drone_may_fire(drone* d, int32_t w) {
    target_handle* t = d->current_target;
    if (!t || w == 0) return false;
    drone_slot* s = chosen_slot(d);
    if (!s || s->next_fire > global_time || s->rounds == 0) return false;
    if (t->kind == TARGET_NONE) return false;
    if (task_type_of(d) == 15 && t->kind == TARGET_POINT) return false;
    const weapon_info& wi = info(w);
    if (wi.kind == 3 && (d->flags & DF_HARD_MANOEUVRE)) return false;
    // The cloud layer comes from the current view's settings, so it blocks infrared shots for all
    // drones alike.
    if (wi.guidance == GUIDE_INFRARED &&
        (view3d_params_cur.cloud_layer == 2 || view3d_params_cur.cloud_layer == 3))
        return false;
    return true;
}

// Chooses, asks permission, launches, and only then takes a round. Each failed launch returns
// before drone_use_round, so it costs neither ammunition nor reload time.
int32_t drone_fire_at_target(drone* d) {
    int32_t w = drone_choose_weapon(d);
    if (!drone_may_fire(d, w)) return 0;
    target_handle* t = d->current_target;
    target_handle* own = drone_own_target_handle(d);
    const weapon_info& wi = info(w);
    if (wi.wclass == WCLASS_DECOY) {
        if (!round_activate(round_launch_from_drone(w, d->vp, own, wi.cone, d))) return 0;
    } else if (wi.wclass == WCLASS_NO_FLIGHT) {
        int32_t aim[3] = {0, 0, 0};
        target_get_position(t, &aim[0], &aim[1], &aim[2]);
        int32_t speed = target_get_speed(t);
        if (t->kind == TARGET_MOBILE && speed != 0 && wi.max_speed != 0) {
            // Led along the target's way by the shell's time of flight.
            int64_t ticks = int64_t(200) * distance_to(d, t) / wi.max_speed;
            int32_t dir[3] = {0, 0, 0};
            target_get_direction(t, dir);
            int32_t run = saturate_int32(double(ticks) * speed / 200);
            for (int k = 0; k < 3; k++) aim[k] = saturate_int32(double(aim[k]) + fix_mul(dir[k], run));
        }
        if (!drone_fire_shell(w, aim, own)) return 0;
    } else if (w == DESIGNATED_BOMB) {
        if (!drone_drop_laser_bomb(d)) return 0;
    } else {
        // One round at a time unless the weapon fires salvoes.
        if (!(wi.flags & WFLAG_SALVO) && d->fired_round) return 0;
        drone_shot shot = drone_fire_weapon(own, t, w, d);
        d->fired_round = shot.round;
        if (shot.result == SHOT_NONE) return 0;
        if (shot.result == SHOT_BLOCKED) {
            d->fired_round = nullptr;
            // A blocked shot gives up the target, so the drone does not keep trying the same line.
            war_clear_target(d);
            return 0;
        }
    }
    int32_t left = drone_use_round(d);
    if ((d->flags & DF_ARMED) && d->weapon && left != 0)
        drone_set_next_fire_time(d, global_time + drone_weapon_reload_time(w, left));
    else
        reevaluate(d);
    if (drone* victim = owner_drone(t)) drone_fired_upon(victim, own);
    return 1;
}

int32_t drone_rounds_left(drone* d) {
    drone_slot* s = chosen_slot(d);
    return s ? s->rounds : 0;
}
int32_t drone_use_round(drone* d) {
    drone_slot* s = chosen_slot(d);
    if (!s) return 0;
    // The unlimited value is never counted down, so it cannot drift into an ordinary number.
    if (s->rounds > 0 && s->rounds != UNLIMITED && !(d == user_drone && unlimited_weapons))
        s->rounds--;
    return s->rounds;
}
int32_t drone_next_fire_time(drone* d) {
    drone_slot* s = chosen_slot(d);
    return s ? s->next_fire : 0x7fffffff;
}
void drone_set_next_fire_time(drone* d, int32_t time) {
    if (drone_slot* s = chosen_slot(d)) s->next_fire = time;
}
int32_t drone_weapon_max_range(drone* d) {
    if (!d->current_target || d->current_target->kind == TARGET_NONE) return 0;
    int32_t domain = target_get_domain(d->current_target);
    return domain == DOMAIN_SURFACE ? d->ground_range_max
                                    : domain == DOMAIN_AIR ? d->air_range_max : 0;
}
int32_t drone_weapon_min_range(drone* d) {
    if (!d->current_target || d->current_target->kind == TARGET_NONE) return 0;
    int32_t domain = target_get_domain(d->current_target);
    return domain == DOMAIN_SURFACE ? d->ground_range_min
                                    : domain == DOMAIN_AIR ? d->air_range_min : 0;
}

// Gives the call-outs and drops a bomb if the target lies near the steep sight line and the
// player's laser is on it. The calls come before the angle test, so they are heard during the
// approach too.
int32_t drone_drop_laser_bomb(drone* d) {
    target_handle* t = d->current_target;
    if (!t || t->kind == TARGET_NONE) return 0;
    viewpoint sight = d->vp;
    matrix_rotate_angles(sight.m, 0, SIGHT_DOWN, 0);
    vector3 axis{sight.m.m[3], sight.m.m[4], sight.m.m[5]};
    int32_t tx = 0, ty = 0, tz = 0;
    target_get_position(t, &tx, &ty, &tz);
    vector3 to{saturate_int32(double(tx) - d->vp.x), saturate_int32(double(ty) - d->vp.y),
               saturate_int32(double(tz) - d->vp.z)};
    vector_normalise(to);
    int32_t in_cone = targeting_target_in_cone() ? 1 : 0;
    // Speaks at once when the cone state changes. Otherwise it repeats after 4000 ticks if lit and
    // 1000 if not, which is 20 and 5 seconds at 200 ticks a second.
    if (in_cone != laser_in_cone || global_time > laser_message_time) {
        laser_in_cone = in_cone;
        if (in_cone) {
            say(157, "Illuminated");
            laser_message_time = global_time + 4000;
        } else {
            say(156, "Designate!");
            laser_message_time = global_time + 1000;
        }
    }
    const weapon_info& wi = info(DESIGNATED_BOMB);
    int64_t cone = wi.wclass == WCLASS_NO_FLIGHT || wi.wclass == WCLASS_DECOY ? 0 : wi.cone;
    // The target must be within 40 percent of the cone on each axis: a 10 degree cone allows 4
    // degrees.
    int64_t limit = static_cast<int64_t>(0.4 * static_cast<double>(cone));
    binary_angle dh = 0, dp = 0;
    vector_angle_difference(to, &dp, axis, &dh);
    // The signed cast turns 350 degrees into -10, so both sides of the axis are measured alike.
    // Widening to 64 bits lets abs handle the most negative value.
    int64_t h = static_cast<int32_t>(dh), p = static_cast<int32_t>(dp);
    if (std::abs(h) > limit || std::abs(p) > limit) {
        // Leaving the release window re-arms the call, so it is spoken once for each pass and not
        // for each bomb.
        bombs_away_said = 0;
        return 0;
    }
    if (!in_cone) return 0;
    target_handle* own = drone_own_target_handle(d);
    // The bomb belongs to this drone but follows the user's designation. Without a user drone it
    // falls back to its own handle.
    target_handle* designator = user_drone ? drone_own_target_handle(user_drone) : own;
    weapon_round* r =
        round_activate(round_launch_guided(DESIGNATED_BOMB, sight, own, designator, t, d));
    if (!r) return 0;
    // Its 3D object stays with it while it falls, seen, and goes when its round ends.
    d->fired_round = r;
    if (!bombs_away_said) {
        say(158, "Bombs Away");
        bombs_away_said = 1;
    }
    return 1;
}

// Decoys.

bool drone_chaff_active(const drone* d) {
    return decoy_out(d->chaff_time, WEAPON_CHAFF, d->chaff_handle);
}
bool drone_flare_active(const drone* d) {
    return decoy_out(d->flare_time, WEAPON_FLARE, d->flare_handle);
}

int32_t drone_try_chaff(drone* d, weapon_round*) {
    return d ? try_decoy(d, WEAPON_CHAFF, d->chaff_time, wpn_release_chaff, drone_drop_chaff) : 0;
}
int32_t drone_try_flare(drone* d, weapon_round*) {
    return d ? try_decoy(d, WEAPON_FLARE, d->flare_time, wpn_release_flare, drone_drop_flare) : 0;
}

void drone_drop_chaff(drone* d) {
    if (!d) return;
    // In lock-step play the own jet drops it as the other machines see it drop it.
    bool here = drone_flown_here(d);
    viewpoint from = here ? wpn_get_launch_viewpoint(WEAPON_CHAFF) : d->vp;
    if (!here) {
        // Row 3 to 5 of the matrix is the nose direction, so subtracting it moves the release
        // point behind the tail.
        from.x = saturate_int32(double(from.x) - fix_mul(d->vp.m.m[3], CHAFF_BACK));
        from.y = saturate_int32(double(from.y) - fix_mul(d->vp.m.m[4], CHAFF_BACK));
        from.z = saturate_int32(double(from.z) - fix_mul(d->vp.m.m[5], CHAFF_BACK));
    }
    drop_decoy(d, WEAPON_CHAFF, from, d->chaff_handle, d->chaff_time);
}
void drone_drop_flare(drone* d) {
    if (!d) return;
    viewpoint from = drone_flown_here(d) ? wpn_get_launch_viewpoint(WEAPON_FLARE) : d->vp;
    drop_decoy(d, WEAPON_FLARE, from, d->flare_handle, d->flare_time);
}

// Must run before a round's storage is reused, since it clears the drone's references to it. A
// decoy the handles no longer point to matches neither branch and changes nothing there.
void drone_weapon_removed(drone* d, weapon_round* r) {
    if (!d || !r) return;
    if (d == user_drone) {
        view_forget_object(r);
        wpn_untrack_round(r);
    }
    if (r->type == WEAPON_FLARE && d->flare_handle.object == &r->inst)
        forget_decoy(d->flare_handle, d->flare_time, r);
    else if (r->type == WEAPON_CHAFF && d->chaff_handle.object == &r->inst)
        forget_decoy(d->chaff_handle, d->chaff_time, r);
    else if (d->fired_round == r)
        d->fired_round = nullptr;
}

void drone_missile_warning(drone* d, weapon_round* r) {
    if (!d || !r || r->speed <= 0) return;
    int32_t dist = approx_dist3d(saturate_int32(double(r->vp.x) - d->vp.x),
                                 saturate_int32(double(r->vp.y) - d->vp.y),
                                 saturate_int32(double(r->vp.z) - d->vp.z));
    // Ticks to impact from the straight distance and the missile's own speed. 12000 at speed 2000
    // gives 1200, the last value at which a computer drone still reacts.
    int32_t t = saturate_int32(200.0 * dist / r->speed);
    if (d == user_drone) {
        threat_add_incoming_missile(r, t);
        return;
    }
    if (t > 1200) return;
    int32_t guidance = info(r->type).guidance;
    int32_t released = guidance == GUIDE_RADAR    ? drone_try_chaff(d, r)
                       : guidance == GUIDE_INFRARED ? drone_try_flare(d, r)
                                                    : 0;
    // Evasion starts only if a decoy was released, and a drone already evading does not have its
    // time extended.
    if (released && !(d->flags & DF_EVADING)) {
        d->flags |= DF_EVADING;
        d->target_lock_time = global_time + 100;
    }
}

// Reactions.

void drone_fired_upon(drone* victim, target_handle* attacker) {
    // Another player's aircraft is flown on that player's machine, where it is the user drone:
    // reacting here would draw numbers its own machine does not draw.
    if (!victim || victim == user_drone || victim->controlling_player != -1 || !attacker) return;
    if (victim->drone_class == CLASS_SHIP) {
        // The random number is drawn only after the side and the 60000 tick pause have passed, and
        // then two draws in ten lead to a call.
        if (drone_side(victim) == 1 && global_time - ship_call_time > 60000 &&
            game_random() % 10 < 2) {
            sound_play_message(160);
            ship_call_time = global_time;
        }
    } else if (!(victim->flags & DF_EVADING)) {
        // A drone busy with a target breaks off one time in 15, an idle one one time in 5.
        int32_t odds = victim->flags & DF_HAS_TARGET ? 15 : 5;
        if (war_rand() % odds == 0) {
            victim->flags |= DF_EVADING;
            victim->target_lock_time = global_time + war_rand() % 200;
        }
    }
    drone_acquire_target(victim, attacker);
}

void drone_acquire_target_user(drone* victim, target_handle* attacker) {
    drone_fired_upon(victim, attacker);
}

void drone_warn_threats(drone* victim, target_handle* attacker) {
    if (victim && victim != user_drone && !victim->current_target)
        drone_acquire_target(victim, attacker);
}

// Turns a drone on its attacker if its task, weapons and view allow. The pointer itself is stored
// as the target, so the handle passed in must outlive the engagement.
void drone_acquire_target(drone* d, target_handle* attacker) {
    if (!d || !attacker || attacker->kind == TARGET_NONE) return;
    if (!(d->flags & DF_ARMED) || (d->flags & DF_HAS_TARGET) || same_side(d, attacker)) return;
    if (target_is_destroyed(attacker)) return;
    int32_t tt = task_type_of(d);
    if (tt == 10 || tt == 11 || tt == 16 || tt == 20) return;
    // Bombing tasks ignore attackers until slot 1 is empty, which is why 13 and 14 can still
    // appear in the air list below.
    if ((tt == 13 || tt == 14 || tt == 18) && has_rounds(d, 1)) return;
    int32_t domain = target_get_domain(attacker);
    // A drone with an assigned target changes it only for a kind of attacker its task permits. One
    // without a target skips this test.
    if (d->current_target) {
        bool surface_turn = tt == 4 || tt == 5 || tt == 8 || tt == 9 || tt == 12 || tt == 17;
        bool air_turn = tt == 1 || tt == 2 || tt == 3 || tt == 6 || tt == 7 || tt == 13 ||
                        tt == 14 || tt == 15;
        if (domain == DOMAIN_SURFACE ? !surface_turn : domain == DOMAIN_AIR ? !air_turn : true)
            return;
    }
    int32_t ax = 0, ay = 0, az = 0;
    target_get_position(attacker, &ax, &ay, &az);
    int32_t dist = approx_dist2d(saturate_int32(double(ax) - d->vp.x),
                                 saturate_int32(double(ay) - d->vp.y));
    int32_t lo = domain == DOMAIN_SURFACE ? d->ground_range_min : d->air_range_min;
    int32_t hi = domain == DOMAIN_SURFACE ? d->ground_range_max : d->air_range_max;
    if (domain != DOMAIN_SURFACE && domain != DOMAIN_AIR) return;
    if (dist < lo || dist > hi) return;
    if (!target_line_of_sight(drone_own_target_handle(d), attacker)) return;
    // The old target must be released before the new one is stored, or the new one would be
    // cleared with it.
    war_clear_target(d);
    d->current_target = attacker;
    // The lock lasts 400 ticks plus a draw below 2000.
    d->target_lock_time = global_time + 400 + war_rand() % 2000;
    if (d->drone_class == CLASS_HELICOPTER || d->drone_class == CLASS_FIXED_WING)
        d->flags |= DF_ATTACKING;
    d->flags |= DF_HAS_TARGET;
    d->flags &= ~DF_EVADING;
    drone_set_next_fire_time(d, global_time + 400);
}

// Destruction.

void drone_destroyed(drone* d) {
    // The dead flag makes a second call do nothing, so the task's live count falls only once for
    // each drone.
    if (!d || d->dead) return;
    // Must come before INST_HIDDEN is set below, because that flag decides whether the object is
    // still linked to a map tile.
    if (!(d->inst.flags & INST_HIDDEN) && d->inst.tile_slot) mobobj_unlink(&d->inst);
    // A hidden drone may still be filed where it was last linked.
    if (d->war_filed_sector) dronewar_drone_leaves(d, 0, 0);
    d->dead = 1;
    d->inst.flags |= INST_HIDDEN;
    if (d->home_task && d->home_task->live > 0) d->home_task->live--;
    d->speed = 0;
    // The members have their own speed and would otherwise keep moving after their leader is gone.
    for (drone* m = d->members; m; m = m->next) m->speed = 0;
    if (!(d->flags & DF_COLUMN)) drone_stop_moving(d, 1);
    war_clear_target(d);
}

target_handle* drone_target(drone* d) {
    return d ? d->current_target : nullptr;
}

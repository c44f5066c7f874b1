// Stand-ins until the war model, the battles and the drones' weapons are built: nothing
// fires and nobody picks targets, but kills, decoys and loadouts behave as the rest of the
// flight expects.
#include "game/warmodel/war.h"

#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"

void war_init() {}
void war_update() {}
void war_shutdown() {}
void war_drone_added(object_instance*) {}
void war_drone_removed(object_instance*) {}
void battle_setup() {}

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
    d->flags |= DF_AIR_CAPABLE | DF_GROUND_CAPABLE;
    d->flags &= ~(DF_ATTACKING | DF_WEAPON_RELEASED | DF_ARMED | DF_ONE_SLOT);
}

// The slots from the type's loadout; the engagement ranges wait for the war model.
void drone_load_weapons(drone* d) {
    int32_t type = d->inst.object, loaded = 0, last = -1;
    for (int32_t i = 0; i < 5; i++) {
        d->slots[i] = {};
        if (!drone_type_weapon(type, i)) continue;
        d->slots[i].rounds = drone_type_weapon_count(type, i);
        loaded++;
        last = i;
    }
    if (d->home_task && d->home_task->type == 18) {
        if (d->slots[1].rounds == 0) loaded++;
        d->slots[1].rounds = 10;
    }
    d->flags &= ~(DF_ARMED | DF_ONE_SLOT);
    d->weapon = 0;
    d->weapon_slot = 255;
    if (loaded == 1 && last >= 0) {
        d->flags |= DF_ARMED | DF_ONE_SLOT;
        d->weapon = drone_type_weapon(type, last);
        d->weapon_slot = static_cast<uint8_t>(last);
    } else if (loaded > 1) {
        d->flags |= DF_ARMED;
        d->weapon_slot = 0;
    }
    if (d->flags & DF_UNARMED) {
        d->weapon = 0;
        d->weapon_slot = 255;
        d->flags &= ~(DF_ARMED | DF_ONE_SLOT);
    }
}

void user_loadout_default() {
    const int32_t weapons[5] = {60, 0, 0, 0, 0}, counts[5] = {1200, 0, 0, 0, 0};
    drone_type_set_weapons(990, weapons);
    drone_type_set_counts(990, counts);
}

void dweapons_reset() {}
void atarget_reset() {}

void dweapons_reload_user() {
    if (!user_drone) return;
    for (drone* d = user_drone->next; d; d = d->next) {
        drone_load_weapons(d);
        d->flags &= ~(DF_FOLLOWING | DF_GOING_HOME);
    }
}

namespace {
// A decoy is out for 1000 ticks past its type's reload interval.
bool decoy_out(int32_t released, int32_t type, const target_handle& decoy) {
    return released != 0 && global_time - released - weapon_table[type].reload <= 1000 &&
           decoy.kind != TARGET_NONE;
}
// The decoy handle and release time go with the decoy round.
void forget_decoy(target_handle& decoy, int32_t& released, const weapon_round* r) {
    if (decoy.object != &r->inst) return;
    decoy.kind = TARGET_NONE;
    decoy.object = nullptr;
    released = 0;
}
// A decoy round below the drone, kept with its release time while it falls.
void drop_decoy(drone* d, int32_t type, target_handle& handle, int32_t& released) {
    viewpoint vp = d == user_drone ? wpn_get_launch_viewpoint(type) : d->vp;
    weapon_round* r = round_activate(
        round_launch_from_drone(type, vp, drone_own_target_handle(d), weapon_table[type].cone, d));
    if (!r) return;
    target_set_mobile(&handle, &r->inst);
    released = global_time;
}
}  // namespace

bool drone_chaff_active(const drone* d) {
    return decoy_out(d->chaff_time, 8, d->chaff_handle);
}
bool drone_flare_active(const drone* d) {
    return decoy_out(d->flare_time, 7, d->flare_handle);
}
void drone_weapon_removed(drone* d, weapon_round* r) {
    if (r->type == 7) forget_decoy(d->flare_handle, d->flare_time, r);
    if (r->type == 8) forget_decoy(d->chaff_handle, d->chaff_time, r);
    if (d->fired_round == r) d->fired_round = nullptr;
}
void drone_missile_warning(drone*, weapon_round*) {}

void drone_destroyed(drone* d) {
    if (!d || d->dead) return;
    if (!(d->inst.flags & INST_HIDDEN) && d->inst.tile_slot) mobobj_unlink(&d->inst);
    d->dead = 1;
    d->inst.flags |= INST_HIDDEN;
    if (d->home_task && d->home_task->live > 0) d->home_task->live--;
    d->speed = 0;
    for (drone* m = d->members; m; m = m->next) m->speed = 0;
    if (!(d->flags & DF_COLUMN)) drone_stop_moving(d, 1);
    war_clear_target(d);
}
// Nobody reacts to an attack until the war model is built.
void drone_acquire_target_user(drone*, target_handle*) {}
void drone_drop_flare(drone* d) {
    if (d) drop_decoy(d, 7, d->flare_handle, d->flare_time);
}
void drone_drop_chaff(drone* d) {
    if (d) drop_decoy(d, 8, d->chaff_handle, d->chaff_time);
}
// Only the user drone answers a missile with decoys here.
int32_t drone_try_chaff(drone* d, weapon_round*) {
    return d && d == user_drone ? wpn_release_chaff(0) : 0;
}
int32_t drone_try_flare(drone* d, weapon_round*) {
    return d && d == user_drone ? wpn_release_flare(0) : 0;
}
// Stand-in until the sector records are built: no war sector has an enemy radar's coverage.
target_handle* war_sector_enemy_radar(int32_t, int32_t) {
    return nullptr;
}

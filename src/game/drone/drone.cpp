// Stand-in until the drones are built: a task list the mission fills, no movement of their own.
#include "game/drone/drone.h"

#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"

int32_t people_picked_up = 0;
int32_t people_set_down = 0;

namespace {
task* tasks = nullptr;
}

void human_draw_callback(object_instance*, int32_t) {}
void manmanip_load_all() {}
void drone_types_init() {}

void mission_set_tasks(task* first) {
    tasks = first;
}
task* task_first() {
    return tasks;
}
task* task_next(task* t) {
    return t ? t->next : nullptr;
}
drone* task_first_drone(task* t) {
    return t ? t->first : nullptr;
}
task* task_user() {
    for (task* t = tasks; t; t = t->next)
        if (t->user_task) return t;
    return nullptr;
}
waypoint* waypoint_last(waypoint* w) {
    while (w && w->next) w = w->next;
    return w;
}
void waypoint_select(waypoint*) {}
void drone_select(drone*) {}

target_handle* drone_own_target_handle(drone* d) {
    target_handle& h = d->own_handle;
    // Made once: after the drone's removal it keeps the old generation.
    if (h.kind != TARGET_MOBILE || h.object != &d->inst) target_set_mobile(&h, &d->inst);
    return &h;
}
int32_t drone_speed(const drone* d) {
    return d->speed;
}
bool drone_is_radar_platform(const drone* d) {
    if (d->drone_class == 1 || d->drone_class == 2) return true;
    return !(d->inst.flags & 1) && winfo_is_radar_type(d->inst.object);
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
}  // namespace

bool drone_chaff_active(const drone* d) {
    return decoy_out(d->chaff_time, 8, d->chaff_handle);
}
bool drone_flare_active(const drone* d) {
    return decoy_out(d->flare_time, 7, d->flare_handle);
}
// No linked player controls the stand-in's drones.
const char* multidr_player_name(const drone*) {
    return nullptr;
}

void drone_weapon_removed(drone* d, weapon_round* r) {
    if (r->type == 7) forget_decoy(d->flare_handle, d->flare_time, r);
    if (r->type == 8) forget_decoy(d->chaff_handle, d->chaff_time, r);
}

void drone_remove(drone* d) {
    if (d->inst.tile_slot) mobobj_unlink(&d->inst);
    d->generation++;
}
void drone_missile_warning(drone*, weapon_round*) {}

// The stand-in's kills hide the drone and count it off its task; nothing falls or crashes.
void drone_destroyed(drone* d) {
    if (!d || d->dead) return;
    d->dead = 1;
    d->inst.flags |= INST_HIDDEN;
    if (d->home_task && d->home_task->live > 0) d->home_task->live--;
}
void human_killed(drone* d, int32_t) {
    drone_destroyed(d);
}
// Single player only: there are no remote players' drones.
void multidr_remote_kill(drone*) {}
// The stand-in's drones do not react to an attack, and single play announces nothing.
void drone_acquire_target_user(drone*, target_handle*) {}
void multidr_send_weapon(weapon_round*) {}
void multidr_send_flare() {}
void multidr_send_chaff() {}

namespace {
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

void drone_link_all() {}
void movement_start() {}
void movement_update_all() {}
void multidr_update() {}
void dweapons_reset() {}
void dweapons_reload_user() {}
void atarget_reset() {}
void human_reset() {}
void wingman_register_keys() {}
int32_t drone_view_next(int32_t) {
    return 1;
}
int32_t drone_view_prev(int32_t) {
    return 1;
}

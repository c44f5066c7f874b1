// Stand-in until the user drone is built: takes the first drone of the first task and puts the
// player's aircraft on its start waypoint, facing the next one.
#include "game/drone/userdr.h"

#include "game/drone/drone.h"
#include "game/models/models.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/system/key.h"

drone* user_drone = nullptr;

namespace {
int32_t gear_state = GEAR_DOWN;
const mission_object* mission_objects = nullptr;
int32_t mission_object_count = 0;

// The stand-in's gear moves at once: up or down.
int32_t gear_key(int32_t) {
    gear_state = gear_state == GEAR_UP ? GEAR_DOWN : GEAR_UP;
    return 1;
}
}  // namespace

void userdr_assign() {
    task* t = task_first();
    drone* d = task_first_drone(t);
    if (!d || !d->first_waypoint) {
        fatal_error("No user drone set", __FILE__, __LINE__);
        return;
    }
    t->user_task = 1;
    if (!d->inst.vp && objects3d_get(USER_AIRCRAFT_OBJECT))
        inst3d_create(USER_AIRCRAFT_OBJECT, &d->inst, &d->vp, nullptr, 0);
    d->inst.vp = &d->vp;
    d->inst.object = USER_AIRCRAFT_OBJECT;
    d->inst.user_type = 1;
    d->inst.owner = d;
    // This machine's player flies it: its rounds may hit objects of its own side.
    d->controlling_player = 0;
    const waypoint* w = d->first_waypoint;
    d->current_waypoint = d->first_waypoint;
    d->vp.x = w->x;
    d->vp.y = w->y;
    d->vp.z = terrain_height(w->x, w->y) + w->height;
    binary_angle heading = w->next ? fix_atan2(w->next->x - w->x, w->next->y - w->y) : 0;
    matrix_from_angles(heading, 0, 0, d->vp.m);
    userdr_set_user_drone(d);
}

void userdr_set_user_drone(drone* d) {
    user_drone = d;
    if (!d) return;
    flight_model.object = &d->inst;
    flight_model.vp = &d->vp;
}

void userdr_register_keys() {
    key_add_handler(0x22, gear_key);  // G
}
void userdr_set_gear_state(int32_t state) {
    gear_state = state;
}
int32_t userdr_get_gear_state() {
    return gear_state;
}
int32_t userdr_airbrake_angle() {
    return 0;
}
void userdr_touchdown_effects() {}

void userdr_set_mission_objects(const mission_object* list, int32_t count) {
    mission_objects = list;
    mission_object_count = list ? count : 0;
}
int32_t userdr_mission_object_count() {
    return mission_object_count;
}
const mission_object* userdr_mission_object(int32_t i) {
    return i >= 0 && i < mission_object_count ? &mission_objects[i] : nullptr;
}

// Until the user drone's effects are built an engine fire makes no smoke.
void userdr_fire_smoke() {}

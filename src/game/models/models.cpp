// Stand-in until the flight model is built: the aircraft keeps its start height above the
// ground and moves along its start heading at its start speed, so the view changes.
#include "game/models/models.h"

#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameloop.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"

int32_t model_id = 1;
flight_model_state flight_model{};
int32_t unlimited_fuel = 0;

namespace {
int32_t height_above_ground = 0;
}

void models_initialise() {
    object_instance* obj = flight_model.object;
    viewpoint* vp = flight_model.vp;
    flight_model = flight_model_state{};
    flight_model.object = obj;
    flight_model.vp = vp;
    flight_model.infinite_fuel = unlimited_fuel;
    if (!user_drone || !vp) return;
    flight_model.heading = matrix_get_heading(vp->m);
    // Knots from world units (1/256 ft) a second.
    flight_model.knots = static_cast<int32_t>(user_drone->speed / 256.0 / 1.6878);
    height_above_ground = vp->z - terrain_height(vp->x, vp->y);
    flight_model.landed = user_drone->first_waypoint && user_drone->first_waypoint->height == 0;
    flight_model.gear = userdr_get_gear_state();
}

void models_update() {
    viewpoint* vp = flight_model.vp;
    if (!vp || !user_drone) return;
    // Forward row of the orientation, times the distance of one step.
    int64_t dist = static_cast<int64_t>(user_drone->speed) * delta_time >> 31;
    vp->x += static_cast<int32_t>(static_cast<int64_t>(vp->m.m[3]) * dist >> 31);
    vp->y += static_cast<int32_t>(static_cast<int64_t>(vp->m.m[4]) * dist >> 31);
    vp->z = terrain_height(vp->x, vp->y) + height_above_ground;
}

void models_bind_keys() {}

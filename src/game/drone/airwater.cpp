// Stand-in until the aircraft and ships get their flight models: they fly and sail straight
// from waypoint to waypoint at the waypoint's speed, height moved in proportion.
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/maths.h"

namespace {
constexpr int32_t FOLLOW_SPACING = 12800, FOLLOW_RISE = 6400, FOLLOW_MAX_SPEED = 86400;

// The wingman's place behind the task's first drone: n x 50 ft right and back, n x 25 ft up.
bool follow_point(const drone* d, int32_t p[3]) {
    const drone* lead = d->home_task ? d->home_task->first : nullptr;
    if (!lead || lead == d) return false;
    const int32_t* m = lead->vp.m.m;
    int32_t n = d->number;
    for (int k = 0; k < 3; k++) {
        int64_t v = (&lead->vp.x)[k];
        v += static_cast<int64_t>(n) * mul31(FOLLOW_SPACING, m[k]);
        v -= static_cast<int64_t>(n) * mul31(FOLLOW_SPACING, m[3 + k]);
        v += static_cast<int64_t>(n) * mul31(FOLLOW_RISE, m[6 + k]);
        p[k] = static_cast<int32_t>(v);
    }
    return true;
}

// One straight step toward p at speed; true once there.
bool step_toward(drone* d, const int32_t p[3], int32_t speed) {
    int64_t dx = p[0] - static_cast<int64_t>(d->vp.x), dy = p[1] - static_cast<int64_t>(d->vp.y);
    int64_t dz = p[2] - static_cast<int64_t>(d->vp.z);
    int64_t dist = isqrt64(static_cast<uint64_t>(dx * dx + dy * dy));
    int32_t step = mul31(speed, delta_time);
    d->speed = speed;
    int32_t mx, my, mz;
    bool there = step >= dist;
    if (there) {
        mx = static_cast<int32_t>(dx), my = static_cast<int32_t>(dy), mz = static_cast<int32_t>(dz);
    } else {
        if (dist > 0) d->heading = fix_atan2(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
        mx = mul31(step, fix_sin(d->heading));
        my = mul31(step, fix_cos(d->heading));
        mz = static_cast<int32_t>(dz * step / dist);
    }
    d->pitch = dist > 0 || dz ? fix_atan2(static_cast<int32_t>(dz), static_cast<int32_t>(dist)) : 0;
    if (d->drone_class == CLASS_SHIP) d->pitch = 0;
    d->roll = 0;
    matrix_from_angles(d->heading, d->pitch, d->roll, d->vp.m);
    d->last_move[0] = mx, d->last_move[1] = my, d->last_move[2] = mz;
    d->remaining = there ? 0 : static_cast<int32_t>(dist - step);
    movement_move_by(d, mx, my, mz);
    return there;
}

void arrive(drone* d, bool loop) {
    waypoint* w = d->current_waypoint;
    d->start_time = global_time + w->wait;
    if (w->next) {
        d->resume_waypoint = w;
        d->current_waypoint = w->next;
        if (w->next->type == WP_APPROACH) d->flags |= DF_GOING_HOME;
        return;
    }
    if (loop) {
        d->current_waypoint = d->first_waypoint;
        return;
    }
    d->speed = 0;
}

void move_on_route(drone* d, bool loop) {
    waypoint* w = d->current_waypoint;
    if (!w) return;
    if (d->speed == 0 && !w->next && d->vp.z == w->height && !loop) return;
    int32_t p[3] = {w->x, w->y, w->height};
    if (step_toward(d, p, w->speed)) arrive(d, loop);
}
}  // namespace

void update_air_drone(drone* d) {
    if (d->dead) return;
    if (d->flags & DF_ON_CARRIER) {
        // Helicopters wait on the deck; aircraft take off at once.
        if (d->drone_class == CLASS_HELICOPTER) return;
        ship_launch_from_carrier(d);
    }
    int32_t p[3];
    if ((d->flags & DF_FOLLOWING) && follow_point(d, p)) {
        const drone* lead = d->home_task->first;
        int64_t dx = p[0] - static_cast<int64_t>(d->vp.x),
                dy = p[1] - static_cast<int64_t>(d->vp.y);
        int64_t speed =
            static_cast<int64_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy))) / 10 +
            drone_speed(lead);
        step_toward(d, p,
                    static_cast<int32_t>(speed < FOLLOW_MAX_SPEED ? speed : FOLLOW_MAX_SPEED));
        drone_sub_object_lod(d);
        return;
    }
    // A route that ends in the air goes round again; one that ends on the ground stops there.
    const waypoint* last = waypoint_last(d->first_waypoint);
    bool airborne_end = last && last->height > terrain_height(last->x, last->y) + 0x300;
    move_on_route(d, airborne_end);
    drone_sub_object_lod(d);
}

void update_water_drone(drone* d) {
    if (d->dead) return;
    move_on_route(d, d->first_waypoint && d->first_waypoint->speed > 0);
}

// A network flight around the own aircraft's death: the death announced, the departure, the
// restart at a route point, and the capture-the-flag count that ends the game.
#include <cstdio>

#include "game/avionics/avionics.h"
#include "game/avionics/comms.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/weapons/weapons.h"
#include "library/maths/maths.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

namespace {

int32_t last_restart_point = -1;

// A new point 0..count-1, never the one chosen last (the library's rand, which both machines of
// a lock-step game draw alike).
int32_t fresh_point(int32_t count) {
    for (int32_t tries = 0; tries < 64; tries++) {
        int32_t n = lib_rand() % count;
        if (n != last_restart_point) return n;
    }
    return (last_restart_point + 1) % count;
}

drone* route_owner(int32_t* point) {
    drone* user = netplay.user_drone();
    if (game_flow == FLOW_DEATHMATCH) {
        *point = fresh_point(7);
        return user;
    }
    if (game_flow == FLOW_CAPTURE_FLAG) {
        *point = fresh_point(16);
        task* t = task_first();
        for (int32_t i = 0; t && i < 2; i++) t = task_next(t);
        return t ? task_first_drone(t) : nullptr;
    }
    *point = 0;
    return user;
}

// The drone that a pointer names, when it is one of the mission's (the flight model keeps only
// the owner of what it hit, which may be anything mobile).
drone* mission_drone(const void* owner) {
    if (!owner) return nullptr;
    int32_t walked = 0;
    for (task* t = task_first(); t; t = task_next(t))
        for (drone* d = task_first_drone(t); d && walked < 100000; d = d->next, walked++) {
            if (d == owner) return d;
            for (drone* m = d->members; m && walked < 100000; m = m->next, walked++)
                if (m == owner) return m;
        }
    return nullptr;
}

waypoint* point_on_route(drone* d, int32_t n) {
    waypoint* w = d ? d->first_waypoint : nullptr;
    for (int32_t i = 0; w && i < n; i++) w = w->next;
    return w;
}

}  // namespace

void links_reset_restart_point() {
    last_restart_point = -1;
}

void links_player_left() {
    lib_looks_apart(false);  // the flight is over
    switch (connection_type) {
    case 0:
    case 1:
    case 2:
        return;
    case 3:
        net_send_player_left();
        return;
    default:
        fatal_error("connection mode unknown", __FILE__, __LINE__);
    }
}

void links_player_died() {
    if (connection_type != 3) return;
    if (end_reason == END_CRASH_LANDING || end_reason == END_OVERSPEED || end_reason == END_DITCHED) {
        net_send_crashed();
    } else if (end_reason == END_COLLISION) {
        // Only a collision with a drone is told: the ground is nobody's.
        drone* hit = mission_drone(flight_model.collided_owner);
        if (hit) net_send_collided(hit->number, hit->task_number);
    }
}

void links_user_killed() {
    drone* u = netplay.user_drone();
    if (!u || u->dead) return;
    netplay.end_flight(END_SHOT_DOWN);
    if (game_mode != 1 && game_mode != 4 && game_mode != 5) u->dead = 1;
}

void links_restart_user() {
    int32_t point = 0;
    drone* owner = route_owner(&point);
    waypoint* w = point_on_route(owner, point);
    if (!w) {
        // A route too short for the point chosen: its first point serves, the game goes on.
        std::fprintf(stderr, "restart: the route has no point %d, restarting at its first\n", point);
        owner = netplay.user_drone();
        w = point_on_route(owner, 0);
        if (!w) return;
        point = 0;
    }
    last_restart_point = point;
    drone* user = netplay.user_drone();
    if (!user) return;
    int32_t ground = terrain_height(w->x, w->y);
    user->vp.x = w->x;
    user->vp.y = w->y;
    user->vp.z = ground;
    userdr_set_user_drone(user);
    models_reposition(w->x, w->y, ground);
    net_send_restored();
    comms_init();
    weapons_compute_stores();
    netplay.reset_controls();
    gameloop_clear_end_reason();
    if (flight_model.vp) models_reset();
    avionics_clear_status_low();
    user->dead = 0;
    user->damage = 0;
    user->damage_seen = 0;
}

void ctf_count_destroyed_targets() {
    int32_t count = 0;
    for (int32_t x = 0; x < GAMEPLAY_SECTORS; x++) {
        for (int32_t y = 0; y < GAMEPLAY_SECTORS; y++) {
            gameplay_sector& s = gameplay_sector_grid[x][y];
            if (s.side != 2) continue;
            for (gameplay_object* o : s.keep) {
                if (!o || o->kind == 0) continue;
                gndobj_entry* e = gameplay_nearest_ground_object(o->x, o->y);
                if (e && (e->flags & GNDOBJ_DESTROYED)) count++;
            }
        }
    }
    // Two objectives can fall in one step: the first step at 16 or more ends the game.
    if (count >= 16 && game_running) {
        net_send_game_won();
        game_running = 0;
    }
}

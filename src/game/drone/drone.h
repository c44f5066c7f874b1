// What the flight uses of the drones: the mission's tasks, their drones and routes.
#pragma once
#include <cstdint>

#include "game/weapons/targets.h"
#include "library/3dvisual/inst3d.h"

struct waypoint {
    waypoint* next;  // null at the end of the route
    int32_t type;
    int32_t x, y;
    int32_t height;  // 0: on the ground
    int32_t credited;
};

struct task;

struct drone {
    object_instance inst;
    viewpoint vp;
    int32_t drone_class;
    int32_t speed;  // world units a second
    waypoint* first_waypoint;
    waypoint* current_waypoint;
    int32_t start_time;  // global_time ticks
    drone* next;
    target_handle own_handle;  // kind 2, object = inst; never released
    uint8_t damage;
    uint32_t flags;                            // bit 0: laser-designated
    int32_t last_move[3];                      // displacement of the last step
    target_handle chaff_handle, flare_handle;  // the decoys it dropped last
    target_handle* current_target;             // null: none
    int32_t chaff_time, flare_time;            // global_time of the last release, 0: none
    // Raised when the drone is removed, so handles kept to it answer as destroyed.
    uint32_t generation;
    // What the damage code reads and writes of a drone.
    uint8_t previous_damage;  // the user drone's at its last failure check
    int32_t dead;
    int32_t controlling_player = -1;  // -1: the computer
    int32_t task_number, number;      // its task's place in the list, its own in the task
    task* home_task;
    int32_t move_word;  // the movement field stopped with the speed
    drone* linked[2];   // destroyed with it (objects 852, 966 and 1013)
};

struct task {
    drone* first;
    int32_t user_task;
    task* next;
    int32_t live;  // drones not yet destroyed
};

// Mission goal counts of the player's aircraft.
extern int32_t people_picked_up;
extern int32_t people_set_down;

void human_draw_callback(object_instance* inst, int32_t lod_steps);
void manmanip_load_all();
void drone_types_init();

task* task_first();
task* task_next(task* t);
drone* task_first_drone(task* t);
task* task_user();
waypoint* waypoint_last(waypoint* w);
void waypoint_select(waypoint* w);
void drone_select(drone* d);
// The mission's task list (the quick-start mission fills the stand-in's one task).
void mission_set_tasks(task* first);

// What the weapons and target handles ask of a drone.
target_handle* drone_own_target_handle(drone* d);
int32_t drone_speed(const drone* d);
bool drone_is_radar_platform(const drone* d);
bool drone_chaff_active(const drone* d);
bool drone_flare_active(const drone* d);
const char* multidr_player_name(const drone* d);
void drone_weapon_removed(drone* d, struct weapon_round* r);
void drone_missile_warning(drone* d, struct weapon_round* r);
// The drone leaves the world: off the mobile lists, and every handle kept to it is stale.
void drone_remove(drone* d);
// Kills: marks the drone dead once; a soldier's or civilian's death; a remote player's drone.
void drone_destroyed(drone* d);
void human_killed(drone* d, int32_t code);
void multidr_remote_kill(drone* d);
// What the player's weapons ask of the drones: decoys, the attacked drone, the launch news.
void drone_acquire_target_user(drone* d, target_handle* attacker);
void drone_drop_flare(drone* d);
void drone_drop_chaff(drone* d);
int32_t drone_try_chaff(drone* d, struct weapon_round* missile);
int32_t drone_try_flare(drone* d, struct weapon_round* missile);
void multidr_send_weapon(struct weapon_round* r);
void multidr_send_flare();
void multidr_send_chaff();

void drone_link_all();
void movement_start();
void movement_update_all();
void multidr_update();
void dweapons_reset();
void dweapons_reload_user();
void atarget_reset();
void human_reset();
void wingman_register_keys();
int32_t drone_view_next(int32_t code);
int32_t drone_view_prev(int32_t code);

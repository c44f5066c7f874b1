// Drones and tasks: every aircraft, vehicle, ship, train and soldier of a mission, grouped in
// tasks, and the player's own aircraft among them.
#pragma once
#include <cstdint>

#include "game/weapons/targets.h"
#include "library/3dvisual/inst3d.h"

struct task;
struct drone;

struct waypoint {
    waypoint* prev;
    waypoint* next;  // null at the end of the route
    drone* owner;
    int32_t type;
    int32_t x, y;
    int32_t height;        // z, 1/256 ft, never below the terrain when set by the setters
    int32_t arrival_time;  // ticks from the flight's start, -1: never reached
    int32_t leg_distance;
    int32_t leg_time;  // ticks, -1: none
    int32_t speed;     // on the leg ending here
    int32_t target_radius;
    int32_t target_classes[8];
    uint8_t letter;
    int32_t wait;
    int32_t credited;  // a good mine drop was credited to it
};

enum drone_class_code : int32_t {
    CLASS_UNDEFINED = 0,
    CLASS_HELICOPTER = 1,
    CLASS_FIXED_WING = 2,
    CLASS_TANK = 3,
    CLASS_VEHICLE = 4,
    CLASS_ARTILLERY = 5,
    CLASS_STATIC = 6,
    CLASS_SHIP = 7,
    CLASS_TRAIN = 8,
    CLASS_HUMAN = 9,
};

// Flag word bits.
enum : uint32_t {
    DF_LASER_DESIGNATED = 1u << 0,
    DF_EVADING = 1u << 1,
    DF_ADVANCING = 1u << 2,
    DF_ATTACKING = 1u << 3,
    DF_HAS_TARGET = 1u << 4,
    DF_WEAPON_RELEASED = 1u << 5,
    DF_UNARMED = 1u << 6,
    DF_ARMED = 1u << 7,
    DF_ONE_SLOT = 1u << 8,
    DF_CAP_TARGET = 1u << 9,
    DF_COLUMN = 1u << 10,
    DF_ON_CARRIER = 1u << 11,
    DF_WAR_ATTACK = 1u << 12,
    DF_KILL_FAILURE = 1u << 13,
    DF_KILL_SUCCESS = 1u << 14,
    DF_KILL_OUTSTANDING = 1u << 15,
    DF_HARD_MANOEUVRE = 1u << 16,
    DF_AIR_CAPABLE = 1u << 17,
    DF_GROUND_CAPABLE = 1u << 18,
    DF_STARTED = 1u << 19,
    DF_FOLLOWING = 1u << 20,
    DF_GOING_HOME = 1u << 21,
    DF_EXPLODE = 1u << 22,
    DF_ABOARD = 1u << 23,
    DF_FULL_SET = 1u << 24,
};

struct drone_slot {
    int32_t rounds;  // 0x7fffffff: unlimited
    int32_t next_fire;
};

struct drone {
    drone* prev;
    drone* next;  // its task's list, or for a member its leader's member list
    object_instance inst;
    task* home_task;  // a member holds its leader's task
    drone* members;   // first formation member
    drone* leader;    // for a member: the drone whose list it is in
    int32_t formation;
    int32_t drone_class;
    int32_t number;
    viewpoint vp;
    binary_angle heading, pitch, roll;
    int32_t speed;
    int32_t velocity[3];  // ground vehicles: per second
    int32_t yaw_ramp;
    int32_t speed_change_start, speed_change_target;
    int64_t speed_carry;  // the steer model's speed change below one unit, kept for the next step
    int32_t pass_direction[3], pass_position[3], pass_speed, pass_active;
    waypoint* first_waypoint;
    waypoint* current_waypoint;
    waypoint* resume_waypoint;
    int32_t waypoint_count;
    int32_t start_waypoint;
    int32_t remaining;  // horizontal distance to the current waypoint
    int32_t start_time;
    uint32_t seed;
    int32_t flare_time;
    int32_t chaff_time;
    void* body;  // a human's body record
    int32_t air_mode;
    int32_t landing_committed;
    uint8_t damage;
    uint8_t damage_seen;
    uint8_t cap_slot;
    int32_t cap_end_time;
    int32_t target_lock_time;
    target_handle own_handle;       // kind 2, object = inst; never released
    target_handle* current_target;  // null: none
    // The Attack order's copy of the player's designation: the drone's own, never the player's.
    target_handle ordered_target;
    target_handle chaff_handle, flare_handle;  // the decoys it dropped last
    struct weapon_round* fired_round;
    int32_t attention;
    int32_t dead;
    int32_t weapon;
    uint8_t weapon_slot;
    drone_slot slots[5];
    int32_t ground_range_max, ground_range_min, air_range_max, air_range_min;
    uint32_t flags;
    int32_t controlling_player = -1;  // -1: the computer
    uint8_t carrier, carrier_slot;    // 255: none
    int32_t cargo;
    int32_t onboard;
    drone* notify_slots[4];
    int32_t notify_event;
    // What the flight core reads and writes of a drone.
    int32_t last_move[3];     // displacement of the last step
    uint32_t generation;      // raised at removal, so handles kept to it answer as destroyed
    uint8_t previous_damage;  // the user drone's at its last failure check
    int32_t task_number;      // its task's number
    int32_t move_word;        // the movement field stopped with the speed
    drone* linked[2];         // destroyed with it (objects 852, 966 and 1013)
    // Where the war model filed it: 1 + x * 64 + y of its war sector (0 nowhere), the side
    // it was filed as and whether in the aircraft list; it is unfiled from exactly there.
    int32_t war_filed_sector;
    int32_t war_filed_side;
    int32_t war_filed_air;
};

struct task {
    task* prev;
    task* next;
    int32_t number;
    int32_t side;
    int32_t type;
    int32_t drone_count;
    int32_t live;  // drones not yet destroyed
    int32_t battle_cell;
    drone* first;
};

constexpr int DRONE_POOL_SIZE = 400;
constexpr int TASK_TYPES = 23;

extern drone drone_pool[DRONE_POOL_SIZE];
extern int32_t drone_in_use[DRONE_POOL_SIZE];
extern task* task_list;
extern int32_t task_count;
extern task* user_task;
extern task* planner_task;
extern drone* planner_drone;
extern drone* debug_drone;
extern drone* viewed_drone;
extern drone* viewed_leader;
extern int32_t drone_sub_objects[20];
extern const char* const task_type_names[TASK_TYPES + 1];
extern const char* const notify_event_names[9];
extern const char* const cargo_names[7];

// Mission goal counts of the player's aircraft.
extern int32_t people_picked_up;
extern int32_t people_set_down;

// Tasks.
task* task_new();
void task_delete(task* t);
void task_delete_all();
void task_set_side(task* t, int32_t side);
void task_set_type(task* t, int32_t type);
void task_set_battle_cell(task* t, int32_t cell);
void task_set_user(task* t);
void task_set_planner_current(task* t);
task* task_first();
task* task_next(task* t);
task* task_prev(task* t);
task* task_last();
drone* task_first_drone(task* t);
task* task_user();
task* task_first_not_user();
task* task_next_not_user(task* t);
int32_t task_type(const task* t);
int32_t task_side(const task* t);
int32_t task_battle_cell(const task* t);
task* task_planner_current();

// Drones.
drone* drone_new(task* t);
drone* drone_new_member(drone* leader);
void drone_delete(drone* d);
drone* drone_alloc();
void drone_free(drone* d);
void drone_set_object_type(drone* d, int32_t type);
void drone_sub_object_lod(drone* d);
void drone_set_formation(drone* d, int32_t n);
void drone_set_position(drone* d, int32_t x, int32_t y, int32_t z);
void drone_set_angles(drone* d, binary_angle heading, binary_angle pitch, binary_angle roll);
void drone_set_speed(drone* d, int32_t speed);
void drone_set_start_waypoint(drone* d, int32_t n);
void drone_set_kill_failure(drone* d, int32_t on);
void drone_set_kill_success(drone* d, int32_t on);
void drone_set_kill_outstanding(drone* d, int32_t on);
void drone_set_laser_designated(drone* d, int32_t on);
void drone_set_explode(drone* d, int32_t on);
void drone_set_unarmed(drone* d, int32_t on);
void drone_set_cargo(drone* d, int32_t value);
void drone_set_onboard(drone* d, int32_t value);
void drone_set_notify_event(drone* d, int32_t event);
void drone_select(drone* d);
drone* planner_drone_get();
drone* drone_next(drone* d);
drone* drone_prev(drone* d);
int32_t drone_start_time(const drone* d);
void drone_move_to_front(drone* d);
int32_t drone_speed(const drone* d);
// Whether the world reads a jet from the flight model (the user's) rather than from the drone.
// In lock-step play every machine reads each player's jet, its own too, from the state exchanged
// for the frame, so none is read from the flight model.
bool drone_flown_here(const drone* d);
// A jet a player flies: the user's, and in lock-step play every one bound to a player.
bool drone_is_player_jet(const drone* d);
int32_t drone_random(drone* d);
void drone_set_attention(drone* d);
void drone_link_all();
// Live drones in the pool (for tests and the debug watch).
int32_t drone_pool_used();
// The instance's side bits (0 neutral, 1 allied, 2 enemy).
int32_t drone_side(const drone* d);
int32_t drone_view_next(int32_t code);
int32_t drone_view_prev(int32_t code);

// Makes the drone's instance anew as that object with the variable sub-object list.
void drone_make_instance(drone* d, int32_t object, const int32_t* list, int32_t count);

// Routes, as the flight core walks them.
waypoint* waypoint_last(waypoint* w);

// What the weapons and target handles ask of a drone.
target_handle* drone_own_target_handle(drone* d);
bool drone_is_radar_platform(const drone* d);
// The drone leaves the world: off the mobile lists, and every handle kept to it is stale.
void drone_remove(drone* d);

// Other players' aircraft in linked play, bound to drones of the mission.
extern int32_t remote_sub_objects[20];
extern int32_t multidr_bound;  // some player was bound since the last reset
void multidr_assign_all();
void multidr_reset();
int32_t multidr_assign_drone(int32_t player, int32_t type, int32_t task_index);
void multidr_update();
void multidr_remote_fire(drone* d);
void multidr_remote_kill(drone* d);
void multidr_drone_killed(drone* d);
void multidr_restore_drone(drone* d, int32_t vehicle);
void multidr_send_weapon(struct weapon_round* r);
// Lock-step play: the player's launch of a type from `from`, told the others and made in this
// frame's step as they make it; 0 when it is not announced (nothing is launched then).
int32_t multidr_announce_weapon(int32_t type, int32_t param, const viewpoint& from);
void multidr_send_flare();
void multidr_send_chaff();
void multidr_prune_ai_drones();
drone* drone_find_by_number(int32_t task_number, int32_t number);
int32_t multidr_player_index(int32_t task_number, int32_t number);
// The object the other machines bind a player's vehicle to.
int32_t multidr_bound_object(int32_t vehicle);
// The player's name of a bound drone; null for a computer drone or outside linked play.
const char* multidr_player_record(const drone* d);
const char* multidr_player_name(const drone* d);

// Soldiers: their bodies and groups.
void human_killed(drone* d, int32_t code);
void human_group_without_members(drone* d);
void human_join_group(drone* member, drone* leader);
void human_draw_callback(object_instance* inst, int32_t lod_steps);
void manmanip_load_all();
void human_setup(drone* d);
void human_reset();
// A hidden hand-held weapon goes back on its figure (before the instance is freed).
void human_put_back_weapon(drone* d);

// The rest of the drones' services that the flight calls.
#include "game/drone/dtypes.h"
#include "game/drone/movement.h"
#include "game/drone/waypoint.h"
#include "game/drone/wingman.h"
#include "game/warmodel/war.h"

// Soldiers: their bodies, the brain that leads a group along its waypoints and into cover, the
// body's postures and the walk that stops at a stride's end.
#pragma once
#include <cstdint>

#include "game/drone/manmanip.h"
#include "library/3dvisual/view3d.h"
#include "library/maths/maths.h"

struct drone;
struct object_instance;
struct sub_object_entry;

enum human_kind : int32_t { HUMAN_SOLDIER = 0, HUMAN_GUN = 1, HUMAN_CASUALTY = 2 };

// Flag word bits of a body.
enum : uint32_t {
    HB_SLOT_MASK = 0xf,
    HB_STRIDE_DONE = 1u << 4,
    HB_POINT_MAN = 1u << 7,
    HB_BOARDING = 1u << 8,
    HB_RIDING = 1u << 9,
    HB_DISPLAY_SHIFT = 10,
    HB_DISPLAY_MASK = 3u << 10,
    HB_POSE_CHANGED = 1u << 12,
    HB_INITIALISED = 1u << 13,
    HB_SIDE_SHIFT = 14,
    HB_CREW_LOST = 1u << 16,
    HB_GUN_DONE = 1u << 17,
    HB_CREW = 1u << 18,
    HB_AT_COVER = 1u << 19,
    HB_DEATH_DONE = 1u << 20,
    HB_FRONT_BEARER = 1u << 22,
    HB_REAR_BEARER = 1u << 23,
    HB_ARTILLERY = 1u << 24,
    HB_NOTIFIED = 1u << 25,
    HB_ARMED = 1u << 26,
    HB_FIDGET_SHIFT = 27,
    HB_FIDGET_MASK = 7u << 27,
};

// Action states.
enum : int32_t {
    ACT_FOLLOW = 0,
    ACT_WAIT_BOARD = 1,
    ACT_ADVANCE = 2,
    ACT_CONTACT = 3,
    ACT_GUARD = 4,
    ACT_LEAVE = 5,
    ACT_BOARD = 6,
    ACT_DEAD = 8,
    ACT_ABOARD = 9,
    ACT_WAIT_PICKUP = 10,
};
// Body states.
enum : int32_t {
    BODY_REST = 0,
    BODY_INTO_STAND = 1,
    BODY_HOLD_STAND = 2,
    BODY_OUT_STAND = 3,
    BODY_INTO_KNEEL = 4,
    BODY_HOLD_KNEEL = 5,
    BODY_OUT_KNEEL = 6,
    BODY_MOVING = 10,
    BODY_DYING = 11,
    BODY_FIDGET = 13,
};
// Move modes.
enum : int32_t {
    MOVE_PATH = 0,
    MOVE_COVER = 2,
    MOVE_TO_VEHICLE = 3,
    MOVE_INTO_VEHICLE = 4,
    MOVE_CLEAR = 5,
    MOVE_AHEAD = 6,
};

struct human_body {
    int32_t kind;  // soldier, gun emplacement, casualty
    int32_t action;
    int32_t body_state;
    drone* leader;
    drone* attached;  // the vehicle to board or leave, or the gun crewed
    // The figure's joints: the local places of its 12 joint sub-objects (joint 11 may be
    // missing), and the pelvis's height in the figure at rest.
    viewpoint* joint[HUMAN_JOINTS];
    int32_t root_z;
    int32_t dest[3];
    object_instance* weapon;        // the hand-held weapon's sub-instance slot owner
    int32_t weapon_slot;            // its slot in that instance, -1 none
    object_instance* weapon_shown;  // kept while the weapon is hidden
    int32_t move_mode;
    int32_t wanted_speed;
    int32_t wait_until;
    int32_t hold_until;
    int32_t animation_time;  // ms
    int32_t next_check;
    int32_t animation;
    uint32_t flags;
};

// Soldiers picked up by and set down from the player's aircraft (the mission goals read them).
extern int32_t human_casualty_counter;
extern int32_t user_passengers;

// The object type's family: 0 plain, 1 r_, 2 s_; -1 not a soldier.
int32_t human_family(int32_t type);
bool is_human_type(int32_t type);
// An animation of the family: base index of the plain one, the r_ and s_ variants after it.
int32_t human_family_animation(int32_t type, int32_t plain, int32_t r_variant, int32_t s_variant);
int32_t human_default_animation(int32_t type);

// Ticks before a soldier's next shot with the rounds left.
int32_t human_reload_time(int32_t weapon, int32_t rounds_left);
void human_update(drone* d);
void human_reached_waypoint(drone* leader);
void human_vehicle_notify(drone* soldier, drone* vehicle);
void user_passengers_add();
void user_passengers_remove();

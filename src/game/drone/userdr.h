// The user drone: the drone that is the player's own aircraft, its moving parts and keys.
#pragma once
#include <cstdint>

struct drone;
extern drone* user_drone;

enum : int32_t {
    GEAR_UP = 0,
    GEAR_LOWERING = 1,  // doors opening
    GEAR_LEGS_LOWERING = 2,
    GEAR_DOWN = 3,
    GEAR_RAISING = 4,  // legs raising
    GEAR_DOORS_CLOSING = 5,
};
enum : int32_t {
    AIRBRAKE_CLOSED = 0,
    AIRBRAKE_OPENING = 1,
    AIRBRAKE_OPEN = 2,
    AIRBRAKE_CLOSING = 3
};
enum : int32_t { USER_AIRCRAFT_OBJECT = 606 };
// The cockpit's two lights of this module.
enum : uint8_t { LIGHT_SPEED_BRAKE = 1, LIGHT_WHEEL_BRAKE = 2 };

extern int32_t userdr_gear_state;
extern int32_t userdr_airbrake_state;
extern int32_t userdr_wheel_brake;
extern uint8_t userdr_lights;
// Times the user drone's instance was made anew (it is only when something changed).
extern int32_t userdr_rebuilds;

void userdr_assign();
void userdr_set_user_drone(drone* d);
void userdr_register_keys();
int32_t userdr_toggle_gear(int32_t code);
int32_t userdr_toggle_airbrake(int32_t code);
int32_t userdr_toggle_wheel_brake(int32_t code);
void userdr_set_gear_state(int32_t state);
int32_t userdr_get_gear_state();
void userdr_fire_smoke();
int32_t userdr_airbrake_angle();
// The gear doors' and legs' angles and the speed brake's, binary angles.
int32_t userdr_gear_door_angle();
int32_t userdr_gear_leg_angle();
// One frame of the moving parts.
void userdr_update_parts();
void userdr_touchdown_effects();
void userdr_fire_smoke();
// Samples played by this module, for tests to listen to.
extern int32_t (*userdr_sound_play)(int32_t sample, int32_t volume, int32_t pan);

// The user drone's mission objects (kind 6: a reconnaissance target), filled by the mission.
struct mission_object {
    int32_t kind, id;
    int32_t x, y;
};
void userdr_set_mission_objects(const mission_object* list, int32_t count);
int32_t userdr_mission_object_count();
const mission_object* userdr_mission_object(int32_t i);

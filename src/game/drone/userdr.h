// The user drone: the drone that is the player's own aircraft.
#pragma once
#include <cstdint>

struct drone;
extern drone* user_drone;

enum : int32_t { GEAR_UP = 0, GEAR_LOWERING = 1, GEAR_DOWN = 3, GEAR_RAISING = 4 };
enum : int32_t { USER_AIRCRAFT_OBJECT = 606 };

void userdr_assign();
void userdr_set_user_drone(drone* d);
void userdr_register_keys();
void userdr_set_gear_state(int32_t state);
int32_t userdr_get_gear_state();
void userdr_fire_smoke();
int32_t userdr_airbrake_angle();
void userdr_touchdown_effects();

// The user drone's mission objects (kind 6: a reconnaissance target), filled by the mission.
struct mission_object {
    int32_t kind, id;
    int32_t x, y;
};
void userdr_set_mission_objects(const mission_object* list, int32_t count);
int32_t userdr_mission_object_count();
const mission_object* userdr_mission_object(int32_t i);

// Drone movement: the mission-start placement and the per-step update of every drone, with
// ground vehicles and trains driven here along their routes in column or block formation.
#pragma once
#include <cstdint>

struct drone;
struct waypoint;

void movement_start();
void movement_update_all();
void drone_start_moving(drone* d);
void drone_stop_moving(drone* d, int32_t started);
void movement_step_vehicle(drone* v, drone* leader, bool with_members);
void movement_arrive_ground(drone* v, int32_t s);
void ground_formation_leg(drone* d);
// Slot k (template entry) of d's formation at the point (x, y, z), turned by d's heading.
void formation_slot_point(const drone* d, int32_t k, int32_t x, int32_t y, int32_t z,
                          int32_t out[3]);
void ground_follow_path(drone* d, int32_t s, int32_t old_remaining);

// Aircraft and ships.
void update_air_drone(drone* d);
void update_water_drone(drone* d);

// 1.31 helpers shared by the movement code.
inline int32_t mul31(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 31);
}
// Moves the drone's instance, relinking it when it is in the mobile lists.
void movement_move_by(drone* d, int32_t dx, int32_t dy, int32_t dz);
void movement_move_to(drone* d, int32_t x, int32_t y, int32_t z);

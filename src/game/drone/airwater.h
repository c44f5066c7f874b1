// The flight of computer aircraft and helicopters and the sailing of ships.
#pragma once
#include <cstdint>

struct drone;

struct manoeuvre_params {
    int32_t turn_limit;   // binary angle a second
    int32_t roll_limit;   // binary angle
    int32_t pitch_limit;  // binary angle a second; 0: never pitches
    int32_t acceleration;  // 1/256 ft a second a second
    int32_t max_speed, min_speed;  // 1/256 ft a second
    int32_t attack_surface, attack_air;
};
constexpr int MANOEUVRE_RECORDS = 12;
// By movement mode for aircraft (0..3), 5 + ship kind for ships.
extern const manoeuvre_params manoeuvre_table[MANOEUVRE_RECORDS];

// The fixed wing's flight modes.
enum : int32_t {
    AIR_NONE = 0,
    AIR_NORMAL = 1,
    AIR_TAKEOFF = 2,
    AIR_LANDING = 3,
    AIR_ATTACK = 4,
    AIR_ROLLING = 7,
};

// What the debug watch shows of `debug_drone` when it moves.
struct air_watch {
    int32_t distance_ft;       // to its steer point
    int32_t required_heading;  // degrees
    int32_t commanded_change;  // degrees
};
extern air_watch air_debug_watch;

void update_air_drone(drone* d);
void update_water_drone(drone* d);
// The steer-to-point model of helicopters and ships; true when arrived.
bool air_fly_to_point(drone* d, const int32_t p[3], const manoeuvre_params& rec, int32_t radius);
// The point to fly to; false when it lies outside the world (the drone is destroyed).
bool air_steer_point(drone* d, int32_t p[3]);
void air_evade(drone* d, int32_t p[3]);
int32_t air_speed_target(drone* d, const int32_t p[3], int32_t dz, int32_t dist);
int32_t heading_error_to_waypoint(const drone* d);
void air_stop(drone* d);
// The fixed wing's model.
bool air_fly_class2(drone* d, const int32_t p[3], int32_t radius, int32_t min_speed);
void air_integrate_class2(drone* d, int32_t pitch_cmd, int32_t roll_cmd, double throttle,
                          bool coordinated, int32_t min_speed);
bool air_move_class2(drone* d);
bool air_ground_roll(drone* d, const int32_t p[3], int32_t throttle_limit, int32_t cap);
void air_ground_integrate(drone* d, int32_t turn, double throttle);
// True when the attack run took the step.
bool air_attack_run(drone* d);

// The player aircraft's flight model: its start, its per-step update, what it publishes for the
// other subsystems, and the rules of touchdown, lift-off, ground contact and collision.
#pragma once
#include <cstdint>

#include "game/models/model_p.h"
#include "library/maths/maths.h"

struct object_instance;
struct viewpoint;
struct gndobj_entry;

// The integer header the other subsystems read; only the model writes it.
struct flight_model_state {
    int32_t stop_check_done;
    void* collided_owner;  // the owner of the last object hit
    int32_t touchdown_time;
    int32_t landed;
    int32_t gear_up;  // 1 fully up, 0 fully down, unchanged while moving
    int32_t ground;
    int32_t infinite_fuel;
    int32_t mass;
    int32_t autopilot_hold;
    int32_t fuel_total;
    int32_t knots;
    int32_t climb_rate;  // 1/256 ft a minute, up positive
    int32_t external_fuel;
    int32_t link_byte;
    object_instance* object;
    binary_angle pitch;
    binary_angle heading;
    viewpoint* vp;
    void* ship;
    int32_t fuel_flow;  // pounds an hour
    int32_t fuel_tenths;
    binary_angle roll;
    int32_t spare;
    int32_t internal_fuel;
};

// The cockpit's and the pilot/gunner record's values.
struct flight_instruments {
    double mach, g_force, knots, airspeed, equivalent_airspeed, alpha, altitude;
    double pitch_acceleration, yaw_acceleration, engine_temperature, reheat, reheat_power;
    double zero[2];
};

extern int32_t model_id;
extern flight_model_state flight_model;
extern model_physics flight_physics;
extern flight_instruments flight_instrument;

// What the model asks of the drones, the damage code, the link and the records; stand-ins answer
// until those land, and tests replace them.
struct models_neighbours {
    object_instance* (*mobile_at)(const int32_t* point, const object_instance* own);
    object_instance* (*mobile_on_segment)(const int32_t* a, const int32_t* b,
                                          const object_instance* own);
    gndobj_entry* (*ground_object_at)(const int32_t* point);
    gndobj_entry* (*ground_object_on_segment)(const int32_t* a, const int32_t* b);
    bool (*ground_mark_at)(const int32_t* point);
    int32_t (*feature_at)(int32_t x, int32_t y);
    bool (*ship_can_land)(object_instance* ship);
    void (*ship_landing_point)(object_instance* ship, vector3& point);
    bool (*on_ship)();
    void (*kill_mobile)(object_instance* inst);
    void (*destroy_static)(gndobj_entry* entry);
    void (*send_crashed)();
    void (*notify_links)(int32_t what);
    void (*record_landing)(int32_t grade);
    bool (*near_last_waypoint)();
};
extern models_neighbours models_world;
void models_neighbours_reset();

void models_initialise();
void models_update();
// The aircraft's velocity in world axes, 1/256 ft a second.
void models_body_to_world(int32_t out[3]);
void models_set_mass(int32_t delta);
void models_mass_add();
void models_mass_sub();
void models_mass_reset();
void models_reset();
void set_fuel(int32_t pounds);
void models_reposition(int32_t x, int32_t y, int32_t z);
// Autoland hands the aircraft back: the flight model flies on from where, how turned and how
// fast the user drone's flight left it (on the ground when it stands there), not from where
// autoland took over; landed: it set the aircraft down at the end of its landing leg, a landing
// of the player's.
void models_resume_from_user_drone(bool landed);
double models_variable_stub_a();
double models_variable_stub_b();
void models_bind_keys();

// Touchdown: the landing score from the moment of contact, and its grade.
struct touchdown_input {
    double vt, beta, sink, pitch, roll;  // ft/s and radians
    int32_t surface;                     // feature kind under the aircraft
    bool gear_down;
    bool invulnerable;  // invulnerable or collisions off
};
struct touchdown_score {
    double score;
    bool gear_collapses;  // gear down off a paved surface
};
touchdown_score models_touchdown_score(const touchdown_input& in);
double models_touchdown_limit(int32_t forces);
// 1..5 from the score against the limit (6, ditched, is decided by the surface).
int32_t models_touchdown_grade(double score, int32_t forces);
// The rules of a touchdown (from the physics' contact and from a ship landing).
void models_touchdown(double vt, double beta, double sink, double pitch, double roll);
extern int32_t last_landing_grade;

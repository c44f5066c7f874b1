// The player aircraft's flight model: what the flight and the other subsystems read of it.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct object_instance;
struct viewpoint;

struct flight_model_state {
    int32_t landed;
    int32_t gear;
    int32_t fuel;
    int32_t knots;
    int32_t climb_rate;
    binary_angle heading, pitch, roll;
    object_instance* object;
    viewpoint* vp;
    int32_t mass;
    int32_t infinite_fuel;
    int32_t autopilot_hold;
};

extern int32_t model_id;
extern flight_model_state flight_model;
// Fuel is not used up (training and network options).
extern int32_t unlimited_fuel;

void models_initialise();
void models_update();
void models_bind_keys();

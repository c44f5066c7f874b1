// The lead point of a moving target, and the conversions between the world's fixed point and
// the flight model's doubles (model x = world y / 256, y = world x / 256, z = -world z / 256).
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

// Truncates toward zero, saturating at the int32 range; NaN gives 0.
int32_t model_to_int32(double v);

// Aim point for a projectile of speed s from shooter at a target moving along the 1.31 unit
// direction at target_speed (speeds in 1/256 ft a second). iterations -1 solves the meeting
// time in closed form, n >= 0 refines the lead n times. Returns the aim point's z.
int32_t compute_intercept_point(const vector3& shooter, int32_t projectile_speed,
                                const vector3& target, const vector3& direction,
                                int32_t target_speed, int32_t iterations, vector3& result);

void world_to_model_position(const vector3& world, double* model);
void model_to_world_position(const double* model, vector3& world);
// As model_to_world_position, kept inside the world square and between 0 and 100000 ft.
void model_to_world_position_clamped(const double* model, vector3& world);
binary_angle model_angle_to_binary(double radians);
double binary_angle_to_model(binary_angle a);
void matrix_to_model(const matrix3& m, double dcm[3][3]);
void model_to_matrix(const double dcm[3][3], matrix3& m);

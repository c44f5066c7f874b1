// The player aircraft's physics: a rigid body in double precision (feet, seconds, pounds,
// radians) with table aerodynamics, a standard atmosphere, an engine with spool lag, reheat,
// fuel and fire, a mass that follows fuel and stores, and a simple gear and ground model.
// Axes: model x = world y / 256, y = world x / 256, z = -height (down); body x forward, y right,
// z down.
#pragma once
#include <cstdint>

struct piecewise_segment {
    double upper, slope, intercept;
};
constexpr int PIECEWISE_MAX_SEGMENTS = 8;
struct piecewise_table {
    int32_t count;
    double min, max;
    piecewise_segment seg[PIECEWISE_MAX_SEGMENTS];
};
// Inputs are clamped to min..max; segment i runs from point i to point i + 1.
void piecewise_build(piecewise_table& t, const double (*points)[2], int32_t n, double min,
                     double max);
double model_p_table_lookup(const piecewise_table& t, double x);

// Evenly spaced segments, indexed by (x - min) x inv_step.
constexpr int UNIFORM_SEGMENTS = 70;
struct uniform_table {
    double min, max, step, inv_step;
    double slope[UNIFORM_SEGMENTS], intercept[UNIFORM_SEGMENTS];
};
double uniform_table_lookup(const uniform_table& t, double x);

// The standard atmosphere at height h ft: temperature (degrees Rankine) and pressure (lb/ft^2).
double atmosphere_temperature(double h);
double atmosphere_pressure(double h);
double atmosphere_density(double h);
double atmosphere_sound_speed(double h);

// From the tables built by model_p_tables_init: the lift coefficient by alpha (rad), the drag
// coefficient by Mach before the induced and configuration terms, the flap setting by true
// airspeed, the density and the speed of sound by altitude.
double model_p_lift_coefficient(double alpha);
double model_p_drag_coefficient(double mach);
double model_p_flap(double vt);
double model_p_density(double altitude);
double model_p_sound_speed(double altitude);

// Thrust tables: rows by Mach every 0.2 (0..2.2), columns by altitude every 10000 ft (0..70000).
enum { THRUST_IDLE, THRUST_MILITARY, THRUST_MAXIMUM };
double engine_table_thrust(int table, double mach, double altitude);
// Fuel flow (lb/s) for a power fraction x (dry: 0 idle .. 1 military) or a reheat level.
double engine_fuel_flow(double x, bool reheat, double altitude);
// Commanded power in percent for a throttle position, and the lag rate for a difference.
double engine_gearing(double throttle);
double engine_lag_rate(double difference);

constexpr double MODEL_G = 32.2;
constexpr double MODEL_WING_AREA = 300.0;
constexpr double MODEL_EMPTY_WEIGHT = 19020.0;
constexpr double MODEL_INTERNAL_FUEL = 6972.0;
constexpr double MODEL_MAX_SPEED = 4000.0;
constexpr double MODEL_WORLD_EDGE = 1048575.99609375;
constexpr double MODEL_CEILING = 100000.0;

enum : uint8_t {
    MODEL_GEAR_UP = 0x01,
    MODEL_GEAR_DOWN = 0x02,
    MODEL_WHEEL_BRAKE = 0x04,
    MODEL_SPEED_BRAKE_OPEN = 0x08,
    MODEL_SPEED_BRAKE_CLOSED = 0x10
};

struct model_controls {
    double power, roll, pitch, yaw;  // power 0..1, the others -1..1
    double throttle, reheat;
    double aileron, elevator, rudder;
    double loss[6];  // surface damage: aileron, elevator, rudder, each by sign of deflection
    int32_t losses_drawn;
};

struct model_air {
    double vt, alpha, beta, altitude, rho, mach, qbar, sqbar;
    double c_lift, c_drag, c_side, lift, drag;
    double x_force, y_force, z_force;
    double roll_moment, pitch_moment, yaw_moment, g_force;
};

struct model_mass {
    double weight, fuel, stores_weight, capacity;  // capacity: the fitted tanks above internal
};

struct model_engine {
    int32_t running;
    double thrust, power, lag, fuel_flow, temperature;  // lag: spool state in percent
    double fire_damage, leak_factor, leak_target;
    int32_t fire_burnout, fire_started, extinguish_time, extinguished, fuel_low_shown;
};

// What the step of contact hands to the touchdown rules.
struct model_touchdown {
    int32_t contact;
    double vt, beta, sink, pitch, roll;
};

struct model_physics {
    double pos[3];
    double u, v, w;
    double e[4], e_dot[4];
    double p, q, r, p_dot, q_dot, r_dot;
    double vel_world[3];
    double u_dot, v_dot, w_dot;
    double roll, pitch, heading;
    double dcm[3][3];  // world to body
    double flap;
    int32_t ground;
    int32_t infinite_fuel;
    uint8_t flags;
    double speed_brake;  // rad
    model_controls ctl;
    model_air air;
    model_mass mass;
    model_engine engine;
    model_touchdown touchdown;
    double cos_roll, sin_roll, cos_pitch, sin_pitch, cos_heading, sin_heading;
    double cos_alpha, sin_alpha, cos_beta, sin_beta;
};

// What the physics asks of the world and the flight; the front end fills them, tests fake them.
struct model_world {
    double (*ground_height)(double x, double y);  // terrain height in ft under a model position
    int32_t (*random)();
    void (*message)(const char* text);  // "Fuel Low"
    void (*end_flight)(int32_t reason);
    double (*stores_weight)();
    double (*tank_capacity)();  // fuel the external tanks still fitted can hold, lb
};
extern model_world model_env;

// Built once: the lift, drag and atmosphere tables.
void model_p_tables_init();
// Euler angles and their caches, the quaternion and the matrix from roll, pitch and heading.
void model_p_set_attitude(model_physics& m, double roll, double pitch, double heading);
void model_p_engine_reset(model_physics& m);
void model_p_mass_update(model_physics& m);
// One physics step of h seconds of model 1 and of model 0.
void model_p_step(model_physics& m, double h);
void model_p_step_direct(model_physics& m, double h);
// World-axis vector from a body vector and back.
void model_p_body_to_world(const model_physics& m, const double* body, double* world);
void model_p_world_to_body(const model_physics& m, const double* world, double* body);

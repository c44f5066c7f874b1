/*
 * Advances an aircraft's flight state by one time step. model_p_step turns controls into surface
 * deflections, derives mass and air data, computes forces, thrust and rates from them, then
 * integrates attitude, position and velocity in that order; model_p_step_direct skips the forces
 * and drives speed and rotation straight from the controls. All stages pass their results through
 * the one model_physics, where the quaternion is the integrated attitude, and the matrix and
 * angles are derived from it. The world is reached through the model_env callbacks and the global
 * failure flags. model_p_tables_init must run before the first step.
 */
#include "game/models/model_p.h"

#include <algorithm>
#include <cmath>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "library/debug/debug.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;

// Filled once by model_p_tables_init and read by each step's air data and force stages.
piecewise_table lift_table, drag_table;
uniform_table density_table, sound_table;
bool tables_built = false;

double clampd(double v, double lo, double hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
double signd(double v) {
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}
bool fail_bit(int byte, uint8_t bit) {
    return (failure_flags[byte] & bit) != 0;
}
constexpr uint8_t FAIL1_AFTERBURNER = 0x08, FAIL1_SURFACE = 0x40;
constexpr uint8_t FAIL2_FUEL_LOW = 0x20, FAIL2_FUEL_LEAK = 0x40;

double no_ground(double, double) {
    return 0.0;
}
int32_t no_random() {
    return 0;
}
void no_message(const char*) {}
void no_end(int32_t) {}
double no_stores() {
    return 0.0;
}

void uniform_build(uniform_table& t, double (*f)(double)) {
    t.min = 0.0;
    // Just under 70000, so that truncating x / 1000 cannot give an index above 69.
    t.max = 69999.99999;
    t.step = 1000.0;
    t.inv_step = 1.0 / t.step;
    for (int i = 0; i < UNIFORM_SEGMENTS; i++) {
        double x0 = i * t.step, x1 = x0 + t.step;
        double y0 = f(x0), y1 = f(x1);
        t.slope[i] = (y1 - y0) / t.step;
        // The intercept is taken at x = 0, not at the segment's start, so the lookup multiplies by
        // the full x.
        t.intercept[i] = y0 - t.slope[i] * x0;
    }
}

// Idle, military and maximum thrust in lb, [table][Mach row][altitude column].
const int16_t thrust_tables[3][12][8] = {
    {{1060, 783, 565, 396, 261, 161, 100, 61},
     {635, 469, 338, 237, 156, 97, 60, 37},
     {60, 44, 32, 22, 15, 9, 6, 3},
     {-1020, -754, -544, -381, -251, -155, -96, -59},
     {-2200, -1626, -1173, -823, -541, -334, -207, -128},
     {-3500, -2587, -1866, -1309, -861, -532, -329, -203},
     {-4366, -3226, -2327, -1633, -1074, -664, -410, -253},
     {-5348, -3952, -2851, -2000, -1316, -813, -503, -310},
     {-6331, -4679, -3374, -2368, -1557, -962, -595, -367},
     {-7313, -5405, -3898, -2735, -1799, -1112, -687, -424},
     {-8296, -6131, -4422, -3103, -2041, -1261, -780, -481},
     {-9278, -6857, -4945, -3470, -2282, -1410, -872, -538}},
    {{18500, 12327, 7026, 3302, 2340, 1586, 0, 0},
     {18500, 12515, 7410, 3656, 2470, 1662, 0, 0},
     {18500, 12703, 7820, 3882, 2600, 1887, 0, 0},
     {18500, 12891, 8230, 4218, 2840, 2263, 0, 0},
     {18500, 13079, 8640, 4815, 3250, 2788, 0, 0},
     {18500, 13268, 9050, 6152, 4360, 3558, 0, 0},
     {18500, 13451, 9562, 6812, 5041, 3949, 0, 0},
     {18500, 13634, 10167, 7592, 5846, 4411, 0, 0},
     {18500, 13817, 10865, 8492, 6775, 4945, 0, 0},
     {18500, 14000, 11657, 9111, 7829, 5549, 0, 0},
     {18500, 14183, 12541, 10652, 9006, 6225, 0, 0},
     {18500, 14368, 13519, 11912, 10307, 6972, 0, 0}},
    {{29100, 21825, 14528, 9567, 5573, 2833, 0, 0},
     {29100, 22116, 14614, 9894, 5696, 3201, 0, 0},
     {29100, 22407, 14871, 10061, 6064, 3492, 0, 0},
     {29100, 22698, 15300, 10678, 6678, 3973, 0, 0},
     {29100, 22989, 15900, 11541, 7538, 4860, 0, 0},
     {29100, 23280, 16800, 12652, 8643, 5800, 0, 0},
     {29100, 23571, 17615, 14009, 9994, 6515, 0, 0},
     {29100, 23862, 18730, 15614, 11590, 7146, 0, 0},
     {29100, 24153, 20017, 17465, 13432, 7862, 0, 0},
     {29100, 24444, 21475, 19562, 14540, 8656, 0, 0},
     {29100, 24735, 23104, 21907, 16000, 9584, 0, 0},
     {29100, 25026, 24735, 24498, 17800, 10800, 0, 0}},
};

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// The step factor of a first-order lag of rate a over h.
double lag_factor(double a, double h) {
    // A series for (1 - exp(-a * h)) / h, so that multiplying by h later closes the right share of
    // the gap even for a fast lag. With a = 7 and h = 0.05 the share is 0.296, where plain a * h
    // would give 0.35.
    return a * (1.0 - a * h * 0.5 * (1.0 - a * h * 0.333333333));
}

// Each row is a body axis in world coordinates, so the matrix takes world vectors to body and its
// transpose takes them back. The quaternion must have unit length, or the matrix also scales.
void dcm_from_quaternion(model_physics& m) {
    double e0 = m.e[0], e1 = m.e[1], e2 = m.e[2], e3 = m.e[3];
    m.dcm[0][0] = e0 * e0 + e1 * e1 - e2 * e2 - e3 * e3;
    m.dcm[0][1] = 2.0 * (e1 * e2 + e0 * e3);
    m.dcm[0][2] = 2.0 * (e1 * e3 - e0 * e2);
    m.dcm[1][0] = 2.0 * (e1 * e2 - e0 * e3);
    m.dcm[1][1] = e0 * e0 - e1 * e1 + e2 * e2 - e3 * e3;
    m.dcm[1][2] = 2.0 * (e2 * e3 + e0 * e1);
    m.dcm[2][0] = 2.0 * (e1 * e3 + e0 * e2);
    m.dcm[2][1] = 2.0 * (e2 * e3 - e0 * e1);
    m.dcm[2][2] = e0 * e0 - e1 * e1 - e2 * e2 + e3 * e3;
}

// The force, acceleration and ground code read these cached values, not the angles. Only air_data
// and model_p_set_attitude refresh them, so after integrate_attitude they still describe the
// attitude at the start of the step.
void attitude_cache(model_physics& m) {
    m.cos_roll = std::cos(m.roll);
    m.sin_roll = std::sin(m.roll);
    m.cos_pitch = std::cos(m.pitch);
    m.sin_pitch = std::sin(m.pitch);
    m.cos_heading = std::cos(m.heading);
    m.sin_heading = std::sin(m.heading);
}

void euler_from_dcm(model_physics& m) {
    const double(&c)[3][3] = m.dcm;
    // The clamp keeps rounding from pushing the argument past 1, where asin gives NaN; the two
    // acos calls below need the same.
    m.pitch = std::asin(clampd(-c[0][2], -1.0, 1.0));
    // Pointing straight up or down, heading and roll turn about the same axis and cos(pitch) is
    // about 0, so both are set to 0 instead of being divided out. The quaternion keeps the true
    // attitude.
    if (std::fabs(c[0][2]) > 0.999999999999) {
        m.heading = m.roll = 0.0;
        return;
    }
    double cp = std::cos(m.pitch);
    m.heading = std::acos(clampd(c[0][0] / cp, -1.0, 1.0));
    // acos gives 0..pi only; the sign of the matching sine element chooses the side. Roll is
    // treated the same way.
    if (c[0][1] < 0) m.heading = -m.heading;
    m.roll = std::acos(clampd(c[2][2] / cp, -1.0, 1.0));
    if (c[1][2] < 0) m.roll = -m.roll;
}

// Uses the dynamic pressure left by the previous step, because air_data runs later in
// model_p_step.
void controls_to_surfaces(model_physics& m) {
    model_controls& c = m.ctl;
    c.throttle = c.power;
    // At a standstill the pressure is 0: the full deflection the roll control asks for.
    if (m.air.qbar < 1e-6)
        c.aileron = 0.375 * signd(c.roll);
    else
        c.aileron = clampd(106.875 / m.air.qbar * (0.375 * c.roll), -0.375, 0.375);
    c.elevator = clampd(0.436 * c.pitch, -0.436, 0.436);
    c.rudder = clampd(0.524 * c.yaw, -0.524, 0.524);
    if (!fail_bit(1, FAIL1_SURFACE)) {
        // Clearing the latch lets a later surface failure draw new losses.
        c.losses_drawn = 0;
        return;
    }
    if (!c.losses_drawn) {
        // Drawn once for each failure, so the damage stays steady from step to step. Each entry
        // has six chances in ten of being replaced by a loss of 0 to 0.4; otherwise it keeps its
        // earlier value.
        for (double& loss : c.loss)
            if (model_env.random() % 10 >= 4) loss = (model_env.random() % 5) * 0.1;
        c.losses_drawn = 1;
    }
    // The losses come in pairs, the even index for a positive deflection and the odd for a
    // negative one, so a surface can be weaker one way. A loss of 0.3 turns -0.4 into -0.28.
    c.aileron -= c.loss[c.aileron < 0 ? 1 : 0] * c.aileron;
    c.elevator -= c.loss[c.elevator < 0 ? 3 : 2] * c.elevator;
    c.rudder -= c.loss[c.rudder < 0 ? 5 : 4] * c.rudder;
}

void air_data(model_physics& m) {
    model_air& a = m.air;
    a.vt = std::sqrt(m.u * m.u + m.v * m.v + m.w * m.w);
    // The speed carries the sign of u, so flying backwards gives a negative speed; alpha is then
    // held at 0.
    if (m.u < 0) a.vt = -a.vt;
    a.alpha = m.u > 0 ? std::atan2(m.w, m.u) : 0.0;
    a.beta = m.ground ? 0.0 : std::atan2(m.v, m.u);
    // The model's z axis points down, so height is the negated coordinate.
    a.altitude = -m.pos[2];
    a.rho = model_p_density(a.altitude);
    a.mach = a.vt / model_p_sound_speed(a.altitude);
    a.qbar = 0.5 * a.rho * a.vt * a.vt;
    // Must come before the forces and accelerations, which take the sines and cosines from here.
    attitude_cache(m);
    m.cos_alpha = std::cos(a.alpha);
    m.sin_alpha = std::sin(a.alpha);
    m.cos_beta = std::cos(a.beta);
    m.sin_beta = std::sin(a.beta);
}

void forces_and_moments(model_physics& m) {
    model_air& a = m.air;
    const model_controls& c = m.ctl;
    double weight = m.mass.weight;
    bool gear_up = m.flags & MODEL_GEAR_UP;
    a.sqbar = a.qbar * MODEL_WING_AREA;

    a.c_lift = model_p_lift_coefficient(a.alpha) * std::fabs(m.cos_beta);
    // Failed flaps stay where they last were and lift a little less; working ones follow the
    // airspeed.
    if (failure_flags[0] & FAIL_FLAPS) {
        a.c_lift += 0.4 * m.flap;
    } else {
        m.flap = model_p_flap(a.vt);
        a.c_lift += 0.5 * m.flap;
    }
    a.c_drag = model_p_drag_coefficient(a.mach);
    if (m.cos_alpha < 0) a.c_drag = -a.c_drag;
    // Drag due to lift, which grows with the square of the lift coefficient and so must follow the
    // flap terms.
    a.c_drag += 0.117 * a.c_lift * a.c_lift;
    if (m.speed_brake > 0) a.c_drag += 0.09 * std::cos(m.speed_brake);
    if (m.flags & MODEL_GEAR_DOWN) a.c_drag += 0.02;
    a.c_side = -0.8 * m.sin_beta;
    a.lift = a.sqbar * a.c_lift;
    a.drag = a.sqbar * a.c_drag;
    a.y_force = a.sqbar * a.c_side;
    if (m.ground) {
        // Wheels (or the belly) on the ground; no push forward once the wings carry the weight.
        double load = std::max(0.0, weight - a.lift);
        if (gear_up)
            a.drag += load * 0.8;
        else
            a.drag += load * (0.1 + ((m.flags & MODEL_WHEEL_BRAKE) ? 0.2 : 0.0));
    }
    // Turns lift and drag, which lie across and along the airflow, into body axes. z points down,
    // so lift enters z_force as a negative value.
    a.x_force = a.lift * m.sin_alpha - a.drag * m.cos_alpha * m.cos_beta;
    a.z_force = -a.lift * m.cos_alpha - a.drag * m.sin_alpha * m.cos_beta;

    // Pitch: the elevator commands a rate, bounded by what the wing can pull.
    double elevator = clampd(c.elevator + a.alpha, -0.436, 0.436);
    double pm = std::sin(elevator - a.alpha) * std::cos(0.5 * elevator) * a.qbar * 0.08;
    // The lift coefficient that would carry the weight at this pressure. The upper bound also
    // serves for zero pressure, where the division has no meaning.
    double cw = a.sqbar > 0 ? clampd(weight / a.sqbar, 0.188, 1.7) : 1.7;
    // 1.7 / cw is the load factor the wing can reach, and 1845 / u the turn rate in degrees a
    // second for each g. With cw 0.34 and u 500 that allows 18.45 degrees a second nose-up, and
    // 0.4 of it, 7.38, nose-down.
    double limit = (1.7 / cw) * (pm > 0 ? 1.0 : 0.4) * 1845.0 / clampd(m.u, 170.0, 10000.0) * DEG;
    pm = clampd(pm, -limit, limit);
    if (m.ground) {
        // Above 16 degrees on the ground the elevator has no effect, and what remains is the
        // settling moment.
        if (m.pitch > 16.0 * DEG) pm = 0.0;
        // The weight the wings do not yet carry presses the nose down; z_force is negative when
        // they lift, so the moment fades as lift builds.
        double settle = (weight * m.cos_pitch + a.z_force) * 4e-06;
        pm -= m.pitch > 90.0 * DEG ? -settle : settle;
    }
    a.pitch_moment = pm;

    if (!m.ground) {
        double vt = clampd(a.vt, 1.0, 100000.0);
        // The sideslip added to the rudder swings the nose into the airflow. Pressure grows with
        // the square of speed, so dividing by its cube makes the effect fall as 1 / speed; the
        // lower bound of 1 prevents a division by 0.
        a.yaw_moment = std::sin(c.rudder / 3.0 + a.beta) * a.qbar * 4.0 * 120000.0 / (vt * vt * vt);
    } else if (!gear_up) {
        // Nose-wheel steering, gone above about 223 knots.
        double knots = a.vt * 0.5924170616113744;
        double k = clampd(knots, 0.01, 100000.0);
        // The last factor is 1 up to about 20 knots, then falls with the square of the speed.
        a.yaw_moment =
            knots * 0.07854 * std::sin(c.rudder) * clampd(403.8 / (k * k) - 0.0081, 0.0, 1.0);
    }

    // Aileron effect fades in a straight line to nothing at an alpha of 0.6 radians either way.
    double authority = 0.6 - std::min(std::fabs(a.alpha), 0.6);
    double level = 0.0;
    if (std::fabs(m.roll) < 10.0 * DEG) {
        double roll = m.roll == 0.0 ? 1e-05 : m.roll;
        double d = roll / DEG;
        // Wings held exactly level feel no push either way.
        level = signd(m.roll) * 50.0 / (d * d) * (1.0 - std::cos(roll)) * 0.5;
    }
    a.roll_moment = a.qbar * 0.2 * std::sin(c.aileron) * authority - level;
}

// The latch belongs to the caller; the fuel one lies in the engine state, so model_p_engine_reset
// allows its message again.
void message_once(int32_t& shown, const char* text) {
    if (shown) return;
    shown = 1;
    model_env.message(text);
}

// Runs after air_data, whose Mach number and altitude it needs, and before accelerations, which
// uses the thrust. Fuel burned here enters the weight at the next model_p_mass_update.
void engine_update(model_physics& m, double h) {
    model_engine& e = m.engine;
    model_controls& c = m.ctl;
    if (!e.running) {
        // A stopped engine gives no thrust or flow at once, while power and temperature die away
        // gradually.
        e.thrust = 0.0;
        c.reheat = 0.0;
        e.fuel_flow = 0.0;
        e.power -= e.power * 0.1 * h;
        e.lag = 0.0;
        e.temperature -= e.temperature * 0.01 * h;
        return;
    }
    // Spool lag in percent: 50 is military power, above it the reheat.
    double command = engine_gearing(c.throttle);
    double target, rate;
    if (command >= 50.0 && e.lag >= 50.0) {
        target = command;
        rate = 2.0;
    } else if (command >= 50.0) {
        // Aiming at 60 rather than at the command makes the lag cross 50, where the reheat range
        // starts; a command of exactly 50 would be approached but not reached. Coming down, 40
        // serves the same purpose.
        target = 60.0;
        rate = engine_lag_rate(60.0 - e.lag);
    } else if (e.lag >= 50.0) {
        target = 40.0;
        rate = 3.0;
    } else {
        target = command;
        rate = engine_lag_rate(command - e.lag);
    }
    e.lag += (target - e.lag) * rate * 2.0 * h;
    e.lag = clampd(e.lag, 0.0, 100.0);
    // Power covers 0.6 at idle to 1.0 at military and stops there; the upper half of the lag
    // drives reheat alone, so a lag of 75 means reheat 0.5.
    e.power = 0.6 + 0.4 * std::min(e.lag, 50.0) / 50.0;

    if (fail_bit(1, FAIL1_AFTERBURNER)) {
        // A failed afterburner dies away; it neither burns on when the throttle asks for none
        // nor lingers as a trace that keeps the engine at military thrust for good.
        c.reheat -= c.reheat * 0.3 * h;
        if (c.throttle <= 0.76 || c.reheat < 0.01) c.reheat = 0.0;
    } else if (c.throttle > 0.76 && e.power > 0.98)
        c.reheat = std::max(0.0, (e.lag - 50.0) / 50.0);
    else
        c.reheat = 0.0;

    double alt = m.air.altitude, mach = m.air.mach;
    double military = engine_table_thrust(THRUST_MILITARY, mach, alt);
    if (c.reheat > 0) {
        double maximum = engine_table_thrust(THRUST_MAXIMUM, mach, alt);
        e.thrust = military + (maximum - military) * c.reheat;
    } else {
        double idle = engine_table_thrust(THRUST_IDLE, mach, alt);
        // Maps power 0.6..1.0 onto 0..1, the share between idle and military thrust.
        e.thrust = idle + (military - idle) * clampd((e.power - 0.6) * 2.5, 0.0, 1.0);
    }

    bool fire = failure_flags[0] & FAIL_ENGINE_FIRE;
    if (fire) {
        if (!e.fire_started) {
            e.fire_started = 1;
            // Fixed once when the fire starts, between 10 and 59 times 200 ticks ahead.
            e.fire_burnout = global_time + (10 + model_env.random() % 50) * 200;
        }
        // The extinguisher needs more than 400 ticks to work, and the burnout time can still
        // arrive meanwhile. Once the wait is over this test comes first, so a put-out fire does
        // not end the flight.
        if (e.extinguish_time && global_time > e.extinguish_time + 400) {
            failure_flags[0] &= static_cast<uint8_t>(~FAIL_ENGINE_FIRE);
            e.extinguish_time = 0;
            e.extinguished = 1;
        } else if (global_time > e.fire_burnout) {
            model_env.end_flight(END_CRASH_LANDING);
        }
        // About one step in ten takes a hundredth of the remaining thrust, so damage nears 1
        // without passing it. It stays after the fire is out.
        if (model_env.random() % 10 == 0) e.fire_damage += (1.0 - e.fire_damage) * 0.01;
    }
    e.thrust *= 1.0 - e.fire_damage;

    // The local fire flag was read before the extinguisher ran, so extinguished must be tested as
    // well in the step that puts the fire out.
    if (fire && !e.extinguished)
        e.temperature += (1100.0 - e.temperature) * 0.1 * h;
    else
        e.temperature += ((c.reheat > 0 ? 900.0 : 700.0) - e.temperature) * 0.05 * h;

    bool reheat = c.reheat > 0;
    e.fuel_flow = m.infinite_fuel ? 0.0
                                  : engine_fuel_flow(
                                        reheat ? c.reheat : clampd((e.power - 0.6) * 2.5, 0.0, 1.0),
                                        reheat, alt);
    if (fail_bit(2, FAIL2_FUEL_LEAK)) {
        // Once the factor is near its target, a new one from 1.0 to 2.9 is drawn, so the leak
        // wanders smoothly instead of jumping.
        if (std::fabs(e.leak_factor - e.leak_target) < 0.1)
            e.leak_target = 1.0 + (model_env.random() % 20) * 0.1;
        e.leak_factor += (e.leak_target - e.leak_factor) * 0.2 * h;
    } else {
        e.leak_factor = 1.0;
    }
    e.fuel_flow *= e.leak_factor;
    m.mass.fuel -= e.fuel_flow * h;
    if (m.mass.fuel < 650.0 && !e.fuel_low_shown) {
        failure_flags[2] |= FAIL2_FUEL_LOW;
        message_once(e.fuel_low_shown, "Fuel Low");
    }
    // Held at 0 so that the weight does not fall below the empty one; from the next step the
    // stopped branch applies.
    if (m.mass.fuel <= 0.0) {
        m.mass.fuel = 0.0;
        e.running = 0;
        e.thrust = 0.0;
        c.reheat = 0.0;
    }
}

void accelerations(model_physics& m) {
    const model_air& a = m.air;
    double weight = m.mass.weight;
    double mass = weight / MODEL_G;
    double cpcr = m.cos_roll * m.cos_pitch;
    // The products of rates and speeds are there because the body axes rotate; without them a turn
    // would not carry the velocity round with the nose. Thrust acts along x alone.
    m.u_dot = m.r * m.v - m.q * m.w + (m.engine.thrust + a.x_force) / mass - MODEL_G * m.sin_pitch;
    m.v_dot = m.p * m.w - m.r * m.u + MODEL_G * m.sin_roll * m.cos_pitch + a.y_force / mass;
    m.w_dot = m.q * m.u - m.p * m.v + MODEL_G * cpcr + a.z_force / mass;
    if (!m.ground)
        m.air.g_force = -a.z_force / weight;
    else
        m.air.g_force =
            (a.z_force / mass + MODEL_G * cpcr * (weight - a.z_force * m.cos_pitch) / weight) /
            MODEL_G;
}

void quaternion_rates(model_physics& m) {
    double p = m.p;
    // A surface failure shakes the roll by -0.2, 0 or 0.2. The local copy keeps the shake out of
    // the stored roll rate.
    if (fail_bit(1, FAIL1_SURFACE)) p += (model_env.random() % 3 - 1) * 0.2;
    const double* e = m.e;
    // A correction towards unit length: a squared length of 1.01 gives -0.001, which shrinks all
    // four parts slightly.
    double eps = 0.1 * (1.0 - (e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]));
    m.e_dot[0] = -0.5 * (e[1] * p + e[2] * m.q + e[3] * m.r) + eps * e[0];
    m.e_dot[1] = 0.5 * (e[0] * p + e[2] * m.r - e[3] * m.q) + eps * e[1];
    m.e_dot[2] = 0.5 * (e[0] * m.q + e[3] * p - e[1] * m.r) + eps * e[2];
    m.e_dot[3] = 0.5 * (e[0] * m.r + e[1] * m.q - e[2] * p) + eps * e[3];
}

void body_rates(model_physics& m, double h) {
    const model_air& a = m.air;
    // The pitch and yaw moments act as wanted rates, approached at a rate of 1 a second; the
    // faster roll needs lag_factor to stay accurate.
    m.q_dot = a.pitch_moment - m.q;
    double yaw =
        m.ground ? a.yaw_moment : clampd(a.yaw_moment, -0.17278759594745, 0.17278759594745);
    m.r_dot = yaw - m.r;
    if (m.ground)
        m.p_dot = 0.0;
    else
        m.p_dot = lag_factor(7.0, h) *
                  (clampd(a.roll_moment, -4.712388980385001, 4.712388980385001) - m.p);
}

// Works from the quaternion and body velocity before they are integrated, so the position moves
// with the velocity from the start of the step.
void attitude_and_world_velocity(model_physics& m) {
    dcm_from_quaternion(m);
    euler_from_dcm(m);
    double body[3] = {m.u, m.v, m.w};
    model_p_body_to_world(m, body, m.vel_world);
}

void integrate_attitude(model_physics& m, double h) {
    double n = 0.0;
    for (int i = 0; i < 4; i++) {
        m.e[i] += m.e_dot[i] * h;
        n += m.e[i] * m.e[i];
    }
    // Rescaled at every step, because a quaternion that drifts from unit length would distort the
    // matrix.
    n = std::sqrt(n);
    for (double& e : m.e) e /= n;
    m.p += m.p_dot * h;
    m.q += m.q_dot * h;
    m.r += m.r_dot * h;
    dcm_from_quaternion(m);
    euler_from_dcm(m);
}

void rebuild_attitude(model_physics& m) {
    model_p_set_attitude(m, m.roll, m.pitch, m.heading);
}

void integrate_position(model_physics& m, double h, bool ground_rules) {
    double ground_ft = model_env.ground_height(m.pos[0], m.pos[1]);
    m.pos[0] += m.vel_world[0] * h;
    m.pos[1] += m.vel_world[1] * h;
    double dz = m.vel_world[2] * h;
    // At high speed, clear of the ground, small vertical speeds are damped out.
    if (m.u >= 425.0 && -m.pos[2] - ground_ft >= 100.0)
        dz *= clampd(m.vel_world[2] * m.vel_world[2] * 0.0001, 0.0, 1.0);
    m.pos[2] += dz;
    m.pos[0] = clampd(m.pos[0], 0.0, MODEL_WORLD_EDGE);
    m.pos[1] = clampd(m.pos[1], 0.0, MODEL_WORLD_EDGE);
    m.pos[2] = std::max(m.pos[2], -MODEL_CEILING);
    if (!ground_rules) return;

    // Read again, since the ground under the new position may be higher or lower.
    ground_ft = model_env.ground_height(m.pos[0], m.pos[1]);
    // With the gear not fully up, the aircraft's origin rests 5 ft above the ground. z points
    // down, so a larger z than this level is below it.
    double level = -(ground_ft + ((m.flags & MODEL_GEAR_UP) ? 0.0 : 5.0));
    int32_t was_ground = m.ground;
    if (m.pos[2] > level) {
        m.pos[2] = level;
        m.ground = 1;
    } else if (m.ground) {
        // Lifting off takes a real climb, or ground that drops more than 40 ft away; small bumps
        // keep the wheels down.
        double climb = m.u * m.sin_pitch - m.w * m.cos_pitch;
        if (climb > 0.2 || m.pos[2] < level - 40.0) m.ground = 0;
    }
    // Runs only in the step of first contact. The impact values are saved before the lines below
    // level the wings and stop the rates, which would otherwise erase them.
    if (m.ground && !was_ground) {
        model_touchdown& t = m.touchdown;
        t.contact = 1;
        t.vt = m.air.vt;
        t.sink = -(m.u * m.sin_pitch - m.w * m.cos_pitch);
        t.pitch = m.pitch;
        t.roll = m.roll;
        t.beta = m.air.beta;
        // Down on the wheels: wings level, a nose-down pitch stopped.
        m.p = m.r = m.p_dot = m.r_dot = 0.0;
        m.air.roll_moment = m.air.yaw_moment = 0.0;
        m.roll = 0.0;
        if (m.q < 0) m.q = 0.0;
        if (m.q_dot < 0) m.q_dot = 0.0;
        if (m.air.pitch_moment < 0) m.air.pitch_moment = 0.0;
        if (m.pitch < 0) m.pitch = 0.0;
        // The angles were changed by hand, so the quaternion, matrix and cached sines must be made
        // to match, or the next step would bring the old attitude back.
        rebuild_attitude(m);
    }
}

void integrate_velocity(model_physics& m, double h) {
    m.u += m.u_dot * h;
    m.v += m.v_dot * h;
    m.w += m.w_dot * h;
    if (m.ground) {
        if (m.u < 0) m.u = 0.0;
        m.v = 0.0;
        double body[3] = {m.u, m.v, m.w}, world[3];
        model_p_body_to_world(m, body, world);
        // Positive z is down: the sinking part is removed in world axes, then the rest is turned
        // back to body axes, so rolling along with the nose raised does not push into the ground.
        if (world[2] > 0) {
            world[2] = 0.0;
            model_p_world_to_body(m, world, body);
            m.u = body[0];
            m.v = body[1];
            m.w = body[2];
        }
    }
    double speed = std::sqrt(m.u * m.u + m.v * m.v + m.w * m.w);
    if (speed > MODEL_MAX_SPEED) {
        // All three parts shrink alike, which keeps the direction of flight.
        double k = MODEL_MAX_SPEED / speed;
        m.u *= k;
        m.v *= k;
        m.w *= k;
    }
}

}  // namespace

// The tank capacity callback is the one that may be null; model_p_mass_update then counts no
// external fuel.
model_world model_env = {no_ground, no_random, no_message, no_end, no_stores, nullptr};

void piecewise_build(piecewise_table& t, const double (*points)[2], int32_t n, double min,
                     double max) {
    // n points make n - 1 segments. Their x values must rise strictly, since each difference is
    // divided by.
    t.count = std::min(n - 1, PIECEWISE_MAX_SEGMENTS);
    t.min = min;
    t.max = max;
    for (int32_t i = 0; i < t.count; i++) {
        double dx = points[i + 1][0] - points[i][0];
        t.seg[i].upper = points[i + 1][0];
        t.seg[i].slope = (points[i + 1][1] - points[i][1]) / dx;
        t.seg[i].intercept = points[i][1] - t.seg[i].slope * points[i][0];
    }
}

// Takes the first segment whose upper end lies above x, so the table's max must stay below its
// last point. A NaN passes the clamp, matches no segment and ends in the fatal error.
double model_p_table_lookup(const piecewise_table& t, double x) {
    x = clampd(x, t.min, t.max);
    for (int32_t i = 0; i < t.count; i++)
        if (t.seg[i].upper > x) return t.seg[i].slope * x + t.seg[i].intercept;
    fatal_error("fallen off piece-wise table ", "model_p", 434);
    return 0.0;
}

double uniform_table_lookup(const uniform_table& t, double x) {
    x = clampd(x, t.min, t.max);
    int i = std::min(static_cast<int>((x - t.min) * t.inv_step), UNIFORM_SEGMENTS - 1);
    return t.slope[i] * x + t.intercept[i];
}

double model_p_lift_coefficient(double alpha) {
    return model_p_table_lookup(lift_table, alpha);
}
double model_p_drag_coefficient(double mach) {
    // Meets the table's 0.02 at Mach 0.4 and rises as speed falls: Mach 0.2 gives 0.26.
    if (mach < 0.4) return 0.34 - 2.0 * mach * mach;
    return model_p_table_lookup(drag_table, mach);
}
double model_p_flap(double vt) {
    if (vt >= 510.0) return 0.0;
    // Fully out up to 340, half out at 408, in from 510. Zero or negative speed takes full flap
    // without dividing.
    return vt > 0 ? clampd(1020.0 / vt - 2.0, 0.0, 1.0) : 1.0;
}
double model_p_density(double altitude) {
    return uniform_table_lookup(density_table, altitude);
}
double model_p_sound_speed(double altitude) {
    return uniform_table_lookup(sound_table, altitude);
}

double atmosphere_temperature(double h) {
    // Standard atmosphere in degrees Rankine: it cools evenly up to 36089.2 ft and stays constant
    // above.
    return h < 36089.2 ? 518.67 - 0.00356616 * h : 389.9701385280001;
}
double atmosphere_pressure(double h) {
    double t = atmosphere_temperature(h);
    if (h < 36089.2) return 2116.22 * std::pow(t / 518.67, 5.255912);
    // 472.6773 is the pressure at which the lower formula ends, so the two join without a step.
    return 472.6773 * std::exp((h - 36089.2) * -32.1741 / 669404.8253167251);
}
double atmosphere_density(double h) {
    // The ideal gas law; the sound speed below uses the same gas constant times 1.4.
    return atmosphere_pressure(h) / (1716.554061917388 * atmosphere_temperature(h));
}
double atmosphere_sound_speed(double h) {
    return std::sqrt(2403.175686684344 * atmosphere_temperature(h));
}

double engine_table_thrust(int table, double mach, double altitude) {
    // Both limits lie just inside the last row and column, so row + 1 and col + 1 stay within the
    // table.
    mach = clampd(mach, 0.0, 2.199);
    altitude = clampd(altitude, 0.0, 69999.0);
    int row = static_cast<int>(mach * 5.0), col = static_cast<int>(altitude / 10000.0);
    double fr = mach * 5.0 - row, fc = altitude / 10000.0 - col;
    const int16_t(&t)[12][8] = thrust_tables[table];
    double lo = lerp(t[row][col], t[row][col + 1], fc);
    double hi = lerp(t[row + 1][col], t[row + 1][col + 1], fc);
    // Blends along altitude in two rows, then between them by Mach: military thrust at Mach 0.1
    // and 5000 ft comes from 15413.5 and 15507.5, giving 15460.5.
    return lerp(lo, hi, fr);
}

double engine_fuel_flow(double x, bool reheat, double altitude) {
    // Above 36000 ft f exceeds 1, up to 1.11, so the blend runs on past the high-altitude figures.
    double f = clampd(altitude, 0.0, 40000.0) / 36000.0;
    // x is the reheat share with reheat on and the power share otherwise. Full dry power and zero
    // reheat give the same flow, 3.361 here, so lighting up causes no jump.
    double sea = reheat ? lerp(3.361, 17.206, x) : lerp(0.028, 3.361, x);
    double high = reheat ? lerp(0.847, 5.703, x) : lerp(0.028, 0.847, x);
    return lerp(sea, high, f);
}

double engine_gearing(double throttle) {
    // Both lines give about 50 at a throttle of 0.77, so the command has no step there; full
    // throttle gives 100.
    return throttle > 0.77 ? 217.38 * throttle - 117.38 : 64.94 * throttle;
}

double engine_lag_rate(double difference) {
    if (difference <= 25.0) return 1.0;
    if (difference >= 50.0) return 0.1;
    // Joins the two limits: 1.0 at a gap of 25, 0.46 at 40, 0.1 at 50. A large gap spools slowly
    // at first, and a negative one takes the rate of 1.
    return 1.9 - 0.036 * difference;
}

void model_p_tables_init() {
    if (tables_built) return;
    static const double lift_points[][2] = {{-90 * DEG, 0}, {-45 * DEG, -0.2}, {-20 * DEG, -1.6},
                                            {0, 0.1},       {27 * DEG, 1.7},   {45 * DEG, 0.3},
                                            {90 * DEG, 0}};
    static const double drag_points[][2] = {{0, 0.02},    {0.8, 0.02},  {0.92, 0.025},
                                            {1.0, 0.043}, {1.1, 0.045}, {10, 0.045}};
    // The upper limits here and for drag stop short of the last point, as the strict comparison in
    // the lookup requires.
    piecewise_build(lift_table, lift_points, 7, -1.570796326795, 1.569796326795);
    piecewise_build(drag_table, drag_points, 6, 0.0, 9.999);
    uniform_build(density_table, atmosphere_density);
    uniform_build(sound_table, atmosphere_sound_speed);
    tables_built = true;
}

void model_p_set_attitude(model_physics& m, double roll, double pitch, double heading) {
    m.roll = roll;
    m.pitch = pitch;
    m.heading = heading;
    double cr = std::cos(roll * 0.5), sr = std::sin(roll * 0.5);
    double cp = std::cos(pitch * 0.5), sp = std::sin(pitch * 0.5);
    double ch = std::cos(heading * 0.5), sh = std::sin(heading * 0.5);
    // Half-angle products for heading, then pitch, then roll, which give unit length without
    // rescaling.
    m.e[0] = cr * cp * ch + sr * sp * sh;
    m.e[1] = sr * cp * ch - cr * sp * sh;
    m.e[2] = cr * sp * ch + sr * cp * sh;
    m.e[3] = cr * cp * sh - sr * sp * ch;
    dcm_from_quaternion(m);
    attitude_cache(m);
}

void model_p_engine_reset(model_physics& m) {
    model_engine& e = m.engine;
    // Clears fire, damage, leak and message latches together; fuel and the global failure flags
    // are untouched.
    e = model_engine{};
    e.running = 1;
    e.power = 0.6 + 0.4 * m.ctl.throttle;
    // At most 50, so even at full throttle the engine starts without reheat and has to spool up to
    // it.
    e.lag = 50.0 * m.ctl.throttle;
    e.thrust = (e.power - 0.6) * 2.5 * 33450.0 + 1060.0;
    e.leak_factor = e.leak_target = 1.0;
    m.ctl.reheat = 0.0;
}

void model_p_mass_update(model_physics& m) {
    model_mass& s = m.mass;
    s.stores_weight = model_env.stores_weight();
    s.capacity = model_env.tank_capacity ? model_env.tank_capacity() : 0.0;
    // External fuel cannot outlast the tanks that hold it: a dropped tank takes its fuel along.
    s.fuel = std::min(s.fuel, MODEL_INTERNAL_FUEL + s.capacity);
    s.weight = s.fuel + MODEL_EMPTY_WEIGHT + s.stores_weight;
}

void model_p_body_to_world(const model_physics& m, const double* b, double* w) {
    // Uses the matrix transposed. w is written while b is still being read, so the two must be
    // different arrays.
    for (int i = 0; i < 3; i++) w[i] = m.dcm[0][i] * b[0] + m.dcm[1][i] * b[1] + m.dcm[2][i] * b[2];
}

void model_p_world_to_body(const model_physics& m, const double* w, double* b) {
    for (int i = 0; i < 3; i++) b[i] = m.dcm[i][0] * w[0] + m.dcm[i][1] * w[1] + m.dcm[i][2] * w[2];
}

void model_p_step(model_physics& m, double h) {
    m.touchdown.contact = 0;
    controls_to_surfaces(m);
    model_p_mass_update(m);
    air_data(m);
    forces_and_moments(m);
    engine_update(m, h);
    accelerations(m);
    quaternion_rates(m);
    body_rates(m, h);
    attitude_and_world_velocity(m);

    integrate_attitude(m, h);
    // On the ground the nose may not go on dropping below level; a nose already coming up is left
    // to rise.
    if (m.ground && m.pitch < 0 && m.q < 0) {
        m.q = 0.0;
        m.pitch = 0.0;
        rebuild_attitude(m);
    }
    // Position goes before velocity because the touchdown record needs the body velocity before
    // ground contact corrects it.
    integrate_position(m, h, true);
    integrate_velocity(m, h);
}

void model_p_step_direct(model_physics& m, double h) {
    m.touchdown.contact = 0;
    air_data(m);
    const model_controls& c = m.ctl;
    // Dividing the whole gap by h makes the later integration reach the wanted value in one step,
    // so h must not be 0. Full roll control gives a roll rate of pi at once.
    m.u_dot = (MODEL_MAX_SPEED * c.power - m.air.vt) / h;
    m.v_dot = m.w_dot = 0.0;
    m.p_dot = (PI * c.roll - m.p) / h;
    m.q_dot = (PI / 2 * c.pitch - m.q) / h;
    m.r_dot = (PI / 4 * c.yaw - m.r) / h;
    quaternion_rates(m);
    attitude_and_world_velocity(m);
    integrate_attitude(m, h);
    // Without ground rules the aircraft can pass below the terrain, and the ground flag stays as
    // it was.
    integrate_position(m, h, false);
    integrate_velocity(m, h);
}

// The aircraft's physics: tables and atmosphere, level flight and the controls' signs, the
// engine, the ground and the world's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/flight/gameloop.h"
#include "game/models/model_p.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
// Four of these make a frame, and 200 make a second.
constexpr double H = 0.005;  // one inner step of a 20 ms frame

std::vector<std::string> messages;
// The time is noted with the reason so that a test can measure how long an end took to come.
std::vector<std::pair<int32_t, int32_t>> ends;  // reason, global_time
// Stands in for the random source of the model, so that each run repeats exactly.
int32_t fixed_random = 0;
double ground_ft = 0.0;

// Holds one aircraft and drives it with fixed steps. A test calls start for a known state, sets
// the controls, then calls run and looks at the result.
struct PhysicsTest : testing::Test {
    model_physics m{};

    void SetUp() override {
        messages.clear();
        ends.clear();
        fixed_random = 0;
        ground_ft = 0.0;
        // The failure flags are global and not part of the aircraft, so start doesn't clear them;
        // a test that raises one in a loop has to see to it itself.
        for (uint8_t& f : failure_flags) f = 0;
        global_time = 0;
        // The lambdas capture nothing and reach the namespace variables instead. The ground is
        // flat at ground_ft, and messages and ends are recorded rather than acted on.
        model_env = {[](double, double) { return ground_ft; },
                     [] { return fixed_random; },
                     [](const char* t) { messages.emplace_back(t); },
                     [](int32_t r) { ends.emplace_back(r, global_time); },
                     [] { return 0.0; },
                     nullptr};
        model_p_tables_init();
    }

    // Clean aircraft, wings level, heading north.
    void start(double altitude, double u, uint8_t gear = MODEL_GEAR_UP, double throttle = 0.0) {
        // Tests call start several times, so everything from the previous flight is dropped first.
        m = model_physics{};
        m.pos[0] = m.pos[1] = 500000.0;
        // Model z points down, so a height is stored as a negative number; lower values in the
        // tests below mean higher flight.
        m.pos[2] = -altitude;
        m.u = u;
        m.flags = gear;
        m.mass.fuel = MODEL_INTERNAL_FUEL;
        m.ctl.power = m.ctl.throttle = throttle;
        // The aircraft's reference point rests 5 ft above the ground, so a start at 0 ft or at 5
        // ft counts as standing on it.
        m.ground = altitude <= 5.0;
        model_p_set_attitude(m, 0.0, 0.0, 0.0);
        // Engine and mass are brought into line last, once the throttle and fuel they go by have
        // their start values.
        model_p_engine_reset(m);
        model_p_mass_update(m);
    }

    void run(double seconds) {
        // Rounded, because a quotient such as 0.2 / 0.005 may fall just short of a whole number
        // and a plain cast would then lose a step.
        int n = static_cast<int>(std::lround(seconds / H));
        for (int i = 0; i < n; i++) {
            model_p_step(m, H);
            // The clock goes up by one per step, so 200 units are a second; the fire test counts
            // in these.
            global_time += 1;
        }
    }
};

TEST_F(PhysicsTest, TablesAndAtmosphereGiveTheirReferenceValues) {
    EXPECT_NEAR(model_p_lift_coefficient(27 * DEG), 1.7, 1e-9);
    // Past the peak of 1.7 at 27 degrees the lift falls by 1.4 over 18 degrees, so 3 degrees
    // further on it is about 1.467.
    EXPECT_NEAR(model_p_lift_coefficient(30 * DEG), 1.7 - 1.4 / 18 * 3, 1e-9);
    EXPECT_NEAR(model_p_lift_coefficient(0.0), 0.1, 1e-12);
    EXPECT_NEAR(model_p_drag_coefficient(0.2), 0.26, 1e-12);
    EXPECT_NEAR(model_p_drag_coefficient(0.9), 0.0241666666, 1e-9);
    // Past the ends the inputs are clamped, never off the table.
    EXPECT_NEAR(model_p_lift_coefficient(PI), model_p_lift_coefficient(1.569796326795), 1e-12);
    EXPECT_NEAR(model_p_drag_coefficient(50.0), 0.045, 1e-12);
    // The points fit a flap that follows 1 / speed and not speed: 1020 / 408 - 2 = 0.5, where a
    // straight line from 340 to 510 would give 0.6. Outside that range it stays at 1 or 0, which
    // also covers speed 0.
    EXPECT_NEAR(model_p_flap(408.0), 0.5, 1e-12);
    EXPECT_EQ(model_p_flap(510.0), 0.0);
    EXPECT_EQ(model_p_flap(340.0), 1.0);
    EXPECT_EQ(model_p_flap(0.0), 1.0);

    EXPECT_NEAR(atmosphere_temperature(36089.2), 389.97, 0.001);
    // Above the tropopause the temperature is constant, so the value must be exactly the same. The
    // check just below the boundary makes sure that the two formulas meet there.
    EXPECT_EQ(atmosphere_temperature(50000.0), atmosphere_temperature(36089.2));
    EXPECT_NEAR(atmosphere_temperature(36089.1), 389.97, 0.001) << "continuous at the tropopause";
    EXPECT_NEAR(model_p_density(0.0), 0.0023769, 1e-7);
    EXPECT_NEAR(model_p_sound_speed(0.0), 1116.45, 0.01);
    // Between the 1000 ft points the tables follow the formulas closely.
    EXPECT_NEAR(model_p_density(25500.0) / atmosphere_density(25500.0), 1.0, 1e-3);
    // Just short of 70,000 ft, this reads the last stretch of the table, where an index one too
    // far would show.
    EXPECT_NEAR(model_p_sound_speed(69999.99), atmosphere_sound_speed(69999.99), 0.01);
}

TEST(EngineTables, ThrustIsBilinearInEachCellAndClampedAtTheEdges) {
    struct row {
        int table;
        // Table points lie 0.2 Mach and 10,000 ft apart. Mach 0.1 at 5000 ft is thus the middle of
        // the first cell and gives the mean of its corners, 2947 / 4 = 736.75.
        double mach, altitude, want;
    } rows[] = {
        {THRUST_MILITARY, 0.4, 20000.0, 7820.0},                     // a corner
        {THRUST_IDLE, 0.0, 0.0, 1060.0},                             // the first corner
        {THRUST_IDLE, 0.1, 5000.0, (1060 + 783 + 635 + 469) / 4.0},  // a cell's centre
        {THRUST_MAXIMUM, 1.1, 45000.0, (8643 + 5800 + 9994 + 6515) / 4.0},
        {THRUST_MILITARY, 1.0, 65000.0, 0.0},  // nothing above 60000 ft
        {THRUST_IDLE, -1.0, -500.0, 1060.0},   // clamped below
    };
    for (const row& r : rows)
        EXPECT_NEAR(engine_table_thrust(r.table, r.mach, r.altitude), r.want, 1e-9)
            << r.mach << " " << r.altitude;
    // Mach 2.199 and 69999 ft lie just inside the last cell, and anything beyond is clamped to
    // them.
    double fr = 2.199 * 5 - 10, fc = 6999.9 / 1000 - 6;
    // Interpolates by height along both Mach rows, and the next line between the rows, giving
    // about -537.7. Idle thrust is negative here, so clamping must not cut it off at 0.
    double lo = -780 + (-481 + 780) * fc, hi = -872 + (-538 + 872) * fc;
    double edge = lo + (hi - lo) * fr;
    EXPECT_NEAR(engine_table_thrust(THRUST_IDLE, 2.199, 69999.0), edge, 1e-6);
    EXPECT_NEAR(engine_table_thrust(THRUST_IDLE, 5.0, 90000.0), edge, 1e-6);

    EXPECT_NEAR(engine_fuel_flow(1.0, true, 0.0), 17.206, 1e-12);
    EXPECT_NEAR(engine_fuel_flow(0.0, false, 0.0), 0.028, 1e-12);
    EXPECT_NEAR(engine_fuel_flow(1.0, false, 36000.0), 0.847, 1e-12);
    // 18,000 ft is halfway between sea level and 36,000 ft, so the flow is the mean of the flows
    // at those two heights, about 6.78.
    EXPECT_NEAR(engine_fuel_flow(0.5, true, 18000.0), (10.2835 + 3.275) / 2, 1e-9);
}

// No control is moved sideways, so roll, heading, sideslip and the side rates must stay exactly 0.
// A tolerance would hide a small asymmetry in the equations that grows over a longer flight.
TEST_F(PhysicsTest, LevelFlightHoldsItsHeightAndStaysExactlySymmetric) {
    start(1000.0, 510.0);
    double z0 = m.pos[2];
    run(10.0);
    EXPECT_LT(std::fabs(m.pos[2] - z0), 50.0);
    // The throttle is at idle, so some speed is lost; what is checked is that the loss from 510
    // stays below 85 in ten seconds.
    EXPECT_GT(m.u, 425.0);
    EXPECT_EQ(m.roll, 0.0);
    EXPECT_EQ(m.heading, 0.0);
    EXPECT_EQ(m.v, 0.0);
    EXPECT_EQ(m.p, 0.0);
    EXPECT_EQ(m.r, 0.0);
    EXPECT_EQ(m.air.beta, 0.0);
    EXPECT_GT(m.pos[0], 500000.0 + 4000.0) << "flies north along model x";
    EXPECT_NEAR(m.air.alpha, 3.0 * DEG, 1.0 * DEG);
}

TEST_F(PhysicsTest, BackStickClimbsAndSlowsRightStickRollsAndTurnsRight) {
    struct row {
        double pitch, roll;
        const char* what;
    } rows[] = {{1.0, 0.0, "back stick"},
                {-0.3, 0.0, "forward stick"},
                {0.0, 1.0, "right stick"},
                {0.0, -1.0, "left stick"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        start(10000.0, 510.0, MODEL_GEAR_UP, 0.5);
        double z0 = m.pos[2], u0 = m.u;
        m.ctl.pitch = r.pitch;
        m.ctl.roll = r.roll;
        // The roll cases run for only 0.2 s, so that the bank is still below 90 degrees when it is
        // read.
        run(r.roll != 0 ? 0.2 : 5.0);
        if (r.pitch > 0) {
            EXPECT_GT(m.pitch, 10 * DEG);
            EXPECT_LT(m.pos[2], z0 - 100.0) << "higher";
            EXPECT_LT(m.air.vt, u0 - 20.0) << "slower";
            // The angle of attack is held to 0.44 radians, about 25 degrees, even with the stick
            // fully back.
            EXPECT_LE(m.air.alpha, 0.44);
        } else if (r.pitch < 0) {
            EXPECT_LT(m.pitch, -2 * DEG);
            EXPECT_GT(m.pos[2], z0 + 20.0) << "lower";
        }
        if (r.roll != 0) {
            // Multiplying by the stick, +1 or -1, makes the left case positive, so one check
            // serves both sides.
            EXPECT_GT(m.roll * r.roll, 20 * DEG) << "rolls the way of the stick";
            EXPECT_LT(m.roll * r.roll, 90 * DEG);
            // The stick is centred so that the bank stays and has four seconds to pull the nose
            // round.
            m.ctl.roll = 0.0;
            run(4.0);
            // Folds the heading into -180 to 180 degrees, so that a left turn stored as 350
            // degrees counts as -10.
            double turn = std::remainder(m.heading, 2 * PI);
            EXPECT_GT(turn * r.roll, 2 * DEG) << "then turns that way";
        }
    }
}

// At 170 ft/s, about 100 knots, and idle thrust, the wing can't carry the aircraft. Pulling harder
// must not make up for that, even though the angle of attack stays within its limit.
TEST_F(PhysicsTest, FullBackStickBelowStallSpeedStillSinks) {
    start(10000.0, 170.0, MODEL_GEAR_UP, 0.0);
    m.ctl.pitch = 1.0;
    double z0 = m.pos[2];
    run(10.0);
    EXPECT_GT(m.pos[2], z0) << "lower after 10 s";
    EXPECT_LE(m.air.alpha, 0.44);
}

TEST_F(PhysicsTest, ThrottleSettingsReachIdleMilitaryAndMaximumThrust) {
    struct row {
        // Throttle 0.76 gives full military thrust with no reheat, and 1.0 gives maximum thrust
        // with full reheat.
        double throttle, thrust, reheat;
    } rows[] = {{0.0, 1060.0, 0.0}, {0.76, 18500.0, 0.0}, {1.0, 29100.0, 1.0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.throttle);
        // Starts at idle with the brakes on and only then asks for power, so the six seconds also
        // cover the engine's run-up.
        start(0.0, 0.0, MODEL_GEAR_DOWN | MODEL_WHEEL_BRAKE, 0.0);
        m.ctl.power = r.throttle;
        run(6.0);
        // Held by the brakes at idle; at the higher settings Mach is still low at sea level,
        // where the military and maximum rows do not change with Mach.
        EXPECT_NEAR(m.engine.thrust, r.thrust, r.thrust * 0.015);
        EXPECT_NEAR(m.ctl.reheat, r.reheat, 0.01);
    }
}

// The afterburner fails while it burns at full throttle: it dies away with the throttle left
// there, and goes out at once when the throttle comes back; either way the engine then gives
// the thrust its throttle asks for, not military thrust for good.
TEST_F(PhysicsTest, AFailedAfterburnerDiesAwayAndNeverHoldsTheEngineAboveItsThrottle) {
    struct row {
        // With the throttle left at 1.0 the thrust must fall to the military 18500, not stay at
        // 29100; with the throttle at 0 it must go on down to idle.
        double throttle_after;
        double seconds;
        double thrust;
    } rows[] = {{1.0, 20.0, 18500.0}, {0.76, 10.0, 18500.0}, {0.0, 15.0, 1060.0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.throttle_after);
        // The afterburner flag raised for the previous row would otherwise keep this row's burner
        // from lighting.
        for (uint8_t& f : failure_flags) f = 0;
        start(0.0, 0.0, MODEL_GEAR_DOWN | MODEL_WHEEL_BRAKE, 0.0);
        m.ctl.power = 1.0;
        run(6.0);
        // An assertion that stops the test: if the burner never lit, a reheat of 0 afterwards
        // would prove nothing.
        ASSERT_GT(m.ctl.reheat, 0.9) << "burning before the failure";
        failure_flags[1] |= FAIL1_AFTERBURNER;
        m.ctl.power = r.throttle_after;
        run(r.seconds);
        EXPECT_EQ(m.ctl.reheat, 0.0);
        EXPECT_NEAR(m.engine.thrust, r.thrust, r.thrust * 0.05);
    }
    for (uint8_t& f : failure_flags) f = 0;
}

TEST_F(PhysicsTest, FuelLowShowsOnceAndTheEngineStopsWhenTheTanksAreDry) {
    start(0.0, 0.0, MODEL_GEAR_DOWN | MODEL_WHEEL_BRAKE, 1.0);
    // Little enough to run out during the test: at the full reheat flow of 17.206 a second, 700
    // lasts about 41 s, well within the 65 s flown.
    m.mass.fuel = 700.0;
    run(5.0);
    EXPECT_EQ(messages, std::vector<std::string>{"Fuel Low"});
    EXPECT_TRUE(failure_flags[2] & 0x20);
    EXPECT_EQ(m.engine.running, 1);
    run(60.0);
    // The level stays low for the whole second run, so a message tied to the level alone would
    // have come again at each step.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(m.mass.fuel, 0.0);
    EXPECT_EQ(m.engine.running, 0);
    // Thrust stops at once with the engine, while the engine's power falls away gradually.
    EXPECT_EQ(m.engine.thrust, 0.0);
    EXPECT_LT(m.engine.power, 0.6) << "winds down once stopped";
    EXPECT_NEAR(m.mass.weight, MODEL_EMPTY_WEIGHT, 1e-9);
}

TEST_F(PhysicsTest, AnEngineFireBurnsOutWithinItsTimesUnlessPutOut) {
    struct row {
        // The burning time is 10 s plus the random number modulo 50: 0 gives 10 s, 49 gives 59 s,
        // and 57 wraps to 7 and gives 17 s.
        int32_t random;
        int32_t press;  // global_time of the extinguisher, 0 for none
        // In clock units of 200 a second; -1 means that the fire goes out and the flight doesn't
        // end.
        int32_t end_after;
    } rows[] = {{0, 0, 10 * 200}, {49, 0, 59 * 200}, {50 + 7, 0, 17 * 200}, {0, 600, -1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.random);
        start(5000.0, 510.0, MODEL_GEAR_UP, 0.5);
        // Ends gather over the rows, and the check below looks at the first one.
        ends.clear();
        fixed_random = r.random;
        failure_flags[0] |= FAIL_ENGINE_FIRE;
        int32_t t0 = global_time;
        // 62 seconds, enough for the longest fire of 59 s to run its course.
        for (int i = 0; i < 60 * 200 + 400; i++) {
            // The extinguisher is a time stamp and not a switch. Pressed after 600 units, 3 s, it
            // comes well before the shortest fire ends. The clock isn't reset between rows, hence
            // the offset t0.
            if (r.press && global_time == t0 + r.press) m.engine.extinguish_time = global_time;
            model_p_step(m, H);
            global_time += 1;
        }
        if (r.end_after < 0) {
            EXPECT_TRUE(ends.empty());
            EXPECT_FALSE(failure_flags[0] & FAIL_ENGINE_FIRE);
        } else {
            ASSERT_FALSE(ends.empty());
            EXPECT_EQ(ends.front().first, END_CRASH_LANDING);
            // The end comes on the step after the full time has passed, so a fire of 10 s ends at
            // 2001 and not at 2000.
            EXPECT_EQ(ends.front().second - t0, r.end_after + 1);
        }
    }
}

TEST_F(PhysicsTest, OnTheGroundZeroStickNeverLiftsOffAndBackStickDoes) {
    start(0.0, 0.0, MODEL_GEAR_DOWN, 1.0);
    run(25.0);
    // Speed alone must not lift the aircraft: after 25 s it is faster than 500 ft/s and still on
    // its wheels.
    EXPECT_EQ(m.ground, 1) << "zero stick";
    EXPECT_GT(m.u, 500.0);

    // Rolled to 150 knots, then the stick back.
    start(0.0, 0.0, MODEL_GEAR_DOWN, 1.0);
    while (m.air.vt * 0.5925925925925926 < 150.0) model_p_step(m, H);
    // The loop above ends at about 253 ft/s, which is 150 knots divided by 0.5926.
    m.ctl.pitch = 1.0;
    // Stops at the first step off the ground, or after five seconds if it never leaves.
    for (int i = 0; i < 5 * 200 && m.ground; i++) model_p_step(m, H);
    EXPECT_EQ(m.ground, 0);
    // Flying on with the stick held back shows that the lift-off is no mere hop.
    run(5.0);
    EXPECT_EQ(m.ground, 0);
    EXPECT_LT(m.pos[2], -100.0) << "climbing away";
}

// At a standstill the airspeed is 0, and a division by it would give infinity or NaN, which would
// then spread through the state step by step. Stick and rudder are deflected because they bring
// further terms into play.
TEST_F(PhysicsTest, AStandingStartStaysFiniteWhateverTheStick) {
    for (double roll : {-1.0, 0.0, 1.0})
        for (double yaw : {-1.0, 0.0}) {
            start(0.0, 0.0, MODEL_GEAR_DOWN, 0.0);
            m.ctl.roll = roll;
            m.ctl.yaw = yaw;
            run(2.0);
            const double values[] = {m.pos[0], m.pos[1], m.pos[2], m.u,    m.v,    m.w,
                                     m.p,      m.q,      m.r,      m.e[0], m.e[1], m.ctl.aileron};
            for (double v : values) EXPECT_TRUE(std::isfinite(v)) << roll << " " << yaw;
            EXPECT_EQ(m.ground, 1);
        }
}

TEST_F(PhysicsTest, TheAircraftStaysInsideTheWorldBelowTheCeilingAndTheSpeedLimit) {
    struct row {
        // The rows start outside the lower edge, close to the upper corner, just under the
        // ceiling, and at a speed above the limit.
        double x, y, altitude, u;
    } rows[] = {{-100.0, 500000.0, 5000.0, 800.0},
                {1048570.0, 1048570.0, 5000.0, 3000.0},
                {500000.0, 500000.0, 99990.0, 3000.0},
                {500000.0, 500000.0, 20000.0, 6000.0}};
    for (const row& r : rows) {
        start(r.altitude, r.u, MODEL_GEAR_UP, 1.0);
        // Set after start, which places the aircraft in the middle of the world.
        m.pos[0] = r.x;
        m.pos[1] = r.y;
        // Pitched up 30 degrees, so that the fast aircraft near 100,000 ft climbs into the ceiling
        // within the second.
        model_p_set_attitude(m, 0.0, 30 * DEG, 45 * DEG);
        run(1.0);
        EXPECT_GE(m.pos[0], 0.0);
        EXPECT_LE(m.pos[0], MODEL_WORLD_EDGE);
        EXPECT_GE(m.pos[1], 0.0);
        EXPECT_LE(m.pos[1], MODEL_WORLD_EDGE);
        // With z pointing down, the ceiling is the lowest value allowed.
        EXPECT_GE(m.pos[2], -MODEL_CEILING);
        // The limit applies to the length of the whole velocity, not to each component; the small
        // margin is for rounding in the square root.
        EXPECT_LE(std::sqrt(m.u * m.u + m.v * m.v + m.w * m.w), MODEL_MAX_SPEED + 1e-6);
    }
}

TEST_F(PhysicsTest, ContactOnTheGroundIsReportedOnceAndLevelsTheAircraft) {
    start(60.0, 300.0, MODEL_GEAR_DOWN, 0.3);
    model_p_set_attitude(m, 3 * DEG, -4 * DEG, 0.0);
    // Adds a downward speed to the nose-low attitude, so that the aircraft meets the ground well
    // within the 20 s.
    m.w = 15.0;
    int contacts = 0;
    model_touchdown seen{};
    for (int i = 0; i < 20 * 200; i++) {
        model_p_step(m, H);
        if (m.touchdown.contact) {
            contacts++;
            // The record is copied at the moment of contact, because the next step may overwrite
            // it.
            seen = m.touchdown;
        }
    }
    // The rest of the 20 s is spent on the ground, so a contact reported at each step there would
    // push the count far above 1.
    EXPECT_EQ(contacts, 1);
    EXPECT_GT(seen.sink, 0.0);
    EXPECT_GT(seen.vt, 200.0);
    EXPECT_EQ(m.ground, 1);
    // The ground is at 0 and the reference point rests 5 ft above it.
    EXPECT_NEAR(m.pos[2], -5.0, 1e-9) << "on its wheels";
    EXPECT_NEAR(m.roll, 0.0, 1e-6);
    EXPECT_GE(m.pitch, -1e-9);
}

// The direct step has no engine run-up or inertia: the speed jumps from 0 to 1000 within a single
// step of 5 ms.
TEST_F(PhysicsTest, TheDirectModelFollowsItsCommandsAtOnce) {
    start(5000.0, 0.0, MODEL_GEAR_UP, 0.25);
    m.ctl.pitch = 0.0;
    model_p_step_direct(m, H);
    EXPECT_NEAR(m.u, 1000.0, 1e-9);
    m.ctl.roll = 0.5;
    model_p_step_direct(m, H);
    // The roll rate is the stick times pi radians a second, so half stick gives 90 degrees a
    // second from the first step.
    EXPECT_NEAR(m.p, PI * 0.5, 1e-9);
    EXPECT_EQ(m.ground, 0);
}

}  // namespace

// The flight model's front end: its start, take-off, touchdown and its grades, the ground rules,
// collisions, the stop at the route's end and the model-id checks.
#include "game/models/models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/core/forces.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/control.h"
#include "game/flight/gameloop.h"
#include "game/menus/gameflow.h"
#include "game/menus/missions.h"
#include "game/netplay/netplay.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/maths/maths.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/quick_mission.h"
#include "support/expect_fatal.h"

namespace {

// Pitch, bank and sideslip reach the model in radians, so the tables below write degrees times
// this: 5 * DEG is about 0.087.
constexpr double DEG = 3.14159265358979323846 / 180.0;

// The lambdas that SetUp installs in models_world read these at each call, so a test changes the
// world under the aircraft by assigning to them, even between two frames.
int32_t fake_surface = FEATURE_RUNWAY;
double fake_ground = 0.0;
bool fake_ship_deck = false;
bool fake_near_end = false;
// What the model reported: the values handed to notify_links and to record_landing, and in calls
// the order of the mobile searches and of their effects.
std::vector<int32_t> notices, grades;
std::vector<std::string> calls;
object_instance fake_drone{};
gndobj_entry fake_building{};
// Which of the collision fakes reports a hit: "drone", "building" or "mark". With the empty string
// all of them find nothing.
const char* hit_kind = "";

// The model, the game state and the fakes are globals that outlast a test, so SetUp puts back each
// one the tests lean on. A test then calls start() to place an aircraft and fly() to run frames,
// and changes the fakes or the model's fields between the two.
struct FrontEndTest : testing::Test {
    void SetUp() override {
        trig_init();
        fake_surface = FEATURE_RUNWAY;
        fake_ground = 0.0;
        fake_ship_deck = fake_near_end = false;
        notices.clear();
        grades.clear();
        calls.clear();
        hit_kind = "";
        for (uint8_t& f : failure_flags) f = 0;
        // A reason left over from an earlier test would keep fly() from running a single frame.
        gameloop_clear_end_reason();
        end_detail = 0;
        quit_request = 0;
        player_invulnerable = collisions_off = 0;
        game_mode = game_flow = 0;
        view_mode = 0;
        crew_role = 2;
        model_id = 1;
        forces_set_type(0);
        global_time = 0;
        model_throttle = model_pitch = model_roll = model_heading = 0;
        control_throttle_device = 0;

        // Stands before the assignments below, so that whatever it puts in models_world, the fakes
        // have the last word.
        models_neighbours_reset();
        models_world.feature_at = [](int32_t, int32_t) { return fake_surface; };
        models_world.on_ship = [] { return fake_ship_deck; };
        models_world.notify_links = [](int32_t n) { notices.push_back(n); };
        models_world.record_landing = [](int32_t g) { grades.push_back(g); };
        models_world.near_last_waypoint = [] { return fake_near_end; };
        // Logs the search even when it finds nothing, so that a test can tell from calls.front()
        // whether the point or the segment search ran.
        models_world.mobile_at = [](const int32_t*, const object_instance*) {
            calls.emplace_back("mobile point");
            return std::string(hit_kind) == "drone" ? &fake_drone : nullptr;
        };
        models_world.mobile_on_segment = [](const int32_t*, const int32_t*,
                                            const object_instance*) {
            calls.emplace_back("mobile segment");
            return std::string(hit_kind) == "drone" ? &fake_drone : nullptr;
        };
        // The ground searches leave no entry in calls; a building that is hit shows up there
        // through destroy_static instead.
        models_world.ground_object_at = [](const int32_t*) {
            return std::string(hit_kind) == "building" ? &fake_building : nullptr;
        };
        models_world.ground_object_on_segment = [](const int32_t*, const int32_t*) {
            return std::string(hit_kind) == "building" ? &fake_building : nullptr;
        };
        models_world.ground_mark_at = [](const int32_t*) {
            return std::string(hit_kind) == "mark";
        };
        models_world.kill_mobile = [](object_instance*) { calls.emplace_back("kill"); };
        models_world.destroy_static = [](gndobj_entry*) { calls.emplace_back("destroy"); };
        fake_drone = object_instance{};
        fake_drone.object = 321;
        fake_drone.user_type = 1;
        fake_building = gndobj_entry{};
        fake_building.object = 77;
    }

    // The quick-start aircraft on the runway (or height ft above it), heading east.
    void start(int32_t height = 0) {
        view_mode = 0;  // out of the end camera of an earlier case
        drone_types_init();
        quick_mission_start();
        movement_start();
        userdr_assign();
        // Positions are in 1/256 ft with z up, so 2000 ft adds 512000. The height must be in place
        // before models_initialise, which decides from it whether the aircraft starts on the
        // ground or flying.
        user_drone->vp.z += height * 256;
        models_initialise();
        // Set after models_initialise; the tank test, which initialises a second time, sets it
        // again in the same way.
        model_env.ground_height = [](double, double) { return fake_ground; };
    }

    // Frames of 20 ms, each one flight-model sub-step.
    void fly(double seconds) {
        frame_step = 0.02;
        // Rounded, not cut off, so that a quotient just below a whole number loses no frame: 5.0 s
        // gives 250 frames and 0.02 s gives one.
        int n = static_cast<int>(std::lround(seconds / frame_step));
        // Stops at the first end reason, so a long flight can return early, and no frame runs at
        // all if a reason is already set.
        for (int i = 0; i < n && !end_reason; i++) {
            models_update();
            // Four units a frame of 20 ms make 200 units a second; the limits on global_time in
            // the tests count in these. The update sees the time at which its frame begins.
            global_time += 4;
        }
    }
};

TEST_F(FrontEndTest, StartsOnTheGroundOrFlyingAtItsStartSpeedTowardTheNextWaypoint) {
    struct row {
        int32_t height, flow;
        int32_t ground;
        // Forward speed in ft/s. The same height starts at 510 or at 595 depending on game_flow,
        // and on the ground the aircraft stands still.
        double u;
        int32_t gear;
    } rows[] = {
        {0, 0, 1, 0.0, GEAR_DOWN}, {2000, 0, 0, 510.0, GEAR_UP}, {2000, 1, 0, 595.0, GEAR_UP}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.height);
        game_flow = r.flow;
        start(r.height);
        EXPECT_EQ(flight_physics.ground, r.ground);
        EXPECT_EQ(flight_physics.u, r.u);
        EXPECT_EQ(userdr_get_gear_state(), r.gear);
        // Radians and back: x pi / 2^31, then x (2^31 - 1) / pi.
        EXPECT_NEAR(double(flight_model.heading), double(ANGLE_90), 1.0)
            << "the runway runs due east";
        EXPECT_EQ(flight_model.landed, 0);
        EXPECT_EQ(flight_model.fuel_total, 6972);
        EXPECT_EQ(flight_model.internal_fuel, 6972);
        EXPECT_EQ(flight_model.external_fuel, 0);
    }
    // Full throttle for a few seconds: the aircraft rolls east, along world x.
    start();
    int32_t x0 = user_drone->vp.x, y0 = user_drone->vp.y;
    model_throttle = CONTROL_FULL;
    fly(5.0);
    // In 1/256 ft: at least 100 ft gained to the east, while the next line allows 1 ft of drift to
    // the side.
    EXPECT_GT(user_drone->vp.x - x0, 100 * 256);
    EXPECT_NEAR(user_drone->vp.y, y0, 256);
    EXPECT_GT(flight_model.knots, 40);

    // No next waypoint: the drone's own heading.
    drone_types_init();
    quick_mission_start();
    movement_start();
    userdr_assign();
    // Has to be cleared after userdr_assign has set user_drone and before models_initialise reads
    // the route, so the steps of start() are written out here.
    user_drone->current_waypoint = nullptr;
    matrix_from_angles(0x20000000, 0, 0, user_drone->vp.m);
    models_initialise();
    // With half a turn at 2^31, 0x20000000 is 45 degrees, well apart from the runway's 90. The
    // tolerance of 0x100000 is about 0.09 degrees.
    EXPECT_NEAR(static_cast<double>(flight_model.heading), double(0x20000000), 0x100000);
}

TEST_F(FrontEndTest, BackStickAtTakeOffSpeedLiftsOffAndTellsTheLinks) {
    start();
    // The run along the runway may take up to 40 s, which is 8000 units of global_time, and stops
    // once 150 knots are reached.
    model_throttle = CONTROL_FULL;
    while (flight_model.knots < 150 && global_time < 40 * 200) fly(0.02);
    EXPECT_EQ(flight_model.ground, 1);
    EXPECT_TRUE(notices.empty());
    model_throttle = 0;
    model_pitch = CONTROL_FULL;
    fly(4.0);
    EXPECT_EQ(flight_model.ground, 0);
    EXPECT_EQ(flight_physics.ground, 0);
    EXPECT_EQ(flight_model.landed, 0);
    // Has to be an ASSERT: front() on an empty vector is undefined.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), 4);
    EXPECT_GT(flight_model.climb_rate, 0);
    EXPECT_EQ(end_reason, 0);
}

TEST(Touchdown, TheScoreAddsEachTermOverItsLimit) {
    struct row {
        const char* what;
        // In order: speed in ft/s, sideslip, sink in ft/s, pitch, bank, surface, gear down,
        // invulnerable. A term counts only past its limit, even where its formula is already
        // positive: 250 * 0.01666 - 3.16666 is about 1.0, yet the good landing at 250 scores 0.
        // Terms add up: nose down pays the flat landing's 0.666 and 0.999 more.
        touchdown_input in;
        double score;
        // Set on a field with the wheels down. With the gear up there is nothing to break, and the
        // invulnerable row keeps its gear and scores a flat 0.5 although its speed, sink, pitch
        // and bank are all far out.
        bool collapse;
    } rows[] = {
        {"good landing", {250, 0, 5, 5 * DEG, 1 * DEG, FEATURE_RUNWAY, true, false}, 0.0, false},
        {"hard landing", {250, 0, 30, 5 * DEG, 1 * DEG, FEATURE_RUNWAY, true, false}, 1.0, false},
        {"sideslip",
         {250, 14 * DEG, 5, 5 * DEG, 0, FEATURE_RUNWAY, true, false},
         14 * 0.16666 - 1.33333,
         false},
        {"fast",
         {380, 0, 5, 5 * DEG, 0, FEATURE_TAXIWAY, true, false},
         380 * 0.01666 - 3.16666,
         false},
        {"flat", {250, 0, 5, 0, 0, FEATURE_ROAD, true, false}, 0.666, false},
        {"nose down", {250, 0, 5, -3 * DEG, 0, FEATURE_RUNWAY, true, false}, 0.666 + 0.999, false},
        {"nose high", {250, 0, 5, 20 * DEG, 0, FEATURE_RUNWAY, true, false}, 5.0, false},
        {"banked",
         {250, 0, 5, 5 * DEG, -6 * DEG, FEATURE_RUNWAY, true, false},
         0.03 * 36 - 0.48,
         false},
        {"belly fast",
         {350, 0, 3, 5 * DEG, 0, FEATURE_RUNWAY, false, false},
         350 * 0.01666 - 2.83333,
         false},
        {"belly sink", {250, 0, 8, 5 * DEG, 0, FEATURE_RUNWAY, false, false}, 1.0, false},
        {"belly nose high", {250, 0, 3, 25 * DEG, 0, FEATURE_RUNWAY, false, false}, 1.0, false},
        {"belly banked", {250, 0, 3, 5 * DEG, 5 * DEG, FEATURE_RUNWAY, false, false}, 1.0, false},
        {"field, gear down",
         {250, 0, 5, 5 * DEG, 0, FEATURE_UNKNOWN, true, false},
         0.1 + 0.25,
         true},
        {"field, gear up", {250, 0, 5, 5 * DEG, 0, FEATURE_UNKNOWN, false, false}, 0.25, false},
        {"invulnerable",
         {400, 0, 60, -10 * DEG, 30 * DEG, FEATURE_UNKNOWN, true, true},
         0.5,
         false},
    };
    for (const row& r : rows) {
        touchdown_score s = models_touchdown_score(r.in);
        EXPECT_NEAR(s.score, r.score, 1e-9) << r.what;
        EXPECT_EQ(s.gear_collapses, r.collapse) << r.what;
    }
}

TEST(Touchdown, TheGradeFollowsTheScoreAgainstTheForcesLimit) {
    EXPECT_DOUBLE_EQ(models_touchdown_limit(9), 1.1);
    // A negative forces setting gets the same limit as 0.
    EXPECT_DOUBLE_EQ(models_touchdown_limit(-2), 2.0);
    EXPECT_DOUBLE_EQ(models_touchdown_limit(0), 2.0);
    struct row {
        double score;
        // The rows fit a grade taken from the score's share of the limit: 1.0 is half of 2.0 and
        // gets 2, but about 0.91 of 1.1 and gets 4. A share of 0.3 (0.6 of 2.0) is still a 1, and
        // a score equal to the limit is already a 5.
        int32_t forces, grade;
    } rows[] = {{0.0, 0, 1},  {1.0, 0, 2},  {1.0, 9, 4}, {0.6, 0, 1}, {0.61, 0, 2},
                {1.21, 0, 3}, {1.61, 0, 4}, {2.0, 0, 5}, {1.1, 9, 5}, {0.5, 9, 2}};
    for (const row& r : rows)
        EXPECT_EQ(models_touchdown_grade(r.score, r.forces), r.grade) << r.score << " " << r.forces;
}

TEST_F(FrontEndTest, ATouchdownEndsOrGradesByTheSurfaceUnderTheAircraft) {
    struct row {
        const char* what;
        int32_t surface;
        bool ship, invulnerable;
        double sink;
        // A reason of 0 means that the flight goes on. Water ends it with grade 6 however gentle
        // the touchdown, unless a ship's deck lies over it. The field's 0.35 is too small a share
        // of the limit of 2.0 to cost a grade.
        int32_t reason, grade;
    } rows[] = {
        {"runway", FEATURE_RUNWAY, false, false, 5, 0, 1},
        {"runway, very hard", FEATURE_RUNWAY, false, false, 60, END_CRASH_LANDING, 5},
        {"lake", FEATURE_LAKE, false, false, 5, END_DITCHED, 6},
        {"ship's deck over the sea", FEATURE_OCEAN, true, false, 5, 0, 1},
        {"field", FEATURE_UNKNOWN, false, false, 5, 0, 1},
        {"invulnerable, very hard", FEATURE_RUNWAY, false, true, 60, 0, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        start(500);
        fake_surface = r.surface;
        fake_ship_deck = r.ship;
        player_invulnerable = r.invulnerable;
        // A start in the air has the gear up, so it is lowered by hand before the touchdown.
        userdr_set_gear_state(GEAR_DOWN);
        models_touchdown(250, 0, r.sink, 5 * DEG, 0);
        EXPECT_EQ(end_reason, r.reason);
        ASSERT_EQ(grades.size(), 1u);
        EXPECT_EQ(grades.back(), r.grade);
        EXPECT_EQ(flight_model.landed, 1);
        // The stored time lies 4000 units, or 20 s, after the touchdown itself.
        EXPECT_EQ(flight_model.touchdown_time, global_time + 4000);
        // Wheels down anywhere but on a paved surface break.
        bool collapsed = r.surface != FEATURE_RUNWAY;
        // The last message may be null, and a std::string must not be built from a null pointer.
        EXPECT_EQ(std::string(comms_last_message() ? comms_last_message() : "") == "Gear Damaged",
                  collapsed);
        // Bit 0x02 of failure_flags[4] is the gear's damage; it must agree with the message.
        EXPECT_EQ((failure_flags[4] & 0x02) != 0, collapsed);
        // A second touchdown once an end reason is set changes nothing.
        models_touchdown(250, 0, 5, 5 * DEG, 0);
        EXPECT_EQ(grades.size(), r.reason ? 1u : 2u);
        gameloop_clear_end_reason();
        grades.clear();
        player_invulnerable = 0;
        for (uint8_t& f : failure_flags) f = 0;
        // Takes the place of "Gear Damaged" as the last message, which the next row would
        // otherwise find.
        comms_add_message("", 0, 0);
    }
}

TEST_F(FrontEndTest, AnApproachOntoTheRunwayWithTheGearDownLandsAndRollsOut) {
    start(80);
    userdr_set_gear_state(GEAR_DOWN);
    // The start leaves the aircraft at 510 ft/s, far too fast to land from 80 ft, so the approach
    // speed is set directly.
    flight_physics.u = 260.0;
    // The pilot holds about 6 ft/s down with the nose a few degrees up, and 250 ft/s with the
    // throttle.
    while (!flight_model.landed && global_time < 60 * 200) {
        // climb_rate is in 1/256 ft a minute; the two divisions turn it into ft/s.
        double climb = flight_model.climb_rate / 256.0 / 60.0;
        // Half a degree of nose for each ft/s off the wanted sink: in level flight 4 - 3 = 1
        // degree, sinking at 10 ft/s 4 + 2 = 6 degrees, held between 0 and 10.
        double want = std::clamp(4.0 + (-6.0 - climb) * 0.5, 0.0, 10.0) * DEG;
        // The pitch rate q is taken off to damp the correction, so that the nose does not swing
        // past the wanted pitch.
        double p =
            std::clamp((want - flight_physics.pitch) * 1.0 - flight_physics.q * 0.3, -0.5, 0.5);
        // The stick goes by the square root of the demand with its sign put back: -0.25 gives half
        // forward stick, and the largest demand of 0.5 gives about 0.71 of full.
        model_pitch =
            static_cast<int32_t>((p < 0 ? -1 : 1) * std::sqrt(std::fabs(p)) * double{CONTROL_FULL});
        // Written straight into the physics, past model_throttle. Half power at 250 ft/s, with
        // 0.02 for each ft/s off: full at 225 and idle at 275.
        flight_physics.ctl.power =
            std::clamp(0.5 + (250.0 - flight_physics.air.vt) * 0.02, 0.0, 1.0);
        fly(0.02);
    }
    // The landing loop also ends after 60 s without a touchdown, and grades[0] below needs one.
    ASSERT_EQ(flight_model.landed, 1);
    ASSERT_EQ(grades.size(), 1u);
    EXPECT_EQ(grades[0], 1) << "a gentle touchdown";
    EXPECT_LT(flight_physics.touchdown.sink, 14.0);
    EXPECT_EQ(end_reason, 0);
    model_pitch = 0;
    flight_physics.ctl.power = 0.0;
    fly(40.0);
    EXPECT_EQ(end_reason, 0);
    EXPECT_EQ(flight_model.ground, 1);
    EXPECT_EQ(flight_model.landed, 1);
    EXPECT_LT(flight_model.knots, 60) << "rolled out";
}

TEST_F(FrontEndTest, AHardLandingOnCollapsedGearCrashesFiveSecondsLater) {
    start(500);
    fake_surface = FEATURE_UNKNOWN;
    userdr_set_gear_state(GEAR_DOWN);
    models_touchdown(250, 0, 40, 5 * DEG, 0);
    // Grade 5 on the runway ends the flight at once; here, where the gear collapses, the end comes
    // later.
    ASSERT_EQ(grades, std::vector<int32_t>{5});
    EXPECT_EQ(end_reason, 0) << "not yet";
    // A frame exactly 1000 units, or 5 s, after the touchdown does not crash yet. That frame and
    // the next step add 8, and the frame at 1008 does.
    global_time += 1000;
    fly(0.02);
    EXPECT_EQ(end_reason, 0);
    global_time += 4;
    fly(0.02);
    EXPECT_EQ(end_reason, END_CRASH_LANDING);
}

// The centre-line tank starts full, its fuel is burned before the internal tanks', and a tank
// dropped takes what is left in it.
TEST_F(FrontEndTest, TheCentreLineTankHoldsAndFeedsFuelUntilItIsDropped) {
    winfo_init_pod_types();
    start(2000);
    // The quick start's own load carries no tank: the tank is fitted before the model starts.
    sensor_slots[0].sensor_type = SENSOR_CENTRE_TANK;
    models_initialise();
    model_env.ground_height = [](double, double) { return fake_ground; };
    EXPECT_EQ(flight_model.fuel_total, 6972 + 2104);
    EXPECT_EQ(flight_model.external_fuel, 2104);
    EXPECT_EQ(flight_model.internal_fuel, 6972);
    model_throttle = CONTROL_FULL;
    fly(20.0);
    EXPECT_EQ(flight_model.internal_fuel, 6972) << "the tank feeds first";
    EXPECT_LT(flight_model.external_fuel, 2104 - 100);
    EXPECT_GT(flight_model.external_fuel, 0);
    // More than fits is cut to the capacity of the moment: 6972 + 2104 = 9076 with the tank on,
    // and 6972 alone without it.
    set_fuel(50000);
    EXPECT_EQ(flight_physics.mass.fuel, 6972.0 + 2104) << "no more than the tanks hold";
    // Clearing the slot is the whole drop; the next update finds the tank gone and takes its fuel
    // out of the total.
    sensor_slots[0].sensor_type = 0;
    fly(0.02);
    EXPECT_EQ(flight_model.external_fuel, 0);
    EXPECT_LE(flight_model.fuel_total, 6972);
    // The internal fuel may have lost what one frame burns, but no share of what went with the
    // tank.
    EXPECT_GT(flight_model.fuel_total, 6900);
    // Without a tank the aircraft starts on its internal fuel alone.
    start(2000);
    EXPECT_EQ(flight_model.fuel_total, 6972);
}

TEST_F(FrontEndTest, TheRefitAfterALandingRefuels) {
    game_mode = 1;
    net_own_index = 0;  // linked play flies the drone numbered as this machine's player
    start(500);
    net_own_index = -1;
    set_fuel(1000);
    userdr_set_gear_state(GEAR_DOWN);
    models_touchdown(250, 0, 5, 5 * DEG, 0);
    // The touchdown itself refuels in this game mode, and lifts the 1000 to 2130, not to full
    // tanks.
    EXPECT_EQ(flight_physics.mass.fuel, 2130.0);
    set_fuel(50000);
    EXPECT_EQ(flight_physics.mass.fuel, 6972.0) << "no more than the tanks hold";
    // The model's axes are north, east and down in feet, the world's are x east, y north and z up
    // in 1/256 ft. So world x 0x100000 becomes pos[1] = 4096, y becomes pos[0] = 8192, and the
    // height of 0x3000 becomes pos[2] = -48.
    models_reposition(0x100000, 0x200000, 0x3000);
    EXPECT_EQ(flight_physics.pos[0], 0x200000 / 256.0);
    EXPECT_EQ(flight_physics.pos[1], 0x100000 / 256.0);
    EXPECT_EQ(flight_physics.pos[2], -0x3000 / 256.0);
}

TEST_F(FrontEndTest, TheGroundRulesCrashDitchAndBreakTheGear) {
    struct row {
        const char* what;
        double ground_ft;
        int32_t surface;
        // In ft/s, at about 0.59 knots each: 440 is some 260 knots, over the runway's 250, and 100
        // is some 59, over the grass's 50, while 200 on the runway is about 118 and harmless.
        double u;
        int32_t reason;
        bool gear_damaged;
    } rows[] = {
        {"terrain above 0", 10.0, FEATURE_RUNWAY, 0.0, END_CRASH_LANDING, false},
        {"rolling on the runway", 0.0, FEATURE_RUNWAY, 200.0, 0, false},
        {"above 250 knots on the runway", 0.0, FEATURE_RUNWAY, 440.0, 0, true},
        {"above 50 knots on grass", 0.0, FEATURE_UNKNOWN, 100.0, 0, true},
        {"into the river", 0.0, FEATURE_RIVER, 50.0, END_DITCHED, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        start();
        gameloop_clear_end_reason();
        for (uint8_t& f : failure_flags) f = 0;
        // Raised after start(), so that the aircraft, still at height 0, finds itself below the
        // terrain.
        fake_ground = r.ground_ft;
        fake_surface = r.surface;
        flight_physics.u = r.u;
        fly(0.02);
        EXPECT_EQ(end_reason, r.reason);
        EXPECT_EQ((failure_flags[4] & 0x02) != 0, r.gear_damaged);
        if (r.gear_damaged) {
            // Broken gear counts as raised from then on.
            EXPECT_EQ(userdr_get_gear_state(), GEAR_UP);
            EXPECT_STREQ(comms_last_message(), "Gear Damaged");
        }
    }
}

TEST_F(FrontEndTest, HittingAnObjectEndsTheFlightAndNamesWhatWasHit) {
    struct row {
        const char* kind;
        bool fast;
        // The object number of the drone or building that was hit, as SetUp gave it; a ground mark
        // has none and reports 11.
        int32_t detail;
        const char* search;
        const char* effect;
    } rows[] = {
        {"drone", false, 321, "mobile point", "kill"},
        {"drone", true, 321, "mobile segment", "kill"},
        {"building", false, 77, "mobile point", "destroy"},
        {"mark", false, 11, "mobile point", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.kind) + (r.fast ? " fast" : ""));
        start(2000);
        gameloop_clear_end_reason();
        view_mode = 0;
        calls.clear();
        hit_kind = r.kind;
        // 595 ft/s covers 30 ft within a 20 ms frame only in a longer frame: one of 0.1 s.
        frame_step = r.fast ? 0.1 : 0.02;
        // Called directly, as fly() would set frame_step back to 0.02 and the segment search would
        // not run.
        models_update();
        EXPECT_EQ(end_reason, END_COLLISION);
        EXPECT_EQ(end_detail, r.detail);
        ASSERT_FALSE(calls.empty());
        // The mobile search comes first even when a building or a mark is what gets hit.
        EXPECT_EQ(calls.front(), r.search);
        // A mark has nothing to kill or destroy, so its row asks for no effect.
        bool effect = std::string(r.effect).empty() ||
                      std::find(calls.begin(), calls.end(), r.effect) != calls.end();
        EXPECT_TRUE(effect) << r.effect;
    }
    // Nothing hit: the flight goes on.
    start(2000);
    gameloop_clear_end_reason();
    view_mode = 0;
    hit_kind = "";
    fly(0.2);
    EXPECT_EQ(end_reason, 0);
}

TEST_F(FrontEndTest, StandingStillAtTheRouteEndAfterALandingAsksToQuit) {
    // With a virtual timer the test moves the clock by hand, and the interval between two checks
    // does not hang on how fast the machine runs.
    timer_set_virtual(true, nullptr);
    int32_t was_active = global_app_active;
    global_app_active = 1;
    timer_start();
    start();
    // Set by hand in place of a touchdown: the aircraft already stands still on the runway, and
    // this is the one condition it lacks.
    flight_model.landed = 1;
    fake_near_end = false;
    fly(0.02);
    EXPECT_EQ(quit_request, 0);
    fake_near_end = true;
    fly(0.02);
    EXPECT_EQ(quit_request, 0) << "the check runs once every 1000 units of time_now";
    // fly() moves global_time, not the timer's clock, so the next check becomes due only through
    // this step.
    timer_advance(500);
    fly(0.02);
    EXPECT_EQ(quit_request, 1);
    EXPECT_EQ(flight_model.stop_check_done, 1);
    timer_stop();
    global_app_active = was_active;
    timer_set_virtual(false, nullptr);
}

TEST_F(FrontEndTest, ModelIdsOtherThanTheFullModelAreRefused) {
    start();
    // Changed after start(), which needs a valid id to initialise the model.
    model_id = 2;
    EXPECT_FATAL(models_update(), "Invalid Model Id - for update");
    EXPECT_FATAL(models_initialise(),
                 "Invalid Model Id - for initialise (\"Model ID\" in \"prefs.cfg\" is 2)");
    // Id 0 is refused by reset, set_fuel and reposition, though initialise and update take it, as
    // the flight below shows.
    model_id = 0;
    EXPECT_FATAL(models_reset(), "Invalid Model Id - for reset");
    EXPECT_FATAL(set_fuel(100), "Invalid Model Id - for set_fuel");
    EXPECT_FATAL(models_reposition(0, 0, 0), "Invalid Model Id - for reposition");
    // Model 0, the direct model, flies.
    start(2000);
    model_throttle = CONTROL_FULL;
    fly(1.0);
    // 595 ft/s is about 351 knots. The start speed of 510 ft/s, about 302 knots, would not pass,
    // so the throttle must have worked.
    EXPECT_GT(flight_model.knots, 595 * 0.59);
    model_id = 1;
}

TEST_F(FrontEndTest, ZeroTimeFramesStepBothModelsByTheMinimumStep) {
    for (int32_t id : {1, 0}) {
        SCOPED_TRACE(id);
        model_id = id;
        start(2000);
        model_throttle = CONTROL_FULL;
        // Full roll gives the roll rate and the attitude something to do, so that a division by
        // the zero frame time would show in them too.
        model_roll = CONTROL_FULL;
        double x0 = flight_physics.pos[1];
        frame_step = 0.0;
        // Not through fly(), which would set the frame time back to 20 ms.
        for (int i = 0; i < 20; i++) models_update();
        for (double v : {flight_physics.pos[0], flight_physics.pos[1], flight_physics.pos[2],
                         flight_physics.u, flight_physics.p, flight_physics.e[0]})
            EXPECT_TRUE(std::isfinite(v));
        if (id == 1) {
            // 20 updates of 10 steps of 0.5 ms: a tenth of a second at 510 ft/s.
            EXPECT_NEAR(flight_physics.pos[1] - x0, 51.0, 1.0);
        } else {
            // The direct model takes its speed from the power, which no time has moved.
            EXPECT_EQ(flight_physics.u, 0.0);
        }
    }
    model_id = 1;
}

TEST_F(FrontEndTest, TheVelocityInWorldAxesSwapsXAndYAndTurnsZUp) {
    start(2000);
    int32_t v[3];
    models_body_to_world(v);
    // Heading east at 510 ft/s: along world x.
    EXPECT_NEAR(v[0], 510 * 256, 2);
    EXPECT_NEAR(v[1], 0, 2);
    // Exactly 0 in level flight, whereas the two level components may be 2 units off after turning
    // through the heading.
    EXPECT_EQ(v[2], 0);
    flight_physics.w = -10.0;  // body z is down: climbing
    models_body_to_world(v);
    // The sign turns over: 10 ft/s up along body z comes out as +2560 in 1/256 ft.
    EXPECT_EQ(v[2], 10 * 256);
}

}  // namespace

// The avionics frame: the master caution's sequence, the ground probe's warnings, waypoint
// passage, the scan timers and the quick start's bounded weapon walk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/weapons.h"
#include "support/cockpit_files.h"
#include "support/temp_dir.h"

namespace {

constexpr int32_t FT = 256;

struct Frame : testing::Test {
    viewpoint vp{};
    temp_dir dir{true};  // the displays' set-up loads the stores page's pictures
    void SetUp() override {
        cockpit_write_files(dir.path);
        trig_init();
        comms_init();
        avionics_clear_failures();
        warning_flags = 0;
        quickstart_kind = 0;
        avionics_init();
        vp = {};
        vp.z = 1000 * FT;
        flight_model.vp = &vp;
        flight_physics = {};
        for (int i = 0; i < 3; i++) flight_physics.dcm[i][i] = 1.0;
        flight_model.climb_rate = 0;
        frame_step = 0.05;
        delta_time = static_cast<int32_t>(0.05 * 2147483647.0);
        acceleration = 1;
        userdr_set_gear_state(GEAR_UP);
        user_drone = nullptr;
    }
    void TearDown() override {
        comms_shutdown();
        flight_model.vp = nullptr;
        userdr_set_gear_state(GEAR_DOWN);
        avionics_clear_failures();
        warning_flags = 0;
        quickstart_kind = 1;
    }
    static bool queued(const char* text) {
        const comms_message* n = comms_head();
        for (int32_t i = 0; i < comms_count() && n; i++, n = n->next)
            if (std::strcmp(n->text, text) == 0) return true;
        return false;
    }
};

TEST_F(Frame, TheMasterCautionLightsOnTheFirstFailureAndAgainOnlyAfterAllHaveCleared) {
    avionics_update();
    EXPECT_EQ(warning_flags & WARN_MASTER_CAUTION, 0u);
    failure_flags[2] |= FAIL2_RADAR;
    avionics_update();
    EXPECT_NE(warning_flags & WARN_MASTER_CAUTION, 0u);
    EXPECT_NE(warning_flags & WARN_ANY_FAILURE, 0u);
    avionics_master_caution_reset(0x32);
    failure_flags[0] |= FAIL_ENGINE_FIRE;  // a second failure while the first persists
    avionics_update();
    EXPECT_EQ(warning_flags & WARN_MASTER_CAUTION, 0u) << "dark while failures persist";
    failure_flags[2] = failure_flags[0] = 0;
    avionics_update();
    EXPECT_EQ(warning_flags & (WARN_MASTER_CAUTION | WARN_ANY_FAILURE), 0u);
    failure_flags[1] |= FAIL1_ECM;
    avionics_update();
    EXPECT_NE(warning_flags & WARN_MASTER_CAUTION, 0u) << "a new failure after all cleared";
    // The eject bit of the first byte is no failure the caution counts.
    failure_flags[1] = 0;
    failure_flags[0] = FAIL_EJECT_REFUSED;
    EXPECT_FALSE(avionics_any_failure());
    failure_flags[0] = 0;
    failure_flags[4] = FAIL4_GEAR;
    EXPECT_TRUE(avionics_any_failure());
}

TEST_F(Frame, TheGroundProbeWarnsByHowSoonAndHowTheAircraftMovesAndNeverWithTheGearDown) {
    struct row {
        const char* what;
        int32_t gear;
        double height_ft, down_fps, climb_rate;
        const char* message;  // null: none
    } rows[] = {
        {"gear down, ground 3 s ahead", GEAR_DOWN, 600, 200, -200 * 60 * FT, nullptr},
        {"descending, ground 3 s ahead", GEAR_UP, 600, 200, -200 * 60 * FT, "PULL UP PULL UP"},
        {"descending, ground 10 s ahead", GEAR_UP, 2000, 200, -200 * 60 * FT, "COLLISION ALERT"},
        {"climbing, ground 3 s ahead", GEAR_UP, 600, 200, 100, "COLLISION ALERT"},
        {"level at 1000 ft", GEAR_UP, 1000, 0, 0, nullptr},
        {"descending, ground 20 s ahead", GEAR_UP, 4000, 200, -200 * 60 * FT, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        userdr_set_gear_state(r.gear);
        vp.z = static_cast<int32_t>(r.height_ft * FT);
        flight_physics.w = r.down_fps;
        flight_physics.u = 400;
        flight_model.climb_rate = static_cast<int32_t>(r.climb_rate);
        avionics_ground_collision_warning();
        EXPECT_EQ((warning_flags & WARN_GROUND_COLLISION) != 0, r.message != nullptr);
        EXPECT_EQ(queued("PULL UP PULL UP"), r.message && !std::strcmp(r.message, "PULL UP PULL UP"));
        EXPECT_EQ(queued("COLLISION ALERT"), r.message && !std::strcmp(r.message, "COLLISION ALERT"));
        avionics_ground_collision_warning();
        EXPECT_LE(comms_count(), 1) << "one node, posted again each step";
    }
}

TEST_F(Frame, AWaypointIsPassedOnlyWhenTheDistanceGrowsAgainInsideAMile) {
    waypoint route[2] = {};
    route[0].next = &route[1];
    route[0].x = 100000 * FT;
    route[0].y = 100000 * FT;
    route[1].x = 120000 * FT;
    route[1].y = 100000 * FT;
    drone d{};
    d.first_waypoint = d.current_waypoint = &route[0];
    user_drone = &d;
    auto fly = [&](double from_y_ft, double to_y_ft, double x_offset_ft) {
        for (double y = from_y_ft; y <= to_y_ft; y += 200) {
            vp.x = static_cast<int32_t>((100000 + x_offset_ft) * FT);
            vp.y = static_cast<int32_t>(y * FT);
            avionics_waypoint_passage();
        }
    };
    fly(90000, 110000, 6000);  // abeam beyond 5280 ft
    EXPECT_EQ(d.current_waypoint, &route[0]);
    fly(90000, 99900, 1000);  // closing inside the radius
    EXPECT_EQ(d.current_waypoint, &route[0]) << "still closing";
    fly(100000, 101000, 1000);  // and opening again
    EXPECT_EQ(d.current_waypoint, &route[1]);
    avionics_next_waypoint(0x31);
    EXPECT_EQ(d.current_waypoint, &route[0]) << "N wraps to the first";
    avionics_previous_waypoint(0x4031);
    EXPECT_EQ(d.current_waypoint, &route[1]) << "Shift+N wraps to the last";
    user_drone = nullptr;
    avionics_update_flight_data();
    EXPECT_EQ(avionics_steering.bearing, static_cast<binary_angle>(0xA0000000u));
    EXPECT_EQ(avionics_steering.distance, 0x802865);
    EXPECT_EQ(avionics_steering.time_to_go, 150400);
}

TEST_F(Frame, TheRadarScanTimerRunsOnGameTimeSoAccelerationScansMoreOftenPerStep) {
    radar_power = 1;
    radar_air_mode = 1;
    radar_ground_mode = 0;
    struct row {
        int32_t accel;
        int32_t scans;  // in 200 steps of 0.05 s
    } rows[] = {{1, 200 / 6}, {4, 100}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.accel);
        acceleration = r.accel;
        int32_t scans = 0;
        for (int step = 0; step < 200; step++) {
            air_radar_ran = 0;
            avionics_update();
            scans += air_radar_ran;
        }
        // The timer passes 0.25 s of game time after six steps at 1x, two at 4x.
        EXPECT_NEAR(scans, r.scans, 1);
    }
    failure_flags[2] |= FAIL2_RADAR;
    int32_t scans = 0;
    for (int step = 0; step < 20; step++) {
        air_radar_ran = 0;
        avionics_update();
        scans += air_radar_ran;
    }
    EXPECT_EQ(scans, 0) << "a failed radar does not scan";
    acceleration = 1;
    radar_power = 0;
}

TEST_F(Frame, TheQuickStartWalksTheStationsAtMostOnceRoundForItsWeapon) {
    selected_weapon = 0;
    player_stores.air_mode = 1;
    quickstart_kind = 2;
    radar_air_mode = 1;
    radar_ground_mode = 0;
    avionics_init();  // no stores loaded: neither weapon can be found
    EXPECT_EQ(radar_power, 1);
    EXPECT_EQ(radar_ground_mode, 1);
    EXPECT_NE(selected_weapon, 28);
}

}  // namespace

// The fuel the cockpit shows: the flight data page's "Fuel:" line reads the fuel word / 10, so
// the word is the fuel in tenths of a pound, never the flow (which is 0 while fuel is not burned).
TEST_F(Frame, TheCockpitsFuelFiguresAreTheAircraftsFuel) {
    struct row {
        int32_t total, internal, external, flow;
    } rows[] = {{6697, 6697, 0, 0}, {9076, 6972, 2104, 61200}, {0, 0, 0, 0}};
    for (const row& r : rows) {
        flight_model.fuel_total = r.total;
        flight_model.internal_fuel = r.internal;
        flight_model.external_fuel = r.external;
        flight_model.fuel_flow = r.flow;
        flight_model.fuel_tenths = r.total * 10;
        avionics_update_flight_data();
        const cockpit_record& c = cockpit_data;
        EXPECT_EQ(c.fuel_word / 10, r.total) << r.total;
        EXPECT_EQ(c.fuel_total_by_10, r.total / 10) << r.total;
        EXPECT_EQ(c.fuel_needle_a, r.internal) << r.total;
        EXPECT_EQ(c.fuel_needle_b, r.external) << r.total;
        EXPECT_EQ(c.fuel_flow, r.flow) << r.total;
    }
    flight_model.fuel_total = flight_model.internal_fuel = flight_model.external_fuel = 0;
    flight_model.fuel_flow = flight_model.fuel_tenths = 0;
}

// The quick start's set-up (the radar on, its weapon selected, the radar and stores pages) is the
// quick start's only: a mission flown after a visit to the Quick Start screen starts on the
// stores and the situation map with the radar off.
TEST_F(Frame, OnlyAQuickStartBeginsWithTheQuickStartsRadarAndPages) {
    struct row {
        int32_t flow, kind, left, right, radar;
    } rows[] = {
        {FLOW_QUICK_START, 1, MFD_RADAR, MFD_STORES, 1},
        {FLOW_QUICK_START, 2, MFD_RADAR, MFD_STORES, 1},
        {FLOW_TRAINING, 1, MFD_STORES, MFD_MAP, 0},
        {FLOW_SINGLE, 2, MFD_STORES, MFD_MAP, 0},
        {FLOW_CAMPAIGN, 1, MFD_STORES, MFD_MAP, 0},
    };
    game_mode = 0;
    for (const row& r : rows) {
        game_flow = r.flow;
        quickstart_kind = r.kind;
        radar_power = 0;
        avionics_init();
        EXPECT_EQ(mfd.left, r.left) << r.flow << " " << r.kind;
        EXPECT_EQ(mfd.right, r.right) << r.flow << " " << r.kind;
        EXPECT_EQ(radar_power, r.radar) << r.flow << " " << r.kind;
    }
    game_flow = FLOW_NONE;
    quickstart_kind = 0;
    radar_power = 0;
}

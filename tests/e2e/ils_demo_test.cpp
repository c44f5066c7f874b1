// Every demo theatre's ILS: its airfield and the two runway beacons read from the demo data,
// runway 27 in use for the quick start's wind, and the localiser and glide slope of an aircraft
// on the approach and climbing out over the runway.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "bench/world_scenes.h"
#include "game/avionics/ils.h"
#include "game/core/state.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

namespace {

constexpr int32_t FT = 256;

struct ils_demo : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;
    void SetUp() override {
        ASSERT_TRUE(demo_data_enter(dir.path, frames));
        trig_init();
        wind_direction = static_cast<int32_t>(270u * 11930465u);
    }
    void TearDown() override { world3d_setup_ptr = nullptr; }
};

TEST_F(ils_demo, every_theatre_has_its_airfield_with_runways_09_and_27_and_27_is_in_use) {
    const char* const names[4] = {"NEGEV FI", "HANSAN A", "CAPE ARG", "DRY LAKE"};
    for (int t = 0; t < 4; t++) {
        SCOPED_TRACE(world_scenes::THEATRES[t]);
        world_scenes::load_theatre(world_scenes::THEATRES[t]);
        ils_load_beacons();
        ASSERT_EQ(ils_get_airfield_count(), 1);
        EXPECT_EQ(ils_selected, 0);
        const ils_airfield& a = ils_airfields[0];
        EXPECT_EQ(a.beacons[0].object, ILS_BEACON_OBJECT);
        EXPECT_EQ(a.beacons[1].object, ILS_BEACON_OBJECT);
        EXPECT_EQ(a.beacons[2].object, 0);
        const runway_beacon* b = ils_get_runway_beacon();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->runway_number, 27);
        EXPECT_EQ(b->x, 520500 * FT);
        EXPECT_EQ(b->y, 532480 * FT);
        char name[16], channel[16], runway[16];
        ils_format_name(name);
        ils_format_channel(channel);
        ils_format_runway(runway);
        EXPECT_STREQ(name, names[t]);
        EXPECT_EQ(std::strlen(channel), 5u);
        EXPECT_STREQ(runway, "27");
    }
}

TEST_F(ils_demo, an_aircraft_on_the_approach_is_captured_and_one_climbing_out_sees_the_bars_move) {
    world_scenes::load_theatre("korea.wz");
    ils_load_beacons();
    const runway_beacon* b = ils_get_runway_beacon();
    ASSERT_NE(b, nullptr);
    // Four miles out east on the centre line, on the 3-degree path, flying west.
    double out = 4 * 6076.0;
    ils_aircraft a{b->x + static_cast<int32_t>(out * FT), b->y,
                   static_cast<int32_t>(out * std::tan(3 * M_PI / 180) * FT), b->heading, 0, 140};
    auto step = [](const ils_aircraft& p) {
        ils_update_localiser(p);
        ils_update_glideslope(p);
        ils_update_capture(p);
        ils_update_time_to_go(p);
        ils_update_range(p);
    };
    step(a);
    EXPECT_EQ(ils_localiser_flag + ils_glideslope_flag + ils_intercept_flag, 0) << "captured";
    EXPECT_LT(std::abs(ils_localiser_deviation), 0x1000000);
    EXPECT_LT(std::abs(ils_glideslope_deviation), 0x4000000);
    EXPECT_NEAR(ils_range, out * FT, 2);
    EXPECT_GT(ils_time_to_go, 0);
    // Below the path the glide-slope bar says fly up (positive), above it down.
    a.z /= 2;
    step(a);
    EXPECT_GT(ils_glideslope_deviation, 0);
    a.z *= 4;
    step(a);
    EXPECT_LT(ils_glideslope_deviation, 0);
    // Climbing out eastward past the beacon a mile on: the localiser is near the middle, the
    // glide slope off its stop as the aircraft climbs through the path.
    ils_aircraft climb{b->x + 6076 * FT, b->y + 20 * FT, 0, b->heading + 0x80000000u, 0x0800000, 250};
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (int32_t height = 100; height <= 1500; height += 100) {
        climb.z = height * FT;
        step(climb);
        lowest = std::min(lowest, ils_glideslope_deviation);
        highest = std::max(highest, ils_glideslope_deviation);
        EXPECT_LT(std::abs(ils_localiser_deviation), ILS_FULL_DEFLECTION / 4) << height;
    }
    EXPECT_LT(lowest, 0);
    EXPECT_GT(highest, 0);
}

}  // namespace

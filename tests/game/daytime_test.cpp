#include "game/flight/daytime.h"

#include <gtest/gtest.h>

#include "game/flight/gameloop.h"
#include "game/menus/frontend.h"
#include "library/3dvisual/view3d.h"

namespace {

constexpr int32_t at(int h, int m) {
    return h * DAY_HOUR + m * DAY_MINUTE;
}
constexpr int32_t NIGHT = 0x7FFFFFFF;
constexpr int32_t LEFT_ALONE = 0x12345678;

// Degrees as the binary angles the renderer takes.
int32_t degrees(double d) {
    return static_cast<int32_t>(d / 360.0 * 4294967296.0);
}

struct Daytime : ::testing::Test {
    void SetUp() override {
        global_time = 0;
        mission_start_time = at(12, 0);
        game_view_params.sun_heading = LEFT_ALONE;
        game_view_params.sun_pitch = LEFT_ALONE;
    }
    static int32_t heading() { return static_cast<int32_t>(game_view_params.sun_heading); }
};

}  // namespace

TEST_F(Daytime, LightAndSunThroughTheDay) {
    struct row {
        int32_t t;
        int32_t light;
        double heading, elevation;  // degrees
        bool sun_set;               // false: the sun is left where it was
    } rows[] = {
        {0, NIGHT, 0, 0, false},
        {at(4, 0), NIGHT, 0, 0, false},
        {at(5, 0), 0x60000000, 0, 0, false},
        {at(6, 0), 0x40000000, -120, 0, true},
        {at(6, 9), 0x3B333333, -120, 0, true},
        // At 6:10 the sun leaves the horizon: the heading jumps from -120 to -117.
        {at(6, 10), 0x3AAAAAAA, -120.0 * 41 / 42, 90.0 / 42, true},
        {at(8, 0), 0, -120.0 * 5 / 7, 90.0 * 2 / 7, true},
        {at(12, 0), 0, -120.0 / 7, 60, true},  // elevation capped at 60
        {at(13, 0), 0, 0, 60, true},
        {at(18, 0), 0, 120.0 * 5 / 7, 90.0 * 2 / 7, true},
        {at(19, 50), 0x3AAAAAAA, 120.0 * 41 / 42, 90.0 / 42, true},
        {at(19, 51), 0x3B333333, 120, 0, true},
        {at(20, 0), 0x40000000, 120, 0, true},
        {at(20, 1), 0x40888888, 0, 0, false},
        {at(22, 0), NIGHT, 0, 0, false},
        {DAY_END, NIGHT, 0, 0, false},
    };
    for (const row& r : rows) {
        SetUp();
        daytime_set_light(r.t);
        daytime_set_sun(r.t);
        EXPECT_EQ(game_view_params.light_level, r.light) << r.t;
        if (!r.sun_set) {
            EXPECT_EQ(game_view_params.sun_heading, static_cast<uint32_t>(LEFT_ALONE)) << r.t;
            EXPECT_EQ(game_view_params.sun_pitch, LEFT_ALONE) << r.t;
            continue;
        }
        // The angles come from 1.31 products: within a few units of the exact value.
        EXPECT_NEAR(heading(), degrees(r.heading), 4) << r.t;
        EXPECT_NEAR(game_view_params.sun_pitch, -degrees(r.elevation), 4) << r.t;
    }
}

TEST_F(Daytime, NoonSunIsCappedExactlyAtSixtyDegrees) {
    daytime_set_sun(at(12, 0));
    EXPECT_EQ(game_view_params.sun_pitch, -0x2AAAAAAB);
    EXPECT_EQ(heading(), -204522252);
}

TEST_F(Daytime, TheTimeRunsOnInWholeMinutesOfFlightTime) {
    mission_start_time = at(6, 0);
    global_time = 500;
    daytime_init();
    EXPECT_EQ(game_view_params.light_level, 0x40000000);
    EXPECT_EQ(heading(), -0x55555555);
    struct step {
        int32_t global_time;
        int32_t time_of_day;  // that of the last update
    } steps[] = {
        {500 + DAY_MINUTE - 1, at(6, 0)},           {500 + DAY_MINUTE, at(6, 1)},
        {500 + 2 * DAY_MINUTE - 1, at(6, 1)},        // not before a whole minute since the last one
        {500 + 30 * DAY_MINUTE + 7, at(6, 30) + 7},  // a long frame: the time jumps with it
        {500 + 31 * DAY_MINUTE, at(6, 30) + 7},     {500 + 2 * DAY_HOUR, at(8, 0)},
    };
    for (const step& s : steps) {
        global_time = s.global_time;
        daytime_update();
        view3d_params updated = game_view_params;
        daytime_set_light(s.time_of_day);
        daytime_set_sun(s.time_of_day);
        EXPECT_EQ(updated.light_level, game_view_params.light_level) << s.global_time;
        EXPECT_EQ(updated.sun_heading, game_view_params.sun_heading) << s.global_time;
        EXPECT_EQ(updated.sun_pitch, game_view_params.sun_pitch) << s.global_time;
    }
    EXPECT_EQ(game_view_params.light_level, 0);
}

TEST_F(Daytime, ALateFlightStopsAtMidnight) {
    mission_start_time = at(23, 30);
    daytime_init();
    for (global_time = 0; global_time <= 2 * DAY_HOUR; global_time += DAY_MINUTE) {
        daytime_update();
        EXPECT_EQ(game_view_params.light_level, NIGHT) << global_time;
    }
    EXPECT_EQ(game_view_params.sun_heading, static_cast<uint32_t>(LEFT_ALONE));
    // A clock far beyond the day, or a time of day far before it, does not wrap either.
    mission_start_time = INT32_MAX - 10;
    global_time = 1000000000;
    daytime_update();
    EXPECT_EQ(game_view_params.light_level, NIGHT);
    mission_start_time = INT32_MIN;
    global_time = 0;
    daytime_init();
    global_time = DAY_MINUTE;
    daytime_update();
    EXPECT_EQ(game_view_params.light_level, NIGHT);
}

// The cockpit instruments: the needle tables and where the needles stand, the drums and tapes
// read off their strips, the lamps' redraw rule, the AOA indexer, the stall horn, the low-altitude
// lamp, the time-acceleration indicator and what is drawn outside the cockpit view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/comms.h"
#include "game/avionics/ils.h"
#include "game/avionics/instruments.h"
#include "game/avionics/views.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "support/expect_fatal.h"
#include "support/graphics_fixture.h"

namespace {

// Heights and climb rates in cockpit_data are set in 1/256 foot, so 1250 ft is written as 1250 *
// FT = 320000.
constexpr int32_t FT = 256;

// A full turn is 2^32, so 90 degrees becomes 0x40000000. Rounding goes through 64 bits because 350
// degrees does not fit a signed 32-bit value; the narrowing then wraps negative angles round the
// turn.
binary_angle deg(double d) {
    return static_cast<binary_angle>(static_cast<int64_t>(std::llround(d * 4294967296.0 / 360.0)));
}
// Clockwise degrees from 12 o'clock, 0..360, of a table entry or a negated view heading.
double clockwise(uint32_t a) {
    return a * (360.0 / 4294967296.0);
}

// The panorama and the pictures the instruments draw, all owned by the fixture.
struct Instruments : GraphicsTest {
    screen* pano = nullptr;
    // Pointers into these buffers are kept by cockpit_dials and cockpit_lamps. Growing the outer
    // vector moves the inner ones without moving their bytes, so pictures handed out earlier stay
    // where they were.
    std::vector<std::vector<uint8_t>> pictures;
    screen* was = nullptr;

    void SetUp() override {
        GraphicsTest::SetUp();
        trig_init();
        pano = screen_create(COCKPIT_PANORAMA_WIDTH, COCKPIT_PANORAMA_HEIGHT);
        ASSERT_NE(pano, nullptr);
        cockpit_panorama = pano;
        // Dials and lamps start out zeroed, so a test fills in just those whose pixels it reads.
        cockpit_dials = {};
        std::memset(cockpit_lamps, 0, sizeof cockpit_lamps);
        cockpit_data = {};
        warning_flags = 0;
        std::memset(failure_flags, 0, sizeof failure_flags);
        emitter_flags = 0;
        view_mode = 0;
        acceleration = 1;
        global_time = 100000;
        user_drone = nullptr;
        comms_init();
        instruments_init();
        // Read after the set-up has finished, so it is the screen that a draw has to leave
        // selected.
        was = screen_current();
    }
    void TearDown() override {
        comms_shutdown();
        // The global is cleared before the screen it points to is destroyed.
        cockpit_panorama = nullptr;
        screen_destroy(pano);
        user_drone = nullptr;
        view_mode = VIEW_NONE;
        GraphicsTest::TearDown();
    }

    uint8_t* picture(int32_t w, int32_t h, uint8_t fill) {
        pictures.emplace_back(static_cast<size_t>(w) * h, fill);
        return pictures.back().data();
    }
    // A strip one pixel wide whose row r holds the colour r + 1, so the drawn window tells
    // which strip row stands at its top.
    cockpit_dial strip(int32_t x, int32_t y, int32_t rows) {
        // A colour is one byte, so on strips longer than 255 rows the values wrap: row 225 holds
        // 226, but row 263 holds 264 - 256 = 8. Colour 0 first comes up at row 255.
        uint8_t* p = picture(1, rows, 0);
        for (int32_t r = 0; r < rows; r++) p[r] = static_cast<uint8_t>(r + 1);
        return {x, y, 1, rows, p};
    }
    void lamp(int32_t n, int32_t x, int32_t y, uint8_t dark, uint8_t lit) {
        // The parameters run dark then lit, while the structure takes the lit picture first.
        // Swapping either order would turn every lamp expectation round.
        cockpit_lamps[n] = {x, y, 4, 3, picture(4, 3, lit), picture(4, 3, dark), 0};
    }
    uint8_t at(int32_t x, int32_t y) const {
        return pano->pixels[static_cast<size_t>(y) * COCKPIT_PANORAMA_WIDTH + x];
    }
    void draw() { avionics_draw_instruments(); }
};

TEST(NeedleTables, EveryEntryOfThePanelsTablesAndTheDialsHeadings) {
    // This test does not use the fixture, so it has to fill the tables itself before reading them.
    instruments_init();
    // Headings are negated by unsigned subtraction, which wraps round the full turn: the fuel
    // needle at 0 has a heading of 127 degrees and so reads 360 - 127 = 233 clockwise. The
    // altimeter at 1250 ft is 250 ft past a whole thousand, a quarter of its turn, hence 90.
    struct row {
        const char* what;
        uint32_t angle;
        double degrees;
    } rows[] = {
        {"rpm 0", rpm_needle_table[0], 0},
        {"rpm 59", rpm_needle_table[59], 119},
        {"rpm 60", rpm_needle_table[60], 120},
        {"rpm 99", rpm_needle_table[99], 120 + 199.0 * 39 / 40},
        {"rpm 100", rpm_needle_table[100], 320},
        {"airspeed 99", airspeed_needle_table[99], 44},
        {"airspeed 100", airspeed_needle_table[100], 45},
        {"airspeed 199", airspeed_needle_table[199], 135},
        {"airspeed 299", airspeed_needle_table[299], 188},
        {"airspeed 399", airspeed_needle_table[399], 230},
        {"airspeed 849", airspeed_needle_table[849], 349},
        {"airspeed 850", airspeed_needle_table[850], 350},
        // The turbine temperature's needle, drawn with the negated heading: clockwise angles.
        {"ftit 0", 0u - instruments_ftit_heading(0), 90},
        {"ftit 699", 0u - instruments_ftit_heading(699), 200},
        {"ftit 899", 0u - instruments_ftit_heading(899), 325},
        {"ftit 900", 0u - instruments_ftit_heading(900), 338.5},
        {"ftit 1099", 0u - instruments_ftit_heading(1099), 33.5},
        {"ftit 1100", 0u - instruments_ftit_heading(1100), 40},
        {"fuel 0", 0u - instruments_fuel_heading(0), 360 - 127},
        {"fuel 7500", 0u - instruments_fuel_heading(7500), 127},
        {"nozzle 0", 0u - instruments_nozzle_heading(0), 30},
        {"nozzle 100", 0u - instruments_nozzle_heading(100), 325},
        {"altimeter 250 ft", 0u - instruments_altimeter_heading(1250 * FT), 90},
    };
    // The comparison does not wrap at 360, so an entry meant to be 0 must not fall a shade below
    // it, where it would read as almost 360.
    for (const row& r : rows) EXPECT_NEAR(clockwise(r.angle), r.degrees, 0.05) << r.what;
    // The products need 64 bits: a 32-bit product of 59 and 0x549F49F4 would wrap.
    EXPECT_EQ(rpm_needle_table[59], 0x549F49F4u);
    // The subtraction is meant to wrap: 119 degrees less 130 is -11, which as an unsigned angle is
    // 0xF82D82D7, or 349 degrees, the value listed for this entry above.
    EXPECT_EQ(airspeed_needle_table[849], 0x549F49F4u - 0x5C71C71Du);
    // The entry is 899 * 55 / 199 - 125 = 123.47 degrees, while the negated heading above reads
    // 33.5, so a quarter turn lies between this table and the dial. The product needs the 64-bit
    // operand, being far beyond 2^32.
    EXPECT_EQ(ftit_needle_table[1099], static_cast<uint32_t>(uint64_t{899} * 0x271C71C8 / 199) -
                                           0x58E38E39u);
    // Out-of-range values stand at the tables' ends.
    EXPECT_EQ(instruments_rpm_heading(140), instruments_rpm_heading(100));
    EXPECT_EQ(instruments_airspeed_heading(-5), instruments_airspeed_heading(0));
    // The needle goes round once every thousand feet, so an unlimited -300 ft would point where
    // 700 ft does, at 252 degrees. It has to rest at zero instead.
    EXPECT_EQ(instruments_altimeter_heading(-300 * FT), instruments_altimeter_heading(0));
}

TEST_F(Instruments, TheRpmNeedleAtFullPowerStands320DegreesClockwise) {
    // The face is 41 pixels square from (100, 100), which puts its centre on pixel (120, 120). Its
    // colour 5 differs from the needle's 0xF1, so the two can be told apart. The panorama is not
    // cleared between the two readings, so the face must also paint over the first needle.
    cockpit_dials.rpm_dial = {100, 100, 41, 41, picture(41, 41, 5)};
    for (int32_t rpm : {0, 100}) {
        cockpit_data.engine_rpm = rpm;
        draw();
        // The mean direction of the needle's pixels from the dial's centre.
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 100; y < 141; y++)
            for (int x = 100; x < 141; x++)
                if (at(x, y) == 0xF1) sx += x - 120, sy += 120 - y, n++;
        // With too few needle pixels the mean direction would mean nothing, so the test stops
        // here.
        ASSERT_GT(n, 5) << rpm;
        // The arguments are x then y, the reverse of the usual order, which measures clockwise
        // from straight up. Adding 360 before the remainder brings a needle left of vertical into
        // range: -40 becomes 320.
        double cw = std::fmod(std::atan2(sx, sy) * 180 / M_PI + 360, 360);
        EXPECT_NEAR(cw, rpm == 100 ? 320 : 0, 4) << rpm;
    }
    EXPECT_EQ(screen_current(), was) << "the previous screen comes back";
}

TEST_F(Instruments, TheIlsBarsStandByTheDeviationAndParkAtTheirStopsWithoutGuidance) {
    // A see-through bezel of 70 x 70 over the ball; the bars are the only 0xF1 pixels.
    cockpit_dials.hoz_bezel = {200, 200, 70, 70, picture(70, 70, 0)};
    static viewpoint level{};
    level.m = {{FIX_ONE, 0, 0, 0, FIX_ONE, 0, 0, 0, FIX_ONE}};
    // The fixture does not look after flight_model.vp, so this test saves it and puts it back at
    // the end.
    viewpoint* saved = flight_model.vp;
    flight_model.vp = &level;
    // The column of the upright bar and the row of the level one.
    auto bars = [&](int* column, int* row) {
        *column = *row = -1;
        // The upright bar adds its whole length to its own column, while the level bar adds just
        // its thickness to each column it crosses, so the fullest column is the upright bar's;
        // rows work the same way. The strict comparison keeps the first of equals, giving the left
        // or top edge of a thick bar. With no bar found the -1 fails the lower limits.
        int best_c = 0, best_r = 0;
        for (int x = 200; x < 270; x++) {
            int n = 0;
            for (int y = 200; y < 270; y++) n += at(x, y) == 0xF1;
            if (n > best_c) best_c = n, *column = x - 200;
        }
        for (int y = 200; y < 270; y++) {
            int n = 0;
            for (int x = 200; x < 270; x++) n += at(x, y) == 0xF1;
            if (n > best_r) best_r = n, *row = y - 200;
        }
    };
    // Half of the 70-pixel bezel is 35, and 0.8 of that is 28, so the stops lie near 35 - 28 = 7
    // and 35 + 28 = 63. The ranges leave room for the bars' thickness. A set flag sends its bar to
    // a stop even though the deviation is 0, which would otherwise centre it.
    struct row {
        int32_t localiser, glideslope, loc_flag, gs_flag;
        int column_min, column_max, row_min, row_max;
    } rows[] = {
        {0, 0, 0, 0, 33, 36, 33, 37},                       // centred
        {0x7FFFFFFF, 0, 0, 0, 60, 63, 33, 37},              // full right: 0.8 of the half width
        {-0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 6, 9, 6, 9},        // full left, fly up
        {0, 0, 1, 1, 6, 9, 60, 64},                         // no guidance: both at their stops
    };
    for (const row& r : rows) {
        cockpit_data.ils_localiser = r.localiser;
        cockpit_data.ils_glideslope = r.glideslope;
        ils_localiser_flag = r.loc_flag;
        ils_glideslope_flag = r.gs_flag;
        // screen_clear works on the selected screen, so the panorama is selected just for wiping
        // off the previous row's bars.
        screen_select(pano);
        screen_clear(0);
        screen_select(was);
        draw();
        int column = 0, row_at = 0;
        bars(&column, &row_at);
        EXPECT_GE(column, r.column_min) << r.localiser << " " << r.loc_flag;
        EXPECT_LE(column, r.column_max) << r.localiser << " " << r.loc_flag;
        EXPECT_GE(row_at, r.row_min) << r.glideslope << " " << r.gs_flag;
        EXPECT_LE(row_at, r.row_max) << r.glideslope << " " << r.gs_flag;
    }
    // SetUp does not reset these two flags, so a value left here would reach later tests.
    ils_localiser_flag = ils_glideslope_flag = 0;
    flight_model.vp = saved;
}

TEST_F(Instruments, DrumsRollAndStepFromTheirStrips) {
    // Altimeter and airspeed strips have 7 rows a digit, the fuel strip 11. Each is eleven digits
    // long, one more than ten, so a window that starts part way through the 9 still has rows below
    // it.
    cockpit_dials.alt_digits = strip(200, 50, 77);
    cockpit_dials.air_digits = strip(300, 50, 77);
    cockpit_dials.fuel_digits = strip(400, 50, 121);
    // A drum rolls with its lower neighbour when that one is on 9. At 19950 ft the hundreds stand
    // at 9.5, row 63 + 3; the thousands digit 9 rolls with them, also 63 + 3; the ten thousands
    // digit 1 rolls too, 7 + 3. At ratio 0.45 the right drum, the tenths, is half past 4, row 28 +
    // 3, and the left one stays at 0.
    struct row {
        const char* what;
        int32_t altitude_ft;
        double ratio;
        int32_t fuel;
        int32_t alt_rows[3];  // hundreds, thousands, ten thousands: strip rows at the top
        int32_t air_rows[2];  // right, left
    } rows[] = {
        // 999 ft: the hundreds drum shows 9 rolled most of the way, the thousands rolls with it.
        {"999 ft, 0.99", 999, 0.99, 12345, {63 + 6, 6, 0}, {63 + 6, 6}},
        {"1000 ft, 1.00", 1000, 1.00, 12345, {0, 7, 0}, {0, 7}},
        {"19950 ft, 0.45", 19950, 0.45, 0, {63 + 3, 63 + 3, 7 + 3}, {28 + 3, 0}},
        {"below sea level", -40, 0.0, -50, {0, 0, 0}, {0, 0}},
    };
    for (const row& r : rows) {
        cockpit_data.altitude = r.altitude_ft * FT;
        cockpit_data.speed_ratio = r.ratio;
        cockpit_data.fuel_total_by_10 = r.fuel;
        draw();
        // Each further drum stands 6 pixels to the left, and strip row r has colour r + 1, hence
        // the 1 added to the expected row.
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(at(200 - 6 * k, 50), r.alt_rows[k] + 1) << r.what << " altimeter drum " << k;
        for (int k = 0; k < 2; k++)
            EXPECT_EQ(at(300 - 6 * k, 50), r.air_rows[k] + 1) << r.what << " airspeed drum " << k;
        // The totaliser steps whole digits; its thousands drum shows 22 rows from 6 higher.
        int32_t v = std::max(0, r.fuel);
        // Dividing by ten moves on to the next digit, 11 pixels further left. Negative fuel is
        // held at 0 and so shows five zeros.
        for (int k = 0; k < 5; k++, v /= 10) {
            int32_t digit = v % 10;
            if (k == 2) {
                // The wider window starts 6 rows before its digit, modulo the 110 rows of ten
                // digits. For digit 3 it starts at row 33 - 6 = 27; for digit 0 it starts at row
                // 104 and runs on through the start of the strip to row 15.
                EXPECT_EQ(at(400 - 22, 44), (digit * 11 - 6 + 110) % 110 + 1) << r.what;
                EXPECT_EQ(at(400 - 22, 44 + 21), (digit * 11 + 15) % 110 + 1) << r.what;
            } else {
                EXPECT_EQ(at(400 - 11 * k, 50), digit * 11 + 1) << r.what << " fuel drum " << k;
            }
        }
    }
}

TEST_F(Instruments, TapesStopAtTheEndsOfTheirStrips) {
    // Zero climb stands at row 105 and each 1000 ft moves the tape 20 rows. 6000 would give 105 -
    // 120 = -15, held at 0, while -6000 gives 225, where faster descents stay. The function takes
    // whole feet, unlike cockpit_data.climb_rate.
    struct row {
        int32_t climb;
        int32_t vvi_row;
    } vvi[] = {{0, 105}, {1000, 85}, {-1000, 125}, {6000, 0}, {9000, 0}, {-6000, 225}, {-20000, 225}};
    for (const auto& r : vvi) EXPECT_EQ(instruments_vvi_row(r.climb, 300), r.vvi_row) << r.climb;
    // A short strip still keeps the window inside it.
    EXPECT_EQ(instruments_vvi_row(-6000, 100), 61);
    // Three rows a degree from row 95: 10 degrees gives 95 - 30 = 65. 32.25 degrees would pass the
    // top and is held at 0; -5.25 gives 110.75, cut to 110, the lower stop.
    struct arow {
        double aoa;
        int32_t row;
    } aoa[] = {{0, 95}, {10, 65}, {32.25, 0}, {40, 0}, {-5.25, 110}, {-30, 110}};
    for (const auto& r : aoa) EXPECT_EQ(instruments_aoa_row(deg(r.aoa), 300), r.row) << r.aoa;

    cockpit_dials.vvi = strip(500, 100, 300);
    cockpit_data.climb_rate = 20000 * FT;
    draw();
    EXPECT_EQ(at(500, 100), 1) << "the top of the strip at the climb stop";
    EXPECT_EQ(at(500, 100 + 19), 0xF0) << "the index line";
    cockpit_data.climb_rate = -20000 * FT;
    draw();
    EXPECT_EQ(at(500, 100), 226);
    // The window's last row shows strip row 263, whose colour 264 wraps to 8, so the expected
    // value is narrowed in the same way.
    EXPECT_EQ(at(500, 138), static_cast<uint8_t>(226 + 38)) << "the window's last row is the strip's";
}

TEST_F(Instruments, ALampIsDrawnOnlyWhenItsStateChanges) {
    lamp(LAMP_FIRE, 50, 50, 3, 4);
    draw();
    // The counter is compared by difference, so redraws counted before this point do not matter.
    int32_t draws = instruments_lamp_draws();
    EXPECT_EQ(at(50, 50), 0) << "dark at the start: nothing drawn";
    failure_flags[0] = FAIL_ENGINE_FIRE;
    draw();
    EXPECT_EQ(at(50, 50), 4);
    EXPECT_EQ(instruments_lamp_draws(), draws + 1);
    // Two failure bits share this lamp. Adding the second one changes the flags but not the lamp,
    // so the count must stay the same.
    failure_flags[0] = FAIL_ENGINE_FIRE | FAIL_ENGINE;
    draw();
    draw();
    EXPECT_EQ(instruments_lamp_draws(), draws + 1) << "still lit: not drawn again";
    failure_flags[0] = FAIL_ENGINE;
    draw();
    EXPECT_EQ(at(50, 50), 4);
    failure_flags[0] = 0;
    draw();
    EXPECT_EQ(at(50, 50), 3) << "dark again when both bits clear";
    EXPECT_EQ(instruments_lamp_draws(), draws + 2);
}

TEST_F(Instruments, TheAoaIndexerLightsOneLampAndPostsItsMessage) {
    lamp(LAMP_AOA_LOW, 10, 10, 1, 2);
    lamp(LAMP_AOA_OK, 20, 10, 1, 2);
    lamp(LAMP_AOA_HIGH, 30, 10, 1, 2);
    // The limits lie at 9 degrees, which still lights the low lamp, and between 17 and 17.5, above
    // which nothing lights. With the gear up no lamp lights even at 13. The rows run on without a
    // reset, so each one also checks that the previous lamp and message go away.
    struct row {
        bool gear;
        double aoa;
        int32_t lamp;
        const char* text;
    } rows[] = {
        {true, 10, LAMP_AOA_LOW, "AOA TOO LOW"}, {true, 13, LAMP_AOA_OK, "AOA OK"},
        {true, 16, LAMP_AOA_HIGH, "AOA TOO HIGH"}, {true, 17, LAMP_AOA_HIGH, "AOA TOO HIGH"},
        {true, 17.5, 0, nullptr},               {true, 9, LAMP_AOA_LOW, "AOA TOO LOW"},
        {true, 8.9, 0, nullptr},                {false, 13, 0, nullptr},
        {true, 14.25, LAMP_AOA_OK, "AOA OK"},
    };
    for (const row& r : rows) {
        cockpit_data.gear_down[0] = r.gear;
        cockpit_data.angle_of_attack = deg(r.aoa);
        draw();
        EXPECT_EQ(instruments_aoa_lamp(), r.lamp) << r.aoa;
        // Compared with the lit colour because an unlit lamp may be either 1, drawn dark, or 0,
        // not yet drawn.
        for (int32_t n : {LAMP_AOA_LOW, LAMP_AOA_OK, LAMP_AOA_HIGH})
            EXPECT_EQ(at(cockpit_lamps[n].x, 10) == 2, n == r.lamp) << r.aoa << " lamp " << n;
        // Each change must replace the standing message, so there may never be two persistent ones
        // in the list.
        int persistent = 0;
        const char* text = nullptr;
        for (const comms_message* m = comms_head(); m; m = m->next)
            if (m->persistent) persistent++, text = m->text;
        EXPECT_EQ(persistent, r.text ? 1 : 0) << r.aoa;
        if (r.text && text) {
            EXPECT_STREQ(text, r.text);
        }
    }
}

// Three separate causes are tried on both sides of their limits: gear down at high angle of
// attack, slow and descending; very slow while more than 5 ft up; and a speed of 100 or less with
// the nose at least 45 degrees up or down. deg(45) is exactly 0x20000000, so that row lands right
// on the limit.
TEST(StallHorn, SoundsForTheThreeConditions) {
    struct row {
        double aoa;
        bool gear;
        int32_t speed, climb, height_ft;
        double pitch;
        bool stall;
    } rows[] = {
        {16, true, 110, -100, 500, 0, true},   {16, false, 110, -100, 500, 0, false},
        {16, true, 125, -100, 500, 0, false},  {16, true, 110, 100, 500, 0, false},
        {14, true, 110, -100, 0, 0, false},    {5, false, 95, 0, 6, 0, true},
        {5, false, 95, 0, 5, 0, false},        {5, false, 100, 0, 500, 45, true},
        {5, false, 100, 0, 500, -45.5, true},  {5, false, 101, 0, 500, 45, false},
        {5, false, 100, 0, 500, 44.9, false},
    };
    for (const row& r : rows) {
        // Cleared for each row, so no value from the row before can sound the horn.
        cockpit_data = {};
        cockpit_data.angle_of_attack = deg(r.aoa);
        cockpit_data.gear_down[0] = r.gear;
        cockpit_data.indicated_speed = r.speed;
        cockpit_data.climb_rate = r.climb * FT;
        cockpit_data.height_above_ground = r.height_ft * FT;
        cockpit_data.pitch = deg(r.pitch);
        EXPECT_EQ(instruments_stall_condition(), r.stall)
            << r.aoa << " " << r.speed << " " << r.height_ft << " " << r.pitch;
    }
    cockpit_data = {};
}

TEST_F(Instruments, TheLowAltitudeLampsThresholdFollowsTheWaypoint) {
    lamp(LAMP_ALT_LOW, 60, 60, 1, 2);
    static drone d{};
    static waypoint w{};
    d.current_waypoint = &w;
    // Without a waypoint 99 ft lights the lamp and 150 does not. A waypoint at 200 ft leaves that
    // as it is, but from 201 ft the limit rises: 199 ft is then already too low.
    struct row {
        bool with_waypoint;
        int32_t waypoint_ft, height_ft;
        bool lit;
    } rows[] = {
        {false, 0, 99, true},   {false, 0, 150, false}, {true, 300, 150, true},
        {true, 300, 250, false}, {true, 200, 150, false}, {true, 201, 199, true},
    };
    for (const row& r : rows) {
        user_drone = r.with_waypoint ? &d : nullptr;
        w.height = r.waypoint_ft * FT;
        cockpit_data.height_above_ground = r.height_ft * FT;
        draw();
        EXPECT_EQ((warning_flags & WARN_LOW_ALTITUDE) != 0, r.lit) << r.waypoint_ft << " " << r.height_ft;
        // The first row lights the lamp, so every later unlit row follows a real change and finds
        // the dark picture, colour 1, rather than the untouched 0.
        EXPECT_EQ(at(60, 60), r.lit ? 2 : 1);
    }
    user_drone = nullptr;
}

TEST_F(Instruments, TheTimeAccelerationIndicatorShowsInEveryViewAndNothingElseOutsideTheCockpit) {
    screen* main = screen_create(640, 480);
    // The indicator goes to the selected screen while the panel goes to the panorama, which lets
    // the two be checked separately.
    screen_select(main);
    screen_clear(0x09090909);
    auto shown_at = [&](int x, int y) { return main->pixels[static_cast<size_t>(y) * 640 + x]; };
    acceleration = 1;
    draw();
    EXPECT_EQ(shown_at(14, 14), 9) << "no indicator at 1";
    acceleration = 16;
    draw();
    EXPECT_EQ(shown_at(14, 14), 0) << "the black box";
    EXPECT_EQ(shown_at(15, 15), 1) << "the box inside it";
    // "x16" in colour 0 from (16, 16): three glyphs' worth of ink.
    int ink = 0;
    for (int y = 16; y < 25; y++)
        for (int x = 16; x < 34; x++) ink += shown_at(x, y) == 0;
    EXPECT_GT(ink, 12);

    // Outside the cockpit the panel is left alone; the indicator still shows.
    cockpit_dials.vvi = strip(500, 100, 300);
    screen_clear(0x09090909);
    view_mode = 2;
    draw();
    EXPECT_EQ(at(500, 100), 0);
    EXPECT_EQ(shown_at(14, 14), 0);
    view_mode = 13;
    EXPECT_FATAL(draw(), "Unknown view mode.");
    // The main screen must not be the selected one when it is destroyed, so the old one is
    // selected first.
    view_mode = 0;
    screen_select(was);
    screen_destroy(main);
}

}  // namespace

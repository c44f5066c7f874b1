// The head-up display: its mode table, damage, colours, the heading scale and pitch ladder, the
// flight path marker's limits and the texts of its flight symbols, drawn onto a cockpit window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/hud.h"
#include "game/core/state.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "support/expect_fatal.h"

namespace {

constexpr binary_angle DEG = 0xB60B61;  // one degree, near enough for placing
binary_angle deg(double d) {
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.7111));
}

std::string joined(const hud_pieces& p) {
    std::string s;
    for (int32_t i = 0; i < p.count; i++) s += p.piece[i];
    return s;
}

// A 640 x 480 display with the cockpit at rest over an aircraft flying at (heading, pitch, roll).
struct HudWindow : testing::Test {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480, 0);
    screen* s = nullptr;
    screen* was = nullptr;
    void SetUp() override {
        trig_init();
        s = screen_create_on(640, 480, 0, pixels.data());
        was = screen_current();
        screen_select(s);
        vcockpit = {};
        vcockpit.centre_y = -117;
        vcockpit.hud_x = 320;
        cockpit_data = {};
        hud_colour = HUD_COLOUR_DAY;
        hud_mode = HUD_NAV;
        fly(0, 0, 0);
    }
    void TearDown() override {
        screen_select(was);
        screen_destroy(s);
        cockpit_data = {};
        hud_mode = HUD_NAV;
    }
    static void fly(binary_angle heading, binary_angle pitch, binary_angle roll) {
        cockpit_data.heading = heading;
        cockpit_data.pitch = pitch;
        cockpit_data.roll = roll;
        matrix3 aircraft, look;
        matrix_from_angles(heading, pitch, roll, aircraft);
        vcockpit_scroll_to_angles(0, 0, &vcockpit.eye_heading, &vcockpit.eye_pitch);
        matrix_from_angles(vcockpit.eye_heading, vcockpit.eye_pitch, 0, look);
        matrix_multiply(look, aircraft, vcockpit.eye.m);
        hud_set_window_cockpit();
    }
    uint8_t at(int32_t hx, int32_t hy) const {
        int32_t sx, sy;
        view2d_window_to_screen(hx, hy, &sx, &sy);
        if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) return 0;
        return pixels[static_cast<size_t>(sy) * 640 + sx];
    }
    // The HUD's colour at or next to a HUD point.
    bool lit_near(int32_t hx, int32_t hy) const {
        int32_t sx, sy;
        view2d_window_to_screen(hx, hy, &sx, &sy);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int x = sx + dx, y = sy + dy;
                if (x >= 0 && y >= 0 && x < 640 && y < 480 &&
                    pixels[static_cast<size_t>(y) * 640 + x] == hud_colour)
                    return true;
            }
        return false;
    }
    int lit_count() const {
        int n = 0;
        for (uint8_t p : pixels) n += p == hud_colour;
        return n;
    }
};

}  // namespace

TEST(HudModes, TheTableChoosesByGearWeaponRadarLoftAndTarget) {
    struct row {
        int32_t gear, weapon, air, ground, loft, target;
        int32_t mode;
        const char* label;
        int32_t clears_loft;
    } rows[] = {
        {GEAR_UP, 0, 0, 0, 0, 0, HUD_NAV, "NAV", 0},
        {GEAR_UP, 12, 0, 0, 0, 0, HUD_NAV, "NAV", 0},
        {GEAR_UP, 42, 0, 0, 0, 0, HUD_NAV, "NAV", 0},
        // Gear lowering or down: ILS whatever the weapon; raising does not.
        {GEAR_LOWERING, 23, 1, 0, 0, 1, HUD_ILS, "ILS", 0},
        {GEAR_DOWN, 30, 0, 1, 1, 1, HUD_ILS, "ILS", 0},
        {GEAR_RAISING, 23, 1, 0, 0, 0, HUD_SRM, "SRM", 0},
        // Guns: air radar mode alone gives the lead-computing sight, else strafing.
        {GEAR_UP, 21, 1, 0, 0, 0, HUD_EEGS, "EEGS AUTO", 0},
        {GEAR_UP, 22, 0, 1, 0, 0, HUD_STRF, "STRF", 0},
        {GEAR_UP, 21, 0, 0, 0, 0, HUD_STRF, "STRF", 0},
        {GEAR_UP, 25, 1, 0, 0, 0, HUD_STRF, "RCKT", 0},
        {GEAR_UP, 26, 0, 1, 0, 1, HUD_STRF, "RCKT", 0},
        // Bombs: loft with a target lofts; without the target CCIP and the loft switch drops.
        {GEAR_UP, 30, 0, 1, 1, 1, HUD_LOFT, "LOFT", 0},
        {GEAR_UP, 33, 0, 1, 1, 0, HUD_CCIP, "CCIP", 1},
        {GEAR_UP, 35, 0, 1, 0, 1, HUD_CCIP, "LAY", 1},
        {GEAR_UP, 29, 0, 1, 0, 1, HUD_CCIP, "CCIP", 0},
        {GEAR_UP, 39, 0, 1, 1, 1, HUD_CCIP, "LAY", 0},
        {GEAR_UP, 40, 0, 1, 0, 0, HUD_CCIP, "CCIP", 0},
        {GEAR_UP, 36, 0, 1, 0, 0, HUD_CCIP, "CCIP", 0},
        {GEAR_UP, 38, 0, 1, 0, 1, HUD_EO, "EO", 0},
        {GEAR_UP, 23, 1, 0, 0, 0, HUD_SRM, "SRM", 0},
        {GEAR_UP, 24, 1, 0, 0, 1, HUD_MRM, "MRM", 0},
        {GEAR_UP, 27, 0, 1, 0, 0, HUD_EO, "EO", 0},
        {GEAR_UP, 28, 0, 1, 0, 1, HUD_EO, "EO", 0},
        {GEAR_UP, 41, 0, 1, 0, 1, HUD_ARM, "ARM", 0},
    };
    for (const row& r : rows) {
        hud_mode_choice c = hud_choose_mode({r.gear, r.weapon, r.air, r.ground, r.loft, r.target});
        EXPECT_EQ(c.mode, r.mode) << "weapon " << r.weapon << " gear " << r.gear;
        EXPECT_EQ(c.clear_loft, r.clears_loft) << "weapon " << r.weapon;
        EXPECT_STREQ(hud_mode_label(c.mode, r.weapon, r.target, 1), r.label) << "weapon " << r.weapon;
    }
    EXPECT_STREQ(hud_mode_label(HUD_EEGS, 21, 0, 0), "EEGS MAN");
    EXPECT_NE(fatal_text_of([] { hud_mode_label(13, 0, 0, 1); }).find("Unknown HUD mode."),
              std::string::npos);
}

TEST(HudModes, TheFrameReadsTheStateAndDropsTheLoftWithTheTarget) {
    hud_init();
    EXPECT_EQ(hud_get_gun_auto(), 1) << "the gun sight starts in AUTO";
    int32_t saved_weapon = selected_weapon, saved_gear = userdr_gear_state;
    userdr_gear_state = GEAR_UP;
    selected_weapon = 31;
    designated_target = {};
    hud_set_loft(1);
    designated_target.kind = TARGET_POINT;
    hud_select_mode();
    EXPECT_EQ(hud_mode, HUD_LOFT);
    EXPECT_EQ(hud_get_loft(), 1);
    designated_target = {};
    hud_select_mode();
    EXPECT_EQ(hud_mode, HUD_CCIP);
    EXPECT_EQ(hud_get_loft(), 0);
    selected_weapon = saved_weapon;
    userdr_gear_state = saved_gear;
}

TEST(HudDamage, AFailedHudGoesDarkOrFlickersForTheRestOfTheFlight) {
    int dark = 0, flickering = 0;
    const int flights = 1000;
    for (int i = 0; i < flights; i++) {
        lib_srand(static_cast<uint32_t>(i) * 7919u + 1u);
        hud_init();
        avionics_clear_failures();
        global_time = 0;
        failure_flags[3] |= FAIL3_HUD;
        hud_update_damage();
        int32_t first = hud_damage.state;
        ASSERT_NE(first, 0);
        // Decided once: the state stays while the bit stays.
        for (int step = 0; step < 5; step++) {
            global_time += 500;
            hud_update_damage();
        }
        ASSERT_EQ(hud_damage.state, first);
        (first == 1 ? dark : flickering)++;
    }
    EXPECT_NEAR(dark * 100.0 / flights, 60, 5);
    EXPECT_NEAR(flickering * 100.0 / flights, 40, 5);
    avionics_clear_failures();
    global_time = 0;
}

TEST(HudDamage, AFlickeringHudTogglesWithinItsTimesAndTheFlirDecidesAlone) {
    lib_srand(3);
    hud_init();
    avionics_clear_failures();
    global_time = 0;
    hud_damage = {2, 1, 0};
    std::vector<int32_t> toggles;
    for (global_time = 0; global_time < 20000; global_time += 10) {
        int32_t before = hud_damage.phase;
        hud_update_damage();
        if (hud_damage.phase != before) toggles.push_back(global_time);
    }
    ASSERT_GT(toggles.size(), 10u);
    for (size_t i = 1; i < toggles.size(); i++) {
        EXPECT_GE(toggles[i] - toggles[i - 1], 400);
        EXPECT_LT(toggles[i] - toggles[i - 1], 1210);
    }
    failure_flags[3] |= FAIL3_HUD_FLIR;
    hud_update_damage();
    EXPECT_NE(hud_flir_damage.state, 0);
    EXPECT_EQ(hud_damage.state, 2) << "the FLIR's failure leaves the HUD's own state";
    avionics_clear_failures();
    global_time = 0;
}

TEST(HudDamage, AnElectricFailureUpsetsTheHudOnlyInItsFirstTenSecondsAndAfterTenMinutes) {
    struct row {
        int32_t since;
        bool upset;
    } rows[] = {{0, true}, {1999, true}, {2000, false}, {60000, false}, {120000, false},
                {120001, true}};
    for (const row& r : rows) {
        lib_srand(5);
        hud_init();
        avionics_clear_failures();
        failure_flags[0] |= FAIL_ELECTRIC;
        electric_fail_time[0] = 1000;
        global_time = 1000 + r.since;
        hud_update_damage();
        if (r.upset)
            EXPECT_NE(hud_damage.state, 0) << r.since;
        else
            EXPECT_TRUE(hud_damage.state == 0 && hud_damage.phase == 1) << r.since;
    }
    avionics_clear_failures();
    global_time = 0;
}

TEST(HudColour, DayNightAndNightVisionColoursAndTheIKeyCycle) {
    int32_t saved_light = game_view_params.light_level, saved_nv = night_vision_active;
    struct row {
        int32_t light, night_vision;
        uint8_t colour;
    } rows[] = {{0, 0, 208}, {0, 1, 208}, {0x40000000, 0, 223}, {0x40000000, 1, 1}};
    for (const row& r : rows) {
        game_view_params.light_level = r.light;
        night_vision_active = r.night_vision;
        hud_init();
        EXPECT_EQ(hud_colour, r.colour) << r.light << " " << r.night_vision;
    }
    hud_colour = 1;
    hud_cycle_colour();
    EXPECT_EQ(hud_colour, 208);
    hud_cycle_colour();
    EXPECT_EQ(hud_colour, 223);
    hud_cycle_colour();
    EXPECT_EQ(hud_colour, 1);
    hud_colour = 40;
    hud_cycle_colour();
    EXPECT_EQ(hud_colour, 40) << "any other colour stays";
    game_view_params.light_level = saved_light;
    night_vision_active = saved_nv;
}

TEST(HudScales, TheHeadingScaleAt95DegreesRunsFrom85To110) {
    trig_init();
    hud_heading_tick t[6];
    hud_heading_ticks(deg(95), t);
    const int32_t expected[6] = {85, 90, 95, 100, 105, 110};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(t[i].degrees, expected[i]);
        EXPECT_NEAR(t[i].x / 65536.0, -4.8 + 2.4 * i, 0.01);
    }
    EXPECT_NEAR(t[2].x, 0, 700) << "95 at the centre";
    // Past north the ticks wrap; the scale slides with the heading's remainder.
    hud_heading_ticks(deg(2.5), t);
    EXPECT_EQ(t[0].degrees, 350);
    EXPECT_EQ(t[2].degrees, 0);
    EXPECT_NEAR(t[2].x / 65536.0, -1.2, 0.01);
}

TEST_F(HudWindow, TheHeadingScaleShowsItsLabelsOverTheTicks) {
    fly(deg(95), 0, 0);
    hud_mode = HUD_ILS;
    hud_draw_heading_scale();
    // Ticks standing above the scale's origin at (0, 6.08); labels for 90, 100 and 110 only.
    hud_heading_tick t[6];
    hud_heading_ticks(deg(95), t);
    for (const hud_heading_tick& k : t)
        EXPECT_TRUE(lit_near(k.x, hud_u(6.08 + 1.44))) << k.degrees;
    EXPECT_TRUE(lit_near(0, hud_u(6.08))) << "the index mark";
    EXPECT_GT(lit_count(), 40);
}

TEST(HudLadder, RungsAndTheirNumbersAcrossTheHorizonAndThePoles) {
    trig_init();
    struct row {
        double pitch;
        int32_t numbers[3];
    } rows[] = {
        {0, {-1, 0, 1}},   {-5, {-2, -1, 0}}, {85, {7, 8, 9}},
        {90, {8, 9, 8}},   {-90, {-8, -9, -8}}, {45, {3, 4, 5}},
    };
    for (const row& r : rows) {
        binary_angle rungs[3];
        hud_ladder_rungs(deg(r.pitch), rungs);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(hud_rung_number(rungs[i]), r.numbers[i]) << r.pitch << " rung " << i;
    }
}

TEST_F(HudWindow, TheHorizonRungLiesOnTheHorizonAtABank) {
    for (double bank : {0.0, 30.0, -20.0}) {
        std::fill(pixels.begin(), pixels.end(), 0);
        fly(0, deg(5), deg(bank));
        hud_draw_pitch_ladder();
        // Where the horizon shows on the glass: the directions level with the aircraft's
        // heading, a few degrees either side.
        int32_t cx, cy, lx, ly, rx, ry;
        hud_conformal(0, 0, &cx, &cy);
        hud_conformal(0u - 3 * DEG, 0, &lx, &ly);
        hud_conformal(3 * DEG, 0, &rx, &ry);
        double dx = rx - lx, dy = ry - ly, len = std::sqrt(dx * dx + dy * dy);
        for (double along : {3.0, -3.0, 5.5, -5.5}) {
            auto px = static_cast<int32_t>(cx + dx / len * along * 65536);
            auto py = static_cast<int32_t>(cy + dy / len * along * 65536);
            EXPECT_TRUE(lit_near(px, py)) << "bank " << bank << " at " << along;
        }
        if (bank != 0) {
            // The other tilt is dark.
            auto px = static_cast<int32_t>(cx + dx / len * 5.5 * 65536);
            auto py = static_cast<int32_t>(cy - dy / len * 5.5 * 65536);
            EXPECT_FALSE(lit_near(px, py)) << "bank " << bank;
        }
    }
}

TEST_F(HudWindow, TheFlightPathMarkerFollowsTheVelocityUpToTheHudEdge) {
    for (auto& row : flight_physics.dcm)
        for (double& v : row) v = 0;
    for (int i = 0; i < 3; i++) flight_physics.dcm[i][i] = 1;
    struct row {
        double forward, right, down;
        double x;
        double level;  // degrees: where that level direction shows; else the limit in y
    } rows[] = {
        {300, 0, 0, 0, 0},  // along the nose
        // 45 degrees to the side, level: held at the side's edge, as low as that direction.
        {300, 300, 0, 12.8, 45},
        {300, -300, 0, -12.8, -45},
        {300, 0, -300, 0, 9.6},  // climbing steeply: held below the top
        {300, 0, 300, 0, -9.6},
        {30000, 300, 0, 0.44, 0.57},  // fast: the angle is kept to a fraction of a degree
    };
    cockpit_data.airspeed = 200;
    for (const row& r : rows) {
        flight_physics.u = r.forward;
        flight_physics.v = r.right;
        flight_physics.w = r.down;
        hud_update_flight_path();
        int32_t x, y;
        hud_get_flight_path_position(&x, &y);
        double expected_y = r.level;
        if (r.down == 0) {
            int32_t lx, ly;
            hud_conformal(deg(r.level), 0, &lx, &ly);
            expected_y = ly / 65536.0;
        }
        EXPECT_NEAR(x / 65536.0, r.x, 0.1) << r.right << " " << r.down;
        EXPECT_NEAR(y / 65536.0, expected_y, 0.1) << r.right << " " << r.down;
    }
    // Standing still the nose is placed, without the limits.
    cockpit_data.airspeed = 0;
    hud_update_flight_path();
    int32_t x, y;
    hud_get_flight_path_position(&x, &y);
    EXPECT_NEAR(x / 65536.0, 0, 0.2);
    EXPECT_NEAR(y / 65536.0, -2.08, 0.2);
    flight_physics.u = flight_physics.v = flight_physics.w = 0;
}

TEST(HudTexts, GMachRadarAltitudeTimesAndRanges) {
    struct g_row {
        int32_t g_x100;
        const char* text;
    } gs[] = {{100, "G1.0"}, {95, "G1.0"}, {245, "G2.5"}, {45, "G0.5"},
              {-45, "G-0.4"}, {-6, "G0.0"}, {-150, "G-1.4"}, {-300, "G-2.9"}};
    for (const g_row& r : gs) EXPECT_EQ(joined(hud_format_g(r.g_x100)), r.text) << r.g_x100;
    EXPECT_EQ(hud_format_g(100).count, 3) << "whole, point and tenths drawn closer";

    struct row {
        int32_t value;
        const char* text;
    } machs[] = {{850, "0.85"}, {1234, "1.23"}, {0, "0.00"}, {999, "0.99"}};
    for (const row& r : machs) EXPECT_EQ(joined(hud_format_mach(r.value)), r.text);

    row radar[] = {{0, "  0"}, {50, " 50"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}};
    for (const row& r : radar) EXPECT_EQ(joined(hud_format_radar_altitude(r.value)), r.text);

    row times[] = {{0, "--:--"}, {-1, "--:--"}, {12000, "01:00"}, {18000, "01:30"},
                   {200, "00:01"}, {12000 * 12 + 6000, "12:30"}};
    for (const row& r : times) {
        char text[16];
        hud_format_time(r.value, text);
        EXPECT_STREQ(text, r.text) << r.value;
    }
    row ranges[] = {{0, "0.0"}, {0x17BC00, "1.0"}, {0x17BC00 * 25 / 10, "2.5"},
                    {0x17BC00 - 1, "0.9"}};
    for (const row& r : ranges) {
        char text[24];
        hud_format_range(r.value, text);
        EXPECT_STREQ(text, r.text) << r.value;
    }
}

TEST_F(HudWindow, TheFrameDrawsOnlyOnTheGlassAndNothingWhenDarkOrLookingAway) {
    hud_init();
    avionics_clear_failures();
    hud_draw();
    int lit = lit_count();
    EXPECT_GT(lit, 300) << "the symbols of the navigation mode";
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (pixels[static_cast<size_t>(y) * 640 + x] == hud_colour)
                ASSERT_TRUE(x >= 208 && x < 431 && y >= 23 && y < 203) << x << "," << y;

    std::fill(pixels.begin(), pixels.end(), 0);
    hud_damage = {1, 1, 0};
    failure_flags[3] |= FAIL3_HUD;
    hud_draw();
    EXPECT_EQ(lit_count(), 0) << "a dark HUD";
    avionics_clear_failures();

    std::fill(pixels.begin(), pixels.end(), 0);
    hud_init();
    vcockpit.hud_x = 320 + 800;  // looking far to the right
    hud_draw();
    EXPECT_EQ(hud_visible, 0);
    EXPECT_EQ(lit_count(), 0);
}

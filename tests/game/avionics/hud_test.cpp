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
#include "game/avionics/hud_cues.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/ccwr.h"
#include "game/weapons/targets.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "support/expect_fatal.h"

namespace {

// Checks the head-up display at two levels: plain functions that return modes, texts, angles or
// positions are compared with tables, and drawing functions are run on a 640 x 480 pixel buffer
// that is then searched for the HUD's colour. Positions on the glass are 16.16 fixed point, with
// hud_u converting from whole units, and the nose lies at y = -2.08 instead of at zero. HudWindow
// sets up the screen and the cockpit, and HudCues adds a flying aircraft and a target. Much of the
// state is global, so what a test changes has to be put back for the next one.
constexpr binary_angle DEG = 0xB60B61;  // one degree, near enough for placing
// The factor is 2^32 / 360, so a full circle fills 32 bits. Going through a 64-bit integer lets
// negative degrees wrap: deg(-90) comes out next to 0xC0000000, the same direction as 270 degrees.
binary_angle deg(double d) {
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.7111));
}

// The formatters return a text in separate pieces so that each can be placed on its own; joining
// them lets a test compare the whole reading.
std::string joined(const hud_pieces& p) {
    std::string s;
    for (int32_t i = 0; i < p.count; i++) s += p.piece[i];
    return s;
}

// A 640 x 480 display with the cockpit at rest over an aircraft flying at (heading, pitch, roll).
struct HudWindow : testing::Test {
    // This buffer is the memory the screen draws into, so it has to outlive the screen. TearDown
    // destroys the screen before the fixture's members go.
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
        // fly comes last because it stores the eye's angles and matrix in vcockpit, which the
        // clearing above would wipe out, and then sets the HUD window from them.
        fly(0, 0, 0);
    }
    void TearDown() override {
        screen_select(was);
        screen_destroy(s);
        cockpit_data = {};
        hud_mode = HUD_NAV;
    }
    // Sets the aircraft's attitude both as cockpit figures and as the eye matrix. The look matrix,
    // for a head at rest at scroll (0, 0), is multiplied with the aircraft's matrix, so conformal
    // symbols have to be drawn after this call to match the new attitude.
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
        // Accepts the eight neighbouring pixels too, so that rounding in a line or in the
        // conversion to the screen does not fail a test. Pixels off the screen count as dark.
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int x = sx + dx, y = sy + dy;
                if (x >= 0 && y >= 0 && x < 640 && y < 480 &&
                    pixels[static_cast<size_t>(y) * 640 + x] == hud_colour)
                    return true;
            }
        return false;
    }
    // Compares with the current hud_colour, so the count is meaningful as long as the colour has
    // not changed since the drawing.
    int lit_count() const {
        int n = 0;
        for (uint8_t p : pixels) n += p == hud_colour;
        return n;
    }
};

}  // namespace

// Each row gives the inputs, the expected mode, its label and whether the loft switch is to be
// dropped. The mode alone does not fix the label: HUD_STRF reads "STRF" for the guns and "RCKT"
// for weapons 25 and 26, and HUD_CCIP reads "LAY" for some bombs once there is a target. Bomb 39
// stays in CCIP with both loft and target set, and its switch is left alone.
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
        // The last argument is the gun sight's AUTO setting. It matters for the HUD_EEGS row, and
        // the check after the loop covers the manual reading.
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
    // Losing the target also switches the loft off, so a later target does not bring HUD_LOFT back
    // until the pilot asks for it again.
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
        // Each flight has its own fixed seed, so the draws differ between flights but the totals
        // are the same on every run.
        lib_srand(static_cast<uint32_t>(i) * 7919u + 1u);
        // Clears the previous flight's decision. Without it the state would stay as the first
        // flight left it and the shares could not be measured.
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
    // State 1 is dark and state 2 flickers. For 1000 draws at 60 percent the standard deviation is
    // about 1.5 points, so a tolerance of 5 leaves room for chance but not for a different share.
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
    // Puts the HUD straight into state 2, flickering, with its phase at 1, so the test does not
    // depend on which state a random draw would choose.
    hud_damage = {2, 1, 0};
    std::vector<int32_t> toggles;
    // Time advances in steps of 10 ticks, so a toggle is seen on a multiple of 10. At 200 ticks a
    // second the gaps checked below run from 2 seconds to about 6, the limit of 1210 being 1200
    // plus one step. Even with the longest gaps, 20000 ticks hold more than ten toggles.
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
    // The FLIR has its own failure bit and its own damage record. Setting that bit alone must give
    // hud_flir_damage a state without a new decision for hud_damage.
    failure_flags[3] |= FAIL3_HUD_FLIR;
    hud_update_damage();
    EXPECT_NE(hud_flir_damage.state, 0);
    EXPECT_EQ(hud_damage.state, 2) << "the FLIR's failure leaves the HUD's own state";
    avionics_clear_failures();
    global_time = 0;
}

// At 200 ticks a second the first ten seconds end at 2000 ticks and ten minutes are 120000. The
// rows sit on both sides of each limit: 1999 still upsets the HUD and 2000 does not, while 120000
// is still quiet and 120001 is not.
TEST(HudDamage, AnElectricFailureUpsetsTheHudOnlyInItsFirstTenSecondsAndAfterTenMinutes) {
    struct row {
        int32_t since;
        bool upset;
    } rows[] = {{0, true}, {1999, true}, {2000, false}, {60000, false}, {120000, false},
                {120001, true}};
    for (const row& r : rows) {
        // The same seed for each row leaves the time since the failure as the one difference
        // between them.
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
        // hud_init picks the starting colour from the light level and night vision, so both have
        // to be set before it. With light_level at 0 night vision makes no difference: the colour
        // is 208 either way.
        hud_init();
        EXPECT_EQ(hud_colour, r.colour) << r.light << " " << r.night_vision;
    }
    // The cycle runs 1, 208, 223 and back to 1. A colour outside it, such as 40, has no successor
    // and is kept.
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

// Ticks are 5 degrees and 2.4 units apart, and the third one, t[2], is the reference: at 95
// degrees it reads 95 and sits at the centre, with two ticks to its left and three to its right.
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
    // The heading is 2.5 degrees past the tick for 0, half a tick spacing, so that tick lies 1.2
    // units left of the centre. Two ticks further left is -10 degrees, which has to read 350.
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

// Rung numbers count tens of degrees. A pitch halfway between two rungs takes the lower one as the
// middle: 45 gives 4 and -5 gives -1. Beyond a pole the numbers fall again, so at 90 the rung that
// would be 100 degrees reads 8.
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
        // The buffer is cleared for each bank, otherwise the rung of the previous one could light
        // the points that are tested for darkness.
        std::fill(pixels.begin(), pixels.end(), 0);
        fly(0, deg(5), deg(bank));
        hud_draw_pitch_ladder();
        // Where the horizon shows on the glass: the directions level with the aircraft's
        // heading, a few degrees either side.
        int32_t cx, cy, lx, ly, rx, ry;
        hud_conformal(0, 0, &cx, &cy);
        // Subtracting from an unsigned zero wraps round to 3 degrees left of north. The two side
        // points give the direction of the horizon on the glass without using the ladder's own
        // code.
        hud_conformal(0u - 3 * DEG, 0, &lx, &ly);
        hud_conformal(3 * DEG, 0, &rx, &ry);
        double dx = rx - lx, dy = ry - ly, len = std::sqrt(dx * dx + dy * dy);
        // Samples both halves of the rung at two distances from its centre, given in HUD units
        // along the unit vector (dx, dy) / len.
        for (double along : {3.0, -3.0, 5.5, -5.5}) {
            auto px = static_cast<int32_t>(cx + dx / len * along * 65536);
            auto py = static_cast<int32_t>(cy + dy / len * along * 65536);
            EXPECT_TRUE(lit_near(px, py)) << "bank " << bank << " at " << along;
        }
        // A roll applied with the wrong sign would draw the mirror image of the rung. At 30
        // degrees of bank the two lines are about 5.5 units apart at this distance, so they cannot
        // be confused; at zero bank they coincide and the check would have no meaning.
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
    // With the identity matrix the body axes are the world axes, so forward, right and down in the
    // rows are directions in the world as well.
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
    // The airspeed must not be zero here, because at zero the marker is placed at the nose
    // whatever the velocity is.
    cockpit_data.airspeed = 200;
    for (const row& r : rows) {
        flight_physics.u = r.forward;
        flight_physics.v = r.right;
        flight_physics.w = r.down;
        hud_update_flight_path();
        int32_t x, y;
        hud_get_flight_path_position(&x, &y);
        double expected_y = r.level;
        // For level flight the row's last figure is an angle, and the expected height is where
        // hud_conformal puts that direction. For the climbing and diving rows the figure is
        // already the limit in HUD units.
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
    // The velocity of the last row, 300 to the right at 30000 forward, is still set and would put
    // the marker at x = 0.44. Getting 0 within 0.2 shows that the velocity is ignored at zero
    // airspeed.
    hud_update_flight_path();
    int32_t x, y;
    hud_get_flight_path_position(&x, &y);
    EXPECT_NEAR(x / 65536.0, 0, 0.2);
    EXPECT_NEAR(y / 65536.0, -2.08, 0.2);
    flight_physics.u = flight_physics.v = flight_physics.w = 0;
}

// The g value gets 5 hundredths added and is then cut toward zero, which is not symmetrical: 245
// becomes 250 and reads 2.5, while -45 becomes -40 and reads -0.4. Mach is cut without rounding,
// so 999 stays 0.99.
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

    // Times are in ticks of 1/200 second: 12000 is one minute, and 12000 * 12 + 6000 is 750
    // seconds or 12:30. Zero and negative values have no time to show and give dashes.
    row times[] = {{0, "--:--"}, {-1, "--:--"}, {12000, "01:00"}, {18000, "01:30"},
                   {200, "00:01"}, {12000 * 12 + 6000, "12:30"}};
    for (const row& r : times) {
        char text[16];
        hud_format_time(r.value, text);
        EXPECT_STREQ(text, r.text) << r.value;
    }
    // 0x17BC00 is 6076 * 256, one nautical mile in units of 1/256 foot. The tenths are cut and not
    // rounded, so one unit less than a mile reads 0.9.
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
    // The whole frame is drawn here, so the pixel check that follows covers the clipping of all
    // the symbols used in this mode to the glass, x 208 to 430 and y 23 to 202.
    hud_draw();
    int lit = lit_count();
    EXPECT_GT(lit, 300) << "the symbols of the navigation mode";
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (pixels[static_cast<size_t>(y) * 640 + x] == hud_colour) {
                ASSERT_TRUE(x >= 208 && x < 431 && y >= 23 && y < 203) << x << "," << y;
            }

    std::fill(pixels.begin(), pixels.end(), 0);
    // State 1 is the dark one. The failure bit is set along with it so that the record and the
    // flags agree, as they would after a real failure.
    hud_damage = {1, 1, 0};
    failure_flags[3] |= FAIL3_HUD;
    hud_draw();
    EXPECT_EQ(lit_count(), 0) << "a dark HUD";
    avionics_clear_failures();

    std::fill(pixels.begin(), pixels.end(), 0);
    hud_init();
    // This puts the HUD's centre at x = 1120 on a screen 640 pixels wide, so no part of the glass
    // is in view and hud_draw has to clear hud_visible.
    vcockpit.hud_x = 320 + 800;  // looking far to the right
    hud_draw();
    EXPECT_EQ(hud_visible, 0);
    EXPECT_EQ(lit_count(), 0);
}

namespace {

// The HUD window with the aircraft flying level north at 3,000 ft, 300 ft/s, and a target.
struct HudCues : HudWindow {
    viewpoint plane{};
    weapon_info saved_srm{};
    int32_t saved_weapon = 0;
    void SetUp() override {
        // The base set-up has to run first: it clears cockpit_data, and the airspeed and altitude
        // written further down would be lost if the order were reversed.
        HudWindow::SetUp();
        saved_srm = weapon_table[23];
        saved_weapon = selected_weapon;
        plane.x = plane.y = 0x2000000;
        plane.z = 3000 * 256;
        matrix_from_angles(0, 0, 0, plane.m);
        flight_model.vp = &plane;
        for (auto& row : flight_physics.dcm)
            for (double& v : row) v = 0;
        for (int i = 0; i < 3; i++) flight_physics.dcm[i][i] = 1;
        speed(300, 0);
        cockpit_data.altitude = plane.z;
        designated_target = {};
    }
    void TearDown() override {
        weapon_table[23] = saved_srm;
        selected_weapon = saved_weapon;
        // flight_model points at the fixture's own plane, so the pointer is cleared before that
        // object is gone.
        flight_model.vp = nullptr;
        flight_physics.u = flight_physics.v = flight_physics.w = 0;
        designated_target = {};
        HudWindow::TearDown();
    }
    // Takes feet per second along the body axes and also sets the airspeed in knots, with 1.688
    // ft/s to the knot: 300 ft/s becomes 177. The flight path code needs that figure to be other
    // than zero.
    static void speed(double forward, double down) {
        flight_physics.u = forward;
        flight_physics.v = 0;
        flight_physics.w = down;
        cockpit_data.airspeed = static_cast<int32_t>(forward / 1.688);
    }
    // Offsets are in feet from the aircraft, at 256 world units to the foot. Right can be added to
    // x and ahead to y because the aircraft points north.
    void point_target(double right, double ahead, double up) {
        designated_target = {};
        designated_target.kind = TARGET_POINT;
        designated_target.x = plane.x + static_cast<int32_t>(right * 256);
        designated_target.y = plane.y + static_cast<int32_t>(ahead * 256);
        designated_target.z = plane.z + static_cast<int32_t>(up * 256);
    }
};

}  // namespace

// Clipping moves a point along the straight line to the nose at (0, -2.08), not each coordinate on
// its own. (40, -2.08) is level with the nose, so its x alone changes, whereas (3, 30) has to lose
// some of its x on the way to the top edge.
TEST(HudCueMaths, PointsOffTheGlassMoveToItsEdgeTowardTheNose) {
    struct row {
        double x, y;
    } rows[] = {{40, -2.08}, {-40, 0}, {3, 30}, {0, -60}, {100, 100}, {-20, -20}};
    for (const row& r : rows) {
        int32_t x = hud_u(r.x), y = hud_u(r.y);
        hud_clip_to_edge(&x, &y);
        EXPECT_FALSE(hud_outside(x, y)) << r.x << "," << r.y;
        bool on_edge = std::abs(std::abs(x) - HUD_X_LIMIT) < 70 || std::abs(std::abs(y) - HUD_Y_LIMIT) < 70;
        EXPECT_TRUE(on_edge) << r.x << "," << r.y;
        // Still on the line from the nose point.
        double cross_product = (x / 65536.0) * (r.y + 2.08) - (y / 65536.0 + 2.08) * r.x;
        EXPECT_NEAR(cross_product, 0, 0.05 * std::hypot(r.x, r.y)) << r.x << "," << r.y;
    }
    int32_t x = hud_u(5), y = hud_u(-3);
    // A point already inside has to come back exactly as it was.
    hud_clip_to_edge(&x, &y);
    EXPECT_EQ(x, hud_u(5));
    EXPECT_EQ(y, hud_u(-3));
}

// The arc is 90 degrees for each full spread beyond R1: 2515 ft past it gives 45 and 5030 ft gives
// 90. Four spreads would make a full 360 and are held at 359, and a target at or inside R1 gives
// 0.
TEST(HudCueMaths, TheSrmArcAndTheRangeScalesFullRange) {
    // R2' = 0.67 x 9000 = 6030 ft, R1 = 1000: the spread is 5030 ft.
    struct row {
        int32_t target;
        int32_t arc;
    } rows[] = {{1000, 0}, {500, 0}, {1000 + 5030 / 2, 45}, {1000 + 5030, 90}, {1000 + 4 * 5030, 359}};
    for (const row& r : rows) {
        hud_ranges g{1000, 9000, 9000.0, r.target};
        EXPECT_EQ(hud_srm_arc(g), r.arc) << r.target;
    }
    // Here R2' is 0.67 x 1400 = 938 ft, less than R1, so the spread is not positive and the
    // function has to return before dividing by it.
    EXPECT_EQ(hud_srm_arc({1000, 1400, 1400.0, 5000}), 0) << "no span: no arc, no division";
    EXPECT_EQ(hud_choose_range_scale({1000, 9000, 9000.0, 0}, false).feet, 0);
    EXPECT_EQ(hud_choose_range_scale({1000, 9000, 9000.0, 0}, false).label, 0);
    struct scale {
        int32_t target, r2, label;
    } scales[] = {{30000, 9000, 10}, {70000, 9000, 20}, {30000, 100000, 20},
                  {200000, 9000, 40}, {300000, 9000, 80}, {1000, 400000, 80}};
    // The larger of the target's distance and the weapon's maximum range decides the scale. A
    // target at 30000 ft gets the 10 scale with a maximum of 9000 ft but the 20 scale with 100000,
    // and a maximum of 400000 ft needs the 80 scale for a target at 1000 ft.
    for (const scale& c : scales)
        EXPECT_EQ(hud_choose_range_scale({1000, c.r2, double(c.r2), c.target}, true).label, c.label)
            << c.target << " " << c.r2;
}

// Full deviation moves a bar 3.84 units from its centre, x = 0 for the localiser and y = -6.4 for
// the glide slope, so 0.5 gives 1.92 and -4.48. A bar whose own flag is set ignores its deviation
// and parks dashed at the negative end, -3.84 or -10.24.
TEST(HudCueMaths, TheIlsBarsFollowTheDeviationsAndParkDashedWithoutGuidance) {
    int32_t saved[5] = {ils_localiser_flag, ils_glideslope_flag, ils_intercept_flag,
                        ils_localiser_deviation, ils_glideslope_deviation};
    struct row {
        int32_t loc_flag, gs_flag, intercept;
        double loc, gs;  // deviations, fractions of full
        double x, y;
        int32_t loc_dashed, gs_dashed;
    } rows[] = {
        {0, 0, 0, 0, 0, 0, -6.4, 0, 0},
        {0, 0, 0, 0.5, 0.5, 1.92, -4.48, 0, 0},
        {0, 0, 0, -2, -2, -3.84, -10.24, 0, 0},  // held at the stops
        {0, 0, 0, 2, 2, 3.84, -2.56, 0, 0},
        {1, 0, 0, 0.5, 0, -3.84, -6.4, 1, 0},
        {0, 1, 0, 0, 0.5, 0, -10.24, 0, 1},
        {0, 0, 1, 0, 0.5, 0, -4.48, 0, 1},  // intercepting: the glide slope dashed where it is
    };
    for (const row& r : rows) {
        ils_localiser_flag = r.loc_flag;
        ils_glideslope_flag = r.gs_flag;
        ils_intercept_flag = r.intercept;
        // The fraction is limited to one before scaling because 2 * 2147483647 does not fit in 32
        // bits. The rows with 2 and -2 therefore arrive as full deflection.
        ils_localiser_deviation = static_cast<int32_t>(std::clamp(r.loc, -1.0, 1.0) * 2147483647.0);
        ils_glideslope_deviation = static_cast<int32_t>(std::clamp(r.gs, -1.0, 1.0) * 2147483647.0);
        hud_ils_bars b = hud_ils_bar_positions();
        EXPECT_NEAR(b.localiser_x / 65536.0, r.x, 0.01);
        EXPECT_NEAR(b.glideslope_y / 65536.0, r.y, 0.01);
        EXPECT_EQ(b.localiser_dashed, r.loc_dashed);
        EXPECT_EQ(b.glideslope_dashed, r.gs_dashed);
        EXPECT_EQ(hud_get_localiser_cue_flag(), r.loc_flag);
    }
    ils_localiser_flag = saved[0], ils_glideslope_flag = saved[1], ils_intercept_flag = saved[2];
    ils_localiser_deviation = saved[3], ils_glideslope_deviation = saved[4];
}

TEST_F(HudCues, ATargetBehindShowsALocatorAtTheEdgeAndOneAheadAPlainBox) {
    hud_mode = HUD_SRM;
    point_target(3000, -6000, 0);  // behind, to the right
    hud_draw_target_locator();
    int32_t x, y;
    hud_target_position(&x, &y);
    // hud_target_position gives the place relative to the nose, so the nose's own offset is added
    // to get glass coordinates before testing or clipping.
    y += HUD_NOSE_Y;
    ASSERT_TRUE(hud_outside(x, y));
    hud_clip_to_edge(&x, &y);
    // At the edge the square reaches 1.8 units from its centre and is crossed by diagonals. The
    // plain box further down is smaller, 1.2 units, and its inside has to stay dark.
    EXPECT_TRUE(lit_near(x - hud_u(1.8), y - hud_u(1.8))) << "the square's corner";
    EXPECT_TRUE(lit_near(x - hud_u(0.9), y - hud_u(0.9))) << "its diagonal";
    // The locator line leaves from 1.28 beside the boresight toward the box.
    double dx = x, dy = y - hud_u(-1.44), len = std::hypot(dx, dy);
    // Three units along the way to the box is beyond the 1.28 at which the line begins, so the
    // line itself is tested there.
    EXPECT_TRUE(lit_near(static_cast<int32_t>(dx / len * hud_u(3)),
                         static_cast<int32_t>(hud_u(-1.44) + dy / len * hud_u(3))));

    std::fill(pixels.begin(), pixels.end(), 0);
    point_target(0, 20000, -1000);
    hud_draw_target_locator();
    hud_target_position(&x, &y);
    y += HUD_NOSE_Y;
    ASSERT_FALSE(hud_outside(x, y));
    EXPECT_TRUE(lit_near(x - hud_u(1.2), y));
    EXPECT_FALSE(lit_near(x - hud_u(0.6), y - hud_u(0.6))) << "no diagonals inside";
}

TEST_F(HudCues, WithoutATargetTheRangeScaleReadsZeroAndTopsAt48) {
    for (int32_t mode : {HUD_SRM, HUD_MRM}) {
        std::fill(pixels.begin(), pixels.end(), 0);
        hud_mode = mode;
        selected_weapon = mode == HUD_SRM ? 23 : 24;
        hud_draw_range_scale();
        // The scale stands at x = 8 for HUD_SRM and 5.6 for HUD_MRM. Its base is at y = -1.6 and
        // it is 4.8 units high. A target's range would be shown by a caret on the left side, which
        // has to be absent here.
        double ox = mode == HUD_SRM ? 8 : 5.6;
        EXPECT_TRUE(lit_near(hud_u(ox + 0.72), hud_u(-1.6 + 4.8))) << "the maximum-range mark";
        EXPECT_TRUE(lit_near(hud_u(ox), hud_u(-1.6 + 2.4))) << "the line down to the minimum";
        EXPECT_FALSE(lit_near(hud_u(ox - 0.56), hud_u(-1.6 + 2.4))) << "no caret";
    }
    EXPECT_NE(fatal_text_of([] {
                  hud_mode = HUD_NAV;
                  hud_draw_range_scale();
              }).find("None-missile hud mode attempting to use missile range scale"),
              std::string::npos);
    EXPECT_NE(fatal_text_of([] {
                  hud_mode = HUD_ILS;
                  hud_draw_missile_reticle();
              }).find("None-missile hud mode attempting to use missile reticle"),
              std::string::npos);
    EXPECT_NE(fatal_text_of([] {
                  hud_mode = HUD_CCIP;
                  hud_draw_time_to_impact();
              }).find("Unknown missile type for time to impact"),
              std::string::npos);
}

TEST_F(HudCues, TheGunPipperRingsInsideTheGlassAndCrossesAtItsEdgeOutside) {
    hud_mode = HUD_STRF;
    selected_weapon = 21;
    // Sinking at 8 degrees: the rounds meet the ground ahead, inside the glass.
    speed(300, 42);
    // The flight path has to be updated after each change of speed and before the drawing, because
    // the marker's stored position is what is read back below.
    hud_update_flight_path();
    hud_draw_gun_pipper();
    int32_t fx, fy;
    hud_get_flight_path_position(&fx, &fy);
    int lit_diving = lit_count();
    EXPECT_GT(lit_diving, 20);
    EXPECT_TRUE(lit_near(fx, fy - hud_u(0.32))) << "the flight path marker with it";
    // Level: no impact, the pipper goes to the bottom edge as a cross.
    std::fill(pixels.begin(), pixels.end(), 0);
    speed(300, 0);
    hud_update_flight_path();
    hud_draw_gun_pipper();
    // With no descent the rounds have no impact point to show, so the cross is expected at the
    // middle of the bottom edge and one of its arms is probed.
    int32_t x = 0, y = -HUD_Y_LIMIT;
    EXPECT_TRUE(lit_near(x - hud_u(0.4), y + hud_u(0.4)));
    EXPECT_LT(lit_count(), lit_diving) << "no marker, no line";
}

// Each bomb type is paired with the release computer function that has to supply its impact point.
// The point is turned into a direction from the aircraft, normalised and projected here, and the
// pipper must match it exactly, so using another type's fall function would show up.
TEST_F(HudCues, TheBombPipperIsTheReleaseComputersImpactForTheSelectedBomb) {
    speed(300, 0);
    struct row {
        int32_t weapon;
        bool (*fall)(int32_t*);
    } rows[] = {{31, ccwr_bomb_fall}, {29, ccwr_cbu15_fall}, {39, ccwr_retarded_fall}};
    for (const row& r : rows) {
        selected_weapon = r.weapon;
        int32_t p[3];
        ASSERT_TRUE(r.fall(p));
        vector3 d{p[0] - plane.x, p[1] - plane.y, p[2] - plane.z};
        vector_normalise(d);
        int32_t ex, ey, x, y;
        hud_project_direction(d, &ex, &ey);
        ASSERT_TRUE(hud_bomb_impact_position(&x, &y)) << r.weapon;
        EXPECT_EQ(x, ex) << r.weapon;
        EXPECT_EQ(y, ey + HUD_NOSE_Y) << r.weapon;
    }
    // CBU-15 with a target still shows the impact pipper (CCIP, not LAY).
    hud_mode_choice c = hud_choose_mode({GEAR_UP, 29, 0, 1, 0, 1});
    EXPECT_EQ(c.mode, HUD_CCIP);
    EXPECT_STREQ(hud_mode_label(c.mode, 29, 1, 1), "CCIP");
}

namespace {

// A fighter of the table turning at a steady rate: where it is t seconds on, in world units,
// from (right, ahead, up) ft of the aircraft heading `heading` degrees at `knots`.
struct turning_target {
    double right, ahead, up, heading, knots, degrees_per_second;
    // Follows the arc in steps of 1/1024 second, moving each step along the heading at its middle.
    // Headings run clockwise from north, so the sine goes to x and the cosine to y. A time of zero
    // skips the loop and returns the starting point.
    void at(const viewpoint& plane, double t, double* p) const {
        // Small steps along the arc: the path, not the straight line the sight assumes.
        double x = plane.x + right * 256, y = plane.y + ahead * 256, h = heading * M_PI / 180;
        // One knot is about 1.688 ft/s, and at 256 units to the foot that is 432 world units a
        // second.
        const double step = 1.0 / 1024, v = knots * 432;
        for (double s = 0; s < t; s += step) {
            // The last step is shortened to what is left, so the path ends at t exactly and not at
            // the next multiple of the step.
            double dt = std::min(step, t - s);
            double mid = h + degrees_per_second * M_PI / 180 * dt / 2;
            x += v * std::sin(mid) * dt;
            y += v * std::cos(mid) * dt;
            h += degrees_per_second * M_PI / 180 * dt;
        }
        p[0] = x, p[1] = y, p[2] = plane.z + up * 256;
    }
};

}  // namespace

// The lead sight shows where the gun's rounds meet the target: rounds leave the gun along the
// nose at its launch speed plus the aircraft's own speed, as the rounds code fires them. Through
// a turn the sight leads along the target's present heading, close enough at gun ranges that
// the rounds pass within its size.
TEST_F(HudCues, TheLeadSightIsWhereTheGunsRoundsMeetATurningTarget) {
    hud_mode = HUD_EEGS;
    selected_weapon = 21;
    winfo_init();
    const weapon_info& gun = weapon_table[21];
    ASSERT_GT(gun.launch_speed, 0);
    drone me{}, bandit{};
    me.vp = plane;
    me.inst.vp = &plane;
    me.inst.user_type = 1;
    me.inst.owner = &me;
    drone* saved_user = user_drone;
    int32_t saved_knots = flight_model.knots;
    // me and bandit are local objects that global state points to while the test runs, which is
    // why user_drone and designated_target are reset before it returns.
    user_drone = &me;
    struct row {
        int32_t own_knots;
        turning_target target;
    } rows[] = {
        {350, {-800, 1500, 0, 90, 400, 0}},      // crossing left to right, straight
        {450, {-800, 1500, 100, 90, 400, 8}},    // crossing, turning away from us
        {450, {600, 2400, -200, 300, 450, -9}},  // crossing right to left, turning toward us
        {500, {200, 2000, 150, 30, 480, 12}},    // a tail chase, pulling away to the right
        {300, {-300, 1000, -100, 60, 120, 20}},  // a slow helicopter, tight turn
        {400, {0, 3000, 0, 180, 420, 5}},        // head on
    };
    for (const row& r : rows) {
        const turning_target& t = r.target;
        flight_model.knots = r.own_knots;
        speed(r.own_knots * 1.688, 0);
        // The same object stands for a new target in each row. It is cleared and filled in
        // completely, with its instance pointing back at it, before target_set_mobile designates
        // it.
        bandit = {};
        bandit.vp = {};
        matrix_from_angles(deg(t.heading), 0, 0, bandit.vp.m);
        double p0[3];
        t.at(plane, 0, p0);
        bandit.vp.x = static_cast<int32_t>(p0[0]);
        bandit.vp.y = static_cast<int32_t>(p0[1]);
        bandit.vp.z = static_cast<int32_t>(p0[2]);
        bandit.inst.vp = &bandit.vp;
        bandit.inst.user_type = 1;
        bandit.inst.owner = &bandit;
        bandit.speed = static_cast<int32_t>(t.knots * 432);
        designated_target = {};
        target_set_mobile(&designated_target, &bandit.inst);

        // Where the rounds and the target meet: the time at which the target's distance from
        // the gun is what the rounds cover.
        const double rounds = gun.launch_speed + r.own_knots * 432.0;
        double meet[3] = {p0[0], p0[1], p0[2]}, time = 0;
        // The meeting time depends on where the target will be, which depends on the time. Each
        // pass takes the flight time to the last estimate and moves the target by that time, and
        // this settles as long as the rounds are faster than the target.
        for (int i = 0; i < 30; i++) {
            double d = std::sqrt(std::pow(meet[0] - plane.x, 2) + std::pow(meet[1] - plane.y, 2) +
                                 std::pow(meet[2] - plane.z, 2));
            time = d / rounds;
            t.at(plane, time, meet);
        }
        auto on_glass = [&](double dx, double dy, int32_t* x, int32_t* y) {
            vector3 d{static_cast<int32_t>(meet[0] + dx - plane.x),
                      static_cast<int32_t>(meet[1] + dy - plane.y),
                      static_cast<int32_t>(meet[2] - plane.z)};
            vector_normalise(d);
            hud_project_direction(d, x, y);
            *y += HUD_NOSE_Y;
        };
        int32_t ex, ey, sx, sy, lx, ly;
        on_glass(0, 0, &ex, &ey);
        // The target's size: 20 ft across the line of sight at the meeting point.
        double los[2] = {meet[0] - plane.x, meet[1] - plane.y};
        double len = std::hypot(los[0], los[1]);
        // The offset is the line of sight turned by 90 degrees and scaled to 20 ft. Its projection
        // makes the tolerance follow the range: 20 ft is about 0.76 degrees at 1500 ft but 0.38 at
        // 3000 ft.
        on_glass(-los[1] / len * 20 * 256, los[0] / len * 20 * 256, &sx, &sy);
        double size = std::hypot(double(sx) - ex, double(sy) - ey);
        // The sight leads along the target's present heading while the expected point follows the
        // arc, so the two are compared within the target's size and not for equality.
        ASSERT_TRUE(hud_lead_position(&lx, &ly)) << t.right << "," << t.ahead;
        EXPECT_LT(std::hypot(double(lx) - ex, double(ly) - ey), size)
            << "target at " << t.right << "," << t.ahead << " heading " << t.heading << ", "
            << time << " s of flight: sight at " << lx / 65536.0 << "," << ly / 65536.0
            << ", rounds meet it at " << ex / 65536.0 << "," << ey / 65536.0;
        // The sight is drawn there while on the glass.
        if (!hud_outside(lx, ly)) {
            std::fill(pixels.begin(), pixels.end(), 0);
            hud_draw_lead_sight();
            // The sight is centred on the lead position, and the pixel probed is 0.64 units to the
            // right of that centre.
            EXPECT_TRUE(lit_near(lx + hud_u(0.64), ly)) << t.right << "," << t.ahead;
        }
    }
    // A target that is gone has no lead.
    designated_target.generation ^= 1;
    int32_t x, y;
    // Changing one bit of the stored generation is enough to make the designation stale, although
    // bandit itself still exists. The function has to report that there is no lead instead of
    // using the old target.
    EXPECT_FALSE(hud_lead_position(&x, &y));
    designated_target = {};
    user_drone = saved_user;
    flight_model.knots = saved_knots;
}

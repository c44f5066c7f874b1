// The panoramic cockpit: the look keys and their limits, the eye's angles and the projection of
// world directions, the panel pieces the window cuts, the lighting, and one panorama a flight;
// the instrument pictures' loading.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/views.h"
#include "game/core/state.h"
#include "game/flight/initgame.h"
#include "library/graphics/screen.h"
#include "support/expect_fatal.h"
#include "support/flight_fixture.h"

namespace {

double degrees(binary_angle a) {
    return static_cast<int32_t>(a) * (180.0 / 2147483648.0);
}

// The look keys' counts of the last control update, as the test sets them.
int32_t keys[4];  // F1, F4, F2, F3
void fake_keys(int32_t* f1, int32_t* f4, int32_t* f2, int32_t* f3) {
    *f1 = keys[0], *f4 = keys[1], *f2 = keys[2], *f3 = keys[3];
}

struct Look : testing::Test {
    views_controls saved{};
    void SetUp() override {
        trig_init();
        saved = views_control_input;
        views_control_input = {fake_keys, nullptr, nullptr, nullptr, nullptr};
        vcockpit = {};
        vcockpit.centre_y = -117;
        view_mode = 0;
        std::fill(std::begin(keys), std::end(keys), 0);
    }
    void TearDown() override {
        views_control_input = saved;
        view_mode = VIEW_NONE;
    }
    static void frames(int n, int key, int32_t count) {
        for (int i = 0; i < n; i++) {
            std::fill(std::begin(keys), std::end(keys), 0);
            keys[key] = count;
            vcockpit_look_around();
        }
    }
};

TEST_F(Look, AHeldKeySpeedsUpToItsLimitAndTheOtherWayStopsFirst) {
    // F4 at four ticks a frame: 1, 2, 3, 4, 6, ... a frame, never past 200, to x 900.
    frames(1, 1, 4);
    EXPECT_EQ(vcockpit.velocity_x, 1);
    frames(4, 1, 4);
    EXPECT_EQ(vcockpit.velocity_x, 6);
    frames(40, 1, 4);
    EXPECT_EQ(vcockpit.velocity_x, 200);
    EXPECT_EQ(vcockpit.scroll_x, 900);
    // F1 drops the rightward speed to 0 before it turns left.
    frames(1, 0, 4);
    EXPECT_EQ(vcockpit.velocity_x, -1);
    EXPECT_EQ(vcockpit.scroll_x, 899);
    // A key held over frames shorter than the count's four ticks still moves.
    frames(1, 0, 1);
    EXPECT_EQ(vcockpit.velocity_x, -2);
    // No key: the look stops where it is.
    frames(1, 0, 0);
    EXPECT_EQ(vcockpit.velocity_x, 0);
    EXPECT_EQ(vcockpit.moved, 0);
    EXPECT_EQ(vcockpit.scroll_x, 897);
    // Outside the cockpit view the speed changes but the window stays.
    view_mode = VIEW_AUTOLAND;
    frames(3, 2, 4);
    EXPECT_EQ(vcockpit.scroll_y, 0);
}

TEST_F(Look, TheWindowGoesNoLowerThan61WhenTurnedFarToTheSide) {
    struct row {
        int32_t x, y_asked, y_after;
    } rows[] = {
        {0, 100, 100},   {118, 100, 100}, {-118, 100, 100}, {200, 100, 85},
        {330, 100, 61},  {-900, 100, 61}, {330, 40, 40},    {0, -700, -640},
    };
    for (const row& r : rows) {
        vcockpit.scroll_x = r.x;
        vcockpit.scroll_y = r.y_asked;
        vcockpit_look_around();
        EXPECT_EQ(vcockpit.scroll_y, r.y_after) << r.x << ", " << r.y_asked;
    }
}

TEST_F(Look, KeypadOneRecentresOnlyInTheCockpitView) {
    vcockpit.scroll_x = 400;
    vcockpit.scroll_y = -50;
    view_mode = VIEW_CHASE;
    vcockpit_recentre(0);
    EXPECT_EQ(vcockpit.scroll_x, 400);
    view_mode = VIEW_COCKPIT;
    vcockpit_recentre(0);
    EXPECT_EQ(vcockpit.scroll_x, 0);
    EXPECT_EQ(vcockpit.scroll_y, 0);
}

TEST_F(Look, TheEyeLooksAheadAndDownAtRestAndTurnsAQuarterAFace) {
    struct row {
        int32_t x, y;
        double heading, pitch;
    } rows[] = {
        {0, 0, 0, -20.08},      // at rest: ahead and about 20 degrees down
        {0, -117, 0, 0},        // level
        {640, -117, 90, 0},     // the right face's middle
        {-640, -117, -90, 0},   // the left face's
        {1280, -117, -180, 0},  // the rear face
        {319, -117, 44.9, 0},   // either side of the front face's right edge
        {320, -117, 45, 0},
    };
    for (const row& r : rows) {
        binary_angle h = 0, p = 0;
        vcockpit_scroll_to_angles(r.x, r.y, &h, &p);
        double dh = degrees(h);
        if (r.heading == -180 && dh > 0) dh -= 360;
        EXPECT_NEAR(dh, r.heading, 0.2) << r.x << ", " << r.y;
        EXPECT_NEAR(degrees(p), r.pitch, 0.1) << r.x << ", " << r.y;
    }
    // Across the face edge the heading runs on without a jump.
    binary_angle a = 0, b = 0, p = 0;
    vcockpit_scroll_to_angles(319, 0, &a, &p);
    vcockpit_scroll_to_angles(320, 0, &b, &p);
    EXPECT_NEAR(degrees(b) - degrees(a), 0.1, 0.2);
}

TEST_F(Look, DirectionsLandOnTheirFaceAndOffFacesFarOut) {
    matrix_identity(vcockpit.eye.m);
    constexpr int32_t H = 0x5A82799A;  // 1 / sqrt 2
    struct row {
        vector3 d;
        int32_t x, y;
        const char* what;
    } rows[] = {
        {{0, FIX_ONE, 0}, 0, 0, "ahead"},
        {{H, H, 0}, 320, 0, "the front face's right edge"},
        {{-H, H, 0}, -320, 0, "its left edge"},
        {{FIX_ONE, 0, 0}, 640, 0, "right"},
        {{-FIX_ONE, 0, 0}, -640, 0, "left"},
        {{-H, 0, H}, -640, -320, "up on the left face, above the middle"},
        {{H, 0, -H}, 640, 320, "down on the right face"},
        {{0, -FIX_ONE, -H / 8}, -1280, 28, "behind, a little down"},
        {{0, H, H}, 0, -320, "45 degrees up"},
    };
    for (const row& r : rows) {
        int32_t x = 0, y = 0;
        vcockpit_direction_to_screen(r.d, &x, &y);
        EXPECT_NEAR(x, r.x, 2) << r.what;
        EXPECT_NEAR(y, r.y, 2) << r.what;
    }
    // Straight up or down meets no face: far off the glass, never a division by 0.
    for (int32_t z : {FIX_ONE, -FIX_ONE}) {
        int32_t x = 0, y = 0;
        vcockpit_direction_to_screen({0, 0, z}, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_GT(std::abs(y), 4000);
        EXPECT_EQ(y < 0, z > 0);
    }
    // The scroll moves the result with the window.
    vcockpit.scroll_x = 100;
    vcockpit.scroll_y = -20;
    int32_t x = 0, y = 0;
    vcockpit_direction_to_screen({0, FIX_ONE, 0}, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -20);
}

TEST_F(Look, ADirectionLandsWhereTheRendererDrawsIt) {
    // The eye turned and pitched; a ground point ahead of it, projected by the renderer's own
    // viewport and by the cockpit: the same pixel.
    vcockpit.scroll_x = 150;
    vcockpit.scroll_y = 30;
    vcockpit_scroll_to_angles(150, 30, &vcockpit.eye_heading, &vcockpit.eye_pitch);
    matrix_from_angles(vcockpit.eye_heading, vcockpit.eye_pitch, 0, vcockpit.eye.m);
    vcockpit.eye.x = vcockpit.eye.y = 0x4000000;
    vcockpit.eye.z = 0x20000;
    view3d_set_viewport(0, 0, 640, 480);
    view3d_set_camera(vcockpit.eye);
    for (auto [gx, gy] : {std::pair{0x4000000 + 0x30000, 0x4000000 + 0x100000},
                          std::pair{0x4000000 + 0x90000, 0x4000000 + 0x80000}}) {
        vector3 v;
        view3d_world_to_view(gx, gy, 0, v);
        ASSERT_GT(v.y, 0);
        int32_t sx = view3d_project_x(v.x, v.y), sy = view3d_project_y(view3d_scale_z(v.z), v.y);
        vector3 d{gx - vcockpit.eye.x, gy - vcockpit.eye.y, -vcockpit.eye.z};
        vector_normalise(d);
        int32_t px = 0, py = 0;
        vcockpit_direction_to_screen(d, &px, &py);
        EXPECT_NEAR(px - vcockpit.scroll_x + 320, sx, 2);
        EXPECT_NEAR(py - vcockpit.scroll_y + 240, sy, 2);
    }
}

TEST_F(Look, TheWindowCutsThePanelPieces) {
    struct row {
        int32_t x, y;
        int32_t count;
        cockpit_piece first, last;
    } rows[] = {
        // At rest: the glass and its frame, both sub-panels cut at the window's edges, the
        // centre panel down to the window's bottom.
        {0, 0, 4, {485, 0, 309, 226, 1}, {485, 226, 309, 254, 0}},
        // Far right: the right console's left part only.
        {900, 100, 1, {1220, 443, 60, 137, 1}, {1220, 443, 60, 137, 1}},
        // Far left: the left console's right part only.
        {-900, 100, 1, {0, 442, 60, 138, 1}, {0, 442, 60, 138, 1}},
        // Looking far up: none of the panel.
        {0, -640, 0, {}, {}},
    };
    for (const row& r : rows) {
        vcockpit.scroll_x = r.x;
        vcockpit.scroll_y = r.y;
        vcockpit_clip_panel_pieces();
        ASSERT_EQ(vcockpit.clipped_count, r.count) << r.x << ", " << r.y;
        if (!r.count) continue;
        for (const cockpit_piece* p : {&vcockpit.clipped[0], &vcockpit.clipped[r.count - 1]}) {
            const cockpit_piece& want = p == &vcockpit.clipped[0] ? r.first : r.last;
            EXPECT_EQ(p->x, want.x) << r.x << ", " << r.y;
            EXPECT_EQ(p->y, want.y);
            EXPECT_EQ(p->width, want.width);
            EXPECT_EQ(p->height, want.height);
            EXPECT_EQ(p->see_through, want.see_through);
        }
        for (int32_t i = 0; i < vcockpit.clipped_count; i++) {
            const cockpit_piece& c = vcockpit.clipped[i];
            EXPECT_LE(c.x + c.width, COCKPIT_PANORAMA_WIDTH);
            EXPECT_LE(c.y + c.height, COCKPIT_PANORAMA_HEIGHT);
            EXPECT_GE(c.x - (r.x + 320), 0);
            EXPECT_LE(c.x - (r.x + 320) + c.width, 640);
        }
    }
}

TEST_F(Look, TheLightingKeyAndAnElectricFailure) {
    auto& light = view3d_params_cur.light_level;
    int32_t saved_light = light;
    light = 0x7fffffff;  // night
    vcockpit_toggle_lighting(0);
    EXPECT_EQ(vcockpit.lighting, 1);
    EXPECT_EQ(vcockpit.panel_light, 0x1fffffff);
    // The markings stay readable; the panel greys follow the night.
    EXPECT_EQ(vcockpit_layer_level(1), fix_mul(0x1fffffff, 0x60000000));
    EXPECT_EQ(vcockpit_layer_level(0), fix_mul(0x7fffffff, 0x60000000));
    vcockpit_toggle_lighting(0);
    EXPECT_EQ(vcockpit.lighting, 0);
    EXPECT_EQ(vcockpit.panel_light, 0x7fffffff);

    // A failure while the lighting is off leaves it off and steady.
    avionics_clear_failures();
    failure_flags[0] |= FAIL_ELECTRIC;
    global_time = 1000;
    electric_fail_time[0] = 900;
    for (int i = 0; i < 20; i++) vcockpit_update();
    EXPECT_EQ(vcockpit.lighting, 0);
    EXPECT_EQ(vcockpit.flicker_active, 0);
    // With the lighting on it flickers in the failure's first 2000 ticks, both ways.
    vcockpit_toggle_lighting(0);
    int on = 0, off = 0;
    for (int i = 0; i < 60; i++) {
        vcockpit_update();
        (vcockpit.lighting ? on : off)++;
    }
    EXPECT_GT(on, 5);
    EXPECT_GT(off, 5);
    EXPECT_EQ(vcockpit.flicker_active, 1);
    // Past them it settles with the lighting on.
    global_time = 900 + 5000;
    vcockpit_update();
    EXPECT_EQ(vcockpit.flicker_active, 0);
    EXPECT_EQ(vcockpit.lighting, 1);
    avionics_clear_failures();
    global_time = 0;
    light = saved_light;
}

}  // namespace

TEST_F(FlightTest, EachFlightHoldsOnePanoramaAndLoadsItsPicturesOnce) {
    int32_t before = screen_pool_used();
    for (int flight = 0; flight < 3; flight++) {
        game_init();
        // The flight's own screen and the panorama, whatever ran the set-up twice.
        EXPECT_EQ(screen_pool_used(), before + 2) << flight;
        ASSERT_NE(cockpit_panorama, nullptr);
        EXPECT_EQ(cockpit_pictures_held(), 42);
        const uint8_t* lamp = cockpit_lamps[LAMP_CAUTION].lit;
        cockpit_load_pictures();
        EXPECT_EQ(cockpit_pictures_held(), 42) << "a second load in one flight loads nothing";
        EXPECT_EQ(cockpit_lamps[LAMP_CAUTION].lit, lamp);
        EXPECT_EQ(quit_prompt_picture.width, 248) << "the set-up's last run puts its prompt back";
        game_shutdown();
        EXPECT_EQ(cockpit_panorama, nullptr);
        EXPECT_EQ(cockpit_pictures_held(), 0);
    }
    EXPECT_EQ(screen_pool_used(), before);
}

TEST_F(FlightTest, EveryCockpitPictureIsRequiredAndMustFitItsPlace) {
    namespace fs = std::filesystem;
    for (const cockpit_file& f : cockpit_picture_files()) {
        fs::path p = fs::path("COCKPITS") / f.name;
        fs::rename(p, "away.bbm");
        std::string text = fatal_text_of([] { cockpit_load_pictures(); });
        EXPECT_NE(text.find(std::string(f.name) + " is missing."), std::string::npos)
            << f.name << ": " << text;
        fs::rename("away.bbm", p);
    }
    // A picture that would reach past the panorama is refused at load.
    cockpit_write_bytes("COCKPITS/FUELDIAL.BBM", cockpit_picture_bytes(400, 10, 1));
    EXPECT_NE(fatal_text_of([] { cockpit_load_pictures(); })
                  .find("FUELDIAL.BBM does not fit its place on the panel."),
              std::string::npos);
    cockpit_write_bytes("COCKPITS/FUELDIAL.BBM", cockpit_picture_bytes(2, 1, 1));
    // The raw prompts are checked against their sizes.
    cockpit_write_bytes("COCKPITS/END_YN.640", std::vector<uint8_t>(2111, 7));
    EXPECT_NE(fatal_text_of([] { cockpit_load_pictures(); }).find("END_YN.640 is not a 96 x 22"),
              std::string::npos);
    cockpit_write_bytes("COCKPITS/END_YN.640", std::vector<uint8_t>(2112, 7));
    cockpit_write_bytes("COCKPITS/ENDMISS.640", std::vector<uint8_t>(9921, 7));
    EXPECT_NE(fatal_text_of([] { vcockpit_init(); }).find("ENDMISS.640 is not a 248 x 40"),
              std::string::npos);
    cockpit_write_bytes("COCKPITS/ENDMISS.640", std::vector<uint8_t>(9920, 7));
    cockpit_load_pictures();
    EXPECT_EQ(cockpit_pictures_held(), 42);
    vcockpit_shutdown();
    EXPECT_EQ(cockpit_pictures_held(), 0);
}

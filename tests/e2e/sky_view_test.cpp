// The sky over a demo theatre at dawn, noon, dusk and night, from below, inside and above the
// cloud layer, and an aircraft's shadow on the runway (VYR_FRAMES keeps the pictures).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/world_scenes.h"
#include "game/flight/daytime.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/starmap.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "platform/png.h"
#include "support/demo_view.h"

namespace {

namespace ws = world_scenes;

constexpr int W = demo_view::W, H = demo_view::H;
constexpr int32_t FT = 256;
// Over the runway of every demo theatre, looking along it.
constexpr int32_t RUNWAY_X = 512500 * FT, RUNWAY_Y = 532480 * FT;
constexpr int32_t AIRCRAFT = 606;

struct sky_view : demo_view {
    void SetUp() override {
        demo_view::SetUp();
        ws::load_theatre("korea.wz");
    }
    void TearDown() override {
        mobobj_reset();
        demo_view::TearDown();
    }
    // The frame at a time of day (ticks since midnight), written as a picture.
    void draw(const std::string& name, int32_t t, int32_t flags, const viewpoint& cam) {
        game_view_params = ws::params(10);
        game_view_params.flags = flags;
        daytime_set_light(t);
        daytime_set_sun(t);
        view3d_set_params(game_view_params);
        memset(scr->pixels, 0, W * H);
        render_world_view(cam);
        pal_apply();
        EXPECT_TRUE(platform::png_write_indexed((frames / (name + ".png")).string(), scr->pixels, W,
                                                H, W, pal_working));
    }
    // Mean brightness of rows y0..y1 in the applied palette.
    double brightness(int y0, int y1) const {
        double sum = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = 0; x < W; x++) {
                const uint8_t* c = &pal_working[3 * scr->pixels[y * W + x]];
                sum += c[0] + c[1] + c[2];
            }
        return sum / (3.0 * (y1 - y0 + 1) * W);
    }
};

viewpoint camera(int32_t z, binary_angle pitch) {
    viewpoint cam = {RUNWAY_X, RUNWAY_Y, z, {}};
    matrix_from_angles(ws::degrees(90), pitch, 0, cam.m);
    return cam;
}

TEST_F(sky_view, times_of_day_below_inside_and_above_the_layer) {
    const int32_t ground = terrain_height(RUNWAY_X, RUNWAY_Y);
    const struct {
        const char* name;
        int32_t t;
    } times[] = {{"dawn", 6 * DAY_HOUR + 40 * DAY_MINUTE},
                 {"noon", 12 * DAY_HOUR},
                 {"dusk", 19 * DAY_HOUR + 20 * DAY_MINUTE},
                 {"night", 23 * DAY_HOUR}};
    // The default layer lies at 25000..27000 ft.
    const struct {
        const char* name;
        int32_t z;
    } heights[] = {{"below", ground + 3000 * FT}, {"inside", 26000 * FT}, {"above", 30000 * FT}};
    double noon_sky = 0, night_sky = 0;
    for (const auto& t : times)
        for (const auto& h : heights) {
            std::string name = std::string("sky_") + t.name + "_" + h.name;
            draw(name, t.t, VIEW_CLOUDS | VIEW_SHADOWS, camera(h.z, ws::degrees(3)));
            EXPECT_EQ(share(0, H - 1, [](uint8_t c) { return c == 0; }), 0.0) << name;
            uint8_t in_cloud = pal3d_remap[156], cloud_top = pal3d_remap[166];
            if (std::string(h.name) == "inside") {
                EXPECT_EQ(share(0, H - 1, [&](uint8_t c) { return c == in_cloud; }), 1.0) << name;
            } else if (std::string(h.name) == "above") {
                // The cloud top and the sheet's shades over it below the horizon, the sky above
                // the haze band.
                EXPECT_GT(
                    share(H - 40, H - 1,
                          [&](uint8_t c) { return c == cloud_top || (c >= 164 && c <= 167); }),
                    0.95)
                    << name;
                EXPECT_GT(share(0, 9, [](uint8_t c) { return c == 156; }), 0.95) << name;
            } else {
                // Under the layer the sheet covers the sky; the land lies below.
                EXPECT_GT(share(0, 9, [](uint8_t c) { return c >= 155 && c <= 167; }), 0.95)
                    << name;
                EXPECT_EQ(share(H - 10, H - 1, [](uint8_t c) { return c >= 155 && c <= 167; }), 0.0)
                    << name;
                // Neither sun nor stars through the layer.
                EXPECT_EQ(share(0, H / 2, [](uint8_t c) { return c >= 168 && c <= 191; }), 0.0)
                    << name;
                if (std::string(t.name) == "noon") noon_sky = brightness(0, 9);
                if (std::string(t.name) == "night") night_sky = brightness(0, 9);
            }
        }
    EXPECT_GT(noon_sky, 2 * night_sky);
}

// Without the layer the night sky shows its stars and the day sky its sun.
TEST_F(sky_view, stars_at_night_and_the_sun_by_day_without_clouds) {
    const int32_t ground = terrain_height(RUNWAY_X, RUNWAY_Y);
    ASSERT_GT(starmap_stars.count, 100);
    draw("sky_night_stars", 23 * DAY_HOUR, 0, camera(ground + 3000 * FT, ws::degrees(40)));
    int stars = 0;
    for (int i = 0; i < W * H; i++) stars += scr->pixels[i] >= 168 && scr->pixels[i] <= 183;
    EXPECT_GT(stars, 10);
    // Facing the sun in the morning: its disc of colour 191.
    int32_t t = 9 * DAY_HOUR;
    game_view_params = ws::params(10);
    daytime_set_sun(t);
    vector3 toward = {};
    view3d_set_params(game_view_params);
    toward = view3d.sun;
    binary_angle heading, pitch;
    vector_heading_pitch(toward, &heading, &pitch);
    // 25 degrees to the side of it: the disc, no glare.
    viewpoint cam = {RUNWAY_X, RUNWAY_Y, ground + 3000 * FT, {}};
    matrix_from_angles(heading + ws::degrees(25), pitch, 0, cam.m);
    draw("sky_morning_sun", t, 0, cam);
    int sun = 0;
    for (int i = 0; i < W * H; i++) sun += scr->pixels[i] == 191;
    EXPECT_GT(sun, 100);
    double beside = brightness(0, H - 1);
    // Straight at it the glare brightens the whole palette.
    matrix_from_angles(heading, pitch, 0, cam.m);
    draw("sky_morning_glare", t, 0, cam);
    EXPECT_GT(brightness(0, H - 1), beside + 40);
}

// At night without the layer, looking down at the runway from a low approach: the stars stay in
// the sky. The ground is the same picture as with no star map at all.
TEST_F(sky_view, no_star_shows_over_the_ground_at_night) {
    const int32_t ground = terrain_height(RUNWAY_X, RUNWAY_Y);
    ASSERT_GT(starmap_stars.count, 100);
    const viewpoint cam = camera(ground + 300 * FT, static_cast<binary_angle>(0) - ws::degrees(50));
    draw("night_runway", 23 * DAY_HOUR, 0, cam);
    std::vector<uint8_t> with_stars(scr->pixels, scr->pixels + W * H);
    stars_unload();
    draw("night_runway_no_stars", 23 * DAY_HOUR, 0, cam);
    int differ = 0;
    for (int i = 0; i < W * H; i++) differ += with_stars[i] != scr->pixels[i];
    EXPECT_EQ(differ, 0);
}

// An aircraft low over the runway at noon: its stippled shadow on the ground below it.
TEST_F(sky_view, an_aircraft_casts_its_shadow_on_the_runway) {
    const int32_t ground = terrain_height(RUNWAY_X, RUNWAY_Y + 300 * FT);
    viewpoint vp = {RUNWAY_X, RUNWAY_Y + 300 * FT, ground + 40 * FT, {}};
    matrix_from_angles(ws::degrees(60), 0, 0, vp.m);
    object_instance jet{};
    ASSERT_NE(inst3d_create(AIRCRAFT, &jet, &vp, nullptr, 0), nullptr);
    mobobj_link(&jet);
    viewpoint cam = {RUNWAY_X - 60 * FT, RUNWAY_Y + 180 * FT, ground + 90 * FT, {}};
    matrix_from_angles(ws::degrees(25), ws::degrees(-25), 0, cam.m);
    int shadow[2];
    for (int on = 0; on < 2; on++) {
        draw(on ? "sky_noon_shadow" : "sky_noon_no_shadow", 12 * DAY_HOUR,
             VIEW_CLOUDS | (on ? VIEW_SHADOWS : 0), cam);
        uint8_t colour = pal3d_remap[2];
        shadow[on] = 0;
        for (int i = 0; i < W * H; i++) shadow[on] += scr->pixels[i] == colour;
    }
    EXPECT_GT(shadow[1] - shadow[0], 500);
    mobobj_unlink(&jet);
}

}  // namespace

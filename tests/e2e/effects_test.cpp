// The effects over a demo theatre, from the demo data's own sprite frames and mark objects: a
// ground explosion as it grows and burns out, an air burst, craters with a scorch mark and a
// wreck, a smoke trail and debris, each drawn through the whole frame (VYR_FRAMES keeps the
// pictures for a person to look at).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/world_scenes.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/gndmarks.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "platform/png.h"
#include "support/demo_view.h"
#include "tools/mkdata/mkdata.h"

namespace {

namespace ws = world_scenes;

constexpr int32_t FT = 256;
constexpr int32_t STEP = FIX_ONE / 20;
// A field east of the airfield, with the camera 60 ft up looking north over it.
constexpr int32_t CAM_X = 535000 * FT, CAM_Y = 538000 * FT;

struct effects : demo_view {
    void SetUp() override {
        demo_view::SetUp();
        ws::load_theatre("korea.wz");
        view3d_set_params(ws::params(10));
    }
    void TearDown() override {
        world3d_reset_effects();
        demo_view::TearDown();
    }
    int count(int first, int last) const {
        int n = 0;
        for (int i = 0; i < W * H; i++) n += scr->pixels[i] >= first && scr->pixels[i] <= last;
        return n;
    }
    // Draws the frame from a camera height above the ground and pitch, and writes it.
    void shoot(const std::string& name, int32_t z_ft = 60, int pitch = -4) {
        memset(scr->pixels, 0, W * H);
        viewpoint cam = {CAM_X, CAM_Y, terrain_height(CAM_X, CAM_Y) + z_ft * FT, {}};
        matrix_from_angles(0, ws::degrees(pitch), 0, cam.m);
        render_world_view(cam);
        pal_apply();
        EXPECT_TRUE(platform::png_write_indexed((frames / ("effects_" + name + ".png")).string(),
                                                scr->pixels, W, H, W, pal_working));
    }
};

constexpr int FIRE_FIRST = 168, FIRE_LAST = 191, GREY_FIRST = 49, GREY_LAST = 56;

// The demo data's frames: each blast swells, its fire gives way to smoke and it thins away; a
// smoke puff only thins.
TEST_F(effects, the_sprite_frames_grow_burn_out_and_thin) {
    auto read = [](const std::string& name) {
        std::ifstream in("3DDATA/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    struct stats {
        int opaque = 0, fire = 0;
    };
    auto measure = [](const std::vector<uint8_t>& t) {
        stats s;
        for (uint8_t c : t) {
            s.opaque += c != 0;
            s.fire += c >= FIRE_FIRST && c <= FIRE_LAST;
        }
        return s;
    };
    const struct {
        const char* name;
        int frames;
    } sets[] = {{"GNDEXP", 32}, {"NEWGND", 32}, {"AIREXP", 20}, {"AIREXL", 20}, {"FLKEXP", 20}};
    for (const auto& set : sets) {
        std::vector<stats> f;
        for (int k = 1; k <= set.frames; k++) {
            std::vector<uint8_t> t = read(set.name + std::to_string(k) + ".BMP");
            ASSERT_EQ(t.size(), 4096u) << set.name << k;
            f.push_back(measure(t));
        }
        const stats &first = f.front(), &mid = f[set.frames / 3], &last = f.back();
        EXPECT_GT(first.fire, first.opaque / 2) << set.name << ": it starts as fire";
        EXPECT_GT(mid.opaque, 3 * first.opaque) << set.name << ": it swells";
        EXPECT_LT(last.opaque, mid.opaque / 4) << set.name << ": it thins away";
        EXPECT_EQ(last.fire, 0) << set.name << ": the fire is out";
    }
    std::vector<int> puff;
    for (int k = 1; k <= 8; k++) {
        std::vector<uint8_t> t = read("SMOKE" + std::to_string(k) + ".BMP");
        ASSERT_EQ(t.size(), 1024u);
        puff.push_back(measure(t).opaque);
        EXPECT_EQ(measure(t).fire, 0);
    }
    EXPECT_GT(puff.front(), 400);
    for (int k = 1; k < 8; k++) EXPECT_LE(puff[k], puff[k - 1]) << k;
    EXPECT_LT(puff.back(), puff.front() / 3);
}

TEST_F(effects, a_ground_explosion_grows_burns_out_and_is_gone) {
    int32_t at[3] = {CAM_X, CAM_Y + 300 * FT, 0};
    explosion_start_ground(at, 90 * FT);
    struct moment {
        int steps;
        const char* name;
        int fire_min, fire_max, grey_min;
    };
    // Started, then early (fire), midway (fire and smoke), late (thin smoke), and gone.
    const moment moments[] = {{0, "ground_start", 0, 0, 0},
                              {4, "ground_early", 2000, W * H, 0},
                              {8, "ground_mid", 500, W * H, 500},
                              {14, "ground_late", 0, W * H, 80},
                              {7, "ground_gone", 0, 0, 0}};
    int done = 0;
    int fire_before = 0;
    for (const moment& m : moments) {
        for (int i = 0; i < m.steps; i++) world3d_update_effects(STEP);
        done += m.steps;
        shoot(m.name);
        int fire = count(FIRE_FIRST, FIRE_LAST), grey = count(GREY_FIRST, GREY_LAST);
        EXPECT_GE(fire, m.fire_min) << m.name;
        EXPECT_LE(fire, m.fire_max) << m.name;
        EXPECT_GE(grey, m.grey_min) << m.name;
        if (std::string(m.name) == "ground_late") {
            EXPECT_LT(fire, fire_before) << "it burns out";
        }
        fire_before = fire;
    }
    EXPECT_EQ(done, 33);
    EXPECT_EQ(explosions[0].type, EXPLOSION_FREE);
}

TEST_F(effects, an_air_burst_and_flak_hang_in_the_sky) {
    int32_t burst[3] = {CAM_X - 100 * FT, CAM_Y + 600 * FT, 0},
            flak[3] = {CAM_X + 150 * FT, CAM_Y + 800 * FT, 0};
    int32_t ground = terrain_height(CAM_X, CAM_Y + 600 * FT);
    burst[2] = ground + 160 * FT;
    flak[2] = ground + 230 * FT;
    explosion_start_air(burst, 60 * FT, nullptr, 0);
    explosion_start_air(flak, 50 * FT, nullptr, 1);
    for (int i = 0; i < 5; i++) world3d_update_effects(STEP);
    shoot("air_burst", 60, 8);
    EXPECT_GT(count(FIRE_FIRST, FIRE_LAST), 600);
    // Flak turns to a black puff at once.
    EXPECT_GT(count(GREY_FIRST, GREY_FIRST + 1), 500);
}

TEST_F(effects, craters_a_scorch_mark_and_a_wreck_lie_on_the_ground) {
    int32_t big[3] = {CAM_X - 60 * FT, CAM_Y + 300 * FT, 0},
            small[3] = {CAM_X + 60 * FT, CAM_Y + 250 * FT, 0};
    int32_t scorch[3] = {CAM_X + 10 * FT, CAM_Y + 180 * FT, 0};
    int32_t wreck[3] = {CAM_X + 110 * FT, CAM_Y + 380 * FT, 0};
    crater_add(big, 0x3000, 1);
    crater_add(small, 0x5000, 0);
    crater_add_scorch(scorch);
    matrix3 m;
    matrix_rotation_heading(ws::degrees(30), m);
    crater_add_wreck(wreck, m);
    shoot("craters_fresh", 120, -20);
    int earth = count(41, 43);
    EXPECT_GT(earth, 2000);
    EXPECT_GT(count(FIRE_LAST - 8, FIRE_LAST), 100) << "the scorch mark's flash";
    for (int i = 0; i < 3; i++) world3d_update_effects(STEP);
    shoot("craters_later", 120, -20);
    EXPECT_LT(count(FIRE_LAST - 8, FIRE_LAST), 20) << "the flash is over";
    EXPECT_NEAR(count(41, 43), earth, earth / 10) << "craters stay";
    // The flight model's question: the large crater's pit holds a point at the ground.
    int32_t in_pit[3] = {big[0], big[1], terrain_height(big[0], big[1]) + FT};
    EXPECT_EQ(crater_hit_test(in_pit), 1);
}

TEST_F(effects, a_smoke_trail_thins_behind_a_rising_round_and_debris_falls) {
    // A round climbing away to the left has laid puffs every step for a second.
    int32_t ground = terrain_height(CAM_X, CAM_Y + 600 * FT);
    for (int s = 0; s < 20; s++) {
        int32_t from[3] = {CAM_X - (40 + 20 * s) * FT, CAM_Y + (400 + 15 * s) * FT,
                           ground + (20 + 8 * s) * FT};
        int32_t to[3] = {from[0] - 20 * FT, from[1] + 15 * FT, from[2] + 8 * FT};
        smoke_add(from, to, 6 * FT, 400, 2);
        world3d_update_effects(STEP);
    }
    // A truck blown apart on the right: its parts thrown up.
    viewpoint vp = {CAM_X + 120 * FT, CAM_Y + 450 * FT, ground + 2 * FT, {}};
    matrix_identity(vp.m);
    object_instance truck = {};
    truck.object = mkdata_objects::TRUCK;
    truck.vp = &vp;
    fragment_explode_object(&truck);
    for (int i = 0; i < 4; i++) world3d_update_effects(STEP);
    shoot("smoke_trail");
    EXPECT_GT(count(GREY_FIRST, GREY_LAST), 3000);
    EXPECT_EQ(fragments[0].type, FRAGMENT_LIVE);
    EXPECT_GT(fragments[0].vp.z, ground);
    // The trail ages away in 3 s at most.
    for (int i = 0; i < 60; i++) world3d_update_effects(STEP);
    shoot("smoke_gone");
    int live = 0;
    for (const smoke_puff& p : smoke_ring) live += p.type == SMOKE_PUFF;
    EXPECT_EQ(live, 0);
}

}  // namespace

// A rocket fired through the round code at a fuel store of the demo airfield: the store is
// destroyed and recorded, the blast and the store's explosion stand on the ground and leave
// craters, drawn through the whole frame (VYR_FRAMES keeps the pictures).
#include <gtest/gtest.h>

#include <string>

#include "bench/world_scenes.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/gameloop.h"
#include "game/menus/debrief.h"
#include "game/weapons/damage.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/gndmarks.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/palette.h"
#include "platform/png.h"
#include "support/demo_view.h"
#include "tools/mkdata/mkdata.h"

namespace {

namespace ws = world_scenes;

constexpr int32_t FT = 256;
constexpr int32_t ROCKET = 25;  // M151 HE
// The airfield's westmost fuel store.
constexpr int32_t STORE_X = 510600 * FT, STORE_Y = 528400 * FT;

struct damage_effects : demo_view {
    void SetUp() override {
        demo_view::SetUp();
        targets_reset();
        rounds_reset();
        ws::load_theatre("korea.wz");
        view3d_set_params(ws::params(10));
        winfo_init();
        rounds_flight_reset();
        damage_flight_reset(1);
        debrief_reset();
        user_drone = nullptr;
        global_time = 1000;
        frame_step = 10 / 200.0;
        delta_time = static_cast<int32_t>(int64_t(0x7fffffff) * 10 / 200);
    }
    void TearDown() override {
        rounds_reset();
        world3d_reset_effects();
        demo_view::TearDown();
    }
    // The camera 30 ft up, 300 ft south of the store, looking north at it.
    void shoot(const std::string& name) {
        memset(scr->pixels, 0, W * H);
        viewpoint cam = {STORE_X + 40 * FT, STORE_Y - 300 * FT, 0, {}};
        cam.z = terrain_height(cam.x, cam.y) + 30 * FT;
        matrix_from_angles(0, ws::degrees(-2), 0, cam.m);
        views_camera_viewpoint = cam;
        render_world_view(cam);
        pal_apply();
        EXPECT_TRUE(platform::png_write_indexed((frames / ("damage_" + name + ".png")).string(),
                                                scr->pixels, W, H, W, pal_working));
    }
    int fire() const {
        int n = 0;
        for (int i = 0; i < W * H; i++) n += scr->pixels[i] >= 168 && scr->pixels[i] <= 191;
        return n;
    }
};

TEST_F(damage_effects, a_rocket_destroys_a_fuel_store_and_leaves_a_crater) {
    int32_t at[3] = {STORE_X, STORE_Y, 0};
    gndobj_entry* store = gndobj_find_at(at);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->object, mkdata_objects::FUEL_TANK);
    shoot("before");
    int fire_before = fire();

    // A helicopter flown by a player hovers 300 ft over the store and fires straight down until
    // it goes up: 25 a rocket against the store's strength of 50.
    drone bomber{};
    bomber.vp = {STORE_X, STORE_Y, terrain_height(STORE_X, STORE_Y) + 300 * FT, {}};
    matrix_from_angles(0, 0xC0000000u, 0, bomber.vp.m);
    bomber.inst.object = USER_AIRCRAFT_OBJECT;
    bomber.inst.vp = &bomber.vp;
    bomber.inst.user_type = 1;
    bomber.inst.owner = &bomber;
    bomber.controlling_player = 0;
    int shots = 0;
    while (shots < 5 && !(store->flags & GNDOBJ_DESTROYED)) {
        weapon_round* r = round_activate(
            round_launch_ballistic(ROCKET, bomber.vp, drone_own_target_handle(&bomber), &bomber));
        ASSERT_NE(r, nullptr);
        shots++;
        for (int steps = 0; steps < 400 && rounds_live > 0; steps++) {
            rounds_update();
            world3d_update_effects(delta_time);
            global_time += 10;
        }
    }
    EXPECT_EQ(shots, 2);
    ASSERT_EQ(rounds_live, 0) << "the rocket came down";
    EXPECT_TRUE(store->flags & GNDOBJ_DESTROYED);
    EXPECT_EQ(dbrecord_kill_count(), 1);
    int explosions_live = 0;
    for (const explosion& e : explosions) explosions_live += e.type == EXPLOSION_GROUND;
    EXPECT_GE(explosions_live, 1) << "the store's";
    int craters = 0;
    for (const ground_mark& m : crater_ring) craters += m.object >= 0;
    EXPECT_GE(craters, 1);

    world3d_update_effects(delta_time);
    shoot("burst");
    EXPECT_GT(fire(), fire_before + 300) << "the fire of the explosions is seen";
    for (int i = 0; i < 12; i++) world3d_update_effects(delta_time);
    shoot("burning");
    for (int i = 0; i < 40; i++) world3d_update_effects(delta_time);
    shoot("after");
    EXPECT_LT(fire(), fire_before + 50) << "burnt out, the craters stay";
}

}  // namespace

// The radar and the threat warning on the demo world, before any enemy drone exists: over
// Korea's runway the ground scope finds the enemy column and the SAM launchers, the designation
// steps through them, the enemy early-warning radar east of the field is a fixed target, and the
// threat scope shows the radar and the launchers at their bearings.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "bench/world_scenes.h"
#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

namespace {

constexpr int32_t FT = 256;
constexpr int32_t TANK = 1076, SAM = 84, EWR = 46;

struct radar_demo : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;
    viewpoint vp{};
    void SetUp() override {
        ASSERT_TRUE(demo_data_enter(dir.path, frames));
        trig_init();
        world_scenes::load_theatre("korea.wz");
        winfo_init();
        radar_init();
        radar_power = 1;
        radar_air_mode = 0;
        radar_ground_mode = 1;
        crew_role = 2;
        threat_init();
    }
    void TearDown() override {
        threat_release();
        flight_model.vp = nullptr;
        designated_target = {};
        radar_init();
        world3d_setup_ptr = nullptr;
    }
    // The aircraft at (x, y) ft, 600 ft above the ground, heading east.
    void fly_at(double x_ft, double y_ft) {
        vp = {};
        vp.x = static_cast<int32_t>(x_ft * FT);
        vp.y = static_cast<int32_t>(y_ft * FT);
        vp.z = terrain_height(vp.x, vp.y) + 600 * FT;
        matrix_from_angles(ANGLE_90, 0, 0, vp.m);
        flight_model.vp = &vp;
        flight_model.heading = ANGLE_90;
        flight_model.object = nullptr;
    }
    void scan() {
        radar_clear_contacts();
        tarscan_update(nullptr);
        gndradar_update();
    }
    static int32_t object_of(const target_handle& h) { return target_get_object_type(&h); }
    // The ground objects of the type and side, as the war model and the sites will hand them.
    static std::vector<target_handle*> statics(int32_t object, int32_t side) {
        std::vector<target_handle*> out;
        for (int32_t t = 0; t < GNDOBJ_TILES; t++) {
            gndobj_list& l = gndobjs_grid[t];
            for (int32_t i = 0; i < l.count; i++) {
                gndobj_entry& e = l.entries[i];
                if (e.object != object || ((e.flags >> 1) & 3) != side) continue;
                int32_t p[3] = {((t / 64) << 22) + (e.x << 8), ((t % 64) << 22) + (e.y << 8), 0};
                p[2] = terrain_height(p[0], p[1]);
                out.push_back(target_new_static(&e, p));
            }
        }
        return out;
    }
};

TEST_F(radar_demo, the_ground_scope_finds_the_column_and_the_launchers_and_steps_through_them) {
    fly_at(511500, 532480);  // the runway's west end
    scan();
    std::vector<int32_t> kinds;
    int32_t last = 0x7FFFFFFF;
    for (const ground_contact* c = ground_head; c; c = c->next) {
        kinds.push_back(object_of(c->handle));
        EXPECT_LE(c->strength, last) << "strongest first";
        last = c->strength;
    }
    std::set<int32_t> seen(kinds.begin(), kinds.end());
    EXPECT_TRUE(seen.count(TANK)) << "the column's and the town's tanks";
    EXPECT_TRUE(seen.count(SAM)) << "the launchers east of the field";
    EXPECT_FALSE(seen.count(EWR)) << "a fixed site is for FTT";
    ASSERT_GE(kinds.size(), 4u);
    // Auto target takes the strongest; Backspace steps down the list and round.
    radar_designate_target();
    EXPECT_TRUE(target_equal(&designated_target, &ground_head->handle));
    std::vector<const void*> order;
    for (const ground_contact* c = ground_head; c; c = c->next) order.push_back(c->handle.object);
    for (size_t i = 1; i <= order.size(); i++) {
        radar_next_target(0x0E);
        scan();
        radar_designate_target();
        EXPECT_EQ(designated_target.object, order[i % order.size()]) << i;
    }
}

TEST_F(radar_demo, the_enemy_radar_is_a_fixed_target_diamond_and_shows_on_the_threat_scope) {
    fly_at(540000, 532480);  // past the column, the radar 8 nm ahead
    radar.ground_submode = GND_FTT;
    scan();
    ASSERT_NE(ground_head, nullptr);
    EXPECT_EQ(object_of(ground_head->handle), EWR) << "the strongest fixed return";
    EXPECT_EQ(target_get_side(&ground_head->handle), 2);
    // The rest are the fixed targets ahead: the town, the bridge and the flags, never the
    // field's own radar behind nor a vehicle.
    std::vector<target_handle*> own_radar = statics(EWR, 1);
    ASSERT_EQ(own_radar.size(), 1u);
    std::set<int32_t> seen;
    for (const ground_contact* c = ground_head; c; c = c->next) {
        seen.insert(object_of(c->handle));
        EXPECT_FALSE(target_equal(&c->handle, own_radar[0])) << "the field's radar lies behind";
        EXPECT_EQ(objects3d_get(object_of(c->handle))->game[OBJ_GAME_RADAR_CATEGORY], 4);
        int32_t p[3];
        radar_handle_position(&c->handle, p);
        EXPECT_GT(p[0], vp.x) << object_of(c->handle);
    }
    EXPECT_TRUE(seen.count(994)) << "the red flags";
    EXPECT_FALSE(seen.count(TANK));
    target_release(own_radar[0]);

    // The threat scope: the radar and the launchers, as their handles are passed in.
    fly_at(511500, 532480);
    std::vector<target_handle*> radars = statics(EWR, 2), launchers = statics(SAM, 2);
    ASSERT_EQ(radars.size(), 1u);
    ASSERT_EQ(launchers.size(), 6u);
    for (target_handle* h : radars) threat_update_one(h);
    for (target_handle* h : launchers) threat_update_one(h);
    // The radar, 13 nm east and a little north: the outer ring's position 0, the nose (east).
    // The launchers (inner ring within 8 nm): the east site 16 degrees left of the nose, the
    // west site behind on the left, 228 degrees round.
    EXPECT_EQ(threat_find(radars[0]), 0);
    std::multiset<int32_t> sites;
    for (target_handle* h : launchers) sites.insert(threat_find(h));
    EXPECT_EQ(sites.count(12), 3u);
    EXPECT_EQ(sites.count(17), 3u);
    // Drawn: the radar's symbol (kind 1) at position 0's place, (0, 12.8) of +-16.
    screen* s = screen_create(64, 64);
    screen_select(s);
    screen_clear(0);
    view2d_set_window(0, 0, 64, 64, -0x100000, -0x100000, 0x100000, 0x100000);
    view2d_set_heading(0);
    view2d_set_origin(0, 0);
    threat_draw();
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += s->pixels[y * 64 + x] == 0xD9;
        return n;
    };
    EXPECT_GT(lit(28, 2, 36, 11), 6) << "position 0 at the top";
    EXPECT_EQ(lit(28, 53, 36, 62), 0) << "nothing dead astern";
    EXPECT_GT(lit(0, 0, 64, 64), lit(28, 2, 36, 11)) << "the launchers too";
    screen_select(nullptr);
    screen_destroy(s);
    for (target_handle* h : radars) threat_forget_handle(h), target_release(h);
    for (target_handle* h : launchers) threat_forget_handle(h), target_release(h);
}

}  // namespace

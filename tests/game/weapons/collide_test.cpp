// Round collision over flat ground at height 0: the order of the tests, the launcher never
// hit, the range and energy limits, the air burst, the terrain point and the minefield.
#include "game/weapons/collide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/drone/drone.h"
#include "game/weapons/roundmove.h"
#include "game/weapons/targets.h"
#include "library/3dvisual/gndobjs.h"
#include "round_fixture.h"
#include "support/temp_dir.h"
#include "support/terrain_files.h"

namespace {

constexpr int32_t FT = 256, TILE = 1 << 22;

std::vector<std::string> calls;
struct Collision : round_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        install_rounds({1, 7, 133, 500, 669, 673, 674, 1101, 1201});
        calls.clear();
        round_damage.hit_mobile = [](object_instance* i, weapon_round*, const int32_t*) {
            calls.push_back("mobile " + std::to_string(i->object));
        };
        round_damage.hit_static = [](gndobj_entry*, const int32_t*, weapon_round*, const int32_t*) {
            calls.push_back("static");
        };
        round_damage.blast = [](const int32_t* at, weapon_round*) {
            calls.push_back("blast " + std::to_string(at[2]));
        };
        round_damage.impact_effect = [](weapon_round*) { calls.push_back("impact"); };
    }
    void TearDown() override {
        round_damage_use_default();
        round_fixture::TearDown();
    }
    weapon_round* gun(int32_t x, int32_t y, int32_t z, target_handle* launcher = nullptr) {
        return round_activate(round_launch_ballistic(21, level_at(x, y, z), launcher, nullptr));
    }
};

// A drone filed in the mobile lists.
struct filed_drone {
    drone d{};
    filed_drone(int32_t x, int32_t y, int32_t z) {
        d.vp = level_at(x, y, z);
        d.inst.object = 7;  // a small collidable square
        d.inst.vp = &d.vp;
        d.inst.user_type = 1;
        d.inst.owner = &d;
        mobobj_link(&d.inst);
    }
    ~filed_drone() { mobobj_unlink(&d.inst); }
};

TEST_F(Collision, WorldEdgeComesBeforeATargetOnTheWay) {
    weapon_round* r = gun(0x0fffffff - 100, TILE, 100 * FT);
    int32_t d[3] = {1000, 0, 0};
    EXPECT_TRUE(round_check_collision(r, d));
    EXPECT_EQ(calls, (std::vector<std::string>{"impact"}));
    EXPECT_EQ(r->type, 0);
}

TEST_F(Collision, NothingOnTheWayGoesOn) {
    weapon_round* r = gun(TILE, TILE, 100 * FT);
    int32_t d[3] = {0, 1000, 0};
    EXPECT_FALSE(round_check_collision(r, d));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(r->type, 21);
}

TEST_F(Collision, GunRoundEndsOnlyBeyondOneAndAHalfTimesItsRange) {
    weapon_round* r = gun(TILE, TILE, 1000 * FT);
    int32_t d[3] = {0, 10, 0};
    r->speed = 0;  // no minimum speed: a stopped gun round flies on
    r->distance = 1024000 * 3 / 2;
    EXPECT_FALSE(round_check_collision(r, d));
    r->distance++;
    EXPECT_TRUE(round_check_collision(r, d));
    EXPECT_EQ(calls, (std::vector<std::string>{"impact"}));
}

TEST_F(Collision, OutOfEnergyOnlyWithTheMotorOff) {
    weapon_round* r = round_activate(round_launch_guided(6, level_at(TILE, TILE, 1000 * FT),
                                                         nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(r, nullptr);
    int32_t d[3] = {0, 10, 0};
    r->speed = weapon_table[6].min_speed - 1;
    ASSERT_TRUE(r->flags & ROUND_MOTOR);
    EXPECT_FALSE(round_check_collision(r, d)) << "a burning motor keeps it going";
    r->flags &= static_cast<uint8_t>(~ROUND_MOTOR);
    EXPECT_TRUE(round_check_collision(r, d));
    EXPECT_EQ(calls, (std::vector<std::string>{"impact"}));
}

TEST_F(Collision, ABombDroppedAtRestLivesByItsFallTimeNotItsSpeed) {
    // The MK-82's minimum speed (1000 ft/s) is above its maximum: it is never out of energy
    // while it counts as powered, the 100 s of its burn time.
    ASSERT_GT(weapon_table[30].min_speed, weapon_table[30].max_speed);
    set_step(10);
    drone hovering{};
    hovering.vp = level_at(TILE, TILE, 1000 * FT);
    weapon_round* r =
        round_activate(round_launch_from_drone(30, hovering.vp, nullptr, 0, &hovering));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->speed, 0) << "released at rest";
    int steps = 0;
    for (; steps < 400 && r->type == 30; steps++) {
        global_time += 10;
        rounds_update();
    }
    // 1000 ft from rest takes about 7.9 s: 158 steps of 50 ms.
    EXPECT_NEAR(steps, 158, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"blast 0"})) << "it burst on the ground";
    // One still falling after its burn time ends where it is, with only its impact effect.
    calls.clear();
    r = round_activate(round_launch_from_drone(30, hovering.vp, nullptr, 0, &hovering));
    r->launch_time = global_time - weapon_table[30].burn_time - 1;
    global_time += 10;
    rounds_update();
    EXPECT_EQ(r->type, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"impact"}));
}

TEST_F(Collision, AirBurstBombsBurstFiftyFeetUp) {
    const struct {
        int32_t type, end_height;
        bool burst;
    } cases[] = {
        {14, 50 * FT, false}, {14, 50 * FT - 1, true}, {15, 49 * FT, true},
        {13, 0, false},       {13, -1, true},
    };
    for (const auto& c : cases) {
        calls.clear();
        weapon_round* r = round_activate(
            round_launch_from_drone(c.type, level_at(TILE, TILE, 200 * FT), nullptr, 0, nullptr));
        ASSERT_NE(r, nullptr);
        int32_t d[3] = {0, 800, c.end_height - 200 * FT};
        EXPECT_EQ(round_check_collision(r, d), c.burst) << c.type << " " << c.end_height;
        if (!c.burst) rounds_free(r);
    }
}

TEST_F(Collision, TerrainPointWithinA512thOfTheStep) {
    weapon_round* r = gun(TILE, TILE, 100 * FT);
    r->vp.m = {};
    int32_t d[3] = {0, 512000, -512 * FT};  // ends 412 ft below the ground
    EXPECT_TRUE(round_check_collision(r, d));
    ASSERT_EQ(calls.size(), 1u);
    // The ground is crossed at z 0: 100/512 of the step along.
    int32_t along = collision_hit[1] - TILE;
    EXPECT_NEAR(along, 512000 * 100 / 512, 512000 / 512 + 1);
    EXPECT_LE(collision_hit[2], 0);
    EXPECT_GE(collision_hit[2], -512 * FT / 512 - 1);
    EXPECT_EQ(collision_clipped[1], along);
    EXPECT_EQ(collision_clipped[2], 0);
}

TEST_F(Collision, LauncherIsNeverHitButOthersAre) {
    filed_drone shooter(TILE, TILE + 100, 100 * FT), other(TILE, TILE + 2000, 100 * FT);
    weapon_round* r = gun(TILE, TILE, 100 * FT, drone_own_target_handle(&shooter.d));
    int32_t d[3] = {0, 500, 0};
    EXPECT_FALSE(round_check_collision(r, d)) << "through its own launcher";
    int32_t on[3] = {0, 3000, 0};
    EXPECT_TRUE(round_check_collision(r, on));
    EXPECT_EQ(calls, (std::vector<std::string>{"mobile 7"}));
}

TEST_F(Collision, ASitesRoundNeverMeetsItsOwnSiteButMeetsTheNext) {
    // Two sites 10 ft apart in tile (1, 1); a round starts low on the first.
    std::vector<uint8_t> file(4096 * 4, 0);
    auto put16 = [&file](int v) {
        file.push_back(static_cast<uint8_t>(v));
        file.push_back(static_cast<uint8_t>(v >> 8));
    };
    uint32_t off = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 4; i++) file[4 * 65 + i] = static_cast<uint8_t>(off >> (8 * i));
    put16(2);
    for (int y_ft : {100, 110}) {
        for (int v : {7, 100, y_ft, 0, 0, 0}) put16(v);
    }
    gndobjs_install(file.data(), static_cast<int32_t>(file.size()), "GNDOBJS.BIN");
    ASSERT_NE(gndobjs_grid, nullptr);
    gndobj_entry* own = &gndobjs_grid[65].entries[0];
    int32_t at[3] = {TILE + 100 * FT, TILE + 100 * FT, 0};
    target_handle* site = target_new_static(own, at);
    const struct {
        target_handle* launcher;
        int32_t step_ft;
        bool ends;
    } cases[] = {
        {site, 5, false},     // through its own site only
        {site, 12, true},     // on through the next
        {nullptr, 5, true},   // nobody's round meets the first
    };
    for (const auto& c : cases) {
        calls.clear();
        weapon_round* r = gun(at[0], at[1], 8, c.launcher);
        int32_t d[3] = {0, c.step_ft * FT, 0};
        EXPECT_EQ(round_check_collision(r, d), c.ends) << c.step_ft;
        EXPECT_EQ(calls, c.ends ? std::vector<std::string>{"static"} : std::vector<std::string>{})
            << c.step_ft;
        if (!c.ends) rounds_free(r);
    }
}

TEST_F(Collision, MineWithFewCellsPerChargeNeverHits) {
    filed_drone tank(TILE, TILE, 0);
    const struct {
        int32_t radius, charges;
        bool can_hit;
    } cases[] = {{1024 * 5, 36, false}, {1024 * 8, 36, false}, {1024 * 60, 36, true}};
    for (const auto& c : cases) {
        calls.clear();
        weapon_round* m = rounds_alloc();
        round_init(m, 20, nullptr);
        m->flags |= ROUND_ACTIVE;
        // A landed mine has sunk more than 10 ft into the ground on its last step.
        m->vp = level_at(TILE, TILE, -2561);
        m->mine.landed = 1;
        m->mine.radius = c.radius;
        m->mine.charges = c.charges;
        int32_t still[3] = {0, 0, 0};
        for (int i = 0; i < 300 && m->type == 20; i++)
            EXPECT_FALSE(round_check_collision(m, still)) << "a mine is never reported ended";
        EXPECT_EQ(!calls.empty(), c.can_hit) << c.radius;
        rounds_free(m);
    }
}

// Terrain is sampled where a step ends: a long step clears a ridge it passes through.
TEST_F(Collision, LongStepsTunnelThroughARidge) {
    temp_dir dir{true};
    terrain_files ground;
    for (int i = 0; i < TERRAIN_POSTS; i++) ground.at(i, 9).height = 1000;  // a ridge along x
    ground.write("z.wz", "3d");
    terrain_load("Z.WZ\\", "3D\\");
    const int32_t ridge_y = 9 * 0x100000;
    ASSERT_EQ(terrain_height(TILE, ridge_y), 1000 * FT);
    const struct {
        int32_t step;  // world units, along +y
        bool hit;
    } cases[] = {
        {5000 * FT, false},  // a 200-tick gun step, ending where the slope is below 400 ft
        {0x100000, true},    // ending where the far slope is still 500 ft high
    };
    for (const auto& c : cases) {
        calls.clear();
        weapon_round* r = gun(TILE, ridge_y - c.step / 2, 400 * FT);
        int32_t d[3] = {0, c.step, 0};
        EXPECT_EQ(round_check_collision(r, d), c.hit) << c.step;
        if (!c.hit) rounds_free(r);
    }
    terrain_files flat;
    flat.write("z.wz", "3d");
    terrain_load("Z.WZ\\", "3D\\");
}

// A step's end is first held against the highest post its tile reads, then against the ground
// itself: the same hits either way, at the bound, a unit under it, and beside a peak that raises
// the bound of a tile whose own ground is low; a grid put in place by hand is tested exactly.
TEST_F(Collision, AStepEndingNearTheHighestPostOfItsTileMeetsTheGroundAsTheGroundIs) {
    temp_dir dir{true};
    terrain_files ground;
    ground.at(8, 12).height = 2000;  // on the corner of tiles 1 and 2 across, 2 and 3 along
    ground.write("z.wz", "3d");
    terrain_load("Z.WZ\\", "3D\\");
    const int32_t peak_x = 8 * 0x100000, peak_y = 12 * 0x100000, low_x = TILE + 0x100000;
    ASSERT_EQ(terrain_ceiling(low_x, 2 * TILE), 2000 * FT) << "a low cell of a tile the peak raises";
    ASSERT_EQ(terrain_height(low_x, 2 * TILE), 0);
    // Just short of the peak in the tile before it: the ground a little under the bound.
    const int32_t near_ground = terrain_height(peak_x - 1, peak_y - 1);
    ASSERT_LT(near_ground, 2000 * FT);
    ASSERT_GT(near_ground, 1999 * FT);
    const struct {
        int32_t type, x, y, end_z;
        bool hit;
    } cases[] = {
        {21, low_x, 2 * TILE, 2000 * FT, false},      // at the bound
        {21, low_x, 2 * TILE, 2000 * FT - 1, false},  // under it, high above the ground
        {21, low_x, 2 * TILE, 1, false},
        {21, low_x, 2 * TILE, -1, true},
        {21, peak_x, peak_y, 2000 * FT, false},  // on the peak: the ground is the bound
        {21, peak_x, peak_y, 2000 * FT - 1, true},
        {21, peak_x - 1, peak_y - 1, near_ground, false},
        {21, peak_x - 1, peak_y - 1, near_ground - 1, true},
        {14, peak_x, peak_y, 2050 * FT, false},  // an air burst's 50 ft above the bound
        {14, peak_x, peak_y, 2050 * FT - 1, true},
        {14, low_x, 2 * TILE, 50 * FT - 1, true},
    };
    for (const auto& c : cases) {
        calls.clear();
        viewpoint from = level_at(c.x, c.y - 800, c.end_z + 800);
        weapon_round* r = c.type == 21 ? gun(from.x, from.y, from.z)
                                       : round_activate(round_launch_from_drone(
                                             c.type, from, nullptr, 0, nullptr));
        ASSERT_NE(r, nullptr);
        int32_t d[3] = {0, 800, -800};
        EXPECT_EQ(round_check_collision(r, d), c.hit) << c.type << " " << c.x << " " << c.end_z;
        if (!c.hit) rounds_free(r);
    }
    // The same ridge in a grid that was never loaded: its posts are not the bound's.
    std::vector<terrain_post> own = ground.posts;
    for (int i = 0; i < TERRAIN_POSTS; i++) own[static_cast<size_t>(i) * TERRAIN_POSTS + 40].height = 1000;
    const terrain_post* loaded = terrain_grid;
    terrain_grid = own.data();
    calls.clear();
    weapon_round* r = gun(TILE, 40 * 0x100000 - 800, 990 * FT);
    int32_t d[3] = {0, 800, 0};
    EXPECT_TRUE(round_check_collision(r, d)) << "into a ridge of a grid put in place by hand";
    terrain_grid = loaded;
    terrain_files flat;
    flat.write("z.wz", "3d");
    terrain_load("Z.WZ\\", "3D\\");
}

}  // namespace

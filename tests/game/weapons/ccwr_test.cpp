// The weapon-release computer: impact points worked by hand, the time to release and its cue,
// the target checks, the gun solution, the aiming aids, and an MK-82 dropped through the round
// code landing where the computer said.
#include "game/weapons/ccwr.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/avionics/avionics.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/core/random.h"
#include "game/weapons/collide.h"
#include "game/weapons/weapons.h"
#include "placed_drone.h"
#include "round_fixture.h"

namespace {

constexpr int32_t FT = 256, TILE = 1 << 22;
constexpr int32_t X = 20 * TILE, Y = 20 * TILE;

struct Ccwr : round_fixture {
    placed_drone aircraft{USER_AIRCRAFT_OBJECT, 1};

    void SetUp() override {
        obj3d_fixture::SetUp();
        // The MK-82 and its flame, the aircraft and a helicopter (radius 4 ft).
        install_rounds({1101, 495, 606, 222});
        userdr_set_user_drone(&aircraft.d);
        designated_target = {};
        selected_weapon = 30;
        failure_flags[3] = 0;
        weapons_last_round = nullptr;
        fly(X, Y, 1000 * FT, 100000, 0, 0);
    }
    void TearDown() override {
        designated_target = {};
        selected_weapon = 0;
        failure_flags[3] = 0;
        weapons_last_round = nullptr;
        round_damage_use_default();
        userdr_set_user_drone(nullptr);
        flight_model.vp = nullptr;
        flight_model.object = nullptr;
        round_fixture::TearDown();
    }
    // The aircraft at a place with a world velocity, nose along the ground track, over flat
    // ground at height 0.
    void fly(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz) {
        aircraft.d.vp.x = x;
        aircraft.d.vp.y = y;
        aircraft.d.vp.z = z;
        matrix_from_angles(vx || vy ? fix_atan2(vx, vy) : 0, 0, 0, aircraft.d.vp.m);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) flight_physics.dcm[i][j] = i == j;
        // Model x is world y, model y world x, model z down.
        flight_physics.u = vy / 256.0;
        flight_physics.v = vx / 256.0;
        flight_physics.w = -vz / 256.0;
        cockpit_data.altitude = z;
        cockpit_data.height_above_ground = std::max(0, z);
    }
    void designate_point(int32_t x, int32_t y, int32_t z) {
        designated_target = {};
        designated_target.kind = TARGET_POINT;
        designated_target.x = x;
        designated_target.y = y;
        designated_target.z = z;
    }
};

// A distance along the unit ground track of +x (the normalised track is a little short of 1).
int32_t along_x(int32_t distance) {
    vector3 track{100000, 0, 0};
    vector_normalise(track);
    return fix_mul(track.x, distance);
}

// Level or climbing along +x at 100000 units/s (390 ft/s): 0.9 of it is 89856 on the ground
// after the >> 8 of the horizontal speed, 0.6 of it 59904.
TEST_F(Ccwr, PlainDropAndDispenserLandWhereWorkedByHand) {
    const struct {
        const char* what;
        int32_t feet, climb, weapon;
        int32_t distance;
    } cases[] = {
        // sqrt(64 x 1000) = 252, 252 << 8 = 64512 at the ground: 1575 ticks.
        {"bomb from 1000 ft", 1000, 0, 30, 89856 * 1575 / 200},
        // Half a second at 0.9 (44928), then 996 ft at 0.6, again 1575 ticks: nearer.
        {"dispenser from 1000 ft", 1000, 0, 29, 44928 + 59904 * 1575 / 200},
        // sqrt(64 x 20) = 35: 218 ticks.
        {"bomb from 20 ft", 20, 0, 30, 89856 * 218 / 200},
        // 16 ft after the half second: 200 ticks; the half second puts it farther.
        {"dispenser from 20 ft", 20, 0, 29, 44928 + 59904},
        // Up at 90 ft/s: 562 ticks to the apex at 1000 + 126 ft, 1673 ticks down from there.
        {"bomb climbing from 1000 ft", 1000, 25600, 30, 1004140},
    };
    for (const auto& c : cases) {
        selected_weapon = c.weapon;
        fly(X, Y, c.feet * FT, 100000, 0, c.climb);
        int32_t p[3];
        EXPECT_TRUE(ccwr_bomb_fall(p)) << c.what;
        EXPECT_EQ(p[0] - X, along_x(c.distance)) << c.what;
        EXPECT_EQ(p[1], Y) << c.what;
        EXPECT_EQ(p[2], 0) << c.what << ": on the ground";
    }
}

TEST_F(Ccwr, RetardedAndCbu15FallsWorkedByHand) {
    const struct {
        const char* what;
        bool (*fall)(int32_t*);
        int32_t feet;
        int32_t distance;
    } cases[] = {
        // 600 ft free (1218 ticks, 547223), the half second (40435), then from 396 ft at
        // -0.6 x (49920 + 4096) with 0.6 of the speed (477 ticks, 128582).
        {"retarded from 1000 ft", ccwr_retarded_fall, 1000, 547223 + 40435 + 128582},
        // One second and the transition (130291), then from 165 ft at -4915: 530 ticks.
        {"retarded from 200 ft", ccwr_retarded_fall, 200, 130291 + 53913 * 530 / 200},
        // 0.9 and 0.6 half seconds (44928, 29952), 1.55 s of the 23-degree dive at 0.3
        // (46481), 2.11 s of motor (638643).
        // At the ground the retarded fall's square root is of -1815, taken as 0: the fall
        // "ends" 119 ticks before it starts.
        {"retarded on the ground", ccwr_retarded_fall, 0, 130291 + 53913 * -119 / 200},
        {"CBU-15 from 1000 ft", ccwr_cbu15_fall, 1000, 44928 + 29952 + 46481 + 638643},
    };
    for (const auto& c : cases) {
        fly(X, Y, c.feet * FT, 100000, 0, 0);
        int32_t p[3];
        EXPECT_TRUE(c.fall(p)) << c.what;
        EXPECT_EQ(p[0] - X, along_x(c.distance)) << c.what;
    }
}

TEST_F(Ccwr, TimeToReleaseAndTheCue) {
    int32_t p[3];
    ccwr_bomb_fall(p);
    // 0.9 of the speed is 90000 units/s along +x.
    const struct {
        const char* what;
        int32_t target_x, target_y;
        double seconds;
        int32_t ticks, cue;
    } cases[] = {
        {"10 s ahead", p[0] + 900000, p[1], 10.0, 2000, 0},
        {"passed long ago", p[0] - 90000 * 200, p[1], -100.0, -20000, 1},
        // Straight across the line to the target: b is 0; the cue stays as it was.
        {"abeam", p[0], p[1] + 100000, 0.0, -1, 1},
        {"just reached", p[0], p[1], 0.0, -1, 1},
        {"10 s ahead again", p[0] + 900000, p[1], 10.0, 2000, 0},
        {"abeam again", p[0], p[1] - 100000, 0.0, -1, 0},
    };
    for (const auto& c : cases) {
        designate_point(c.target_x, c.target_y, 0);
        int32_t ticks = 12345;
        EXPECT_DOUBLE_EQ(ccwr_time_to_release(&ticks), c.seconds) << c.what;
        EXPECT_EQ(ticks, c.ticks) << c.what;
        EXPECT_EQ(ccwr_release_cue(), c.cue) << c.what;
    }
    // The toss computes its own point and always clears the cue.
    designate_point(p[0] - 90000 * 200, p[1], 0);
    ccwr_time_to_release(p);
    ASSERT_EQ(ccwr_release_cue(), 1);
    int32_t ticks;
    EXPECT_LT(ccwr_toss_time_to_release(&ticks), 0);
    EXPECT_EQ(ccwr_release_cue(), 0);
    designated_target = {};
    EXPECT_EQ(ccwr_toss_time_to_release(&ticks), 0) << "no target, no time, no fatal error";
    EXPECT_EQ(ticks, -1);
}

TEST_F(Ccwr, ANegativeSquareRootHasNoSolution) {
    designate_point(X - 90000 * 200, Y, 0);  // long passed: the cue is set
    int32_t ticks;
    ccwr_time_to_release(&ticks);
    ASSERT_EQ(ccwr_release_cue(), 1);
    // 100 ft below the datum: the fall's square root is of a negative number.
    fly(X, Y, -100 * FT, 100000, 0, 0);
    int32_t p[3];
    EXPECT_FALSE(ccwr_bomb_fall(p));
    EXPECT_EQ(std::vector<int32_t>(p, p + 3), (std::vector<int32_t>{X, Y, -100 * FT}));
    for (auto* f : {ccwr_time_to_release, ccwr_time_to_release_b}) {
        EXPECT_EQ(f(&ticks), 0.0);
        EXPECT_EQ(ticks, -1);
        EXPECT_EQ(ccwr_release_cue(), 1) << "kept";
    }
}

TEST_F(Ccwr, OnlyASurfaceTargetHasATimeToRelease) {
    placed_drone tank{222, 0}, helicopter{222, 2};
    tank.d.vp = level_at(X + 1000000, Y, 0);
    helicopter.d.vp = level_at(X + 1000000, Y, 200 * FT);
    const struct {
        const char* what;
        target_handle target;
        bool fatal;
    } cases[] = {
        {"nothing designated", {}, true},
        // Never asked before: the domain is worked out, not read as unset.
        {"a ground point", {X + 1000000, Y, 0, TARGET_POINT, DOMAIN_UNKNOWN, nullptr, {}, 0}, false},
        {"a point in the air",
         {X + 1000000, Y, 100, TARGET_POINT, DOMAIN_UNKNOWN, nullptr, {}, 0},
         true},
        {"a tank", *tank.handle(), false},
        {"a helicopter", *helicopter.handle(), true},
    };
    for (const auto& c : cases) {
        for (auto* f : {ccwr_time_to_release, ccwr_time_to_release_b, ccwr_time_to_release_alt}) {
            designated_target = c.target;
            int32_t ticks;
            std::string text = fatal_text_of([&] { f(&ticks); });
            EXPECT_EQ(text.find("Incorrect target type for bomb time to release (CCWR)") !=
                          std::string::npos,
                      c.fatal)
                << c.what << ": " << text;
        }
    }
}

TEST_F(Ccwr, GunSolutionWithinThreeTimesTheTargetsSize) {
    selected_weapon = 21;
    placed_drone helicopter{222, 2}, tank{222, 0};
    fly(X, Y, 1000 * FT, 0, 200000, 0);  // along +y
    // The helicopter object is 1024 across: the bullets must pass within 3072. The range is
    // taken as max + min / 4, so an offset x misses by about 1.03 x.
    const struct {
        const char* what;
        placed_drone* target;
        int32_t off_x;
        bool hud_failed, solution;
    } cases[] = {
        {"dead ahead", &helicopter, 0, false, true},
        {"just within", &helicopter, 2950, false, true},
        {"just outside", &helicopter, 3000, false, false},
        {"a ground target", &tank, 0, false, false},
        {"nothing designated", nullptr, 0, false, false},
        {"the HUD failed", nullptr, 0, true, true},
    };
    for (const auto& c : cases) {
        designated_target = {};
        if (c.target) {
            c.target->d.vp = level_at(X + c.off_x, Y + 2000 * FT, 1000 * FT);
            designated_target = *c.target->handle();
        }
        failure_flags[3] = c.hud_failed ? FAIL3_HUD : 0;
        EXPECT_EQ(ccwr_gun_solution(), c.solution) << c.what;
    }
}

TEST_F(Ccwr, AimingAids) {
    const struct {
        int32_t origin[3], direction[3];
        bool meets;
        int32_t point[3];
    } rays[] = {
        {{1000, 2000, 5000}, {300, 400, -100}, true, {16000, 22000, 0}},
        {{1000, 2000, 5000}, {300, 400, 100}, true, {-14000, -18000, 0}},  // behind
        {{1000, 2000, 5000}, {300, 400, 0}, false, {700, 1600, 5000}},
    };
    for (const auto& c : rays) {
        int32_t p[3];
        EXPECT_EQ(ray_ground_intersection(c.origin, c.direction, p), c.meets);
        EXPECT_EQ(std::vector<int32_t>(p, p + 3), std::vector<int32_t>(c.point, c.point + 3));
    }

    // 10 s of the GUN's 1280000 units/s from the last round to the target's stored position.
    selected_weapon = 21;
    weapon_round last{};
    last.type = 21;
    last.vp = level_at(X, Y, 1000 * FT);
    designate_point(X, Y + 12800000, 1000 * FT);
    EXPECT_EQ(wpn_time_to_target(), 0) << "no round launched";
    weapons_last_round = &last;
    EXPECT_EQ(wpn_time_to_target(), 10);
    designated_target = {};
    EXPECT_EQ(wpn_time_to_target(), 0) << "no target";

    // From the aircraft to the targeting offset, then the lead of an aircraft target: its
    // speed x those seconds x 0.005.
    placed_drone fighter{222, 1};
    fighter.d.vp = level_at(X, Y + 12800000, 1000 * FT);
    fighter.d.speed = 256000;
    designated_target = *fighter.handle();
    for (int i = 0; i < 3; i++) designated_target.offset[i] = (&fighter.d.vp.x)[i];
    EXPECT_EQ(wpn_time_to_target_from_aircraft(), 10);
    int32_t p[3];
    wpn_lead_point(p);
    EXPECT_EQ(std::vector<int32_t>(p, p + 3),
              (std::vector<int32_t>{X, Y + 12800000 + 12800, 1000 * FT}));
    designated_target = {};
    wpn_lead_point(p);
    EXPECT_EQ(std::vector<int32_t>(p, p + 3), (std::vector<int32_t>{0, 0, 0}));
    designate_point(1, 2, 3);
    wpn_lead_point(p);
    EXPECT_EQ(std::vector<int32_t>(p, p + 3), (std::vector<int32_t>{1, 2, 3}));
}

// An MK-82 dropped from 1000 ft through the round code in 10-tick steps: the log of its
// positions, then the terrain hit point and the step's travel there.
struct drop_log {
    std::vector<int32_t> path;
    int32_t hit[3] = {};
    int32_t last_step = 0;
};
drop_log* current_drop = nullptr;

drop_log drop_mk82(drone& aircraft) {
    rounds_reset();
    rounds_flight_reset();
    lib_random_seed = 1;
    game_random_set_seed(1);
    global_time = 1000;
    set_step(10);
    drop_log log;
    current_drop = &log;
    round_damage.blast = [](const int32_t* at, weapon_round* r) {
        for (int i = 0; i < 3; i++) current_drop->hit[i] = at[i];
        current_drop->last_step =
            vector_length(fix_mul(r->velocity[0], delta_time), fix_mul(r->velocity[1], delta_time),
                          fix_mul(r->velocity[2], delta_time));
    };
    weapon_round* r = round_activate(
        round_launch_from_drone(30, aircraft.vp, drone_own_target_handle(&aircraft), 0, &aircraft));
    for (int i = 0; i < 1000 && r && r->type == 30; i++) {
        log.path.insert(log.path.end(), {r->vp.x, r->vp.y, r->vp.z});
        rounds_update();
        global_time += 10;
    }
    current_drop = nullptr;
    return log;
}

TEST_F(Ccwr, Mk82From1000FeetLandsWithinOneStepOfThePrediction) {
    // 586 ft/s on a 3-4-5 heading.
    fly(X, Y, 1000 * FT, 120000, 90000, 0);
    int32_t predicted[3];
    ASSERT_TRUE(ccwr_bomb_fall(predicted));
    drop_log first = drop_mk82(aircraft.d);
    ASSERT_GT(first.path.size(), 100u) << "it fell for some seconds";
    EXPECT_EQ(first.hit[2], 0) << "on the flat ground";
    EXPECT_GT(first.last_step, 0);
    int32_t miss = vector_length(first.hit[0] - predicted[0], first.hit[1] - predicted[1], 0);
    EXPECT_LE(miss, first.last_step) << "predicted (" << predicted[0] << ", " << predicted[1]
                                     << "), hit (" << first.hit[0] << ", " << first.hit[1] << ")";
    drop_log second = drop_mk82(aircraft.d);
    EXPECT_EQ(second.path, first.path);
    EXPECT_EQ(std::vector<int32_t>(second.hit, second.hit + 3),
              std::vector<int32_t>(first.hit, first.hit + 3));
}

}  // namespace

// Round movement: a shell's exact step, a bomb's sink whatever the step, the air density's
// edges, the chance test by the round's random state, and a CBU-87B opening.
#include "game/weapons/roundmove.h"

#include <gtest/gtest.h>

#include "game/drone/userdr.h"
#include "game/gameloop.h"
#include "game/sound/neighbours.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "round_fixture.h"

namespace {

constexpr int32_t FT = 256, TILE = 1 << 22;

struct RoundMove : round_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        // The round objects and the canisters' variable parts used here.
        install_rounds({7, 741, 1101, 1167, 1168, 1169});
    }
};

TEST_F(RoundMove, ShellStepsAlongItsNose) {
    weapon_round* r = round_activate(
        round_launch_ballistic(21, level_at(TILE, TILE, 1000 * FT), nullptr, nullptr));
    ASSERT_NE(r, nullptr);
    int32_t d[3];
    round_update_speed(r);
    EXPECT_EQ(r->speed, 1280000) << "no thrust, no drag";
    round_move(r, d);
    // 1280000 x dt(2 ticks = 1/100 s), rounded, along +y.
    int32_t step = fix_mul(1280000, delta_time);
    EXPECT_EQ(step, 12800);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], fix_mul(FIX_ONE, step));
    EXPECT_EQ(d[2], 0);
}

TEST_F(RoundMove, BombSinksAtGravityWhateverTheStep) {
    for (int32_t ticks : {10, 20}) {
        rounds_reset();
        set_step(ticks);
        weapon_round* r = round_activate(
            round_launch_from_drone(30, level_at(TILE, TILE, 1000 * FT), nullptr, 0, nullptr));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->velocity[2], 0) << "released at rest";
        // One second of steps.
        for (int32_t t = 0; t < 200; t += ticks) {
            round_update_speed(r);
            int32_t d[3];
            round_move(r, d);
            EXPECT_GE(r->speed, 0) << "the drag never leaves a negative speed";
        }
        // Each step rounds its share of the second.
        EXPECT_NEAR(r->velocity[2], -0x2000, 10) << ticks << "-tick steps";
    }
}

TEST_F(RoundMove, AirDensityEdges) {
    const struct {
        int32_t height;
        double ratio;
    } cases[] = {{-5, 1.0},
                 {0, 1.0},
                 {255999, 1.0},
                 {256000, 0.971},
                 {256000 * 70 - 1, 0.061},
                 {256000 * 70, 0.058},
                 {0x7fffffff, 0.058}};
    for (const auto& c : cases) EXPECT_EQ(air_density_ratio(c.height), c.ratio) << c.height;
}

TEST_F(RoundMove, ChanceFollowsTheRoundsRandomState) {
    weapon_round* r = rounds_alloc();
    round_init(r, 6, nullptr);  // Stinger: odds 20
    int successes = 0;
    for (int32_t state = 0; state < 400; state++) {
        r->random = state;
        int32_t before = state;
        bool hit = round_chance(r);
        // The draw is the state the round held.
        EXPECT_EQ(hit, before % 20 == 0) << state;
        successes += hit;
    }
    EXPECT_EQ(successes, 20);
    game_mode = 4;  // linked deathmatch: one in 24
    r->random = 48;
    EXPECT_TRUE(round_chance(r));
    r->random = 20;
    EXPECT_FALSE(round_chance(r));
}

TEST_F(RoundMove, Cbu87OpensAt400FeetIntoTwentyBombletsAndEnds) {
    set_step(10);
    weapon_round* c = round_activate(
        round_launch_from_drone(39, level_at(TILE, TILE, 402 * FT), nullptr, 0, nullptr));
    ASSERT_NE(c, nullptr);
    int32_t before = rounds_live;
    // Stage 1 at once, then it falls until 200 ticks have passed, 16 ft below 400 ft.
    for (int i = 0; i < 20; i++) rounds_update();
    EXPECT_EQ(c->stage, 1);
    EXPECT_EQ(c->type, 39);
    rounds_update();
    EXPECT_EQ(rounds_live, before - 1 + 20) << "twenty bomblets, the canister ended";
    EXPECT_EQ(c->type, 0);
    int bomblets = 0;
    for (const weapon_round& r : round_pool) bomblets += r.type == 42;
    EXPECT_EQ(bomblets, 20);
}

}  // namespace

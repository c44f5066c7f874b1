/*
 * Checks that the game's random draws depend on the game seed alone, so that machines sharing a
 * seed draw the same numbers. A draw returns the seed held before the call, then replaces both
 * that seed and the library's. Each test therefore sets the game seed first and compares draws and
 * seeds in call order.
 */
#include "game/core/random.h"

#include <gtest/gtest.h>

#include "library/maths/maths.h"

TEST(GameRandom, SeedOneGivesTheKnownSequence) {
    game_random_set_seed(1);
    EXPECT_EQ(game_random(), 1);
    EXPECT_EQ(game_random_get_seed(), 1103500926);
    EXPECT_EQ(lib_random_seed, 0x967EB0E7u);
    EXPECT_EQ(game_random(), 1103500926);
    EXPECT_EQ(game_random_get_seed(), 1067855711);
}

TEST(GameRandom, TwoMachinesWithTheSameSeedStayInStep) {
    // Each machine's state is its game seed; the library seed is whatever it last left there,
    // and other modules step that one in between.
    int32_t seeds[2];
    for (int32_t start : {0, 12345, 0x7FFFFFFF}) {
        uint32_t library[2][200];
        int32_t drawn[2][200];
        for (int m = 0; m < 2; m++) {
            game_random_set_seed(start);
            lib_random_seed = m ? 0xDEADBEEFu : 7u;
            for (int i = 0; i < 200; i++) {
                drawn[m][i] = game_random();
                library[m][i] = lib_random_seed;
                // Only the second machine steps the library seed between draws; the equal values
                // below show that each draw overwrites it from the game seed.
                if (m) lib_random_step();
                EXPECT_GE(drawn[m][i], 0) << start << " draw " << i;
            }
            seeds[m] = game_random_get_seed();
        }
        for (int i = 0; i < 200; i++) {
            EXPECT_EQ(drawn[0][i], drawn[1][i]) << start << " draw " << i;
            EXPECT_EQ(library[0][i], library[1][i]) << start << " draw " << i;
        }
        EXPECT_EQ(seeds[0], seeds[1]) << start;
    }
}

TEST(GameRandom, APartnersNegativeSeedNeverGivesANegativeDraw) {
    struct row {
        int32_t sent;
        int32_t applied;
    } rows[] = {{-1, 0x7FFFFFFF}, {INT32_MIN, 0}, {INT32_MIN + 5, 5}, {42, 42}};
    for (const row& r : rows) {
        game_random_set_seed(r.sent);
        EXPECT_EQ(game_random_get_seed(), r.applied) << r.sent;
        EXPECT_GE(game_random() % 80, 0) << r.sent;
        EXPECT_GE(game_random(), 0) << r.sent;
    }
}

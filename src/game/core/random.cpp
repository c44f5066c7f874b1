/*
 * Draws numbers from the game's own seed, which is loaded into the library generator for each
 * draw, so other uses of the library seed don't disturb the sequence.
 */
#include "game/core/random.h"

#include "library/maths/maths.h"

int32_t game_random_seed = 0;

int32_t game_random() {
    int32_t previous = game_random_seed;
    lib_random_seed = static_cast<uint32_t>(previous);
    uint32_t s1 = lib_random_step();
    uint32_t s2 = lib_random_step();
    // The first step fills bits 16 to 30 and the second bits 0 to 14; bits 15 and 31 stay 0.
    game_random_seed = static_cast<int32_t>((s1 & 0x7FFF0000u) | ((s2 >> 16) & 0x7FFFu));
    return previous;
}

int32_t game_random_get_seed() {
    return game_random_seed;
}

void game_random_set_seed(int32_t seed) {
    game_random_seed = seed & 0x7FFFFFFF;
}

// The game's shared random generator: linked machines draw the same sequence from the same seed.
#pragma once
#include <cstdint>

extern int32_t game_random_seed;

// Returns the state and advances it by two steps of the library generator, leaving the library
// seed at the second step.
int32_t game_random();
int32_t game_random_get_seed();
// A seed from the link is outside input: bit 31 is dropped so that no draw is negative.
void game_random_set_seed(int32_t seed);

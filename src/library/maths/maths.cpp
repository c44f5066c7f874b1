// Stand-in: seeds only, until the maths module is built.
#include "library/maths/maths.h"

uint32_t lib_random_seed = 0;

namespace {
uint32_t rand_seed = 1;
}

uint32_t lib_random_step() {
    lib_random_seed = lib_random_seed * 1103515245u + 12345u;
    return lib_random_seed;
}

int lib_rand() {
    rand_seed = rand_seed * 214013u + 2531011u;
    return static_cast<int>((rand_seed >> 16) & 0x7fff);
}

void lib_srand(uint32_t seed) { rand_seed = seed; }

void maths_init() {
    lib_random_seed = 0;
    lib_srand(0);
}

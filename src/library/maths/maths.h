// Fixed-point maths, angles, matrices and the trigonometry tables.
#pragma once
#include <cstdint>

// The library's shared seed, stepped in place as seed x 1103515245 + 12345.
extern uint32_t lib_random_seed;
uint32_t lib_random_step();

// The program's own rand and srand: the classic 15-bit generator, never the C library's,
// because linked peers must draw the same sequence.
int lib_rand();
void lib_srand(uint32_t seed);

void maths_init();

// Polygon scan conversion, span fillers and discs in the current screen.
#pragma once
#include <cstdint>

// Filled disc in a four-byte pattern (colour * 0x01010101 for one colour).
void disc_fill_flat(uint32_t pattern, int32_t radius, int32_t cx, int32_t cy);

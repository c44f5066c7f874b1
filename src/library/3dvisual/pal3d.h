// The 3D palette's colour tables that object drawing reads.
#pragma once
#include <cstdint>

// The active colour remap table (normal or monochrome); every object colour passes through it.
extern uint8_t pal3d_remap[256];
// The translucency table: entry c is the colour seen through glass over colour c.
extern uint8_t pal3d_glass[256];

// Loads "GLASS.CMP" from a zone directory (with its trailing backslash).
void pal3d_load_glass(const char* zone_dir);

// Terrain of the current war zone.
#pragma once
#include <cstdint>

void terrain_load_textures();
int32_t terrain_max_height();
// Ground height in world units at (x, y); 0 outside the world.
int32_t terrain_height(int32_t x, int32_t y);

// Terrain of the current war zone.
#pragma once
#include <cstdint>

void terrain_load_textures();
int32_t terrain_max_height();

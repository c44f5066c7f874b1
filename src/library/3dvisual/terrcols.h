// Terrain colours: the zone's 64 ramp colours, their shade and fade rows, the brightness rows,
// and the distance haze of terrain and feature colours.
#pragma once
#include <cstdint>

// Ramps of the terrain colours, dark to bright: A 71..82, B 83..98, C 99..114, D 115..126,
// E 127..134.
constexpr int TERRAIN_FIRST_COLOUR = 71;
constexpr int TERRAIN_COLOURS = 64;

// Below the horizon; 0 before the first load.
extern int32_t terrain_ground_colour;

// Loads "TERRAIN.RGB" (not applied) and "TERRCOLS.BIN" of the zone directory and sets the
// terrain's shade, fade and brightness rows.
void terrain_load_colours(const char* zone_dir);
// The fill pattern of a colour code seen at a distance (world units), through the active remap.
uint32_t terrain_haze_colour(uint32_t distance, uint8_t code);

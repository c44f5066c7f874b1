// Plan-view map drawing: the theatre seen from above in the current 2D map view, with its
// relief or elevation bands, contours, features and ground objects.
#pragma once
#include <cstdint>

// 0 until the front end builds its screens; with a style the background is the base colour
// and the terrain is drawn as elevation bands.
extern int32_t map_style;
extern int32_t map_base_colour;

enum : int32_t {
    MAP_YIELD = 1,     // give way to other threads after each row
    MAP_TERRAIN = 2,   // relief or elevation
    MAP_CONTOURS = 4,  // contour lines over all tiles after the first pass
    MAP_OUTLINES = 8,  // ground objects as outlines, else as dots
    MAP_DYNAMIC = 16,  // the ground war's dynamic ground objects too
};
constexpr int32_t MAP_FLAGS_PLANNER = 0x1b;
constexpr int32_t MAP_FLAGS_COCKPIT = 0xa;

// The 8-byte parameter block: the contour interval in feet, then the layer flags.
struct map_params_t {
    int32_t contour_interval;
    int32_t flags;
};
static_assert(sizeof(map_params_t) == 8);
extern map_params_t map_params;
void map_set_params(const map_params_t& params);

// Draws the whole map into the current 2D map view (window, centre, scale and heading set by
// the caller). A drawing that yielded starts again when the world was reloaded meanwhile.
void map_draw();
// How the drawing gives way after a row (thread_yield_if_due; tests put a stand-in in).
extern int (*map_yield_if_due)();

// The map form of the features: offsets packed in bytes turned into map-plane positions by
// look-up, [0] by the rotation's cosine, [1] by its sine, indexed by the byte itself.
struct map_rotation_t {
    int32_t sector[2][256];  // (b - 8) steps of 2^26
    int32_t coarse[2][256];  // (b - 128) steps of 2^18
    int32_t fine[2][256];    // (b - 32) steps of 2^12
    int32_t finest[2][256];  // (b - 32) steps of 2^6
};
extern map_rotation_t map_rotation;
void map_prepare_rotation();

// The terrain of mapgrid_tile (its index, map-plane origin and visibility set by the caller).
void plan_terrain_tile();
void plan_terrain_tile_elevation();
void plan_contour_tile();

// The elevation level of a height for the theatre's peak, and the colour of a level at a
// pixel whose dither threshold is given.
float plan_elevation_level(int32_t height_ft, int32_t peak_ft);
int32_t plan_elevation_colour(float level, int32_t threshold, int32_t base);

// Relief colours of the two triangles of a cell by ramp 0..6.
extern const uint8_t plan_relief_colours[2][7];

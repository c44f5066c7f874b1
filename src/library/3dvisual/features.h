// Ground features: rivers, lakes, sea, roads, railways, runways and taxiways lying flat on the
// ground, per tile and per super-tile, drawn onto the terrain and asked what lies under a point.
#pragma once
#include <cstdint>

#include "library/graphics/poly.h"

enum feature_kind : int32_t {
    FEATURE_UNKNOWN = 0,
    FEATURE_RIVER = 1,
    FEATURE_LAKE = 2,
    FEATURE_OCEAN = 3,
    FEATURE_ROAD = 4,
    FEATURE_RAILWAY = 5,
    FEATURE_RUNWAY = 6,
    FEATURE_TAXIWAY = 7
};
extern const char* const feature_kind_names[8];

constexpr int FEATURE_MAX_VERTICES = 256;

// Loads "FEATURES.BIN", "FEATURE1.LYR", "SUPER.BIN" and "SUPER1.LYR" of the world set-up
// record's theatre directory. Every offset, count and index is checked; a damaged file is fatal.
void features_load();
// Checks and installs file images (copied); false after the fatal error naming the file.
bool features_install(const uint8_t* features, int32_t features_size, const uint8_t* layer,
                      int32_t layer_size, const uint8_t* super, int32_t super_size,
                      const uint8_t* super_layer, int32_t super_layer_size);
// The super-tile step for the frame pipeline's current sector: super features are drawn on
// the plan-view map only, so nothing happens here.
void features_collect_super();
// Draws the feature of the frame pipeline's current tile at once.
void features_collect_sector();

// Plan-view map: the near list of the tile's feature (or the super-tile's super feature) with
// its corner at map-plane (ox, oy), by the map's rotation tables, clipped to the map window.
void features_map_tile(int32_t tx, int32_t ty, int32_t ox, int32_t oy);
void features_map_super(int32_t sx, int32_t sy, int32_t ox, int32_t oy);

// The kind under a ground position: the tile layer, then the super layer, which also covers
// the ground beyond the world square.
feature_kind feature_at_point(int32_t x, int32_t y);

// Vertex blocks to positions relative to the tile (or super-tile) corner in x and y of out.
// Return the vertex count, or -1 when the block does not fit in avail bytes or holds more than
// FEATURE_MAX_VERTICES.
int features_unpack_vertices(const uint8_t* block, int64_t avail, poly_vertex* out);
int features_unpack_super_vertices(const uint8_t* block, int64_t avail, poly_vertex* out);
// The kind of the first polygon (modes 2 to 5) of a checked list that holds (x, y), 0 when none.
feature_kind features_point_in_polys(const uint8_t* list, const poly_vertex* vertices, int32_t x,
                                     int32_t y);

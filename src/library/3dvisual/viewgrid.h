// Which terrain tiles and sectors the camera (or the plan-view map window) can see, the box
// tests of the tile or sector being visited, and the cloud layer's range.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

// An empty range is first 0x7fffffff, last 0x80000000 and count 0.
struct grid_range {
    int32_t x_first, x_last, y_first, y_last;
    int32_t count;
};
constexpr int32_t GRID_EMPTY_FIRST = 0x7fffffff;
constexpr int32_t GRID_EMPTY_LAST = static_cast<int32_t>(0x80000000u);

// The tile or sector the caller's loop is visiting; it sets x, y and origin before each test.
struct grid_cell {
    int32_t x, y;      // absolute index
    vector3 origin;    // view space (3D) or map plane (plan view) of its lowest corner
    int32_t far_tile;  // 3D tiles: more than 3 tiles from the camera's tile
    int32_t visible;   // the last test's answer
};

// 3D view: tiles as offsets from the camera's tile, sectors from the camera's sector.
extern grid_range viewgrid_range;
extern grid_cell viewgrid_tile;
extern grid_range terrain_sector_range;
extern grid_cell terrain_sector;
extern grid_range cloudgrid_range;

// Tile count of the view's range; 0 means no terrain this frame.
int32_t viewgrid_setup();
// 0 outside, 1 partly, 2 wholly inside the view.
int viewgrid_tile_visible();
int32_t terrain_sectors_setup();
int terrain_sector_visible();
// Tile count of the cloud range (offsets -18..18, absolute tiles 1..62).
int32_t cloudgrid_setup();

// Plan-view map: absolute tiles 0..63 and sectors 0..15 under the 2D view's window.
extern grid_range mapgrid_range;
extern grid_cell mapgrid_tile;
extern grid_range mapsector_range;
extern grid_cell mapsector;
int32_t mapgrid_setup();
int mapgrid_tile_visible();
int32_t mapsectors_setup();
int mapsector_visible();

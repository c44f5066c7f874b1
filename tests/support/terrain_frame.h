// One frame of terrain the way the frame pipeline collects it: the view grid's tiles, each
// tested and collected, then the display list drawn.
#pragma once
#include <utility>
#include <vector>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/viewgrid.h"

// The view grid's tiles that pass the visibility test, in the pipeline's order (after
// viewgrid_setup).
inline std::vector<std::pair<int32_t, int32_t>> terrain_visible_tiles() {
    std::vector<std::pair<int32_t, int32_t>> tiles;
    const grid_range& r = viewgrid_range;
    for (int dx = r.x_first; dx <= r.x_last; dx++)
        for (int dy = r.y_first; dy <= r.y_last; dy++) {
            viewgrid_tile.x = view3d.tile_x + dx;
            viewgrid_tile.y = view3d.tile_y + dy;
            view3d_world_to_view(viewgrid_tile.x << 22, viewgrid_tile.y << 22, 0,
                                 viewgrid_tile.origin);
            if (viewgrid_tile_visible()) tiles.push_back({viewgrid_tile.x, viewgrid_tile.y});
        }
    return tiles;
}

inline void terrain_frame_draw() {
    objbuf_reset();
    if (viewgrid_setup()) {
        terrain_tiles_prepare();
        for (auto [x, y] : terrain_visible_tiles()) {
            viewgrid_tile.x = x;
            viewgrid_tile.y = y;
            terrain_collect_tile();
        }
    }
    objbuf_draw();
}

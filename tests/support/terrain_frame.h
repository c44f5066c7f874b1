// One frame of terrain the way the frame pipeline collects it: the view grid's tiles, each
// tested and collected, then the display list drawn.
#pragma once
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/viewgrid.h"

inline void terrain_frame_draw() {
    objbuf_reset();
    if (viewgrid_setup()) {
        terrain_tiles_prepare();
        const grid_range& r = viewgrid_range;
        for (int dx = r.x_first; dx <= r.x_last; dx++)
            for (int dy = r.y_first; dy <= r.y_last; dy++) {
                viewgrid_tile.x = view3d.tile_x + dx;
                viewgrid_tile.y = view3d.tile_y + dy;
                view3d_world_to_view(viewgrid_tile.x << 22, viewgrid_tile.y << 22, 0,
                                     viewgrid_tile.origin);
                if (viewgrid_tile_visible()) terrain_collect_tile();
            }
    }
    objbuf_draw();
}

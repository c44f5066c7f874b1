#include "library/3dvisual/terrain.h"

poly_vertex terrain_vertex_grid[TERRAIN_GRID_SPAN][TERRAIN_GRID_SPAN];
terrain_frame_t terrain_frame;
poly_vertex cloud_vertex_grid[256][256];

terrain_renderer terrain_choose_renderer(int32_t, int32_t, bool, bool) {
    return TERRAIN_DRAW_NONE;
}
void terrain_tiles_prepare() {}
void terrain_collect_tile() {}
void terrain_draw_tile(const display_entry*) {}
void cloudgrid_prepare() {}

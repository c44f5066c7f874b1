#include "library/3dvisual/terrain.h"

const terrain_post* terrain_grid = nullptr;
int32_t terrain_grid_top = 0;
int32_t terrain_peak_ft = 0;
poly_texture terrain_tex32[2][TERRAIN_TEXTURES];
poly_texture terrain_tex64[2][TERRAIN_TEXTURES];
poly_texture terrain_tex_special[2][TERRAIN_SPECIALS];
const uint8_t* terrain_colour_maps[4][TERRAIN_TEXTURES];
poly_vertex terrain_vertex_grid[TERRAIN_GRID_SPAN][TERRAIN_GRID_SPAN];
terrain_frame_t terrain_frame;
poly_vertex cloud_vertex_grid[256][256];

void terrain_load(const char*, const char*) {}
int32_t terrain_height(int32_t, int32_t) {
    return 0;
}
int32_t terrain_cell_max_height(int32_t, int32_t) {
    return 0;
}
void terrain_max_height() {}
void terrain_load_textures(const char*) {}
terrain_renderer terrain_choose_renderer(int32_t, int32_t, bool, bool) {
    return TERRAIN_DRAW_NONE;
}
void terrain_tiles_prepare() {}
void terrain_collect_tile() {}
void terrain_draw_tile(const display_entry*) {}
void cloudgrid_prepare() {}

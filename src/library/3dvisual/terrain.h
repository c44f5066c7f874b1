// Terrain of the current war zone: the height grid and its queries, the texture banks, and the
// tiles of the 3D view drawn or filed triangle by triangle.
#pragma once
#include <cstdint>

#include "library/graphics/poly.h"

struct display_entry;

// One post of "GRIDPOST.BIN". Bytes 3..7 describe the cell whose low corner is this post.
struct terrain_post {
    uint16_t height;  // feet
    uint8_t light;
    uint8_t colour1, colour2;  // flat and haze colour codes; 0xff stands for 0x4f
    uint8_t flags;             // bits 0-2 ramp 1, bits 3-5 ramp 2, bit 6 diagonal
    uint8_t tex1, tex2;        // bit 7 underlay; 0..96 ordinary, 97..126 special, 127 none
};
static_assert(sizeof(terrain_post) == 8);

constexpr int TERRAIN_POSTS = 257;
constexpr int32_t TERRAIN_GRID_BYTES = TERRAIN_POSTS * TERRAIN_POSTS * 8;
// Heights at or above this break the 16-ft steps of the post transform.
constexpr int32_t TERRAIN_HEIGHT_LIMIT = 33279;
enum : uint8_t { TERRAIN_DIAGONAL = 0x40, TERRAIN_UNDERLAY = 0x80, TERRAIN_NO_TEXTURE = 127 };
constexpr int TERRAIN_TEXTURES = 97;
constexpr int TERRAIN_SPECIALS = 31;
constexpr uint8_t TERRAIN_FIRST_SPECIAL = 97;

// Null before the first load; post (i, j) is terrain_grid[i * 257 + j].
extern const terrain_post* terrain_grid;
inline const terrain_post& terrain_post_at(int i, int j) {
    return terrain_grid[i * TERRAIN_POSTS + j];
}
extern int32_t terrain_grid_top;  // highest post of all, 1/256 ft
extern int32_t terrain_peak_ft;   // highest post with both indices 0..255, feet

// Reads "GRIDPOST.BIN" of the zone directory, the zone's textures and the common colour maps.
// Directories end in a backslash ("KOREA.WZ\", "3DDATA\").
void terrain_load(const char* zone_dir, const char* common_dir);
// Ground height in 1/256 ft at (x, y); 0 outside the world or before the first load.
int32_t terrain_height(int32_t x, int32_t y);
// The highest corner of the cell holding (x, y), 1/256 ft; 0 outside the world.
int32_t terrain_cell_max_height(int32_t x, int32_t y);
// The highest post of each 64th of the world (the posts its cells read), worked out at each load
// for the grid it loaded.
extern int32_t terrain_tile_tops[64][64];
extern const terrain_post* terrain_tops_grid;
// Never below terrain_height(x, y), and read in a few instructions: a point above it is above
// the ground. 0 where the height is 0 (outside the world, no grid); INT32_MAX for a grid that
// is not the one last loaded, whose posts are not known.
inline int32_t terrain_ceiling(int32_t x, int32_t y) {
    if (static_cast<uint32_t>(x) > 0x0fffffffu || static_cast<uint32_t>(y) > 0x0fffffffu ||
        !terrain_grid)
        return 0;
    if (terrain_grid != terrain_tops_grid) return 0x7fffffff;
    return terrain_tile_tops[x >> 22][y >> 22];
}
// Computes terrain_peak_ft.
void terrain_max_height();

// Texture banks: bank 0 for cells with the diagonal bit set, bank 1 for the others.
extern poly_texture terrain_tex32[2][TERRAIN_TEXTURES];
extern poly_texture terrain_tex64[2][TERRAIN_TEXTURES];
extern poly_texture terrain_tex_special[2][TERRAIN_SPECIALS];
// Colour maps of the near fill: block (bank * 2 + second triangle), map by texture number.
extern const uint8_t* terrain_colour_maps[4][TERRAIN_TEXTURES];

// Loads the zone's three texture files again into the buffers of the last terrain_load;
// nothing before the first load.
void terrain_load_textures(const char* zone_dir);

// The posts of the view grid's range, in view space, rebuilt every frame for the tiles collected.
constexpr int TERRAIN_GRID_SPAN = 117;
extern poly_vertex terrain_vertex_grid[TERRAIN_GRID_SPAN][TERRAIN_GRID_SPAN];
struct terrain_frame_t {
    int32_t first_post_x, first_post_y;  // post of grid index (0, 0)
    int32_t posts_x, posts_y;            // posts prepared per axis
    int32_t camera_cell_x, camera_cell_y;
    // Statistics: posts transformed since the last reset, triangles of the last frame.
    int32_t posts_transformed;
    int32_t filed, dropped, drawn_at_once;
};
extern terrain_frame_t terrain_frame;
// The cloud layer's grid over the cloud range, by absolute post.
extern poly_vertex cloud_vertex_grid[256][256];

// Triangle entry payload (display_entry data words).
enum : int32_t {
    TRI_FIRST = 1,       // first triangle of the cell, else second
    TRI_AT_ONCE = 2,     // underlay, drawn at once and never filed
    TRI_UNTEXTURED = 4,  // texture number 127
    TRI_NEAR = 8,        // under a low camera, within two cells
};
enum { TRI_FLAGS, TRI_POST, TRI_VERTEX, TRI_OUTCODE, TRI_TIE, TRI_LOD };

// The six renderers (and none) by Terrain Detail, level of detail, texture and nearness.
enum terrain_renderer : int {
    TERRAIN_DRAW_NONE,
    TERRAIN_DRAW_FLAT,
    TERRAIN_DRAW_GOURAUD,
    TERRAIN_DRAW_TEXTURED32,
    TERRAIN_DRAW_TEXTURED64,
    TERRAIN_DRAW_PERSPECTIVE,
    TERRAIN_DRAW_GOURAUD_NEAR,
    TERRAIN_DRAW_COLOURMAP_NEAR,
};
terrain_renderer terrain_choose_renderer(int32_t terrain_detail, int32_t lod, bool textured,
                                         bool near);

// Once per frame after viewgrid_setup found tiles: sets up the range's post grid.
void terrain_tiles_prepare();
// The current tile of the view grid: its posts transformed (once a frame), underlay triangles
// drawn now, the rest filed.
void terrain_collect_tile();
// The display list's drawer of terrain triangles.
void terrain_draw_tile(const display_entry* e);
// Fills cloud_vertex_grid over the cloud range at the cloud-grid height.
void cloudgrid_prepare();

// The theatre's height grid: loaded once per zone into an owned buffer, answered everywhere.
#include "library/3dvisual/terrain.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/os/file.h"

const terrain_post* terrain_grid = nullptr;
int32_t terrain_grid_top = 0;
// Highest post of each tile of 4 x 4 cells, in 1/256 ft like terrain_grid_top.
int32_t terrain_tile_tops[64][64];
const terrain_post* terrain_tops_grid = nullptr;
// Whole feet, unlike the two tops above; set only by terrain_max_height.
int32_t terrain_peak_ft = 0;

poly_texture terrain_tex32[2][TERRAIN_TEXTURES];
poly_texture terrain_tex64[2][TERRAIN_TEXTURES];
poly_texture terrain_tex_special[2][TERRAIN_SPECIALS];
const uint8_t* terrain_colour_maps[4][TERRAIN_TEXTURES];

namespace {
constexpr int32_t TEX32_BYTES = 2 * TERRAIN_TEXTURES * 32 * 32;
constexpr int32_t TEX64_BYTES = 2 * TERRAIN_TEXTURES * 64 * 64;
constexpr int32_t SPECIAL_BYTES = 2 * TERRAIN_SPECIALS * 64 * 64;
constexpr int32_t COLOUR_MAP_BYTES = 4 * TERRAIN_TEXTURES * 64;
// Reloads write into the same buffers, so the descriptors stay valid.
uint8_t tex32_texels[TEX32_BYTES];
uint8_t tex64_texels[TEX64_BYTES];
uint8_t special_texels[SPECIAL_BYTES];
uint8_t colour_map_bytes[COLOUR_MAP_BYTES];
bool textures_loaded = false;

void build_descriptors(poly_texture* table, int count, int32_t code, int32_t size,
                       const uint8_t* texels) {
    // The rasterizer checks texel indices against the whole texture.
    for (int k = 0; k < count; k++) table[k] = {code, size * size, texels + k * size * size};
}

// Replaced whole by each load; the previous grid goes with it.
std::vector<terrain_post> grid_storage;

// A post takes 8 bytes in the file: a little-endian 16-bit height, then six single bytes.
terrain_post post_from_bytes(const uint8_t* p) {
    return {get_le16(p), p[2], p[3], p[4], p[5], p[6], p[7]};
}
}  // namespace

void terrain_load_textures(const char* zone_dir) {
    // Does nothing until the first terrain_load has set the flag. Later calls replace only the
    // texels; descriptors and colour maps stay as they are.
    if (!textures_loaded) return;
    std::string zone = zone_dir;
    load_file_exact((zone + "TERRTEXT.BMP").c_str(), tex32_texels, TEX32_BYTES, __FILE__, __LINE__);
    load_file_exact((zone + "TEXT64.RAW").c_str(), tex64_texels, TEX64_BYTES, __FILE__, __LINE__);
    load_file_exact((zone + "TEXT64SP.RAW").c_str(), special_texels, SPECIAL_BYTES, __FILE__,
                    __LINE__);
}

namespace {
void load_textures_and_maps(const char* zone_dir, const char* common_dir) {
    // Must be set before the call below, which otherwise returns without reading anything.
    textures_loaded = true;
    terrain_load_textures(zone_dir);
    // Each buffer holds two banks one after the other, so bank 1 starts at half its size.
    for (int b = 0; b < 2; b++) {
        build_descriptors(terrain_tex32[b], TERRAIN_TEXTURES, 1, 32,
                          tex32_texels + b * TEX32_BYTES / 2);
        build_descriptors(terrain_tex64[b], TERRAIN_TEXTURES, 2, 64,
                          tex64_texels + b * TEX64_BYTES / 2);
        build_descriptors(terrain_tex_special[b], TERRAIN_SPECIALS, 2, 64,
                          special_texels + b * SPECIAL_BYTES / 2);
    }
    std::string maps = std::string(common_dir) + "TERRTEXT.CMP";
    load_file_exact(maps.c_str(), colour_map_bytes, COLOUR_MAP_BYTES, __FILE__, __LINE__);
    // The stride 6208 is 97 maps of 64 bytes, so it has to change together with TERRAIN_TEXTURES.
    for (int b = 0; b < 4; b++)
        for (int n = 0; n < TERRAIN_TEXTURES; n++)
            terrain_colour_maps[b][n] = colour_map_bytes + b * 6208 + n * 64;
}
}  // namespace

// Reads and checks the posts in local buffers first, so a failed read, an excessive height or a
// bad ramp leaves the previous grid in use. Only then are the grid, the tile tops, the textures
// and the overall top replaced, in that order.
void terrain_load(const char* zone_dir, const char* common_dir) {
    std::string name = std::string(zone_dir) + "GRIDPOST.BIN";
    std::vector<uint8_t> bytes(TERRAIN_GRID_BYTES);
    if (!load_file_exact(name.c_str(), bytes.data(), TERRAIN_GRID_BYTES, __FILE__, __LINE__))
        return;
    std::vector<terrain_post> posts(TERRAIN_POSTS * TERRAIN_POSTS);
    uint16_t top = 0;
    for (size_t k = 0; k < posts.size(); k++) {
        posts[k] = post_from_bytes(&bytes[k * 8]);
        top = std::max(top, posts[k].height);
    }
    // The post transform steps heights in 1024-ft and 16-ft units up to 32 steps of each.
    if (top >= TERRAIN_HEIGHT_LIMIT) {
        fatal_error("Terrain file %s holds a height of %d ft, above %d ft", __FILE__, __LINE__,
                    name.c_str(), static_cast<int>(top), TERRAIN_HEIGHT_LIMIT - 1);
        return;
    }
    // Cells name Gouraud ramps 0..6; the last row and column describe no cell.
    for (int i = 0; i < 256; i++)
        for (int j = 0; j < 256; j++) {
            uint8_t f = posts[static_cast<size_t>(i) * TERRAIN_POSTS + j].flags;
            // Bits 0-2 and 3-5 each name a ramp. Flags of 0x3a hold 2 and 7, so that cell is
            // refused.
            if ((f & 7) == 7 || ((f >> 3) & 7) == 7) {
                fatal_error("Terrain file %s names colour ramp 7 at cell (%d, %d)", __FILE__,
                            __LINE__, name.c_str(), i, j);
                return;
            }
        }
    grid_storage = std::move(posts);
    // This pointer lasts until the next load replaces the storage; callers must not keep it across
    // loads.
    terrain_grid = grid_storage.data();
    // A tile's cells read the posts from its first row and column to the next tile's first.
    for (int t = 0; t < 64; t++)
        for (int u = 0; u < 64; u++) {
            // Five posts each way, so neighbouring tiles share their border posts. Tile 63 reaches
            // post 256, the last one.
            uint16_t h = 0;
            for (int i = 4 * t; i <= 4 * t + 4; i++)
                for (int j = 4 * u; j <= 4 * u + 4; j++) h = std::max(h, terrain_post_at(i, j).height);
            terrain_tile_tops[t][u] = static_cast<int32_t>(h) << 8;
        }
    // Records which grid the tile tops were worked out from.
    terrain_tops_grid = terrain_grid;
    load_textures_and_maps(zone_dir, common_dir);
    terrain_grid_top = static_cast<int32_t>(top) << 8;
}

// Interpolates on one of the two triangles of a cell, in 1/256 ft. Positions off the grid, or any
// position before a grid is loaded, give 0. The range check keeps i and j at 255 or less, so the
// posts at i + 1 and j + 1 exist.
int32_t terrain_height(int32_t x, int32_t y) {
    if (x < 0 || x > 0x0fffffff || y < 0 || y > 0x0fffffff || !terrain_grid) return 0;
    int i = x >> 20, j = y >> 20;
    int32_t fx = x & 0xfffff, fy = y & 0xfffff;
    int32_t p00 = terrain_post_at(i, j).height << 8, p01 = terrain_post_at(i, j + 1).height << 8;
    int32_t p10 = terrain_post_at(i + 1, j).height << 8;
    int32_t p11 = terrain_post_at(i + 1, j + 1).height << 8;
    // Mirrored in x, the other diagonal also runs from the low corner to the high one.
    if (!(terrain_post_at(i, j).flags & TERRAIN_DIAGONAL)) {
        std::swap(p00, p10);
        std::swap(p01, p11);
        // The mirrored fraction runs from 1 to 0x100000, so a point on the cell's low x edge gets
        // the full weight.
        fx = 0x100000 - fx;
    }
    // a and b end the diagonal, and c is the third corner of the triangle holding the point. With
    // a = 0, c = 256, b = 768, fx = 0x80000 and fy = 0x40000, e is 256 + 512 / 2 = 512 on the far
    // edge, and the height is half of that, 256.
    int32_t a = p00, b = p11;
    int32_t m = std::max(fx, fy), n = std::min(fx, fy);
    int32_t c = fx >= fy ? p10 : p01;
    // At the corner itself the height is a, and the division by m is avoided.
    if (m == 0) return a;
    int64_t e = c + static_cast<int64_t>(n) * (b - c) / m;
    return static_cast<int32_t>(a + ((static_cast<int64_t>(m) * (e - a)) >> 20));
}

// The largest of the four corner posts, which terrain_height cannot exceed within the same cell.
// It shares that function's 0 for positions off the grid.
int32_t terrain_cell_max_height(int32_t x, int32_t y) {
    if (x < 0 || x > 0x0fffffff || y < 0 || y > 0x0fffffff || !terrain_grid) return 0;
    int i = x >> 20, j = y >> 20;
    uint16_t h = std::max({terrain_post_at(i, j).height, terrain_post_at(i, j + 1).height,
                           terrain_post_at(i + 1, j).height, terrain_post_at(i + 1, j + 1).height});
    return static_cast<int32_t>(h) << 8;
}

// Scans rows and columns 0 to 255 only, so the peak can be lower than terrain_grid_top, which also
// counts the last row and column. Without a grid it becomes 0.
void terrain_max_height() {
    uint16_t peak = 0;
    if (terrain_grid)
        for (int i = 0; i < 256; i++)
            for (int j = 0; j < 256; j++) peak = std::max(peak, terrain_post_at(i, j).height);
    terrain_peak_ft = peak;
}

/*
 * Draws the cloud layer as cells spanning a grid of posts that already hold view-space positions
 * and outcodes. Collecting files a display entry per cell with just its post indices and type: far
 * tiles as single squares, tiles round the camera from a layout table with finer cells in the
 * middle. On the way it raises the shade of distant posts so that the sheet fades into haze.
 * Drawing looks the same posts up again, splits the cell into a fan of triangles and clips each
 * one, so the grid must keep its contents between the two steps.
 */
#include "library/3dvisual/clouds.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/viewgrid.h"
#include "library/debug/debug.h"

namespace {

constexpr int32_t TILE = 1 << 22;
constexpr int32_t HAZE_RANGE = 10 * TILE;
// Twelve of these steps cover the seven tiles from HAZE_RANGE to FADE_END; far_pass adds 18 levels
// for each.
constexpr int32_t HAZE_STEP = 0x255555;  // (17 - 10 tiles) / 12
constexpr int32_t FADE_END = 17 * TILE;
constexpr int32_t FAR_END = 18 * TILE;
constexpr int32_t NEAR_HAZE = 54;
constexpr int32_t FEET_2000 = 0x7d000;
constexpr uint32_t CLOUD_PATTERN = 166u | 167u << 8 | 166u << 16 | 167u << 24;
constexpr int MAX_TYPE = 11;

// Each type's corners as post offsets, round the cell clockwise seen from above, the fan's
// first vertex first (a side's midpoint, so no triangle is degenerate).
struct cell_shape {
    int count;
    int8_t corner[5][2];
};
// Indexed by cell type. Types 1 to 5 span four posts, a whole tile, and 6 to 11 span two; the
// callers of in_grid rely on this split. Type 0 is no cell.
constexpr cell_shape SHAPES[MAX_TYPE + 1] = {
    {0, {}},
    {4, {{0, 0}, {0, 4}, {4, 4}, {4, 0}}},
    {5, {{0, 2}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}},
    {5, {{2, 0}, {0, 0}, {0, 4}, {4, 4}, {4, 0}}},
    {5, {{4, 2}, {4, 0}, {0, 0}, {0, 4}, {4, 4}}},
    {5, {{2, 4}, {4, 4}, {4, 0}, {0, 0}, {0, 4}}},
    {4, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}},
    {5, {{0, 1}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}},
    {5, {{1, 0}, {0, 0}, {0, 2}, {2, 2}, {2, 0}}},
    {5, {{2, 1}, {2, 0}, {0, 0}, {0, 2}, {2, 2}}},
    {5, {{1, 2}, {2, 2}, {2, 0}, {0, 0}, {0, 2}}},
    {5, {{0, 1}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}},
};

// Only the post where a cell begins gets a type; the zeros between mean that no cell starts there.
// The filled part is nine by nine tiles, with the camera's tile in the middle.
struct near_layout {
    uint8_t type[CLOUD_LAYOUT][CLOUD_LAYOUT] = {};
    constexpr near_layout() {
        for (int tx = -4; tx <= 4; tx++)
            for (int ty = -4; ty <= 4; ty++) {
                int r = (tx + 4) * 4, c = (ty + 4) * 4;
                int ax = tx < 0 ? -tx : tx, ay = ty < 0 ? -ty : ty;
                if (ax <= 2 && ay <= 2) {
                    // The inner five by five tiles are each cut into four squares of two posts a
                    // side.
                    for (int i = 0; i < 4; i += 2)
                        for (int j = 0; j < 4; j += 2) type[r + i][c + j] = 6;
                } else if (ax == 3 && ay <= 2) {
                    // A whole tile beside the finer cells takes the shape with an extra corner
                    // midway along the shared side, so both sides use the same posts and no gap
                    // opens. For tx = -3, ty = 0 the entry is type[4][16] = 4, whose midpoint {4,
                    // 2} is on the side towards the centre.
                    type[r][c] = tx < 0 ? 4 : 2;
                } else if (ay == 3 && ax <= 2) {
                    type[r][c] = ty < 0 ? 5 : 3;
                } else {
                    type[r][c] = 1;
                }
            }
    }
};
constexpr near_layout LAYOUT;

int32_t level_of(const poly_vertex& v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v.shade) >> POLY_SHADE_SHIFT);
}

// The cap lets haze be added to a post that is already full without the level running past the
// top.
void set_level(poly_vertex& v, int32_t level) {
    v.shade = std::min(level, CLOUD_FULL_HAZE) << POLY_SHADE_SHIFT;
}

// Negated behind the viewer, which keeps such posts from passing for distant ones.
int32_t distance(const poly_vertex& v) {
    int32_t d = approx_dist3d(v.x, v.y, v.z);
    return v.y < 0 ? -d : d;
}

bool below_layer() {
    return view3d.cloud_position == 0;
}

int32_t haze_cut() {
    return below_layer() ? (view3d.camera.z / FEET_2000) << 22 : 0;
}

poly_vertex& post(int i, int j) {
    return cloud_vertex_grid[i][j];
}

// The far corner, at i + span and j + span, may have index 255 at most.
bool in_grid(int i, int j, int span) {
    return i >= 0 && j >= 0 && i + span <= 255 && j + span <= 255;
}

// A cell whose corners all lie beyond one side of the view draws nothing: it only takes its
// pool entry, so that what is filed after it fares as before when the pool runs full.
void file_cell(int i, int j, int type, int32_t depth) {
    const cell_shape& s = SHAPES[type];
    int32_t outside = ~0;
    for (int k = 0; k < s.count; k++) outside &= post(i + s.corner[k][0], j + s.corner[k][1]).outcode;
    if (outside) {
        objbuf_take_unused();
        return;
    }
    display_entry* e = objbuf_alloc();
    if (!e) return;
    e->type = DISPLAY_CLOUD;
    e->depth = depth;
    e->data[CLOUD_POST_X] = i;
    e->data[CLOUD_POST_Y] = j;
    e->data[CLOUD_CELL_TYPE] = type;
    objbuf_insert(e);
}

void far_pass(const grid_range& r, int32_t t) {
    for (int32_t ox = r.x_first; ox <= r.x_last; ox++)
        for (int32_t oy = r.y_first; oy <= r.y_last; oy++) {
            // These tiles belong to near_pass; filing them here as well would draw them twice.
            if (std::abs(ox) <= 4 && std::abs(oy) <= 4) continue;
            int i = (view3d.tile_x + ox) * 4, j = (view3d.tile_y + oy) * 4;
            if (!in_grid(i, j, 4)) continue;
            poly_vertex& first = post(i, j);
            int32_t d = distance(first);
            // Tiles beyond the range take no display entry.
            if (d > FAR_END || objbuf_counts.used >= OBJBUF_ENTRIES) {
                // The post is still set to full haze, because a neighbouring tile that is filed
                // may use it as a corner.
                set_level(first, CLOUD_FULL_HAZE);
                continue;
            }
            if (d > t) {
                // The division comes first, so haze rises in steps: with t at 10 tiles and d at
                // 12, 8388608 / 2446677 is 3 and 54 is added. The sum starts from the post's
                // present level, so a second pass over the same posts would haze them again.
                int32_t level = level_of(first) + (d - t) / HAZE_STEP * 18;
                if (d > FADE_END) {
                    level = CLOUD_FULL_HAZE;
                    // Past the end of the fade the other three corners are set too, since the
                    // tiles that begin at them may not be visited.
                    set_level(post(i + 4, j), level);
                    set_level(post(i, j + 4), level);
                    set_level(post(i + 4, j + 4), level);
                }
                set_level(first, level);
            }
            file_cell(i, j, 1, d);
        }
}

void near_pass(const grid_range& r, int32_t t, int32_t hk) {
    int32_t x0 = std::max(r.x_first, -4), x1 = std::min(r.x_last, 4);
    int32_t y0 = std::max(r.y_first, -4), y1 = std::min(r.y_last, 4);
    // The clamped tile range becomes table rows and columns, four to a tile, with row 16 the start
    // of the camera's own tile. A range wholly outside the table leaves the loop empty.
    for (int32_t row = (x0 + 4) * 4; row < (x1 + 5) * 4; row++)
        for (int32_t col = (y0 + 4) * 4; col < (y1 + 5) * 4; col++) {
            int type = LAYOUT.type[row][col];
            if (type == 0) continue;
            if (type > MAX_TYPE) {
                FATAL("Illegal cloud poly type in cloud poly lookup table.", __FILE__, __LINE__);
                return;
            }
            int i = (view3d.tile_x - 4) * 4 + row, j = (view3d.tile_y - 4) * 4 + col;
            int span = type <= 5 ? 4 : 2;
            if (!in_grid(i, j, span)) continue;
            if (objbuf_counts.used >= OBJBUF_ENTRIES) continue;
            poly_vertex& first = post(i, j);
            int32_t d = distance(first);
            // This takes effect once the camera is high enough below the layer. With a cut of 6
            // tiles, posts beyond 4 tiles get one fixed addition of 54 and posts beyond 11 tiles
            // get full haze.
            if (below_layer() && d > t)
                set_level(first, d > FADE_END - hk ? CLOUD_FULL_HAZE : level_of(first) + NEAR_HAZE);
            // The farthest corner's y becomes the depth, where far_pass uses the first post's
            // distance. Starting from INT32_MIN lets negative values count.
            int32_t depth = INT32_MIN;
            const cell_shape& s = SHAPES[type];
            for (int k = 0; k < s.count; k++)
                depth = std::max(depth, post(i + s.corner[k][0], j + s.corner[k][1]).y);
            file_cell(i, j, type, depth);
        }
}

// The posts come with their outcodes and, inside the view, their screen positions. A triangle
// wholly inside is drawn from the posts themselves, linked for the call; the clipper relinks and
// adds vertices, so it takes copies.
void draw_triangle(poly_vertex* a, poly_vertex* b, poly_vertex* c) {
    if (a->outcode & b->outcode & c->outcode) return;
    if (int32_t or_code = a->outcode | b->outcode | c->outcode) {
        poly_vertex chain[3] = {*a, *b, *c};
        chain[0].next = &chain[1];
        chain[1].next = &chain[2];
        chain[2].next = nullptr;
        // The chain is on the stack, so new vertices can use the pool from its start.
        poly_vertex* p = clip3d_poly_a(or_code, chain, 0);
        // Corners of a clipped triangle may coincide on the screen, hence the facing test that
        // skips repeated positions. Unclipped posts take the plain test below.
        if (!p || poly3d_winding_clipped(p) < 0) return;
        poly_gouraud(p, CLOUD_PATTERN);
        return;
    }
    a->next = b;
    b->next = c;
    c->next = nullptr;
    if (poly3d_winding(a) < 0) return;
    poly_gouraud(a, CLOUD_PATTERN);
}

}  // namespace

int32_t clouds_haze_start() {
    return HAZE_RANGE - haze_cut();
}

uint8_t clouds_layout(int row, int column) {
    if (row < 0 || column < 0 || row >= CLOUD_LAYOUT || column >= CLOUD_LAYOUT) return 0;
    return LAYOUT.type[row][column];
}

void clouds_collect() {
    const grid_range& r = cloudgrid_range;
    // A first index past the last marks an empty range.
    if (r.x_first > r.x_last || r.y_first > r.y_last) return;
    int32_t t = clouds_haze_start();
    // The far pass runs first, so when display entries run short its cells get them before the
    // near ones.
    far_pass(r, t);
    near_pass(r, t, haze_cut());
}

void clouds_draw(const display_entry* e) {
    int type = e->data[CLOUD_CELL_TYPE];
    // The type is checked before it indexes SHAPES, and the posts before their addresses are
    // taken.
    if (type < 1 || type > MAX_TYPE) return;
    int i = e->data[CLOUD_POST_X], j = e->data[CLOUD_POST_Y];
    const cell_shape& s = SHAPES[type];
    if (!in_grid(i, j, type <= 5 ? 4 : 2)) return;
    poly_vertex* v[5];
    for (int k = 0; k < s.count; k++) v[k] = &post(i + s.corner[k][0], j + s.corner[k][1]);
    // Seen from below the sheet turns the other way round.
    bool below = below_layer();
    // Each triangle joins corner 0 to two neighbouring corners, giving two triangles for four
    // corners and three for five. Swapping the last two reverses the turn; without that,
    // draw_triangle would reject the sheet seen from below.
    for (int k = 1; k + 1 < s.count; k++) {
        if (below)
            draw_triangle(v[0], v[k + 1], v[k]);
        else
            draw_triangle(v[0], v[k], v[k + 1]);
    }
}

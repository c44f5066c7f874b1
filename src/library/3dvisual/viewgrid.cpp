// The tiles and sectors the camera can see, and the cloud layer's and the plan-view map's ranges.
#include "library/3dvisual/viewgrid.h"

#include <algorithm>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/view2d.h"

grid_range viewgrid_range;
grid_cell viewgrid_tile;
grid_range terrain_sector_range;
grid_cell terrain_sector;
grid_range cloudgrid_range;
grid_range mapgrid_range;
grid_cell mapgrid_tile;
grid_range mapsector_range;
grid_cell mapsector;

namespace {
constexpr int32_t SECTOR = 1 << 26;
constexpr int32_t TILE = 1 << 22;
constexpr int32_t RAISED_Z = 0x400000;  // 16384 ft, the top of every tile's box
// The post grid holds 29 tiles per axis.
constexpr int32_t MAX_VISUAL_RANGE = 14;

void make_empty(grid_range& r) {
    r = {GRID_EMPTY_FIRST, GRID_EMPTY_LAST, GRID_EMPTY_FIRST, GRID_EMPTY_LAST, 0};
}
bool is_empty(const grid_range& r) {
    return r.x_first == GRID_EMPTY_FIRST && r.x_last == GRID_EMPTY_LAST;
}
void widen(grid_range& r, int32_t x, int32_t y) {
    if (is_empty(r)) {
        r.x_first = r.x_last = x;
        r.y_first = r.y_last = y;
        return;
    }
    r.x_first = std::min(r.x_first, x);
    r.x_last = std::max(r.x_last, x);
    r.y_first = std::min(r.y_first, y);
    r.y_last = std::max(r.y_last, y);
}
void count(grid_range& r) {
    r.count = is_empty(r) ? 0 : (r.x_last - r.x_first + 1) * (r.y_last - r.y_first + 1);
}
// Keeps base + index within lo..hi; empties a range that lies wholly outside.
bool limit_to(grid_range& r, int32_t base_x, int32_t base_y, int32_t lo, int32_t hi) {
    if (is_empty(r)) return false;
    if (base_x + r.x_first > hi || base_y + r.y_first > hi || base_x + r.x_last < lo ||
        base_y + r.y_last < lo) {
        make_empty(r);
        return false;
    }
    r.x_first = std::max(r.x_first, lo - base_x);
    r.x_last = std::min(r.x_last, hi - base_x);
    r.y_first = std::max(r.y_first, lo - base_y);
    r.y_last = std::min(r.y_last, hi - base_y);
    return true;
}
void clamp_bounds(grid_range& r, int32_t lo_x, int32_t hi_x, int32_t lo_y, int32_t hi_y) {
    if (is_empty(r)) return;
    r.x_first = std::clamp(r.x_first, lo_x, hi_x);
    r.x_last = std::clamp(r.x_last, lo_x, hi_x);
    r.y_first = std::clamp(r.y_first, lo_y, hi_y);
    r.y_last = std::clamp(r.y_last, lo_y, hi_y);
}

// View space of a point given as an offset from the camera (world units, 64-bit).
poly_vertex view_point(int64_t dx, int64_t dy, int64_t dz) {
    const int32_t* m = view3d.matrix.m;
    poly_vertex v{};
    int32_t* out[3] = {&v.x, &v.y, &v.z};
    for (int r = 0; r < 3; r++) {
        int64_t s = (dx * m[r * 3] + dy * m[r * 3 + 1] + dz * m[r * 3 + 2]);
        *out[r] = static_cast<int32_t>((s >> 31) + ((s >> 30) & 1));
    }
    return v;
}

// Clips the horizontal square (x0, y0)..(x1, y1) at height z, given as offsets from the camera,
// against the view, and widens r by what remains: each vertex back in the world, offset from
// the camera by (pos_x, pos_y) within a cell of 2^shift units. False when nothing is left.
bool widen_by_square(grid_range& r, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t z,
                     int32_t pos_x, int32_t pos_y, int shift) {
    poly_vertex corners[4] = {view_point(x0, y0, z), view_point(x0, y1, z), view_point(x1, y1, z),
                              view_point(x1, y0, z)};
    for (int k = 0; k < 3; k++) corners[k].next = &corners[k + 1];
    const poly_vertex* left = clip3d_clip_flat(corners);
    if (!left) return false;
    for (const poly_vertex* v = left; v; v = v->next) {
        vector3 view = {v->x, v->y, 0}, world;
        int64_t uz = static_cast<int64_t>(v->z) * view3d.aspect_inverse;
        view.z = static_cast<int32_t>((uz >> 27) + ((uz >> 26) & 1));
        matrix_transpose_mul_vector(view3d.matrix, view, world);
        int64_t wx = static_cast<int64_t>(world.x) + pos_x,
                wy = static_cast<int64_t>(world.y) + pos_y;
        widen(r, static_cast<int32_t>(wx >> shift), static_cast<int32_t>(wy >> shift));
    }
    return true;
}

// Tile range from a square -2..+3 sectors around the camera's sector at height z.
void tiles_of_square(grid_range& r, int64_t z, int32_t vr) {
    const view3d_state& s = view3d;
    int64_t x0 = -2LL * SECTOR - s.sector_pos_x, x1 = 3LL * SECTOR - s.sector_pos_x;
    int64_t y0 = -2LL * SECTOR - s.sector_pos_y, y1 = 3LL * SECTOR - s.sector_pos_y;
    widen_by_square(r, x0, y0, x1, y1, z - s.camera.z, s.tile_pos_x, s.tile_pos_y, 22);
    clamp_bounds(r, -vr, vr, -vr, vr);
    limit_to(r, s.tile_x, s.tile_y, 0, 63);
}
}  // namespace

int32_t viewgrid_setup() {
    const view3d_state& s = view3d;
    grid_range& r = viewgrid_range;
    int32_t vr = std::clamp(s.params.visual_range, 0, MAX_VISUAL_RANGE);
    make_empty(r);
    tiles_of_square(r, 0, vr);
    // The tops of the tile boxes count when seen from above; below them the low-camera rule
    // takes over (a camera looking up at them sees only the strip across its heading).
    if (s.camera.z > RAISED_Z) tiles_of_square(r, RAISED_Z, vr);
    if (s.in_world && s.camera.z <= RAISED_Z) {
        uint32_t a = s.heading + 0x20000000u;
        if (!is_empty(r)) {
            // The camera's own row or column always joins a range that starts next to it.
            if (a <= 0x40000000u) {
                if (r.y_first == 1) r.y_first = 0;
            } else if (a <= 0x80000000u) {
                if (r.x_first == 1) r.x_first = 0;
            } else if (a <= 0xc0000000u) {
                if (r.y_last == -1) r.y_last = 0;
            } else if (r.x_last == -1) {
                r.x_last = 0;
            }
        } else {
            // A strip of three tiles across the line of sight.
            if (a <= 0x40000000u || (a > 0x80000000u && a <= 0xc0000000u))
                r = {-1, 1, 0, 0, 0};
            else
                r = {0, 0, -1, 1, 0};
            limit_to(r, s.tile_x, s.tile_y, 0, 63);
        }
    }
    count(r);
    return r.count;
}

int viewgrid_tile_visible() {
    const view3d_state& s = view3d;
    int32_t xs[8], ys[8], zs[8];
    int32_t* out[3] = {xs, ys, zs};
    const vector3& o = viewgrid_tile.origin;
    const int32_t base[3] = {o.x, o.y, o.z};
    for (int k = 0; k < 8; k++) {
        int a = k & 1, b = (k >> 1) & 1, c = k >> 2;
        for (int r = 0; r < 3; r++)
            out[r][k] = base[r] + s.post_table[r][0][128 + 16 * a] +
                        s.post_table[r][1][128 + 16 * b] + s.height_table[r][16 * c];
    }
    viewgrid_tile.visible = clip3d_outcode_poly(xs, ys, zs, 8);
    return viewgrid_tile.visible;
}

int32_t terrain_sectors_setup() {
    const view3d_state& s = view3d;
    grid_range& r = terrain_sector_range;
    make_empty(r);
    int32_t b = s.camera.z < 0x7d000 ? 1 : s.camera.z < 0xfa000 ? 2 : 3;
    int32_t lo_x = s.sector_pos_x < 0x2000000 ? -b - 1 : -b, hi_x = lo_x + 2 * b + 1;
    int32_t lo_y = s.sector_pos_y < 0x2000000 ? -b - 1 : -b, hi_y = lo_y + 2 * b + 1;
    int64_t x0 = static_cast<int64_t>(lo_x) * SECTOR - s.sector_pos_x;
    int64_t x1 = static_cast<int64_t>(hi_x + 1) * SECTOR - s.sector_pos_x;
    int64_t y0 = static_cast<int64_t>(lo_y) * SECTOR - s.sector_pos_y;
    int64_t y1 = static_cast<int64_t>(hi_y + 1) * SECTOR - s.sector_pos_y;
    if (widen_by_square(r, x0, y0, x1, y1, -static_cast<int64_t>(s.camera.z), s.sector_pos_x,
                        s.sector_pos_y, 26)) {
        clamp_bounds(r, lo_x, hi_x, lo_y, hi_y);
        limit_to(r, s.sector_x, s.sector_y, 0, 15);
    }
    count(r);
    return r.count;
}

int terrain_sector_visible() {
    const view3d_state& s = view3d;
    int32_t xs[4], ys[4], zs[4];
    int32_t* out[3] = {xs, ys, zs};
    const vector3& o = terrain_sector.origin;
    const int32_t base[3] = {o.x, o.y, o.z};
    const int corner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; k++)
        for (int r = 0; r < 3; r++)
            out[r][k] = base[r] + s.sector_table[r][0][8 + corner[k][0]] +
                        s.sector_table[r][1][8 + corner[k][1]];
    terrain_sector.visible = clip3d_outcode_poly(xs, ys, zs, 4);
    return terrain_sector.visible;
}

int32_t cloudgrid_setup() {
    const view3d_state& s = view3d;
    grid_range& r = cloudgrid_range;
    r = {-18, 18, -18, 18, 0};
    if (s.tile_x - 18 > 63 || s.tile_y - 18 > 63 || s.tile_x + 18 < 0 || s.tile_y + 18 < 0)
        return 0;
    // The outermost tiles of the world never hold the cloud layer.
    if (s.tile_x + r.x_first < 1) r.x_first = 1 - s.tile_x;
    if (s.tile_x + r.x_last > 62) r.x_last = 62 - s.tile_x;
    if (s.tile_y + r.y_first < 1) r.y_first = 1 - s.tile_y;
    if (s.tile_y + r.y_last > 62) r.y_last = 62 - s.tile_y;
    // Inside the sentinel-free bounds but possibly crossed over (a camera beyond the world).
    if (r.x_first > r.x_last || r.y_first > r.y_last) return 0;
    count(r);
    return r.count;
}

namespace {
// The map window's corners in the world, as indices of cells 2^shift wide (after bias).
void map_range(grid_range& r, int64_t bias, int shift, int32_t last) {
    make_empty(r);
    const int32_t* v = view2d_state;
    const int32_t corners[4][2] = {{v[V2D_SCREEN_X1], v[V2D_SCREEN_Y1]},
                                   {v[V2D_SCREEN_X2], v[V2D_SCREEN_Y1]},
                                   {v[V2D_SCREEN_X2], v[V2D_SCREEN_Y2]},
                                   {v[V2D_SCREEN_X1], v[V2D_SCREEN_Y2]}};
    for (const auto& c : corners) {
        int32_t x, y;
        view2d_screen_to_world(c[0], c[1], &x, &y);
        // Drawing coordinates are offsets from the origin; the range is in the world.
        int64_t wx = static_cast<int64_t>(x) + v[V2D_ORIGIN_X] + bias;
        int64_t wy = static_cast<int64_t>(y) + v[V2D_ORIGIN_Y] + bias;
        widen(r, static_cast<int32_t>(wx >> shift), static_cast<int32_t>(wy >> shift));
    }
    limit_to(r, 0, 0, 0, last);
    count(r);
}

int map_square_visible(grid_cell& cell, int32_t size) {
    int32_t sn = view2d_state[V2D_SINE], cs = view2d_state[V2D_COSINE];
    auto rot = [](int64_t a, int32_t f) {
        int64_t p = a * f;
        return (p >> 31) + ((p >> 30) & 1);
    };
    int32_t xs[4], ys[4];
    const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
        int64_t dx = static_cast<int64_t>(corner[k][0]) * size;
        int64_t dy = static_cast<int64_t>(corner[k][1]) * size;
        int64_t u = cell.origin.x + rot(dx, cs) - rot(dy, sn);
        int64_t w = cell.origin.y + rot(dx, sn) + rot(dy, cs);
        xs[k] = static_cast<int32_t>(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX));
        ys[k] = static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
    }
    cell.visible = view2d_outcode_list(xs, ys, 4);
    return cell.visible;
}
}  // namespace

int32_t mapgrid_setup() {
    map_range(mapgrid_range, 0, 22, 63);
    return mapgrid_range.count;
}
int mapgrid_tile_visible() {
    return map_square_visible(mapgrid_tile, TILE);
}
int32_t mapsectors_setup() {
    map_range(mapsector_range, 0x18000000, 26, 15);
    return mapsector_range.count;
}
int mapsector_visible() {
    return map_square_visible(mapsector, SECTOR);
}

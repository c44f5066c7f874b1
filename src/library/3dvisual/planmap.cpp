// The plan-view map: rotation tables, super-tiles and tiles in rows, with the terrain in relief
// or elevation bands, contours, features and ground objects.
#include "library/3dvisual/planmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/viewgrid.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/gfx.h"
#include "library/graphics/poly.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "library/maths/maths.h"
#include "library/system/thread.h"

// 0 draws the terrain in relief colours; any other value draws elevation bands, which start at
// map_base_colour. The low byte of that colour is then the background too.
int32_t map_style = 0;
int32_t map_base_colour = 0;
map_params_t map_params = {250, MAP_FLAGS_PLANNER};
map_rotation_t map_rotation;
// Called after each row of tiles or super-tiles when MAP_YIELD is set; its result is ignored.
int (*map_yield_if_due)() = thread_yield_if_due;

// Indexed by triangle of the cell, then by ramp 0..6.
const uint8_t plan_relief_colours[2][7] = {{193, 195, 195, 193, 197, 197, 200},
                                           {194, 196, 196, 194, 198, 198, 200}};

namespace {

// A tile is 1 << 22 world units wide and a super-tile 1 << 26, or 16 tiles. The bias is six
// super-tiles, so super-tile 6 starts at world coordinate 0.
constexpr int32_t TILE_SHIFT = 22, SECTOR_SHIFT = 26;
constexpr int32_t SECTOR_BIAS = 0x18000000;
constexpr uint8_t CONTOUR_COLOUR = 199;
constexpr int32_t BACKGROUND = 192;
// Elevation dither thresholds by row parity, then pixel parity.
constexpr int32_t DITHER[2][2] = {{0, 2}, {3, 1}};
// Vertices of the first and second triangle of a cell among its corners (a, b), (a, b + 1),
// (a + 1, b), (a + 1, b + 1), by the post's diagonal bit.
constexpr int TRIANGLES[2][2][3] = {{{2, 0, 1}, {1, 3, 2}}, {{0, 1, 3}, {3, 2, 0}}};

// Clamping keeps a far point on its own side of the window; a wrapped sum would jump to the
// opposite side.
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// t[b] = (b - centre) steps of the 1.31 factor m, antisymmetric about the centre; values beyond
// int32 wrap like positions do.
void fill_table(int32_t m, int32_t* t, int centre, int shift) {
    for (int b = 0; b < 256; b++) {
        int64_t k = b - centre;
        // The magnitude is shifted and the sign put back afterwards, because shifting a negative
        // value right rounds down and would break the symmetry.
        int64_t v = ((k < 0 ? -k : k) * m) >> shift;
        t[b] = static_cast<int32_t>(static_cast<uint32_t>(k < 0 ? -v : v));
    }
}

// The current tile's post (a, b), a, b = 0..4, on the map.
struct map_post {
    int32_t x, y;    // map plane
    int32_t sx, sy;  // screen, when outcode is 0
    int32_t outcode;
    int32_t height_ft;
};
// Scratch for one tile: place_posts fills it for mapgrid_tile and the triangle and elevation code
// reads it, so it holds only until the next tile is placed.
map_post posts[5][5];

// Rotates the tile's 5 by 5 posts by table lookup, with coarse[0] holding cosine steps and
// coarse[1] sine steps. At cosine 1.0, post a = 2 reads index 136, eight steps of 1 << 18, which
// is 1 << 21 or half a tile. Without clipping every outcode is 0, so every post gets its screen
// position.
void place_posts(bool clipping) {
    const map_rotation_t& R = map_rotation;
    int32_t ox = mapgrid_tile.origin.x, oy = mapgrid_tile.origin.y;
    int tx = mapgrid_tile.x, ty = mapgrid_tile.y;
    for (int a = 0; a <= 4; a++)
        for (int b = 0; b <= 4; b++) {
            map_post& p = posts[a][b];
            int ia = 128 + 4 * a, ib = 128 + 4 * b;
            p.x = saturate(int64_t(ox) + R.coarse[0][ia] - R.coarse[1][ib]);
            p.y = saturate(int64_t(oy) + R.coarse[1][ia] + R.coarse[0][ib]);
            p.outcode = clipping ? view2d_outcode(p.x, p.y) : 0;
            // A post outside the window keeps stale sx and sy from an earlier tile; test outcode
            // before using them.
            if (!p.outcode) view2d_window_to_screen(p.x, p.y, &p.sx, &p.sy);
            p.height_ft = terrain_post_at(4 * tx + a, 4 * ty + b).height;
        }
}

// visible is 0 for a tile that is not drawn and 2 for one that needs no clipping. The grid has 64
// tiles each way, and terrain_grid may be null.
bool tile_ready() {
    int tx = mapgrid_tile.x, ty = mapgrid_tile.y;
    return terrain_grid && mapgrid_tile.visible && tx >= 0 && tx < 64 && ty >= 0 && ty < 64;
}

const terrain_post& cell_post(int a, int b) {
    return terrain_post_at(4 * mapgrid_tile.x + a, 4 * mapgrid_tile.y + b);
}

// Every triangle of the tile without the underlay bit, cells a outer, b inner, first triangle
// (t 0) then second, with its three posts and the cell's grid post.
template <typename F>
void for_each_triangle(F&& fn) {
    for (int a = 0; a < 4; a++)
        for (int b = 0; b < 4; b++) {
            const terrain_post& p = cell_post(a, b);
            const map_post* corner[4] = {&posts[a][b], &posts[a][b + 1], &posts[a + 1][b],
                                         &posts[a + 1][b + 1]};
            // With the diagonal bit clear, the triangles share the edge from (a, b + 1) to (a + 1,
            // b); with it set, the edge from (a, b) to (a + 1, b + 1).
            const int(*tri)[3] = TRIANGLES[(p.flags & TERRAIN_DIAGONAL) ? 1 : 0];
            const uint8_t tex[2] = {p.tex1, p.tex2};
            for (int t = 0; t < 2; t++) {
                if (tex[t] & TERRAIN_UNDERLAY) continue;
                const map_post* c[3] = {corner[tri[t][0]], corner[tri[t][1]], corner[tri[t][2]]};
                fn(c, t, p);
            }
        }
}

// Codes are combined over the three corners. A bit common to all puts the whole triangle beyond
// one window edge, so it is dropped; no bit at all means it can be filled unclipped. Otherwise the
// clipper gets the linked list with its tail v[2] and may return null when nothing remains.
void fill_triangle(const map_post* c[3], uint8_t colour, bool clipping) {
    poly_vertex v[3] = {};
    int32_t and_code = -1, or_code = 0;
    for (int i = 0; i < 3; i++) {
        v[i].x = c[i]->x, v[i].y = c[i]->y;
        v[i].sx = c[i]->sx, v[i].sy = c[i]->sy;
        v[i].outcode = clipping ? c[i]->outcode : 0;
        v[i].next = i < 2 ? &v[i + 1] : nullptr;
        and_code &= v[i].outcode;
        or_code |= v[i].outcode;
    }
    if (and_code) return;
    poly_vertex* head = v;
    if (or_code) head = view2d_clip_poly_screen(or_code, v, &v[2], 0);
    if (head) poly_flat(head, colour * 0x01010101u);
}

// Screen position of a post for the elevation: moved onto the window's nearest edge or corner
// when it lies outside, its height read again there.
struct rect_corner {
    int32_t sx, sy;
    float level;
};

rect_corner elevation_corner(const map_post& p, int32_t peak) {
    if (!p.outcode) return {p.sx, p.sy, plan_elevation_level(p.height_ft, peak)};
    const int32_t* v = view2d_state;
    int32_t x = std::clamp(p.x, v[V2D_WORLD_X1], v[V2D_WORLD_X2]);
    int32_t y = std::clamp(p.y, v[V2D_WORLD_Y1], v[V2D_WORLD_Y2]);
    rect_corner r;
    view2d_window_to_screen(x, y, &r.sx, &r.sy);
    // terrain_height carries 8 fraction bits here; the shift leaves the whole feet that
    // plan_elevation_level takes.
    r.level = plan_elevation_level(terrain_height(x, y) >> 8, peak);
    return r;
}

// The clip limits are inclusive. The elevation drawing writes straight into the screen rows, and
// this is its only bounds test.
void put_pixel(int32_t x, int32_t y, uint8_t colour) {
    if (x >= scr.clip_x1 && x <= scr.clip_x2 && y >= scr.clip_y1 && y <= scr.clip_y2)
        scr.rows[y][x] = colour;
}

// ---- Contours -------------------------------------------------------------------------------

struct contour_corner {
    int32_t x, y;  // map plane
    int32_t level;
};

// The point at level l on the edge from a to b (a.level <= l <= b.level, a.level < b.level).
void edge_point(const contour_corner& a, const contour_corner& b, int32_t l, int32_t* x,
                int32_t* y) {
    // span must not be 0. With levels 10 and 20 and l = 15, at is 5 of 10 and the point falls
    // halfway; 64 bits hold the product of a map distance and a level.
    int64_t span = b.level - a.level, at = l - a.level;
    *x = saturate(a.x + (int64_t(b.x) - a.x) * at / span);
    *y = saturate(a.y + (int64_t(b.y) - a.y) * at / span);
}

// Heights become levels of q feet, and every k-th level above 0 gets a line. Corners at levels 45,
// 52 and 61 with k = 10 give lines at 50 and 60: the first runs from edge 0-2 to edge 0-1, the
// second from edge 0-2 to edge 1-2.
void contour_triangle(const map_post* c[3], int32_t q, int32_t k, bool clipping) {
    contour_corner s[3];
    for (int i = 0; i < 3; i++) s[i] = {c[i]->x, c[i]->y, c[i]->height_ft / q};
    if (s[0].level == s[1].level && s[1].level == s[2].level) return;
    std::sort(s, s + 3,
              [](const contour_corner& a, const contour_corner& b) { return a.level < b.level; });
    // The range leaves out the top level, so the lowest and highest corners always differ and each
    // edge chosen below has a span above 0.
    for (int32_t l = s[0].level; l < s[2].level; l++) {
        if (l <= 0 || l % k) continue;
        int32_t x1, y1, x2, y2;
        edge_point(s[0], s[2], l, &x1, &y1);
        if (l < s[1].level)
            edge_point(s[0], s[1], l, &x2, &y2);
        else
            edge_point(s[1], s[2], l, &x2, &y2);
        int32_t c1 = clipping ? view2d_outcode(x1, y1) : 0;
        int32_t c2 = clipping ? view2d_outcode(x2, y2) : 0;
        // Clips both ends in place and turns them into screen coordinates; false means nothing of
        // the line is in the window.
        if (!view2d_clip_line_screen(&x1, &y1, c1, &x2, &y2, c2)) continue;
        gfx_line(CONTOUR_COLOUR, x1, y1, x2, y2);
    }
}

// ---- Ground objects -------------------------------------------------------------------------

// The side's colour, 0 when the entry is not drawn.
int32_t gndobj_map_colour(const gndobj_entry& e, const object_3d** def) {
    // *def is set only once the object and side tests pass, so callers must check for a nonzero
    // colour before using it.
    if (!e.object || (e.flags & GNDOBJ_DESTROYED)) return 0;
    int side = (e.flags & GNDOBJ_SIDE_MASK) >> 1;
    if (!side) return 0;
    *def = objects3d_get(e.object);
    if (!*def || !((*def)->flags & OBJ_MAP_SYMBOL)) return 0;
    // Side 1 gives colour 205, side 2 gives 206, so 0 stays free to mean not drawn.
    return 204 + side;
}

// Walks the packed outline, turns each point by the heading and fills each polygon. For a
// quarter-turn heading the point (0, 100) moves to x + 1600, y + 0. The position counts from the
// drawing origin, which draw_once has set to the tile's corner. v has room for OBJ_MAP_POINTS
// points and n is not tested here, so the loader's check of the outline is a precondition.
void draw_outline(const object_3d& d, const gndobj_entry& e, int32_t colour) {
    int64_t px = int64_t(e.x) << 8, py = int64_t(e.y) << 8;
    // Rotatable objects turn by the negative of their heading.
    binary_angle h = static_cast<binary_angle>(e.heading) << 16;
    int32_t sn = d.kind == OBJ_ROTATABLE ? fix_sin(h) : 0;
    int32_t cs = d.kind == OBJ_ROTATABLE ? fix_cos(h) : FIX_ONE;
    // Reads byte by byte, so the block needs no alignment.
    auto rd = [](const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); };
    const uint8_t* p = d.map_outline;
    int polys = rd(p);
    p += 2;
    for (int k = 0; k < polys; k++) {
        int n = rd(p);
        p += 2;
        poly_vertex v[OBJ_MAP_POINTS] = {};
        for (int i = 0; i < n; i++, p += 4) {
            int32_t x = rd(p) * 16, y = rd(p + 2) * 16;
            v[i].x = saturate(px + fix_mul(x, cs) + fix_mul(y, sn));
            v[i].y = saturate(py - fix_mul(x, sn) + fix_mul(y, cs));
            v[i].next = i + 1 < n ? &v[i + 1] : nullptr;
        }
        // Polygons of fewer than three points are skipped, but their points have been read, so p
        // stands at the next polygon.
        if (n >= 3) view2d_draw_poly_flat(v, static_cast<uint32_t>(colour) * 0x01010101u);
    }
}

void draw_gndobj_list(const gndobj_list& list) {
    for (int32_t i = 0; i < list.count; i++) {
        const gndobj_entry& e = list.entries[i];
        const object_3d* def = nullptr;
        int32_t colour = gndobj_map_colour(e, &def);
        if (!colour) continue;
        // Without MAP_OUTLINES, or for an object that has no outline, a single plotted point
        // stands for it.
        if ((map_params.flags & MAP_OUTLINES) && def->map_outline)
            draw_outline(*def, e, colour);
        else
            view2d_plot(int32_t(e.x) << 8, int32_t(e.y) << 8, colour);
    }
}

void draw_gndobjs(int32_t tx, int32_t ty) {
    // Both grids run by ty within tx: tile (2, 5) is entry 133. The static grid holds the lists
    // themselves, the dynamic one pointers that may be null.
    int index = tx * 64 + ty;
    if (gndobjs_grid) draw_gndobj_list(gndobjs_grid[index]);
    if (!(map_params.flags & MAP_DYNAMIC) || !world3d_setup_ptr) return;
    auto* dynamic = static_cast<gndobj_list**>(world3d_setup_ptr->dynamic_gndobjs);
    if (dynamic && dynamic[index]) draw_gndobj_list(*dynamic[index]);
}

// ---- The drawing ----------------------------------------------------------------------------

// Moves the drawing origin to a world corner and returns the corner's map-plane position.
view2d_point corner_at(int64_t wx, int64_t wy) {
    // The origin stays moved after the return, and what is drawn next for the tile relies on that;
    // draw_once puts the old origin back.
    view2d_set_origin(saturate(wx), saturate(wy));
    return view2d_transform(0, 0);
}

// After a row: false when the world was reloaded while other threads ran.
bool row_done(uint32_t generation) {
    // Other threads get their turn only here, between rows, so the world data holds still within a
    // row.
    if (map_params.flags & MAP_YIELD) map_yield_if_due();
    return world3d_generation == generation;
}

// Draws the whole map once, in painting order: background, super-tile features, then per tile the
// terrain, features and ground objects, and contours last. Returns false as soon as the world's
// generation changes after a row, leaving the picture unfinished for map_draw to start over.
bool draw_once() {
    uint32_t generation = world3d_generation;
    int32_t origin_x = view2d_state[V2D_ORIGIN_X], origin_y = view2d_state[V2D_ORIGIN_Y];
    uint32_t back = map_style ? static_cast<uint32_t>(map_base_colour & 0xff) : BACKGROUND;
    view2d_clear(back * 0x01010101u);
    // Must precede the tile drawing, since place_posts reads these tables.
    map_prepare_rotation();
    bool ok = true;

    mapsectors_setup();
    const grid_range& sr = mapsector_range;
    for (int32_t sx = sr.x_first; ok && sr.count && sx <= sr.x_last; sx++) {
        for (int32_t sy = sr.y_first; sy <= sr.y_last; sy++) {
            view2d_point o = corner_at((int64_t(sx) << SECTOR_SHIFT) - SECTOR_BIAS,
                                       (int64_t(sy) << SECTOR_SHIFT) - SECTOR_BIAS);
            mapsector.x = sx, mapsector.y = sy;
            mapsector.origin = {o.x, o.y, 0};
            if (mapsector_visible()) features_map_super(sx, sy, o.x, o.y);
        }
        ok = row_done(generation);
    }

    // corner_at left the origin on the last super-tile, so the caller's origin goes back before
    // the tile range is worked out.
    view2d_set_origin(origin_x, origin_y);
    mapgrid_setup();
    const grid_range tr = mapgrid_range;
    // Runs draw for each visible tile, one row at a time. Once ok is false a further call does
    // nothing, so the contour pass is skipped after a reload.
    auto tiles = [&](auto&& draw) {
        for (int32_t tx = tr.x_first; ok && tr.count && tx <= tr.x_last; tx++) {
            for (int32_t ty = tr.y_first; ty <= tr.y_last; ty++) {
                view2d_point o = corner_at(int64_t(tx) << TILE_SHIFT, int64_t(ty) << TILE_SHIFT);
                mapgrid_tile.x = tx, mapgrid_tile.y = ty;
                mapgrid_tile.origin = {o.x, o.y, 0};
                if (mapgrid_tile_visible()) draw(tx, ty, o);
            }
            ok = row_done(generation);
        }
    };
    tiles([&](int32_t tx, int32_t ty, view2d_point o) {
        if (map_params.flags & MAP_TERRAIN) {
            if (map_style)
                plan_terrain_tile_elevation();
            else
                plan_terrain_tile();
        }
        features_map_tile(tx, ty, o.x, o.y);
        draw_gndobjs(tx, ty);
    });
    // A second pass over all tiles, so that no later tile's terrain covers a contour.
    if (map_params.flags & MAP_CONTOURS)
        tiles([](int32_t, int32_t, view2d_point) { plan_contour_tile(); });
    // Put back even when the drawing was cut short, because the next attempt reads the origin
    // again.
    view2d_set_origin(origin_x, origin_y);
    return ok;
}

}  // namespace

void map_set_params(const map_params_t& params) {
    map_params = params;
}

// Entry 0 of each pair is for the cosine, entry 1 for the sine. At a factor of 1.0 one step is 1
// << 26 in sector, 1 << 18 in coarse, 1 << 12 in fine and 1 << 6 in finest. Call it again whenever
// the view's angle changes.
void map_prepare_rotation() {
    int32_t m[2] = {view2d_state[V2D_COSINE], view2d_state[V2D_SINE]};
    map_rotation_t& R = map_rotation;
    for (int e = 0; e < 2; e++) {
        fill_table(m[e], R.sector[e], 8, 5);
        fill_table(m[e], R.coarse[e], 128, 13);
        fill_table(m[e], R.fine[e], 32, 19);
        fill_table(m[e], R.finest[e], 32, 25);
    }
}

void map_draw() {
    // A reload during a yield freed what the drawing was reading: start again on the new data.
    while (!draw_once()) {
    }
}

float plan_elevation_level(int32_t height_ft, int32_t peak_ft) {
    // A peak of 500 ft or less would divide by zero or turn the scale upside down.
    float top = peak_ft > 500 ? static_cast<float>(peak_ft) : 6000.0f;
    // With a peak of 6800 ft, a height of 3150 ft gives 3150 * 63 / 6300 = 31.5. The peak itself
    // gives 68, so levels can pass 63.
    return static_cast<float>(height_ft) * 63.0f / (top - 500.0f);
}

int32_t plan_elevation_colour(float level, int32_t threshold, int32_t base) {
    int32_t n = base == 99 ? 15 : 10;
    // Levels beyond the bands are clamped before the conversion, which would be undefined.
    float l = std::fabs(level);
    int32_t v = l > 4.0f * 64 ? 4 * 64 : static_cast<int32_t>(l);
    int32_t q = v / 4, rest = v - 4 * q;
    if (rest > threshold && q >= 0 && q <= n) q++;
    return base + std::clamp(q, 0, n);
}

// Bits 0..2 of the post's flags hold the first triangle's ramp, bits 3..5 the second's. Flags 0x1a
// give ramps 2 and 3, hence colours 195 and 194.
void plan_terrain_tile() {
    if (!tile_ready()) return;
    bool clipping = mapgrid_tile.visible != 2;
    place_posts(clipping);
    for_each_triangle([&](const map_post* c[3], int t, const terrain_post& p) {
        // Ramp 7 has no colour of its own: drawn as the flat ramp 6.
        int ramp = std::min(t ? (p.flags >> 3) & 7 : p.flags & 7, 6);
        fill_triangle(c, plan_relief_colours[t][ramp], clipping);
    });
}

// Fills each cell as the screen rectangle between posts (a, b) and (a + 1, b + 1), blending the
// four corner levels across it pixel by pixel. A cell is left out only when both its triangles
// have the underlay bit.
void plan_terrain_tile_elevation() {
    if (!tile_ready()) return;
    bool clipping = mapgrid_tile.visible != 2;
    place_posts(clipping);
    int32_t peak = terrain_peak_ft, base = map_base_colour;
    // Carried on from cell to cell and reset for each tile.
    int32_t row_parity = 0;
    for (int a = 0; a < 4; a++)
        for (int b = 0; b < 4; b++) {
            const terrain_post& p = cell_post(a, b);
            if ((p.tex1 & TERRAIN_UNDERLAY) && (p.tex2 & TERRAIN_UNDERLAY)) continue;
            rect_corner c00 = elevation_corner(posts[a][b], peak);
            rect_corner c10 = elevation_corner(posts[a + 1][b], peak);
            rect_corner c01 = elevation_corner(posts[a][b + 1], peak);
            rect_corner c11 = elevation_corner(posts[a + 1][b + 1], peak);
            int32_t rows = c11.sy - c00.sy, cols = c11.sx - c00.sx;
            // Screen positions may run against the map axes, so each direction takes its own sign.
            int32_t ystep = rows < 0 ? -1 : 1, xstep = cols < 0 ? -1 : 1;
            // No rows means the loop, and its division by nrows, never runs; ncols is at least 1
            // for the division by it.
            int32_t nrows = std::abs(rows), ncols = std::max(std::abs(cols), 1);
            for (int32_t r = 0; r < nrows; r++, row_parity ^= 1) {
                float t = static_cast<float>(r) / static_cast<float>(nrows);
                // left runs along b between the two posts at a, right between the two at a + 1.
                // The end row and column are left to the neighbouring cell.
                float left = c00.level + (c01.level - c00.level) * t;
                float right = c10.level + (c11.level - c10.level) * t;
                int32_t y = c00.sy + r * ystep;
                for (int32_t col = 0; col < ncols; col++) {
                    float u = static_cast<float>(col) / static_cast<float>(ncols);
                    float level = left + (right - left) * u;
                    int32_t colour =
                        plan_elevation_colour(level, DITHER[row_parity][col & 1], base);
                    put_pixel(c00.sx + col * xstep, y, static_cast<uint8_t>(colour));
                }
            }
        }
}

void plan_contour_tile() {
    if (!tile_ready()) return;
    bool clipping = mapgrid_tile.visible != 2;
    place_posts(clipping);
    // An interval below 10 would make the step 0.
    int32_t interval = std::max(map_params.contour_interval, 10);
    // Splits the interval into about ten height levels: 250 ft gives q = 25 and k = 10. The
    // spacing drawn is q * k, which rounding can make smaller than asked: 255 also gives 250.
    int32_t q = interval / 10, k = interval / q;
    for_each_triangle([&](const map_post* c[3], int, const terrain_post&) {
        contour_triangle(c, q, k, clipping);
    });
}

// Terrain tiles of the 3D view: posts transformed once a frame, cells cut into triangles that
// are drawn at once (underlay) or filed, and the six ways of drawing a triangle.
#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrcols.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/viewgrid.h"
#include "library/graphics/palette.h"

poly_vertex terrain_vertex_grid[TERRAIN_GRID_SPAN][TERRAIN_GRID_SPAN];
terrain_frame_t terrain_frame;
poly_vertex cloud_vertex_grid[256][256];

namespace {
constexpr int32_t TILE = 1 << 22;
constexpr int32_t DRAW_LIMIT = 7;  // tiles
constexpr int32_t NEAR_HEIGHT = 0x200000;
constexpr int32_t NEAR_CELLS = 3;

// Gouraud ramps 0..6: the dither pair used near the camera and the first fade row.
constexpr uint8_t RAMP_PAIRS[7][2] = {{0x5a, 0x59}, {0x56, 0x55}, {0x6a, 0x69}, {0x72, 0x71},
                                      {0x7b, 0x7a}, {0x52, 0x51}, {0x86, 0x85}};
constexpr int FADE_BASE[7] = {170, 180, 190, 200, 210, 220, 230};

uint32_t dither(uint8_t a, uint8_t b) {
    return a | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(a) << 16 |
           static_cast<uint32_t>(b) << 24;
}

// The posts (i, j + k * stride) for k < n into out[k * stride]: view space with the heights in
// feet rounded to 16 ft (z scaled), the post's light as its shade, the outcode and, inside the
// view, the screen position. A sheet at one height (sheet_feet not null) takes that height for
// every post.
void transform_row(int i, int j, int n, int stride, const int32_t* sheet_feet, poly_vertex* out) {
    n = std::min(n, TERRAIN_POSTS);
    if (n <= 0) return;
    // Only the first n entries are used: clearing whole arrays cost more than the short rows.
    int32_t z[TERRAIN_POSTS];
    vector3 view[TERRAIN_POSTS];
    const terrain_post* p = &terrain_post_at(i, j);
    for (int k = 0; k < n; k++) {
        int32_t feet = sheet_feet ? *sheet_feet : p[k * stride].height;
        z[k] = ((feet + 8) & ~15) << 8;
    }
    view3d_world_row_to_view(i << 20, j << 20, stride << 20, z, n, view);
    for (int k = 0; k < n; k++) {
        poly_vertex& v = out[k * stride];
        v.x = view[k].x;
        v.y = view[k].y;
        v.z = view3d_scale_z(view[k].z);
        v.shade = static_cast<int32_t>(p[k * stride].light) << POLY_SHADE_SHIFT;
        v.outcode = clip3d_outcode(v.x, v.y, v.z);
        if (!v.outcode) {
            v.sx = view3d_project_x(v.x, v.y);
            v.sy = view3d_project_y(v.z, v.y);
        }
    }
}

// The triangle's corners: grid vertices and the post.
struct triangle {
    const terrain_post* post;
    poly_vertex* corner[3];
    int32_t flags, lod, or_code;
    bool first;
    bool bank0;
};

// Corner order of each triangle by diagonal (fixing the winding): indices into (00, 01, 10, 11).
constexpr int TRIANGLE_CORNERS[2][2][3] = {
    {{2, 0, 1}, {1, 3, 2}},  // diagonal clear: first, second
    {{0, 1, 3}, {3, 2, 0}},  // diagonal set
};

void cell_vertices(int32_t vertex, poly_vertex* out[4]) {
    int a = vertex / TERRAIN_GRID_SPAN, b = vertex % TERRAIN_GRID_SPAN;
    out[0] = &terrain_vertex_grid[a][b];
    out[1] = &terrain_vertex_grid[a][b + 1];
    out[2] = &terrain_vertex_grid[a + 1][b];
    out[3] = &terrain_vertex_grid[a + 1][b + 1];
}

triangle triangle_of(const display_entry* e) {
    triangle t{};
    t.flags = e->data[TRI_FLAGS];
    t.lod = e->data[TRI_LOD];
    t.or_code = e->data[TRI_OUTCODE];
    t.first = t.flags & TRI_FIRST;
    t.post = &terrain_grid[e->data[TRI_POST]];
    t.bank0 = t.post->flags & TERRAIN_DIAGONAL;
    poly_vertex* v[4];
    cell_vertices(e->data[TRI_VERTEX], v);
    const int* k = TRIANGLE_CORNERS[t.bank0][t.first ? 0 : 1];
    for (int i = 0; i < 3; i++) t.corner[i] = v[k[i]];
    return t;
}

poly_vertex* chain(const triangle& t) {
    t.corner[0]->next = t.corner[1];
    t.corner[1]->next = t.corner[2];
    t.corner[2]->next = nullptr;
    return t.corner[0];
}

bool filed(const triangle& t) {
    return !(t.flags & TRI_AT_ONCE);
}

int32_t distance_of(const display_entry* e) {
    poly_vertex* v[4];
    cell_vertices(e->data[TRI_VERTEX], v);
    return approx_dist3d(v[0]->x, v[0]->y, v[0]->z);
}

// The chain ready to fill (projected, clipped when needed), or null when nothing is drawn.
poly_vertex* visible_chain(const triangle& t, clip_format fmt) {
    poly_vertex* c = chain(t);
    if (!t.or_code) return filed(t) && poly3d_winding(c) < 0 ? nullptr : c;
    c = clip3d_poly(fmt, t.or_code, c, 0);
    if (!c || (filed(t) && poly3d_winding_clipped(c) < 0)) return nullptr;
    return c;
}

int ramp_of(const triangle& t) {
    return t.first ? t.post->flags & 7 : (t.post->flags >> 3) & 7;
}

uint8_t texture_number(const triangle& t) {
    return (t.first ? t.post->tex1 : t.post->tex2) & 0x7f;
}

void draw_flat(const triangle& t, int32_t distance) {
    uint8_t code = (t.flags & TRI_UNTEXTURED) ? uint8_t{TERRAIN_NO_TEXTURE}
                                              : (t.first ? t.post->colour1 : t.post->colour2);
    poly_vertex* c = visible_chain(t, CLIP_FLAT);
    if (c) poly_flat(c, terrain_haze_colour(static_cast<uint32_t>(distance), code));
}

void draw_gouraud(const triangle& t, int32_t distance) {
    int r = ramp_of(t);
    uint32_t pattern;
    if (distance <= 4 * TILE) {
        pattern = dither(RAMP_PAIRS[r][0], RAMP_PAIRS[r][1]);
    } else {
        int v = std::clamp((5 * TILE - distance) >> 19, 0, 7);
        pattern = pal3d_remap[FADE_BASE[r] + v] * 0x01010101u;
    }
    poly_vertex* c = visible_chain(t, CLIP_GOURAUD);
    if (c) poly_gouraud(c, pattern);
}

const poly_texture* texture_of(const triangle& t, bool big) {
    int bank = t.bank0 ? 0 : 1;
    uint8_t n = texture_number(t);
    if (big)
        return n < TERRAIN_FIRST_SPECIAL ? &terrain_tex64[bank][n]
                                         : &terrain_tex_special[bank][n - TERRAIN_FIRST_SPECIAL];
    // Specials have no small texture: every entry of their substitution table is 0.
    return &terrain_tex32[bank][n < TERRAIN_FIRST_SPECIAL ? n : 0];
}

// Corner texture coordinates: u with world x, v against world y.
void set_texture_coordinates(const display_entry* e, int32_t m) {
    poly_vertex* v[4];
    cell_vertices(e->data[TRI_VERTEX], v);
    v[0]->u = 0, v[0]->v = m;
    v[1]->u = 0, v[1]->v = 0;
    v[2]->u = m, v[2]->v = m;
    v[3]->u = m, v[3]->v = 0;
}

void draw_textured(const display_entry* e, const triangle& t, bool big, bool perspective) {
    set_texture_coordinates(e, big ? 0x3fffff : 0x1fffff);
    poly_vertex* c = visible_chain(t, CLIP_TEX_GOURAUD);
    if (!c) return;
    if (perspective)
        poly_textured_perspective(c, texture_of(t, true));
    else
        poly_textured_gouraud(c, texture_of(t, big));
}

// The subdivided fills under a low camera: 64 flat sub-triangles over a lattice of eighths.
struct lattice {
    poly_vertex p[9][9];  // [r][c], r + c <= 8
};

// A sub-triangle wholly inside is drawn from the lattice points themselves, linked for the call;
// the clipper relinks and adds vertices, so it takes copies.
void fill_sub(poly_vertex* a, poly_vertex* b, poly_vertex* c, bool clipping, uint32_t pattern) {
    const int32_t o = clipping ? a->outcode | b->outcode | c->outcode : 0;
    if (!o) {
        a->next = b;
        b->next = c;
        c->next = nullptr;
        poly_flat(a, pattern);
        return;
    }
    if (a->outcode & b->outcode & c->outcode) return;
    poly_vertex tri[3] = {*a, *b, *c};
    tri[0].next = &tri[1];
    tri[1].next = &tri[2];
    tri[2].next = nullptr;
    if (poly_vertex* head = clip3d_poly_flat(o, tri, 0)) poly_flat(head, pattern);
}

// colour_of(k, l) gives the fill pattern of sub-triangle k at light column l.
template <class Colour>
void subdivided_fill(const poly_vertex& f, const poly_vertex& s, const poly_vertex& t,
                     bool clipping, Colour colour_of) {
    static lattice lat;
    for (int r = 0; r <= 8; r++)
        for (int c = 0; r + c <= 8; c++) {
            poly_vertex& p = lat.p[r][c];
            auto at = [&](int32_t sv, int32_t fv, int32_t tv) {
                return static_cast<int32_t>(sv + (static_cast<int64_t>(c) * (fv - sv) +
                                                  static_cast<int64_t>(r) * (tv - sv)) /
                                                     8);
            };
            p = {};
            p.x = at(s.x, f.x, t.x);
            p.y = at(s.y, f.y, t.y);
            p.z = at(s.z, f.z, t.z);
            p.shade = at(s.shade, f.shade, t.shade);
            p.outcode = clipping ? clip3d_outcode(p.x, p.y, p.z) : 0;
            if (!p.outcode) {
                p.sx = view3d_project_x(p.x, p.y);
                p.sy = view3d_project_y(p.z, p.y);
            }
        }
    int k = 0;
    auto light = [](const poly_vertex* a, const poly_vertex* b, const poly_vertex* c) {
        int64_t sum = static_cast<int64_t>(a->shade) + b->shade + c->shade;
        return static_cast<int>((sum / 3) >> POLY_SHADE_SHIFT);
    };
    for (int c = 0; c < 8; c++)
        for (int r = 0; r <= 7 - c; r++) {
            poly_vertex *a = &lat.p[r][c + 1], *b = &lat.p[r][c], *d = &lat.p[r + 1][c];
            fill_sub(a, b, d, clipping, colour_of(k++, light(a, b, d)));
            if (r < 7 - c) {
                poly_vertex *e = &lat.p[r + 1][c], *g = &lat.p[r + 1][c + 1], *h = &lat.p[r][c + 1];
                fill_sub(e, g, h, clipping, colour_of(k++, light(e, g, h)));
            }
        }
}

template <class Colour>
void draw_near(const triangle& t, Colour colour_of) {
    poly_vertex copy[3] = {*t.corner[0], *t.corner[1], *t.corner[2]};
    copy[0].next = &copy[1];
    copy[1].next = &copy[2];
    copy[2].next = nullptr;
    bool clipping = t.or_code != 0;
    if (!clipping) {
        if (filed(t) && poly3d_winding(copy) < 0) return;
    } else {
        // Clipped only to learn whether anything shows and which way it faces.
        poly_vertex probe[3] = {copy[0], copy[1], copy[2]};
        probe[0].next = &probe[1];
        probe[1].next = &probe[2];
        probe[2].next = nullptr;
        poly_vertex* c = clip3d_poly_flat(t.or_code, probe, 0);
        if (!c || (filed(t) && poly3d_winding_clipped(c) < 0)) return;
    }
    subdivided_fill(copy[0], copy[1], copy[2], clipping, colour_of);
}

void draw_gouraud_near(const triangle& t) {
    int r = ramp_of(t);
    uint8_t a = RAMP_PAIRS[r][0], b = RAMP_PAIRS[r][1];
    draw_near(t, [a, b](int, int l) { return dither(shade_table[a][l], shade_table[b][l]); });
}

void draw_colourmap_near(const triangle& t) {
    uint8_t n = texture_number(t);
    if (n >= TERRAIN_FIRST_SPECIAL) n = 0;
    const uint8_t* map = terrain_colour_maps[(t.bank0 ? 0 : 2) + (t.first ? 0 : 1)][n];
    if (!map) return;
    draw_near(t, [map](int k, int l) { return shade_table[map[k]][l] * 0x01010101u; });
}

// Files or draws one triangle of a cell.
void collect_triangle(int32_t post_index, int32_t vertex, poly_vertex* v[4], bool first,
                      uint8_t tex, int32_t lod, bool near) {
    const terrain_post& p = terrain_grid[post_index];
    const int* k = TRIANGLE_CORNERS[(p.flags & TERRAIN_DIAGONAL) ? 1 : 0][first ? 0 : 1];
    poly_vertex *a = v[k[0]], *b = v[k[1]], *c = v[k[2]];
    if (a->outcode & b->outcode & c->outcode) return;
    int32_t flags = (first ? TRI_FIRST : 0) |
                    ((tex & 0x7f) == TERRAIN_NO_TEXTURE ? TRI_UNTEXTURED : 0) |
                    (near ? TRI_NEAR : 0);
    display_entry local;
    display_entry* e = &local;
    bool at_once = tex & TERRAIN_UNDERLAY;
    if (at_once) {
        flags |= TRI_AT_ONCE;
    } else if (!(e = objbuf_alloc())) {
        terrain_frame.dropped++;
        return;
    }
    *e = {};
    e->type = DISPLAY_TERRAIN;
    e->depth = std::max({a->y, b->y, c->y});
    e->data[TRI_FLAGS] = flags;
    e->data[TRI_POST] = post_index;
    e->data[TRI_VERTEX] = vertex;
    e->data[TRI_OUTCODE] = a->outcode | b->outcode | c->outcode;
    e->data[TRI_TIE] = static_cast<int32_t>(
        static_cast<uint32_t>(a->y) + static_cast<uint32_t>(b->y) + static_cast<uint32_t>(c->y));
    e->data[TRI_LOD] = lod;
    if (at_once) {
        terrain_frame.drawn_at_once++;
        terrain_draw_tile(e);
    } else {
        terrain_frame.filed++;
        objbuf_insert(e);
    }
}
}  // namespace

terrain_renderer terrain_choose_renderer(int32_t detail, int32_t lod, bool textured, bool near) {
    if (detail < 0 || detail > 3) return TERRAIN_DRAW_NONE;
    if (detail == 0 || lod == 0) return TERRAIN_DRAW_FLAT;
    bool shaded = detail == 1 || lod == 1 || !textured;
    if (shaded) {
        if (detail >= 2 && lod == 1) return TERRAIN_DRAW_GOURAUD;
        return near ? TERRAIN_DRAW_GOURAUD_NEAR : TERRAIN_DRAW_GOURAUD;
    }
    if (detail == 2) return near ? TERRAIN_DRAW_COLOURMAP_NEAR : TERRAIN_DRAW_TEXTURED32;
    return near ? TERRAIN_DRAW_PERSPECTIVE : TERRAIN_DRAW_TEXTURED64;
}

namespace {
// The posts of a tile are transformed when the tile is first collected: only the tiles in the
// view cone are, and their posts in steps the same as the whole range's rows would take.
constexpr int GRID_TILES = (TERRAIN_GRID_SPAN - 1) / 4;
bool tile_ready[GRID_TILES][GRID_TILES];
bool range_ready = false;

bool ready(int ti, int tj) {
    return ti >= 0 && tj >= 0 && ti < GRID_TILES && tj < GRID_TILES && tile_ready[ti][tj];
}

void transform_posts(int a0, int a1, int b0, int b1) {
    terrain_frame_t& f = terrain_frame;
    for (int a = a0; a <= a1; a++)
        transform_row(f.first_post_x + a, f.first_post_y + b0, b1 - b0 + 1, 1, nullptr,
                      &terrain_vertex_grid[a][b0]);
    if (a1 >= a0 && b1 >= b0) f.posts_transformed += (a1 - a0 + 1) * (b1 - b0 + 1);
}

// Grid tile (ti, tj): its 5 x 5 posts but the rows and columns a tile beside it already did.
void prepare_tile(int ti, int tj) {
    const terrain_frame_t& f = terrain_frame;
    if (range_ready || ti < 0 || tj < 0 || ti >= GRID_TILES || tj >= GRID_TILES ||
        tile_ready[ti][tj])
        return;
    tile_ready[ti][tj] = true;
    int a0 = 4 * ti + (ready(ti - 1, tj) ? 1 : 0), a1 = 4 * ti + 4 - (ready(ti + 1, tj) ? 1 : 0);
    int b0 = 4 * tj + (ready(ti, tj - 1) ? 1 : 0), b1 = 4 * tj + 4 - (ready(ti, tj + 1) ? 1 : 0);
    transform_posts(a0, std::min(a1, f.posts_x - 1), b0, std::min(b1, f.posts_y - 1));
}
}  // namespace

void terrain_tiles_prepare() {
    const view3d_state& s = view3d;
    const grid_range& r = viewgrid_range;
    terrain_frame_t& f = terrain_frame;
    f.posts_x = f.posts_y = 0;
    f.filed = f.dropped = f.drawn_at_once = 0;
    f.camera_cell_x = s.camera.x >> 20;
    f.camera_cell_y = s.camera.y >> 20;
    range_ready = false;
    for (auto& row : tile_ready)
        for (bool& t : row) t = false;
    if (!terrain_grid || r.count <= 0) return;
    f.first_post_x = (s.tile_x + r.x_first) * 4;
    f.first_post_y = (s.tile_y + r.y_first) * 4;
    // The view grid keeps the range within the world and within 29 tiles.
    f.posts_x = std::min((r.x_last - r.x_first) * 4 + 5, TERRAIN_GRID_SPAN);
    f.posts_y = std::min((r.y_last - r.y_first) * 4 + 5, TERRAIN_GRID_SPAN);
    // A camera so far off the world that a row's differences wrap transforms the whole range
    // at once, the wrapping rows post by post as always.
    int64_t dy_first = (static_cast<int64_t>(f.first_post_y) << 20) - s.camera.y;
    int64_t dy_last = dy_first + (static_cast<int64_t>(f.posts_y - 1) << 20);
    if (dy_first < INT32_MIN || dy_last > INT32_MAX) {
        transform_posts(0, f.posts_x - 1, 0, f.posts_y - 1);
        range_ready = true;
    }
}

void terrain_collect_tile() {
    const terrain_frame_t& f = terrain_frame;
    if (!terrain_grid) return;
    int32_t tx = viewgrid_tile.x, ty = viewgrid_tile.y;
    prepare_tile(tx - (f.first_post_x >> 2), ty - (f.first_post_y >> 2));
    bool low = view3d.height_above_ground < NEAR_HEIGHT;
    for (int i = 4 * tx; i < 4 * tx + 4; i++)
        for (int j = 4 * ty; j < 4 * ty + 4; j++) {
            int a = i - f.first_post_x, b = j - f.first_post_y;
            // Only cells of the prepared range (a tile of the view grid always is one).
            if (a < 0 || b < 0 || a + 1 >= f.posts_x || b + 1 >= f.posts_y) continue;
            int32_t vertex = a * TERRAIN_GRID_SPAN + b;
            poly_vertex* v[4];
            cell_vertices(vertex, v);
            int32_t d = approx_dist3d(v[0]->x, v[0]->y, v[0]->z) >> 22;
            if (d >= DRAW_LIMIT) continue;
            int32_t lod = d < 3 ? 2 : d < 5 ? 1 : 0;
            bool near = low && std::abs(f.camera_cell_x - i) < NEAR_CELLS &&
                        std::abs(f.camera_cell_y - j) < NEAR_CELLS;
            int32_t post = i * TERRAIN_POSTS + j;
            const terrain_post& p = terrain_grid[post];
            collect_triangle(post, vertex, v, true, p.tex1, lod, near);
            collect_triangle(post, vertex, v, false, p.tex2, lod, near);
        }
}

void terrain_draw_tile(const display_entry* e) {
    if (!terrain_grid) return;
    triangle t = triangle_of(e);
    terrain_renderer how = terrain_choose_renderer(view3d.params.terrain_detail, t.lod,
                                                   !(t.flags & TRI_UNTEXTURED), t.flags & TRI_NEAR);
    int32_t distance = distance_of(e);
    switch (how) {
        case TERRAIN_DRAW_NONE:
            return;
        case TERRAIN_DRAW_FLAT:
            return draw_flat(t, distance);
        case TERRAIN_DRAW_GOURAUD:
            return draw_gouraud(t, distance);
        case TERRAIN_DRAW_TEXTURED32:
            return draw_textured(e, t, false, false);
        case TERRAIN_DRAW_TEXTURED64:
            return draw_textured(e, t, true, false);
        case TERRAIN_DRAW_PERSPECTIVE:
            return draw_textured(e, t, true, true);
        case TERRAIN_DRAW_GOURAUD_NEAR:
            return draw_gouraud_near(t);
        case TERRAIN_DRAW_COLOURMAP_NEAR:
            return draw_colourmap_near(t);
    }
}

void cloudgrid_prepare() {
    const view3d_state& s = view3d;
    const grid_range& r = cloudgrid_range;
    if (!terrain_grid || r.x_first > r.x_last || r.y_first > r.y_last) return;
    int32_t g = s.cloud_grid_height;
    int i0 = std::max((s.tile_x + r.x_first) * 4, 0),
        i1 = std::min((s.tile_x + r.x_last) * 4 + 4, 255);
    int j0 = std::max((s.tile_y + r.y_first) * 4, 0),
        j1 = std::min((s.tile_y + r.y_last) * 4 + 4, 255);
    // Cells beyond the near tiles are whole tiles, which use only the posts on tile corners; the
    // near tiles' cells are halves and quarters of tiles, whose corners are the even posts.
    int n0 = (s.tile_x - 4) * 4, n1 = (s.tile_x + 5) * 4;
    int m0 = std::clamp((s.tile_y - 4) * 4, j0, j1 + 1), m1 = std::clamp((s.tile_y + 5) * 4, j0, j1 + 1);
    // Posts from .. to - 1 that are multiples of step (4 or 2).
    auto every = [&](int i, int from, int to, int step) {
        from += (step - (from & (step - 1))) & (step - 1);
        if (from < to)
            transform_row(i, from, (to - from + step - 1) / step, step, &g, &cloud_vertex_grid[i][from]);
    };
    for (int i = i0; i <= i1; i++) {
        if (i < n0 || i > n1) {
            if ((i & 3) == 0) every(i, j0, j1 + 1, 4);
            continue;
        }
        if (i & 1) continue;
        if ((i & 3) == 0) every(i, j0, m0, 4);
        every(i, m0, m1 + (m1 <= j1), 2);
        if ((i & 3) == 0) every(i, m1 + 1, j1 + 1, 4);
    }
}

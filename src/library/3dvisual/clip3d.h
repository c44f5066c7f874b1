// View-volume clipping in view space: outcodes, facing, the clippers of every vertex format.
// Vertices are poly_vertex records: x, y (depth) and z' (vertical, scaled by the aspect
// factor) in view space; the volume is |x| <= y, |z'| <= y, y >= 1.
#pragma once
#include <cstdint>

#include "library/graphics/poly.h"

enum : int32_t { CLIP_LEFT = 1, CLIP_RIGHT = 2, CLIP_BOTTOM = 4, CLIP_TOP = 8, CLIP_NEAR = 0x80 };

// Vertex formats: which attributes clipping interpolates.
enum clip_format : int { CLIP_FLAT = 0, CLIP_GOURAUD = 1, CLIP_TEX = 2, CLIP_TEX_GOURAUD = 3 };

// Largest input (255 object vertices) plus room for the new vertices; every use is checked.
constexpr int CLIP_POOL_SIZE = 520;
extern poly_vertex clip3d_pool[CLIP_POOL_SIZE];

int32_t clip3d_outcode(int32_t x, int32_t y, int32_t z);
// 0: all outside one plane; 2: all inside; 1: partly. The z values are not yet scaled.
int clip3d_outcode_poly(const int32_t* xs, const int32_t* ys, const int32_t* zs, int n);

int32_t poly3d_winding(const poly_vertex* chain);
int32_t poly3d_winding_clipped(const poly_vertex* chain);

// Copying clippers: the caller's chain holds view-space x, y, unscaled z and attributes; the
// result lives in the clip pool, projected, or is null when nothing is left.
poly_vertex* clip3d_project(clip_format fmt, const poly_vertex* chain);
inline poly_vertex* clip3d_project_flat(const poly_vertex* c) {
    return clip3d_project(CLIP_FLAT, c);
}
inline poly_vertex* clip3d_project_a(const poly_vertex* c) {
    return clip3d_project(CLIP_GOURAUD, c);
}
inline poly_vertex* clip3d_project_tex(const poly_vertex* c) {
    return clip3d_project(CLIP_TEX, c);
}
inline poly_vertex* clip3d_project_b(const poly_vertex* c) {
    return clip3d_project(CLIP_TEX_GOURAUD, c);
}
// The flat copying clipper without the projection.
poly_vertex* clip3d_clip_flat(const poly_vertex* chain);

// Clippers of pre-outcoded chains (z' and outcodes already set; the chain is relinked in
// place): clip against the planes named in or_code, new vertices from pool_start on; project
// every vertex of the result and return its head, or null.
poly_vertex* clip3d_poly(clip_format fmt, int32_t or_code, poly_vertex* head, int pool_start);
inline poly_vertex* clip3d_poly_flat(int32_t o, poly_vertex* h, int s) {
    return clip3d_poly(CLIP_FLAT, o, h, s);
}
inline poly_vertex* clip3d_poly_a(int32_t o, poly_vertex* h, int s) {
    return clip3d_poly(CLIP_GOURAUD, o, h, s);
}
inline poly_vertex* clip3d_poly_tex(int32_t o, poly_vertex* h, int s) {
    return clip3d_poly(CLIP_TEX, o, h, s);
}
inline poly_vertex* clip3d_poly_b(int32_t o, poly_vertex* h, int s) {
    return clip3d_poly(CLIP_TEX_GOURAUD, o, h, s);
}

// Lines: the ends hold view-space values and outcodes (z' scaled). An end outside is copied
// into the clip pool, moved onto the volume and projected, and the pointer replaced. Returns
// non-zero when a visible segment is left.
int clip3d_poly_c(poly_vertex** a, poly_vertex** b);
// The same for ends holding unscaled z, whose outcodes it computes.
int clip3d_project_c(poly_vertex** a, poly_vertex** b);

// Projects every vertex of an inside chain (z' scaled).
void clip3d_project_chain(poly_vertex* chain);

void poly3d_draw_gouraud(const poly_vertex* chain, uint32_t pattern);
void poly3d_draw_textured_raw(const poly_vertex* chain, const poly_texture* tex);
void clip3d_plot_point(int32_t x, int32_t y, int32_t z, uint8_t colour);

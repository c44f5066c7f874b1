// Polygon scan conversion, span fillers and discs in the current screen.
//
// A polygon is a closed, convex list of vertices already clipped by the caller; the edge stage
// records each row's two ends and the span stage fills them in a style. Nothing here clips
// polygons: a polygon with a vertex outside the current screen is not drawn at all.
#pragma once
#include <cstdint>

enum : int32_t {
    POLY_ROWS = 1000,  // rows of the span tables
    POLY_SHADE_SHIFT = 23,
    // Longer lists (or lists that loop back on themselves) are refused.
    POLY_MAX_VERTICES = 1024,
    // Larger discs and circles are drawn row by row from square roots instead of stepped.
    DISC_STEPPED_MAX = 1 << 16,
};

struct poly_vertex {
    int32_t x, y, z;  // view or world position; y is the depth for the perspective fill
    int32_t sx, sy;   // pixel position in the current screen
    int32_t u, v;     // texture coordinates, 16.16 texels
    int32_t shade;    // 0 .. 0x7fffffff; the shade-table column is shade >> 23
    int32_t outcode;
    poly_vertex* next;  // null ends the list, which is treated as closed
};

// Width codes 0..5 are 16..512 texels; 6..9 are 64 texels lit through the brightness tables of
// the factors 0.15, 0.35, 0.7 and 1.0 by the Gouraud textured entries.
struct poly_texture {
    int32_t width_code;
    int32_t size;  // texels, for the loader's checks; the fillers do not read it
    const uint8_t* texels;
};

inline int poly_texture_width(int32_t code) {
    return code >= 6 ? 64 : 16 << code;
}

// Polygons drawn; the flight statistics read and reset it.
extern int32_t poly_count;

// A pattern is four bytes: a colour c as c * 0x01010101, or colours a, b as the bytes a, b, a, b.
void poly_flat(poly_vertex* list, uint32_t pattern);
void poly_gouraud(poly_vertex* list, uint32_t pattern);
void poly_stipple_50(poly_vertex* list, uint8_t colour);
void poly_stipple_mesh(poly_vertex* list, uint8_t colour);
void poly_stipple_25(poly_vertex* list, uint8_t colour);
void poly_translucent(poly_vertex* list, const uint8_t* remap);
void poly_smear(poly_vertex* list);
void poly_textured(poly_vertex* list, const poly_texture* texture);
void poly_textured_raw(poly_vertex* list, const poly_texture* texture);
void poly_textured_flat(poly_vertex* list, const poly_texture* texture, int32_t shade);
void poly_textured_transparent(poly_vertex* list, const poly_texture* texture, int32_t shade);
void poly_textured_gouraud(poly_vertex* list, const poly_texture* texture);
void poly_textured_gouraud_transparent(poly_vertex* list, const poly_texture* texture);
// Texels 0xfe and 0xfd draw table_a[pixel] and table_b[pixel]; 0xff leaves the pixel.
void poly_textured_translucent(poly_vertex* list, const poly_texture* texture,
                               const uint8_t* table_a, const uint8_t* table_b);

// Perspective-correct texturing of a 64-texel-wide texture, corrected every 16 pixels. The depth
// of each vertex is its y field and must be above 0.
void poly_textured_perspective(poly_vertex* list, const poly_texture* texture);
// The two stages of poly_textured_perspective; persp_edges answers 0 when nothing may be drawn.
int persp_edges(poly_vertex* list);
void persp_spans(const poly_texture* texture);

// Filled circles, clipped to the clip rectangle; nothing for a radius of 0 or less.
void disc_fill_flat(uint32_t pattern, int32_t radius, int32_t cx, int32_t cy);
void disc_fill_checker(uint8_t colour, int32_t radius, int32_t cx, int32_t cy);
void disc_fill_quarter(uint8_t colour, int32_t radius, int32_t cx, int32_t cy);
void disc_fill_remap(const uint8_t* remap, int32_t radius, int32_t cx, int32_t cy);
// The disc's rows into the span tables; 0 when nothing of it lies inside the clip rectangle.
int gfx_disc_edges(int32_t radius, int32_t cx, int32_t cy);

// 1 when (x, y) lies inside or on the polygon given clockwise in its x, y (world) fields.
int point_in_polygon(const poly_vertex* list, int32_t x, int32_t y);

// Tests: the span tables as the last edge stage left them. The fills step most polygons' edges
// beside their rows instead; poly_edges runs the edge stage alone, with u, v and shade.
int poly_edges(const poly_vertex* list);
struct poly_row {
    int32_t left_x, right_x;
    int32_t left_u, left_v, left_shade;
    int32_t right_u, right_v, right_shade;
};
void poly_span_range(int32_t* ymin, int32_t* ymax);
poly_row poly_span_row(int32_t y);
// Tests: true makes the fills take their portable pixel loops where the processor has wider ones.
void poly_portable_pixels(bool on);

// Polygon scan conversion and span fillers.
#pragma once
#include <cstdint>

// One vertex of a closed, convex polygon list (last vertex's next is null).
struct poly_vertex {
    int32_t x, y, z;  // view or world position (not read by the fillers)
    int32_t sx, sy;   // screen position, inside the clip rectangle
    int32_t u, v;     // 16.16 texel coordinates
    int32_t shade;    // 0..0x7fffffff; shade-table column shade >> 23
    int32_t outcode;  // kept by the 3D clipper
    poly_vertex* next;
};

// Width code 0..5 for rows of 16..512 texels; 6..9 are 64 wide through the brightness tables.
struct poly_texture {
    int32_t width_code;
    int32_t size;
    const uint8_t* texels;
};

inline int poly_texture_width(int32_t code) {
    return code >= 6 ? 64 : 16 << code;
}

extern int32_t poly_count;

void poly_flat(poly_vertex* list, uint32_t pattern);
void poly_gouraud(poly_vertex* list, uint32_t pattern);
void poly_stipple_50(poly_vertex* list, uint8_t colour);
void poly_stipple_25(poly_vertex* list, uint8_t colour);
void poly_translucent(poly_vertex* list, const uint8_t* table);
void poly_smear(poly_vertex* list);
void poly_textured(poly_vertex* list, const poly_texture* tex);
void poly_textured_raw(poly_vertex* list, const poly_texture* tex);
void poly_textured_flat(poly_vertex* list, const poly_texture* tex, int32_t shade);
void poly_textured_transparent(poly_vertex* list, const poly_texture* tex, int32_t shade);
void poly_textured_gouraud(poly_vertex* list, const poly_texture* tex);
void poly_textured_gouraud_transparent(poly_vertex* list, const poly_texture* tex);

// Filled disc in a four-byte pattern (colour * 0x01010101 for one colour).
void disc_fill_flat(uint32_t pattern, int32_t radius, int32_t cx, int32_t cy);

// Vertex lists and colour tables for the rasterizer tests.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/poly.h"

struct pt {
    int32_t x, y;
    int32_t u = 0, v = 0, shade = 0;
    int32_t depth = 1;  // the y field, read by the perspective fill
};

// A linked vertex list over a vector that outlives the call; x and sx both hold pt.x.
struct poly_list {
    std::vector<poly_vertex> v;
    explicit poly_list(const std::vector<pt>& pts) : v(pts.size()) {
        for (size_t i = 0; i < pts.size(); i++) {
            v[i] = poly_vertex{};
            v[i].sx = pts[i].x;
            v[i].sy = pts[i].y;
            v[i].x = pts[i].x;
            v[i].y = pts[i].depth;
            v[i].u = pts[i].u;
            v[i].v = pts[i].v;
            v[i].shade = pts[i].shade;
            v[i].next = i + 1 < pts.size() ? &v[i + 1] : nullptr;
        }
    }
    const poly_vertex* head() const { return v.empty() ? nullptr : &v[0]; }
    poly_vertex* head() { return v.empty() ? nullptr : &v[0]; }
};

inline void shade_table_from(const std::function<uint8_t(int colour, int level)>& f) {
    for (int c = 0; c < 256; c++) {
        for (int k = 0; k < 256; k++) shade_table[c][k] = f(c, k);
    }
}

inline void identity_shades() {
    shade_table_from([](int c, int) { return static_cast<uint8_t>(c); });
}

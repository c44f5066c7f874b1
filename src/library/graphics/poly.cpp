// Stand-in fillers until the rasterizer is built: a plain scan conversion of convex lists.
#include "library/graphics/poly.h"

#include <algorithm>

#include "library/graphics/palette.h"
#include "library/graphics/screen.h"

int32_t poly_count = 0;

namespace {

enum style {
    FLAT,
    GOURAUD,
    CHECKER,
    QUARTER,
    REMAP,
    SMEAR,
    TEX,
    TEX_HOLES,
    TEX_SHADE,
    TEX_SHADE_HOLES,
    TEX_GOURAUD,
    TEX_GOURAUD_HOLES
};

struct edge_end {
    int32_t x, u, v, s;
};

constexpr int ROWS = 1000;
edge_end left[ROWS], right[ROWS];

void fill(poly_vertex* list, style st, uint32_t pattern, const uint8_t* table,
          const poly_texture* tex, int32_t shade) {
    poly_count++;
    screen* s = screen_current();
    if (!s || !list) return;
    int32_t clip[4];
    screen_get_clip(clip);
    int ymin = list->sy, ymax = list->sy;
    for (poly_vertex* p = list; p; p = p->next) {
        ymin = std::min(ymin, p->sy);
        ymax = std::max(ymax, p->sy);
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, std::min<int>(ROWS - 1, s->height - 1));
    for (int y = ymin; y <= ymax; y++) left[y].x = INT32_MAX, right[y].x = INT32_MIN;
    for (poly_vertex* a = list; a; a = a->next) {
        poly_vertex* b = a->next ? a->next : list;
        int dy = b->sy - a->sy;
        int n = dy < 0 ? -dy : dy;
        for (int i = 0; i <= n; i++) {
            int64_t t = n ? (static_cast<int64_t>(i) << 16) / n : 0;
            int y = a->sy + (dy < 0 ? -i : i);
            if (y < ymin || y > ymax) continue;
            edge_end e;
            e.x = a->sx + static_cast<int32_t>(((b->sx - a->sx) * t) >> 16);
            e.u = a->u + static_cast<int32_t>(((static_cast<int64_t>(b->u) - a->u) * t) >> 16);
            e.v = a->v + static_cast<int32_t>(((static_cast<int64_t>(b->v) - a->v) * t) >> 16);
            e.s = a->shade +
                  static_cast<int32_t>(((static_cast<int64_t>(b->shade) - a->shade) * t) >> 16);
            if (e.x < left[y].x) left[y] = e;
            if (e.x > right[y].x) right[y] = e;
            if (n == 0) {
                edge_end f = {b->sx, b->u, b->v, b->shade};
                if (f.x < left[y].x) left[y] = f;
                if (f.x > right[y].x) right[y] = f;
            }
        }
    }
    int pitch = s->width + s->extra;
    int tw = tex ? poly_texture_width(tex->width_code) : 0;
    for (int y = ymin; y <= ymax; y++) {
        edge_end l = left[y], r = right[y];
        if (l.x > r.x) continue;
        uint8_t* row = s->pixels + static_cast<int64_t>(y) * pitch;
        int span = r.x - l.x;
        for (int x = std::max(l.x, 0); x <= std::min(r.x, s->width - 1); x++) {
            int64_t k = span ? x - l.x : 0;
            int32_t u = static_cast<int32_t>(
                l.u + (span ? (static_cast<int64_t>(r.u) - l.u) * k / span : 0));
            int32_t v = static_cast<int32_t>(
                l.v + (span ? (static_cast<int64_t>(r.v) - l.v) * k / span : 0));
            int32_t sh = static_cast<int32_t>(
                l.s + (span ? (static_cast<int64_t>(r.s) - l.s) * k / span : 0));
            uint8_t c = static_cast<uint8_t>(pattern >> (8 * ((x + y) & 1)));
            uint8_t texel = tex ? tex->texels[(v >> 16) * tw + (u >> 16)] : 0;
            switch (st) {
                case FLAT:
                    row[x] = c;
                    break;
                case GOURAUD:
                    row[x] = shade_table[c][(sh >> 23) & 255];
                    break;
                case CHECKER:
                    if (((x + y) & 1) == 0) row[x] = c;
                    break;
                case QUARTER:
                    if ((x & 3) == 2 * (y & 1)) row[x] = c;
                    break;
                case REMAP:
                    row[x] = table[row[x]];
                    break;
                case SMEAR:
                    break;
                case TEX:
                    row[x] = texel;
                    break;
                case TEX_HOLES:
                    if (texel) row[x] = texel;
                    break;
                case TEX_SHADE:
                    row[x] = shade_table[texel][(shade >> 23) & 255];
                    break;
                case TEX_SHADE_HOLES:
                    if (texel) row[x] = shade_table[texel][(shade >> 23) & 255];
                    break;
                case TEX_GOURAUD:
                    row[x] = shade_table[texel][(sh >> 23) & 255];
                    break;
                case TEX_GOURAUD_HOLES:
                    if (texel) row[x] = shade_table[texel][(sh >> 23) & 255];
                    break;
            }
        }
    }
}

}  // namespace

void poly_flat(poly_vertex* l, uint32_t p) {
    fill(l, FLAT, p, nullptr, nullptr, 0);
}
void poly_gouraud(poly_vertex* l, uint32_t p) {
    fill(l, GOURAUD, p, nullptr, nullptr, 0);
}
void poly_stipple_50(poly_vertex* l, uint8_t c) {
    fill(l, CHECKER, c * 0x01010101u, nullptr, nullptr, 0);
}
void poly_stipple_25(poly_vertex* l, uint8_t c) {
    fill(l, QUARTER, c * 0x01010101u, nullptr, nullptr, 0);
}
void poly_translucent(poly_vertex* l, const uint8_t* t) {
    fill(l, REMAP, 0, t, nullptr, 0);
}
void poly_smear(poly_vertex* l) {
    fill(l, SMEAR, 0, nullptr, nullptr, 0);
}
void poly_textured(poly_vertex* l, const poly_texture* t) {
    fill(l, TEX, 0, nullptr, t, 0);
}
void poly_textured_raw(poly_vertex* l, const poly_texture* t) {
    fill(l, TEX_HOLES, 0, nullptr, t, 0);
}
void poly_textured_flat(poly_vertex* l, const poly_texture* t, int32_t s) {
    fill(l, TEX_SHADE, 0, nullptr, t, s);
}
void poly_textured_transparent(poly_vertex* l, const poly_texture* t, int32_t s) {
    fill(l, TEX_SHADE_HOLES, 0, nullptr, t, s);
}
void poly_textured_gouraud(poly_vertex* l, const poly_texture* t) {
    fill(l, TEX_GOURAUD, 0, nullptr, t, 0);
}
void poly_textured_gouraud_transparent(poly_vertex* l, const poly_texture* t) {
    fill(l, TEX_GOURAUD_HOLES, 0, nullptr, t, 0);
}

void disc_fill_flat(uint32_t, int32_t, int32_t, int32_t) {}

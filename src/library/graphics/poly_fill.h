// The rasterizer's inner stages, shared by the files that instantiate its textured styles.
#pragma once
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "library/debug/debug.h"
#include "library/graphics/frame_clock.h"
#include "library/graphics/gfx.h"
#include "library/graphics/palette.h"
#include "library/graphics/poly.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"

// The row and pixel loops are one body per style and width: left to itself the compiler makes
// calls of them.
#define ALWAYS_INLINE inline __attribute__((always_inline))

namespace poly_fill {

enum { ATTR_U = 0, ATTR_V = 1, ATTR_S = 2, ATTRS = 3 };
enum { SIDE_LEFT = 0, SIDE_RIGHT = 1 };

// One row's end on one side: x and u, v, shade side by side, so that a span's set-up reads two
// records instead of eight tables.
struct row_end {
    int32_t x;
    int32_t a[ATTRS];
};
extern row_end sides[2][POLY_ROWS];

// Four lanes of 32 bits: the compiler's portable vectors (SSE2 on x86-64, NEON elsewhere).
typedef uint32_t lanes4 __attribute__((vector_size(16)));
#if defined(__x86_64__)
// The build targets SSE2; the pixel loops that gain from AVX2 take it where the processor has it
// (and BMI1, which every AVX2 processor has beside it).
extern bool wide_pixels;
// Byte moves and look-ups 64 at a time (AVX-512 BW and VBMI): the remap style's rows and the
// smear style's long ones.
extern bool table_lanes;
// The smear style's long rows: memmove, or move_byte_lanes where table_lanes holds. Called
// through the pointer, the rows' code is the same on either path.
extern void* (*move_long_row)(void*, const void*, size_t);
#define TABLE_LANES_TARGET "avx2,avx512f,avx512bw,avx512vl,avx512vbmi"
#else
inline constexpr bool wide_pixels = false;
inline constexpr bool table_lanes = false;
inline constexpr auto move_long_row = memmove;
#endif
extern int32_t row_min, row_max;

// The perspective fill's values per row and side: 1/depth, u/depth, v/depth, shade/depth.
enum { PQ = 0, PU = 1, PV = 2, PS = 3, PERSP_VALUES = 4 };
extern double persp_rows[2][PERSP_VALUES][POLY_ROWS];

// Horizontal edges only widen their rows; they are applied once the sloped edges are walked, so
// that either winding keeps its top and bottom rows whole.
constexpr int PENDING_MAX = 64;
extern const poly_vertex* pending[PENDING_MAX];

// What a style reads beside the polygon.
struct fill_args {
    uint8_t pattern[2];      // dither bytes 0 and 1
    uint8_t colour;          // stipples
    const uint8_t* table;    // remap, shade or brightness table; table A of the translucent style
    const uint8_t* table_b;  // translucent style
    const uint8_t* texels;
    int32_t texels_size;  // debug checks only
    uint32_t shade;       // one-shade styles
};

namespace {

// Nothing may reset the counter for hours of flight: it wraps instead of overflowing.
inline void count_polygon() {
    poly_count = static_cast<int32_t>(static_cast<uint32_t>(poly_count) + 1u);
}

// Narrow: s is known to lie in 0 .. 2^31 - 1, so the shift alone gives the column.
template <bool Narrow = false>
inline uint32_t shade_column(uint32_t s) {
    return Narrow ? s >> POLY_SHADE_SHIFT : (s >> POLY_SHADE_SHIFT) & 0xffu;
}

// ---- edge stage ----

// (right - left) / n truncated, as a step added in wrapping arithmetic. Spans and edges are
// shorter than any screen, so n < 1024 and the quotient comes from a multiply by a reciprocal
// instead of a division: differences below 2^31 (every shade and texture coordinate) take
// floor(2^k / n) + 1 with k = 31 + ceil(log2 n), whose product stays inside 64 bits and is exact
// because the difference times the rounding error (at most n) stays below 2^k; larger ones take
// floor(2^42 / n) + 1 in 128 bits.
}  // namespace

// The divide tables: one copy for every file of the rasterizer.
constexpr int RECIPROCALS = 1024;
struct reciprocal_table {
    uint64_t wide[RECIPROCALS];
    uint64_t m[RECIPROCALS];
    uint8_t shift[RECIPROCALS];
    constexpr reciprocal_table() : wide{}, m{}, shift{} {
        for (int n = 1; n < RECIPROCALS; n++) {
            wide[n] = (uint64_t(1) << 42) / n + 1;
            int k = 31;
            while ((1 << (k - 31)) < n) k++;
            shift[n] = static_cast<uint8_t>(k);
            m[n] = (uint64_t(1) << k) / n + 1;
        }
    }
};
inline constexpr reciprocal_table reciprocals;

ALWAYS_INLINE uint32_t span_step(int32_t left, int32_t right, int32_t n) {
    int64_t d = static_cast<int64_t>(right) - left;
    if (n >= RECIPROCALS) [[unlikely]]
        return static_cast<uint32_t>(d / n);
    uint64_t mag = static_cast<uint64_t>(d < 0 ? -d : d);
    uint64_t q;
    if (mag < (uint64_t(1) << 31)) [[likely]] {
        q = (mag * reciprocals.m[n]) >> reciprocals.shift[n];
    } else {
        q = static_cast<uint64_t>((static_cast<unsigned __int128>(mag) * reciprocals.wide[n]) >>
                                  42);
    }
    return static_cast<uint32_t>(d < 0 ? 0 - q : q);
}

// The same for a polygon whose spans are under 1024 pixels and whose values lie in 0 .. 2^31 - 1
// (every texture coordinate and shade): a multiply by 1/n raised by 2^-50 of itself, truncated.
// The product lies above the exact quotient (below it for negative differences), by under 2^-17,
// less than the 1/n between a quotient that is not whole and the next integer.
struct narrow_table {
    double inverse[RECIPROCALS];
    constexpr narrow_table() : inverse{} {
        for (int n = 1; n < RECIPROCALS; n++) inverse[n] = (1.0 / n) * (1.0 + 0x1p-50);
    }
};
inline constexpr narrow_table narrow;

namespace {

ALWAYS_INLINE uint32_t narrow_step(int32_t left, int32_t right, int32_t n) {
    const int32_t d = right - left;
    return static_cast<uint32_t>(static_cast<int32_t>(d * narrow.inverse[n]));
}

// Either step: the cheap one wherever it is exact.
ALWAYS_INLINE uint32_t edge_step(int32_t left, int32_t right, int32_t n) {
    if (n < RECIPROCALS && (left | right) >= 0) [[likely]]
        return narrow_step(left, right, n);
    return span_step(left, right, n);
}

// narrow_steps over the same n in one vector (I of int32 lanes, D of as many doubles): the same
// products, side by side.
typedef int32_t int2 __attribute__((vector_size(8)));
typedef double double2 __attribute__((vector_size(16)));
typedef int32_t int4 __attribute__((vector_size(16)));
typedef double double4 __attribute__((vector_size(32)));
template <class D, class I>
ALWAYS_INLINE I narrow_steps(I left, I right, int32_t n) {
    const D product = __builtin_convertvector(right - left, D) * narrow.inverse[n];
    return __builtin_convertvector(product, I);
}

static_assert(offsetof(poly_vertex, u) == offsetof(poly_vertex, sy) + 4 &&
                  offsetof(poly_vertex, v) == offsetof(poly_vertex, sy) + 8 &&
                  offsetof(poly_vertex, shade) == offsetof(poly_vertex, sy) + 12,
              "a vertex's row and values are read as one vector");

// Integer attributes in slots [A0, A1) of u, v, shade.
template <int A0, int A1>
struct int_attrs {
    // A row_end's four words: lane 0 takes x when stored, lanes 1..3 hold u, v and shade, so
    // that a row is one add and one store.
    lanes4 cur = {}, step = {};
    // The lanes of the attributes stepped.
    static constexpr lanes4 STEPPED = {0, A0 <= 0 && 0 < A1 ? ~0u : 0, A0 <= 1 && 1 < A1 ? ~0u : 0,
                                       A0 <= 2 && 2 < A1 ? ~0u : 0};

    static void vertex_values(const poly_vertex* p, int32_t out[ATTRS]) {
        out[ATTR_U] = p->u;
        out[ATTR_V] = p->v;
        out[ATTR_S] = p->shade;
    }
    // A row end at p: x and the attributes, the others as 0 (as store leaves them).
    static lanes4 end_at(const poly_vertex* p) {
        lanes4 w;
        memcpy(&w, &p->sy, sizeof w);
        if constexpr (!(A0 == ATTR_U && A1 == ATTRS)) w &= STEPPED;
        w[0] = static_cast<uint32_t>(p->sx);
        return w;
    }
    // In one store: the rows are read back as one vector, which waited on narrower stores.
    static void set_row(int side, int32_t row, const poly_vertex* p) {
        const lanes4 w = end_at(p);
        memcpy(&sides[side][row], &w, sizeof w);
    }
    // Narrow: every step is a narrow_step, all three from one vector multiply of the vertices'
    // words from sy on (sy, u, v, shade: lane 0 is not stepped).
    template <bool Narrow>
    void begin(const poly_vertex* a, const poly_vertex* b, int32_t major) {
        if constexpr (Narrow) {
            int4 va, vb;
            memcpy(&va, &a->sy, sizeof va);
            memcpy(&vb, &b->sy, sizeof vb);
            cur = reinterpret_cast<lanes4>(va) & STEPPED;
            step = reinterpret_cast<lanes4>(narrow_steps<double4>(va, vb, major)) & STEPPED;
            return;
        }
        int32_t va[ATTRS], vb[ATTRS];
        vertex_values(a, va);
        vertex_values(b, vb);
#pragma GCC unroll 3
        for (int i = 0; i < ATTRS; i++) {
            if (i < A0 || i >= A1) continue;
            cur[1 + i] = static_cast<uint32_t>(va[i]);
            step[1 + i] = edge_step(va[i], vb[i], major);
        }
    }
    void add() {
        if constexpr (A1 > A0) cur += step;
    }
    // Into out, row row of side; the attributes this variant does not step are stored as 0.
    void store(row_end* out, int, int32_t, int32_t x) const {
        if constexpr (A1 > A0) {
            lanes4 v = cur;
            v[0] = static_cast<uint32_t>(x);
            memcpy(out, &v, sizeof v);
        } else {
            out->x = x;
        }
    }
    void end(int, const poly_vertex*) const {}
    // A flat edge's rows with attributes: x stepped in lane 0 as well (x0 + k * step_x), so
    // that a row's end is one multiply and one add.
    static constexpr bool x_in_lanes = A1 > A0;
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                  "a 64-bit lane's high word is the second 32-bit lane");
    void with_x(int32_t x0, int32_t step_x) {
        cur[0] = static_cast<uint32_t>(x0);
        step[0] = static_cast<uint32_t>(step_x);
    }
    // A flat edge's count rows from out: each row's end after k = acc >> 32 steps, acc stepped
    // by dacc in a 64-bit lane whose high word, spread over the lanes, is k.
    void flat_rows(row_end* out, int32_t count, int32_t step_y, uint64_t acc,
                   uint64_t dacc) const {
        typedef uint64_t quads2 __attribute__((vector_size(16)));
        quads2 sum = {acc, 0};
        const quads2 dsum = {dacc, 0};
        auto row = [&]() __attribute__((always_inline)) {
            const lanes4 w = reinterpret_cast<lanes4>(sum);
            const lanes4 v = cur + step * __builtin_shufflevector(w, w, 1, 1, 1, 1);
            memcpy(out, &v, sizeof v);
            sum += dsum;
            out += step_y;
        };
        // Two rows a turn: one test and jump for both.
        for (; count >= 2; count -= 2) {
            row();
            row();
        }
        if (count) row();
    }
    // A steep edge's count rows from out, a row apart by step_y: x is the high word of the
    // quotient sum acc, stepped by dacc in a 64-bit lane beside the attributes and moved into
    // lane 0 by a shuffle, instead of through a general register.
    void steep_rows(row_end* out, int32_t count, int32_t step_y, uint64_t acc, uint64_t dacc) {
        typedef uint64_t quads2 __attribute__((vector_size(16)));
        quads2 sum = {acc, 0};
        const quads2 dsum = {dacc, 0};
        auto row = [&]() __attribute__((always_inline)) {
            const lanes4 v =
                __builtin_shufflevector(reinterpret_cast<lanes4>(sum), cur, 1, 5, 6, 7);
            memcpy(out, &v, sizeof v);
            out += step_y;
            sum += dsum;
            cur += step;
        };
        for (; count >= 2; count -= 2) {
            row();
            row();
        }
        if (count) row();
    }
    // The attributes after k pixel steps, with x, into out: the sum of k adds.
    static constexpr bool indexed = true;
    void store_at(row_end* out, uint32_t k, int32_t x) const {
        if constexpr (A1 > A0) {
            lanes4 v = cur + step * k;
            v[0] = static_cast<uint32_t>(x);
            memcpy(out, &v, sizeof v);
        } else {
            out->x = x;
        }
    }
};

struct persp_attrs {
    double cur[PERSP_VALUES];
    double step[PERSP_VALUES];

    static void vertex_values(const poly_vertex* p, double out[PERSP_VALUES]) {
        double q = 1.0 / static_cast<double>(p->y);
        out[PQ] = q;
        out[PU] = p->u * q;
        out[PV] = p->v * q;
        out[PS] = p->shade * q;
    }
    static void set_values(int side, int32_t row, const poly_vertex* p) {
        double val[PERSP_VALUES];
        vertex_values(p, val);
        for (int i = 0; i < PERSP_VALUES; i++) persp_rows[side][i][row] = val[i];
    }
    static void set_row(int side, int32_t row, const poly_vertex* p) {
        sides[side][row].x = p->sx;
        set_values(side, row, p);
    }
    template <bool>
    void begin(const poly_vertex* a, const poly_vertex* b, int32_t major) {
        double vb[PERSP_VALUES];
        vertex_values(a, cur);
        vertex_values(b, vb);
        for (int i = 0; i < PERSP_VALUES; i++) step[i] = (vb[i] - cur[i]) / major;
    }
    void add() {
        for (int i = 0; i < PERSP_VALUES; i++) cur[i] += step[i];
    }
    void store(row_end* out, int side, int32_t row, int32_t x) const {
        out->x = x;
        for (int i = 0; i < PERSP_VALUES; i++) persp_rows[side][i][row] = cur[i];
    }
    // The end vertex's row takes its exact values, whatever the stepping reached.
    void end(int side, const poly_vertex* b) const { set_values(side, b->sy, b); }
    // Sums of doubles: only a pixel at a time gives the same ones.
    static constexpr bool indexed = false;
    void store_at(row_end*, uint32_t, int32_t) const {}
    static constexpr bool x_in_lanes = false;
    void with_x(int32_t, int32_t) {}
    void flat_rows(row_end*, int32_t, int32_t, uint64_t, uint64_t) const {}
    void steep_rows(row_end*, int32_t, int32_t, uint64_t, uint64_t) {}
};

// A steep edge's quotient sum, acc stepped by dacc, made to hold x itself in its high word: a's
// x plus the quotient, or a's x + 1 plus its complement where x falls.
ALWAYS_INLINE void x_in_high_word(uint64_t& acc, uint64_t& dacc, int32_t x0, bool falls) {
    if (falls) {
        acc = ~acc + (uint64_t(static_cast<uint32_t>(x0 + 1)) << 32);
        dacc = 0 - dacc;
    } else {
        acc += uint64_t(static_cast<uint32_t>(x0)) << 32;
    }
}

// Walks one sloped edge: down edges fill the right side, up edges the left. Steep edges give each
// row its own pixel; flat edges give the outermost pixel of the row's run.
template <class Attrs, bool Narrow>
void walk_edge(const poly_vertex* a, const poly_vertex* b) {
    int32_t dx = b->sx - a->sx, dy = b->sy - a->sy;
    int side = dy > 0 ? SIDE_RIGHT : SIDE_LEFT;
    int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int32_t step_x = dx < 0 ? -1 : 1, step_y = dy > 0 ? 1 : -1;
    int32_t major = std::max(adx, ady);
    Attrs at;
    at.template begin<Narrow>(a, b, major);
    int32_t x = a->sx, y = a->sy;
    int32_t err = (major + 1) >> 1;
    // The row's entry, stepped with y: the integer variants need no row number.
    row_end* out = &sides[side][y];
    const int32_t x_end = b->sx;
    if (ady >= adx) {
        // The error term steps x after i rows by floor((i * adx + ady - err) / ady) pixels. That
        // quotient is stepped in 32.32 fixed point from a slope and a start rounded up by under
        // 2^-30 each: over fewer than 1024 rows the excess stays below 1/ady, the distance from
        // any other multiple of 1/ady to the next integer, so every row gets the same x.
        static_assert(POLY_ROWS <= RECIPROCALS, "edges longer than the reciprocal table");
        const uint64_t r = reciprocals.wide[ady];
        const uint64_t slope = (uint64_t(adx) * r + 1023) >> 10;
        uint64_t acc = (uint64_t(ady - err) * r + 1023) >> 10, dacc = slope;
        x_in_high_word(acc, dacc, x, step_x < 0);
        const row_end* const last = &sides[side][b->sy];
        if constexpr (Attrs::x_in_lanes) {
            at.steep_rows(out, ady + 1, step_y, acc, dacc);
        } else {
            for (;;) {
                at.store(out, side, y, static_cast<int32_t>(acc >> 32));
                if (out == last) break;
                y += step_y;
                out += step_y;
                acc += dacc;
                at.add();
            }
        }
    } else if (Attrs::indexed && adx < RECIPROCALS) {
        // A flat edge a row at a time: row j keeps the pixel k = floor((j * adx + c) / ady) steps
        // from a, the quotient stepped in 32.32 as on steep edges, exact by the same bound (both
        // deltas under 1024). Where x and y rise together the row's last pixel of the run is
        // kept and b's row takes b; otherwise its first, and a's row takes a.
        const bool last_of_run = (dy > 0) == (dx > 0);
        int32_t j = 0;
        if (!last_of_run) {
            at.store_at(out, 0, x);
            j = 1;
            out += step_y;
        }
        const int32_t c = last_of_run ? err - 1 : err + ady - 1 - adx;
        const uint64_t r = reciprocals.wide[ady];
        const uint64_t slope = (uint64_t(adx) * r + 1023) >> 10;
        uint64_t acc = (uint64_t(j * adx + c) * r + 1023) >> 10;
        const int32_t j_last = last_of_run ? ady - 1 : ady;
        if constexpr (Attrs::x_in_lanes) {
            at.with_x(x, step_x);
            at.flat_rows(out, j_last - j + 1, step_y, acc, slope);
            out += (j_last - j + 1) * step_y;
        } else {
            for (; j <= j_last; j++) {
                const uint32_t k = static_cast<uint32_t>(acc >> 32);
                at.store_at(out, k,
                            x + (step_x < 0 ? -static_cast<int32_t>(k) : static_cast<int32_t>(k)));
                out += step_y;
                acc += slope;
            }
        }
        if (last_of_run) at.store_at(out, static_cast<uint32_t>(adx), x_end);
    } else if ((dy > 0) == (dx > 0)) {
        // The run's last pixel is the outermost one.
        while (x != x_end) {
            err -= ady;
            if (err <= 0) {
                err += adx;
                at.store(out, side, y, x);
                y += step_y;
                out += step_y;
            }
            x += step_x;
            at.add();
        }
        at.store(out, side, y, x);
    } else {
        at.store(out, side, y, x);
        while (x != x_end) {
            x += step_x;
            at.add();
            err -= ady;
            if (err <= 0) {
                err += adx;
                y += step_y;
                out += step_y;
                at.store(out, side, y, x);
            }
        }
    }
    at.end(side, b);
}

// The rows the span tables and the current screen can both take.
int32_t drawable_rows() {
    return std::min(
        {scr.height, static_cast<int32_t>(SCREEN_MAX_ROWS), static_cast<int32_t>(POLY_ROWS)});
}

bool screen_ready() {
    return scr.current != nullptr && scr.pixels != nullptr;
}

// What decides whether and how a polygon is drawn. Callers clip; a vertex off the screen would
// write outside it, so such a polygon is refused. Narrow: its spans are under 1024 pixels (their
// ends lie between the vertices) and its values in 0 .. 2^31 - 1.
struct polygon_shape {
    bool drawable;
    bool narrow;
    int32_t rows;         // bottom row - top row
    int32_t vertices;     // in the list
    int32_t left, right;  // the leftmost and rightmost vertex's x
};

template <int A0, int A1>
ALWAYS_INLINE polygon_shape shape_in_line(const poly_vertex* list) {
    if (!list || !screen_ready()) return {};
    const uint32_t w = static_cast<uint32_t>(scr.width), h = static_cast<uint32_t>(drawable_rows());
    int32_t left = list->sx, right = left, top = list->sy, bottom = top;
    uint32_t values = 0;
    int count = 0;
    for (const poly_vertex* p = list; p; p = p->next) {
        if (++count > POLY_MAX_VERTICES) {
            assert(!"polygon list too long");
            return {};
        }
        if (static_cast<uint32_t>(p->sx) >= w || static_cast<uint32_t>(p->sy) >= h) {
            assert(!"polygon vertex outside the screen");
            return {};
        }
        left = std::min(left, p->sx);
        right = std::max(right, p->sx);
        top = std::min(top, p->sy);
        bottom = std::max(bottom, p->sy);
        int32_t val[ATTRS];
        int_attrs<A0, A1>::vertex_values(p, val);
        for (int t = A0; t < A1; t++) values |= static_cast<uint32_t>(val[t]);
    }
    return {true, right - left < RECIPROCALS && !(values >> 31), bottom - top, count, left, right};
}

template <int A0, int A1>
polygon_shape shape_of(const poly_vertex* list) {
    return shape_in_line<A0, A1>(list);
}

template <class Attrs>
void widen_row(const poly_vertex* b) {
    int32_t row = b->sy;
    int32_t l = sides[SIDE_LEFT][row].x, r = sides[SIDE_RIGHT][row].x;
    if (b->sx > std::max(l, r)) {
        Attrs::set_row(l > r ? SIDE_LEFT : SIDE_RIGHT, row, b);
    } else if (b->sx < std::min(l, r)) {
        Attrs::set_row(r < l ? SIDE_RIGHT : SIDE_LEFT, row, b);
    }
}

// The edge stage of a list already checked. Narrow: the polygon is (see shape_of).
template <class Attrs, bool Narrow = false>
void walk_edges(const poly_vertex* list) {
    const poly_vertex* first = list;
    // Locals, so that the table stores do not make them reloaded.
    int32_t top = first->sy, bottom = top;
    int count = 0;
    Attrs::set_row(SIDE_LEFT, top, first);
    Attrs::set_row(SIDE_RIGHT, top, first);
    for (const poly_vertex* a = first; a; a = a->next) {
        const poly_vertex* b = a->next ? a->next : first;
        const int32_t by = b->sy;
        if (by < top || by > bottom) {
            top = std::min(top, by);
            bottom = std::max(bottom, by);
            Attrs::set_row(SIDE_LEFT, by, b);
            Attrs::set_row(SIDE_RIGHT, by, b);
        }
        if (by == a->sy) {
            if (count < PENDING_MAX) pending[count++] = b;
        } else {
            walk_edge<Attrs, Narrow>(a, b);
        }
    }
    row_min = top;
    row_max = bottom;
    for (int i = 0; i < count; i++) widen_row<Attrs>(pending[i]);
}

// The edge stage of a triangle whose three vertices lie on three rows: its three edges walked in
// the list's order, as walk_edges does. Every row from its top to its bottom is then walked on
// both sides, so the rows walk_edges sets from the vertices first are all walked over, and no
// horizontal edge widens a row: the same tables without that work.
template <class Attrs, bool Narrow = false>
ALWAYS_INLINE bool walk_triangle(const poly_vertex* list) {
    const poly_vertex *a = list, *b = a->next, *c = b->next;
    if (a->sy == b->sy || b->sy == c->sy || c->sy == a->sy) return false;
    walk_edge<Attrs, Narrow>(a, b);
    walk_edge<Attrs, Narrow>(b, c);
    walk_edge<Attrs, Narrow>(c, a);
    row_min = std::min({a->sy, b->sy, c->sy});
    row_max = std::max({a->sy, b->sy, c->sy});
    return true;
}

// ---- span stage ----

enum style {
    ST_DITHER,
    ST_SHADED_DITHER,
    ST_CHECKER,
    ST_MESH,
    ST_QUARTER,
    ST_REMAP,
    ST_SMEAR,
    ST_TEXTURE,
    ST_TEXTURE_HOLES,
    ST_TEXTURE_FLAT,
    ST_TEXTURE_FLAT_HOLES,
    ST_TEXTURE_GOURAUD,
    ST_TEXTURE_GOURAUD_HOLES,
    ST_TEXTURE_TRANSLUCENT,
};

constexpr bool shaded(int s) {
    return s == ST_SHADED_DITHER || s == ST_TEXTURE_GOURAUD || s == ST_TEXTURE_GOURAUD_HOLES;
}
constexpr bool textured(int s) {
    return s >= ST_TEXTURE;
}
constexpr bool textured_gouraud(int s) {
    return shaded(s) && textured(s);
}

// All ones for odd k. The dither's words are picked by this mask, not by a branch: a row's start
// and length are as often odd as even, and a mispredicted branch costs more than a short row.
ALWAYS_INLINE uint64_t odd_mask(int32_t k) {
    return 0 - static_cast<uint64_t>(k & 1);
}

// The words even (bytes c0, c1, c0 ...) and odd (c1, c0, c1 ...) over n pixels. Spans under 16
// pixels are two overlapping word stores chosen by length; longer ones are 16-byte stores with one
// overlapping store for the rest.
ALWAYS_INLINE void fill_dither_row(uint8_t* d, int32_t n, uint64_t even, uint64_t odd) {
    // The word that starts at byte k of the span.
    auto at = [&](int32_t k) { return even ^ ((even ^ odd) & odd_mask(k)); };
    if (n >= 16) {
        // Long rows 16 bytes a store, the last one overlapping.
        typedef uint64_t words2 __attribute__((vector_size(16)));
        const words2 e = {even, even};
        const uint64_t last = at(n - 16);
        const words2 w = {last, last};
        for (int32_t i = 0; i < n - 16; i += 16) memcpy(d + i, &e, 16);
        memcpy(d + n - 16, &w, 16);
    } else if (n >= 8) {
        const uint64_t w = at(n - 8);
        memcpy(d, &even, 8);
        memcpy(d + n - 8, &w, 8);
    } else if (n >= 4) {
        uint32_t a = static_cast<uint32_t>(even), b = static_cast<uint32_t>(at(n - 4));
        memcpy(d, &a, 4);
        memcpy(d + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a = static_cast<uint16_t>(even), b = static_cast<uint16_t>(at(n - 2));
        memcpy(d, &a, 2);
        memcpy(d + n - 2, &b, 2);
    } else if (n == 1) {
        d[0] = static_cast<uint8_t>(even);
    }
}

// n bytes from src to dst, which may overlap, for n of Words / 2 to Words words: half the words
// from each end, all read before any is written.
template <class W, int Words>
ALWAYS_INLINE void move_words(uint8_t* dst, const uint8_t* src, int32_t n) {
    constexpr int32_t k = sizeof(W), half = Words / 2;
    W w[Words];
    for (int32_t i = 0; i < half; i++) {
        memcpy(&w[i], src + i * k, k);
        memcpy(&w[half + i], src + n - (half - i) * k, k);
    }
    for (int32_t i = 0; i < half; i++) {
        memcpy(dst + i * k, &w[i], k);
        memcpy(dst + n - (half - i) * k, &w[half + i], k);
    }
}

#if defined(__x86_64__)
// n bytes from src to dst, one byte apart, 64 at a time, the last turn masked, in the order that
// reads each byte before it is written: from the left end for a move to the left, from the right
// for one to the right.
__attribute__((target(TABLE_LANES_TARGET), noinline)) inline void* move_byte_lanes(void* to,
                                                                                   const void* from,
                                                                                   size_t bytes) {
    uint8_t* dst = static_cast<uint8_t*>(to);
    const uint8_t* src = static_cast<const uint8_t*>(from);
    int32_t n = static_cast<int32_t>(bytes);
    if (dst > src) {
        for (; n > 64; n -= 64) _mm512_storeu_si512(dst + n - 64, _mm512_loadu_si512(src + n - 64));
    } else {
        for (; n > 64; n -= 64, src += 64, dst += 64)
            _mm512_storeu_si512(dst, _mm512_loadu_si512(src));
    }
    const __mmask64 mask = ~__mmask64(0) >> (64 - n);
    _mm512_mask_storeu_epi8(dst, mask, _mm512_maskz_loadu_epi8(mask, src));
    return to;
}
#endif

// The row moves one pixel: towards the left (each pixel takes its right neighbour) or the right.
// Neither direction reads a pixel outside the span: its far end keeps its own value.
typedef uint8_t bytes16 __attribute__((vector_size(16)));
ALWAYS_INLINE void smear_row(uint8_t* d, int32_t n, bool to_right) {
    // No branch on the direction, which changes from row to row.
    const intptr_t right = to_right;
    const uint8_t* src = d + 1 - right;
    uint8_t* dst = d + right;
    // Short rows first: they are the most.
    if (n < 8) {
        if (n >= 4)
            move_words<uint32_t, 2>(dst, src, n);
        else if (n >= 2)
            move_words<uint16_t, 2>(dst, src, n);
        else if (n == 1)
            *dst = *src;
    } else if (n > 32) {
        if (n <= 64)
            move_words<bytes16, 4>(dst, src, n);
        else if (n <= 128)
            move_words<bytes16, 8>(dst, src, n);
        else
            move_long_row(dst, src, static_cast<size_t>(n));
    } else if (n > 16) {
        move_words<bytes16, 2>(dst, src, n);
    } else {
        move_words<uint64_t, 2>(dst, src, n);
    }
}

// pixel = table[pixel] over n pixels, four a turn through one word read and one word write.
ALWAYS_INLINE void remap_row(uint8_t* d, int32_t n, const uint8_t* table) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t w;
        memcpy(&w, d + i, 4);
        w = uint32_t(table[w & 0xff]) | uint32_t(table[(w >> 8) & 0xff]) << 8 |
            uint32_t(table[(w >> 16) & 0xff]) << 16 | uint32_t(table[w >> 24]) << 24;
        memcpy(d + i, &w, 4);
    }
    for (; i < n; i++) d[i] = table[d[i]];
}

#if defined(__x86_64__)
// A 256-byte table in four registers.
struct table_regs {
    __m512i q[4];
};
__attribute__((target(TABLE_LANES_TARGET))) inline void load_table_regs(table_regs& t,
                                                                        const uint8_t* table) {
    for (int k = 0; k < 4; k++) t.q[k] = _mm512_loadu_si512(table + 64 * k);
}

// The pixels of x through the table: bit 7 of each picks the half.
__attribute__((target(TABLE_LANES_TARGET))) ALWAYS_INLINE __m512i
lookup_lanes(__m512i x, const table_regs& t) {
    const __m512i lo = _mm512_permutex2var_epi8(t.q[0], x, t.q[1]);
    const __m512i hi = _mm512_permutex2var_epi8(t.q[2], x, t.q[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), lo, hi);
}

// remap_row 64 pixels a turn, the last turn masked: no pixel outside the span is written. Rows
// of 16 pixels or fewer load and store 16 bytes, measured faster than 64.
// Not forced inline: the rows that call it take the target only once inlined in fill_band_lanes.
__attribute__((target(TABLE_LANES_TARGET))) inline void remap_row_lanes(uint8_t* d, int32_t n,
                                                                        const table_regs& t) {
    if (n <= 16) {
        const __mmask16 mask = static_cast<__mmask16>(0xffffu >> (16 - n));
        const __m512i x = _mm512_castsi128_si512(_mm_maskz_loadu_epi8(mask, d));
        _mm_mask_storeu_epi8(d, mask, _mm512_castsi512_si128(lookup_lanes(x, t)));
        return;
    }
    for (; n > 64; n -= 64, d += 64) _mm512_storeu_si512(d, lookup_lanes(_mm512_loadu_si512(d), t));
    const __mmask64 mask = ~__mmask64(0) >> (64 - n);
    _mm512_mask_storeu_epi8(d, mask, lookup_lanes(_mm512_maskz_loadu_epi8(mask, d), t));
}
#endif

#if defined(__x86_64__)
// A shaded dither polygon whose columns all lie within 32 of one another: its two pattern bytes'
// shade-table rows over those 32 columns, each in two registers of 16, so that a pixel is a few
// byte shuffles. Bias: the window's first column, as a shade, taken off each row's shades.
struct pattern_window {
    __m128i row[2][2];  // pattern byte, half of the window
    uint32_t bias;
};
constexpr uint32_t SHADE_WINDOW = 32;

// Shuffles that move bytes k .. 15 of a vector to its start: the ends of rows under 16 pixels.
struct tail_shuffles {
    uint8_t from[16][16];
    constexpr tail_shuffles() : from{} {
        for (int k = 0; k < 16; k++)
            for (int j = 0; j < 16; j++) from[k][j] = static_cast<uint8_t>(k + j < 16 ? k + j : 0x80);
    }
};
inline constexpr tail_shuffles tails;
__attribute__((target("avx2"))) ALWAYS_INLINE __m128i bytes_from(__m128i v, int32_t k) {
    return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tails.from[k])));
}

// Columns 0 .. 31 of a window's row, held in two halves.
__attribute__((target("avx2"))) ALWAYS_INLINE __m128i window_look_up(const __m128i row[2],
                                                                   __m128i columns,
                                                                   __m128i second) {
    return _mm_blendv_epi8(_mm_shuffle_epi8(row[0], columns), _mm_shuffle_epi8(row[1], columns),
                           second);
}

// The 16 pixels from one whose shade less the bias is s, stepped by ds: ramp holds lanes 0 .. 3
// and 8 .. 11's steps, four holds four steps, so that the packs leave the columns in pixel order.
// Odd lanes take pattern byte 1 where byte_1 has them set.
__attribute__((target("avx2"))) ALWAYS_INLINE __m128i window_pixels(uint32_t s, __m256i ramp,
                                                                  __m256i four, __m128i byte_1,
                                                                  const pattern_window& w) {
    const __m256i lo = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(s)), ramp);
    const __m256i hi = _mm256_add_epi32(lo, four);
    // Columns 0 .. 31 of the window, as words (pixels 0 .. 7, then 8 .. 15) and then bytes.
    const __m256i words = _mm256_packus_epi32(_mm256_srli_epi32(lo, POLY_SHADE_SHIFT),
                                              _mm256_srli_epi32(hi, POLY_SHADE_SHIFT));
    const __m128i columns =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    // A shuffle takes the low four bits: the second half where the column is 16 or more.
    const __m128i second = _mm_cmpgt_epi8(columns, _mm_set1_epi8(15));
    return _mm_blendv_epi8(window_look_up(w.row[0], columns, second),
                           window_look_up(w.row[1], columns, second), byte_1);
}

// A shaded dither row of count pixels from d, the first one's shade s (inside the window),
// stepped by ds; parity: the first pixel takes pattern byte 1. Rows of 16 pixels or more are
// 16-byte stores, the last one overlapping; shorter ones two overlapping stores of the row's
// first 16 pixels, as the flat dither's. The column changes every few pixels, so runs of one
// column would each take a branch on their length; here a row costs the same whatever its shades.
// Not forced inline: its callers take the target only once inlined in the AVX2 band.
__attribute__((target("avx2"))) inline void shaded_dither_window(uint8_t* d, int32_t count,
                                                                 uint32_t s, uint32_t ds,
                                                                 uint32_t parity,
                                                                 const pattern_window& w) {
    const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(ds));
    const __m256i ramp = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11), step);
    const __m256i four = _mm256_slli_epi32(step, 2);
    const __m128i odd_lanes = _mm_set1_epi16(static_cast<int16_t>(0xff00));
    const __m128i byte_1 = parity ? _mm_xor_si128(odd_lanes, _mm_set1_epi8(-1)) : odd_lanes;
    s -= w.bias;
    // Every shade of the row lies between its ends', and those inside the window.
    assert((s >> POLY_SHADE_SHIFT) < SHADE_WINDOW &&
           ((s + static_cast<uint32_t>(count - 1) * ds) >> POLY_SHADE_SHIFT) < SHADE_WINDOW);
    if (count >= 16) {
        const int32_t last = count - 16;
        const uint32_t s_last = s + static_cast<uint32_t>(last) * ds;
        for (int32_t i = 0; i < last; i += 16, s += ds * 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             window_pixels(s, ramp, four, byte_1, w));
        // The last 16 from pixel last, whose pattern byte is the other where last is odd.
        const __m128i last_byte_1 =
            (last & 1) ? _mm_xor_si128(byte_1, _mm_set1_epi8(-1)) : byte_1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + last),
                         window_pixels(s_last, ramp, four, last_byte_1, w));
        return;
    }
    const __m128i v = window_pixels(s, ramp, four, byte_1, w);
    if (count >= 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + count - 8), bytes_from(v, count - 8));
    } else if (count >= 4) {
        const uint32_t a = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
        const uint32_t b = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes_from(v, count - 4)));
        memcpy(d, &a, 4);
        memcpy(d + count - 4, &b, 4);
    } else if (count >= 2) {
        const uint16_t a = static_cast<uint16_t>(_mm_cvtsi128_si32(v));
        const uint16_t b = static_cast<uint16_t>(_mm_cvtsi128_si32(bytes_from(v, count - 2)));
        memcpy(d, &a, 2);
        memcpy(d + count - 2, &b, 2);
    } else {
        *d = static_cast<uint8_t>(_mm_cvtsi128_si32(v));
    }
}
#endif

// One textured pixel at d from the texel address and the shade-table column.
template <int Style>
ALWAYS_INLINE void texture_pixel(uint8_t* d, uint32_t at, uint32_t column, const uint8_t* tex,
                                 const uint8_t* table, const uint8_t* table_b,
                                 [[maybe_unused]] int32_t texels_size) {
    assert(texels_size <= 0 || at < static_cast<uint32_t>(texels_size));
    uint8_t t = tex[at];
    if constexpr (Style == ST_TEXTURE) {
        *d = t;
    } else if constexpr (Style == ST_TEXTURE_HOLES) {
        if (t) *d = t;
    } else if constexpr (Style == ST_TEXTURE_FLAT) {
        *d = table[uint32_t(t) << 8];
    } else if constexpr (Style == ST_TEXTURE_FLAT_HOLES) {
        if (t) *d = table[uint32_t(t) << 8];
    } else if constexpr (Style == ST_TEXTURE_GOURAUD) {
        *d = table[(uint32_t(t) << 8) | column];
    } else if constexpr (Style == ST_TEXTURE_GOURAUD_HOLES) {
        if (t) *d = table[(uint32_t(t) << 8) | column];
    } else {
        if (t < 0xfd)
            *d = t;
        else if (t == 0xfe)
            *d = table[*d];
        else if (t == 0xfd)
            *d = table_b[*d];
    }
}

#if defined(__x86_64__)
// (texel << 8) | column, where index holds the column in its low byte: the texel is read straight
// into the second byte, with no shift and no or.
ALWAYS_INLINE uint32_t with_texel(uint32_t index, const uint8_t* tex, uintptr_t at) {
    asm("movb (%[tex],%[at]), %h[index]"
        : [index] "+Q"(index)
        : [tex] "R"(tex), [at] "R"(at), "m"(tex[at]));
    return index;
}

template <int Style>
ALWAYS_INLINE void gouraud_pixel(uint8_t* d, uintptr_t index, const uint8_t* table) {
    if constexpr (Style == ST_TEXTURE_GOURAUD_HOLES) {
        if (index < 0x100u) return;
    }
    *d = table[index];
}

// Any texel an asm statement may read: its memory operand names them all.
struct texel_block {
    uint8_t texels[1 << 24];
};

// A textured Gouraud pixel from one word: the texel address above the shade column's byte, so
// that one lane gives both. Texel addresses lie far below 2^24.
template <int Style>
ALWAYS_INLINE void gouraud_pixel_packed(uint8_t* d, uint32_t word, const uint8_t* tex,
                                        const uint8_t* table,
                                        [[maybe_unused]] int32_t texels_size) {
    assert(texels_size <= 0 || (word >> 8) < static_cast<uint32_t>(texels_size));
    // The column is taken out zero-extended before the shift leaves the address, so that the
    // texel lands in a clean index with no mask after it.
    uintptr_t index;
    asm("movzbl %b[word], %k[index]\n\t"
        "shrl $8, %k[word]\n\t"
        "movb (%[tex],%q[word]), %h[index]"
        : [word] "+R"(word), [index] "=&Q"(index)
        : [tex] "R"(tex), "m"(*reinterpret_cast<const texel_block*>(tex)));
    gouraud_pixel<Style>(d, index, table);
}

// Any entry of a shade or brightness table.
struct shade_block {
    uint8_t entries[256 * 256];
};

// The eight pixels an asm statement writes (or keeps, under a hole), named as a type of their
// own: named as bytes they could be any object, and the row's lanes would be kept in memory
// around every statement.
struct eight_pixels {
    uint64_t bytes;
};

// Eight textured Gouraud pixels at d from their packed words in one AVX2 register, with the
// registers chosen in one place: each pair of words comes over from the vector unit in one move
// (half as many as a move a word), and each field of a pair comes out in one instruction (the
// first address and the second column by bit-field extracts, BMI1). The style with holes tests
// each pixel's texel as gouraud_pixel does.
template <int Style, class V>
ALWAYS_INLINE void gouraud_turn_packed(uint8_t* d, const V& words, const uint8_t* tex,
                                       const uint8_t* table, [[maybe_unused]] int32_t texels_size) {
    static_assert(sizeof(V) == 32, "eight words");
#ifndef NDEBUG
    for (int p = 0; p < 8; p++)
        assert(texels_size <= 0 || (words[p] >> 8) < static_cast<uint32_t>(texels_size));
#endif
    // In halves: a whole AVX2 register is no asm operand outside the code compiled for AVX2.
    lanes4 low, high;
    memcpy(&low, &words, sizeof low);
    memcpy(&high, reinterpret_cast<const uint8_t*>(&words) + sizeof low, sizeof high);
    // Start and length: the first address in bits 8 .. 31, the second column in 32 .. 39.
    const uintptr_t first_address = 0x1808, second_column = 0x0820;
    uintptr_t pair, at, first, second;
    // clang-format off
#define VYR_GOURAUD_PAIR                               \
    "movzbl %b[pair], %k[first]\n\t"                   \
    "bextr %[first_address], %[pair], %[at]\n\t"       \
    "bextr %[second_column], %[pair], %[second]\n\t"   \
    "shrq $40, %[pair]\n\t"                            \
    "movb (%[tex],%[at]), %h[first]\n\t"               \
    "movb (%[tex],%[pair]), %h[second]\n\t"
#define VYR_GOURAUD_OUT(index, at_byte)                \
    "movzbl (%[table],%[" index "]), %k[at]\n\t"       \
    "movb %b[at], " at_byte "(%[d])\n\t"
#define VYR_GOURAUD_HOLE(index, at_byte)               \
    "cmpq $0xff, %[" index "]\n\t"                     \
    "jbe 1f\n\t"                                        \
    VYR_GOURAUD_OUT(index, at_byte)                    \
    "1:\n\t"
#define VYR_GOURAUD_TURN(OUT)                          \
    "vmovq %[low], %[pair]\n\t" VYR_GOURAUD_PAIR       \
    OUT("first", "0") OUT("second", "1")               \
    "vpextrq $1, %[low], %[pair]\n\t" VYR_GOURAUD_PAIR \
    OUT("first", "2") OUT("second", "3")               \
    "vmovq %[high], %[pair]\n\t" VYR_GOURAUD_PAIR      \
    OUT("first", "4") OUT("second", "5")               \
    "vpextrq $1, %[high], %[pair]\n\t" VYR_GOURAUD_PAIR \
    OUT("first", "6") OUT("second", "7")
#define VYR_GOURAUD_OPERANDS                                                              \
    : [pair] "=&R"(pair), [at] "=&R"(at), [first] "=&Q"(first), [second] "=&Q"(second),   \
      "+m"(*reinterpret_cast<eight_pixels*>(d))                                          \
    : [low] "x"(low), [high] "x"(high), [tex] "R"(tex), [table] "r"(table), [d] "r"(d),  \
      [first_address] "r"(first_address), [second_column] "r"(second_column),            \
      "m"(*reinterpret_cast<const texel_block*>(tex)),                                   \
      "m"(*reinterpret_cast<const shade_block*>(table))                                  \
    : "cc"
    // clang-format on
    if constexpr (Style == ST_TEXTURE_GOURAUD_HOLES)
        asm(VYR_GOURAUD_TURN(VYR_GOURAUD_HOLE) VYR_GOURAUD_OPERANDS);
    else
        asm(VYR_GOURAUD_TURN(VYR_GOURAUD_OUT) VYR_GOURAUD_OPERANDS);
#undef VYR_GOURAUD_PAIR
#undef VYR_GOURAUD_OUT
#undef VYR_GOURAUD_HOLE
#undef VYR_GOURAUD_TURN
#undef VYR_GOURAUD_OPERANDS
}

// Eight plain textured pixels at d from their texel addresses in one AVX2 register: as above,
// each pair of addresses comes over from the vector unit in one move; the pair's second texel is
// read straight into the high byte of the first's register and both are stored as one 16-bit word
// (measured faster than two byte stores).
template <class V>
ALWAYS_INLINE void texture_turn_pairs(uint8_t* d, const V& at, const uint8_t* tex,
                                      [[maybe_unused]] int32_t texels_size) {
    static_assert(sizeof(V) == 32, "eight addresses");
#ifndef NDEBUG
    for (int p = 0; p < 8; p++)
        assert(texels_size <= 0 || at[p] < static_cast<uint32_t>(texels_size));
#endif
    lanes4 low, high;
    memcpy(&low, &at, sizeof low);
    memcpy(&high, reinterpret_cast<const uint8_t*>(&at) + sizeof low, sizeof high);
    uintptr_t pair, first, texel;
    // clang-format off
#define VYR_TEXTURE_PAIR(at_byte)                      \
    "movl %k[pair], %k[first]\n\t"                    \
    "shrq $32, %[pair]\n\t"                           \
    "movzbl (%[tex],%[first]), %k[texel]\n\t"         \
    "movb (%[tex],%[pair]), %h[texel]\n\t"            \
    "movw %w[texel], " at_byte "(%[d])\n\t"
    asm("vmovq %[low], %[pair]\n\t" VYR_TEXTURE_PAIR("0")
        "vpextrq $1, %[low], %[pair]\n\t" VYR_TEXTURE_PAIR("2")
        "vmovq %[high], %[pair]\n\t" VYR_TEXTURE_PAIR("4")
        "vpextrq $1, %[high], %[pair]\n\t" VYR_TEXTURE_PAIR("6")
        : [pair] "=&R"(pair), [first] "=&R"(first), [texel] "=&Q"(texel),
          "=m"(*reinterpret_cast<eight_pixels*>(d))
        : [low] "x"(low), [high] "x"(high), [tex] "R"(tex), [d] "r"(d),
          "m"(*reinterpret_cast<const texel_block*>(tex)));
#undef VYR_TEXTURE_PAIR
    // clang-format on
}
#endif

template <int LogW, class T>
inline T texel_address(T u, T v) {
    return ((v >> 16) << LogW) + (u >> 16);
}

// The textured Gouraud styles' packed words of the lanes' points: the texel address above the
// shade column's byte. Out through a reference: eight lanes returned would change the calling
// convention between the two paths.
template <int LogW, bool Narrow, class V>
ALWAYS_INLINE void packed_words(V& w, const V& u, const V& v, const V& s) {
    if constexpr (Narrow) {
        // The address a byte up without the address: u's two shifts made one, and narrow shades
        // need no mask.
        w = ((v >> 16) << (LogW + 8)) + ((u >> 8) & 0xffffff00u) +
            (s >> uint32_t(POLY_SHADE_SHIFT));
    } else {
        w = ((((v >> 16) << LogW) + (u >> 16)) << 8) | ((s >> uint32_t(POLY_SHADE_SHIFT)) & 0xffu);
    }
}

// The lanes' points at pixels 0 .. N - 1 and their steps of N pixels. Passed by reference:
// eight-lane vectors are not arguments outside the AVX2 code.
template <class V>
struct lane_points {
    V u, v, s, du_n, dv_n, ds_n;
};

// As many pixels a turn as V has lanes (4 or 8): their texel addresses and shade columns come
// from lanes holding the points of pixels i .. i + N - 1, stepped by N steps, the same sums in
// the same wrapping arithmetic as stepping one pixel at a time. The texel and table reads stay
// scalar: this processor's gathers cost more than the lane extractions.
template <int Style, int LogW, class V, bool Narrow = false>
ALWAYS_INLINE void texture_turns(uint8_t* d, int32_t count, const lane_points<V>& points,
                                 const uint8_t* tex, const uint8_t* table, const uint8_t* table_b,
                                 int32_t texels_size) {
    constexpr int N = sizeof(V) / sizeof(uint32_t);
    V lu = points.u, lv = points.v, ls = points.s;
    const V du_n = points.du_n, dv_n = points.dv_n, ds_n = points.ds_n;
#if defined(__x86_64__)
    constexpr bool packed = textured_gouraud(Style);
#else
    constexpr bool packed = false;
#endif
    // Eight entries whatever N: the tail below names lanes up to 7, reached only when N is 8.
    uint32_t at[8] = {}, column[8] = {};
    // One turn's addresses and columns, and the lanes moved on.
    auto turn = [&] {
        if constexpr (packed) {
            V w;
            packed_words<LogW, Narrow>(w, lu, lv, ls);
            memcpy(at, &w, sizeof w);
            lu += du_n;
            lv += dv_n;
            ls += ds_n;
            return;
        }
        // texel_address's formula, written out: a function returning eight lanes would change
        // the calling convention between the two paths.
        const V a = ((lv >> 16) << LogW) + (lu >> 16);
        lu += du_n;
        lv += dv_n;
        memcpy(at, &a, sizeof a);
        if constexpr (shaded(Style)) {
            const V c = (ls >> uint32_t(POLY_SHADE_SHIFT)) & 0xffu;
            memcpy(column, &c, sizeof c);
            ls += ds_n;
        }
    };
    int32_t i = 0;
#if defined(__x86_64__)
    // Eight lanes are the AVX2 path, which the processor's BMI1 goes with (wide_pixels).
    if constexpr (packed && N == 8) {
        // Copies the lambdas do not reach, so that they stay in registers.
        V wu = lu, wv = lv, ws = ls;
        const V su = du_n, sv = dv_n, ss = ds_n;
        for (; i + N <= count; i += N) {
            V w;
            packed_words<LogW, Narrow>(w, wu, wv, ws);
            wu += su;
            wv += sv;
            ws += ss;
            gouraud_turn_packed<Style>(d + i, w, tex, table, texels_size);
        }
        lu = wu;
        lv = wv;
        ls = ws;
    }
    // The plain style's whole turns, their addresses moved over two at a time.
    if constexpr (Style == ST_TEXTURE && N == 8) {
        V wu = lu, wv = lv;
        const V su = du_n, sv = dv_n;
        for (; i + N <= count; i += N) {
            const V a = ((wv >> 16) << LogW) + (wu >> 16);
            wu += su;
            wv += sv;
            texture_turn_pairs(d + i, a, tex, texels_size);
        }
        lu = wu;
        lv = wv;
    }
#endif
    for (; i + N <= count; i += N) {
        turn();
#pragma GCC unroll 8
        for (int p = 0; p < N; p++) {
#if defined(__x86_64__)
            if constexpr (packed) {
                gouraud_pixel_packed<Style>(d + i + p, at[p], tex, table, texels_size);
                continue;
            }
#endif
            texture_pixel<Style>(d + i + p, at[p], column[p], tex, table, table_b, texels_size);
        }
    }
    if (i == count) return;
    // The last one to N - 1 pixels from one more turn, by fixed lanes.
    turn();
    d += i;
    auto pixel = [&](int p) __attribute__((always_inline)) {
#if defined(__x86_64__)
        if constexpr (packed) {
            gouraud_pixel_packed<Style>(d + p, at[p], tex, table, texels_size);
            return;
        }
#endif
        texture_pixel<Style>(d + p, at[p], column[p], tex, table, table_b, texels_size);
    };
    switch (count - i) {
        case 7:
            pixel(6);
            [[fallthrough]];
        case 6:
            pixel(5);
            [[fallthrough]];
        case 5:
            pixel(4);
            [[fallthrough]];
        case 4:
            pixel(3);
            [[fallthrough]];
        case 3:
            pixel(2);
            [[fallthrough]];
        case 2:
            pixel(1);
            [[fallthrough]];
        default:
            pixel(0);
    }
}

// The same from one pixel's point and steps.
template <int Style, int LogW, class V>
ALWAYS_INLINE void texture_turns(uint8_t* d, int32_t count, uint32_t u, uint32_t v, uint32_t s,
                                 uint32_t du, uint32_t dv, uint32_t ds, const uint8_t* tex,
                                 const uint8_t* table, const uint8_t* table_b,
                                 int32_t texels_size) {
    constexpr uint32_t N = sizeof(V) / sizeof(uint32_t);
    V ramp, turn;
    for (uint32_t j = 0; j < N; j++) {
        ramp[j] = j;
        turn[j] = N;
    }
    // The steps of N pixels as products, like the lanes: GCC builds a scalar added to a zero
    // vector lane by lane here, where a product takes one broadcast.
    const lane_points<V> points = {u + ramp * du, v + ramp * dv, s + ramp * ds,
                                   turn * du,     turn * dv,     turn * ds};
    texture_turns<Style, LogW, V>(d, count, points, tex, table, table_b, texels_size);
}

// Eight lanes in one register: half the vector work a pixel of the portable path.
typedef uint32_t lanes8 __attribute__((vector_size(32)));

// The pixels of one textured span of one pixel or more, the row's state held in locals so that
// nothing is reloaded after a pixel store. Spans under eight pixels are cheaper stepped one pixel
// at a time than through the lanes' set-up. Narrow: the shades lie in 0 .. 2^31 - 1. Wide: the
// code is compiled for AVX2.
template <int Style, int LogW, bool Narrow, bool Wide>
ALWAYS_INLINE void texture_span(uint8_t* d, int32_t count, uint32_t u, uint32_t v, uint32_t s,
                                uint32_t du, uint32_t dv, uint32_t ds, const uint8_t* tex,
                                const uint8_t* table, const uint8_t* table_b, int32_t texels_size) {
    if (count < 8) {
        // An unrolled sequence entered by length: its step p draws pixel p - skip.
        const intptr_t skip = 8 - intptr_t{count};
        auto pixel = [&](intptr_t p) __attribute__((always_inline)) {
#if defined(__x86_64__)
            if constexpr (textured_gouraud(Style)) {
                const uint32_t at = texel_address<LogW>(u, v);
                assert(texels_size <= 0 || at < static_cast<uint32_t>(texels_size));
                gouraud_pixel<Style>(d + (p - skip), with_texel(shade_column<Narrow>(s), tex, at),
                                     table);
            } else
#endif
            {
                texture_pixel<Style>(d + (p - skip), texel_address<LogW>(u, v),
                                     shade_column<Narrow>(s), tex, table, table_b, texels_size);
            }
            u += du;
            v += dv;
            s += ds;
        };
        switch (skip) {
            case 1:
                pixel(1);
                [[fallthrough]];
            case 2:
                pixel(2);
                [[fallthrough]];
            case 3:
                pixel(3);
                [[fallthrough]];
            case 4:
                pixel(4);
                [[fallthrough]];
            case 5:
                pixel(5);
                [[fallthrough]];
            case 6:
                pixel(6);
                [[fallthrough]];
            default:
                pixel(7);
        }
        return;
    }
    if constexpr (Wide) {
        texture_turns<Style, LogW, lanes8>(d, count, u, v, s, du, dv, ds, tex, table, table_b,
                                           texels_size);
        return;
    }
    texture_turns<Style, LogW, lanes4>(d, count, u, v, s, du, dv, ds, tex, table, table_b,
                                       texels_size);
}

// Shorter spans of the AVX2 textured Gouraud path are stepped one pixel at a time.
constexpr int32_t WIDE_SHORT_SPAN = 4;

// One template over style and texture width: the texel address is a shift and an add, and the
// pixel loop holds nothing but additions and look-ups. Everything the rows need is read once per
// polygon, so that a row costs little more than its pixels.
template <int Style, int LogW, bool Wide = false>
struct row_filler {
    static constexpr int style = Style;
    static constexpr bool wide = Wide && Style != ST_SHADED_DITHER;
    // The remap style's wide path looks its bytes up 64 at a time (remap_row_lanes).
    static constexpr bool remap_lanes = Wide && Style == ST_REMAP;
    // The shaded dither's, for polygons whose columns lie in one window (shaded_dither_window).
    static constexpr bool shade_window = Wide && Style == ST_SHADED_DITHER;
    uint8_t* const* rows = scr.rows;
    [[maybe_unused]] uint8_t colour;
    [[maybe_unused]] const uint8_t* tex;
    [[maybe_unused]] const uint8_t* table;
    [[maybe_unused]] const uint8_t* table_b;
    [[maybe_unused]] int32_t texels_size;
    [[maybe_unused]] uint8_t pattern[2];
    // The dither pattern as words starting with either byte.
    [[maybe_unused]] uint64_t dither_words[2] = {};
    // The shaded dither's shade-table rows of pattern bytes 0 and 1.
    [[maybe_unused]] const uint8_t* pattern_rows[2] = {};
    [[maybe_unused]] uint8_t smear = 0;
#if defined(__x86_64__)
    struct no_regs {};
    [[no_unique_address]] std::conditional_t<remap_lanes, table_regs, no_regs> table_lanes_regs;
    [[no_unique_address]] std::conditional_t<shade_window, pattern_window, no_regs> window;
#endif

    explicit row_filler(const fill_args& fa)
        : colour(fa.colour),
          tex(fa.texels),
          table(fa.table),
          table_b(fa.table_b),
          texels_size(fa.texels_size),
          pattern{fa.pattern[0], fa.pattern[1]} {
        if constexpr (Style == ST_TEXTURE_FLAT || Style == ST_TEXTURE_FLAT_HOLES)
            table += shade_column(fa.shade);
        if constexpr (Style == ST_DITHER) {
            const uint64_t c0 = fa.pattern[0], c1 = fa.pattern[1];
            dither_words[0] = (c1 << 8 | c0) * 0x0001000100010001ull;
            dither_words[1] = (c0 << 8 | c1) * 0x0001000100010001ull;
        }
        if constexpr (Style == ST_SHADED_DITHER) {
            pattern_rows[0] = fa.table + (uint32_t(fa.pattern[0]) << 8);
            pattern_rows[1] = fa.table + (uint32_t(fa.pattern[1]) << 8);
        }
        if constexpr (Style == ST_SMEAR) {
            static const uint8_t starts[4] = {0xcc, 0x66, 0x33, 0x99};
            smear = starts[frame_clock_counter & 3];
        }
#if defined(__x86_64__)
        if constexpr (remap_lanes) load_table_regs(table_lanes_regs, fa.table);
        // The window's first column is fa.shade's.
        if constexpr (shade_window) {
            const uint32_t first = shade_column(fa.shade);
            for (int k = 0; k < 2; k++)
                for (int half = 0; half < 2; half++)
                    window.row[k][half] = _mm_loadu_si128(
                        reinterpret_cast<const __m128i*>(pattern_rows[k] + first + 16 * half));
            window.bias = first << POLY_SHADE_SHIFT;
        }
#endif
    }

    // Row y from its two ends, either way round; rows must come from the top down. Narrow: the
    // polygon's spans and values suit narrow_step. Tall: the rows of a tall polygon, where runs
    // of one-pixel rows pay for a path of their own.
    template <bool Narrow>
    ALWAYS_INLINE uint32_t step(int32_t left, int32_t right, int32_t n) const {
        return Narrow ? narrow_step(left, right, n) : span_step(left, right, n);
    }
#if defined(__x86_64__)
    // Lane K of x in all eight lanes: x in both halves (shared by its lanes) and a shuffle within
    // the halves, which measured 7 to 9% off the 3000-triangle frame against a lane-crossing
    // permute a lane.
    template <int K>
    __attribute__((target("avx2"))) ALWAYS_INLINE static __m256i lane(__m128i x) {
        return _mm256_shuffle_epi32(_mm256_broadcastsi128_si256(x), K * 0x55);
    }

    // A narrow textured row of the span tables on the AVX2 path: both ends read as
    // vectors and the three steps from one vector divide, and the lanes set up from them as it
    // is drawn, so that no step goes through a general register. The one pass's bands do the
    // same from their edges' lanes (lanes_wide_row).
    struct wide_row {
        uint8_t* d;
        int32_t count;
        __m128i lo, st;  // the left end and the steps, x's lane unused
    };
    __attribute__((target("avx2"))) wide_row gouraud_set_up(int32_t y, const row_end& a,
                                                            const row_end& b) const {
        wide_row w;
        __m128i lo, hi;
        memcpy(&lo, &a, sizeof lo);
        memcpy(&hi, &b, sizeof hi);
        // The row's start and length from the ends' x in general registers: the reciprocal's
        // read waits on n, and a move out of the vector unit would lengthen that chain.
        const int32_t xa = a.x, xb = b.x;
        const bool reversed = xb < xa;
        if (reversed) std::swap(lo, hi);
        const __m128i total = _mm_sub_epi32(hi, lo);
        const int32_t l = reversed ? xb : xa, n = reversed ? xa - xb : xb - xa;
        w.d = rows[y] + l;
        w.count = n + 1;
        w.lo = lo;
        // Lane 0 is x, whose quotient is not used.
        w.st = _mm256_cvttpd_epi32(
            _mm256_mul_pd(_mm256_cvtepi32_pd(total), _mm256_broadcast_sd(&narrow.inverse[n])));
        return w;
    }
    // A band's row on the AVX2 path, from its ends' x and lanes: the same vector set-up, and a
    // one-pixel row's texel from its start alone.
    __attribute__((target("avx2"))) void lanes_wide_row(int32_t y, int32_t xa, lanes4 la,
                                                        int32_t xb, lanes4 lb) {
        by_x(xa, la, xb, lb);
        const int32_t n = xb - xa;
        // Measured slower for the translucent style's rows of eight pixels or more, which keep
        // the scalar set-up. Its second ordering of the ends never swaps, but a set-up without
        // it measured a fifth slower on this style's one-pixel rows.
        if (Style == ST_TEXTURE_TRANSLUCENT && n >= 7) {
            draw<true, true>(lanes_set_up(y, xa, la, xb, lb));
            return;
        }
        if (n == 0) {
            texture_span<Style, LogW, true, true>(rows[y] + xa, 1, la[1 + ATTR_U], la[1 + ATTR_V],
                                                  la[1 + ATTR_S], 0, 0, 0, tex, table, table_b,
                                                  texels_size);
            return;
        }
        wide_row w;
        w.d = rows[y] + xa;
        w.count = n + 1;
        w.lo = reinterpret_cast<__m128i>(la);
        w.st = _mm256_cvttpd_epi32(
            _mm256_mul_pd(_mm256_cvtepi32_pd(reinterpret_cast<__m128i>(lb - la)),
                          _mm256_broadcast_sd(&narrow.inverse[n])));
        gouraud_draw(w);
    }
    __attribute__((target("avx2"))) void gouraud_draw(const wide_row& w) {
        if (w.count < WIDE_SHORT_SPAN) {
            texture_span<Style, LogW, true, true>(w.d, w.count,
                                                  static_cast<uint32_t>(_mm_extract_epi32(w.lo, 1)),
                                                  static_cast<uint32_t>(_mm_extract_epi32(w.lo, 2)),
                                                  static_cast<uint32_t>(_mm_extract_epi32(w.lo, 3)),
                                                  static_cast<uint32_t>(_mm_extract_epi32(w.st, 1)),
                                                  static_cast<uint32_t>(_mm_extract_epi32(w.st, 2)),
                                                  static_cast<uint32_t>(_mm_extract_epi32(w.st, 3)),
                                                  tex, table, table_b, texels_size);
            return;
        }
        const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i du = lane<1>(w.st), dv = lane<2>(w.st), ds = lane<3>(w.st);
        const __m256i lu = _mm256_add_epi32(lane<1>(w.lo), _mm256_mullo_epi32(ramp, du));
        const __m256i lv = _mm256_add_epi32(lane<2>(w.lo), _mm256_mullo_epi32(ramp, dv));
        const __m256i ls = _mm256_add_epi32(lane<3>(w.lo), _mm256_mullo_epi32(ramp, ds));
        const lane_points<lanes8> points = {
            lanes8(lu),
            lanes8(lv),
            lanes8(ls),
            lanes8(_mm256_slli_epi32(du, 3)),
            lanes8(_mm256_slli_epi32(dv, 3)),
            lanes8(_mm256_slli_epi32(ds, 3)),
        };
        texture_turns<Style, LogW, lanes8, true>(w.d, w.count, points, tex, table, table_b,
                                                 texels_size);
    }
#endif

    template <bool Narrow, bool Tall = false>
    ALWAYS_INLINE void row(int32_t y, const row_end& first, const row_end& second) {
        if constexpr (textured(Style)) {
            draw<Narrow, Tall>(set_up<Narrow, Tall>(y, first, second));
            return;
        }
        row_end a = first, b = second;
        if (b.x < a.x) std::swap(a, b);
        const int32_t l = a.x, r = b.x, n = r - l;
        uint8_t* const d = rows[y] + l;
        // A tall polygon's one-pixel rows (its tips and thin parts): the pixel alone, with none of
        // the branches on the row's length.
        if constexpr (Tall && Style != ST_SMEAR) {
            if (n == 0) {
                one_pixel<Narrow>(d, l, y, static_cast<uint32_t>(a.a[ATTR_S]));
                return;
            }
        }
        if constexpr (Style == ST_DITHER) {
            const uint64_t turn = (dither_words[0] ^ dither_words[1]) & odd_mask(l + y);
            fill_dither_row(d, n + 1, dither_words[0] ^ turn, dither_words[1] ^ turn);
        } else if constexpr (Style == ST_CHECKER || Style == ST_MESH || Style == ST_QUARTER) {
            int32_t x = 0, stride = 2;
            if constexpr (Style == ST_CHECKER) {
                x = (l + y) & 1;
            } else if constexpr (Style == ST_MESH) {
                if (y & 1) return;
                x = l & 1;
            } else {
                stride = 4;
                x = (2 * (y & 1) - l) & 3;
            }
            for (; x <= n; x += stride) d[x] = colour;
        } else if constexpr (Style == ST_REMAP) {
#if defined(__x86_64__)
            if constexpr (remap_lanes) {
                remap_row_lanes(d, n + 1, table_lanes_regs);
                return;
            }
#endif
            remap_row(d, n + 1, table);
        } else if constexpr (Style == ST_SMEAR) {
            uint8_t out = smear & 1;
            smear = static_cast<uint8_t>((smear >> 1) | (out << 7));
            // A one-pixel row has nothing to move.
            if (Tall && n == 0) return;
            smear_row(d, n, out != 0);
        } else if constexpr (Style == ST_SHADED_DITHER) {
            shaded_dither_row<Narrow>(y, l, n, a.a[ATTR_S], b.a[ATTR_S]);
        }
    }

    // A shaded dither row of n + 1 pixels from l, its ends' shades s0 and s1.
    template <bool Narrow>
    ALWAYS_INLINE void shaded_dither_row(int32_t y, int32_t l, int32_t n, int32_t s0,
                                         int32_t s1) const {
        uint32_t ds = 0;
        if (n) ds = step<Narrow>(s0, s1, n);
        // The two pattern bytes alternate along the row, from the one of its first pixel: each
        // pixel reads the shade table's row of its byte, indexed by the column alone.
        const uint32_t parity = static_cast<uint32_t>(l + y) & 1u;
#if defined(__x86_64__)
        // Narrow polygons only: their rows' shades lie between their vertices'.
        if constexpr (shade_window && Narrow) {
            shaded_dither_window(rows[y] + l, n + 1, static_cast<uint32_t>(s0), ds, parity,
                                 window);
            return;
        }
#endif
        shaded_dither_run<Narrow>(rows[y] + l, n, static_cast<uint32_t>(s0), ds,
                                  pattern_rows[parity], pattern_rows[parity ^ 1u]);
    }
    // n + 1 pixels from d, shade s stepped by ds, through the shade-table rows of the first
    // pixel's pattern byte and the other's.
    // Long: rows of 16 pixels or more, taken four pixels a turn (fewer turns beside the pixels;
    // shorter rows lost more to the set-up than they gained).
    template <bool Narrow, bool Long = false>
    ALWAYS_INLINE static void shaded_dither_run(uint8_t* d, int32_t n, uint32_t s, uint32_t ds,
                                                const uint8_t* t0, const uint8_t* t1) {
        // Even and odd pixels' shades stepped apart, two steps at a time: one chain of adds
        // through the row held it to a pixel a cycle.
        const uint32_t ds2 = ds * 2;
        uint32_t s1 = s + ds;
        const uint8_t* const end = d + n;
        if constexpr (Long) {
            const uint32_t ds4 = ds * 4;
            uint32_t s2 = s + ds2, s3 = s1 + ds2;
            for (; d + 3 <= end; d += 4) {
                d[0] = t0[shade_column<Narrow>(s)];
                d[1] = t1[shade_column<Narrow>(s1)];
                d[2] = t0[shade_column<Narrow>(s2)];
                d[3] = t1[shade_column<Narrow>(s3)];
                s += ds4;
                s1 += ds4;
                s2 += ds4;
                s3 += ds4;
            }
        }
        for (; d < end; d += 2) {
            d[0] = t0[shade_column<Narrow>(s)];
            d[1] = t1[shade_column<Narrow>(s1)];
            s += ds2;
            s1 += ds2;
        }
        if (d == end) *d = t0[shade_column<Narrow>(s)];
    }
    // Rows y0 .. y1 of n + 1 pixels from x whose first pixel's shade is s and steps by down a
    // row: both ends step alike, so the step along the row, ds, is every row's.
    // Out of line, with locals only: inlined in the band, the row's state went through the
    // stack beside the filler's fields.
    __attribute__((noinline)) void shaded_dither_upright(int32_t y0, int32_t y1, int32_t x,
                                                         int32_t n, uint32_t s, uint32_t down,
                                                         uint32_t ds) const {
        uint8_t* const* const rows_at = rows;
        const uint32_t parity = static_cast<uint32_t>(x + y0) & 1u;
        const uint8_t* t0 = pattern_rows[parity];
        const uint8_t* t1 = pattern_rows[parity ^ 1u];
        // Two rows a turn, so that each row's pattern byte order is fixed.
        auto rows_of = [&](auto long_rows) __attribute__((always_inline)) {
            constexpr bool Long = decltype(long_rows)::value;
            uint8_t* const* row = rows_at + y0;
            uint8_t* const* const last = rows_at + y1;
            for (; row < last; row += 2) {
                shaded_dither_run<true, Long>(row[0] + x, n, s, ds, t0, t1);
                s += down;
                shaded_dither_run<true, Long>(row[1] + x, n, s, ds, t1, t0);
                s += down;
            }
            if (row == last) shaded_dither_run<true, Long>(*row + x, n, s, ds, t0, t1);
        };
        // Rows of up to eight pixels unrolled whole, their length fixed for the band.
        auto short_rows = [&](auto pixels) __attribute__((always_inline)) {
            constexpr int K = decltype(pixels)::value;
            const uint32_t ds2 = ds * 2;
            for (int32_t y = y0; y <= y1; y++, s += down) {
                uint8_t* const d = rows_at[y] + x;
                uint32_t even = s, odd = s + ds;
#pragma GCC unroll 8
                for (int k = 0; k < K; k += 2, even += ds2, odd += ds2) {
                    d[k] = t0[shade_column<true>(even)];
                    if (k + 1 < K) d[k + 1] = t1[shade_column<true>(odd)];
                }
                std::swap(t0, t1);
            }
        };
        switch (n) {
            case 0:
                short_rows(std::integral_constant<int, 1>{});
                break;
            case 1:
                short_rows(std::integral_constant<int, 2>{});
                break;
            case 2:
                short_rows(std::integral_constant<int, 3>{});
                break;
            case 3:
                short_rows(std::integral_constant<int, 4>{});
                break;
            case 4:
                short_rows(std::integral_constant<int, 5>{});
                break;
            case 5:
                short_rows(std::integral_constant<int, 6>{});
                break;
            case 6:
                short_rows(std::integral_constant<int, 7>{});
                break;
            case 7:
                short_rows(std::integral_constant<int, 8>{});
                break;
            default:
                if (n >= 15)
                    rows_of(std::true_type{});
                else
                    rows_of(std::false_type{});
        }
    }
    // Textured rows y0 .. y1 of n + 1 pixels from x, the left end lo and the right end hi on the
    // first row, both stepping by down a row: the steps along the row are every row's, and each
    // row's lanes are the row above's moved on by down.
    ALWAYS_INLINE void textured_upright(int32_t y0, int32_t y1, int32_t x, int32_t n, lanes4 lo,
                                        lanes4 hi, lanes4 down) const {
        using V = std::conditional_t<Wide, lanes8, lanes4>;
        constexpr uint32_t N = sizeof(V) / sizeof(uint32_t);
        // Locals: the pixel stores may alias the filler's fields, which were reloaded each row.
        uint8_t* const* const rows_at = rows;
        const uint8_t* const tx = tex;
        const uint8_t* const tb = table;
        const uint8_t* const tb2 = table_b;
        const int32_t size = texels_size;
        uint32_t step[ATTRS] = {};
        if (n) {
            const double inverse = narrow.inverse[n];
            const int4 total = reinterpret_cast<int4>(hi - lo);
            for (int t = 0; t < ATTRS; t++)
                step[t] = static_cast<uint32_t>(static_cast<int32_t>(total[1 + t] * inverse));
        }
        V ramp, turn, ones;
        for (uint32_t j = 0; j < N; j++) {
            ramp[j] = j;
            turn[j] = N;
            ones[j] = 1;
        }
        lane_points<V> p = {lo[1 + ATTR_U] + ramp * step[ATTR_U],
                            lo[1 + ATTR_V] + ramp * step[ATTR_V],
                            lo[1 + ATTR_S] + ramp * step[ATTR_S],
                            turn * step[ATTR_U],
                            turn * step[ATTR_V],
                            turn * step[ATTR_S]};
        const V down_u = ones * down[1 + ATTR_U], down_v = ones * down[1 + ATTR_V],
                down_s = ones * down[1 + ATTR_S];
        // K pixels a row, or n + 1 where K is 0.
        auto rows_of = [&](auto pixels) __attribute__((always_inline)) {
            constexpr int32_t K = decltype(pixels)::value;
            for (int32_t y = y0; y <= y1; y++) {
                texture_turns<Style, LogW, V, true>(rows_at[y] + x, K > 0 ? K : n + 1, p, tx, tb,
                                                    tb2, size);
                p.u += down_u;
                p.v += down_v;
                p.s += down_s;
            }
        };
        // The textured Gouraud styles' rows of up to two turns on the AVX2 path: a copy of the
        // rows for each length, with no turn loop and no tail switch a row (a short row cost
        // half as much again as its pixels).
        if constexpr (Wide && textured_gouraud(Style)) {
            switch (n + 1) {
#define VYR_UPRIGHT_ROWS(K)                            \
    case K:                                            \
        rows_of(std::integral_constant<int32_t, K>{}); \
        return;
                VYR_UPRIGHT_ROWS(1)
                VYR_UPRIGHT_ROWS(2)
                VYR_UPRIGHT_ROWS(3)
                VYR_UPRIGHT_ROWS(4)
                VYR_UPRIGHT_ROWS(5)
                VYR_UPRIGHT_ROWS(6)
                VYR_UPRIGHT_ROWS(7)
                VYR_UPRIGHT_ROWS(8)
                VYR_UPRIGHT_ROWS(9)
                VYR_UPRIGHT_ROWS(10)
                VYR_UPRIGHT_ROWS(11)
                VYR_UPRIGHT_ROWS(12)
                VYR_UPRIGHT_ROWS(13)
                VYR_UPRIGHT_ROWS(14)
                VYR_UPRIGHT_ROWS(15)
                VYR_UPRIGHT_ROWS(16)
#undef VYR_UPRIGHT_ROWS
                default:
                    break;
            }
        }
        rows_of(std::integral_constant<int32_t, 0>{});
    }
    // The same for a band row of the one pass from its ends' x and lanes.
    ALWAYS_INLINE void shaded_dither_lanes_row(int32_t y, int32_t xa, lanes4 la, int32_t xb,
                                               lanes4 lb) const {
        by_x(xa, la, xb, lb);
        const int32_t n = xb - xa;
        const int32_t s0 = static_cast<int32_t>(la[1 + ATTR_S]);
        if (n == 0) {
            one_pixel<true>(rows[y] + xa, xa, y, static_cast<uint32_t>(s0));
            return;
        }
        shaded_dither_row<true>(y, xa, n, s0, static_cast<int32_t>(lb[1 + ATTR_S]));
    }

    // One-pixel rows of the smear style move nothing: the direction steps, once a row.
    void skip_smear_rows(int32_t count) {
        const int k = count & 7;
        smear = static_cast<uint8_t>((smear >> k) | (smear << (8 - k)));
    }

    // A textured row's one pixel at x from its lanes.
    ALWAYS_INLINE void lanes_texel(int32_t y, int32_t x, lanes4 la) const {
        texture_span<Style, LogW, true, Wide>(rows[y] + x, 1, la[1 + ATTR_U], la[1 + ATTR_V],
                                              la[1 + ATTR_S], 0, 0, 0, tex, table, table_b,
                                              texels_size);
    }

    // A row's two ends, x and lanes, in the order of x.
    ALWAYS_INLINE static void by_x(int32_t& xa, lanes4& la, int32_t& xb, lanes4& lb) {
        if (xb < xa) {
            std::swap(xa, xb);
            std::swap(la, lb);
        }
    }

    // A textured row of the one pass from its ends' x and lanes (u, v, shade): the steps of u
    // and v from one vector multiply, and nothing of a one-pixel row but its start.
    ALWAYS_INLINE auto lanes_set_up(int32_t y, int32_t xa, lanes4 la, int32_t xb, lanes4 lb) const {
        by_x(xa, la, xb, lb);
        const int32_t n = xb - xa;
        span sp{};
        sp.d = rows[y] + xa;
        sp.count = n + 1;
        sp.u = la[1 + ATTR_U];
        sp.v = la[1 + ATTR_V];
        if constexpr (shaded(Style)) sp.s = la[1 + ATTR_S];
        if (n) {
            const int4 total = reinterpret_cast<int4>(lb - la);
            const double inverse = narrow.inverse[n];
#if defined(__x86_64__)
            // The compiler converts an int2 lane by lane.
            const __m128i q = _mm_cvttpd_epi32(
                _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(reinterpret_cast<__m128i>(total), 4)),
                           _mm_set1_pd(inverse)));
            sp.du = static_cast<uint32_t>(_mm_cvtsi128_si32(q));
            sp.dv = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(q, 0x55)));
#else
            const int2 q =
                narrow_steps<double2>(int2{int32_t(la[1 + ATTR_U]), int32_t(la[1 + ATTR_V])},
                                      int2{int32_t(lb[1 + ATTR_U]), int32_t(lb[1 + ATTR_V])}, n);
            sp.du = static_cast<uint32_t>(q[0]);
            sp.dv = static_cast<uint32_t>(q[1]);
#endif
            if constexpr (shaded(Style))
                sp.ds = static_cast<uint32_t>(static_cast<int32_t>(total[1 + ATTR_S] * inverse));
        }
        return sp;
    }

    // The one pixel of a row from l to l, s its shade.
    template <bool Narrow>
    ALWAYS_INLINE void one_pixel(uint8_t* d, int32_t l, int32_t y, uint32_t s) const {
        if constexpr (Style == ST_DITHER) {
            *d = pattern[(l + y) & 1];
        } else if constexpr (Style == ST_CHECKER) {
            if (!((l + y) & 1)) *d = colour;
        } else if constexpr (Style == ST_MESH) {
            if (!((l | y) & 1)) *d = colour;
        } else if constexpr (Style == ST_QUARTER) {
            if (!((2 * (y & 1) - l) & 3)) *d = colour;
        } else if constexpr (Style == ST_REMAP) {
            *d = table[*d];
        } else if constexpr (Style == ST_SHADED_DITHER) {
            *d = pattern_rows[static_cast<uint32_t>(l + y) & 1u][shade_column<Narrow>(s)];
        }
    }

    // One textured row worked out before it is drawn.
    struct span {
        uint8_t* d;
        int32_t count;
        uint32_t u, v, s, du, dv, ds;
    };
    template <bool Narrow, bool Tall>
    ALWAYS_INLINE span textured_set_up(int32_t y, const row_end& first,
                                       const row_end& second) const {
        row_end a = first, b = second;
        if (b.x < a.x) std::swap(a, b);
        const int32_t n = b.x - a.x;
        span sp{};
        sp.d = rows[y] + a.x;
        sp.count = n + 1;
        sp.u = static_cast<uint32_t>(a.a[ATTR_U]);
        sp.v = static_cast<uint32_t>(a.a[ATTR_V]);
        if constexpr (shaded(Style)) sp.s = static_cast<uint32_t>(a.a[ATTR_S]);
        // A tall polygon's one-pixel spans take no steps (see draw).
        if (Tall && n == 0) return sp;
        if constexpr (shaded(Style)) {
            if (n) sp.ds = step<Narrow>(a.a[ATTR_S], b.a[ATTR_S], n);
        }
        // One vector for both steps: measured faster only beside the shade step. Where n is 0
        // both steps come out 0, the reciprocal tables' first entries being 0.
        if constexpr (Narrow && shaded(Style)) {
            const int2 q = narrow_steps<double2>(int2{a.a[ATTR_U], a.a[ATTR_V]},
                                                 int2{b.a[ATTR_U], b.a[ATTR_V]}, n);
            sp.du = static_cast<uint32_t>(q[0]);
            sp.dv = static_cast<uint32_t>(q[1]);
        } else {
            sp.du = step<Narrow>(a.a[ATTR_U], b.a[ATTR_U], n);
            sp.dv = step<Narrow>(a.a[ATTR_V], b.a[ATTR_V], n);
        }
        return sp;
    }
    template <bool Narrow, bool Tall>
    ALWAYS_INLINE void draw(const span& sp) {
        // A one-pixel span of a tall polygon: its own copy of the span, whose length is known.
        if (Tall && sp.count == 1) {
            texture_span<Style, LogW, Narrow, Wide>(sp.d, 1, sp.u, sp.v, sp.s, 0, 0, 0, tex, table,
                                                    table_b, texels_size);
            return;
        }
        texture_span<Style, LogW, Narrow, Wide>(sp.d, sp.count, sp.u, sp.v, sp.s, sp.du, sp.dv,
                                                sp.ds, tex, table, table_b, texels_size);
    }
#if defined(__x86_64__)
    template <bool, bool>
    void draw(const wide_row& w) {
        gouraud_draw(w);
    }
#endif
    // A textured row's set-up: in vectors for the AVX2 rows of the span tables but the
    // translucent style's, in general registers elsewhere.
    template <bool Narrow, bool Tall>
    ALWAYS_INLINE auto set_up(int32_t y, const row_end& first, const row_end& second) const {
#if defined(__x86_64__)
        if constexpr (Wide && Narrow && !Tall && Style != ST_TEXTURE_TRANSLUCENT)
            return gouraud_set_up(y, first, second);
        else
#endif
            return textured_set_up<Narrow, Tall>(y, first, second);
    }
};

// Rows y0 .. y1 from the top down, each set up before the row above it is drawn: the set-up's
// chain of dependent steps then overlaps those pixels instead of waiting on their branches.
template <class SetUp, class Draw>
ALWAYS_INLINE void rows_set_up_ahead(int32_t y0, int32_t y1, SetUp&& set_up, Draw&& draw) {
    auto next = set_up(y0);
    for (int32_t y = y0; y < y1; y++) {
        const auto cur = next;
        next = set_up(y + 1);
        draw(cur);
    }
    draw(next);
}

// The span stage over the span tables. Discs: rows with left > right are empty instead of
// reversed.
template <int Style, int LogW, bool Narrow = false, bool Discs = false, bool Wide = false>
void fill_rows(const fill_args& fa) {
    row_filler<Style, LogW, Wide> f(fa);
    const row_end* const left = sides[SIDE_LEFT];
    const row_end* const right = sides[SIDE_RIGHT];
    const int32_t y_first = row_min, y_last = row_max;
    // Measured faster here only: the one pass's rows, whose lengths and branches repeat,
    // lose more to the carried set-up than they gain.
    if constexpr (textured(Style) && !Discs) {
        rows_set_up_ahead(
            y_first, y_last,
            [&](int32_t y) __attribute__((always_inline)) {
                return f.template set_up<Narrow, false>(y, left[y], right[y]);
            },
            [&](const auto& r)
                __attribute__((always_inline)) { f.template draw<Narrow, false>(r); });
        return;
    }
    for (int32_t y = y_first; y <= y_last; y++) {
        if (Discs && right[y].x < left[y].x) continue;
        f.template row<Narrow>(y, left[y], right[y]);
    }
}

template <int Style>
void fill_disc_rows(const fill_args& fa) {
    fill_rows<Style, 0, false, true>(fa);
}

// ---- one pass ----
//
// A polygon whose sloped edges run down the screen on one side and up on the other (every convex
// one) is filled without the span tables: each row's ends are worked out from its two edges as
// the rows are filled, to the values the edge stage would have stored. The row j rows from the
// start a of a sloped edge has its x floor((j * adx + c) / ady) pixels from a's, and the
// attributes after i pixel steps: j on steep edges, that same quotient on flat ones; c holds the
// error term's start and which pixel of a flat run is kept.

constexpr int ONE_PASS_VERTICES = 16;
// Lower polygons are cheaper through the tables: their set-up outweighs their rows.
constexpr int32_t ONE_PASS_ROWS = 32;

struct sloped_edge {
    int32_t index;        // walk order: where two edges store a row, the later one's stays
    int32_t top, bottom;  // rows
    int32_t ay, adx, ady, c;
    int32_t x0, flip;          // a's x, and -1 when x falls along the edge
    int32_t fixed_j, fixed_i;  // the row of a flat edge whose step count the quotient misses
    bool down, steep;
    uint32_t base[ATTRS], step[ATTRS];

    int32_t row_j(int32_t y) const { return down ? y - ay : ay - y; }
};

template <int A0, int A1>
// In place: a copy of the returned edge read it back wider than it was written, and waited on
// every field.
void make_edge(sloped_edge& e, const poly_vertex* a, const poly_vertex* b, int32_t index) {
    e = sloped_edge{};
    const int32_t dx = b->sx - a->sx, dy = b->sy - a->sy;
    e.index = index;
    e.down = dy > 0;
    e.top = std::min(a->sy, b->sy);
    e.bottom = std::max(a->sy, b->sy);
    e.ay = a->sy;
    e.adx = dx < 0 ? -dx : dx;
    e.ady = dy < 0 ? -dy : dy;
    e.x0 = a->sx;
    e.flip = dx < 0 ? -1 : 0;
    e.steep = e.ady >= e.adx;
    e.fixed_j = -1;
    const int32_t major = std::max(e.adx, e.ady), e0 = (major + 1) >> 1;
    if (e.steep) {
        e.c = e.ady - e0;
    } else if ((dy > 0) == (dx > 0)) {
        // The run's last pixel; the row of b takes b's.
        e.c = e0 - 1;
        e.fixed_j = e.ady;
        e.fixed_i = e.adx;
    } else {
        // The run's first pixel; the row of a takes a's.
        e.c = e0 + e.ady - 1 - e.adx;
        e.fixed_j = 0;
        e.fixed_i = 0;
    }
    int32_t va[ATTRS], vb[ATTRS];
    int_attrs<A0, A1>::vertex_values(a, va);
    int_attrs<A0, A1>::vertex_values(b, vb);
    for (int t = A0; t < A1; t++) {
        e.base[t] = static_cast<uint32_t>(va[t]);
        e.step[t] = narrow_step(va[t], vb[t], major);
    }
}

template <int A0, int A1>
ALWAYS_INLINE row_end end_at(const sloped_edge& e, int32_t k, int32_t i) {
    row_end r{};
    r.x = e.x0 + ((k ^ e.flip) - e.flip);
    for (int t = A0; t < A1; t++)
        r.a[t] = static_cast<int32_t>(e.base[t] + static_cast<uint32_t>(i) * e.step[t]);
    return r;
}

// One row of an edge, divided out.
template <int A0, int A1>
row_end edge_row(const sloped_edge& e, int32_t y) {
    const int32_t j = e.row_j(y);
    const int32_t k =
        j == e.fixed_j ? e.fixed_i : static_cast<int32_t>(narrow_step(0, j * e.adx + e.c, e.ady));
    return end_at<A0, A1>(e, k, e.steep ? j : k);
}

// The quotient sum of rows y0 .. y1 of an edge (see edge_rows), started at y0; returns y0's j.
inline int32_t start_quotient(const sloped_edge& e, int32_t y0, int32_t y1, uint64_t& acc,
                              uint64_t& dacc) {
    static_assert(POLY_ROWS <= RECIPROCALS, "edges longer than the reciprocal table");
    const uint64_t r = reciprocals.wide[e.ady];
    const uint64_t slope = (uint64_t(e.adx) * r + 1023) >> 10;
    const int32_t j0 = e.row_j(y0), j1 = e.row_j(y1);
    const int32_t jmin = std::min(j0, j1);
    acc = ((uint64_t(jmin * e.adx + e.c) * r + 1023) >> 10) + uint64_t(j0 - jmin) * slope;
    dacc = e.down ? slope : 0 - slope;
    x_in_high_word(acc, dacc, e.x0, e.flip != 0);
    return j0;
}

// Rows strictly inside an edge, from the top down: the quotient stepped in 32.32 from a start
// and a slope rounded up (the reciprocal of ady is 2^42 / ady rounded up), with both deltas
// under 1024 the start by under 2^-21 and the slope by under 2^-31. Over fewer than 1024 rows
// the excess stays below 2^-20, less than 1/ady, the distance from any other multiple of 1/ady
// to the next integer, so every row gets the exact quotient. It is started at the band's
// smallest j and only grows from there, whichever way the edge runs.
template <int A0, int A1, bool Steep>
struct edge_rows {
    uint64_t acc, dacc;
    // Steep edges: the attributes and their step a row. Flat ones: the attributes at x = 0 and
    // their step a pixel, the edge's i steps being a linear function of x.
    uint32_t at[ATTRS] = {}, step[ATTRS] = {};

    edge_rows(const sloped_edge& e, int32_t y0, int32_t y1) {
        const int32_t j0 = start_quotient(e, y0, y1, acc, dacc);
        for (int t = A0; t < A1; t++) {
            if constexpr (Steep) {
                at[t] = e.base[t] + static_cast<uint32_t>(j0) * e.step[t];
                step[t] = e.down ? e.step[t] : 0 - e.step[t];
            } else {
                step[t] = e.flip ? 0 - e.step[t] : e.step[t];
                at[t] = e.base[t] - static_cast<uint32_t>(e.x0) * step[t];
            }
        }
    }
    // Row k of the band. With two attributes, steep edges' come from k instead of a running sum,
    // so that only the quotient's sum is carried from row to row and stays in a register; with
    // three, the multiplies cost more than they save.
    ALWAYS_INLINE row_end next(uint32_t k) {
        row_end r;
        r.x = static_cast<int32_t>(acc >> 32);
#pragma GCC unroll 3
        for (int t = 0; t < ATTRS; t++) {
            if (t < A0 || t >= A1) {
                r.a[t] = 0;
            } else if constexpr (Steep && A1 - A0 <= 2) {
                r.a[t] = static_cast<int32_t>(at[t] + k * step[t]);
            } else if constexpr (Steep) {
                r.a[t] = static_cast<int32_t>(at[t]);
                at[t] += step[t];
            } else {
                r.a[t] = static_cast<int32_t>(at[t] + static_cast<uint32_t>(r.x) * step[t]);
            }
        }
        acc += dacc;
        return r;
    }
};

// A steep edge of a textured band: its attributes in lanes 1 .. 3 of one vector (u, v, shade, as
// in a row_end), stepped by one add a row, so that they take no general register.
template <int A0, int A1>
struct steep_lanes {
    uint64_t acc, dacc;
    lanes4 at = {}, step = {};

    steep_lanes(const sloped_edge& e, int32_t y0, int32_t y1) {
        const int32_t j0 = start_quotient(e, y0, y1, acc, dacc);
        for (int t = A0; t < A1; t++) {
            at[1 + t] = e.base[t] + static_cast<uint32_t>(j0) * e.step[t];
            step[1 + t] = e.down ? e.step[t] : 0 - e.step[t];
        }
    }
    ALWAYS_INLINE int32_t x() const { return static_cast<int32_t>(acc >> 32); }
    ALWAYS_INLINE void next() {
        acc += dacc;
        at += step;
    }
};

// A textured or shaded dither band between two steep edges, their attributes stepped in vectors:
// in general registers the rows spilled them.
template <int A0, int A1, class Filler>
ALWAYS_INLINE void steep_band_lanes(Filler& f, const sloped_edge& l, const sloped_edge& r,
                                    int32_t y0, int32_t y1) {
    steep_lanes<A0, A1> left(l, y0, y1), right(r, y0, y1);
    Filler g = f;
    // Upright edges: the row's ends and length are the band's, put in order once.
    if constexpr (Filler::style == ST_SHADED_DITHER) {
        if (l.adx == 0 && r.adx == 0) {
            // The two ends' shades and steps in general registers: read out of the lanes each
            // row, they went through memory.
            const bool swapped = right.x() < left.x();
            const int32_t x = swapped ? right.x() : left.x();
            const int32_t n = (swapped ? left.x() : right.x()) - x;
            uint32_t s_lo = swapped ? right.at[1 + ATTR_S] : left.at[1 + ATTR_S];
            uint32_t s_hi = swapped ? left.at[1 + ATTR_S] : right.at[1 + ATTR_S];
            const uint32_t d_lo = swapped ? right.step[1 + ATTR_S] : left.step[1 + ATTR_S];
            const uint32_t d_hi = swapped ? left.step[1 + ATTR_S] : right.step[1 + ATTR_S];
            if (n == 0 || d_lo == d_hi) {
                // Both ends step alike (or are one): the difference, and so the step along the
                // row, is the same on every row.
                const uint32_t ds =
                    n ? narrow_step(static_cast<int32_t>(s_lo), static_cast<int32_t>(s_hi), n) : 0;
                g.shaded_dither_upright(y0, y1, x, n, s_lo, d_lo, ds);
                f = g;
                return;
            }
            for (int32_t y = y0; y <= y1; y++) {
                g.template shaded_dither_row<true>(y, x, n, static_cast<int32_t>(s_lo),
                                                   static_cast<int32_t>(s_hi));
                s_lo += d_lo;
                s_hi += d_hi;
            }
            f = g;
            return;
        }
    }
    // Upright edges whose values step alike: the steps along the row are every row's.
    if constexpr (textured(Filler::style)) {
        const lanes4 apart = left.step ^ right.step;
        if (l.adx == 0 && r.adx == 0 && (apart[1] | apart[2] | apart[3]) == 0 &&
            left.x() != right.x()) {
            if (right.x() < left.x())
                g.textured_upright(y0, y1, right.x(), left.x() - right.x(), right.at, left.at,
                                   right.step);
            else
                g.textured_upright(y0, y1, left.x(), right.x() - left.x(), left.at, right.at,
                                   left.step);
            f = g;
            return;
        }
    }
    // A column one pixel wide between two upright edges: each row is the left end's pixel.
    if constexpr (textured(Filler::style)) {
        if (l.adx == 0 && r.adx == 0 && left.x() == right.x()) {
            for (int32_t y = y0; y <= y1; y++) {
                g.lanes_texel(y, left.x(), left.at);
                left.next();
            }
            f = g;
            return;
        }
    }
    for (int32_t y = y0; y <= y1; y++) {
#if defined(__x86_64__)
        if constexpr (Filler::wide) {
            g.lanes_wide_row(y, left.x(), left.at, right.x(), right.at);
        } else
#endif
            if constexpr (Filler::style == ST_SHADED_DITHER) {
            g.shaded_dither_lanes_row(y, left.x(), left.at, right.x(), right.at);
        } else {
            g.template draw<true, true>(g.lanes_set_up(y, left.x(), left.at, right.x(), right.at));
        }
        left.next();
        right.next();
    }
    f = g;
}

template <int A0, int A1, bool LeftSteep, bool RightSteep, class Filler>
ALWAYS_INLINE void band_rows(Filler& f, const sloped_edge& l, const sloped_edge& r, int32_t y0,
                             int32_t y1) {
    if constexpr ((textured(Filler::style) || Filler::style == ST_SHADED_DITHER) && LeftSteep &&
                  RightSteep) {
        steep_band_lanes<A0, A1>(f, l, r, y0, y1);
        return;
    }
    edge_rows<A0, A1, LeftSteep> left(l, y0, y1);
    edge_rows<A0, A1, RightSteep> right(r, y0, y1);
    // A copy the pixel stores cannot alias, so that its fields stay in registers.
    Filler g = f;
    // Between two upright edges (a rectangle's sides) every row has the same ends.
    if constexpr (A0 == A1 && LeftSteep && RightSteep) {
        if (l.adx == 0 && r.adx == 0) {
            const row_end a = left.next(0), b = right.next(0);
            if (a.x == b.x) {
                if constexpr (Filler::style == ST_SMEAR) {
                    g.skip_smear_rows(y1 - y0 + 1);
                } else {
                    for (int32_t y = y0; y <= y1; y++)
                        g.template one_pixel<true>(g.rows[y] + a.x, a.x, y, 0);
                }
            } else {
                for (int32_t y = y0; y <= y1; y++) g.template row<true, true>(y, a, b);
            }
            f = g;
            return;
        }
    }
    for (int32_t y = y0; y <= y1; y++) {
        const uint32_t k = static_cast<uint32_t>(y - y0);
        g.template row<true, true>(y, left.next(k), right.next(k));
    }
    f = g;
}

// A band out of line: inlined in the polygon's walk, its rows' state shared the registers with
// the walk's and was spilled.
template <int A0, int A1, bool LeftSteep, bool RightSteep, class Filler>
__attribute__((noinline)) void fill_band(Filler& f, const sloped_edge& l, const sloped_edge& r,
                                         int32_t y0, int32_t y1) {
    band_rows<A0, A1, LeftSteep, RightSteep>(f, l, r, y0, y1);
}
#if defined(__x86_64__)
// The same on the AVX2 path, which an out-of-line call would otherwise leave.
template <int A0, int A1, bool LeftSteep, bool RightSteep, class Filler>
__attribute__((noinline, target("avx2"))) void fill_band_wide(Filler& f, const sloped_edge& l,
                                                              const sloped_edge& r, int32_t y0,
                                                              int32_t y1) {
    band_rows<A0, A1, LeftSteep, RightSteep>(f, l, r, y0, y1);
}
// The same on the remap style's wide path.
template <int A0, int A1, bool LeftSteep, bool RightSteep, class Filler>
__attribute__((noinline, target(TABLE_LANES_TARGET))) void fill_band_lanes(Filler& f,
                                                                           const sloped_edge& l,
                                                                           const sloped_edge& r,
                                                                           int32_t y0, int32_t y1) {
    band_rows<A0, A1, LeftSteep, RightSteep>(f, l, r, y0, y1);
}
#endif

template <int A0, int A1, bool LeftSteep, bool RightSteep, class Filler>
ALWAYS_INLINE void band(Filler& f, const sloped_edge& l, const sloped_edge& r, int32_t y0,
                        int32_t y1) {
#if defined(__x86_64__)
    if constexpr (Filler::remap_lanes) {
        fill_band_lanes<A0, A1, LeftSteep, RightSteep>(f, l, r, y0, y1);
        return;
    } else if constexpr (Filler::wide || Filler::shade_window) {
        fill_band_wide<A0, A1, LeftSteep, RightSteep>(f, l, r, y0, y1);
        return;
    }
#endif
    fill_band<A0, A1, LeftSteep, RightSteep>(f, l, r, y0, y1);
}

// Rows first .. last of one side stored by one edge.
struct segment {
    const sloped_edge* e;
    int32_t first, last;
};

// One side's edges from the top down. Where two meet on a row the one walked later stores it.
int side_segments(const sloped_edge** edges, int count, segment* out) {
    for (int i = 1; i < count; i++) {
        const sloped_edge* e = edges[i];
        int k = i;
        for (; k > 0 && edges[k - 1]->top > e->top; k--) edges[k] = edges[k - 1];
        edges[k] = e;
    }
    int n = 0;
    for (int i = 0; i < count; i++) {
        const sloped_edge* e = edges[i];
        int32_t first = e->top, last = e->bottom;
        if (i > 0 && edges[i - 1]->index > e->index) first++;
        if (i + 1 < count && edges[i + 1]->index > e->index) last--;
        if (first <= last) out[n++] = {e, first, last};
    }
    return n;
}

// Rows y0 .. y1, all inside one segment on each side.
template <int A0, int A1, class Filler>
ALWAYS_INLINE void fill_between(Filler& f, const sloped_edge& l, const sloped_edge& r, int32_t y0,
                                int32_t y1) {
    if (l.steep) {
        if (r.steep)
            band<A0, A1, true, true>(f, l, r, y0, y1);
        else
            band<A0, A1, true, false>(f, l, r, y0, y1);
    } else if (r.steep) {
        band<A0, A1, false, true>(f, l, r, y0, y1);
    } else {
        band<A0, A1, false, false>(f, l, r, y0, y1);
    }
}

// False, with nothing drawn, when the polygon needs the span tables. The polygon is narrow (see
// shape_of): its edges are under 1024 pixels both ways.
template <int A0, int A1, class Filler>
bool one_pass(const poly_vertex* list, Filler& f) {
    const poly_vertex* v[ONE_PASS_VERTICES];
    int nv = 0;
    for (const poly_vertex* p = list; p; p = p->next) {
        if (nv == ONE_PASS_VERTICES) return false;
        v[nv++] = p;
    }
    if (nv < 2) return false;
    sloped_edge edge[ONE_PASS_VERTICES];
    const sloped_edge* side[2][ONE_PASS_VERTICES];
    int ne = 0, count[2] = {0, 0};
    const poly_vertex* flat_ends[ONE_PASS_VERTICES];
    int nflat = 0;
    int32_t ymin = v[0]->sy, ymax = ymin;
    int turns = 0;
    for (int i = 0; i < nv; i++) {
        const poly_vertex *a = v[i], *b = v[i + 1 < nv ? i + 1 : 0];
        ymin = std::min(ymin, b->sy);
        ymax = std::max(ymax, b->sy);
        if (a->sy == b->sy) {
            flat_ends[nflat++] = b;
            continue;
        }
        make_edge<A0, A1>(edge[ne], a, b, i);
        if (ne > 0 && edge[ne].down != edge[ne - 1].down) turns++;
        ne++;
    }
    if (ne == 0) return false;
    if (edge[0].down != edge[ne - 1].down) turns++;
    if (turns != 2) return false;
    for (int i = 0; i < ne; i++) {
        int s = edge[i].down ? SIDE_RIGHT : SIDE_LEFT;
        side[s][count[s]++] = &edge[i];
    }
    segment seg[2][ONE_PASS_VERTICES];
    int nseg[2];
    for (int s = 0; s < 2; s++) nseg[s] = side_segments(side[s], count[s], seg[s]);
    // Rows drawn one at a time: those horizontal edges may widen, and the end rows of flat edges
    // whose pixel the quotient misses. Sorted, with a sentinel past the last row.
    int32_t single[3 * ONE_PASS_VERTICES + 1];
    int nsingle = 0;
    auto add_single = [&](int32_t y) {
        int k = nsingle;
        while (k > 0 && single[k - 1] > y) k--;
        if (k > 0 && single[k - 1] == y) return;
        for (int m = nsingle; m > k; m--) single[m] = single[m - 1];
        single[k] = y;
        nsingle++;
    };
    for (int i = 0; i < nflat; i++) add_single(flat_ends[i]->sy);
    for (int s = 0; s < 2; s++) {
        for (int i = 0; i < nseg[s]; i++) {
            const sloped_edge* e = seg[s][i].e;
            if (e->fixed_j < 0) continue;
            int32_t y = e->down ? e->ay + e->fixed_j : e->ay - e->fixed_j;
            if (seg[s][i].first <= y && y <= seg[s][i].last) add_single(y);
        }
    }
    single[nsingle] = ymax + 1;
    row_min = ymin;
    row_max = ymax;
    const segment* ls = seg[SIDE_LEFT];
    const segment* rs = seg[SIDE_RIGHT];
    const int32_t* next_single = single;
    for (int32_t y = ymin; y <= ymax;) {
        while (ls->last < y) ls++;
        while (rs->last < y) rs++;
        if (y == *next_single) {
            next_single++;
            row_end ends[2] = {edge_row<A0, A1>(*ls->e, y), edge_row<A0, A1>(*rs->e, y)};
            // Horizontal edges only widen their rows, once every sloped edge is stored.
            for (int i = 0; i < nflat; i++) {
                const poly_vertex* b = flat_ends[i];
                if (b->sy != y) continue;
                const int32_t l = ends[SIDE_LEFT].x, r = ends[SIDE_RIGHT].x;
                int s = -1;
                if (b->sx > std::max(l, r))
                    s = l > r ? SIDE_LEFT : SIDE_RIGHT;
                else if (b->sx < std::min(l, r))
                    s = r < l ? SIDE_RIGHT : SIDE_LEFT;
                if (s < 0) continue;
                int32_t val[ATTRS];
                int_attrs<A0, A1>::vertex_values(b, val);
                ends[s].x = b->sx;
                for (int t = A0; t < A1; t++) ends[s].a[t] = val[t];
            }
            f.template row<true>(y, ends[SIDE_LEFT], ends[SIDE_RIGHT]);
            y++;
            continue;
        }
        const int32_t last = std::min({ls->last, rs->last, *next_single - 1});
        fill_between<A0, A1>(f, *ls->e, *rs->e, y, last);
        y = last + 1;
    }
    return true;
}

// ---- small triangles ----
//
// A triangle with its three vertices on three rows, filled row by row from its edges without the
// span tables, to the rows the edge stage would have stored. One side holds the long edge from
// the top vertex to the bottom one, the other the two short edges, which meet on the middle
// vertex's row: there the edge walked later keeps its pixel, as in the tables. Each edge's x is
// its quotient sum (see edge_rows) stepped a row at a time from its top row; a flat edge's end
// row whose pixel the quotient misses takes the vertex's x.

struct small_edge {
    uint64_t acc, dacc;  // x in the high word, at the edge's top row; a row's step down
    int32_t fixed_y;     // the row that takes fixed_x instead, or -1
    int32_t fixed_x;
    ALWAYS_INLINE int32_t x_at(int32_t y) const {
        return y == fixed_y ? fixed_x : static_cast<int32_t>(acc >> 32);
    }
    ALWAYS_INLINE int32_t x() const { return static_cast<int32_t>(acc >> 32); }
    ALWAYS_INLINE void next() { acc += dacc; }
};

// The edge from a to b, which lie on different rows less than 1024 apart, as is its width.
ALWAYS_INLINE small_edge make_small_edge(const poly_vertex* a, const poly_vertex* b) {
    const int32_t dx = b->sx - a->sx, dy = b->sy - a->sy;
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int32_t e0 = (std::max(adx, ady) + 1) >> 1;
    small_edge e;
    e.fixed_y = -1;
    e.fixed_x = 0;
    int32_t c, jmin = 0;
    if (ady >= adx) {
        c = ady - e0;
    } else if ((dy > 0) == (dx > 0)) {
        // The run's last pixel; the row of b takes b's.
        c = e0 - 1;
        e.fixed_y = b->sy;
        e.fixed_x = b->sx;
    } else {
        // The run's first pixel; the row of a takes a's, and the quotient starts a row on.
        c = e0 + ady - 1 - adx;
        jmin = 1;
        e.fixed_y = a->sy;
        e.fixed_x = a->sx;
    }
    const uint64_t r = reciprocals.wide[ady];
    const uint64_t slope = (uint64_t(adx) * r + 1023) >> 10;
    // The top row is a's (j = 0) on a down edge, b's (j = ady) on an up one; a start before
    // jmin only wraps back on the first step.
    const int32_t j_top = dy > 0 ? 0 : ady;
    e.acc = ((uint64_t(jmin * adx + c) * r + 1023) >> 10) + uint64_t(int64_t(j_top - jmin)) * slope;
    e.dacc = dy > 0 ? slope : 0 - slope;
    x_in_high_word(e.acc, e.dacc, a->sx, dx < 0);
    return e;
}

// An edge from a to b on the next row up or down, at a's row and at b's: the quotient sums of
// make_small_edge over one row. A steep edge gives each row its own vertex's x; a flat one splits
// its run, the row that keeps a vertex's x taking the half of the run beside that vertex.
struct one_row_edge_x {
    int32_t at_a, at_b;
};
ALWAYS_INLINE one_row_edge_x edge_over_one_row(const poly_vertex* a, const poly_vertex* b) {
    const int32_t dx = b->sx - a->sx, adx = dx < 0 ? -dx : dx;
    if (adx <= 1) return {a->sx, b->sx};
    const int32_t half = (adx + 1) >> 1;
    if ((b->sy > a->sy) == (dx > 0)) return {a->sx + (dx > 0 ? half - 1 : 1 - half), b->sx};
    return {a->sx, a->sx + (dx > 0 ? half : -half)};
}

// A triangle with two or three vertices on one row. The two sloped edges meet at the apex; the
// horizontal one, from p to q, only widens its row to q, once the sloped ones are stored, as in
// the tables. On a single row the three vertices widen it in turn.
template <class Filler>
ALWAYS_INLINE void flat_sided_triangle(const poly_vertex* const v[3], Filler& f) {
    const int32_t y0 = v[0]->sy, y1 = v[1]->sy, y2 = v[2]->sy;
    auto row = [&](int32_t y, int32_t a, int32_t b) __attribute__((always_inline)) {
        f.template row<true>(y, row_end{a, {}}, row_end{b, {}});
    };
    if (y0 == y1 && y1 == y2) {
        row_min = row_max = y0;
        row(y0, std::min({v[0]->sx, v[1]->sx, v[2]->sx}), std::max({v[0]->sx, v[1]->sx, v[2]->sx}));
        return;
    }
    const int k = y1 == y2 ? 0 : y0 == y2 ? 1 : 2;
    const poly_vertex* const apex = v[k];
    const poly_vertex* const p = v[k == 2 ? 0 : k + 1];
    const poly_vertex* const q = v[k == 0 ? 2 : k - 1];
    const int32_t h = p->sy, a = apex->sy;
    const int32_t top = std::min(h, a), bottom = std::max(h, a);
    row_min = top;
    row_max = bottom;
    // Two rows, the most common small triangle of a distant or low view: the edges' ends alone,
    // the top row first as ever (the smear's direction turns from row to row).
    if (bottom - top == 1) {
        const one_row_edge_x in_x = edge_over_one_row(q, apex), out_x = edge_over_one_row(apex, p);
        const int32_t l = std::min({in_x.at_a, out_x.at_b, q->sx});
        const int32_t r = std::max({in_x.at_a, out_x.at_b, q->sx});
        if (a < h) row(a, in_x.at_b, out_x.at_a);
        row(h, l, r);
        if (a > h) row(a, in_x.at_b, out_x.at_a);
        return;
    }
    small_edge in_e = make_small_edge(q, apex), out_e = make_small_edge(apex, p);
    auto flat_row = [&]() __attribute__((always_inline)) {
        const int32_t x0 = in_e.x_at(h), x1 = out_e.x_at(h);
        row(h, std::min({x0, x1, q->sx}), std::max({x0, x1, q->sx}));
    };
    if (a < h)
        row(a, in_e.x_at(a), out_e.x_at(a));
    else
        flat_row();
    for (int32_t y = top + 1; y < bottom; y++) {
        in_e.next();
        out_e.next();
        row(y, in_e.x(), out_e.x());
    }
    in_e.next();
    out_e.next();
    if (a < h)
        flat_row();
    else
        row(a, in_e.x_at(a), out_e.x_at(a));
}

// Styles without attributes only: their rows take their two ends either way round.
template <class Filler>
void small_triangle(const poly_vertex* list, Filler& f) {
    const poly_vertex* const v[3] = {list, list->next, list->next->next};
    const int32_t y0 = v[0]->sy, y1 = v[1]->sy, y2 = v[2]->sy;
    if (y0 == y1 || y1 == y2 || y2 == y0) {
        flat_sided_triangle(v, f);
        return;
    }
    // The middle vertex k; the edge from it (k) and the one into it (k - 1) run the same way.
    const int k = (y0 < y1) == (y1 < y2) ? 1 : (y1 < y2) == (y2 < y0) ? 2 : 0;
    const int into = k == 0 ? 2 : k - 1, along = k == 2 ? 0 : k + 1;
    const small_edge in_e = make_small_edge(v[into], v[k]);
    const small_edge out_e = make_small_edge(v[k], v[along]);
    small_edge long_e = make_small_edge(v[along], v[into]);
    const bool down = v[along]->sy > v[k]->sy;
    // The short edges above and below the middle row; the later one walked keeps that row.
    small_edge upper = down ? in_e : out_e, lower = down ? out_e : in_e;
    const bool upper_keeps = (k != 0) != down;
    const int32_t mid = v[k]->sy;
    const int32_t top = std::min({y0, y1, y2}), bottom = std::max({y0, y1, y2});
    row_min = top;
    row_max = bottom;
    auto row = [&](int32_t y, int32_t a, int32_t b) __attribute__((always_inline)) {
        f.template row<true>(y, row_end{a, {}}, row_end{b, {}});
    };
    // The rows strictly between a and b, the short edge s beside the long one; both are left at
    // row b.
    auto rows_between = [&](small_edge& s, int32_t a, int32_t b) __attribute__((always_inline)) {
        for (int32_t y = a + 1; y < b; y++) {
            s.next();
            long_e.next();
            row(y, s.x(), long_e.x());
        }
        s.next();
        long_e.next();
    };
    row(top, upper.x_at(top), long_e.x_at(top));
    rows_between(upper, top, mid);
    row(mid, upper_keeps ? upper.x_at(mid) : lower.x_at(mid), long_e.x());
    rows_between(lower, mid, bottom);
    row(bottom, lower.x_at(bottom), long_e.x_at(bottom));
}

constexpr int attrs_from(int style) {
    return style == ST_SHADED_DITHER ? ATTR_S : ATTR_U;
}
constexpr int attrs_to(int style) {
    return shaded(style) ? ATTR_S + 1 : textured(style) ? ATTR_V + 1 : attrs_from(style);
}

// The span tables' edge stage for a polygon of Style with the given number of vertices: the
// textured styles' triangles take walk_triangle where it applies (their many small triangles
// pay for the rest of walk_edges' work).
template <int Style, bool Narrow>
ALWAYS_INLINE void walk_polygon(const poly_vertex* list, int32_t vertices) {
    using Attrs = int_attrs<attrs_from(Style), attrs_to(Style)>;
    if constexpr (textured(Style)) {
        if (vertices == 3 && walk_triangle<Attrs, Narrow>(list)) return;
    }
    walk_edges<Attrs, Narrow>(list);
}

// A polygon on one row, as the far side of a low view's ground and objects come, from its
// leftmost vertex to its rightmost: the row the edge stage gives it (every edge is horizontal and
// widens the row), with none of its set-up. Lists of up to PENDING_MAX vertices, whose every edge
// the edge stage keeps. The ends are the shape test's, which has just walked the list.
template <class Filler>
ALWAYS_INLINE void one_row(const poly_vertex* list, const polygon_shape& shape, Filler& f) {
    row_min = row_max = list->sy;
    f.template row<true>(list->sy, row_end{shape.left, {}}, row_end{shape.right, {}});
}

// A shaded polygon on one row, with the ends walk_edges leaves in the span tables: both the first
// vertex's, then each edge's end vertex in turn widening the row as widen_row does (every edge is
// horizontal and the list short enough that the edge stage keeps each one). Held in registers
// and drawn at once, as fill_rows draws the tables' row.
template <int A0, int A1, bool Narrow, class Filler>
ALWAYS_INLINE void one_row_with_attributes(const poly_vertex* list, Filler& f) {
    using Attrs = int_attrs<A0, A1>;
    lanes4 ends[2];
    ends[SIDE_LEFT] = ends[SIDE_RIGHT] = Attrs::end_at(list);
    for (const poly_vertex* a = list; a; a = a->next) {
        const poly_vertex* b = a->next ? a->next : list;
        const int32_t l = static_cast<int32_t>(ends[SIDE_LEFT][0]);
        const int32_t r = static_cast<int32_t>(ends[SIDE_RIGHT][0]);
        if (b->sx > std::max(l, r))
            ends[l > r ? SIDE_LEFT : SIDE_RIGHT] = Attrs::end_at(b);
        else if (b->sx < std::min(l, r))
            ends[r < l ? SIDE_RIGHT : SIDE_LEFT] = Attrs::end_at(b);
    }
    row_end left, right;
    memcpy(&left, &ends[SIDE_LEFT], sizeof left);
    memcpy(&right, &ends[SIDE_RIGHT], sizeof right);
    row_min = row_max = list->sy;
    f.template row<Narrow>(list->sy, left, right);
}

// A sloped edge wider than it is tall.
bool has_flat_edge(const poly_vertex* list) {
    for (const poly_vertex* p = list; p; p = p->next) {
        const poly_vertex* q = p->next ? p->next : list;
        const int32_t dx = q->sx - p->sx, dy = q->sy - p->sy;
        if (dy != 0 && std::abs(dx) > std::abs(dy)) return true;
    }
    return false;
}

// A polygon in one style: in one pass where it can be, else through the span tables. Textured
// polygons with a flat edge are cheaper through the tables, whose edge walk steps no attribute
// by a multiply.
template <int Style, int LogW, bool Wide = false>
void draw(const poly_vertex* list, const fill_args& fa) {
    constexpr int A0 = attrs_from(Style), A1 = attrs_to(Style);
    // In line for the styles without attributes, whose small triangles cost little beside it.
    const polygon_shape shape =
        A0 == A1 ? shape_in_line<A0, A1>(list) : shape_of<A0, A1>(list);
    if (!shape.drawable) return;
    if constexpr (A0 == A1) {
        if (shape.rows == 0 && shape.vertices <= PENDING_MAX) {
            row_filler<Style, LogW, Wide> f(fa);
            one_row(list, shape, f);
            return;
        }
        if (shape.vertices == 3 && shape.narrow && shape.rows < ONE_PASS_ROWS) {
            row_filler<Style, LogW, Wide> f(fa);
            small_triangle(list, f);
            return;
        }
    }
    if constexpr (Style == ST_SHADED_DITHER) {
        // A hundred or so a frame of the cloud sheet's and the terrain's far edge.
        if (shape.rows == 0 && shape.vertices <= PENDING_MAX) {
            row_filler<Style, LogW, Wide> f(fa);
            if (shape.narrow)
                one_row_with_attributes<A0, A1, true>(list, f);
            else
                one_row_with_attributes<A0, A1, false>(list, f);
            return;
        }
    }
    if (shape.narrow && shape.rows >= ONE_PASS_ROWS && !(textured(Style) && has_flat_edge(list))) {
        row_filler<Style, LogW, Wide> f(fa);
        if (one_pass<A0, A1>(list, f)) return;
    }
    if (shape.narrow) {
        walk_polygon<Style, true>(list, shape.vertices);
        fill_rows<Style, LogW, true, false, Wide>(fa);
    } else {
        walk_polygon<Style, false>(list, shape.vertices);
        fill_rows<Style, LogW, false, false, Wide>(fa);
    }
}

#if defined(__x86_64__)
// The whole polygon path compiled for AVX2, so that the span loops take eight lanes with the
// row's set-up and the polygon's constants in the same registers. Every textured style takes it
// where the processor has AVX2.
template <int Style, int LogW>
__attribute__((target("avx2"), flatten)) void draw_wide(const poly_vertex* list,
                                                        const fill_args& fa) {
    draw<Style, LogW, true>(list, fa);
}

// The remap style's polygons with their look-ups 64 at a time.
__attribute__((target(TABLE_LANES_TARGET), flatten)) inline void draw_remap_lanes(
    const poly_vertex* list, const fill_args& fa) {
    draw<ST_REMAP, 0, true>(list, fa);
}
// The shaded dither's polygons whose columns lie in one window from fa.shade's (pattern_window).
__attribute__((target("avx2"), flatten)) inline void draw_shaded_dither_window(
    const poly_vertex* list, const fill_args& fa) {
    draw<ST_SHADED_DITHER, 0, true>(list, fa);
}
__attribute__((target(TABLE_LANES_TARGET), flatten)) inline void fill_disc_remap_lanes(
    const fill_args& fa) {
    fill_rows<ST_REMAP, 0, false, true, true>(fa);
}
#endif

using fill_fn = void (*)(const fill_args&);

// Width codes 0..5 are 16..512 texels, 6..9 are 64.
using draw_fn = void (*)(const poly_vertex*, const fill_args&);
template <int Style>
constexpr draw_fn draws_by_width[10] = {
    draw<Style, 4>, draw<Style, 5>, draw<Style, 6>, draw<Style, 7>, draw<Style, 8>,
    draw<Style, 9>, draw<Style, 6>, draw<Style, 6>, draw<Style, 6>, draw<Style, 6>,
};
#if defined(__x86_64__)
template <int Style>
constexpr draw_fn wide_draws_by_width[10] = {
    draw_wide<Style, 4>, draw_wide<Style, 5>, draw_wide<Style, 6>, draw_wide<Style, 7>,
    draw_wide<Style, 8>, draw_wide<Style, 9>, draw_wide<Style, 6>, draw_wide<Style, 6>,
    draw_wide<Style, 6>, draw_wide<Style, 6>,
};
#endif

// A textured style's polygons by width code, on the AVX2 path where the processor has it.
template <int Style>
void draw_by_code(const poly_vertex* list, const fill_args& fa, int32_t code) {
#if defined(__x86_64__)
    if (wide_pixels) {
        wide_draws_by_width<Style>[code](list, fa);
        return;
    }
#endif
    draws_by_width<Style>[code](list, fa);
}

}  // namespace

// draw_by_code for each textured style, each in a file of its own so that the build compiles
// them side by side: under the sanitizers each takes a minute or more.
template <int Style>
void draw_textured(const poly_vertex* list, const fill_args& fa, int32_t code);
template <>
void draw_textured<ST_TEXTURE>(const poly_vertex* list, const fill_args& fa, int32_t code);
template <>
void draw_textured<ST_TEXTURE_HOLES>(const poly_vertex* list, const fill_args& fa, int32_t code);
template <>
void draw_textured<ST_TEXTURE_FLAT>(const poly_vertex* list, const fill_args& fa, int32_t code);
template <>
void draw_textured<ST_TEXTURE_FLAT_HOLES>(const poly_vertex* list, const fill_args& fa,
                                          int32_t code);
template <>
void draw_textured<ST_TEXTURE_GOURAUD>(const poly_vertex* list, const fill_args& fa, int32_t code);
template <>
void draw_textured<ST_TEXTURE_GOURAUD_HOLES>(const poly_vertex* list, const fill_args& fa,
                                             int32_t code);
template <>
void draw_textured<ST_TEXTURE_TRANSLUCENT>(const poly_vertex* list, const fill_args& fa,
                                           int32_t code);

}  // namespace poly_fill

// Polygon scan conversion: the edge stage fills the span tables, the span stage fills rows.
#include "library/graphics/poly.h"

#include "library/graphics/poly_fill.h"

int32_t poly_count = 0;

namespace poly_fill {
row_end sides[2][POLY_ROWS];
#if defined(__x86_64__)
// BMI1 too: the textured Gouraud pixel pairs extract bit fields.
bool wide_pixels =
    (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi"));
bool table_lanes = (__builtin_cpu_init(),
                    __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi"));
void* (*move_long_row)(void*, const void*, size_t) = table_lanes ? move_byte_lanes : memmove;
#endif
int32_t row_min, row_max;
double persp_rows[2][PERSP_VALUES][POLY_ROWS];
const poly_vertex* pending[PENDING_MAX];
}  // namespace poly_fill

using namespace poly_fill;

namespace {
// The edge stage alone, into the span tables: for the perspective fill and the tests.
bool vertices_on_screen(const poly_vertex* list) {
    return shape_of<0, 0>(list).drawable;
}

template <class Attrs>
bool edges(const poly_vertex* list) {
    if (!vertices_on_screen(list)) return false;
    walk_edges<Attrs>(list);
    return true;
}

using edges_uvs = int_attrs<ATTR_U, ATTR_S + 1>;

fill_args pattern_args(uint32_t pattern) {
    fill_args fa{};
    fa.pattern[0] = static_cast<uint8_t>(pattern);
    fa.pattern[1] = static_cast<uint8_t>(pattern >> 8);
    fa.table = &shade_table[0][0];
    return fa;
}

fill_args colour_args(uint8_t colour) {
    fill_args fa{};
    fa.colour = colour;
    return fa;
}

fill_args table_args(const uint8_t* table) {
    fill_args fa{};
    fa.table = table;
    return fa;
}

// Width codes come from data files whose loaders check them; one that slipped through is fatal
// rather than an index past the dispatch table.
int32_t texture_code(const poly_texture* texture) {
    int32_t code = texture->width_code;
    if (code < 0 || code > 9) FATAL("Bad texture width code %d", __FILE__, __LINE__, code);
    return code;
}

// The arguments are made here, in the one object the fills read: a copy of them was read back
// wider than its fields were written, and each read waited for the stores to retire. Kept beside
// the span tables rather than in this frame: there, some widths' band rows measured a quarter
// slower.
template <int Style>
void textured_poly(const poly_vertex* list, const poly_texture* texture, const uint8_t* table,
                   const uint8_t* table_b = nullptr, int32_t shade = 0) {
    count_polygon();
    if (!texture || !texture->texels || !table) return;
    if (Style == ST_TEXTURE_TRANSLUCENT && !table_b) return;
    static fill_args fa;
    fa = fill_args{};
    fa.table = table;
    fa.table_b = table_b;
    fa.texels = texture->texels;
    fa.texels_size = texture->size;
    fa.shade = static_cast<uint32_t>(shade);
    draw_textured<Style>(list, fa, texture_code(texture));
}

}  // namespace

void poly_flat(poly_vertex* list, uint32_t pattern) {
    count_polygon();
    draw<ST_DITHER, 0>(list, pattern_args(pattern));
}

namespace {
// Every vertex of the list at one shade: then every pixel's shade is that one (the steps of
// equal ends are 0), so the shaded dither is the flat dither of its two bytes at that column.
bool one_shade(const poly_vertex* list) {
    int count = 0;
    for (const poly_vertex* p = list; p; p = p->next)
        if (p->shade != list->shade || ++count > POLY_MAX_VERTICES) return false;
    return list != nullptr;
}

#if defined(__x86_64__)
// The first column of a window of SHADE_WINDOW that holds every vertex's column, or -1.
int32_t shade_window_of(const poly_vertex* list) {
    uint32_t lo = 255, hi = 0;
    for (const poly_vertex* p = list; p; p = p->next) {
        const uint32_t c = shade_column(static_cast<uint32_t>(p->shade));
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    if (hi - lo >= SHADE_WINDOW) return -1;
    return static_cast<int32_t>(std::min(lo, 256 - SHADE_WINDOW));
}
#endif
}  // namespace

void poly_gouraud(poly_vertex* list, uint32_t pattern) {
    count_polygon();
    // Most of the cloud sheet's and the far terrain's polygons: the flat fill costs far less.
    if (one_shade(list)) {
        const uint32_t column = shade_column(static_cast<uint32_t>(list->shade));
        const uint32_t flat = shade_table[pattern & 255][column] |
                              static_cast<uint32_t>(shade_table[(pattern >> 8) & 255][column]) << 8;
        draw<ST_DITHER, 0>(list, pattern_args(flat));
        return;
    }
#if defined(__x86_64__)
    // Nearly all of the cloud sheet's shaded polygons: their rows a byte shuffle a pixel.
    if (wide_pixels) {
        if (const int32_t first = shade_window_of(list); first >= 0) {
            fill_args fa = pattern_args(pattern);
            fa.shade = static_cast<uint32_t>(first) << POLY_SHADE_SHIFT;
            draw_shaded_dither_window(list, fa);
            return;
        }
    }
#endif
    draw<ST_SHADED_DITHER, 0>(list, pattern_args(pattern));
}

void poly_stipple_50(poly_vertex* list, uint8_t colour) {
    count_polygon();
    draw<ST_CHECKER, 0>(list, colour_args(colour));
}

void poly_stipple_mesh(poly_vertex* list, uint8_t colour) {
    count_polygon();
    draw<ST_MESH, 0>(list, colour_args(colour));
}

void poly_stipple_25(poly_vertex* list, uint8_t colour) {
    count_polygon();
    draw<ST_QUARTER, 0>(list, colour_args(colour));
}

void poly_translucent(poly_vertex* list, const uint8_t* remap) {
    count_polygon();
    if (!remap) return;
#if defined(__x86_64__)
    if (table_lanes) {
        draw_remap_lanes(list, table_args(remap));
        return;
    }
#endif
    draw<ST_REMAP, 0>(list, table_args(remap));
}

void poly_smear(poly_vertex* list) {
    count_polygon();
    draw<ST_SMEAR, 0>(list, fill_args{});
}

void poly_textured(poly_vertex* list, const poly_texture* texture) {
    textured_poly<ST_TEXTURE>(list, texture, &shade_table[0][0]);
}

void poly_textured_raw(poly_vertex* list, const poly_texture* texture) {
    textured_poly<ST_TEXTURE_HOLES>(list, texture, &shade_table[0][0]);
}

void poly_textured_flat(poly_vertex* list, const poly_texture* texture, int32_t shade) {
    textured_poly<ST_TEXTURE_FLAT>(list, texture, &shade_table[0][0], nullptr, shade);
}

void poly_textured_transparent(poly_vertex* list, const poly_texture* texture, int32_t shade) {
    textured_poly<ST_TEXTURE_FLAT_HOLES>(list, texture, &shade_table[0][0], nullptr, shade);
}

namespace {
// The brightness table of the width codes that have one, else the shade table.
const uint8_t* gouraud_table(const poly_texture* texture) {
    const int32_t code = texture ? texture_code(texture) : 0;
    return code >= 6 ? &colour_bright_tables[code - 6][0][0] : &shade_table[0][0];
}
}  // namespace

void poly_textured_gouraud(poly_vertex* list, const poly_texture* texture) {
    textured_poly<ST_TEXTURE_GOURAUD>(list, texture, gouraud_table(texture));
}

void poly_textured_gouraud_transparent(poly_vertex* list, const poly_texture* texture) {
    textured_poly<ST_TEXTURE_GOURAUD_HOLES>(list, texture, gouraud_table(texture));
}

void poly_textured_translucent(poly_vertex* list, const poly_texture* texture,
                               const uint8_t* table_a, const uint8_t* table_b) {
    textured_poly<ST_TEXTURE_TRANSLUCENT>(list, texture, table_a, table_b);
}

// ---- perspective ----

int persp_edges(poly_vertex* list) {
    int count = 0;
    for (const poly_vertex* p = list; p && count <= POLY_MAX_VERTICES; p = p->next, count++) {
        if (p->y <= 0) {
            assert(!"perspective vertex at or behind the eye");
            return 0;
        }
    }
    return edges<persp_attrs>(list) ? 1 : 0;
}

namespace {

// A texture point (u, v, shade) from its perspective values: one division, and each value held
// inside int32 whatever the depth did to it.
struct persp_point {
    int32_t u, v, s;
};

// Rounded half away from zero, or truncated. Inside int32 the fraction v - trunc(v) is exact, so
// the comparison with a half gives round's answer without its library call.
ALWAYS_INLINE int32_t persp_int(double v, bool round) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    int32_t i = static_cast<int32_t>(v);
    if (round) {
        const double f = v - static_cast<double>(i);
        i += (f >= 0.5) - (f <= -0.5);
    }
    return i;
}

ALWAYS_INLINE persp_point persp_at(const double* val, bool round) {
    double inv = 1.0 / val[PQ];
    return {persp_int(val[PU] * inv, round), persp_int(val[PV] * inv, round),
            persp_int(val[PS] * inv, round)};
}

inline uint8_t persp_texel(const uint8_t* tex, const uint8_t* shade, int32_t u, int32_t v,
                           int32_t s) {
    uint32_t at = ((static_cast<uint32_t>(v) >> 16) << 6) + (static_cast<uint32_t>(u) >> 16);
    return shade[(uint32_t(tex[at]) << 8) | shade_column(static_cast<uint32_t>(s))];
}

// (b - a) / 16 truncated.
inline uint32_t block_step(int32_t a, int32_t b) {
    return static_cast<uint32_t>(static_cast<int32_t>((int64_t(b) - a) / 16));
}

// count pixels (one or more) from p by the given steps: the affine textured Gouraud span's
// pixels, whose texel address and column are the same sums.
template <bool Wide>
ALWAYS_INLINE void persp_run(uint8_t* d, int32_t count, const uint8_t* tex, const uint8_t* shade,
                             persp_point p, uint32_t du, uint32_t dv, uint32_t ds) {
    texture_span<ST_TEXTURE_GOURAUD, 6, false, Wide>(
        d, count, static_cast<uint32_t>(p.u), static_cast<uint32_t>(p.v),
        static_cast<uint32_t>(p.s), du, dv, ds, tex, shade, nullptr, 0);
}

// A batch's correction points: each block's end one step of 16 pixels on from the last.
constexpr int PERSP_BATCH = 32;

inline void persp_ends(double* val, const double* inc, persp_point* ends, int blocks) {
    for (int k = 0; k < blocks; k++) {
        for (int i = 0; i < PERSP_VALUES; i++) val[i] += inc[i];
        ends[k] = persp_at(val, true);
    }
}

// The 16 pixels of each block between its two ends.
template <bool Wide>
ALWAYS_INLINE void persp_blocks(uint8_t* d, const persp_point* ends, int blocks, persp_point p0,
                                const uint8_t* tex, const uint8_t* shade) {
    for (int k = 0; k < blocks; k++, d += 16) {
        const persp_point p1 = ends[k];
        // Truncating steps keep every pixel of the block between its two ends, so the texture
        // is never read outside the corners' coordinates.
        persp_run<Wide>(d, 16, tex, shade, p0, block_step(p0.u, p1.u), block_step(p0.v, p1.v),
                        block_step(p0.s, p1.s));
        p0 = p1;
    }
}

#if defined(__x86_64__)
// Eight pixels' texel addresses shifted a byte up over their shade columns.
__attribute__((target("avx2"))) ALWAYS_INLINE __m256i persp_words(__m256i u, __m256i v, __m256i s) {
    const __m256i at =
        _mm256_add_epi32(_mm256_slli_epi32(_mm256_srli_epi32(v, 16), 6), _mm256_srli_epi32(u, 16));
    return _mm256_or_si256(_mm256_slli_epi32(at, 8),
                           _mm256_and_si256(_mm256_srli_epi32(s, POLY_SHADE_SHIFT),
                                            _mm256_set1_epi32(0xff)));
}

// Lanes of pixels 0..7 from a by step, and of pixels 8..15 into second.
__attribute__((target("avx2"))) ALWAYS_INLINE __m256i persp_lanes(const int32_t* a,
                                                                  const int32_t* step,
                                                                  __m256i* second) {
    const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i by = _mm256_set1_epi32(*step);
    const __m256i first = _mm256_add_epi32(_mm256_set1_epi32(*a), _mm256_mullo_epi32(ramp, by));
    *second = _mm256_add_epi32(first, _mm256_slli_epi32(by, 3));
    return first;
}

// persp_ends and persp_blocks for a batch: the values four at a time, the pixels from the affine
// textured Gouraud span's packed lanes (texel address above the shade column). A point comes
// from the same sums, division and products as persp_at, with persp_int's rounding and limits
// lane by lane (NaN to the lower one), so that each lane holds the very int32 it converts to;
// block_step's quotient is then exact in doubles, from the difference of two int32.
// The points, then every block's words, then the pixels: each stage at its own pace, and the
// words stored before the pixels read them back one at a time, cheaper than taking them out of
// the vectors. p0 comes back as the batch's last point.
__attribute__((target("avx2"))) void persp_batch_wide(uint8_t* d, double* val, const double* inc,
                                                      int blocks, persp_point* p0,
                                                      const uint8_t* tex, const uint8_t* shade) {
    __m256d q = _mm256_loadu_pd(val);
    const __m256d step = _mm256_loadu_pd(inc);
    const __m256d highest = _mm256_set1_pd(2147483647.0), lowest = _mm256_set1_pd(-2147483648.0);
    const __m256d half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0);
    const __m256d sixteenth = _mm256_set1_pd(0.0625);
    // Lanes PQ .. PS: the points' lane PQ is left over.
    alignas(16) int32_t points[PERSP_BATCH + 1][4], steps[PERSP_BATCH][4];
    __m256d last = _mm256_setr_pd(0, p0->u, p0->v, p0->s);
    _mm_store_si128(reinterpret_cast<__m128i*>(points[0]), _mm256_cvttpd_epi32(last));
    for (int k = 0; k < blocks; k++) {
        q = _mm256_add_pd(q, step);
        const __m256d v = _mm256_mul_pd(q, _mm256_set1_pd(1.0 / _mm256_cvtsd_f64(q)));
        const __m256d whole = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d f = _mm256_sub_pd(v, whole);
        __m256d r = _mm256_add_pd(whole, _mm256_and_pd(_mm256_cmp_pd(f, half, _CMP_GE_OQ), one));
        r = _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(f, -half, _CMP_LE_OQ), one));
        r = _mm256_blendv_pd(highest, r, _mm256_cmp_pd(v, highest, _CMP_LT_OQ));
        r = _mm256_blendv_pd(lowest, r, _mm256_cmp_pd(v, lowest, _CMP_GT_OQ));
        _mm_store_si128(reinterpret_cast<__m128i*>(points[k + 1]), _mm256_cvttpd_epi32(r));
        _mm_store_si128(reinterpret_cast<__m128i*>(steps[k]),
                        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(r, last), sixteenth)));
        last = r;
    }
    _mm256_storeu_pd(val, q);
    *p0 = {points[blocks][PU], points[blocks][PV], points[blocks][PS]};
    alignas(32) uint32_t words[PERSP_BATCH][16];
    for (int k = 0; k < blocks; k++) {
        __m256i u1, v1, s1;
        const __m256i u0 = persp_lanes(&points[k][PU], &steps[k][PU], &u1),
                      v0 = persp_lanes(&points[k][PV], &steps[k][PV], &v1),
                      s0 = persp_lanes(&points[k][PS], &steps[k][PS], &s1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(words[k]), persp_words(u0, v0, s0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(words[k] + 8), persp_words(u1, v1, s1));
    }
    // Read from memory, not taken out of the registers they were made in.
    asm("" : "+m"(words));
    for (int k = 0; k < blocks; k++, d += 16) {
#pragma GCC unroll 16
        for (int p = 0; p < 16; p++)
            gouraud_pixel_packed<ST_TEXTURE_GOURAUD>(d + p, words[k][p], tex, shade, 0);
    }
}
#endif

template <bool Wide>
ALWAYS_INLINE void persp_rows_of(const uint8_t* tex) {
    const uint8_t* shade = &shade_table[0][0];
    for (int32_t y = row_min; y <= row_max; y++) {
        int sl = SIDE_LEFT, sr = SIDE_RIGHT;
        int32_t l = sides[sl][y].x, r = sides[sr][y].x;
        if (r < l) {
            std::swap(l, r);
            std::swap(sl, sr);
        }
        uint8_t* row = scr.rows[y];
        double val[PERSP_VALUES], right[PERSP_VALUES];
        for (int i = 0; i < PERSP_VALUES; i++) {
            val[i] = persp_rows[sl][i][y];
            right[i] = persp_rows[sr][i][y];
        }
        int32_t n = r - l + 1;
        if (n == 1) {
            persp_point p = persp_at(val, false);
            row[l] = persp_texel(tex, shade, p.u, p.v, p.s);
            continue;
        }
        int32_t x = l, left_over = n;
        persp_point p0 = persp_at(val, true);
        if (n > 16) {
            // Steps of 16 pixels out of the span's n - 1, so that every correction point falls
            // on the pixel it is drawn at and the last pixel gets the right end's values. A
            // block whose end would lie past the last pixel is left to the final run: out there
            // 1/depth may pass zero and the coordinates leave the texture.
            double inc[PERSP_VALUES];
            for (int i = 0; i < PERSP_VALUES; i++) inc[i] = (right[i] - val[i]) * 16 / (n - 1);
            // The blocks' ends first, a batch at a time, then their pixels: the divisions then
            // overlap each other instead of each waiting for the block before it.
            persp_point ends[PERSP_BATCH];
            while (left_over > 16) {
                const int blocks = std::min(PERSP_BATCH, (left_over - 1) / 16);
#if defined(__x86_64__)
                if constexpr (Wide) {
                    persp_batch_wide(row + x, val, inc, blocks, &p0, tex, shade);
                } else
#endif
                {
                    persp_ends(val, inc, ends, blocks);
                    persp_blocks<Wide>(row + x, ends, blocks, p0, tex, shade);
                    p0 = ends[blocks - 1];
                }
                left_over -= 16 * blocks;
                x += 16 * blocks;
            }
        }
        if (left_over > 0) {
            persp_point p1 = persp_at(right, true);
            // The run reaches the span's right end on its last pixel, as the affine fill does.
            int32_t steps = left_over > 1 ? left_over - 1 : 1;
            persp_run<Wide>(row + x, left_over, tex, shade, p0, span_step(p0.u, p1.u, steps),
                            span_step(p0.v, p1.v, steps), span_step(p0.s, p1.s, steps));
        }
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void persp_rows_wide(const uint8_t* tex) {
    persp_rows_of<true>(tex);
}
#endif

}  // namespace

void persp_spans(const poly_texture* texture) {
    if (!texture || !texture->texels) return;
#if defined(__x86_64__)
    if (wide_pixels) {
        persp_rows_wide(texture->texels);
        return;
    }
#endif
    persp_rows_of<false>(texture->texels);
}

void poly_textured_perspective(poly_vertex* list, const poly_texture* texture) {
    count_polygon();
    if (persp_edges(list)) persp_spans(texture);
}

// ---- discs ----

int gfx_disc_edges(int32_t radius, int32_t cx, int32_t cy) {
    int32_t b[4];
    gfx_clip_bounds(b);
    b[3] = std::min(b[3], drawable_rows() - 1);
    if (radius <= 0 || b[0] > b[2] || b[1] > b[3]) return 0;
    int64_t r = radius, x0 = cx, y0 = cy;
    if (x0 + r < b[0] || x0 - r > b[2] || y0 + r < b[1] || y0 - r > b[3]) return 0;
    row_min = static_cast<int32_t>(std::max<int64_t>(y0 - r, b[1]));
    row_max = static_cast<int32_t>(std::min<int64_t>(y0 + r, b[3]));
    for (int32_t y = row_min; y <= row_max; y++) {
        sides[SIDE_LEFT][y].x = 1;
        sides[SIDE_RIGHT][y].x = 0;
    }
    auto span = [&](int64_t row, int64_t xl, int64_t xr) {
        if (row < row_min || row > row_max) return;
        xl = std::max<int64_t>(xl, b[0]);
        xr = std::min<int64_t>(xr, b[2]);
        if (xl > xr) {
            xl = 1;
            xr = 0;
        }
        sides[SIDE_LEFT][row].x = static_cast<int32_t>(xl);
        sides[SIDE_RIGHT][row].x = static_cast<int32_t>(xr);
    };
    if (r > DISC_STEPPED_MAX) {
        // The stepped circle would take r steps for a few hundred rows: each row directly.
        for (int32_t row = row_min; row <= row_max; row++) {
            int64_t dy = row - y0;
            int64_t half = isqrt64(static_cast<uint64_t>(r * r - dy * dy));
            span(row, x0 - half, x0 + half);
        }
        return 1;
    }
    int64_t x = 0, y = r, d = 3 - 2 * r;
    while (x <= y) {
        span(y0 + x, x0 - y, x0 + y);
        span(y0 - x, x0 - y, x0 + y);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            span(y0 + y, x0 - x, x0 + x);
            span(y0 - y, x0 - x, x0 + x);
            d += 4 * (x - y) + 10;
            y -= 1;
        }
        x += 1;
    }
    return 1;
}

namespace {
void disc_fill(const int32_t radius, int32_t cx, int32_t cy, fill_fn fill, fill_args fa) {
    if (!screen_ready() || !gfx_disc_edges(radius, cx, cy)) return;
    fill(fa);
}
}  // namespace

void disc_fill_flat(uint32_t pattern, int32_t radius, int32_t cx, int32_t cy) {
    disc_fill(radius, cx, cy, fill_disc_rows<ST_DITHER>, pattern_args(pattern));
}

void disc_fill_checker(uint8_t colour, int32_t radius, int32_t cx, int32_t cy) {
    disc_fill(radius, cx, cy, fill_disc_rows<ST_CHECKER>, colour_args(colour));
}

void disc_fill_quarter(uint8_t colour, int32_t radius, int32_t cx, int32_t cy) {
    disc_fill(radius, cx, cy, fill_disc_rows<ST_QUARTER>, colour_args(colour));
}

void disc_fill_remap(const uint8_t* remap, int32_t radius, int32_t cx, int32_t cy) {
    if (!remap) return;
#if defined(__x86_64__)
    if (table_lanes) {
        disc_fill(radius, cx, cy, fill_disc_remap_lanes, table_args(remap));
        return;
    }
#endif
    disc_fill(radius, cx, cy, fill_disc_rows<ST_REMAP>, table_args(remap));
}

// ---- queries ----

int point_in_polygon(const poly_vertex* list, int32_t x, int32_t y) {
    if (!list) return 0;
    int count = 0;
    for (const poly_vertex* a = list; a; a = a->next) {
        if (++count > POLY_MAX_VERTICES) return 0;
        const poly_vertex* b = a->next ? a->next : list;
        // Exact: 32-bit world coordinates can push the products past 64 bits.
        __int128 side = static_cast<__int128>(int64_t(b->x) - x) * (int64_t(a->y) - b->y) -
                        static_cast<__int128>(int64_t(a->x) - b->x) * (int64_t(b->y) - y);
        if (side < 0) return 0;
    }
    return 1;
}

int poly_edges(const poly_vertex* list) {
    return edges<edges_uvs>(list) ? 1 : 0;
}

void poly_span_range(int32_t* ymin, int32_t* ymax) {
    *ymin = row_min;
    *ymax = row_max;
}

poly_row poly_span_row(int32_t y) {
    poly_row r{};
    if (y < 0 || y >= POLY_ROWS) return r;
    const row_end& ls = sides[SIDE_LEFT][y];
    const row_end& rs = sides[SIDE_RIGHT][y];
    r.left_x = ls.x;
    r.right_x = rs.x;
    r.left_u = ls.a[ATTR_U];
    r.left_v = ls.a[ATTR_V];
    r.left_shade = ls.a[ATTR_S];
    r.right_u = rs.a[ATTR_U];
    r.right_v = rs.a[ATTR_V];
    r.right_shade = rs.a[ATTR_S];
    return r;
}

void poly_portable_pixels(bool on) {
#if defined(__x86_64__)
    static const bool has_avx2 = wide_pixels, has_lanes = table_lanes;
    wide_pixels = has_avx2 && !on;
    table_lanes = has_lanes && !on;
    move_long_row = table_lanes ? move_byte_lanes : memmove;
#else
    (void)on;
#endif
}

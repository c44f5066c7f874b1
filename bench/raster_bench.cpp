// The rasterizer's hot path: fill rate per span style and texture width at several span
// lengths (per-span against per-pixel cost), triangles per second by size for the affine, the
// perspective and the flat fill, and one synthetic 640 x 480 frame of textured Gouraud triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/poly.h"
#include "library/graphics/screen.h"

namespace {

// Times the library's polygon fillers, with hand-written scanline loops beside most of the fills
// for comparison. The static initialiser at the end walks the style list and registers each
// benchmark by name, bound to fill_rate, triangles or frame_of_triangles. These three share one
// screen, texture and set of tables, built on the first call to setup(). For a rectangle,
// fill_rate calls the style's draw function, then hands the same four corners to a template loop
// chosen by style and texture width code. The two sides are clocked separately, and only the
// library's time is reported as the iteration time.
constexpr int WIDTH = 640, HEIGHT = 480;

// The frame is a member initialised before the constructor body, because the body passes its
// address to screen_create_on. Neither vector may be resized afterwards, since the screen, the
// textures and the baseline loops are all given raw pointers into them.
struct raster_setup {
    std::vector<uint8_t> frame = std::vector<uint8_t>(WIDTH * HEIGHT, 7);
    std::vector<uint8_t> texels = std::vector<uint8_t>(512 * 64);
    uint8_t remap[256];
    raster_setup() {
        screen_reset_for_tests();
        screen_select(screen_create_on(WIDTH, HEIGHT, 0, frame.data()));
        // The remainder is taken before the 1 is added, so texels run from 1 to 251: index 36
        // gives 252 % 251 + 1 = 2. No texel is 0, 0xfd or 0xfe, so the baseline's hole loops write
        // every pixel and its translucent loop takes the opaque branch each time.
        for (size_t i = 0; i < texels.size(); i++)
            texels[i] = static_cast<uint8_t>(1 + i * 7 % 251);
        // Mapping twice gives back the first value (7 to 248 to 7), so repeated fills keep
        // changing the frame instead of settling on one colour.
        for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(255 - i);
        // The row is the colour and the column the shade, the layout the baseline indexes as
        // (colour << 8) | shade. Colour 4 at shade 128 gives 512 >> 8 = 2.
        for (int c = 0; c < 256; c++) {
            for (int k = 0; k < 256; k++) {
                shade_table[c][k] = static_cast<uint8_t>((c * k) >> 8);
                for (auto& t : colour_bright_tables) t[c][k] = static_cast<uint8_t>(c ^ k);
            }
        }
    }
};

// Built on first use, so registering the benchmarks does not touch the screen; the style lambdas
// reach it only when they draw.
raster_setup& setup() {
    static raster_setup s;
    return s;
}

// The order matters: plain_spans reads a texel for every kind from PLAIN_TEXTURE on, so an
// untextured kind has to stand before it and a textured one after it. A new kind also needs a case
// in plain_for, or it runs with no baseline.
enum plain_kind {
    PLAIN_NONE,
    PLAIN_DITHER,
    PLAIN_SHADED_DITHER,
    PLAIN_CHECKER,
    PLAIN_MESH,
    PLAIN_QUARTER,
    PLAIN_REMAP,
    PLAIN_SMEAR,
    PLAIN_TEXTURE,
    PLAIN_TEXTURE_HOLES,
    PLAIN_TEXTURE_SHADE,
    PLAIN_TEXTURE_SHADE_HOLES,
    PLAIN_TEXTURE_GOURAUD,
    PLAIN_TEXTURE_GOURAUD_HOLES,
    PLAIN_TEXTURE_TRANSLUCENT,
};

// The textured flag decides which width codes are registered and whether the name carries a width;
// untextured draw functions ignore their texture argument.
struct style {
    const char* name;
    bool textured;
    int plain;  // the baseline loop of the same work
    std::function<void(poly_vertex*, const poly_texture*)> draw;
};

// The list is static because each registered benchmark keeps a pointer to its element. It is built
// on the first call, which the initialiser of `registered` makes, so it cannot be used before it
// exists.
const std::vector<style>& styles() {
    static const std::vector<style> list = {
        {"dither", false, PLAIN_DITHER,
         [](poly_vertex* p, const poly_texture*) { poly_flat(p, 0x04030403u); }},
        {"shaded_dither", false, PLAIN_SHADED_DITHER,
         [](poly_vertex* p, const poly_texture*) { poly_gouraud(p, 0x04030403u); }},
        {"checker", false, PLAIN_CHECKER,
         [](poly_vertex* p, const poly_texture*) { poly_stipple_50(p, 9); }},
        {"mesh", false, PLAIN_MESH,
         [](poly_vertex* p, const poly_texture*) { poly_stipple_mesh(p, 9); }},
        {"quarter", false, PLAIN_QUARTER,
         [](poly_vertex* p, const poly_texture*) { poly_stipple_25(p, 9); }},
        {"remap", false, PLAIN_REMAP,
         [](poly_vertex* p, const poly_texture*) { poly_translucent(p, setup().remap); }},
        {"smear", false, PLAIN_SMEAR, [](poly_vertex* p, const poly_texture*) { poly_smear(p); }},
        {"texture", true, PLAIN_TEXTURE,
         [](poly_vertex* p, const poly_texture* t) { poly_textured(p, t); }},
        {"texture_holes", true, PLAIN_TEXTURE_HOLES,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_raw(p, t); }},
        {"texture_shade", true, PLAIN_TEXTURE_SHADE,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_flat(p, t, 0x40000000); }},
        {"texture_shade_holes", true, PLAIN_TEXTURE_SHADE_HOLES,
         [](poly_vertex* p, const poly_texture* t) {
             // The shade has to match one_shade in plain_spans, or the two sides would look up
             // different table columns.
             poly_textured_transparent(p, t, 0x40000000);
         }},
        {"texture_gouraud", true, PLAIN_TEXTURE_GOURAUD,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_gouraud(p, t); }},
        {"texture_gouraud_holes", true, PLAIN_TEXTURE_GOURAUD_HOLES,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_gouraud_transparent(p, t); }},
        {"texture_translucent", true, PLAIN_TEXTURE_TRANSLUCENT,
         [](poly_vertex* p, const poly_texture* t) {
             // Both table arguments are the same remap, which is why the baseline treats texels
             // 0xfd and 0xfe alike.
             poly_textured_translucent(p, t, setup().remap, setup().remap);
         }},
        {"perspective", true, PLAIN_NONE,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_perspective(p, t); }},
    };
    return list;
}

// Depth goes into the y field, while the screen row goes into sy. The rest is zeroed, so next is
// null until the caller links the vertices.
poly_vertex vertex(int32_t x, int32_t y, int32_t u, int32_t v, int32_t shade, int32_t depth) {
    poly_vertex p{};
    p.sx = x;
    p.sy = y;
    p.u = u;
    p.v = v;
    p.shade = shade;
    p.y = depth;
    return p;
}

// A rectangle of `length` pixels by ROWS rows: items are pixels, so the rate is pixels a second.
constexpr int ROWS = 200;

// The baseline: the same rectangle drawn from its four corners by a plain 16.16 scanline loop.
// Both sides step down their edges in 16.16 (x, u, v and shade), each span divides for its
// steps, and every pixel does the style's look-ups with nothing else.
struct plain_quad {
    const poly_vertex* corners;  // top left, top right, bottom right, bottom left
    const uint8_t* texels;
    const uint8_t* table;  // shade or brightness table
    const uint8_t* remap;
};

// Holds one edge's values at the current row and their change per row; rows must not be 0.
// Divisions truncate toward zero, so an edge can end slightly short of its corner: v from 0 to 63
// << 16 over 199 rows steps by 20747 and ends at 4128653, 115 below 4128768.
struct plain_edge {
    int32_t x, u, v, s, dx, du, dv, ds;
    plain_edge(const poly_vertex& a, const poly_vertex& b, int32_t rows)
        : x(a.sx << 16),
          u(a.u),
          v(a.v),
          s(a.shade),
          dx(((b.sx - a.sx) << 16) / rows),
          du((b.u - a.u) / rows),
          dv((b.v - a.v) / rows),
          ds((b.shade - a.shade) / rows) {}
    void step() {
        x += dx;
        u += du;
        v += dv;
        s += ds;
    }
};

// Kind and LogW are template arguments, so the style choice and the texture row shift are settled
// at compile time and the pixel loop carries no test for them. The corners must come in
// plain_quad's order, with both top corners on one row and both bottom corners on another.
template <int Kind, int LogW>
void plain_spans(const plain_quad& q) {
    uint8_t* const* rows = scr.rows;
    const uint8_t* tex = q.texels;
    const uint8_t* table = q.table;
    const uint8_t* remap = q.remap;
    const uint8_t pat[2] = {0x03, 0x04};
    // Works out to 128, the middle of the 256 shades, and is constant over the whole rectangle.
    const uint32_t one_shade = (0x40000000u >> 23) & 0xff;
    // Rotated right one bit a row, this yields 0, 0, 1, 1 and repeats, so two rows shift one way
    // and the next two the other.
    uint8_t smear = 0xcc;
    const poly_vertex* c = q.corners;
    // The height counts steps between rows, one less than the rows drawn. The floor of 1 keeps
    // plain_edge from dividing by zero on a rectangle one row high.
    const int32_t y0 = c[0].sy, y1 = c[3].sy, height = std::max(y1 - y0, 1);
    plain_edge le(c[0], c[3], height), re(c[1], c[2], height);
    // Stepping the edges in the loop header means the smear branch's continue still advances them.
    // The bottom row is included.
    for (int32_t y = y0; y <= y1; y++, le.step(), re.step()) {
        uint8_t* row = rows[y];
        // n counts the steps from the first pixel to the last, so a span has n + 1 pixels. A
        // one-pixel span has n = 0 and keeps zero steps, as there is nothing to divide by. With
        // four pixels and a 64-texel width, du is (63 << 16) / 3, exactly 21 texels, and u visits
        // 0, 21, 42 and 63.
        const int32_t l = le.x >> 16, r = re.x >> 16, n = r - l;
        int32_t du = 0, dv = 0, ds = 0;
        if (n) {
            du = (re.u - le.u) / n;
            dv = (re.v - le.v) / n;
            ds = (re.s - le.s) / n;
        }
        const int32_t lu = le.u, lv = le.v, ls = le.s;
        // Unsigned because the step after the last pixel can pass the signed range: four pixels of
        // shade up to 0x7fffffff step by 715827882, and one more step from 2147483646 would
        // overflow an int32_t.
        uint32_t u = static_cast<uint32_t>(lu), v = static_cast<uint32_t>(lv),
                 s = static_cast<uint32_t>(ls);
        if constexpr (Kind == PLAIN_SMEAR) {
            uint8_t out = smear & 1;
            smear = static_cast<uint8_t>((smear >> 1) | (out << 7));
            // Each direction reads a neighbour that has not been written yet, so the span moves by
            // one pixel instead of spreading a single colour along the row. The end pixel keeps
            // its value, and a one-pixel span changes nothing.
            if (out == 0) {
                for (int32_t x = l; x < r; x++) row[x] = row[x + 1];
            } else {
                for (int32_t x = r; x > l; x--) row[x] = row[x - 1];
            }
            continue;
        }
        for (int32_t x = l; x <= r; x++) {
            [[maybe_unused]] uint8_t t = 0;
            // Whole texels sit above bit 16. At LogW 6, row 2 and column 5 give 2 * 64 + 5 = 133.
            // At LogW 9 the furthest corner, row 63 and column 511, is 32767, the last byte of the
            // texture.
            if constexpr (Kind >= PLAIN_TEXTURE) t = tex[((v >> 16) << LogW) + (u >> 16)];
            if constexpr (Kind == PLAIN_DITHER) {
                row[x] = pat[(x + y) & 1];
            } else if constexpr (Kind == PLAIN_SHADED_DITHER) {
                // Shifting by 23 turns a shade of 0 to 0x7fffffff into a column of 0 to 255. Here
                // the dither picks the table row and the shade the column.
                row[x] = table[(uint32_t(pat[(x + y) & 1]) << 8) | ((s >> 23) & 0xff)];
            } else if constexpr (Kind == PLAIN_CHECKER) {
                if (!((x + y) & 1)) row[x] = 9;
            } else if constexpr (Kind == PLAIN_MESH) {
                // One pixel in four, taken as every second pixel of the even rows; odd rows stay
                // untouched.
                if (!(x & 1) && !(y & 1)) row[x] = 9;
            } else if constexpr (Kind == PLAIN_QUARTER) {
                // Also one pixel in four, but spread over every row: columns 0, 4, 8 on even rows
                // and 2, 6, 10 on odd ones.
                if ((x & 3) == 2 * (y & 1)) row[x] = 9;
            } else if constexpr (Kind == PLAIN_REMAP) {
                row[x] = remap[row[x]];
            } else if constexpr (Kind == PLAIN_TEXTURE) {
                row[x] = t;
            } else if constexpr (Kind == PLAIN_TEXTURE_HOLES) {
                if (t) row[x] = t;
            } else if constexpr (Kind == PLAIN_TEXTURE_SHADE) {
                row[x] = table[(uint32_t(t) << 8) | one_shade];
            } else if constexpr (Kind == PLAIN_TEXTURE_SHADE_HOLES) {
                if (t) row[x] = table[(uint32_t(t) << 8) | one_shade];
            } else if constexpr (Kind == PLAIN_TEXTURE_GOURAUD) {
                row[x] = table[(uint32_t(t) << 8) | ((s >> 23) & 0xff)];
            } else if constexpr (Kind == PLAIN_TEXTURE_GOURAUD_HOLES) {
                if (t) row[x] = table[(uint32_t(t) << 8) | ((s >> 23) & 0xff)];
            } else if constexpr (Kind == PLAIN_TEXTURE_TRANSLUCENT) {
                // Texels below 0xfd are opaque, 0xfd and 0xfe remap what is already in the frame,
                // and 0xff leaves the pixel as it is.
                if (t < 0xfd)
                    row[x] = t;
                else if (t == 0xfe)
                    row[x] = remap[row[x]];
                else if (t == 0xfd)
                    row[x] = remap[row[x]];
            }
            u += static_cast<uint32_t>(du);
            v += static_cast<uint32_t>(dv);
            s += static_cast<uint32_t>(ds);
        }
    }
}

using plain_fn = void (*)(const plain_quad&);

template <int Kind>
plain_fn plain_by_width(int code) {
    // Codes 0 to 5 select texture rows of 16 to 512 texels, each twice the one before.
    static constexpr plain_fn fns[6] = {plain_spans<Kind, 4>, plain_spans<Kind, 5>,
                                        plain_spans<Kind, 6>, plain_spans<Kind, 7>,
                                        plain_spans<Kind, 8>, plain_spans<Kind, 9>};
    // Codes from 6 up share the 64-texel loop; fill_rate gives them a different table instead. A
    // code must not be negative.
    return fns[code < 6 ? code : 2];
}

// Turns the run-time kind into a template argument. PLAIN_NONE ends in the default, and the null
// it returns makes fill_rate leave out the baseline and its counter.
plain_fn plain_for(int kind, int code) {
    switch (kind) {
        case PLAIN_DITHER:
            return plain_by_width<PLAIN_DITHER>(code);
        case PLAIN_SHADED_DITHER:
            return plain_by_width<PLAIN_SHADED_DITHER>(code);
        case PLAIN_CHECKER:
            return plain_by_width<PLAIN_CHECKER>(code);
        case PLAIN_MESH:
            return plain_by_width<PLAIN_MESH>(code);
        case PLAIN_QUARTER:
            return plain_by_width<PLAIN_QUARTER>(code);
        case PLAIN_REMAP:
            return plain_by_width<PLAIN_REMAP>(code);
        case PLAIN_SMEAR:
            return plain_by_width<PLAIN_SMEAR>(code);
        case PLAIN_TEXTURE:
            return plain_by_width<PLAIN_TEXTURE>(code);
        case PLAIN_TEXTURE_HOLES:
            return plain_by_width<PLAIN_TEXTURE_HOLES>(code);
        case PLAIN_TEXTURE_SHADE:
            return plain_by_width<PLAIN_TEXTURE_SHADE>(code);
        case PLAIN_TEXTURE_SHADE_HOLES:
            return plain_by_width<PLAIN_TEXTURE_SHADE_HOLES>(code);
        case PLAIN_TEXTURE_GOURAUD:
            return plain_by_width<PLAIN_TEXTURE_GOURAUD>(code);
        case PLAIN_TEXTURE_GOURAUD_HOLES:
            return plain_by_width<PLAIN_TEXTURE_GOURAUD_HOLES>(code);
        case PLAIN_TEXTURE_TRANSLUCENT:
            return plain_by_width<PLAIN_TEXTURE_TRANSLUCENT>(code);
        default:
            return nullptr;
    }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Our fill of the rectangle, timed beside the plain loop in the same iterations; "vs_plain" is
// the plain loop's time over ours (above 1: ours is faster).
void fill_rate(benchmark::State& state, const style* s, int code, int length) {
    raster_setup& r = setup();
    poly_texture tex{code, static_cast<int32_t>(r.texels.size()), r.texels.data()};
    int tw = poly_texture_width(code);
    // The far corners sit on the last column and row themselves, not one past them, so
    // interpolation stays inside the texture.
    int32_t u_end = ((tw - 1) << 16), v_end = (63 << 16);
    poly_vertex quad[4] = {vertex(0, 0, 0, 0, 0, 100),
                           vertex(length - 1, 0, u_end, 0, 0x7fffffff, 300),
                           vertex(length - 1, ROWS - 1, u_end, v_end, 0x7fffffff, 300),
                           vertex(0, ROWS - 1, 0, v_end, 0, 100)};
    // The library follows the next links while the baseline indexes the array, so one array serves
    // both. The last vertex keeps the null from vertex(), which ends the list.
    for (int i = 0; i < 3; i++) quad[i].next = &quad[i + 1];
    const uint8_t* table = code >= 6 ? &colour_bright_tables[code - 6][0][0] : &shade_table[0][0];
    plain_quad pq{quad, r.texels.data(), table, r.remap};
    plain_fn plain = plain_for(s->plain, code);
    // Short fills are repeated between clock reads so the clock costs little beside them.
    const int reps = length < 64 ? 8 : 1;
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; i++) {
            // ClobberMemory follows every draw so the compiler has to treat the frame as read and
            // cannot drop or merge repeated fills.
            s->draw(quad, &tex);
            benchmark::ClobberMemory();
        }
        double t = seconds_since(t0);
        ours += t;
        // Covers all the repetitions of our fill and none of the baseline, which runs in the same
        // iteration so that a change in machine load falls on both.
        state.SetIterationTime(t);
        if (plain) {
            auto t1 = std::chrono::steady_clock::now();
            for (int i = 0; i < reps; i++) {
                plain(pq);
                benchmark::ClobberMemory();
            }
            base += seconds_since(t1);
        }
    }
    // The repetitions are counted because the iteration time spans them: length 8 is 8 * 8 * 200 =
    // 12800 pixels an iteration. Length is widened first so the product is formed in 64 bits.
    state.SetItemsProcessed(state.iterations() * reps * int64_t(length) * ROWS);
    if (plain && ours > 0) state.counters["vs_plain"] = base / ours;
}

// Random triangles of about the given area, with corners' texture and shade spread over the
// texture; the same seed every run.
std::vector<poly_vertex> random_triangles(int count, int size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<poly_vertex> v(static_cast<size_t>(count) * 3);
    for (int t = 0; t < count; t++) {
        int x0 = std::uniform_int_distribution<int>(0, WIDTH - size)(rng);
        int y0 = std::uniform_int_distribution<int>(0, HEIGHT - size)(rng);
        // The shape is fixed and only its place is random, so every triangle in a set has the same
        // area and winding. Size 12 gives corners (0, 0), (11, 4) and (3, 11), an area of 54.5
        // pixels.
        int pts[3][2] = {{x0, y0}, {x0 + size - 1, y0 + size / 3}, {x0 + size / 4, y0 + size - 1}};
        for (int k = 0; k < 3; k++) {
            poly_vertex& p = v[t * 3 + k];
            // The remainders keep u and v below texel 63, inside a 64 x 64 area; the mask keeps
            // the shade non-negative, and the depth runs from 100 to 4099.
            p = vertex(pts[k][0], pts[k][1], static_cast<int32_t>(rng() % (63 << 16)),
                       static_cast<int32_t>(rng() % (63 << 16)),
                       static_cast<int32_t>(rng() & 0x7fffffff),
                       100 + static_cast<int32_t>(rng() % 4000));
            p.next = k < 2 ? &v[t * 3 + k + 1] : nullptr;
        }
    }
    return v;
}

enum triangle_style { TRI_AFFINE_GOURAUD, TRI_PERSPECTIVE, TRI_FLAT };

// Only the draw is inside the loop, so the library's own timing serves and one item is one
// triangle.
void triangles(benchmark::State& state, triangle_style style) {
    raster_setup& r = setup();
    poly_texture tex{2, static_cast<int32_t>(r.texels.size()), r.texels.data()};
    int size = static_cast<int>(state.range(0));
    auto tris = random_triangles(256, size, 99);
    size_t next = 0;
    for (auto _ : state) {
        // Cycles through the 256 triangles at three vertices each, so the place on the screen
        // varies while the size does not. The 256 must match the count asked for above.
        poly_vertex* t = &tris[(next++ % 256) * 3];
        if (style == TRI_PERSPECTIVE)
            poly_textured_perspective(t, &tex);
        else if (style == TRI_FLAT)
            poly_flat(t, 0x04030403u);
        else
            poly_textured_gouraud(t, &tex);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// About 3000 triangles over a 640 x 480 frame, most of them small, as a theatre's terrain and
// objects give them, in one style: textured Gouraud, and the same triangles flat and textured
// without shading.
enum frame_style { FRAME_TEXTURED_GOURAUD, FRAME_FLAT, FRAME_TEXTURED };

void frame_of_triangles(benchmark::State& state, frame_style style) {
    raster_setup& r = setup();
    poly_texture tex{2, static_cast<int32_t>(r.texels.size()), r.texels.data()};
    // Moved in, never copied: the vertices link to each other.
    std::vector<std::vector<poly_vertex>> batches;
    batches.push_back(random_triangles(2000, 12, 1));
    batches.push_back(random_triangles(800, 30, 2));
    batches.push_back(random_triangles(200, 80, 3));
    // One 640 x 480 palette conversion beside every frame: "x_palette_convert" is the frame's
    // time in conversions, measured under the same load.
    std::vector<uint8_t> pixels(WIDTH * HEIGHT);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i * 7 + i / WIDTH);
    uint32_t colours[256];
    // Each channel is 5 * i until i passes 51, after which it carries into the next. The carry out
    // of the top channel lands in a byte that is already 0xff.
    for (int i = 0; i < 256; i++) colours[i] = 0xff000000u | static_cast<uint32_t>(i * 0x050505);
    std::vector<uint32_t> out(WIDTH * HEIGHT);
    // Lets the address of the output escape, so that ClobberMemory after the conversion forces its
    // writes to be kept.
    benchmark::DoNotOptimize(out.data());
    double frame_time = 0, convert_time = 0;
    int32_t drawn = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // poly_count runs on across frames, so the difference is taken; the counter reported at
        // the end is that of the last frame.
        int32_t before = poly_count;
        for (auto& b : batches) {
            for (size_t t = 0; t < b.size() / 3; t++) {
                poly_vertex* p = &b[t * 3];
                if (style == FRAME_FLAT)
                    poly_flat(p, 0x04030403u);
                else if (style == FRAME_TEXTURED)
                    poly_textured(p, &tex);
                else
                    poly_textured_gouraud(p, &tex);
            }
        }
        drawn = poly_count - before;
        benchmark::ClobberMemory();
        double t = seconds_since(t0);
        frame_time += t;
        // Leaves the palette conversion below out of the reported frame time.
        state.SetIterationTime(t);
        auto t1 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < out.size(); i++) out[i] = colours[pixels[i]];
        benchmark::ClobberMemory();
        convert_time += seconds_since(t1);
    }
    if (convert_time > 0) state.counters["x_palette_convert"] = frame_time / convert_time;
    state.counters["poly_count"] = drawn;
}

// Initialising this constant runs the registration before main starts, so the benchmarks are in
// place when the library looks for them.
const bool registered = [] {
    const int lengths[] = {1, 4, 8, 16, 64, 320};
    // By reference, since &s is handed to the benchmark and must point into the static list, not
    // at a loop copy.
    for (const style& s : styles()) {
        // Untextured styles and the perspective one run at code 2 alone, the other textured styles
        // at all six widths. Code 6 adds the brightness table to texture_gouraud, under names such
        // as fill/texture_gouraud/w64_bright/len320.
        std::vector<int> codes = {2};
        if (s.textured && std::string(s.name) != "perspective") codes = {0, 1, 2, 3, 4, 5};
        if (std::string(s.name) == "texture_gouraud") codes.push_back(6);
        for (int code : codes) {
            for (int len : lengths) {
                std::string name = std::string("fill/") + s.name;
                if (s.textured)
                    name += "/w" + std::to_string(code < 6 ? 16 << code : 64) +
                            (code >= 6 ? "_bright" : "");
                name += "/len" + std::to_string(len);
                // Manual time is required because fill_rate reports its own and also runs the
                // baseline inside the loop.
                benchmark::RegisterBenchmark(name.c_str(), fill_rate, &s, code, len)
                    ->UseManualTime()
                    ->MinTime(0.05);
            }
        }
    }
    const std::pair<const char*, triangle_style> triangle_styles[] = {
        {"triangles/affine_gouraud", TRI_AFFINE_GOURAUD},
        {"triangles/perspective", TRI_PERSPECTIVE},
        {"triangles/flat", TRI_FLAT},
    };
    for (const auto& [name, style] : triangle_styles) {
        benchmark::RegisterBenchmark(name, triangles, style)
            ->Arg(10)
            ->Arg(20)
            ->Arg(30)
            ->Arg(50)
            ->Arg(150)
            ->Arg(470)
            ->MinTime(0.1);
    }
    const std::pair<const char*, frame_style> frames[] = {
        {"frame/640x480_3000_textured_gouraud", FRAME_TEXTURED_GOURAUD},
        {"frame/640x480_3000_flat", FRAME_FLAT},
        {"frame/640x480_3000_textured", FRAME_TEXTURED},
    };
    for (const auto& [name, style] : frames) {
        benchmark::RegisterBenchmark(name, frame_of_triangles, style)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
    return true;
}();

}  // namespace

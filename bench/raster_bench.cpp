// The rasterizer's hot path: fill rate per span style and texture width at several span
// lengths (per-span against per-pixel cost), triangles per second by size for the affine and
// the perspective fill, and one synthetic 640 x 480 frame of textured Gouraud triangles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/poly.h"
#include "library/graphics/screen.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

struct raster_setup {
    std::vector<uint8_t> frame = std::vector<uint8_t>(WIDTH * HEIGHT, 7);
    std::vector<uint8_t> texels = std::vector<uint8_t>(512 * 64);
    uint8_t remap[256];
    raster_setup() {
        screen_reset_for_tests();
        screen_select(screen_create_on(WIDTH, HEIGHT, 0, frame.data()));
        for (size_t i = 0; i < texels.size(); i++)
            texels[i] = static_cast<uint8_t>(1 + i * 7 % 251);
        for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(255 - i);
        for (int c = 0; c < 256; c++) {
            for (int k = 0; k < 256; k++) {
                shade_table[c][k] = static_cast<uint8_t>((c * k) >> 8);
                for (auto& t : colour_bright_tables) t[c][k] = static_cast<uint8_t>(c ^ k);
            }
        }
    }
};

raster_setup& setup() {
    static raster_setup s;
    return s;
}

struct style {
    const char* name;
    bool textured;
    std::function<void(poly_vertex*, const poly_texture*)> draw;
};

const std::vector<style>& styles() {
    static const std::vector<style> list = {
        {"dither", false, [](poly_vertex* p, const poly_texture*) { poly_flat(p, 0x04030403u); }},
        {"shaded_dither", false,
         [](poly_vertex* p, const poly_texture*) { poly_gouraud(p, 0x04030403u); }},
        {"checker", false, [](poly_vertex* p, const poly_texture*) { poly_stipple_50(p, 9); }},
        {"mesh", false, [](poly_vertex* p, const poly_texture*) { poly_stipple_mesh(p, 9); }},
        {"quarter", false, [](poly_vertex* p, const poly_texture*) { poly_stipple_25(p, 9); }},
        {"remap", false,
         [](poly_vertex* p, const poly_texture*) { poly_translucent(p, setup().remap); }},
        {"smear", false, [](poly_vertex* p, const poly_texture*) { poly_smear(p); }},
        {"texture", true, [](poly_vertex* p, const poly_texture* t) { poly_textured(p, t); }},
        {"texture_holes", true,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_raw(p, t); }},
        {"texture_shade", true,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_flat(p, t, 0x40000000); }},
        {"texture_shade_holes", true,
         [](poly_vertex* p, const poly_texture* t) {
             poly_textured_transparent(p, t, 0x40000000);
         }},
        {"texture_gouraud", true,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_gouraud(p, t); }},
        {"texture_gouraud_holes", true,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_gouraud_transparent(p, t); }},
        {"texture_translucent", true,
         [](poly_vertex* p, const poly_texture* t) {
             poly_textured_translucent(p, t, setup().remap, setup().remap);
         }},
        {"perspective", true,
         [](poly_vertex* p, const poly_texture* t) { poly_textured_perspective(p, t); }},
    };
    return list;
}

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

void fill_rate(benchmark::State& state, const style* s, int code, int length) {
    raster_setup& r = setup();
    poly_texture tex{code, static_cast<int32_t>(r.texels.size()), r.texels.data()};
    int tw = poly_texture_width(code);
    int32_t u_end = ((tw - 1) << 16), v_end = (63 << 16);
    poly_vertex quad[4] = {vertex(0, 0, 0, 0, 0, 100),
                           vertex(length - 1, 0, u_end, 0, 0x7fffffff, 300),
                           vertex(length - 1, ROWS - 1, u_end, v_end, 0x7fffffff, 300),
                           vertex(0, ROWS - 1, 0, v_end, 0, 100)};
    for (int i = 0; i < 3; i++) quad[i].next = &quad[i + 1];
    for (auto _ : state) {
        s->draw(quad, &tex);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(length) * ROWS);
}

// Random triangles of about the given area, with corners' texture and shade spread over the
// texture; the same seed every run.
std::vector<poly_vertex> random_triangles(int count, int size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<poly_vertex> v(static_cast<size_t>(count) * 3);
    for (int t = 0; t < count; t++) {
        int x0 = std::uniform_int_distribution<int>(0, WIDTH - size)(rng);
        int y0 = std::uniform_int_distribution<int>(0, HEIGHT - size)(rng);
        int pts[3][2] = {{x0, y0}, {x0 + size - 1, y0 + size / 3}, {x0 + size / 4, y0 + size - 1}};
        for (int k = 0; k < 3; k++) {
            poly_vertex& p = v[t * 3 + k];
            p = vertex(pts[k][0], pts[k][1], static_cast<int32_t>(rng() % (63 << 16)),
                       static_cast<int32_t>(rng() % (63 << 16)),
                       static_cast<int32_t>(rng() & 0x7fffffff),
                       100 + static_cast<int32_t>(rng() % 4000));
            p.next = k < 2 ? &v[t * 3 + k + 1] : nullptr;
        }
    }
    return v;
}

void triangles(benchmark::State& state, bool perspective) {
    raster_setup& r = setup();
    poly_texture tex{2, static_cast<int32_t>(r.texels.size()), r.texels.data()};
    int size = static_cast<int>(state.range(0));
    auto tris = random_triangles(256, size, 99);
    size_t next = 0;
    for (auto _ : state) {
        poly_vertex* t = &tris[(next++ % 256) * 3];
        if (perspective)
            poly_textured_perspective(t, &tex);
        else
            poly_textured_gouraud(t, &tex);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// About 3000 textured Gouraud triangles over a 640 x 480 frame, most of them small, as a
// theatre's terrain and objects give them.
void frame_of_triangles(benchmark::State& state) {
    raster_setup& r = setup();
    poly_texture tex{2, static_cast<int32_t>(r.texels.size()), r.texels.data()};
    // Moved in, never copied: the vertices link to each other.
    std::vector<std::vector<poly_vertex>> batches;
    batches.push_back(random_triangles(2000, 12, 1));
    batches.push_back(random_triangles(800, 30, 2));
    batches.push_back(random_triangles(200, 80, 3));
    int32_t drawn = 0;
    for (auto _ : state) {
        int32_t before = poly_count;
        for (auto& b : batches) {
            for (size_t t = 0; t < b.size() / 3; t++) poly_textured_gouraud(&b[t * 3], &tex);
        }
        drawn = poly_count - before;
        benchmark::ClobberMemory();
    }
    state.counters["poly_count"] = drawn;
}

const bool registered = [] {
    const int lengths[] = {1, 4, 8, 16, 64, 320};
    for (const style& s : styles()) {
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
                benchmark::RegisterBenchmark(name.c_str(), fill_rate, &s, code, len)->MinTime(0.05);
            }
        }
    }
    for (bool persp : {false, true}) {
        benchmark::RegisterBenchmark(persp ? "triangles/perspective" : "triangles/affine_gouraud",
                                     triangles, persp)
            ->Arg(10)
            ->Arg(50)
            ->Arg(150)
            ->Arg(470)
            ->MinTime(0.1);
    }
    benchmark::RegisterBenchmark("frame/640x480_3000_textured_gouraud", frame_of_triangles)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    return true;
}();

}  // namespace

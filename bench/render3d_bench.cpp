// Costs of drawing 3D objects (transform, lighting, face list, fill) and of filing the
// display list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/polydraw.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"
#include "tools/mkdata/obj3d_build.h"

namespace {

// A sphere-like object of 16 x 8 lit quads (mode 11) with 8 x 16 + 2 points.
std::vector<uint8_t> object_bytes, texture_bytes;

// Runs its work once; each benchmark here reaches it before its timed loop, so the benchmarks can
// be filtered or run in any order.
void set_up_world() {
    static bool done = false;
    if (done) return;
    // The trigonometry tables are filled first, ahead of the fix_cos and fix_sin calls that place
    // the points.
    for (int i = 0; i < SIN_TABLE_ENTRIES; i++) sin_table[i] = trig_compute_sin(i);
    for (int i = 0; i < ARCSIN_TABLE_ENTRIES; i++) arcsin_table[i] = trig_compute_arcsin(i);
    for (int i = 0; i < ARCTAN_TABLE_ENTRIES; i++) arctan_table[i] = trig_compute_arctan(i);
    obj3d::def d;
    std::vector<std::vector<int>> pts;
    const int rings = 7, segs = 16, radius = 400;
    for (int r = 0; r < rings; r++) {
        // A full turn is 2^32, so the seven rings lie 22.5 degrees apart from -67.5 to 67.5. The
        // subtraction wraps for the lower rings, as intended for binary angles. No ring sits on a
        // pole, so both ends stay open.
        binary_angle lat = static_cast<binary_angle>((r + 1) * (0x80000000u / (rings + 1))) - 0x40000000u;
        for (int s = 0; s < segs; s++) {
            binary_angle lon = static_cast<binary_angle>(s) * (0xffffffffu / segs);
            int64_t c = fix_cos(lat);
            // Dividing by FIX_ONE after each multiplication keeps the intermediate products small,
            // and c is 64 bits wide so they do not overflow.
            pts.push_back({static_cast<int>(radius * c / FIX_ONE * fix_cos(lon) / FIX_ONE),
                           static_cast<int>(radius * c / FIX_ONE * fix_sin(lon) / FIX_ONE),
                           static_cast<int>(static_cast<int64_t>(radius) * fix_sin(lat) / FIX_ONE)});
        }
    }
    obj3d::set_points(d, pts);
    for (int r = 0; r + 1 < rings; r++)
        for (int s = 0; s < segs; s++) {
            // The remainder joins the last segment to the first: in ring 0, segment 15 has a = 15
            // and b = 0, giving the quad 15, 31, 16, 0. Six bands of 16 make 96 quads.
            int a = r * segs + s, b = r * segs + (s + 1) % segs;
            d.list.poly({11, 4, 16, (r * segs + s) % 64, a, a + segs, b + segs, b});
        }
    d.list.end();
    // The remainder is 0 to 254, so each component falls between -127 and 127 and fits an int8_t.
    // The 64 entries match the limit on the index given to each quad above.
    for (int n = 0; n < 64; n++) {
        d.normals.push_back(static_cast<int8_t>((n * 37) % 255 - 127));
        d.normals.push_back(static_cast<int8_t>((n * 91) % 255 - 127));
        d.normals.push_back(static_cast<int8_t>((n * 53) % 255 - 127));
    }
    d.face_normals = 64;
    obj3d::object_file f;
    f.count = 2;
    f.defs = {{1, d}};
    object_bytes = f.bytes();
    texture_bytes = obj3d::texture_file(207, {});
    // The installer receives raw pointers, so the bytes live in namespace-scope vectors that
    // outlast this function and must not be changed later.
    objects3d_install(object_bytes.data(), static_cast<int32_t>(object_bytes.size()),
                      texture_bytes.data(), static_cast<int32_t>(texture_bytes.size()));
    screen_select(screen_create(320, 200));
    view3d_set_viewport(0, 0, 320, 200);
    view3d_set_params(view3d_default_params);
    viewpoint cam = {0x8000000, 0x8000000, 0x100000, {}};
    matrix_identity(cam.m);
    view3d_set_camera(cam);
    done = true;
}

// Places the object 0x4000 beyond the camera along y, moved sideways by x_offset, and turns it a
// little before each draw so the cost is averaged over many orientations.
void draw_turning(benchmark::State& state, int32_t x_offset) {
    set_up_world();
    viewpoint vp = {0x8000000 + x_offset, 0x8000000 + 0x4000, 0x100000, {}};
    object_instance inst{};
    inst3d_create(1, &inst, &vp, nullptr, 0);
    binary_angle h = 0;
    for (auto _ : state) {
        matrix_from_angles(h, h >> 1, 0, vp.m);
        // One 256th of a turn; the unsigned angle wraps back to 0 after 256 draws.
        h += 0x01000000u;
        // Set again for every draw to the y gap chosen above, so each iteration starts from the
        // same distance.
        inst.distance = 0x4000;
        object_draw(&inst);
    }
    state.SetItemsProcessed(state.iterations());
}

// Wholly in view: the direct path.
void BM_object_draw(benchmark::State& state) {
    polydraw_set_fillers(nullptr);
    draw_turning(state, 0);
}
BENCHMARK(BM_object_draw);

// Across the left edge of the view: the clipping path.
void BM_object_draw_clipped(benchmark::State& state) {
    polydraw_set_fillers(nullptr);
    // Sideways by 15/16 of the distance ahead.
    draw_turning(state, -0x3c00);
}
BENCHMARK(BM_object_draw_clipped);

// Transform, lighting and face list with fillers that draw nothing.
void BM_object_transform(benchmark::State& state) {
    // Static because its address is handed over. It starts as a copy of the stock fillers and
    // replaces flat alone.
    static polydraw_fillers none = polydraw_stock_fillers;
    none.flat = [](poly_vertex*, uint32_t) {};
    polydraw_set_fillers(&none);
    draw_turning(state, 0);
    // Keeps the empty filler from staying installed for a benchmark that runs later.
    polydraw_set_fillers(nullptr);
}
BENCHMARK(BM_object_transform);

// One frame's worth of filing: the whole pool at spread depths.
void BM_objbuf_insert_7200(benchmark::State& state) {
    set_up_world();
    uint32_t seed = 1;
    std::vector<int32_t> depths(OBJBUF_ENTRIES);
    for (auto& d : depths) {
        // A fixed seed repeats the same depths in every run, and the unsigned arithmetic wraps by
        // definition. The shift drops the low bits, which repeat quickly in this kind of
        // generator, and the subtraction makes some depths negative.
        seed = seed * 1103515245u + 12345u;
        d = static_cast<int32_t>(seed >> 6) - 0x40000;
    }
    for (auto _ : state) {
        // Each pass takes OBJBUF_ENTRIES entries, so the pool has to be emptied before the next
        // one begins.
        objbuf_reset();
        for (int i = 0; i < OBJBUF_ENTRIES; i++) {
            display_entry* e = objbuf_alloc();
            e->type = DISPLAY_MOBILE;
            e->depth = depths[i];
            objbuf_insert(e);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * OBJBUF_ENTRIES);
}
BENCHMARK(BM_objbuf_insert_7200);

}  // namespace

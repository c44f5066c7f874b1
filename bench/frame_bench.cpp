// One frame of the world (render_world_view) on an off-screen 8-bit screen over the demo
// theatre, for every display mode, Visual Detail preset and camera, against two baselines
// measured in the same run: clearing a 640 x 480 frame and converting it through the palette
// into 32-bit pixels, as the presenter does.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/frame_baselines.h"
#include "bench/world_scenes.h"
#include "library/3dvisual/objbuf.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"

namespace {

namespace ws = world_scenes;
using namespace frame_baselines;

constexpr int MODES[4][2] = {{320, 200}, {320, 240}, {640, 480}, {800, 600}};

// The demo theatre loaded from the demo data.
void set_up_world() {
    static bool done = false;
    if (done) return;
    enter_demo_data();
    trig_init();
    ws::load_theatre("korea.wz");
    done = true;
}

struct mode_screen {
    screen* scr[4] = {};
    screen* get(int m) {
        if (!scr[m]) scr[m] = screen_create(MODES[m][0], MODES[m][1]);
        return scr[m];
    }
};

void frame(benchmark::State& state, int mode, int preset, int cam) {
    set_up_world();
    baseline();
    static mode_screen screens;
    screen_select(screens.get(mode));
    view3d_set_viewport(0, 0, MODES[mode][0], MODES[mode][1]);
    view3d_params params = ws::params(preset);
    viewpoint camera = ws::camera(cam);
    int32_t posts = 0, filed = 0, dropped = 0;
    auto one = [&] {
        terrain_frame.posts_transformed = 0;
        view3d_set_params(params);
        render_world_view(camera);
        posts = terrain_frame.posts_transformed;
        filed = objbuf_counts.used;
        dropped = objbuf_counts.dropped;
    };
    timing t{};
    for (auto _ : state) t = time_runs(one);
    report(state, t);
    state.counters["posts"] = posts;
    state.counters["filed"] = filed;
    state.counters["dropped"] = dropped;
}

void baseline_memset(benchmark::State& state) {
    for (auto _ : state) clear_frame();
    state.counters["median_ms"] = baseline().memset.median_ms;
}

void baseline_palette_conversion(benchmark::State& state) {
    for (auto _ : state) conv().run();
    state.counters["median_ms"] = baseline().convert.median_ms;
}

const int registered = [] {
    benchmark::RegisterBenchmark("world_frame/baseline/memset_640x480", baseline_memset);
    benchmark::RegisterBenchmark("world_frame/baseline/palette_conversion_640x480",
                                 baseline_palette_conversion);
    for (int m = 0; m < 4; m++)
        for (int p = 0; p < 11; p++)
            for (int c = 0; c < ws::CAMERAS; c++) {
                std::string name = "world_frame/" + std::to_string(MODES[m][0]) + "x" +
                                   std::to_string(MODES[m][1]) + "/" + ws::PRESET_NAMES[p] + "/" +
                                   ws::CAMERA_NAMES[c];
                benchmark::RegisterBenchmark(name.c_str(), frame, m, p, c)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
    return 0;
}();

}  // namespace

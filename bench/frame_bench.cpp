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

#include "bench/world_scenes.h"
#include "library/3dvisual/objbuf.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"

namespace {

namespace ws = world_scenes;
using clock_type = std::chrono::steady_clock;

constexpr int FRAMES = 300, WARM_UP = 20;
constexpr int MODES[4][2] = {{320, 200}, {320, 240}, {640, 480}, {800, 600}};

struct timing {
    double median_ms, p95_ms, max_ms;
};

timing summarise(std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    return {ms[n / 2], ms[std::min(n - 1, n * 95 / 100)], ms[n - 1]};
}

template <class Fn>
timing time_runs(Fn&& fn) {
    for (int i = 0; i < WARM_UP; i++) fn();
    std::vector<double> ms;
    for (int i = 0; i < FRAMES; i++) {
        auto t0 = clock_type::now();
        fn();
        ms.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
    }
    return summarise(ms);
}

std::vector<uint8_t> frame_8bit(640 * 480);
std::vector<uint32_t> frame_32bit(640 * 480);

void clear_frame() {
    memset(frame_8bit.data(), static_cast<int>(frame_32bit[7] & 255), frame_8bit.size());
    benchmark::ClobberMemory();
}

// The presenter's conversion: an 8-bit surface over the frame, blitted into 32-bit pixels.
struct converter {
    SDL_Surface* from = nullptr;
    SDL_Surface* to = nullptr;
    converter() {
        from = SDL_CreateRGBSurfaceWithFormatFrom(frame_8bit.data(), 640, 480, 8, 640,
                                                  SDL_PIXELFORMAT_INDEX8);
        to = SDL_CreateRGBSurfaceWithFormatFrom(frame_32bit.data(), 640, 480, 32, 640 * 4,
                                                SDL_PIXELFORMAT_ARGB8888);
        SDL_Color colours[256];
        for (int i = 0; i < 256; i++)
            colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i),
                          static_cast<Uint8>(i * 7), 255};
        SDL_SetPaletteColors(from->format->palette, colours, 0, 256);
        for (size_t i = 0; i < frame_8bit.size(); i++)
            frame_8bit[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    }
    void run() {
        SDL_Rect all = {0, 0, 640, 480}, at = all;
        SDL_LowerBlit(from, &all, to, &at);
        benchmark::ClobberMemory();
    }
};

converter& conv() {
    static converter c;
    return c;
}

struct baselines {
    timing memset, convert;
};
const baselines& baseline() {
    static baselines b = [] {
        baselines r;
        r.memset = time_runs(clear_frame);
        r.convert = time_runs([] { conv().run(); });
        return r;
    }();
    return b;
}

// The demo data written once into a folder of its own, and the theatre loaded from it.
void set_up_world() {
    static bool done = false;
    if (done) return;
    static std::filesystem::path dir = std::filesystem::temp_directory_path() / "vyr_frame_bench";
    std::filesystem::create_directories(dir);
    std::string cmd = std::string(MKDATA_BINARY) + " '" + dir.string() + "' >/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        fprintf(stderr, "frame bench: mkdata failed\n");
        std::exit(1);
    }
    std::filesystem::current_path(dir);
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
    const baselines& base = baseline();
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
    state.counters["median_ms"] = t.median_ms;
    state.counters["p95_ms"] = t.p95_ms;
    state.counters["max_ms"] = t.max_ms;
    state.counters["x_memset"] = t.median_ms / base.memset.median_ms;
    state.counters["x_palconv"] = t.median_ms / base.convert.median_ms;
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

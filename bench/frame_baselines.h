// What the frame benchmarks time themselves against, measured once in the same run: clearing a
// 640 x 480 frame and converting it through the palette into 32-bit pixels, as the presenter
// does. Also the timing of repeated runs (median, p95) and the demo data folder.
#pragma once
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace frame_baselines {

using clock_type = std::chrono::steady_clock;

constexpr int FRAMES = 300, WARM_UP = 20;

struct timing {
    double median_ms, p95_ms, max_ms;
};

inline timing summarise(std::vector<double>& ms) {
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

inline std::vector<uint8_t> frame_8bit(640 * 480);
inline std::vector<uint32_t> frame_32bit(640 * 480);

inline void clear_frame() {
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

inline converter& conv() {
    static converter c;
    return c;
}

struct baselines {
    timing memset, convert;
};
inline const baselines& baseline() {
    static baselines b = [] {
        baselines r;
        r.memset = time_runs(clear_frame);
        r.convert = time_runs([] { conv().run(); });
        return r;
    }();
    return b;
}

// The demo data written once into a folder of this run's own (two runs at once must not write
// each other's), which becomes the current folder and goes when the run ends.
inline void enter_demo_data() {
    static bool done = false;
    if (done) return;
    static std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vyr_frame_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    std::string cmd = std::string(MKDATA_BINARY) + " '" + dir.string() + "' >/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        fprintf(stderr, "frame bench: mkdata failed\n");
        std::exit(1);
    }
    std::filesystem::current_path(dir);
    done = true;
}

// The median and p95 of a timed run and their ratios to both baselines.
inline void report(benchmark::State& state, const timing& t) {
    const baselines& base = baseline();
    state.counters["median_ms"] = t.median_ms;
    state.counters["p95_ms"] = t.p95_ms;
    state.counters["max_ms"] = t.max_ms;
    state.counters["x_memset"] = t.median_ms / base.memset.median_ms;
    state.counters["x_palconv"] = t.median_ms / base.convert.median_ms;
}

}  // namespace frame_baselines

// The presenter's cost per 640 x 480 frame on SDL's dummy video driver, against a memset and a
// palette conversion of the same frame in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

struct frame_data {
    // Values wrap at 256, and the row term offsets each line: pixel 640 gets 640 * 7 + 1 = 4481,
    // stored as 129, while pixel 0 is 0.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(WIDTH * HEIGHT);
    uint8_t palette[768];
    frame_data() {
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i * 7 + i / WIDTH);
        for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>(i * 5);
    }
};

void BM_present_baseline_memset(benchmark::State& state) {
    std::vector<uint8_t> frame(WIDTH * HEIGHT);
    for (auto _ : state) {
        std::memset(frame.data(), static_cast<int>(state.iterations() & 0xFF), frame.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_present_baseline_memset);

void BM_present_baseline_palette_convert(benchmark::State& state) {
    frame_data f;
    uint32_t table[256];
    // Built before the timed loop, so only the lookup per pixel is measured. Each entry packs
    // three palette bytes under an opaque alpha: entry 1 takes bytes 15, 20 and 25 and becomes
    // 0xFF0F1419.
    for (int i = 0; i < 256; i++)
        table[i] = 0xFF000000u | f.palette[i * 3] << 16 | f.palette[i * 3 + 1] << 8 | f.palette[i * 3 + 2];
    std::vector<uint32_t> out(WIDTH * HEIGHT);
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); i++) out[i] = table[f.pixels[i]];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_present_baseline_palette_convert);

// arg 0: the palette stays; 1: a new palette every frame (a fade).
void BM_show_frame_sdl_dummy(benchmark::State& state) {
    // Must come before the backend starts SDL's video, which picks its driver from this variable;
    // the final 1 replaces a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<platform::Backend> b = platform::make_sdl_backend();
    // The steps run in this order and stop at the first that fails, so the loop never presents
    // without a display mode.
    if (!b->window_create("bench", 320, 200) || !b->display_create() || !b->display_set_mode(WIDTH, HEIGHT)) {
        state.SkipWithError("no SDL dummy display");
        return;
    }
    frame_data f;
    int n = 0;
    for (auto _ : state) {
        // Changing one byte is enough to make the palette differ from the previous frame's; the
        // cast wraps 256 back to 0.
        if (state.range(0)) f.palette[0] = static_cast<uint8_t>(n++);
        b->display_present(f.pixels.data(), WIDTH, HEIGHT, WIDTH, f.palette);
    }
    b->display_release();
}
BENCHMARK(BM_show_frame_sdl_dummy)->Arg(0)->Arg(1);

}  // namespace

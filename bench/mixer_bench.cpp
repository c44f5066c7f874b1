// The cost of one audio period of the mixer: all sixteen channels playing at once, at the SDL
// device's rate and period, in the formats the game uses.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/sound/mixer.h"

namespace {

void BM_mixer_period(benchmark::State& state) {
    const int32_t voices = static_cast<int32_t>(state.range(0));
    const int32_t format = static_cast<int32_t>(state.range(1));
    mixer_reset(44100);
    for (int32_t i = 0; i < voices; i++) {
        snd_buffer* b = mixer_create(22050, 22050, format);
        mixer_set_frequency(b, 11025 + 1000 * i);  // every voice resamples
        mixer_set_volume(b, -100 * i);
        mixer_set_pan(b, 600 * i - 5000);
        mixer_play(b, true);
    }
    std::vector<int16_t> out(2 * 1024);
    for (auto _ : state) {
        mixer_render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    mixer_reset(44100);
}
BENCHMARK(BM_mixer_period)->Args({1, 4})->Args({16, 4})->Args({16, 7});

}  // namespace

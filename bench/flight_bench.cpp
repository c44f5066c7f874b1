// One whole in-flight frame at 640 x 480 over the demo theatre: the flight clock, the
// simulation steps, the cockpit camera's world frame and its presentation on the headless
// display, as the game loop runs it, against the baselines measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/frame_baselines.h"
#include "bench/world_scenes.h"
#include "game/flight/gameloop.h"
#include "game/flight/initgame.h"
#include "game/menus/frontend.h"
#include "game/menus/missions.h"
#include "library/graphics/display.h"

namespace {

using namespace frame_baselines;

// A quick-start flight on the demo airfield, set up once; frames run on from where the last
// measurement stopped, as the aircraft rolls along the runway.
void set_up_flight() {
    static bool done = false;
    if (done) return;
    enter_demo_data();
    trig_init();
    if (ddraw_create() != 1) {
        fprintf(stderr, "flight bench: no display device\n");
        std::exit(1);
    }
    world_scenes::load_theatre("korea.wz");
    visual_resolution = 1;
    mission_start_quick();
    game_init();
    gameloop_begin();
    done = true;
}

void in_flight_frame(benchmark::State& state, int acceleration) {
    set_up_flight();
    baseline();
    acceleration_request = acceleration;
    timing t{};
    for (auto _ : state) t = time_runs(gameloop_frame);
    report(state, t);
    state.counters["visual_range"] = game_view_params.visual_range;
}

const int registered = [] {
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway", in_flight_frame, 1)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway_16_steps", in_flight_frame, 16)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

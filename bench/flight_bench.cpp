// One whole in-flight frame at 640 x 480 over the demo theatre: the flight clock, the
// simulation steps, the cockpit camera's world frame and its presentation on the headless
// display, as the game loop runs it, against the baselines measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/frame_baselines.h"
#include "bench/world_scenes.h"
#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/hud.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/flight/gameloop.h"
#include "game/flight/initgame.h"
#include "game/menus/frontend.h"
#include "game/menus/missions.h"
#include "game/radar/radar.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/display.h"
#include "library/system/timer.h"

namespace {

using namespace frame_baselines;

// A quick-start flight on the demo airfield, set up once; frames run on from where the last
// measurement stopped, as the aircraft rolls along the runway.
void set_up_flight() {
    static bool done = false;
    if (done) return;
    enter_demo_data();
    // Frames back to back: on the real clock the loop waits for the next tick before each one.
    timer_set_virtual(true, nullptr);
    trig_init();
    if (ddraw_create() != 1) {
        fprintf(stderr, "flight bench: no display device\n");
        std::exit(1);
    }
    world_scenes::load_theatre("korea.wz");
    // The quick start's mission is the war zone's, as the front end's switch leaves it.
    war_zone = 2;
    visual_resolution = 1;
    drone_types_init();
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

// The same stretch of runway with the cloud sheet off and on, frame by frame in turn, so that
// the sheet's cost is the ratio of two medians taken side by side (Alt+8 in flight).
void clouds_off_and_on(benchmark::State& state) {
    set_up_flight();
    baseline();
    acceleration_request = 1;
    const int32_t flags = game_view_params.flags;
    std::vector<double> ms[2];
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; i++) gameloop_frame();
        for (int i = 0; i < FRAMES; i++)
            for (int on = 0; on < 2; on++) {
                game_view_params.flags = on ? flags | VIEW_CLOUDS : flags & ~VIEW_CLOUDS;
                auto t0 = clock_type::now();
                gameloop_frame();
                ms[on].push_back(
                    std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
            }
    }
    game_view_params.flags = flags;
    const timing off = summarise(ms[0]), on = summarise(ms[1]);
    report(state, off);
    state.counters["on_median_ms"] = on.median_ms;
    state.counters["on_x_palconv"] = on.median_ms / baseline().convert.median_ms;
    state.counters["x_clouds_off"] = on.median_ms / off.median_ms;
}

// The cockpit view with its panel pieces and without them (the autoland cockpit's view from the
// same eye), frame by frame in turn: what the cockpit adds, in palette conversions.
void cockpit_off_and_on(benchmark::State& state) {
    set_up_flight();
    baseline();
    acceleration_request = 1;
    std::vector<double> ms[2];
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; i++) gameloop_frame();
        for (int i = 0; i < FRAMES; i++)
            for (int on = 0; on < 2; on++) {
                view_mode = on ? VIEW_COCKPIT : VIEW_AUTOLAND;
                auto t0 = clock_type::now();
                gameloop_frame();
                ms[on].push_back(
                    std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
            }
    }
    view_mode = VIEW_COCKPIT;
    const timing off = summarise(ms[0]), on = summarise(ms[1]);
    report(state, on);
    state.counters["off_median_ms"] = off.median_ms;
    state.counters["off_p95_ms"] = off.p95_ms;
    state.counters["cockpit_x_palconv"] =
        (on.median_ms - off.median_ms) / baseline().convert.median_ms;
}

// The instruments drawn onto the panel, once a cockpit frame, beside the whole cockpit frame they
// are part of, both in palette conversions.
void instruments_in_cockpit(benchmark::State& state) {
    set_up_flight();
    baseline();
    acceleration_request = 1;
    view_mode = VIEW_COCKPIT;
    std::vector<double> drawn, whole;
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; i++) gameloop_frame();
        for (int i = 0; i < FRAMES; i++) {
            auto t0 = clock_type::now();
            gameloop_frame();
            auto t1 = clock_type::now();
            avionics_draw_instruments();
            auto t2 = clock_type::now();
            whole.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            drawn.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    const timing i = summarise(drawn), f = summarise(whole);
    report(state, i);
    state.counters["frame_median_ms"] = f.median_ms;
    state.counters["frame_p95_ms"] = f.p95_ms;
    state.counters["instruments_x_palconv"] = i.median_ms / baseline().convert.median_ms;
    state.counters["frame_x_palconv"] = f.median_ms / baseline().convert.median_ms;
}

// The cockpit frame with the pod's page on the right display (its second picture of the world
// into the 140 x 140 display) and with that display on the situation map, frame by frame in
// turn, in palette conversions.
void pod_page_off_and_on(benchmark::State& state) {
    set_up_flight();
    baseline();
    acceleration_request = 1;
    view_mode = VIEW_COCKPIT;
    const int32_t page = mfd.right;
    std::vector<double> ms[2];
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; i++) gameloop_frame();
        for (int i = 0; i < FRAMES; i++)
            for (int on = 0; on < 2; on++) {
                mfd.right = on ? MFD_POD : MFD_MAP;
                auto t0 = clock_type::now();
                gameloop_frame();
                ms[on].push_back(
                    std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
            }
    }
    mfd.right = page;
    const timing off = summarise(ms[0]), on = summarise(ms[1]);
    report(state, on);
    state.counters["off_median_ms"] = off.median_ms;
    state.counters["off_p95_ms"] = off.p95_ms;
    state.counters["pod_x_palconv"] = (on.median_ms - off.median_ms) / baseline().convert.median_ms;
}


// The cockpit's own parts one by one, each drawn again after a whole cockpit frame: the
// instruments and displays onto the panel, the head-up display, and the head-up display with the
// panel pieces over the world, in palette conversions.
void cockpit_parts(benchmark::State& state) {
    set_up_flight();
    baseline();
    acceleration_request = 1;
    view_mode = VIEW_COCKPIT;
    std::vector<double> ms[3];
    void (*const parts[3])() = {avionics_draw_instruments, hud_draw, cockpit_draw_frame};
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; i++) gameloop_frame();
        for (int i = 0; i < FRAMES; i++) {
            gameloop_frame();
            for (int k = 0; k < 3; k++) {
                auto t0 = clock_type::now();
                parts[k]();
                ms[k].push_back(
                    std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
            }
        }
    }
    const double convert = baseline().convert.median_ms;
    const timing drawn = summarise(ms[0]), hud = summarise(ms[1]), frame = summarise(ms[2]);
    report(state, frame);
    state.counters["instruments_x_palconv"] = drawn.median_ms / convert;
    state.counters["hud_x_palconv"] = hud.median_ms / convert;
    state.counters["pieces_x_palconv"] = (frame.median_ms - hud.median_ms) / convert;
}

const int registered = [] {
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway_pod_page_off_and_on",
                                 pod_page_off_and_on)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway_cockpit_parts", cockpit_parts)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway_instruments",
                                 instruments_in_cockpit)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway_cockpit_off_and_on",
                                 cockpit_off_and_on)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway", in_flight_frame, 1)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway_16_steps", in_flight_frame, 16)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("flight_frame/640x480/korea_runway_clouds_off_and_on",
                                 clouds_off_and_on)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

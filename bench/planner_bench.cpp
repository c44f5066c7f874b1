// The planner map's three layers over Korea's bridge strike, each drawing as its thread runs it
// without the yields: one overlay pass over the 64 x 64 sectors, one waypoint-layer build and
// full draw, and one ground drawing at the scale the load fits to the route, against the
// baselines measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/frame_baselines.h"
#include "bench/world_scenes.h"
#include "game/drone/drone.h"
#include "game/menus/frontend.h"
#include "game/menus/maps/planner.h"
#include "game/mission/mission.h"
#include "library/3dvisual/planmap.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"

namespace {

using namespace frame_baselines;

int no_yield() {
    return 0;
}

void set_up_mission() {
    static bool done = false;
    if (done) return;
    enter_demo_data();
    trig_init();
    world_scenes::load_theatre("korea.wz");
    war_zone = 2;
    drone_types_init();
    mission_list_build();
    mission* bridge = nullptr;
    for (mission* m = mission_first(); m; m = mission_next(m))
        if (m->war_zone == 2 && m->game_flow == 3 && m->number == 1) bridge = m;
    if (!bridge) {
        fprintf(stderr, "planner bench: no Korean bridge strike\n");
        std::exit(1);
    }
    mission_load(bridge);
    for (screen*& s : map_surfaces) s = screen_create(640, 480);
    map_layer_yield = no_yield;
    map_yield_if_due = no_yield;
    for (int n = 1; n <= MAP_KEYS; n++) map_keys[n] = 1;
    map_build_waypoint_lines();
    map_waypoint_bounds();
    done = true;
}

void overlay_pass(benchmark::State& state) {
    set_up_mission();
    baseline();
    timing t{};
    for (auto _ : state)
        t = time_runs([] {
            map_request[LAYER_OVERLAY] = 1;
            map_overlay_draw();
        });
    report(state, t);
}

void waypoint_layer(benchmark::State& state) {
    set_up_mission();
    baseline();
    timing t{};
    for (auto _ : state)
        t = time_runs([] {
            map_build_waypoint_lines();
            map_waypoint_draw();
        });
    report(state, t);
    state.counters["commands"] = mapway_count;
}

void ground_draw(benchmark::State& state) {
    set_up_mission();
    baseline();
    timing t{};
    for (auto _ : state) t = time_runs(map_ground_draw);
    report(state, t);
    // How much of the picture the ground covers, so that a drawing that drew nothing shows.
    const screen* s = map_surfaces[SURF_GROUND];
    bool seen[256] = {};
    int colours = 0;
    for (int i = 0; i < s->width * s->height; i++)
        if (!seen[s->pixels[i]]) seen[s->pixels[i]] = true, colours++;
    state.counters["colours"] = colours;
    state.counters["scale"] = map_view.scale;
}

BENCHMARK(overlay_pass)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(waypoint_layer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ground_draw)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

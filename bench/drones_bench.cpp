// The drones' step at a full pool: 400 drones (fighters attacking, helicopters, ships, ground
// vehicles and 100 soldiers in groups of four) moved by movement_update_all, one step a frame
// at acceleration 1 and sixteen at 16; and the start-up read of the 74 movement files. Each is
// measured beside a plain loop of the same count in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/drone_loop.h"
#include "bench/frame_baselines.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/manmanip.h"
#include "game/drone/ship.h"
#include "library/3dvisual/mobobjs.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/memory.h"

namespace {

using namespace frame_baselines;

constexpr int32_t FT = 256, KNOTS = 432;
constexpr int32_t MID = 32 << 22;

drone* with_route(task* t, int32_t type, int32_t x_ft, int32_t y_ft, int32_t z_ft, int32_t knots,
                  int32_t formation = 0) {
    drone* d = drone_new(t);
    drone_set_object_type(d, type);
    if (formation) drone_set_formation(d, formation);
    const int32_t legs[4][2] = {{0, 0}, {0, 20000}, {20000, 20000}, {20000, 0}};
    for (const auto& l : legs) {
        waypoint* w = waypoint_add(d);
        waypoint_set_position(w, MID + (x_ft + l[0]) * FT, MID + (y_ft + l[1]) * FT, z_ft * FT);
        waypoint_set_speed(w, knots * KNOTS);
    }
    return d;
}

// The world of the benchmark, made once: the drones on their routes and every fighter on an
// attack run at a helicopter of the other side.
void set_up_drones() {
    static bool done = false;
    if (done) return;
    maths_init();
    drone_types_init();
    task_delete_all();
    ship_init();
    mobobj_reset();
    delta_time = 0x7fffffff / 100;
    frame_step = 0.01;
    std::vector<drone*> fighters, helicopters;
    task* f = task_new();
    task_set_side(f, 2), task_set_type(f, 6);
    for (int i = 0; i < 100; i++) fighters.push_back(with_route(f, 234, i * 300, 0, 8000, 450));
    task* h = task_new();
    task_set_side(h, 1), task_set_type(h, 1);
    for (int i = 0; i < 80; i++)
        helicopters.push_back(with_route(h, 64, i * 400, 5000, 2000, 120));
    task* s = task_new();
    task_set_side(s, 1), task_set_type(s, 17);
    for (int i = 0; i < 20; i++) with_route(s, 320, i * 2000, -30000, 0, 25);
    task* v = task_new();
    task_set_side(v, 2), task_set_type(v, 21);
    for (int i = 0; i < 100; i++) with_route(v, 219, i * 200, -10000, 0, 30);
    task* men = task_new();
    task_set_side(men, 2), task_set_type(men, 9);
    for (int i = 0; i < 25; i++) with_route(men, 0, i * 100, -5000, 0, 3, 90);
    movement_start();
    for (size_t i = 0; i < fighters.size(); i++) {
        fighters[i]->current_target = &helicopters[i % helicopters.size()]->own_handle;
        fighters[i]->flags |= DF_ATTACKING;
    }
    done = true;
}

void movement_step(benchmark::State& state, int steps) {
    set_up_drones();
    state.counters["drones"] = drone_pool_used();
    timing t{}, plain{};
    for (auto _ : state) {
        t = time_runs([&] {
            for (int i = 0; i < steps; i++) {
                movement_update_all();
                global_time += 1;
            }
        });
        plain = time_runs([&] {
            for (int i = 0; i < steps; i++) drone_plain_loop();
        });
    }
    state.counters["median_ms"] = t.median_ms;
    state.counters["p95_ms"] = t.p95_ms;
    state.counters["max_ms"] = t.max_ms;
    state.counters["plain_ms"] = plain.median_ms;
    state.counters["x_plain"] = t.median_ms / plain.median_ms;
}

void load_movement_files(benchmark::State& state) {
    enter_demo_data();
    timing t{}, plain{};
    for (auto _ : state) {
        t = time_runs(manmanip_load_all);
        // The same 74 files read into memory and nothing more.
        plain = time_runs([] {
            for (int i = 0; i < MOVEMENT_FILES; i++) {
                char name[64];
                std::snprintf(name, sizeof name, "3DDATA\\%s.ROT", movement_names[i]);
                int32_t size = 0;
                void* text = load_variable_file(name, &size, __FILE__, __LINE__);
                benchmark::DoNotOptimize(text);
                mem_free(text, __FILE__, __LINE__);
            }
        });
    }
    state.counters["median_ms"] = t.median_ms;
    state.counters["max_ms"] = t.max_ms;
    state.counters["plain_read_ms"] = plain.median_ms;
    state.counters["x_plain"] = t.median_ms / plain.median_ms;
}

}  // namespace

BENCHMARK_CAPTURE(movement_step, acceleration_1, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movement_step, acceleration_16, 16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(load_movement_files)->Iterations(1)->Unit(benchmark::kMillisecond);

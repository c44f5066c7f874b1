// One flight-model sub-step of the player's aircraft (ten physics steps of a 20 ms frame) in a
// banked, pulling turn, against the baselines measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/frame_baselines.h"
#include "game/models/model_p.h"

namespace {

using namespace frame_baselines;

model_physics aircraft{};

void set_up_aircraft() {
    model_env.ground_height = [](double, double) { return 0.0; };
    model_p_tables_init();
    aircraft = model_physics{};
    aircraft.pos[0] = aircraft.pos[1] = 500000.0;
    aircraft.pos[2] = -10000.0;
    aircraft.u = 510.0;
    aircraft.flags = MODEL_GEAR_UP;
    aircraft.mass.fuel = MODEL_INTERNAL_FUEL;
    aircraft.ctl.power = aircraft.ctl.throttle = 0.9;
    aircraft.ctl.pitch = 0.3;
    aircraft.ctl.roll = 0.1;
    model_p_set_attitude(aircraft, 0.3, 0.05, 1.0);
    model_p_engine_reset(aircraft);
    model_p_mass_update(aircraft);
}

void sub_step() {
    for (int i = 0; i < 10; i++) model_p_step(aircraft, 0.002);
    benchmark::DoNotOptimize(aircraft.pos[2]);
}

void flight_model_sub_step(benchmark::State& state) {
    baseline();
    set_up_aircraft();
    timing t{};
    for (auto _ : state) t = time_runs(sub_step);
    report(state, t);
}

const int registered = [] {
    benchmark::RegisterBenchmark("flight_model/sub_step_10_inner", flight_model_sub_step)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

// The plain loop the drone benchmarks measure beside their step: every drone of the pool moved
// along its velocity, and nothing more.
#pragma once
#include <benchmark/benchmark.h>

#include "game/drone/drone.h"

inline void drone_plain_loop() {
    for (drone& d : drone_pool) {
        d.last_move[0] += d.velocity[0] >> 8;
        d.last_move[1] += d.velocity[1] >> 8;
        benchmark::DoNotOptimize(d.last_move);
    }
}

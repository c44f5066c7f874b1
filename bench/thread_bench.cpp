// Cost of a scheduling decision, of a real hand-over between two cooperative threads, and of the
// event ring.
#include <benchmark/benchmark.h>

#include "library/system/event.h"
#include "library/system/thread.h"

namespace {

void BM_SchedPickFullTable(benchmark::State& state) {
    thread_slot slots[THREAD_SLOTS] = {};
    for (int i = 0; i < THREAD_SLOTS; i++) {
        slots[i].id = static_cast<uint32_t>(i + 1);
        slots[i].stride = slots[i].base_stride = STRIDE_DEFAULT + static_cast<uint32_t>(i);
        slots[i].pass = STRIDE_DEFAULT;
    }
    int current = 0;
    int32_t last = 0, now = 0;
    for (auto _ : state) {
        current = sched_pick(slots, THREAD_SLOTS, current, ++now, &last);
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_SchedPickFullTable);

void partner() {
    for (;;) thread_yield();
}

// One iteration: this thread yields to its partner and gets the token back.
void BM_ThreadHandOver(benchmark::State& state) {
    static bool started = false;
    if (!started) {
        started = true;
        thread_system_init();
        thread_create("Partner", partner);
    }
    for (auto _ : state) thread_yield();
}
BENCHMARK(BM_ThreadHandOver);

void BM_EventPostAndGet(benchmark::State& state) {
    event e{EV_MOUSE_CLICK, 1, 2, 3, 4}, out;
    for (auto _ : state) {
        event_post(&e);
        event_get(&out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_EventPostAndGet);

}  // namespace

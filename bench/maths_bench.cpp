// Costs of the fixed-point operations the renderer and the flight run per point and per object,
// and of a pool allocation with many blocks already taken.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "library/maths/maths.h"
#include "library/system/memory.h"

namespace {

// The tables only need plausible contents here; computing them avoids writing files.
void fill_tables() {
    static bool done = false;
    if (done) return;
    for (int i = 0; i < SIN_TABLE_ENTRIES; i++) sin_table[i] = trig_compute_sin(i);
    for (int i = 0; i < ARCSIN_TABLE_ENTRIES; i++) arcsin_table[i] = trig_compute_arcsin(i);
    for (int i = 0; i < ARCCOS_TABLE_ENTRIES; i++) arccos_table[i] = trig_compute_arccos(i);
    for (int i = 0; i < ARCTAN_TABLE_ENTRIES; i++) arctan_table[i] = trig_compute_arctan(i);
    done = true;
}

void BM_matrix_mul_vector(benchmark::State& state) {
    fill_tables();
    matrix3 m;
    matrix_from_angles(0x12345678u, 0x0badf00du, 0x33333333u, m);
    vector3 v = {1 << 24, -(1 << 22), 12345}, out{};
    for (auto _ : state) {
        matrix_mul_vector(m, v, out);
        v.x += 17;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_matrix_mul_vector);

void BM_fix_atan2(benchmark::State& state) {
    fill_tables();
    int32_t x = 1000, y = -77777;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fix_atan2(x, y));
        x += 12345;
        y -= 777;
    }
}
BENCHMARK(BM_fix_atan2);

void BM_matrix_from_angles(benchmark::State& state) {
    fill_tables();
    binary_angle h = 0;
    matrix3 m;
    for (auto _ : state) {
        matrix_from_angles(h, h * 3u, h * 7u, m);
        h += 0x01000193u;
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_matrix_from_angles);

void BM_mul_table_257(benchmark::State& state) {
    int32_t t[257];
    int32_t m = 0x5A5A5A5A;
    for (auto _ : state) {
        mul_table_257(m++, t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_mul_table_257);

// Allocation and release of one 128-byte block while most of its pool is taken.
void BM_mem_alloc_free_busy_pool(benchmark::State& state) {
    std::vector<void*> held;
    for (int i = 0; i < 1000; i++) held.push_back(MEM_ALLOC(128));
    for (auto _ : state) {
        void* p = MEM_ALLOC(128);
        benchmark::DoNotOptimize(p);
        MEM_FREE(p);
    }
    for (void* p : held) MEM_FREE(p);
}
BENCHMARK(BM_mem_alloc_free_busy_pool);

}  // namespace

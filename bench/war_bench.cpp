// The war model's and the weapons' step over a generated worst case: 399 drones clustered in
// nine war sectors so that every list overflows, a patrol of 20 on each side, two battles of
// sixteen tanks a side, 20 radars, 500 ground sites and a full round pool. One step of
// war_update and weapons_update_frame at acceleration 1 and sixteen at 16, with the mean, p99
// and max, the heap allocations per step and war_init's time, beside a plain loop over the same
// 400 drones and the 640 x 480 clear and palette conversion, all measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/drone_loop.h"
#include "bench/frame_baselines.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/maths/maths.h"

namespace {
std::atomic<long> heap_allocations{0};
}

void* operator new(std::size_t n) {
    heap_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace frame_baselines;

constexpr int32_t FT = 256, KNOTS = 432;
constexpr int32_t MID = 32 << 22;
constexpr int32_t SPREAD_FT = 3 * 16384;  // nine war sectors

std::vector<object_3d> defs;
std::vector<object_3d*> table;

drone* placed(task* t, int32_t type, int32_t i, int32_t z_ft, int32_t knots, bool target_wp) {
    drone* d = drone_new(t);
    drone_set_object_type(d, type);
    int32_t x = (i * 977) % SPREAD_FT - SPREAD_FT / 2, y = (i * 613) % SPREAD_FT - SPREAD_FT / 2;
    const int32_t legs[3][2] = {{0, 0}, {3000, 0}, {6000, 0}};
    for (int k = 0; k < 3; k++) {
        waypoint* w = waypoint_add(d);
        waypoint_set_position(w, MID + (x + legs[k][0]) * FT, MID + (y + legs[k][1]) * FT,
                              z_ft * FT);
        waypoint_set_speed(w, knots * KNOTS);
        if (k > 0) waypoint_set_type(w, target_wp && k == 2 ? 4 : 2);
    }
    return d;
}

task* new_task(int32_t side, int32_t type, int32_t cell = 0) {
    task* t = task_new();
    task_set_side(t, side);
    task_set_type(t, type);
    task_set_battle_cell(t, cell);
    return t;
}

double war_init_ms = 0;

void set_up_war() {
    static bool done = false;
    if (done) return;
    maths_init();
    winfo_init();
    // Every object a plain 10-ft block, so rounds and drones have their instances.
    defs.assign(WINFO_OBJECTS + 1, object_3d{});
    table.assign(WINFO_OBJECTS + 1, nullptr);
    for (int n = 1; n <= WINFO_OBJECTS; n++) {
        defs[n].number = n;
        defs[n].height = 10 * FT;
        table[n] = &defs[n];
    }
    objects3d_table = table.data();
    objects3d_count = WINFO_OBJECTS + 1;
    drone_types_init();
    task_delete_all();
    ship_init();
    mobobj_reset();
    gameplay_init_sectors();
    targets_reset();
    rounds_reset();
    delta_time = 0x7fffffff / 100;
    frame_step = 0.01;
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) gameplay_set_sector_side(x < 32 ? 1 : 2, x << 22, y << 22);
    // 500 sites: two guns and two missile sites in each of 125 sectors around the cluster.
    for (int k = 0; k < 125; k++) {
        int32_t sx = 26 + k % 12, sy = 26 + k / 12;
        for (int j = 0; j < 2; j++) {
            gameplay_add_object(GP_AAA, (sx << 22) + 100000 + j * 900000, (sy << 22) + 200000);
            gameplay_add_object(GP_SAM, (sx << 22) + 2000000 + j * 900000, (sy << 22) + 2500000);
        }
    }
    gameplay_spawn_ground_objects();
    int n = 0;
    task* player = new_task(1, 6);
    user_drone = placed(player, 453, n++, 3000, 400, false);
    task_set_user(player);
    for (int side = 1; side <= 2; side++) {
        task* cap = new_task(side, 15);
        for (int i = 0; i < 20; i++) placed(cap, 234, n++, 8000, 400, false);
        task* fighters = new_task(side, 6);
        for (int i = 0; i < 80; i++) placed(fighters, 234, n++, 6000, 450, false);
        task* helis = new_task(side, 1);
        for (int i = 0; i < 45; i++) placed(helis, side == 1 ? 64 : 222, n++, 500, 120, false);
        task* radars = new_task(side, 19);
        for (int i = 0; i < 10; i++) placed(radars, 77, n++, 0, 0, false);
        task* guns = new_task(side, 19);
        for (int i = 0; i < 12; i++) placed(guns, 99, n++, 0, 0, false);
        for (int cell = 1; cell <= 2; cell++) {
            task* tanks = new_task(side, 8, cell);
            for (int i = 0; i < 16; i++) placed(tanks, side == 1 ? 244 : 90, n++, 0, 12, true);
        }
    }
    auto t0 = clock_type::now();
    war_init();
    war_init_ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
    movement_start();
    battle_setup();
    for (drone& d : drone_pool) {
        d.flags |= DF_STARTED;
        d.start_time = 0;
        d.flags &= ~(DF_ADVANCING | DF_EVADING);
    }
    // A full round pool: shells on their way across the cluster.
    viewpoint vp{MID, MID, 3000 * FT, {}};
    matrix_identity(vp.m);
    while (rounds_live < ROUND_POOL_SIZE - 8)
        if (!round_activate(round_launch_ballistic(21, vp, nullptr, nullptr))) break;
    global_time = 1000;
    done = true;
}

struct stats {
    double mean, p99, max;
};
template <class Fn>
stats measure(Fn&& fn, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; i++) {
        auto t0 = clock_type::now();
        fn();
        ms.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    return {sum / ms.size(), ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

void war_step(benchmark::State& state, int steps) {
    set_up_war();
    const baselines& base = baseline();
    stats war{}, weapons{}, both{}, plain{};
    long allocations = 0;
    for (auto _ : state) {
        // The four decision phases each count: frame_count walks them, fixed over the steps.
        auto one_frame = [&](bool do_war, bool do_weapons) {
            for (int i = 0; i < steps; i++) {
                if (do_weapons) weapons_update_frame();
                if (do_war) war_update();
                global_time += 1;
                // Keep the pool full as rounds end.
                while (do_weapons && rounds_live < ROUND_POOL_SIZE - 8) {
                    viewpoint vp{MID, MID, 3000 * FT, {}};
                    matrix_identity(vp.m);
                    if (!round_activate(round_launch_ballistic(21, vp, nullptr, nullptr))) break;
                }
            }
            frame_count++;
        };
        long before = heap_allocations.load();
        war = measure([&] { one_frame(true, false); }, 200);
        allocations = heap_allocations.load() - before;
        weapons = measure([&] { one_frame(false, true); }, 200);
        both = measure([&] { one_frame(true, true); }, 200);
        plain = measure([&] {
            for (int i = 0; i < steps; i++) drone_plain_loop();
        }, 200);
    }
    state.counters["drones"] = drone_pool_used();
    state.counters["rounds"] = rounds_live;
    state.counters["records_peak"] = war_allied_peak + war_enemy_peak;
    state.counters["war_mean_ms"] = war.mean;
    state.counters["war_p99_ms"] = war.p99;
    state.counters["war_max_ms"] = war.max;
    state.counters["weapons_mean_ms"] = weapons.mean;
    state.counters["weapons_p99_ms"] = weapons.p99;
    state.counters["weapons_max_ms"] = weapons.max;
    state.counters["both_max_ms"] = both.max;
    state.counters["plain_mean_ms"] = plain.mean;
    state.counters["palconv_ms"] = base.convert.median_ms;
    state.counters["memset_ms"] = base.memset.median_ms;
    state.counters["x_palconv_worst"] = both.max / base.convert.median_ms;
    state.counters["war_heap_allocs"] = static_cast<double>(allocations) / 200;
    state.counters["war_init_ms"] = war_init_ms;
}

}  // namespace

BENCHMARK_CAPTURE(war_step, acceleration_1, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(war_step, acceleration_16, 16)->Iterations(1)->Unit(benchmark::kMillisecond);

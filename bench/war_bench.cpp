// The war model's and the weapons' step over a generated worst case: 399 drones clustered in
// nine war sectors so that every list overflows, a patrol of 20 on each side, two battles of
// sixteen tanks a side, 20 radars, 500 ground sites and a full round pool. One step of
// war_update and weapons_update_frame at acceleration 1 and sixteen at 16, with the mean, p99
// and max, the heap allocations, line-of-sight tests and ring searches per step and war_init's
// time, beside a plain loop over the same 400 drones and the 640 x 480 clear and palette
// conversion, all measured in the same run.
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
#include "game/flight/gameloop.h"
#include "game/gameplay/gameplay.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/maths/maths.h"

namespace {
std::atomic<long> heap_allocations{0};
}

// The replaced operators pair malloc with free; the compiler cannot see that they are one pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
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
std::vector<drone*> gunners;

// Shells fired from all over the cluster in every direction, a quarter of them low over the
// sites, the rest among the aircraft; each fired by one of the guns, by turns.
void fill_round_pool() {
    static uint32_t shot = 0;
    while (rounds_live < ROUND_POOL_SIZE - 8) {
        uint32_t k = shot++;
        uint32_t h = k * 2654435761u;
        int32_t x = static_cast<int32_t>(h % SPREAD_FT) - SPREAD_FT / 2;
        int32_t y = static_cast<int32_t>((h >> 7) % SPREAD_FT) - SPREAD_FT / 2;
        int32_t z_ft = k % 4 == 0 ? 20 + static_cast<int32_t>(h % 200)
                                  : 500 + static_cast<int32_t>((h >> 3) % 7500);
        viewpoint vp{MID + x * FT, MID + y * FT, z_ft * FT, {}};
        matrix_from_angles(h, static_cast<binary_angle>((h >> 11) % 0x08000000) - 0x04000000, 0,
                           vp.m);
        drone* gun = gunners[k % gunners.size()];
        if (!round_activate(round_launch_ballistic(21, vp, drone_own_target_handle(gun), gun)))
            break;
    }
}

void set_up_war() {
    static bool done = false;
    if (done) return;
    maths_init();
    winfo_init();
    // Every object a plain block of 30 ft radius that rounds collide with, so rounds and drones
    // have their instances and every round's step is tested against them.
    defs.assign(WINFO_OBJECTS + 1, object_3d{});
    table.assign(WINFO_OBJECTS + 1, nullptr);
    for (int n = 1; n <= WINFO_OBJECTS; n++) {
        defs[n].number = n;
        defs[n].height = 40 * FT;
        defs[n].radius = 30 * FT;
        defs[n].flags = OBJ_CASTS_SHADOW | OBJ_COLLIDABLE;
        table[n] = &defs[n];
    }
    objects3d_max_height = 40 * FT;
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
        for (int i = 0; i < 12; i++) gunners.push_back(placed(guns, 99, n++, 0, 0, false));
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
    player_invulnerable = 1;
    fill_round_pool();
    // As a flight's set-up ends.
    mobobj_index_prepare();
    global_time = 1000;
    done = true;
}

// What the steps leave of the rounds and the drones, so a faster step can show it changed
// nothing: 48 bits of FNV-1a, exact in a counter.
double state_hash() {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; i++, v >>= 8) h = (h ^ static_cast<uint8_t>(v)) * 1099511628211ull;
    };
    for (const weapon_round& r : round_pool) {
        mix(r.type), mix(r.flags), mix(r.generation), mix(r.distance), mix(r.speed);
        mix(r.vp.x), mix(r.vp.y), mix(r.vp.z), mix(r.pitch);
    }
    for (const drone& d : drone_pool) {
        mix(d.vp.x), mix(d.vp.y), mix(d.vp.z), mix(d.damage), mix(d.dead), mix(d.flags);
        mix(d.weapon), mix(d.target_lock_time);
    }
    mix(target_segment_tests), mix(war_ring_searches), mix(rounds_live);
    return static_cast<double>(h >> 16);
}

struct stats {
    double mean, p99, max;
};
double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}
// fn runs one frame and answers the milliseconds it measured.
template <class Fn>
stats measure(Fn&& fn, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; i++) ms.push_back(fn());
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    return {sum / ms.size(), ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

void war_step(benchmark::State& state, int steps) {
    set_up_war();
    const baselines& base = baseline();
    stats war{}, weapons{}, both{}, plain{};
    // The first frame measured; at acceleration 1, which runs first, the flight's first step:
    // every drone decides from nothing, on cold memory.
    double war_first_ms = -1;
    // Per frame of `steps` steps, over the frames of the war-only and weapons-only runs.
    long war_allocations = 0, weapons_allocations = 0;
    int64_t war_segment_tests = 0, weapons_segment_tests = 0, ring_searches = 0;
    constexpr int FRAMES = 200;
    for (auto _ : state) {
        // The four decision phases each count: frame_count walks them, fixed over the steps.
        // The refill of the round pool between steps is not timed.
        auto one_frame = [&](bool do_war, bool do_weapons, bool count) {
            double ms = 0;
            for (int i = 0; i < steps; i++) {
                long a0 = heap_allocations.load();
                int64_t s0 = target_segment_tests, r0 = war_ring_searches;
                auto t0 = clock_type::now();
                long a1 = a0;
                int64_t s1 = s0;
                if (do_war && do_weapons) {
                    gameloop_weapons_and_war();
                } else {
                    if (do_weapons) weapons_update_frame();
                    a1 = heap_allocations.load();
                    s1 = target_segment_tests;
                    if (do_war) war_update();
                }
                ms += ms_since(t0);
                if (count) {
                    weapons_allocations += a1 - a0;
                    war_allocations += heap_allocations.load() - a1;
                    weapons_segment_tests += s1 - s0;
                    war_segment_tests += target_segment_tests - s1;
                    ring_searches += war_ring_searches - r0;
                }
                global_time += 1;
                // Keep the pool full as rounds end.
                if (do_weapons) fill_round_pool();
            }
            frame_count++;
            return ms;
        };
        war = measure([&] {
            double ms = one_frame(true, false, true);
            if (war_first_ms < 0) war_first_ms = ms;
            return ms;
        }, FRAMES);
        weapons = measure([&] { return one_frame(false, true, true); }, FRAMES);
        both = measure([&] { return one_frame(true, true, false); }, FRAMES);
        plain = measure([&] {
            auto t0 = clock_type::now();
            for (int i = 0; i < steps; i++) drone_plain_loop();
            return ms_since(t0);
        }, FRAMES);
    }
    auto per_step = [&](double total) { return total / (FRAMES * steps); };
    state.counters["drones"] = drone_pool_used();
    state.counters["rounds"] = rounds_live;
    state.counters["records_peak"] = war_allied_peak + war_enemy_peak;
    state.counters["war_mean_ms"] = war.mean;
    state.counters["war_p99_ms"] = war.p99;
    state.counters["war_max_ms"] = war.max;
    state.counters["weapons_mean_ms"] = weapons.mean;
    state.counters["weapons_p99_ms"] = weapons.p99;
    state.counters["weapons_max_ms"] = weapons.max;
    state.counters["both_mean_ms"] = both.mean;
    state.counters["both_p99_ms"] = both.p99;
    state.counters["both_max_ms"] = both.max;
    state.counters["plain_mean_ms"] = plain.mean;
    state.counters["palconv_ms"] = base.convert.median_ms;
    state.counters["memset_ms"] = base.memset.median_ms;
    state.counters["x_palconv_worst"] = both.max / base.convert.median_ms;
    state.counters["war_heap_allocs"] = per_step(static_cast<double>(war_allocations));
    state.counters["weapons_heap_allocs"] = per_step(static_cast<double>(weapons_allocations));
    state.counters["war_los_tests"] = per_step(static_cast<double>(war_segment_tests));
    state.counters["weapons_los_tests"] = per_step(static_cast<double>(weapons_segment_tests));
    state.counters["ring_searches"] = per_step(static_cast<double>(ring_searches));
    state.counters["war_init_ms"] = war_init_ms;
    state.counters["war_first_ms"] = war_first_ms;
    state.counters["state_hash"] = state_hash();
}

}  // namespace

BENCHMARK_CAPTURE(war_step, acceleration_1, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(war_step, acceleration_16, 16)->Iterations(1)->Unit(benchmark::kMillisecond);

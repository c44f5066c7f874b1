// The player's aircraft with its stores: every object number a small square, the aircraft's
// model with a rack of three positions on each station's part (the wingtip parts one level
// down), the user drone at 1000 ft, a loadout each test chooses and the sounds recorded.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/gameloop.h"
#include "game/mission/stores.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/neighbours.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/system/memory.h"
#include "round_fixture.h"

namespace stores_test {

constexpr int32_t FT = 256, TILE = 1 << 22;
constexpr int32_t AIR_X = 8 * TILE, AIR_Y = 8 * TILE, AIR_Z = 1000 * FT;
constexpr int32_t RACK = 12, WINGTIP = 13, PLAIN = 10;

inline std::function<void()>& loadout() {
    static std::function<void()> f;
    return f;
}
inline void run_loadout() {
    if (loadout()) loadout()();
}

// Part p of the aircraft sits p ft to the right; rack position k is k + 1 ft below its part.
inline int32_t part_x(int part) {
    return AIR_X + part * FT;
}
inline int32_t rack_z(int position) {
    return AIR_Z - (position + 1) * FT;
}

inline obj3d::sub_entry sub_at(int32_t object, int32_t x, int32_t y, int32_t z) {
    return {object, x, y, z, {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}};
}

// Blocks in use in the memory pools.
inline int pool_blocks_in_use() {
    int n = 0;
    for (const mem_pool* p = mem_pools; p->base; p++)
        for (int b = 0; b < p->block_count; b++) n += (p->bitmap[b / 8] >> (7 - b % 8)) & 1;
    return n;
}

// The quick-start kind of load: gun, AIM-9L on the wingtips, AMRAAM, three MK-82 on each
// inner rack, rocket pods, the centre-line tank.
inline void mixed_load() {
    wpn_set_hardpoint(9, 0);
    wpn_set_weapon(9, 21, 1, 1);
    wpn_set_hardpoint(8, 0);
    wpn_set_weapon(8, 23, 1, 1);
    wpn_set_hardpoint(6, 2);
    wpn_set_weapon(6, 24, 1, 1);
    wpn_set_hardpoint(4, 5);
    wpn_set_weapon(4, 30, 2, 3);
    wpn_set_hardpoint(2, 4);
    wpn_set_weapon(2, 25, 1, 1);
    wpn_set_sensor(0, SENSOR_CENTRE_TANK);
}

struct stores_fixture : round_fixture {
    drone player{};

    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        f.count = 1216;
        obj3d::def square = round_square();
        obj3d::def rack = square, wingtip = square, aircraft = square;
        for (int k = 0; k < 3; k++) rack.subs.push_back(sub_at(PLAIN, 0, 0, -(k + 1) * FT));
        wingtip.subs.push_back(sub_at(RACK, 0, 0, 0));
        for (int p = 0; p < 19; p++)
            aircraft.subs.push_back(sub_at(p == 17 || p == 18 ? WINGTIP : RACK, p * FT, 0, 0));
        f.defs = {{PLAIN, square}, {RACK, rack}, {WINGTIP, wingtip}, {606, aircraft}};
        f.shared = PLAIN;
        for (int n = 1; n < f.count; n++)
            if (n != PLAIN && n != RACK && n != WINGTIP && n != 606) f.same.push_back(n);
        install_round_file(f);
        winfo_init_pylon_types();
        winfo_init_pod_types();
        crew_role = 2;
        end_reason = END_NONE;
        unlimited_weapons = 0;
        networked = 0;
        designated_target = {};
        for (uint8_t& b : failure_flags) b = 0;
        hud_init();
        set_step(10);
        player.vp = level_at(AIR_X, AIR_Y, AIR_Z);
        inst3d_create(606, &player.inst, &player.vp, nullptr, 0);
        player.inst.user_type = 1;
        player.inst.owner = &player;
        player.drone_class = 1;
        inst3d_update_tree(&player.inst);
        user_drone = &player;
        flight_model.landed = 0;
        userdr_set_gear_state(GEAR_UP);
        view_mode = VIEW_COCKPIT;
        loadout() = mixed_load;
        weapons_loadout = run_loadout;
        fly();
    }
    void TearDown() override {
        loadout() = nullptr;
        weapons_reset_stores();
        weapons_loadout = payload_apply_loadout;
        weapons_computer_use_default();
        rounds_reset();
        inst3d_free(&player.inst);
        user_drone = nullptr;
        userdr_set_mission_objects(nullptr, 0);
        userdr_set_gear_state(GEAR_DOWN);
        selection_latch = 0;
        round_fixture::TearDown();
    }
    // A new flight with the chosen loadout.
    void fly() {
        weapons_reset_stores();
        weapons_compute_stores();
    }
    // Walks the selection to the type, as the Enter key does, and lets Space go.
    void select(int32_t type) {
        for (int i = 0; i < 12 && selected_weapon != type; i++) weapons_select_next_station(-1);
        ASSERT_EQ(selected_weapon, type);
        selection_latch = 0;
    }
    int live_of_type(int32_t type) const {
        int n = 0;
        for (const weapon_round& r : round_pool) n += r.type == type;
        return n;
    }
    std::vector<const weapon_round*> rounds_of_type(int32_t type) const {
        std::vector<const weapon_round*> v;
        for (const weapon_round& r : round_pool)
            if (r.type == type) v.push_back(&r);
        return v;
    }
};

}  // namespace stores_test

// The radar's world in the test process: a few object definitions with radar classes, the
// aircraft at a known place heading north, drones filed in the tile lists and ground objects
// in a tile's static list; fatal errors turned into exceptions.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/maths/maths.h"
#include "support/expect_fatal.h"

namespace radar_fixture {
constexpr int32_t FT = 256;
constexpr int32_t NM = RADAR_NM;
// Object numbers of the fixture's definitions.
constexpr int32_t JET = 300, TANK = 301, EWR = 46, ROCK = 302, SAM = 1145;
constexpr int32_t SIGNATURE = 30000;
}  // namespace radar_fixture

struct RadarTest : ::testing::Test {
    static constexpr int32_t OBJECTS = 1216;
    std::vector<object_3d> defs = std::vector<object_3d>(OBJECTS);
    std::vector<object_3d*> table = std::vector<object_3d*>(OBJECTS, nullptr);
    object_3d** saved_table = nullptr;
    int32_t saved_count = 0;
    viewpoint own{};
    std::deque<drone> drones;
    std::vector<gndobj_list> grid = std::vector<gndobj_list>(GNDOBJ_TILES);
    std::vector<std::vector<gndobj_entry>> tile_entries = std::vector<std::vector<gndobj_entry>>(GNDOBJ_TILES);
    gndobj_list* saved_grid = nullptr;

    void define(int32_t n, int32_t radar_class, int32_t signature) {
        defs[n] = {};
        defs[n].number = n;
        defs[n].game[OBJ_GAME_RADAR_CATEGORY] = radar_class;
        defs[n].game[OBJ_GAME_RADAR_SIGNATURE] = signature;
        table[n] = &defs[n];
    }
    void SetUp() override {
        using namespace radar_fixture;
        debug_reset_for_tests();
        debug_init();
        debug_set_exit_hook(fatal_throw_hook);
        static bool tables = false;
        if (!tables) maths_init();
        tables = true;
        define(JET, 2, SIGNATURE);
        define(TANK, 1, SIGNATURE);
        define(EWR, 4, SIGNATURE);
        define(SAM, 3, SIGNATURE);
        define(ROCK, 0, SIGNATURE);
        saved_table = objects3d_table;
        saved_count = objects3d_count;
        objects3d_table = table.data();
        objects3d_count = OBJECTS;
        saved_grid = gndobjs_grid;
        gndobjs_grid = grid.data();
        mobobj_reset();
        own = {};
        own.x = 32 << 22;
        own.y = 32 << 22;
        own.z = 5000 * FT;
        matrix_identity(own.m);
        flight_model.vp = &own;
        flight_model.heading = 0;
        flight_model.object = nullptr;
        user_drone = nullptr;
        crew_role = 2;
        radar_init();
        mfd = {};
        mfd.selected = 1;
        radar_power = 1;
    }
    void TearDown() override {
        mobobj_reset();
        gndobjs_grid = saved_grid;
        objects3d_table = saved_table;
        objects3d_count = saved_count;
        flight_model.vp = nullptr;
        designated_target = {};
        radar_init();
        debug_set_exit_hook(nullptr);
        debug_reset_for_tests();
    }
    // A drone of the object at (right, ahead, up) ft from the aircraft, filed in its tile.
    drone* place(int32_t object, int32_t side, int32_t right_ft, int32_t ahead_ft, int32_t up_ft,
                 int32_t drone_class = CLASS_FIXED_WING) {
        using namespace radar_fixture;
        drone& d = drones.emplace_back();
        d.drone_class = drone_class;
        d.vp = {};
        matrix_identity(d.vp.m);
        d.vp.x = own.x + right_ft * FT;
        d.vp.y = own.y + ahead_ft * FT;
        d.vp.z = own.z + up_ft * FT;
        d.inst.object = object;
        d.inst.vp = &d.vp;
        d.inst.user_type = 1;
        d.inst.owner = &d;
        d.inst.flags = static_cast<uint8_t>(side << 1);
        mobobj_link(&d.inst);
        target_set_mobile(&d.own_handle, &d.inst);
        return &d;
    }
    // A ground object in the static list of the tile holding the point.
    gndobj_entry* place_static(int32_t object, int32_t side, int32_t right_ft, int32_t ahead_ft) {
        using namespace radar_fixture;
        int32_t x = own.x + right_ft * FT, y = own.y + ahead_ft * FT;
        int32_t tile = (x >> 22) * 64 + (y >> 22);
        gndobj_list& l = grid[tile];
        auto& v = tile_entries[tile];
        v.reserve(64);  // the entries handed out stay where they are
        gndobj_entry e{};
        e.object = static_cast<uint16_t>(object);
        e.x = static_cast<uint16_t>((x & 0x3FFFFF) >> 8);
        e.y = static_cast<uint16_t>((y & 0x3FFFFF) >> 8);
        e.flags = static_cast<uint16_t>(side << 1);
        v.push_back(e);
        l.entries = v.data();
        l.count = static_cast<int32_t>(v.size());
        return &v.back();
    }
    // One radar scan as the avionics frame runs it.
    void scan() {
        radar_clear_contacts();
        tarscan_update(nullptr);
        if (radar_ground_mode)
            gndradar_update();
        else
            airradar_update();
    }
    static const void* object_of(const target_handle& h) { return h.object; }
};

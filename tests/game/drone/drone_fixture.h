// The drones' world in the test process: the type table, an empty mission, a few object
// definitions (the carriers' decks among them), and fatal errors turned into exceptions.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/maths/maths.h"
#include "support/expect_fatal.h"

constexpr int32_t FT = 256;
constexpr int32_t KNOTS = 432;
// Somewhere in the middle of the world, away from its edges.
constexpr int32_t MID = 32 << 22;

struct DroneTest : ::testing::Test {
    std::vector<object_3d> defs = std::vector<object_3d>(DRONE_TYPES);
    std::vector<object_3d*> table = std::vector<object_3d*>(DRONE_TYPES, nullptr);
    std::vector<sub_object_entry> lha_subs, ship4_subs;
    object_3d** saved_table = nullptr;
    int32_t saved_count = 0;

    // A deck place: a sub-object entry with no object of its own, at (x, y) ft on the deck.
    static sub_object_entry place(int32_t x_ft, int32_t y_ft, int32_t object = 0) {
        sub_object_entry e{};
        e.object = object;
        e.place.x = x_ft * FT;
        e.place.y = y_ft * FT;
        matrix_identity(e.place.m);
        return e;
    }
    void define(int32_t n, int32_t height_ft = 10,
                const std::vector<sub_object_entry>* subs = nullptr) {
        defs[n] = {};
        defs[n].number = n;
        defs[n].height = height_ft * FT;
        if (subs) {
            defs[n].sub_count = static_cast<int32_t>(subs->size());
            defs[n].subs = subs->data();
        }
        table[n] = &defs[n];
    }
    void SetUp() override {
        debug_reset_for_tests();
        debug_init();
        debug_set_exit_hook(fatal_throw_hook);
        static bool tables = false;
        if (!tables) maths_init();
        tables = true;
        define(10, 2);
        // The LHA: its island, then nine deck places.
        lha_subs.push_back(place(0, 0, 10));
        for (int k = 0; k < 9; k++) lha_subs.push_back(place(-40 + 10 * k, 100 - 25 * k));
        define(130, 60, &lha_subs);
        // The cargo ship: four places between two fixed parts.
        ship4_subs = {place(0, 0, 10), place(0, 50),  place(0, 20),
                      place(0, -10),   place(0, -40), place(0, -80, 10)};
        define(571, 30, &ship4_subs);
        saved_table = objects3d_table;
        saved_count = objects3d_count;
        objects3d_table = table.data();
        objects3d_count = DRONE_TYPES;
        drone_types_init();
        task_delete_all();
        ship_init();
        mobobj_reset();
        global_time = 0;
        delta_time = 0x7fffffff / 100;  // a hundredth of a second
        user_drone = nullptr;
        selected_waypoint = nullptr;
        lib_random_seed = 0;
    }
    void TearDown() override {
        task_delete_all();
        ship_init();
        mobobj_reset();
        user_drone = nullptr;
        objects3d_table = saved_table;
        objects3d_count = saved_count;
        debug_set_exit_hook(nullptr);
        debug_reset_for_tests();
    }
    // The text of the fatal error that fn raised, "" when none.
    template <class Fn>
    static std::string fatal_of(Fn&& fn) {
        try {
            fn();
        } catch (const fatal_thrown& f) {
            return f.text;
        }
        return "";
    }
    // A drone of the object type with a route through the points (ft, ft, ft, knots).
    struct point {
        int32_t x, y, z, knots;
        int32_t type = 2, wait = 0;
    };
    static drone* make(task* t, int32_t type, std::initializer_list<point> route,
                       int32_t formation = 0) {
        drone* d = drone_new(t);
        drone_set_object_type(d, type);
        if (formation) drone_set_formation(d, formation);
        for (const point& p : route) {
            waypoint* w = waypoint_add(d);
            waypoint_set_position(w, MID + p.x * FT, MID + p.y * FT, p.z * FT);
            waypoint_set_speed(w, p.knots * KNOTS);
            if (w->prev) waypoint_set_type(w, p.type);
            w->wait = p.wait;
        }
        return d;
    }
    static task* new_task(int32_t side, int32_t type, int32_t cell = 0) {
        task* t = task_new();
        task_set_side(t, side);
        task_set_type(t, type);
        task_set_battle_cell(t, cell);
        return t;
    }
    // Steps the drones for the given seconds of flight time.
    static void run(double seconds) {
        int steps = static_cast<int>(seconds * 100);
        for (int i = 0; i < steps; i++) {
            movement_update_all();
            global_time += 2;
        }
    }
    static int32_t ft(int32_t world) { return (world - MID) / FT; }
};

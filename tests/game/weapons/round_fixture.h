// Rounds over a small object file: the tables built, the pools empty, launch sounds recorded.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "game/drone/userdr.h"
#include "game/flight/gameloop.h"
#include "game/sound/neighbours.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "support/obj3d_fixture.h"

struct launch_play {
    int32_t sample, volume, pan;
};
inline std::vector<launch_play>& launch_plays() {
    static std::vector<launch_play> plays;
    return plays;
}
inline int32_t record_launch_play(int32_t sample, int32_t volume, int32_t pan) {
    launch_plays().push_back({sample, volume, pan});
    return 0;
}

inline viewpoint level_at(int32_t x, int32_t y, int32_t z) {
    viewpoint vp{x, y, z, {}};
    matrix_identity(vp.m);
    return vp;
}

// Steps of n ticks.
inline void set_step(int32_t ticks) {
    frame_step = ticks / 200.0;
    delta_time = static_cast<int32_t>(int64_t(0x7fffffff) * ticks / 200);
}

struct round_fixture : obj3d_fixture {
    // The object numbers the test's rounds are made of, each a small square; those with a
    // part carry one variable sub-object (a flame, a canister's fins), the decoys none can hit.
    void install_rounds(std::initializer_list<int> objects,
                        std::initializer_list<int> with_part = {},
                        std::initializer_list<int> uncollidable = {}) {
        obj3d::object_file f;
        f.count = 1216;
        for (int n : objects) {
            obj3d::def o = round_square();
            if (std::find(with_part.begin(), with_part.end(), n) != with_part.end())
                o.subs = {{0, 0, 0, 0, {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}}};
            if (std::find(uncollidable.begin(), uncollidable.end(), n) != uncollidable.end())
                o.flags = 0;
            f.defs.push_back({n, o});
        }
        install_round_file(f);
    }
    static obj3d::def round_square() {
        obj3d::def d = facing_square();
        d.list.end();
        d.radius = 1024;
        d.flags = OBJ_COLLIDABLE;
        return d;
    }
    // The file installed and the tables, pools and hooks of the rounds ready.
    void install_round_file(const obj3d::object_file& f) {
        maths_init();
        ASSERT_EQ(install(f), "");
        winfo_init();
        mobobj_reset();
        targets_reset();
        rounds_reset();
        rounds_flight_reset();
        launch_plays().clear();
        rounds_sound_play = record_launch_play;
        user_drone = nullptr;
        global_time = 1000;
        game_mode = 0;
        set_step(2);
    }
    void TearDown() override {
        rounds_reset();
        mobobj_reset();
        rounds_sound_play = sound_play;
        obj3d_fixture::TearDown();
    }
};

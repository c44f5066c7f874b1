// The war model's world in the test process: the drones' fixture with the weapon tables, the
// war set up over an empty theatre, and drones placed and linked where a test wants them.
#pragma once
#include <vector>

#include "game/gameplay/gameplay.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/terrain.h"
#include "tests/game/drone/drone_fixture.h"

struct WarTest : DroneTest {
    std::vector<terrain_post> posts;

    void SetUp() override {
        DroneTest::SetUp();
        static bool tables = false;
        if (!tables) winfo_init();
        tables = true;
        terrain_grid = nullptr;
        gameplay_init_sectors();
        targets_reset();
        rounds_reset();
        networked = 0;
        frame_count = 0;
    }
    void TearDown() override {
        war_shutdown();
        terrain_grid = nullptr;
        DroneTest::TearDown();
    }
    // A flat theatre at sea level; tests raise posts where they want ground.
    void flat_terrain() {
        posts.assign(static_cast<size_t>(TERRAIN_POSTS) * TERRAIN_POSTS,
                     terrain_post{0, 255, 100, 100, 0x40, 127, 127});
        terrain_grid = posts.data();
    }
    void set_post(int i, int j, uint16_t feet) { posts[static_cast<size_t>(i) * TERRAIN_POSTS + j].height = feet; }

    // A drone of the type at (x, y, z) feet from MID with a two-waypoint route, linked.
    static drone* place(task* t, int32_t type, int32_t x_ft, int32_t y_ft, int32_t z_ft) {
        drone* d = make(t, type, {{x_ft, y_ft, z_ft, 300}, {x_ft + 2000, y_ft, z_ft, 300}});
        drone_set_position(d, MID + x_ft * FT, MID + y_ft * FT, z_ft * FT);
        d->inst.vp = &d->vp;
        mobobj_link(&d->inst);
        return d;
    }
    static const sector_record* record(int32_t side, int32_t x, int32_t y) {
        return side == 1 ? war_sector_grid[x][y].allied : war_sector_grid[x][y].enemy;
    }
    // Sector of MID.
    static constexpr int32_t S = MID >> 22;
};

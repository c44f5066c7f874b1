// Capture the flag as the demo data sets it up over Korea: the game's own mission reader and
// ground objects in this process, and the count that ends the game for every player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/gameplay/gameplay.h"
#include "game/mission/missfile.h"
#include "game/netplay/netplay.h"
#include "game/drone/drone.h"
#include "game/drone/dtypes.h"
#include "game/drone/movement.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"

namespace {

std::vector<uint8_t> demo_file(const std::string& name) {
    std::ifstream in(std::string(DEMO_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ground object that each filled objective slot of the red side counts.
std::vector<gndobj_entry*> red_objectives() {
    std::vector<gndobj_entry*> found;
    for (int32_t x = 0; x < GAMEPLAY_SECTORS; x++)
        for (int32_t y = 0; y < GAMEPLAY_SECTORS; y++) {
            gameplay_sector& s = gameplay_sector_grid[x][y];
            if (s.side != 2) continue;
            for (gameplay_object* o : s.keep)
                if (o && o->kind) found.push_back(gameplay_nearest_ground_object(o->x, o->y));
        }
    return found;
}

std::vector<int32_t> sent_types;

// The demo's capture-the-flag mission loaded with Korea's objects, ground objects and features,
// the network standing in as a recorder of the message types sent.
struct CaptureTheFlag : ::testing::Test {
    void SetUp() override {
        std::vector<uint8_t> shapes = demo_file("3DDATA/3DOBJS.BIN"),
                             textures = demo_file("3DDATA/OBJTEXT.BIN");
        ASSERT_TRUE(objects3d_install(shapes.data(), static_cast<int32_t>(shapes.size()),
                                      textures.data(), static_cast<int32_t>(textures.size())));
        std::vector<uint8_t> objects = demo_file("korea.wz/GNDOBJS.BIN");
        ASSERT_TRUE(gndobjs_install(objects.data(), static_cast<int32_t>(objects.size()),
                                    "GNDOBJS.BIN"));
        std::vector<uint8_t> f = demo_file("korea.wz/FEATURES.BIN"),
                             l = demo_file("korea.wz/FEATURE1.LYR"),
                             sf = demo_file("korea.wz/SUPER.BIN"),
                             sl = demo_file("korea.wz/SUPER1.LYR");
        ASSERT_TRUE(features_install(f.data(), static_cast<int32_t>(f.size()), l.data(),
                                     static_cast<int32_t>(l.size()), sf.data(),
                                     static_cast<int32_t>(sf.size()), sl.data(),
                                     static_cast<int32_t>(sl.size())));
        std::vector<uint8_t> text = demo_file("missdata/KOREAMC2.dta");
        ASSERT_FALSE(text.empty());
        game_flow = FLOW_CAPTURE_FLAG;
        game_mode = 5;
        mission* m = mission_new();
        m->game_flow = FLOW_CAPTURE_FLAG;
        mission_load_dta(m, "KOREAMC2.dta", reinterpret_cast<const char*>(text.data()),
                         static_cast<int32_t>(text.size()));
        sent_types.clear();
        netplay_use_default_calls();
        netplay.send_all = [](const void* d, int32_t) {
            sent_types.push_back(static_cast<const uint8_t*>(d)[0]);
        };
        netplay.poll = [] {};
        netplay.log = [](const char*, const char*) {};
        net_game_active = 1;
        net_client_server = 1;
        game_running = 1;
    }
    void TearDown() override {
        netplay_use_default_calls();
        net_game_active = net_client_server = 0;
        net_own_index = -1;
        game_running = game_mode = game_flow = 0;
        objects3d_unload();
    }
};

TEST_F(CaptureTheFlag, TheDemoGameEndsForEveryPlayerOnTheStepItsSixteenthObjectiveFalls) {
    // Sixteen objectives, each its own supply pallets that weapons can destroy.
    std::vector<gndobj_entry*> targets = red_objectives();
    ASSERT_EQ(targets.size(), 16u);
    std::set<gndobj_entry*> distinct(targets.begin(), targets.end());
    EXPECT_EQ(distinct.size(), 16u) << "two objectives count the same object";
    for (gndobj_entry* e : targets) {
        ASSERT_NE(e, nullptr) << "an objective with nothing at it";
        EXPECT_EQ(e->object, 473) << "supply pallets";
        EXPECT_EQ((e->flags >> 1) & 3, 2) << "the red side's";
    }

    net_own_index = 1;
    for (size_t k = 0; k + 1 < targets.size(); k++) {
        targets[k]->flags |= GNDOBJ_DESTROYED;
        ctf_count_destroyed_targets();
    }
    EXPECT_EQ(game_running, 1) << "fifteen of sixteen";
    EXPECT_TRUE(sent_types.empty());
    targets.back()->flags |= GNDOBJ_DESTROYED;
    ctf_count_destroyed_targets();
    EXPECT_EQ(game_running, 0);
    ASSERT_EQ(sent_types.size(), 1u);
    EXPECT_EQ(sent_types[0], NET_GAME_WON);

    // Another player's flight ends when the message arrives.
    game_running = 1;
    net_own_index = 0;
    net_message won;
    won.type = NET_GAME_WON;
    std::strcpy(won.name, "NO NAME");
    won.sender = 1;
    net_player_table[1].slot = 1;
    uint8_t raw[NET_SNAPSHOT_SIZE];
    int32_t length = net_write_message(won, raw, sizeof raw);
    net_receive_datagram(1, raw, length, 0);
    EXPECT_EQ(game_running, 0);
}

TEST_F(CaptureTheFlag, ALandingOnTheRedTownsStreetBesideTheBlueFlagWinsTheGame) {
    // Player 0 (blue) flies; every drone stands at its start.
    net_own_index = 0;
    drone_types_init();
    movement_start();
    // The fourth task holds the blue flag alone, beside the town's main street.
    task* t = task_first();
    for (int i = 0; i < 3 && t; i++) t = task_next(t);
    ASSERT_NE(t, nullptr) << "no fourth task";
    drone* flag = task_first_drone(t);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->inst.object, 995) << "the blue flag";
    EXPECT_EQ(flag->next, nullptr) << "alone in its task";
    const gameplay_sector& sector = gameplay_sector_grid[flag->vp.x >> 22][flag->vp.y >> 22];
    EXPECT_EQ(sector.side, 2) << "on the red side";
    constexpr int32_t FT = 256;
    // The street runs 80 ft south of the flag, a road to land on for a mile and more.
    int32_t street_y = flag->vp.y - 80 * FT;
    for (int32_t dx : {-4000, -1000, 0, 1000, 2500})
        EXPECT_EQ(feature_at_point(flag->vp.x + dx * FT, street_y), FEATURE_ROAD) << dx << " ft";
    EXPECT_NE(feature_at_point(flag->vp.x, flag->vp.y), FEATURE_ROAD) << "beside the street";

    // Player 0 (blue) touches down on the street: 300 ft short of the flag the game goes on and
    // the aircraft is refitted, beside it the game is won and every other machine told.
    userdr_assign();
    models_neighbours_reset();
    models_initialise();
    struct touchdown {
        int32_t dx_ft;
        int32_t running_after;
        size_t game_won_sent;
    } rows[] = {{-300, 1, 0}, {-150, 0, 1}};
    for (const touchdown& r : rows) {
        SCOPED_TRACE(r.dx_ft);
        game_running = 1;
        sent_types.clear();
        // The aircraft and its drone where it touches down.
        user_drone->vp.x = flag->vp.x + r.dx_ft * FT;
        user_drone->vp.y = street_y;
        user_drone->vp.z = flag->vp.z;
        models_reposition(user_drone->vp.x, user_drone->vp.y, user_drone->vp.z);
        userdr_set_gear_state(GEAR_DOWN);
        models_touchdown(220, 0, 5, 5 * 3.14159265358979 / 180, 0);
        EXPECT_EQ(end_reason, 0) << "a good landing";
        EXPECT_EQ(game_running, r.running_after);
        EXPECT_EQ(std::count(sent_types.begin(), sent_types.end(), NET_GAME_WON),
                  static_cast<long>(r.game_won_sent));
    }
}

}  // namespace

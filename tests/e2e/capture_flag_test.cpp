// Capture the flag as the demo data sets it up over Korea: the game's own mission reader and
// ground objects in this process, and the count that ends the game for every player.
#include <gtest/gtest.h>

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

TEST(CaptureTheFlag, TheDemoGameEndsForEveryPlayerOnTheStepItsSixteenthObjectiveFalls) {
    std::vector<uint8_t> shapes = demo_file("3DDATA/3DOBJS.BIN"),
                         textures = demo_file("3DDATA/OBJTEXT.BIN");
    ASSERT_TRUE(objects3d_install(shapes.data(), static_cast<int32_t>(shapes.size()),
                                  textures.data(), static_cast<int32_t>(textures.size())));
    std::vector<uint8_t> objects = demo_file("korea.wz/GNDOBJS.BIN");
    ASSERT_TRUE(
        gndobjs_install(objects.data(), static_cast<int32_t>(objects.size()), "GNDOBJS.BIN"));
    std::vector<uint8_t> text = demo_file("missdata/KOREAMC2.dta");
    ASSERT_FALSE(text.empty());
    game_flow = FLOW_CAPTURE_FLAG;
    game_mode = 5;
    mission* m = mission_new();
    m->game_flow = FLOW_CAPTURE_FLAG;
    mission_load_dta(m, "KOREAMC2.dta", reinterpret_cast<const char*>(text.data()),
                     static_cast<int32_t>(text.size()));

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

    netplay_use_default_calls();
    netplay.send_all = [](const void* d, int32_t) {
        sent_types.push_back(static_cast<const uint8_t*>(d)[0]);
    };
    netplay.poll = [] {};
    netplay.log = [](const char*, const char*) {};
    net_game_active = 1;
    net_client_server = 1;
    net_own_index = 1;
    game_running = 1;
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
    netplay_use_default_calls();
    objects3d_unload();
}

}  // namespace

/*
 * Checks the recorder of mission events and the goals that are judged from them. The recorder
 * tests add time, kill and landing records and walk them with dbrecord_first and dbrecord_next.
 * The goal tests place target waypoints over a small set of ground objects, call
 * mission_goals_reset to work out the target goal, and then check for success directly or record a
 * kill. Records, grid, tasks and speech stack are globals, so the tests reset the debrief and the
 * fixture puts back the grid.
 */
#include "game/mission/dbrecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/sound/speech.h"
#include "game/weapons/rounds.h"
#include "library/3dvisual/gndobjs.h"
#include "mission_fixture.h"

namespace {

// Flattens the records into one list, with the time after the type of a time record, so that a
// single comparison covers order, merging and amounts.
std::vector<int32_t> types_and_times() {
    std::vector<int32_t> out;
    for (const dbrecord_event* r = dbrecord_first(); r; r = dbrecord_next(r)) {
        out.push_back(r->type);
        if (r->type == DBRECORD_TIME) out.push_back(r->a);
    }
    return out;
}

TEST(Recorder, TimeRecordsMergeUntilAKillAndBlocksHoldAThousand) {
    debrief_reset();
    gndobj_entry bridge{215, 10, 10, 0, 0, 0};
    dbrecord_add_time(2);
    dbrecord_add_time(3);
    dbrecord_add_time(4);
    EXPECT_EQ(types_and_times(), (std::vector<int32_t>{DBRECORD_TIME, 9}));
    testing::internal::CaptureStderr();
    dbrecord_add_static_kill_value(&bridge, 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("kill: "), std::string::npos);
    // The kill closes the running time record, so these 5 start a new one and the 9 before the
    // kill stay as they were.
    dbrecord_add_time(5);
    EXPECT_EQ(types_and_times(),
              (std::vector<int32_t>{DBRECORD_TIME, 9, DBRECORD_STATIC_KILL, DBRECORD_TIME, 5}));
    debrief_reset();
    // Landings do not merge, so they fill the first block exactly. The next block is opened by the
    // record that no longer fits, not by the one that fills the last slot.
    for (int i = 0; i < DBRECORD_BLOCK; i++) dbrecord_add_landing(1);
    EXPECT_EQ(dbrecord_block_count(), 1);
    dbrecord_add_time(7);
    // Merges with the 7, which is why the count stays at 1001 while the total time is 8.
    dbrecord_add_time(1);
    EXPECT_EQ(dbrecord_block_count(), 2) << "the 1001st record starts a block";
    EXPECT_EQ(dbrecord_count(), 1001);
    EXPECT_EQ(dbrecord_total_time(), 8);
    debrief_reset();
    EXPECT_EQ(dbrecord_first(), nullptr);
}

TEST(Recorder, ABridgeDestroyedTwiceStandsAgainAsBefore) {
    debrief_reset();
    gndobj_entry bridge{215, 10, 10, 0, 0, 0};
    testing::internal::CaptureStderr();
    dbrecord_add_static_kill(&bridge, nullptr, nullptr);
    bridge.object = 480;
    bridge.flags |= GNDOBJ_DESTROYED;
    // This second record holds 480, the first one 215. Restoring must end on the oldest state, or
    // the bridge would come back as 480.
    dbrecord_add_static_kill(&bridge, nullptr, nullptr);
    bridge.object = 481;
    testing::internal::GetCapturedStderr();
    // Must run before the reset, which empties the records that the restoring works from.
    dbrecord_restore_destroyed();
    EXPECT_EQ(bridge.object, 215);
    EXPECT_EQ(bridge.flags & GNDOBJ_DESTROYED, 0);
    // The records refer to the local bridge, so they are dropped before it goes out of scope.
    debrief_reset();
}

// The goals over a tile of ground objects of the player's own.
struct Goals : MissionTest {
    // The grid keeps a raw pointer into this vector, so it must not grow once SetUp has filled the
    // grid.
    std::vector<gndobj_entry> objects;
    std::vector<gndobj_list> grid;
    gndobj_list* saved_grid = nullptr;
    waypoint* route[3] = {};
    void SetUp() override {
        MissionTest::SetUp();
        objects = {{215, 100, 100, 0, 0, 0}, {219, 5000, 5000, 0, 0, 0x1000}};
        // All tiles are empty except tile 0, which gets the two objects.
        grid.assign(GNDOBJ_TILES, gndobj_list{0, nullptr});
        grid[0] = {static_cast<int32_t>(objects.size()), objects.data()};
        saved_grid = gndobjs_grid;
        gndobjs_grid = grid.data();
        task* user = task_new();
        task_set_user(user);
        drone* player = drone_new(user);
        for (waypoint*& w : route) w = waypoint_add(player);
        gameflow_set(FLOW_SINGLE);
        speech_stack_clear();
        recon_reports_sent = people_picked_up = people_set_down = 0;
        mines_total = mines_good = 0;
    }
    void TearDown() override {
        // The global must stop pointing into this fixture's vector before the fixture is
        // destroyed.
        gndobjs_grid = saved_grid;
        task_delete_all();
        gameflow_set(FLOW_NONE);
        MissionTest::TearDown();
    }
    // Target waypoints at these feet within the tile.
    void targets(std::vector<std::pair<int, int>> at) {
        // All three waypoints first become plain ones at the origin, which removes the targets of
        // the previous case. At most three pairs may be passed, one for each waypoint.
        for (waypoint* w : route) {
            w->type = 2;
            w->x = w->y = 0;
        }
        for (size_t i = 0; i < at.size(); i++) {
            route[i]->type = 4;
            // Waypoints count 256 units to the foot, so 100 ft becomes 25600.
            route[i]->x = at[i].first * 256;
            route[i]->y = at[i].second * 256;
        }
    }
};

TEST_F(Goals, TheGoalTable) {
    // The objects stand at 100,100 and 5000,5000. Waypoints at 100,100 and 130,90 both find the
    // first, which still makes one goal; one at 200,100 is too far away. A case is accomplished at
    // the first check when it has no target and asks for no kills, humans or mines.
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> targets;
        int32_t success, humans, photos_required, mines;
        int32_t target_goal;
        bool accomplished_at_first_check;
    } cases[] = {
        {"no targets and no success count", {}, 0, 0, 0, 0, 0, true},
        {"humans required", {}, 0, 2, 0, 0, 0, false},
        {"mines required", {}, 0, 0, 0, 1, 0, false},
        {"two waypoints on one object", {{100, 100}, {130, 90}}, 0, 0, 0, 0, 1, false},
        {"a mark left from the last mission is not counted", {{6000, 6000}}, 0, 0, 0, 0, 0, true},
        {"a waypoint 100 ft away finds nothing", {{200, 100}}, 0, 0, 0, 0, 0, true},
        {"drones to kill", {}, 2, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        targets(c.targets);
        // The mark is set again for each case, because mission_goals_reset has to clear it.
        objects[1].flags = 0x1000;
        mission_counts[COUNT_SUCCESS] = c.success;
        mission_counts[COUNT_HUMANS_LOADED] = c.humans;
        mines_total = c.mines;
        mission_goals_reset();
        EXPECT_EQ(mission_target_goal, c.target_goal);
        EXPECT_EQ(objects[1].flags & 0x1000, 0);
        mission_check_accomplished();
        EXPECT_EQ(mission_accomplished != 0, c.accomplished_at_first_check);
    }
}

TEST_F(Goals, TheTargetFallsAndMissionAccomplishedIsSaidOnceNeverInAQuickStart) {
    targets({{100, 100}});
    mission_goals_reset();
    ASSERT_EQ(mission_target_goal, 1);
    testing::internal::CaptureStderr();
    debrief_reset();
    // Recording the kill also runs the accomplished check, so no separate call is made here.
    dbrecord_add_static_kill_value(&objects[0], 3);
    EXPECT_EQ(mission_accomplished, 1);
    EXPECT_EQ(speech_stack.count, 1);
    dbrecord_add_static_kill_value(&objects[1], 3);
    EXPECT_EQ(speech_stack.count, 1) << "said once";
    // The same target falls again, but in a quick start the kill must neither set the flag nor put
    // anything on the speech stack.
    gameflow_set(FLOW_QUICK_START);
    speech_stack_clear();
    mission_goals_reset();
    dbrecord_add_static_kill_value(&objects[0], 3);
    EXPECT_EQ(mission_accomplished, 0);
    EXPECT_EQ(speech_stack.count, 0);
    testing::internal::GetCapturedStderr();
    debrief_reset();
}

}  // namespace

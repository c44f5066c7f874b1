/*
 * Tests the ground war in two parts: tank battles fought cell by cell, and gun sites that react to
 * the player. For battles, tanks() builds a task on one side of a cell, battle_setup checks that
 * the cells are complete, and battle_update turns losses into flags and a move along the
 * waypoints. Setup has to run before the losses, so that it sees both sides at full strength. The
 * sites are driven by gndwar_scan, which looks at the sectors around user_drone.
 */
#include "game/drone/userdr.h"
#include "library/3dvisual/gndobjs.h"
#include "tests/game/warmodel/war_fixture.h"

namespace {

struct Battles : WarTest {
    void SetUp() override {
        WarTest::SetUp();
        define(weapon_table[50].object);
        define(weapon_table[62].object);
        war_init();
    }
    // A task of n tanks of the type, each on three waypoints ending at a Target waypoint, at
    // rest at the middle one.
    static task* tanks(int32_t side, int32_t cell, int32_t type, int32_t n, int32_t x_ft) {
        task* t = new_task(side, 8, cell);
        for (int i = 0; i < n; i++) {
            drone* d = place(t, type, x_ft, 200 * i, 0);
            waypoint* w = d->first_waypoint;
            // The new waypoint goes to the end of the two that place() made, so the indexes are 0
            // to fall back to, 1 to rest at and 2, the Target, to advance to.
            waypoint* target = waypoint_add(d);
            waypoint_set_position(target, MID + (x_ft + 4000) * FT, MID + 200 * i * FT, 0);
            waypoint_set_type(target, 4);
            waypoint_set_speed(target, 12 * KNOTS);
            d->current_waypoint = w->next;
            d->flags &= ~(DF_ADVANCING | DF_EVADING);
        }
        return t;
    }
    static void kill(task* t, int32_t n) {
        // d->next is read after the drone is destroyed, so this relies on dead drones staying in
        // the task's list.
        for (drone* d = t->first; d && n > 0; d = d->next, n--) drone_destroyed(d);
    }
    static int32_t at_index(const drone* d) {
        int32_t i = 0;
        // A current waypoint that is not in the list gives the full number of waypoints, not an
        // error.
        for (const waypoint* w = d->first_waypoint; w && w != d->current_waypoint; w = w->next) i++;
        return i;
    }
};

// The limit is a quarter of the starting strength: of 16 tanks, 12 lost leaves 4 and triggers it,
// 11 lost leaves 5 and does not. A side at its quarter falls back whatever the other does, so when
// both are there neither advances.
TEST_F(Battles, AHalfDownToAQuarterFallsBackAndTheOtherAdvancesInItsOwnCellOnly) {
    const struct {
        const char* what;
        int32_t allied_lost, enemy_lost;
        uint32_t allied_flag, enemy_flag;
    } cases[] = {
        {"12 of 16 allied lost", 12, 0, DF_EVADING, DF_ADVANCING},
        {"both at a quarter", 12, 12, DF_EVADING, DF_EVADING},
        {"11 lost: still fighting", 11, 0, 0, 0},
        {"untouched", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        task_delete_all();
        task* a1 = tanks(1, 1, 244, 16, -8000);
        task* e1 = tanks(2, 1, 90, 16, 8000);
        task* a2 = tanks(1, 2, 244, 4, -8000);
        task* e2 = tanks(2, 2, 90, 4, 20000);
        battle_setup();
        kill(a1, c.allied_lost);
        kill(e1, c.enemy_lost);
        // The dead stay at the front of the list, so the lead is the first living tank: the
        // thirteenth after 12 losses. Each case leaves at least four alive, which is what ends
        // these loops.
        drone* a = task_first_drone(a1);
        while (a->dead) a = a->next;
        drone* e = task_first_drone(e1);
        while (e->dead) e = e->next;
        battle_update();
        EXPECT_EQ(a->flags & (DF_ADVANCING | DF_EVADING), c.allied_flag) << c.what;
        EXPECT_EQ(e->flags & (DF_ADVANCING | DF_EVADING), c.enemy_flag) << c.what;
        EXPECT_EQ(at_index(e), c.enemy_flag == DF_ADVANCING ? 2 : c.enemy_flag ? 0 : 1) << c.what;
        for (task* t : {a2, e2})
            EXPECT_EQ(task_first_drone(t)->flags & (DF_ADVANCING | DF_EVADING), 0u)
                << c.what << ": the other cell";
        // While the lead tanks are on their way the cell is left alone.
        if (c.allied_flag) {
            // Without this rule a second update would order the move again before the first was
            // carried out.
            int32_t before = at_index(e);
            battle_update();
            EXPECT_EQ(at_index(e), before) << c.what;
        }
    }
}

TEST_F(Battles, TheSetUpStopsAtImpossibleBattles) {
    const struct {
        const char* message;
        void (*build)();
    } cases[] = {
        {"Battle cell has allied but no enemy task", [] { tanks(1, 1, 244, 2, 0); }},
        {"Battle cell has enemy but no allied task", [] { tanks(2, 3, 90, 2, 0); }},
        {"Battle cell already has a task for this side",
         [] {
             // There is no enemy in the cell either, but the duplicate is what has to be reported.
             tanks(1, 1, 244, 2, 0);
             tanks(1, 1, 244, 2, 0);
         }},
        {"Battle Cell has no side", [] { tanks(0, 1, 244, 1, 0); }},
        {"has only TWO waypoints, must have 3",
         [] {
             // The enemy tank completes the cell, so that the short route is the only thing wrong
             // with it.
             tanks(2, 1, 90, 1, 0);
             task* t = new_task(1, 8, 1);
             make(t, 244, {{0, 0, 0, 10}, {100, 0, 0, 10}});
         }},
        {"does not have any TARGET waypoints",
         [] {
             // Three waypoints pass the count, but none is given type 4, so the Target check is
             // the one reached.
             tanks(2, 1, 90, 1, 0);
             task* t = new_task(1, 8, 1);
             make(t, 244, {{0, 0, 0, 10}, {100, 0, 0, 10}, {200, 0, 0, 10}});
         }},
    };
    for (const auto& c : cases) {
        task_delete_all();
        c.build();
        EXPECT_NE(fatal_of([] { battle_setup(); }).find(c.message), std::string::npos) << c.message;
    }
}

TEST_F(Battles, IndirectFireLandsWithinFiveScatterRadiiOfItsVictim) {
    task* us = tanks(2, 1, 90, 1, 0);  // the T80's slot 1 is weapon 50
    task* them = tanks(1, 1, 244, 1, 3000);
    battle_setup();
    drone* gun = task_first_drone(us);
    drone* victim = task_first_drone(them);
    const int32_t s = 5 * weapon_table[50].cone;
    ASSERT_EQ(weapon_table[50].wclass, WCLASS_NO_FLIGHT);
    int32_t widest = 0;
    for (int i = 0; i < 200; i++) {
        // Puts the frame on the gun's own turn out of four; the assertions below need a target on
        // every pass.
        frame_count = gun->number % 4;
        battle_retarget(gun);
        ASSERT_NE(gun->current_target, nullptr);
        ASSERT_EQ(gun->current_target->kind, TARGET_POINT);
        int32_t dx = gun->current_target->x - victim->vp.x, dy = gun->current_target->y - victim->vp.y;
        EXPECT_LT(std::abs(dx), s);
        EXPECT_LT(std::abs(dy), s);
        widest = std::max({widest, std::abs(dx), std::abs(dy)});
        // Clearing the target makes each of the 200 passes choose a fresh point instead of keeping
        // the last.
        war_clear_target(gun);
    }
    EXPECT_GT(widest, s / 4) << "it does scatter";
}

// The player's aircraft over an enemy SAM and AAA site: the 5 x 5 sectors around it are
// scanned, the sites turn toward it, and a site keeps its target only within its reach.
TEST_F(Battles, SitesAroundThePlayerAcquireTurnAndDropWhatFliesOutOfReach) {
    for (int x = 28; x <= 38; x++)
        for (int y = 28; y <= 38; y++) gameplay_set_sector_side(2, x << 22, y << 22);
    const int32_t T = 1 << 22;
    const struct {
        int32_t x;
        // Counted from the player's sector, the first site is one sector east and the second
        // three. A 5 x 5 square reaches two sectors each way, so only the first is scanned.
        bool scanned;
    } sites[] = {{MID + T * 14 / 10, true}, {MID + 3 * T + T / 2, false}};
    std::vector<gameplay_object*> objects;
    for (const auto& s : sites) {
        gameplay_add_object(GP_AAA, s.x, MID);
        objects.push_back(gameplay_sector_grid[s.x >> 22][MID >> 22].aaa[0]);
    }
    gameplay_spawn_ground_objects();
    task* ut = new_task(1, 6);
    drone* player = place(ut, 453, 0, 0, 1000);
    // Unlinked before the move and linked after it, so that the aircraft is filed under the place
    // where it now is.
    mobobj_unlink(&player->inst);
    user_drone = player;
    // At the east edge of its sector, 7500 ft short of the first site.
    drone_set_position(player, MID + T - 1000 * FT, MID, 1000 * FT);
    mobobj_link(&player->inst);
    for (frame_count = 0; frame_count < 2; frame_count++) {
        gndwar_scan();
        for (size_t i = 0; i < objects.size(); i++)
            EXPECT_EQ(objects[i]->target == drone_own_target_handle(player), sites[i].scanned)
                << "site " << i << " frame " << frame_count;
    }
    // It faces the player, to the west, and so does its model.
    const gndobj_entry* e = static_cast<const gndobj_entry*>(objects[0]->ground_handle->object);
    // The x difference comes first, so the angle is measured from +y. Headings keep its upper 16
    // bits.
    binary_angle facing = fix_atan2(player->vp.x - objects[0]->x, player->vp.y - objects[0]->y);
    EXPECT_EQ(e->heading, static_cast<uint16_t>(facing >> 16));
    EXPECT_EQ(objects[0]->heading, static_cast<int32_t>(facing >> 16));
    // Beyond the gun's reach the target is dropped.
    mobobj_unlink(&player->inst);
    // This puts the player in the sector west of the old one, two from the site and so still
    // inside the scanned square. It is the distance, about 37500 ft, that loses the target.
    player->vp.x -= 30000 * FT;
    mobobj_link(&player->inst);
    frame_count = 1;
    gndwar_scan();
    EXPECT_EQ(objects[0]->target, nullptr) << "out of its reach";
    // The global must not go on pointing at this test's drone.
    user_drone = nullptr;
}

}  // namespace

/*
 * Checks how drones choose, keep and drop targets, and when they attack, evade or release bombs.
 * Each test builds a small scene, puts the drones into the state it needs by hand, and calls
 * either one decision function or the whole update. No game loop runs, so frame_count and
 * global_time stand still unless a test sets them; the first decides whose turn it is to think,
 * the second whether a lock time is due. Several tests also write to globals such as user_drone,
 * designated_target and the patrol lists.
 */
#include "game/drone/userdr.h"
#include "game/radar/radar.h"
#include "library/3dvisual/gndobjs.h"
#include "tests/game/warmodel/war_fixture.h"

namespace {

struct Choice : WarTest {
    void SetUp() override {
        WarTest::SetUp();
        for (int32_t w : {58, 60, 62, 74}) define(weapon_table[w].object);
        // Light level 0 is day. Both values are globals that other tests may have changed, so they
        // are set for each test here.
        view3d_params_cur.cloud_layer = 0;
        view3d_params_cur.light_level = 0;
    }
    // Marks the drone as under way since time 0, without running any movement code.
    static void start(drone* d) {
        d->flags |= DF_STARTED;
        d->start_time = 0;
    }
};

TEST_F(Choice, DronesDecideOnTheirFrameAndALeadersMissSkipsItsMembers) {
    task* guns = new_task(2, 19);
    std::vector<drone*> zsus;
    for (int i = 0; i < 8; i++) zsus.push_back(place(guns, 99, 100 * i, 0, 0));
    war_init();
    // Rows are frames and columns are drones. Each drone gets one turn in four frames: the one at
    // index 5 decides on frame 1, as 5 % 4 = 1.
    const int32_t expect[4][8] = {{1, 0, 0, 0, 1, 0, 0, 0},
                                  {0, 1, 0, 0, 0, 1, 0, 0},
                                  {0, 0, 1, 0, 0, 0, 1, 0},
                                  {0, 0, 0, 1, 0, 0, 0, 1}};
    // The loop variable is the game's own frame_count, so each pass really is a new frame to the
    // function under test.
    for (frame_count = 0; frame_count < 4; frame_count++)
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(drone_war_update_drone(zsus[i]), expect[frame_count][i])
                << "frame " << frame_count << " drone " << i;
    // A leader far from an enemy helicopter, its members beside it: the members look only on
    // steps where the leader did not decide and miss.
    task* group = new_task(2, 19);
    // Five sectors of 16384 ft to the north, while the helicopter and the members are 3000 to 4000
    // ft from MID. The leader's search therefore fails where a member's would succeed.
    drone* leader = place(group, 99, 0, 5 * 16384, 0);
    start(leader);
    drone* m[4];
    for (int k = 0; k < 4; k++) {
        m[k] = drone_new_member(leader);  // numbered 101, 102, 103, 104
        drone_set_object_type(m[k], 99);
        drone_set_position(m[k], MID + 200 * k, MID + 3000 * FT, 0);
        // Members do not come from place(), so they are tied to their own position and linked by
        // hand, in the same order as there.
        m[k]->inst.vp = &m[k]->vp;
        mobobj_link(&m[k]->inst);
    }
    drone* heli = place(new_task(1, 1), 222, 0, 4000, 800);
    // Takes the eight guns out, so that the full update below runs for the group and the
    // helicopter alone.
    task_delete(guns);
    const struct {
        int32_t frame;
        drone* member;
        bool targeted;
    } steps[] = {
        {0, m[3], false},  // the leader decides and misses: 104 is skipped on its own frame
        {1, m[0], true},   // the leader has nothing to do: 101 decides and finds the helicopter
    };
    for (const auto& s : steps) {
        frame_count = s.frame;
        drone_war_update();
        EXPECT_EQ(s.member->current_target == drone_own_target_handle(heli), s.targeted)
            << "frame " << s.frame;
    }
}

TEST_F(Choice, HelicoptersTakeOnlyHelicoptersByTheirSearchAndFromThePatrol) {
    war_init();
    task* hunters = new_task(2, 1);
    drone* heli = place(hunters, 222, 0, 0, 500);
    start(heli);
    heli->current_waypoint = heli->first_waypoint->next;
    drone* jet = place(new_task(1, 6), 453, 0, 3000, 1500);
    frame_count = 0;
    war_air_acquire_target(heli);
    EXPECT_EQ(heli->current_target, nullptr) << "a jet is not for a helicopter";
    drone* other = place(new_task(1, 1), 64, 300, 3000, 600);
    // With the jet out of the sector records, the other helicopter is the one aircraft left to
    // find, whatever the generator draws.
    mobobj_unlink(&jet->inst);
    war_air_acquire_target(heli);
    EXPECT_EQ(heli->current_target, drone_own_target_handle(other));
    EXPECT_NE(heli->flags & DF_ATTACKING, 0u);
    EXPECT_GE(heli->target_lock_time, global_time + 12000);
    // A patrolling helicopter handed a jet from its side's intruder list drops it.
    war_clear_target(heli);
    mobobj_unlink(&other->inst);
    mobobj_link(&jet->inst);
    // Writing the position does not file the jet anew; the unlink and link that follow put it in
    // its new sector.
    jet->vp.y = MID + 20 * 16384 * FT;  // far beyond its own search
    mobobj_unlink(&jet->inst);
    mobobj_link(&jet->inst);
    // war_init ran while this was a task of type 1, so the patrol's slot, counts and intruder list
    // are filled in by hand.
    hunters->type = 15;
    heli->cap_slot = 0;
    cap_enemy.count = 1;
    cap_enemy_intruders.count = 1;
    cap_enemy_intruders.entries[0] = drone_own_target_handle(jet);
    cap_scan_time = global_time;
    heli->attention = 0x7fffffff;
    heli->speed = 100 * KNOTS;
    cap_get_target(heli);
    EXPECT_EQ(heli->current_target, nullptr);
    EXPECT_EQ(heli->flags & DF_CAP_TARGET, 0u);
}

TEST_F(Choice, APatrolOfTwentyOneOrASecondPatrolOfASideStopsTheSetUp) {
    task* cap = new_task(2, 15);
    for (int i = 0; i < 20; i++) drone_new(cap);
    war_init();
    EXPECT_EQ(cap_enemy.count, 20);
    war_shutdown();
    drone_new(cap);
    EXPECT_NE(fatal_of([] { war_init(); }).find("Too many drones in enemy CAP task, limit 20"),
              std::string::npos);
    war_shutdown();
    // Back to twenty drones, so that the next war_init stops at the second patrol and not at the
    // drone limit again.
    drone_delete(task_first_drone(cap));
    new_task(2, 15);
    EXPECT_NE(fatal_of([] { war_init(); }).find("More than one enemy CAP task present"),
              std::string::npos);
    war_shutdown();
    task_delete_all();
    new_task(0, 15);
    EXPECT_NE(fatal_of([] { war_init(); }).find("Combat Air Patrol not on either side"),
              std::string::npos);
}

// A CAP fighter on an intruder that dives below its radars' floor and runs: it flies to where
// the intruder was last seen, and takes it again when it climbs back into the radars' view.
TEST_F(Choice, APatrolLosesAnIntruderBelowTheFloorAndRegainsItAbove) {
    task* cap = new_task(2, 15);
    drone* fighter = place(cap, 234, 0, 0, 10000);
    war_init();
    // A plain point serves as the radar. The records get its handle and a floor directly, so no
    // radar vehicle or terrain is needed.
    const int32_t at[3] = {MID, MID, 0};
    target_handle* radar = target_new_point(at);
    // The radar covers the sectors the intruder flies through, from 2000 ft up.
    for (int32_t y = S; y <= S + 2; y++) {
        sector_record* c = war_sector_enemy_record(S, y);
        c->radar = radar;
        for (auto& row : c->floor) std::fill(row, row + 3, 2000 * FT);
    }
    drone* intruder = place(new_task(1, 6), 453, 0, 30000, 5000);
    // Puts the fighter in the middle of an engagement: its own target, its flags and the patrol's
    // target entry all name the same intruder.
    fighter->current_target = drone_own_target_handle(intruder);
    fighter->flags |= DF_CAP_TARGET | DF_ATTACKING;
    cap_enemy.targets[0] = drone_own_target_handle(intruder);
    drone_choose_weapon(fighter);
    cap_get_target(fighter);
    EXPECT_EQ(fighter->current_target, drone_own_target_handle(intruder)) << "seen";
    // The floor is 2000 ft, so 5000 ft was seen, 500 ft is hidden and 3000 ft is seen again. Only
    // the height changes, so the intruder stays in its sector and needs no new link.
    intruder->vp.z = 500 * FT;
    cap_get_target(fighter);
    ASSERT_NE(fighter->current_target, nullptr);
    EXPECT_EQ(fighter->current_target->kind, TARGET_POINT) << "lost: to its last position";
    EXPECT_EQ(fighter->current_target->y, MID + 30000 * FT);
    intruder->vp.z = 3000 * FT;
    cap_get_target(fighter);
    EXPECT_EQ(fighter->current_target, drone_own_target_handle(intruder)) << "seen again";
    // The records must let go of the handle before it is released, or they would keep a pointer to
    // it until the shutdown.
    for (int32_t y = S; y <= S + 2; y++) war_sector_enemy_record(S, y)->radar = nullptr;
    target_release(radar);
}

TEST_F(Choice, ALevelBomberReleasesWhenItsFlightTimeMatchesTheFallFrom1600Feet) {
    // 1600 ft: sqrt(64 x 1600) / 32 = 10 s of fall.
    const struct {
        // At 4000 ft a second the three distances take 9, 10 and 11 whole seconds, and only 10
        // equals the fall. The bomb must go neither early nor late.
        int32_t ahead_ft;
        bool released;
    } cases[] = {{4000 * 9 + 100, false}, {4000 * 10 + 100, true}, {4000 * 11 + 100, false}};
    for (const auto& c : cases) {
        task_delete_all();
        mobobj_reset();
        war_init();
        task* t = new_task(2, 13);
        drone* bomber = place(t, 234, 0, 0, 1600);
        start(bomber);
        bomber->speed = 4000 * FT;  // 4000 ft a second, to keep the numbers whole
        const int32_t aim[3] = {MID, MID + c.ahead_ft * FT, 0};
        bomber->current_target = target_new_point(aim);
        frame_count = 1;  // not its decision frame
        int32_t bombs = bomber->slots[1].rounds;
        // The bomber already has a target, so the update returns 2 even on a frame that is not its
        // turn to decide.
        EXPECT_EQ(drone_war_update_drone(bomber), 2);
        EXPECT_EQ(bomber->slots[1].rounds == bombs - 1, c.released) << c.ahead_ft;
        war_shutdown();
    }
}

TEST_F(Choice, ABomberOfThePlayersTypeOutOfBombsTurnsToStrikeForGood) {
    user_loadout_default();  // gun only
    war_init();
    task* t = new_task(2, 13);
    drone* bomber = place(t, 990, 0, 0, 3000);
    start(bomber);
    war_air_acquire_target(bomber);
    // The type belongs to the task, so the change holds for every drone in it.
    EXPECT_EQ(t->type, 5);
    EXPECT_NE(bomber->flags & DF_WEAPON_RELEASED, 0u);
}

TEST_F(Choice, TheLaserBomberTakesTheDesignationOnlyInItsTargetWaypointsSector) {
    war_init();
    task* t = new_task(1, 18);
    drone* bomber = make(t, 234, {{0, 0, 5000, 400}, {0, 30000, 5000, 400, 4}});
    drone_set_position(bomber, MID, MID, 5000 * FT);
    matrix_from_angles(0, 0, 0, bomber->vp.m);
    start(bomber);
    bomber->current_waypoint = bomber->first_waypoint->next;
    // Declared outside the loop because the designated target made from it is still in use after
    // each pass.
    gndobj_entry site{};
    site.object = 80;
    const struct {
        int32_t y_ft;
        bool taken;
    } cases[] = {{30000, true}, {30000 + 16384, false}, {-3000, false}};
    for (const auto& c : cases) {
        war_clear_target(bomber);
        const int32_t at[3] = {MID, MID + c.y_ft * FT, 0};
        target_handle* h = target_new_static(&site, at);
        // The global gets a copy, so the handle can be released at once. The bomber in turn copies
        // it into ordered_target, and clearing its target leaves the player's designation alone.
        designated_target = *h;
        target_release(h);
        war_air_acquire_target(bomber);
        EXPECT_EQ(bomber->current_target != nullptr, c.taken) << c.y_ft;
        if (c.taken) {
            EXPECT_EQ(bomber->current_target, &bomber->ordered_target) << "its own copy";
            war_clear_target(bomber);
            EXPECT_EQ(designated_target.kind, TARGET_STATIC) << "the player's stays";
        }
    }
    EXPECT_NE(bomber->flags & DF_WAR_ATTACK, 0u) << "the bombing run has started";
    designated_target = {};
}

TEST_F(Choice, TheAttackStateRunsBreaksOffAndEvadesOnItsLockTimes) {
    war_init();
    task* t = new_task(2, 6);
    drone* jet = place(t, 234, 0, 0, 8000);
    drone* victim = place(new_task(1, 6), 453, 0, 20000, 8000);
    jet->current_waypoint = jet->first_waypoint->next;
    jet->speed = 400 * KNOTS;
    global_time = 1000;
    // The clock stands at 1000, so a lock time of 900 is due and 2000 is not. Fixed new lock times
    // count from the clock: 3000 is 2000 ticks on, 1600 is 600 on and 4000 is 3000 on.
    const struct {
        const char* what;
        uint32_t flags;
        int32_t lock, target_y_ft, damage;
        uint32_t flags_after;  // of bits 1 and 3
        bool kept;
        int32_t lock_after;  // -1: a random part, checked as a range
    } cases[] = {
        {"attacking, not yet due", DF_ATTACKING, 2000, 20000, 0, DF_ATTACKING, true, 2000},
        {"evading until due", DF_ATTACKING | DF_EVADING, 900, 20000, 0, DF_ATTACKING, true, 3000},
        {"due, within twice its reach: dropped", DF_ATTACKING, 900, 20000, 0, 0, false, -1},
        {"due, far beyond: turn away", DF_ATTACKING, 900, 100000, 0, DF_EVADING, true, -1},
        {"too close: evade", DF_ATTACKING, 2000, 300, 0, DF_ATTACKING | DF_EVADING, true, -1},
        {"hit hard: break off", DF_ATTACKING, 2000, 20000, 20, DF_EVADING, false, 1600},
        {"not attacking, due: start", 0, 900, 20000, 0, DF_ATTACKING, true, 4000},
    };
    for (const auto& c : cases) {
        jet->current_target = drone_own_target_handle(victim);
        // Only the two state bits are replaced; the drone's other flags carry over from case to
        // case.
        jet->flags = (jet->flags & ~(DF_ATTACKING | DF_EVADING)) | c.flags;
        jet->target_lock_time = c.lock;
        jet->damage = static_cast<uint8_t>(c.damage);
        jet->damage_seen = 0;
        victim->vp.y = MID + c.target_y_ft * FT;
        // The limits depend on the reach of the chosen weapon, so it is chosen again once the
        // victim has its new distance.
        drone_choose_weapon(jet);
        war_update_air_attack_state(jet);
        EXPECT_EQ(jet->flags & (DF_ATTACKING | DF_EVADING), c.flags_after) << c.what;
        EXPECT_EQ(jet->current_target != nullptr, c.kept) << c.what;
        if (c.lock_after >= 0)
            EXPECT_EQ(jet->target_lock_time, c.lock_after) << c.what;
        else
            EXPECT_GT(jet->target_lock_time, global_time) << c.what;
    }
    // Going home drops everything.
    jet->current_target = drone_own_target_handle(victim);
    jet->flags |= DF_GOING_HOME | DF_HAS_TARGET;
    war_update_air_attack_state(jet);
    EXPECT_EQ(jet->current_target, nullptr);
    EXPECT_EQ(jet->flags & (DF_ATTACKING | DF_HAS_TARGET), 0u);
}

TEST_F(Choice, AnEnemyFighterTakesThePlayersAircraftAndTheFireDelayFollows) {
    war_init();
    task* player_task = new_task(1, 6);
    drone* player = place(player_task, 453, 0, 15000, 3000);
    mobobj_unlink(&player->inst);
    user_drone = player;
    mobobj_link(&player->inst);
    drone* mig = place(new_task(2, 6), 234, 0, 0, 3000);
    start(mig);
    mig->current_waypoint = mig->first_waypoint->next;
    // place() puts the second waypoint 2000 ft to the east; this moves it north, beyond the player
    // at 15000 ft, so the fighter's route leads toward him.
    mig->current_waypoint->y = MID + 30000 * FT;
    frame_count = 0;
    global_time = 100;
    EXPECT_EQ(drone_war_update_drone(mig), 2);
    EXPECT_EQ(mig->current_target, drone_own_target_handle(player));
    EXPECT_GT(drone_next_fire_time(mig), global_time) << "the first shot waits its delay";
    // The global must not go on pointing at a drone of this test once the fixture is torn down.
    user_drone = nullptr;
}

}  // namespace

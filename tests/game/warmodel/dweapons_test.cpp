/*
 * Follows a drone's weapons from loading to the end of a round. Setting the object type fills the
 * slots, drone_choose_weapon picks one by distance, drone_may_fire can refuse it, and
 * drone_fire_at_target puts a round in round_pool and may tie it to the drone through fired_round.
 * When a round goes, drone_weapon_removed has to break that tie. The tests move global_time
 * themselves, 2 units for a hundredth of a second, and count rounds in the pool to see what was
 * fired or dropped.
 */
#include "game/core/state.h"
#include "game/drone/userdr.h"
#include "library/3dvisual/view3d.h"
#include "support/memory_blocks.h"
#include "tests/game/warmodel/war_fixture.h"

namespace {

struct Weapons : WarTest {
    void SetUp() override {
        WarTest::SetUp();
        // The objects of the rounds fired here.
        for (int32_t w : {7, 8, 53, 58, 60, 62, 69}) define(weapon_table[w].object);
        // Clear sky by default: cloud decides whether an infrared missile may be fired, and one
        // test below changes it.
        view3d_params_cur.cloud_layer = 0;
        view3d_params_cur.light_level = 0;
        war_init();
    }
    static int32_t rounds_of(int32_t type) {
        int32_t n = 0;
        // A freed round has type 0, so asking for a real weapon type counts just the rounds still
        // in use.
        for (const weapon_round& r : round_pool) n += r.type == type;
        return n;
    }
};

// One loaded slot is selected at once. With two, weapon and slot stay 0 until a target's distance
// decides, and with none the slot is 255. Type 77 has nothing under task type 19 but ten rounds of
// weapon 59 under 18, so the task can override the table. Being unarmed takes away DF_ARMED and
// the selection, while the ranges and the 4 rounds remain.
TEST_F(Weapons, TheLoadingTableArmsBySlotsAndTheLaserTaskGetsTenBombs) {
    const struct {
        const char* what;
        int32_t type, task_type;
        bool unarmed;
        bool armed, one_slot;
        int32_t weapon, slot;
        bool air;
        int32_t air_max, ground_max, slot1_rounds;
    } rows[] = {
        {"a gun in slot 2 only", 99, 19, false, true, true, 62, 2, true, 2100000, 0, 0},
        {"slot 1 only: no air capability", 244, 8, false, true, true, 50, 1, false, 0, 0, 0x7fffffff},
        {"two slots", 3, 6, false, true, false, 0, 0, true, 1024000, 13516800, 4},
        {"nothing loaded", 77, 19, false, false, false, 0, 255, false, 0, 0, 0},
        {"the laser task's ten", 77, 18, false, true, true, 59, 1, false, 0, 13516800, 10},
        {"flagged unarmed", 3, 6, true, false, false, 0, 255, true, 1024000, 13516800, 4},
    };
    for (const auto& r : rows) {
        drone* d = drone_new(new_task(2, r.task_type));
        // This has to come before the object type is set, because setting the type is what arms
        // the drone.
        drone_set_unarmed(d, r.unarmed);
        drone_set_object_type(d, r.type);
        EXPECT_EQ((d->flags & DF_ARMED) != 0, r.armed) << r.what;
        EXPECT_EQ((d->flags & DF_ONE_SLOT) != 0, r.one_slot) << r.what;
        EXPECT_EQ(d->weapon, r.weapon) << r.what;
        EXPECT_EQ(d->weapon_slot, r.slot) << r.what;
        EXPECT_EQ((d->flags & DF_AIR_CAPABLE) != 0, r.air) << r.what;
        EXPECT_EQ(d->air_range_max, r.air_max) << r.what;
        EXPECT_EQ(d->ground_range_max, r.ground_max) << r.what;
        EXPECT_EQ(d->slots[1].rounds, r.slot1_rounds) << r.what;
    }
}

TEST_F(Weapons, ATwoSlotDroneUsesSlotZeroInItsRangeAndSlotOneBeyond) {
    task* us = new_task(2, 6);
    task* them = new_task(1, 9);
    drone* jet = place(us, 3, 0, 0, 3000);
    const struct {
        int32_t feet;
        int32_t slot, weapon;
    } cases[] = {
        {2000, 0, 60},     // the gun reaches
        {6000, 1, 58},     // beyond the gun, the bombs' range holds it
        {60000, 0, 0},     // neither
    };
    for (const auto& c : cases) {
        drone* tank = place(them, 244, 0, c.feet, 0);
        jet->current_target = drone_own_target_handle(tank);
        // 3000 ft up and c.feet away: the estimate of the distance is what decides.
        EXPECT_EQ(drone_choose_weapon(jet), c.weapon) << c.feet;
        EXPECT_EQ(jet->weapon_slot, c.slot) << c.feet;
        // Let go of the target before its drone is destroyed, so that the next pass starts without
        // a link to a dead tank.
        jet->current_target = nullptr;
        drone_destroyed(tank);
    }
}

// Each row breaks one condition of a shot that the first row proves is allowed, so a refusal can
// be put down to that condition alone.
TEST_F(Weapons, MayFireRefusesForEachReason) {
    task* t = new_task(2, 6);
    drone* jet = place(t, 234, 0, 0, 5000);  // gun, bombs, R73 (infrared), R27 (radar)
    drone* other = place(new_task(1, 6), 234, 0, 9000, 5000);
    target_handle nothing{};
    const struct {
        const char* why;
        void (*set)(drone*, drone*, target_handle*);
        int32_t weapon;
        bool allowed;
    } cases[] = {
        {"allowed", [](drone*, drone*, target_handle*) {}, 74, true},
        {"no target", [](drone* j, drone*, target_handle*) { j->current_target = nullptr; }, 74, false},
        {"no weapon", [](drone*, drone*, target_handle*) {}, 0, false},
        {"still reloading",
         [](drone* j, drone*, target_handle*) { j->slots[2].next_fire = global_time + 1; }, 74, false},
        {"slot empty", [](drone* j, drone*, target_handle*) { j->slots[2].rounds = 0; }, 74, false},
        {"a handle of nothing",
         [](drone* j, drone*, target_handle* n) { j->current_target = n; }, 74, false},
        {"a CAP drone at a point",
         [](drone* j, drone*, target_handle*) {
             j->home_task->type = 15;
             const int32_t at[3] = {MID, MID + 9000 * FT, 5000 * FT};
             j->current_target = target_new_point(at);
         },
         74, false},
        {"a missile while manoeuvring hard",
         [](drone* j, drone*, target_handle*) { j->flags |= DF_HARD_MANOEUVRE; }, 74, false},
        {"infrared in thick cloud",
         [](drone*, drone*, target_handle*) { view3d_params_cur.cloud_layer = 2; }, 74, false},
        {"radar in thick cloud",
         [](drone*, drone*, target_handle*) { view3d_params_cur.cloud_layer = 3; }, 73, true},
    };
    // What a row may have changed is restored before its own change is applied: target, task type,
    // manoeuvre flag, slot 2 with 4 rounds ready at time 0, and cloud.
    for (const auto& c : cases) {
        jet->current_target = drone_own_target_handle(other);
        jet->home_task->type = 6;
        jet->flags &= ~DF_HARD_MANOEUVRE;
        jet->slots[2] = {4, 0};
        jet->weapon = 74;
        jet->weapon_slot = 2;
        view3d_params_cur.cloud_layer = 0;
        c.set(jet, other, &nothing);
        // The radar missile sits in slot 3, so slot and weapon must change together; otherwise the
        // rounds of slot 2 would be the ones checked.
        if (c.weapon == 73) jet->weapon_slot = 3, jet->weapon = 73;
        EXPECT_EQ(drone_may_fire(jet, c.weapon), c.allowed) << c.why;
    }
    view3d_params_cur.cloud_layer = 0;
}

TEST_F(Weapons, ASamSiteVehicleKeepsOneMissileInTheAirAndTheGunFiresOnAtItsRhythm) {
    task* sams = new_task(2, 19);
    drone* sam = place(sams, 84, 0, 0, 0);
    drone* heli = place(new_task(1, 1), 222, 0, 15000, 2000);
    sam->current_target = drone_own_target_handle(heli);
    ASSERT_EQ(drone_choose_weapon(sam), 69);
    ASSERT_EQ(drone_fire_at_target(sam), 1);
    ASSERT_NE(sam->fired_round, nullptr);
    weapon_round* first = sam->fired_round;
    EXPECT_EQ(sam->slots[2].next_fire > global_time, true);
    // The reload is over at exactly this time, so the refusal that follows can only come from
    // fired_round.
    global_time = sam->slots[2].next_fire;
    EXPECT_EQ(drone_fire_at_target(sam), 0) << "its missile is still up";
    // The drone forgets the round before the pool takes it back. In the other order fired_round
    // would for a moment point at a free entry.
    drone_weapon_removed(sam, first);
    rounds_free(first);
    EXPECT_EQ(drone_fire_at_target(sam), 1) << "once it is gone the next one goes";
    // A gun that fires bursts has no such rule.
    drone* zsu = place(sams, 99, 300, 0, 0);
    drone* near = place(heli->home_task, 222, 300, 5000, 2000);
    // Type 99 has a single loaded slot, so its weapon was fixed when it was armed and
    // drone_choose_weapon need not be called.
    zsu->current_target = drone_own_target_handle(near);
    int32_t shots = 0;
    // 400 passes of 2 units make 4 seconds. Rounds are not updated meanwhile, so none can end and
    // the pool must hold as many as were fired.
    for (int i = 0; i < 400; i++, global_time += 2) shots += drone_fire_at_target(zsu);
    EXPECT_GT(shots, 2);
    EXPECT_EQ(rounds_of(62), shots);
}

TEST_F(Weapons, AComputerAircraftDropsOneChaffForAContinuousWarningAndAnotherForTheNext) {
    drone* jet = place(new_task(2, 6), 234, 0, 0, 5000);
    // A local round, not one from the pool, so it does not disturb the counts of decoys.
    weapon_round missile{};
    missile.type = 73;  // radar guided
    missile.speed = 768000;
    missile.vp = jet->vp;
    missile.vp.y -= 3000 * FT;  // under 6 s away
    // 300 warnings over 3 seconds count as one threat, because no gap lies between them.
    for (int i = 0; i < 300; i++, global_time += 2) drone_missile_warning(jet, &missile);
    EXPECT_EQ(rounds_of(8), 1) << "one chaff for one threat";
    EXPECT_NE(jet->flags & DF_EVADING, 0u);
    EXPECT_TRUE(drone_chaff_active(jet));
    // A quiet spell, then a new missile: a new chaff.
    global_time += 20000;
    for (int i = 0; i < 50; i++, global_time += 2) drone_missile_warning(jet, &missile);
    EXPECT_EQ(rounds_of(8), 2);
    // Too far away to matter, and an infrared missile asks for flares instead.
    missile.vp.y = jet->vp.y - 20000 * FT;
    global_time += 20000;
    drone_missile_warning(jet, &missile);
    EXPECT_EQ(rounds_of(8), 2);
    missile.type = 74;
    missile.vp.y = jet->vp.y - 2000 * FT;
    drone_missile_warning(jet, &missile);
    EXPECT_EQ(rounds_of(7), 1);
    missile.speed = 0;
    drone_missile_warning(jet, &missile);  // no speed, no warning: no division by it
}

TEST_F(Weapons, OnlyAnEnemyInRangeAndInSightIsTurnedOnAndAKillCountsOnce) {
    task* tt = new_task(2, 19);
    drone* zsu = place(tt, 99, 0, 0, 0);
    drone* friendly = place(new_task(2, 1), 222, 0, 4000, 1000);
    // Same place and type as the friendly one, so the side is the only difference between being
    // ignored and being targeted.
    drone* enemy = place(new_task(1, 1), 222, 0, 4000, 1000);
    drone* far = place(new_task(1, 1), 222, 0, 60000, 1000);
    drone_fired_upon(zsu, drone_own_target_handle(friendly));
    EXPECT_EQ(zsu->current_target, nullptr) << "a friendly attacker";
    drone_fired_upon(zsu, drone_own_target_handle(far));
    EXPECT_EQ(zsu->current_target, nullptr) << "beyond its guns";
    // Another player's aircraft neither turns nor draws: its own machine flies it.
    zsu->controlling_player = 1;
    // Unchanged at the end, the seed shows that the call returned before any random draw, which
    // keeps the sequence the same for whatever draws next.
    int32_t seed = war_get_seed();
    drone_fired_upon(zsu, drone_own_target_handle(enemy));
    EXPECT_EQ(zsu->current_target, nullptr) << "a drone bound to a player";
    EXPECT_EQ(war_get_seed(), seed);
    zsu->controlling_player = -1;
    drone_fired_upon(zsu, drone_own_target_handle(enemy));
    EXPECT_EQ(zsu->current_target, drone_own_target_handle(enemy));
    EXPECT_NE(zsu->flags & DF_HAS_TARGET, 0u);
    // A tank's gun reaches no distance at all: it never turns on anyone.
    drone* tank = place(new_task(2, 8), 90, 500, 0, 0);
    drone* m1 = place(new_task(1, 8), 244, 500, 3000, 0);
    drone_fired_upon(tank, drone_own_target_handle(m1));
    EXPECT_EQ(tank->current_target, nullptr);
    int32_t live = enemy->home_task->live;
    drone_destroyed(enemy);
    // The second call must see that the drone is already dead; otherwise the task's live count
    // would fall by two for one aircraft.
    drone_destroyed(enemy);
    EXPECT_EQ(enemy->home_task->live, live - 1);
    EXPECT_TRUE(enemy->dead);
}

TEST_F(Weapons, RemovingRoundsForgetsTheDecoysAndTheFiredRound) {
    drone* jet = place(new_task(2, 6), 234, 0, 0, 5000);
    // With all angles zero the jet faces +y, so behind it means a smaller y.
    matrix_from_angles(0, 0, 0, jet->vp.m);
    drone_drop_chaff(jet);
    drone_drop_flare(jet);
    ASSERT_NE(jet->chaff_handle.kind, TARGET_NONE);
    weapon_round* chaff = static_cast<weapon_round*>(nullptr);
    for (weapon_round& r : round_pool)
        if (r.type == 8) chaff = &r;
    ASSERT_NE(chaff, nullptr);
    // The chaff leaves 16.4 ft behind the jet, which faces +y here.
    EXPECT_LT(chaff->vp.y, jet->vp.y);
    // The round is matched to the handle that refers to it, so only the chaff's handle and time
    // are cleared and drone_flare_active still answers true.
    drone_weapon_removed(jet, chaff);
    EXPECT_EQ(jet->chaff_handle.kind, TARGET_NONE);
    EXPECT_EQ(jet->chaff_time, 0);
    EXPECT_NE(jet->flare_handle.kind, TARGET_NONE) << "the flare stays";
    EXPECT_FALSE(drone_chaff_active(jet));
    EXPECT_TRUE(drone_flare_active(jet));
}

// A laser bomb with its wings, dropped from 2000 ft onto flat ground: when its round ends the
// bomb's object and its parts go back to the pools, and releasing them again frees nothing twice.
TEST_F(Weapons, ALaserBombsObjectIsReleasedOnceWhenItsRoundEnds) {
    flat_terrain();
    const weapon_info& w = weapon_table[59];
    std::vector<sub_object_entry> wings(1);
    // An identity matrix leaves the wings unturned relative to the bomb.
    matrix_identity(wings[0].place.m);  // object 0: the bomb's variable part
    define(w.object, 2, &wings);
    define(w.var_object, 1);
    frame_step = 0.01;
    drone* bomber = place(new_task(2, 18), 77, 0, 0, 2000);
    drone* truck = place(new_task(1, 21), 219, 0, 300, 0);
    // Taken once both drones exist, so any later difference comes from the bomb's own object and
    // parts.
    const int before = memory_blocks_in_use();
    viewpoint sight = bomber->vp;
    matrix_from_angles(0, 0, 0, sight.m);
    weapon_round* r = round_activate(round_launch_guided(
        59, sight, drone_own_target_handle(bomber), drone_own_target_handle(bomber),
        drone_own_target_handle(truck), bomber));
    ASSERT_NE(r, nullptr);
    // The launch bypasses drone_fire_at_target, so the link is set by hand to check that the end
    // of the round clears it.
    bomber->fired_round = r;
    ASSERT_EQ(r->inst.sub_count, 1);
    ASSERT_NE(r->inst.subs[0], nullptr) << "the wings";
    EXPECT_GT(memory_blocks_in_use(), before);
    // At most 6000 steps of a hundredth of a second, so a bomb that never lands fails the test
    // after a minute of flight instead of hanging it.
    for (int i = 0; i < 100 * 60 && r->type != 0; i++, global_time += 2) rounds_update();
    EXPECT_EQ(r->type, 0) << "the bomb reaches the ground";
    EXPECT_EQ(memory_blocks_in_use(), before);
    EXPECT_EQ(bomber->fired_round, nullptr);
    // Released by hand before its round is freed: the second release is harmless.
    r = round_activate(round_launch_guided(59, sight, drone_own_target_handle(bomber), nullptr,
                                           drone_own_target_handle(truck), bomber));
    ASSERT_NE(r, nullptr);
    round_free_object(r);
    // Slot 0 means that the object is no longer linked into the map.
    EXPECT_EQ(r->inst.tile_slot, 0);
    EXPECT_EQ(memory_blocks_in_use(), before);
    rounds_free(r);
    // A double release would bring the count below its starting value, so equality rules that out
    // as well as a leak.
    EXPECT_EQ(memory_blocks_in_use(), before);
}

}  // namespace

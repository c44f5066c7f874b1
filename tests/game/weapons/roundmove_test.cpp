// Round movement: a shell's exact step, a bomb's sink whatever the step, the air density's
// edges, the chance test by the round's random state, the CBU-15's motor and a CBU-87B opening.
#include "game/weapons/roundmove.h"

#include <gtest/gtest.h>

#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/gameloop.h"
#include "game/sound/neighbours.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "round_fixture.h"

namespace {

constexpr int32_t FT = 256, TILE = 1 << 22;

struct RoundMove : round_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        // The round objects and the canisters' variable parts used here.
        install_rounds({7,    9,    24,   133,  478,  495,  500,  506,  723,  741, 1101,
                        1157, 1158, 1160, 1162, 1164, 1167, 1168, 1169, 1172, 1201});
    }
};

TEST_F(RoundMove, ShellStepsAlongItsNose) {
    weapon_round* r = round_activate(
        round_launch_ballistic(21, level_at(TILE, TILE, 1000 * FT), nullptr, nullptr));
    ASSERT_NE(r, nullptr);
    int32_t d[3];
    round_update_speed(r);
    EXPECT_EQ(r->speed, 1280000) << "no thrust, no drag";
    round_move(r, d);
    // 1280000 x dt(2 ticks = 1/100 s), rounded, along +y.
    int32_t step = fix_mul(1280000, delta_time);
    EXPECT_EQ(step, 12800);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], fix_mul(FIX_ONE, step));
    EXPECT_EQ(d[2], 0);
}

TEST_F(RoundMove, GunRoundDroopsByRoundedProducts) {
    // turn = round(round(1845 x dt) x cos pitch) x 11930465 / speed, the division toward zero.
    const struct {
        int32_t feet_per_second;
        binary_angle pitch;
        int32_t ticks;
        int32_t cos_pitch;  // the table's entry
        int32_t turn;
    } cases[] = {
        {1400, 0, 2, 0x7fffffff, 153391},           // 18 x (2^31 - 1) rounds to 18
        {5000, 0, 1, 0x7fffffff, 21474},            // 9
        {500, 0, 200, 0x7fffffff, 44023415},        // the longest step: 1845
        {1400, 0x2aa80000, 4, 1074217265, 161913},  // 37 x 0.50022 = 18.508 rounds to 19
        {1400, 0xd5580000, 4, 1074217265, 161913},  // nose down as far: the same turn
        {1400, 0x55580000, 4, -1074217265, -161913},  // past the vertical: -19, the nose rises
        {3000, 0x1f400000, 20, 1546193611, 524940},   // 184 x 0.72 = 132.48 rounds to 132
        {800, 0x40000000, 2, 0, 0},                   // straight up: no droop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.feet_per_second << " ft/s, pitch " << std::hex
                                        << c.pitch << std::dec << ", " << c.ticks << " ticks");
        rounds_reset();
        set_step(c.ticks);
        weapon_round* r = round_activate(
            round_launch_ballistic(21, level_at(TILE, TILE, 1000 * FT), nullptr, nullptr));
        ASSERT_NE(r, nullptr);
        r->flags |= ROUND_DROOP;
        r->pitch = c.pitch;
        r->speed = c.feet_per_second * FT;
        ASSERT_EQ(fix_cos(c.pitch), c.cos_pitch);
        int32_t d[3];
        round_move(r, d);
        EXPECT_EQ(static_cast<int32_t>(c.pitch - r->pitch), c.turn);
    }
}

TEST_F(RoundMove, BombSinksAtGravityWhateverTheStep) {
    for (int32_t ticks : {10, 20}) {
        rounds_reset();
        set_step(ticks);
        weapon_round* r = round_activate(
            round_launch_from_drone(30, level_at(TILE, TILE, 1000 * FT), nullptr, 0, nullptr));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->velocity[2], 0) << "released at rest";
        // One second of steps.
        for (int32_t t = 0; t < 200; t += ticks) {
            round_update_speed(r);
            int32_t d[3];
            round_move(r, d);
            EXPECT_GE(r->speed, 0) << "the drag never leaves a negative speed";
        }
        // Each step rounds its share of the second.
        EXPECT_NEAR(r->velocity[2], -0x2000, 10) << ticks << "-tick steps";
    }
}

TEST_F(RoundMove, AirDensityEdges) {
    const struct {
        int32_t height;
        double ratio;
    } cases[] = {{-5, 1.0},
                 {0, 1.0},
                 {255999, 1.0},
                 {256000, 0.971},
                 {256000 * 70 - 1, 0.061},
                 {256000 * 70, 0.058},
                 {0x7fffffff, 0.058}};
    for (const auto& c : cases) EXPECT_EQ(air_density_ratio(c.height), c.ratio) << c.height;
}

TEST_F(RoundMove, ChanceFollowsTheRoundsRandomState) {
    weapon_round* r = rounds_alloc();
    round_init(r, 6, nullptr);  // Stinger: odds 20
    int successes = 0;
    for (int32_t state = 0; state < 400; state++) {
        r->random = state;
        int32_t before = state;
        bool hit = round_chance(r);
        // The draw is the state the round held.
        EXPECT_EQ(hit, before % 20 == 0) << state;
        successes += hit;
    }
    EXPECT_EQ(successes, 20);
    game_mode = 4;  // linked deathmatch: one in 24
    r->random = 48;
    EXPECT_TRUE(round_chance(r));
    r->random = 20;
    EXPECT_FALSE(round_chance(r));
}

TEST_F(RoundMove, Cbu87OpensAt400FeetIntoTwentyBombletsAndEnds) {
    set_step(10);
    weapon_round* c = round_activate(
        round_launch_from_drone(39, level_at(TILE, TILE, 402 * FT), nullptr, 0, nullptr));
    ASSERT_NE(c, nullptr);
    int32_t before = rounds_live;
    // Stage 1 at once, then it falls until 200 ticks have passed, 16 ft below 400 ft.
    for (int i = 0; i < 20; i++) rounds_update();
    EXPECT_EQ(c->stage, 1);
    EXPECT_EQ(c->type, 39);
    rounds_update();
    EXPECT_EQ(rounds_live, before - 1 + 20) << "twenty bomblets, the canister ended";
    EXPECT_EQ(c->type, 0);
    int bomblets = 0;
    for (const weapon_round& r : round_pool) bomblets += r.type == 42;
    EXPECT_EQ(bomblets, 20);
}

TEST_F(RoundMove, Cbu15LightsItsMotorOnlyWithTheNoseMoreThan20DegreesDown) {
    const binary_angle DEGREE = 11930465;
    const struct {
        int32_t degrees_down, stage;
    } cases[] = {{0, 3}, {-10, 3}, {19, 3}, {21, 4}, {60, 4}};
    for (const auto& c : cases) {
        rounds_reset();
        weapon_round* r = round_activate(
            round_launch_from_drone(29, level_at(TILE, TILE, 3000 * FT), nullptr, 0, nullptr));
        ASSERT_NE(r, nullptr);
        r->stage = 3;
        r->release_ticks = 400;
        r->flags &= static_cast<uint8_t>(~ROUND_MOTOR);
        global_time = 5000;
        matrix_from_angles(0, 0u - DEGREE * static_cast<binary_angle>(c.degrees_down), 0, r->vp.m);
        int32_t d[3];
        round_move(r, d);
        EXPECT_EQ(r->stage, c.stage) << c.degrees_down << " degrees down";
        EXPECT_EQ((r->flags & ROUND_MOTOR) != 0, c.stage == 4) << c.degrees_down;
        if (c.stage == 4) {
            EXPECT_EQ(r->inst.object, 1164);
            EXPECT_EQ(r->launch_time, 5000) << "the motor burns from now";
        }
    }
}

// The update counts down the live count it started with, and bomblets launched mid-pass in
// later slots use it up: a round beyond them sits out the step in which they are released.
TEST_F(RoundMove, BombletsReleasedMidPassMakeALaterRoundSitOutTheStep) {
    set_step(10);
    rounds_hint = 0;
    weapon_round* c = round_activate(
        round_launch_from_drone(39, level_at(TILE, TILE, 402 * FT), nullptr, 0, nullptr));
    rounds_hint = 100;
    weapon_round* gun = round_activate(
        round_launch_ballistic(21, level_at(2 * TILE, TILE, 1000 * FT), nullptr, nullptr));
    ASSERT_EQ(c, &round_pool[0]);
    ASSERT_EQ(gun, &round_pool[100]);
    rounds_hint = 1;  // the bomblets take the slots after the canister
    for (int i = 0; i < 20; i++) rounds_update();
    ASSERT_EQ(c->stage, 1);
    int32_t y = gun->vp.y;
    rounds_update();
    ASSERT_EQ(c->type, 0) << "opened";
    EXPECT_EQ(gun->vp.y, y) << "skipped in the pass that released the bomblets";
    rounds_update();
    EXPECT_GT(gun->vp.y, y);
}

// A CBU-89B dropped at 520 ft opens at 500 ft into 20 bomblets and a mine; the same flight
// twice gives the same rounds in the same places.
std::vector<int32_t> cbu89_flight() {
    rounds_reset();
    rounds_flight_reset();
    lib_random_seed = 77;
    set_step(10);
    weapon_round* c = round_activate(
        round_launch_from_drone(40, level_at(TILE, TILE, 520 * FT), nullptr, 0, nullptr));
    std::vector<int32_t> log;
    for (int i = 0; i < 40 && c->type == 40; i++) rounds_update();
    for (const weapon_round& r : round_pool)
        if (r.type) log.insert(log.end(), {r.type, r.vp.x, r.vp.y, r.vp.z, r.velocity[0]});
    return log;
}

TEST_F(RoundMove, Cbu89OpensAt500FeetIntoTwentyBombletsAndAMine) {
    std::vector<int32_t> first = cbu89_flight();
    int bomblets = 0, mines = 0;
    for (const weapon_round& r : round_pool) {
        bomblets += r.type == 11;
        mines += r.type == 20;
        EXPECT_NE(r.type, 40) << "the canister ended as it opened";
    }
    EXPECT_EQ(bomblets, 20);
    EXPECT_EQ(mines, 1);
    EXPECT_EQ(rounds_live, 21);
    EXPECT_EQ(cbu89_flight(), first);
}

}  // namespace

namespace {

// A drone at a place, with its own handle.
struct placed_drone {
    drone d{};
    placed_drone(int32_t x, int32_t y, int32_t z, int32_t object, int32_t cls) {
        d.vp = level_at(x, y, z);
        d.inst.object = object;
        d.inst.vp = &d.vp;
        d.inst.user_type = 1;
        d.inst.owner = &d;
        d.drone_class = cls;
        // Flown by a player, who drops no decoys here: these tests follow the missile alone.
        d.controlling_player = 0;
    }
    target_handle* handle() { return drone_own_target_handle(&d); }
};

struct Missiles : RoundMove {
    void SetUp() override {
        RoundMove::SetUp();
        view3d_params_cur.cloud_layer = 0;
    }
    // A Stinger (infrared, cone 20 degrees) launched level along +y past its launch phase.
    weapon_round* stinger(const viewpoint& from, target_handle* victim) {
        weapon_round* r =
            round_activate(round_launch_guided(6, from, nullptr, nullptr, victim, nullptr));
        r->distance = weapon_table[6].guide_distance;
        return r;
    }
};

TEST_F(Missiles, TargetBehindBurstsNearItOrIsLostForGood) {
    // The last step ran from y = 0 to y = 100000; the target lies behind the nose, beside
    // that step or before its start. Three blast radii of a Stinger are 38400.
    const struct {
        int32_t x, y;
        bool burst;
    } cases[] = {
        {1000, 50000, true},
        {38000, 50000, true},  // the step's distances are good to a few units
        {39000, 50000, false},
        {0, -1000, false},  // before the step's start: no point of the step is nearest
    };
    for (const auto& c : cases) {
        rounds_reset();
        placed_drone heli(TILE + c.x, TILE + c.y, 1000 * FT, 222, 1);
        weapon_round* r = stinger(level_at(TILE, TILE + 100000, 1000 * FT), heli.handle());
        r->previous[1] = TILE;
        r->guided.flags |= GUIDED_LOCKED;
        r->guided.aim = &r->guided.victim;
        int32_t d[3];
        round_move(r, d);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(!(r->flags & ROUND_ACTIVE), c.burst);
        if (c.burst) {
            EXPECT_EQ(r->vp.x, TILE) << "moved onto its step, beside the target";
            EXPECT_NEAR(r->vp.y, TILE + c.y, 8);
        } else {
            EXPECT_EQ(r->guided.reacquire_time, 0x7fffffff);
            EXPECT_FALSE(round_is_locked(r));
            EXPECT_GT(d[1], 0) << "flies on straight";
            // Lost for good: the next steps never steer at it again.
            global_time += 1000;
            EXPECT_EQ(round_current_aim(r), nullptr);
        }
    }
}

TEST_F(Missiles, ProximityBurstEndsTheRoundInTheSameStep) {
    placed_drone heli(TILE + 1000, TILE + 50000, 1000 * FT, 222, 1);
    weapon_round* r = stinger(level_at(TILE, TILE + 100000, 1000 * FT), heli.handle());
    r->previous[1] = TILE;
    r->guided.flags |= GUIDED_LOCKED;
    r->guided.aim = &r->guided.victim;
    int32_t live = rounds_live;
    rounds_update();
    EXPECT_EQ(r->type, 0);
    EXPECT_EQ(rounds_live, live - 1);
}

TEST_F(Missiles, InfraredNeverLocksAGroundTarget) {
    placed_drone tank(TILE, TILE + 200000, 0, 68, 3);
    weapon_round* r = stinger(level_at(TILE, TILE, 1000 * FT), tank.handle());
    for (int i = 0; i < 50; i++) {
        global_time += 10;
        EXPECT_EQ(round_current_aim(r), nullptr);
        EXPECT_FALSE(round_is_locked(r));
    }
}

TEST_F(Missiles, CloudBlindsTheInfraredSeeker) {
    const struct {
        int32_t layer, base, top, round_z, target_z;
        bool locked, lost_for_good;
    } cases[] = {
        {0, 0, 0, 1000 * FT, 1200 * FT, true, false},
        {2, 5000 * FT, 6000 * FT, 1000 * FT, 1200 * FT, false, true},
        {3, 5000 * FT, 6000 * FT, 1000 * FT, 1200 * FT, false, true},
        {1, 5000 * FT, 6000 * FT, 1000 * FT, 1200 * FT, true, false},   // both below
        {1, 5000 * FT, 6000 * FT, 5500 * FT, 5500 * FT, false, false},  // inside the layer
        {1, 5000 * FT, 6000 * FT, 1000 * FT, 7000 * FT, false, false},  // through it
    };
    for (const auto& c : cases) {
        rounds_reset();
        view3d_params_cur.cloud_layer = c.layer;
        view3d_params_cur.cloud_base = c.base;
        view3d_params_cur.cloud_top = c.top;
        placed_drone heli(TILE, TILE + 200000, c.target_z, 222, 1);
        weapon_round* r = stinger(level_at(TILE, TILE, c.round_z), heli.handle());
        round_current_aim(r);
        EXPECT_EQ(round_is_locked(r), c.locked) << c.layer << " " << c.round_z;
        EXPECT_EQ(r->guided.reacquire_time == 0x7fffffff, c.lost_for_good) << c.layer;
    }
    view3d_params_cur.cloud_layer = 0;
}

// What a launcher asks of its guided round: still homing, and on what.
TEST_F(Missiles, LockCheckAndTargetName) {
    placed_drone heli(TILE, TILE + 200000, 1000 * FT, 222, 1);
    placed_drone spotter(TILE, TILE, 2000 * FT, 222, 1);  // designates with its laser
    int32_t point_at[3] = {TILE, TILE + 300000, 0};
    target_handle* point = target_new_point(point_at);
    const struct {
        const char* name;
        bool designator, victim_destroyed, designator_destroyed, designator_target;
        bool result, has_target_after;
    } cases[] = {
        {"own seeker, victim there", false, false, false, false, true, true},
        {"own seeker, victim destroyed", false, true, false, false, false, false},
        {"designator destroyed", true, false, true, true, false, false},
        {"designator on a target", true, false, false, true, true, true},
        {"designator without a target", true, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rounds_reset();
        heli.d.inst.flags = c.victim_destroyed ? 1 : 0;
        spotter.d.inst.flags = c.designator_destroyed ? 1 : 0;
        spotter.d.current_target = c.designator_target ? point : nullptr;
        weapon_round* r = round_activate(
            round_launch_guided(2, level_at(TILE, TILE, 1000 * FT), nullptr,
                                c.designator ? spotter.handle() : nullptr, heli.handle(), nullptr));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(round_laser_lock_check(r), c.result);
        EXPECT_EQ((r->guided.flags & GUIDED_HAS_TARGET) != 0, c.has_target_after);
    }
    heli.d.inst.flags = spotter.d.inst.flags = 0;
    // A laser round whose victim the spotter no longer marks homes on the spotter's target.
    rounds_reset();
    spotter.d.current_target = point;
    weapon_round* laser = round_activate(round_launch_guided(
        2, level_at(TILE, TILE, 1000 * FT), nullptr, spotter.handle(), heli.handle(), nullptr));
    EXPECT_EQ(round_guidance_target(laser), point);
    EXPECT_STREQ(round_guidance_target_name(laser), "Fixed point target");
    heli.d.flags |= 1;  // now the spotter marks the victim itself
    EXPECT_EQ(round_guidance_target(laser), &laser->guided.victim);
    EXPECT_STREQ(round_guidance_target_name(laser), target_get_name(heli.handle(), 1));
    // Neither a round without a victim nor a shell has anything to home on.
    weapon_round* blind = round_activate(round_launch_guided(6, level_at(TILE, TILE, 1000 * FT),
                                                             nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(round_laser_lock_check(blind));
    EXPECT_STREQ(round_guidance_target_name(blind), "No Target");
    weapon_round* shell = round_activate(
        round_launch_ballistic(21, level_at(TILE, TILE, 1000 * FT), nullptr, nullptr));
    EXPECT_FALSE(round_laser_lock_check(shell));
    EXPECT_FALSE(round_is_locked(shell));
}

// Zero-time frames (the first of a flight) and stopped rounds leave nothing to divide by.
TEST_F(Missiles, ZeroTimeStepsAndStoppedRoundsDivideByNothing) {
    placed_drone bomber(TILE, TILE, 1000 * FT, 222, 1);
    bomber.d.last_move[1] = 5000;
    set_step(0);
    weapon_round* bomb = round_launch_from_drone(30, bomber.d.vp, bomber.handle(), 0, &bomber.d);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ((std::vector<int32_t>(bomb->velocity, bomb->velocity + 3)),
              (std::vector<int32_t>{0, 0, 0}))
        << "a zero-time step has no velocity to give";
    set_step(10);
    weapon_round* from_drone =
        round_launch_from_drone(30, bomber.d.vp, bomber.handle(), 0, &bomber.d);
    EXPECT_EQ(from_drone->velocity[1], 100000) << "5000 in a twentieth of a second";

    // A mine let go below the ground makes no minefield.
    weapon_round* mine =
        round_launch_from_drone(20, level_at(TILE, TILE, -100 * FT), nullptr, 0, nullptr);
    EXPECT_EQ(mine->mine.radius, 0);

    // A drooping gun round below 1 unit of speed in 256 does not droop; a stopped missile
    // still turns at its target (the turn limit grows without bound as speed falls).
    weapon_round* gun = round_activate(
        round_launch_ballistic(21, level_at(TILE, TILE, 1000 * FT), nullptr, nullptr));
    gun->flags |= ROUND_DROOP;
    gun->speed = 255;
    int32_t d[3];
    round_move(gun, d);
    EXPECT_EQ(gun->pitch, 0u);
    placed_drone heli(TILE, TILE + 200000, 1000 * FT, 222, 1);
    weapon_round* slow = stinger(level_at(TILE + 1000, TILE, 1000 * FT), heli.handle());
    slow->speed = 0;
    round_move(slow, d);
    EXPECT_LT(static_cast<int32_t>(slow->heading), 0) << "toward the target, to its left";
    EXPECT_EQ((std::vector<int32_t>(d, d + 3)), (std::vector<int32_t>{0, 0, 0}));
}

// The 9M114 draws its side offset at each launch; a new flight starts without one.
TEST_F(Missiles, NineM114OffsetIsDrawnPerLaunchAndForgottenByANewFlight) {
    placed_drone tank(TILE, TILE + 200000, 0, 68, 3);
    std::vector<int32_t> drawn;
    // The program's own 15-bit generator, never the C library's.
    uint32_t seed = 5;
    lib_srand(seed);
    for (int i = 0; i < 8; i++) {
        seed = seed * 214013u + 2531011u;
        int32_t expected = ((seed >> 16) & 0x7fff) % 2 * 840;
        round_launch_guided(18, level_at(TILE, TILE, 0), nullptr, nullptr, tank.handle(), nullptr);
        EXPECT_EQ(round_missile_aim_offset(), expected);
        drawn.push_back(round_missile_aim_offset());
    }
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), 840), 0);
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0), 0);
    rounds_flight_reset();
    EXPECT_EQ(round_missile_aim_offset(), 0);
}

// A radar missile decoyed onto chaff that then ends turns back to its target at once, whether
// the drone forgot its chaff handle or the handle was left behind, stale.
TEST_F(Missiles, DecoyThatEndsGivesTheTargetBack) {
    for (bool told : {true, false}) {
        SCOPED_TRACE(told ? "the drone forgets its chaff" : "a stale chaff handle");
        rounds_reset();
        placed_drone jet(TILE, TILE + 400000, 1000 * FT, 222, 1);
        weapon_round* r = round_activate(round_launch_guided(
            23, level_at(TILE, TILE, 1000 * FT), nullptr, nullptr, jet.handle(), nullptr));
        r->distance = weapon_table[23].guide_distance;
        ASSERT_EQ(round_current_aim(r), &r->guided.victim);
        weapon_round* chaff = round_activate(
            round_launch_from_drone(8, jet.d.vp, told ? jet.handle() : nullptr, 0, &jet.d));
        target_set_mobile(&jet.d.chaff_handle, &chaff->inst);
        jet.d.chaff_time = global_time;
        global_time += 10;
        r->random = 0;  // the chance draw succeeds
        ASSERT_EQ(round_current_aim(r), &jet.d.chaff_handle);
        global_time += 10;
        ASSERT_EQ(round_current_aim(r), &jet.d.chaff_handle) << "until it looks again";
        rounds_free(chaff);
        EXPECT_EQ(jet.d.chaff_handle.kind == TARGET_NONE, told);
        global_time += 10;
        EXPECT_EQ(round_current_aim(r), &r->guided.victim);
        EXPECT_TRUE(round_is_locked(r));
        int32_t d[3];
        round_move(r, d);
        EXPECT_GT(d[1], 0);
    }
}

}  // namespace

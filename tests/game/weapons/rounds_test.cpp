// Weapon rounds: the pool, launch at the world's edge, activation and its sounds, the
// per-step update, shells' timing, the sound's volume and pan, and the mine tallies.
#include "game/weapons/rounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/gameloop.h"
#include "game/models/models.h"
#include "game/sound/sound.h"
#include "game/weapons/roundmove.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/system/memory.h"
#include "round_fixture.h"
#include "support/memory_blocks.h"

namespace {

// Drives the weapon-round code directly, without a running game: each test fills a round pool,
// moves the clock or the shared globals by hand, and reads the results back from the round or from
// global counters. A round is launched or allocated, then activated, then stepped by
// rounds_update, and it holds its slot until it is freed or ends. The fixtures differ in which
// round objects they install and in whether a drone with waypoints exists. Positions are in units
// of 256 to the foot, and a tile is 4194304 units wide.
constexpr int32_t FT = 256, TILE = 1 << 22;

// Round objects 7 (tracer) and 345 (AAA tracer); rounds of every class but 3 need theirs.
struct Rounds : round_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        install_rounds({7, 345});
        // delta_time is a fraction of a second in which 0x7fffffff stands for a whole one, so
        // dividing by 100 gives 10 ms.
        delta_time = 0x7fffffff / 100;  // a 10 ms step
        // The sound tests place their sources relative to this camera point, so a source at (TILE,
        // TILE, 0) is at distance zero.
        views_camera_viewpoint = level_at(TILE, TILE, 0);
    }
};

TEST_F(Rounds, PoolRefusesThe1025thAndReusesAFreedSlot) {
    std::vector<weapon_round*> all;
    for (int i = 0; i < ROUND_POOL_SIZE; i++) {
        weapon_round* r = rounds_alloc();
        ASSERT_NE(r, nullptr) << i;
        // An ended round reads type 0, so each slot is given a nonzero type to count as occupied.
        r->type = 53;
        all.push_back(r);
    }
    EXPECT_EQ(rounds_alloc(), nullptr);
    EXPECT_EQ(rounds_live, ROUND_POOL_SIZE);
    EXPECT_EQ(rounds_high_water, ROUND_POOL_SIZE + 1) << "the high-water mark follows the request";
    // Read before the free, because the slot itself is reused: only the generation tells the old
    // round from a later one at the same address.
    uint32_t generation = all[3]->generation;
    rounds_free(all[3]);
    EXPECT_FALSE(round_still_live(all[3], generation)) << "a kept pointer sees its round ended";
    // The hint is at the end: the search wraps to the freed slot.
    EXPECT_EQ(rounds_alloc(), all[3]);
    // The hint moves to the slot after the one handed out: slot 3 was reused, so the next search
    // starts at 4.
    EXPECT_EQ(rounds_hint, 4);
    EXPECT_EQ(rounds_live, ROUND_POOL_SIZE);
}

// Both coordinates must lie from 0 up to but not including 0x10000000, which is 64 tiles. The
// cases sit on either side of each limit: 0x0fffffff is the last accepted value and -1 is refused.
TEST_F(Rounds, LaunchPointOnTheWorldsEdge) {
    const struct {
        int32_t x, y;
        bool accepted;
    } cases[] = {
        {0x0fffffff, TILE, true}, {0x10000000, TILE, false}, {0, 0, true},
        {-1, TILE, false},        {TILE, 0x10000000, false},
    };
    for (const auto& c : cases) {
        weapon_round* r =
            round_launch_ballistic(21, level_at(c.x, c.y, 100 * FT), nullptr, nullptr);
        EXPECT_EQ(r != nullptr, c.accepted) << c.x << "," << c.y;
        // Refused cases pass null here, so rounds_free has to accept it.
        rounds_free(r);
    }
    EXPECT_EQ(rounds_live, 0);
}

TEST_F(Rounds, OnlyActivatedRoundsMove) {
    weapon_round* idle =
        round_launch_ballistic(21, level_at(TILE, TILE, 100 * FT), nullptr, nullptr);
    weapon_round* live =
        round_launch_ballistic(21, level_at(TILE, TILE, 200 * FT), nullptr, nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(live, nullptr);
    // 1280000 units a second is 5000 ft/s; the null launcher adds nothing.
    EXPECT_EQ(live->speed, 1280000) << "launch speed plus a launcher at rest";
    round_activate(live);
    EXPECT_EQ(live->launch_time, 1000);
    rounds_update();
    EXPECT_EQ(idle->vp.y, TILE);
    EXPECT_EQ(idle->distance, 0);
    EXPECT_GT(live->vp.y, TILE) << "along its nose (+y)";
    // previous keeps the position from before the step, so previous and vp together span the path
    // just flown.
    EXPECT_EQ(live->previous[1], TILE);
    EXPECT_GT(live->distance, 0);
}

TEST_F(Rounds, LaunchSoundsBySampleTable) {
    const struct {
        int32_t type, sample;
    } cases[] = {{23, 13}, {6, 14}, {4, 21}, {47, 42}, {7, 23}, {50, 11}, {90, 48}, {21, 40}};
    for (const auto& c : cases) {
        launch_plays().clear();
        weapon_round* r = rounds_alloc();
        round_init(r, c.type, nullptr);
        round_activate(r);
        // Must stop the test on a mismatch, since the next line indexes the first play.
        ASSERT_EQ(launch_plays().size(), 1u) << c.type;
        EXPECT_EQ(launch_plays()[0].sample, c.sample) << c.type;
        rounds_free(r);
    }
}

TEST_F(Rounds, AaaSoundsOnOneLaunchInThree) {
    std::vector<int32_t> heard;
    for (int i = 0; i < 7; i++) {
        launch_plays().clear();
        weapon_round* r = round_launch_ballistic(53, level_at(TILE, TILE, 0), nullptr, nullptr);
        round_activate(r);
        heard.push_back(static_cast<int32_t>(launch_plays().size()));
        rounds_free(r);
    }
    // The first launch sounds, then two are silent, so launches 1, 4 and 7 are heard. An eighth in
    // the same count would be silent, which is why the sound after the reset proves a restart.
    EXPECT_EQ(heard, (std::vector<int32_t>{1, 0, 0, 1, 0, 0, 1}));
    // A new flight starts the count again.
    rounds_flight_reset();
    launch_plays().clear();
    round_activate(round_launch_ballistic(62, level_at(TILE, TILE, 0), nullptr, nullptr));
    EXPECT_EQ(launch_plays().size(), 1u);
}

TEST_F(Rounds, ShellLandsAfterItsFlightTime) {
    int32_t shooter_at[3] = {TILE, TILE, 0};
    target_handle* shooter = target_new_point(shooter_at);
    int32_t aim[3] = {TILE, TILE + 691200, 0};  // one second of a mortar's flight
    weapon_round* r = round_launch_at_point(47, aim, shooter);
    ASSERT_NE(r, nullptr);
    // The expected time uses the approximate distance function rather than the plain 691200, so
    // that its rounding does not upset the bounds below.
    int32_t d = approx_dist3d(0, 691200, 0);
    // The clock runs at 200 ticks a second and the shell covers 691200 units in one, so this
    // distance takes about 200 ticks.
    int32_t flight = 200 * d / 691200;
    // impact_time is absolute. Taking off the clock's 1000 and the flight leaves a delay of 0 to
    // 999 ticks, just under five seconds at most.
    int32_t extra = r->shell.impact_time - 1000 - flight;
    EXPECT_GE(extra, 0);
    EXPECT_LT(extra, 1000);
    EXPECT_EQ(r->inst.tile_slot, 0) << "a shell is never filed";
    // Scatter stays within the type's radius of the aim point.
    EXPECT_LE(std::abs(r->shell.impact[0] - aim[0]), weapon_table[47].cone);
    EXPECT_LE(std::abs(r->shell.impact[1] - aim[1]), weapon_table[47].cone);
    round_activate(r);
    // One tick early the shell must survive an update; at exactly impact_time it must end, so the
    // comparison includes the moment itself.
    global_time = r->shell.impact_time - 1;
    rounds_update();
    EXPECT_EQ(r->type, 47);
    global_time = r->shell.impact_time;
    rounds_update();
    EXPECT_EQ(r->type, 0);
    EXPECT_EQ(rounds_live, 0);
}

TEST_F(Rounds, RandomStateStepsTheSharedSeedTwice) {
    weapon_round r{};
    r.random = 12345;
    uint32_t s1 = 12345u * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
    EXPECT_EQ(round_random(&r), 12345);
    // The old state is returned, and the new one joins two steps: bits 16 to 30 come from the
    // first, and the low 15 bits from the second, shifted down. The first step from 12345 gives
    // 3554416254, whose top bit is set; the mask drops it, so the stored state is never negative.
    EXPECT_EQ(static_cast<uint32_t>(r.random), (s1 & 0x7fff0000u) | ((s2 >> 16) & 0x7fffu));
    EXPECT_EQ(lib_random_seed, s2);
}

TEST_F(Rounds, FloatsBecomeIntegersSaturatedAndTheDragNeverLeavesANegativeSpeed) {
    const struct {
        double v;
        int32_t expected;
    } cases[] = {
        {123.9, 123},
        {-0.9, 0},
        {2147483646.5, 2147483646},
        {2147483647.0, INT32_MAX},
        {1e14, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-1e14, INT32_MIN},
        {std::nan(""), 0},
        {HUGE_VAL, INT32_MAX},
        {-HUGE_VAL, INT32_MIN},
    };
    // Fractions are cut toward zero. A plain cast of NaN or of an out-of-range double is undefined
    // in C++, so those cases need explicit results: zero for NaN, the nearest limit for the rest.
    for (const auto& c : cases) EXPECT_EQ(saturate_int32(c.v), c.expected) << c.v;
    // An MK-82 at 600 ft/s: its drag of 256000 takes about 10^14 off in one step.
    weapon_round r{};
    r.type = 30;
    r.vp = level_at(TILE, TILE, 1000 * FT);
    r.speed = 600 * FT;
    // The speed is only 153600, so the loss lies far beyond 32 bits. The result must neither wrap
    // round to a large positive speed nor stay below zero.
    round_update_speed(&r);
    EXPECT_EQ(r.speed, 0);
}

TEST_F(Rounds, VolumeFallsWithDistanceAndPanFollowsTheBearing) {
    // Pan is measured against where the viewer faces, so the view and heading are fixed to make +y
    // straight ahead.
    view_mode = 0;
    flight_model.heading = 0;
    // The volumes fit 63 less one for each started 3250 units, with a floor of 5: 3250 costs one,
    // 3251 costs two, 100000 costs 31, and 188500 costs 58 and just reaches the floor.
    const struct {
        int32_t dx, dy, volume;
    } volumes[] = {{0, 0, 63},      {0, 3250, 62},  {0, 3251, 61},
                   {0, 100000, 32}, {0, 188500, 5}, {0, 0x7000000, 5}};
    for (const auto& v : volumes) {
        int32_t p[3] = {TILE + v.dx, TILE + v.dy, 0};
        EXPECT_EQ(sound_volume_from_distance(p), v.volume) << v.dy;
    }
    // 0x8000 is the centre and a degree is worth about 728, so 30 degrees gives 21845, or 0x5555.
    // The cap keeps the sum within 16 bits: 90 degrees would otherwise add about 65536.
    const struct {
        int32_t dx, dy, pan;
    } pans[] = {
        {0, 1000, 0x8000},           // ahead
        {1000, 0, 0x8000 + 0x7d27},  // right, capped at about 44 degrees
        {-1000, 0, 0x8000 - 0x7d27},
        {0, -1000, 0x8000},               // behind folds to ahead
        {1000, 1732, 0x8000 + 0x5555},    // 30 degrees right
        {-1000, -1732, 0x8000 - 0x5555},  // 30 degrees left of straight behind
    };
    for (const auto& p : pans) {
        int32_t pos[3] = {TILE + p.dx, TILE + p.dy, 0};
        EXPECT_NEAR(sound_pan_from_position(pos), p.pan, 16) << p.dx << "," << p.dy;
    }
}

// A drone's rocket burns out: the PG7 takes its spent motor part, others drop the flame.
struct Flames : round_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        // PG7 871 and rocket 138 carry one variable part; 495 is the flame, 873 the spent motor.
        install_rounds({7, 138, 495, 871, 873}, {138, 871});
    }
};

TEST_F(Flames, RemoveFlameLeavesTheRocketWithoutIt) {
    const struct {
        int32_t type;
        int32_t part_after;  // 0: the part is gone
    } cases[] = {{43, 873}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        weapon_round* r = round_activate(
            round_launch_ballistic(c.type, level_at(TILE, TILE, 0), nullptr, nullptr));
        ASSERT_NE(r, nullptr);
        // Checked before subs is indexed, as a round without parts has no first entry.
        ASSERT_EQ(r->inst.sub_count, 1);
        ASSERT_NE(r->inst.subs[0], nullptr);
        EXPECT_EQ(r->inst.subs[0]->object, 495) << "launched with its flame";
        round_remove_flame(r);
        if (c.part_after)
            EXPECT_EQ(r->inst.subs[0]->object, c.part_after);
        else
            EXPECT_EQ(r->inst.subs[0], nullptr);
        // Changing the part must not disturb the round's own instance: it keeps its owner and its
        // place in the mobile lists.
        EXPECT_EQ(r->inst.owner, r);
        EXPECT_NE(r->inst.tile_slot, 0) << "still filed where it flies";
        rounds_free(r);
    }
    // A round with no parts has no flame to lose.
    weapon_round* gun =
        round_activate(round_launch_ballistic(21, level_at(TILE, TILE, 0), nullptr, nullptr));
    round_remove_flame(gun);
    EXPECT_EQ(gun->inst.sub_count, 0);
    // The rockets were freed inside the loop, so only the gun round remains.
    EXPECT_EQ(rounds_live, 1);
}

TEST_F(Flames, ResetBeforeAFlightFreesTheLastFlightsRounds) {
    // Counted after SetUp, so the installed models are already included and only the rounds' own
    // blocks show.
    int before = memory_blocks_in_use();
    for (int i = 0; i < 3; i++)
        round_activate(round_launch_ballistic(4, level_at(TILE, TILE, 0), nullptr, nullptr));
    // Without this check the final comparison would also pass if the rockets had allocated
    // nothing.
    ASSERT_GT(memory_blocks_in_use(), before) << "each rocket's flame part";
    rounds_reset();
    EXPECT_EQ(memory_blocks_in_use(), before);
    EXPECT_EQ(rounds_live, 0);
}

// A user drone stands 1000 units, about 4 ft, from the first of two type 17 waypoints, which lie
// two tiles apart.
struct Mines : Rounds {
    drone* d = nullptr;
    waypoint* w1 = nullptr;
    waypoint* w2 = nullptr;
    void SetUp() override {
        Rounds::SetUp();
        task* t = task_new();
        task_set_user(t);
        d = drone_new(t);
        w1 = waypoint_add(d);
        w2 = waypoint_add(d);
        waypoint_set_type(w1, 17);
        waypoint_set_type(w2, 17);
        waypoint_set_position(w1, TILE, TILE, 0);
        waypoint_set_position(w2, 3 * TILE, TILE, 0);
        // Both start credited so that the test can see mines_reset clear the mark.
        w1->credited = w2->credited = 1;
        d->vp = level_at(TILE + 1000, TILE, 0);
        // A marker message: if it is still the last one after a call, that call said nothing.
        comms_add_message("-", 1, 1);
    }
    void TearDown() override {
        task_delete_all();
        Rounds::TearDown();
    }
};

TEST_F(Mines, TalliesAndMessages) {
    // Must come before any report: it counts the waypoints into mines_total and clears the good
    // tally and the credits.
    mines_reset();
    EXPECT_EQ(mines_total, 2);
    EXPECT_EQ(mines_good, 0);
    EXPECT_EQ(w1->credited, 0);
    mines_report();
    EXPECT_EQ(mines_good, 1);
    EXPECT_EQ(w1->credited, 1);
    EXPECT_STREQ(comms_last_message(), "GOOD MINES  ");
    // The marker is put back, since a repeated GOOD MINES message would look the same as silence.
    comms_add_message("-", 1, 1);
    mines_report();  // near an already credited waypoint: nothing
    EXPECT_EQ(mines_good, 1);
    EXPECT_STREQ(comms_last_message(), "-");
    // Midway between the waypoints, one full tile or 16384 ft from each. A miss sends a message
    // but leaves the good tally alone.
    d->vp.x = 2 * TILE;  // far from both
    mines_report();
    EXPECT_EQ(mines_good, 1);
    EXPECT_STREQ(comms_last_message(), "OFF TARGET  ");
}

}  // namespace

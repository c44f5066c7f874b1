/*
 * Steps single drones through the air and water updates and checks what they do: bank and turn
 * limits, changes of speed, the order of waypoints, attack runs and landings. A test builds its
 * tasks and routes, calls movement_start and then drone_start_moving, and only afterwards
 * overwrites speed, mode, heading or position, so that the start cannot replace those values. Time
 * passes a hundredth of a second at a step, with global_time raised after the update. user_drone,
 * debug_drone and the connection settings are globals that outlive a test, so the tests that set
 * them put them back at the end.
 */
#include <cmath>

#include "game/core/state.h"
#include "game/drone/airwater.h"
#include "game/drone/movement.h"
#include "game/netplay/netplay.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

constexpr double DEG = 4294967296.0 / 360.0;

struct Flight : DroneTest {
    // One step of the drone's own update.
    static void step(drone* d) {
        // The class picks the update, because both updates end in a fatal error for a class they
        // do not handle. Anything but a ship goes to the air update, so a tank must not be stepped
        // here.
        if (d->drone_class == CLASS_SHIP)
            update_water_drone(d);
        else
            update_air_drone(d);
        global_time += 1;
    }
    // The signed cast makes angles past half a turn negative: 0xC0000000 reads as -90, not 270.
    static double degrees(binary_angle a) { return static_cast<int32_t>(a) / DEG; }
    // A fighter flying level at 3000 ft toward its second waypoint.
    drone* fighter(std::initializer_list<point> route, int32_t type = 234) {
        drone* d = make(new_task(2, 6), type, route);
        movement_start();
        drone_start_moving(d);
        d->speed = 400 * KNOTS;
        d->air_mode = AIR_NORMAL;
        return d;
    }
};

TEST_F(Flight, TheManoeuvreAnglesAreTheirDegrees) {
    const struct {
        int record;
        double turn, roll, pitch;
    } rows[] = {{0, 30, 30, 50}, {1, 40, 40, 65}, {2, 50, 50, 80},  {3, 70, 80, 80},
                {5, 0.2, 2, 0},  {6, 1, 2, 0},    {7, 0.5, 2, 0},   {8, 2, 2, 0},
                {9, 1, 3, 0},    {10, 4, 5, 0}};
    for (const auto& r : rows) {
        const manoeuvre_params& m = manoeuvre_table[r.record];
        EXPECT_NEAR(m.turn_limit, r.turn * DEG, 1.0) << r.record;
        EXPECT_NEAR(m.roll_limit, r.roll * DEG, 1.0) << r.record;
        EXPECT_NEAR(m.pitch_limit, r.pitch * DEG, 1.0) << r.record;
    }
    for (int r : {4, 11}) EXPECT_EQ(manoeuvre_table[r].max_speed, 0);
}

TEST_F(Flight, AHelicoptersBankAndTurnBeginSlowlyAndGrow) {
    // Flying north, its next waypoint due east.
    drone* h = make(new_task(2, 1), 64,
                    {{0, 0, 500, 100}, {0, 3000, 500, 100}, {0, 9000, 500, 100}});
    movement_start();
    drone_start_moving(h);
    h->speed = 100 * KNOTS;
    // The waypoint is moved after the start, so the helicopter still heads north and finds its
    // target 90 degrees to the right, a turn large enough to watch the bank build up.
    h->current_waypoint->x = MID + 3000 * FT;
    h->current_waypoint->y = MID;
    debug_drone = h;
    double roll = 0, previous_change = 0;
    for (int i = 0; i < 500; i++) {
        step(h);
        double change = air_debug_watch.commanded_change;
        // roll still holds the bank from before this step, so the commanded change may exceed the
        // old bank by 2 degrees, plus 1 for rounding. From level flight that allows 3; at 10
        // degrees of bank, 13.
        EXPECT_LE(change, std::fabs(roll) + 2 + 1) << "step " << i;  // whole degrees shown
        EXPECT_GE(change, previous_change - 1) << "step " << i;
        roll = degrees(h->roll);
        previous_change = change;
    }
    EXPECT_GT(roll, 15) << "banked into the turn after five seconds";
    EXPECT_LE(roll, 80);
    debug_drone = nullptr;
}

TEST_F(Flight, SpeedChangesAtTheRecordsRateEasedForHelicopters) {
    // A small boat (kind 4) changes speed by 12 units a second each second: 0.6 x 21.
    drone* boat = make(new_task(1, 17), 347, {{0, 0, 0, 5}, {0, 9000, 0, 5}, {0, 18000, 0, 5}});
    movement_start();
    drone_start_moving(boat);
    boat->speed = 0;
    // A thousand steps are ten seconds, so at 12 units a second the boat goes from 0 to 120.
    for (int i = 0; i < 1000; i++) step(boat);
    EXPECT_NEAR(boat->speed, 120, 1);
    // A hovering helicopter told to go: the first steps gain a tenth of the rate, then the
    // full rate, then less again close to the new speed.
    drone* h = make(new_task(2, 1), 64, {{0, 0, 500, 0}, {0, 90000, 500, 100}, {0, 180000, 500, 100}});
    movement_start();
    drone_start_moving(h);
    h->speed = 0;
    std::vector<int32_t> gained;
    for (int s = 0; s < 30; s++) {
        int32_t before = h->speed;
        for (int i = 0; i < 100; i++) step(h);
        gained.push_back(h->speed - before);
    }
    EXPECT_LE(gained[0], 2592 / 10 + 1) << "eases in";
    EXPECT_GT(*std::max_element(gained.begin(), gained.end()), 2000) << "full rate between";
    EXPECT_LT(gained.back(), 1000) << "eases out";
    EXPECT_NEAR(h->speed, 100 * KNOTS, 100 * KNOTS / 10);
}

// The routes differ in the second waypoint's type, which decides what follows the last one. At 400
// knots, about 675 ft a second, the 16000 ft take some 24 seconds, so the 40 seconds flown leave
// time to see the choice.
TEST_F(Flight, AFighterFliesItsRouteTakesTheApproachHomeAndLoopsItsCap) {
    const struct {
        const char* what;
        int32_t second_type;
        int32_t last_height_ft;
        bool going_home;
        int32_t back_to;  // index of the waypoint it is on after the route's end, -1: none
    } rows[] = {{"approach waypoint: going home", WP_APPROACH, 3000, true, -1},
                {"airborne end loops to its cap start", WP_CAP_START, 3000, false, 1},
                {"airborne end without cap loops to the first", WP_TURNING, 3000, false, 0}};
    for (const auto& r : rows) {
        task_delete_all();
        mobobj_reset();
        drone* d = fighter({{0, 0, 3000, 400},
                            {0, 8000, 3000, 400, r.second_type},
                            {0, 16000, r.last_height_ft, 400}});
        bool home = false;
        int32_t index = -1;
        for (int i = 0; i < 40 * 100 && !d->dead; i++) {
            step(d);
            home = home || (d->flags & DF_GOING_HOME);
            // The fighter sets out toward the second waypoint, so being on it proves nothing by
            // itself. It counts as a return when resume_waypoint is the route's last waypoint. A
            // visit to the first waypoint overrides an earlier 1.
            if (d->current_waypoint == d->first_waypoint)
                index = 0;
            else if (d->current_waypoint == d->first_waypoint->next && index == -1 &&
                     d->resume_waypoint == waypoint_last(d->first_waypoint))
                index = 1;
        }
        EXPECT_FALSE(d->dead) << r.what;
        EXPECT_EQ(home, r.going_home) << r.what;
        if (r.back_to >= 0) {
            EXPECT_EQ(index, r.back_to) << r.what;
        }
    }
}

TEST_F(Flight, TheCapLoopsUntilItsEndTimeThenGoesOn) {
    drone* d = fighter({{0, 0, 3000, 400},
                        {0, 6000, 3000, 400, WP_CAP_START, 6000},
                        {6000, 6000, 3000, 400},
                        {6000, 30000, 3000, 400}});
    waypoint* cap = d->first_waypoint->next;
    waypoint* beyond = waypoint_last(d->first_waypoint);
    int loops = 0;
    bool at_cap = false;
    int32_t left_at = -1;
    for (int i = 0; i < 120 * 100 && !d->dead && left_at < 0; i++) {
        step(d);
        // Loops are counted on arrival, not per step. The first step already counts one, since the
        // fighter starts out toward the cap waypoint, so 2 means that it came back at least once.
        if (d->current_waypoint == cap && !at_cap) loops++;
        at_cap = d->current_waypoint == cap;
        if (d->current_waypoint == beyond) left_at = global_time;
    }
    // A positive end time also makes the last check fail for a fighter that never left, whose
    // left_at is still -1.
    ASSERT_GT(d->cap_end_time, 0);
    EXPECT_GE(loops, 2) << "patrolled between its cap waypoints";
    EXPECT_GE(left_at, d->cap_end_time) << "and went on only after the end time";
}

TEST_F(Flight, SteeringOutsideTheWorldDestroysTheDrone) {
    const struct {
        int32_t type;
    } rows[] = {{234}, {64}};
    for (const auto& r : rows) {
        task_delete_all();
        mobobj_reset();
        drone* d = make(new_task(2, 6), r.type, {{0, 0, 3000, 300}, {0, 1000, 3000, 300}});
        movement_start();
        drone_start_moving(d);
        d->speed = 300 * KNOTS;
        d->current_waypoint->x = -5000;  // west of the world's edge
        // One step is enough: the drone is still near the middle of the world, so the waypoint
        // outside destroys it, not its own position.
        step(d);
        EXPECT_TRUE(d->dead) << r.type;
    }
}

TEST_F(Flight, ABankedFighterLosesItsNoseAlikeAtAnyBankInvertedIncluded) {
    // The pitch lost in one step depends on the speed only, not on how far past a degree the
    // wings are rolled; rolled exactly on its back the roll is the angle 0x80000000.
    const struct {
        uint32_t roll;
        const char* what;
    } rows[] = {{0x40000000u, "90 degrees right"},
                {0x7f49f49fu, "179 degrees right"},
                {0x80000000u, "inverted"},
                {0x80b60b61u, "179 degrees left"}};
    int64_t drop_at_90 = 0;
    for (const auto& r : rows) {
        drone* d = fighter({{0, 0, 3000, 300}, {0, 30000, 3000, 300}});
        d->pitch = 0;
        // 0x80000000 is the one roll with no positive counterpart as a signed 32-bit number, so
        // arithmetic that negates it or takes its absolute value behaves differently there. The
        // rolls of 179 degrees on either side give the comparison.
        d->roll = static_cast<binary_angle>(r.roll);
        // The integration is called directly with zero inputs, so the steering of a full update
        // has no part in the change of pitch.
        air_integrate_class2(d, 0, 0, 0, false, 0);
        // A lowered nose is a large unsigned angle; the signed cast makes it negative and the
        // minus turns it into a positive drop. Widening to 64 bits first keeps the negation from
        // overflowing.
        int64_t drop = -static_cast<int64_t>(static_cast<int32_t>(d->pitch));
        if (!drop_at_90) drop_at_90 = drop;
        EXPECT_GT(drop, 0) << r.what;
        EXPECT_EQ(drop, drop_at_90) << r.what;
    }
}

// Puts a shooter at 8000 ft, heading north, with a victim from another task at a chosen height,
// bearing and range, already locked on and attacking. aim empties the world first, so it must come
// before any change to the two drones, and older pointers are stale after it.
struct Attack : Flight {
    drone *shooter = nullptr, *victim = nullptr;
    void aim(int32_t victim_height_ft, int32_t bearing_deg, int32_t range_ft) {
        task_delete_all();
        mobobj_reset();
        task* blue = new_task(1, 6);
        // Bearings run clockwise from north, so x takes the sine and y the cosine: 130 degrees at
        // 2000 ft puts the victim 1532 ft east and 1285 ft south.
        double b = bearing_deg * 3.14159265358979 / 180;
        victim = make(blue, 453,
                      {{static_cast<int32_t>(range_ft * std::sin(b)),
                        static_cast<int32_t>(range_ft * std::cos(b)), victim_height_ft, 400},
                       {0, 90000, victim_height_ft, 400}});
        shooter = make(new_task(2, 6), 234, {{0, 0, 8000, 400}, {0, 90000, 8000, 400}});
        movement_start();
        for (drone* x : {victim, shooter}) {
            drone_start_moving(x);
            x->speed = 400 * KNOTS;
            x->air_mode = AIR_NORMAL;
        }
        shooter->heading = victim->heading = 0;
        shooter->current_target = &victim->own_handle;
        shooter->flags |= DF_ATTACKING;
        // As the fighter search leaves a new target: the attack runs until its lock time.
        shooter->target_lock_time = global_time + 12000;
        // Nor does it break off for a target far from its route.
        shooter->attention = 0x7fffffff;
    }
};

TEST_F(Attack, TheRunDeclinesForALowTargetOrOneTooCloseAndBrakesWhenFarOffTheNose) {
    const struct {
        const char* what;
        int32_t height_ft, bearing, range_ft;
        bool run;
        int speed_sign;  // the speed's change over the step
    } rows[] = {{"target 1000 ft up: normal flight", 1000, 0, 6000, false, 0},
                {"ahead and far: full throttle", 8000, 0, 9000, true, 1},
                {"well over 90 degrees off the nose: throttle -1", 8000, 130, 2000, true, -1},
                {"40 ft from the lead point: normal flight", 8000, 0, 40, false, 0}};
    for (const auto& r : rows) {
        aim(r.height_ft, r.bearing, r.range_ft);
        if (r.height_ft < 1500) victim->vp.z = r.height_ft * FT;
        int32_t before = shooter->speed;
        step(shooter);
        EXPECT_EQ(shooter->air_mode == AIR_ATTACK, r.run) << r.what;
        if (r.speed_sign > 0) {
            EXPECT_GT(shooter->speed, before) << r.what;
        }
        if (r.speed_sign < 0) {
            // Throttle -1 slows at 12960 units a second, scaled to the step: about 130 units in a
            // hundredth of a second.
            EXPECT_NEAR(before - shooter->speed, mul31(12960, delta_time), 2) << r.what;
        }
    }
}

TEST_F(Attack, APassAtThePlayerAimsWhereThePlayerWasGoingUntilTheShooterFollows) {
    aim(8000, 60, 3000);
    user_drone = victim;
    step(shooter);
    EXPECT_TRUE(shooter->pass_active) << "60 degrees off: a pass begins";
    int32_t kept[3] = {shooter->pass_position[0], shooter->pass_position[1],
                       shooter->pass_position[2]};
    victim->vp.x += 500 * FT;
    step(shooter);
    EXPECT_EQ(shooter->pass_position[0], kept[0]) << "the remembered point stays";
    // Flying within 5 degrees of the way the player went ends the pass.
    shooter->pass_direction[0] = shooter->last_move[0] * 100;
    // Scaling by 100 leaves the direction as it was, and the addition to y turns it by about 2.9
    // degrees at most, as (100, 5) lies to (1, 0). That is inside the 5 degree limit.
    shooter->pass_direction[1] = shooter->last_move[1] * 100 + shooter->last_move[0] * 5;
    step(shooter);
    EXPECT_FALSE(shooter->pass_active);
    user_drone = nullptr;
}

TEST_F(Attack, InLockStepPlayAPassIsMadeAtEveryPlayersJetAlike) {
    // Each machine's user is another player: for the pass to be made alike on every machine it
    // is made at every player's jet in lock-step play; elsewhere only at the user's.
    const struct {
        const char* what;
        int32_t connection, client_server, mode, player;
        bool user, pass;
    } rows[] = {{"the user's jet, alone", 0, 0, 0, -1, true, true},
                {"another player's jet in lock-step play", 3, 0, 2, 1, false, true},
                {"a computer's jet in lock-step play", 3, 0, 2, -1, false, false},
                {"another player's jet in a client-server game", 3, 1, 4, 1, false, false}};
    for (const auto& r : rows) {
        aim(8000, 60, 3000);
        shooter->pass_active = 0;
        connection_type = r.connection;
        net_client_server = r.client_server;
        game_mode = r.mode;
        victim->controlling_player = r.player;
        // Without a user's drone, a pass in the later rows must come from the lock-step rule and
        // the victim's controlling_player, where -1 stands for a computer's jet.
        user_drone = r.user ? victim : nullptr;
        step(shooter);
        EXPECT_EQ(shooter->pass_active != 0, r.pass) << r.what;
    }
    connection_type = net_client_server = game_mode = 0;
    victim->controlling_player = -1;
    user_drone = nullptr;
}

TEST_F(Flight, ALandingApproachAcrossTheRunwayGoesBackToTheApproachWaypoint) {
    // The runway runs north from (0, 0); the aircraft comes in 5000 ft east, heading west.
    drone* d = fighter({{20000, 0, 3000, 300},
                        {-9000, -9000, 1500, 250, WP_APPROACH},
                        {0, 0, 0, 150, WP_LANDING},
                        {0, 9000, 0, 20, WP_LANDING}},
                       453);
    waypoint* approach = d->first_waypoint->next;
    waypoint* runway = approach->next;
    movement_move_to(d, MID + 5000 * FT, MID, 1500 * FT);
    d->current_waypoint = runway;
    d->heading = 0xC0000000u;  // west
    d->last_move[0] = -1000, d->last_move[1] = 0;
    step(d);
    EXPECT_EQ(d->current_waypoint, approach);
    EXPECT_TRUE(d->landing_committed);
    // Lined up with the runway it flies the approach.
    movement_move_to(d, MID, MID - 5000 * FT, 400 * FT);
    d->current_waypoint = runway;
    d->heading = 0;
    d->last_move[0] = 0, d->last_move[1] = 1000;
    step(d);
    EXPECT_EQ(d->current_waypoint, runway);
    EXPECT_EQ(d->air_mode, AIR_LANDING);
}

TEST_F(Flight, AWrongClassIsFatalNamingIt) {
    drone* tank = make(new_task(2, 8), 244, {{0, 0, 0, 10}, {0, 900, 0, 10}});
    EXPECT_NE(fatal_of([&] { update_air_drone(tank); })
                  .find("Drone isn't an aircraft in update_air_drone: it's a "),
              std::string::npos);
    EXPECT_NE(fatal_of([&] { update_water_drone(tank); })
                  .find("Drone isn't a ship in update_water_drone: it's a "),
              std::string::npos);
}

}  // namespace

namespace {
TEST_F(Flight, AWingmanSentHomeFliesTheApproachAndLandsOnTheRunway) {
    task* t = new_task(1, 6);
    drone* lead = make(t, 453, {{0, -60000, 3000, 300}, {0, 60000, 3000, 300}});
    drone* wing = make(t, 453,
                       {{14000, -9000, 3000, 300},
                        {14000, 9000, 3000, 300, WP_CAP_START, 180000},
                        {-14000, 9000, 3000, 300},
                        {-24000, 0, 1500, 250, WP_APPROACH},
                        {-10000, 0, 0, 150, WP_LANDING},
                        {-2000, 0, 0, 20, WP_LANDING}});
    movement_start();
    user_drone = lead;
    // user_drone must be set first, since the order goes to the wingmen of the user's group. The
    // cap's end time of 180000 lies far past the 40000 steps allowed below, so the approach comes
    // from the order, not from the cap running out.
    wingman_command(0x2002);  // Ctrl+1
    ASSERT_EQ(wing->current_waypoint->type, WP_APPROACH);
    int32_t lowest = wing->vp.z;
    bool committed = false;
    int i = 0;
    // The loop ends at a crash, or when the aircraft stands still at height 0; speed and height
    // are both tested, as a touchdown still has speed to lose. The limit is 400 seconds.
    for (; i < 400 * 100 && !wing->dead && !(wing->speed == 0 && wing->vp.z == 0); i++) {
        update_air_drone(wing);
        global_time += 1;
        lowest = std::min(lowest, wing->vp.z);
        committed = committed || wing->landing_committed;
    }
    EXPECT_FALSE(wing->dead) << "no crash on the way down";
    EXPECT_TRUE(committed);
    EXPECT_EQ(wing->vp.z, 0) << "on the runway";
    EXPECT_EQ(wing->speed, 0) << "stopped at the end of its landing roll";
    // The runway lies along y = 0 from x = -10000 to -2000, so a full landing roll ends near -2000
    // in x.
    EXPECT_NEAR(ft(wing->vp.y), 0, 200) << "on the runway's line";
    EXPECT_GT(i, 60 * 100) << "a minute's flight and more";
    EXPECT_NEAR(ft(wing->vp.x), -2000, 500) << "at the end of the runway";
    user_drone = nullptr;
}
}  // namespace

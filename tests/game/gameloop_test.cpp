// The flight clock, the in-flight keys and the end of the flight.
#include "game/flight/gameloop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/initgame.h"
#include "game/menus/debrief.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "library/3dvisual/view3d.h"
#include "library/system/key.h"
#include "support/quick_mission.h"
#include "support/expect_fatal.h"
#include "support/flight_fixture.h"
#include "support/temp_dir.h"

namespace {

// The high byte holds the modifier, 0x40 for Shift, 0x20 for Ctrl and 0x10 for Alt, and the low
// byte the key: Tab is 0x0F and Ctrl+Tab 0x200F.
constexpr int32_t TAB = 0x0F, ESC = 0x01, SHIFT_TAB = 0x400F, CTRL_TAB = 0x200F;
constexpr int32_t CTRL_Q = 0x2010, ALT_X = 0x102D, KEY_Y = 0x15, KEY_N = 0x31, KEY_P = 0x19;

// Sets the frame's length by hand and derives the rest from it, so a test does not depend on a
// timer.
void clock_of(int32_t ticks) {
    frame_ticks = ticks;
    gameloop_derive_clock();
}

// The aircraft over the quick-start runway, flying along it at its start speed.
void aircraft_over_runway() {
    drone_types_init();
    quick_mission_start();
    movement_start();
    userdr_assign();
    user_drone->vp.z += 5000 * 256;
    models_initialise();
}

// Leaves out the vertical part, as the distance it is compared with is measured over x and y only.
double ground_speed() {
    return std::hypot(flight_physics.vel_world[0], flight_physics.vel_world[1]);
}

}  // namespace

// A tick is 0.005 s and the flight model takes at most 0.5 s in one go. 100 ticks still fit one
// step, while 101 make 0.505 s and are split into two of 0.2525 s.
TEST(FlightClock, StepsSubStepsAndAdvanceByFrameTicksAndAcceleration) {
    struct row {
        int32_t ticks;
        int32_t n;
        double model_step;
    } rows[] = {
        {1, 1, 0.005},    {29, 1, 0.145},  {100, 1, 0.5},
        {101, 2, 0.2525}, {150, 2, 0.375}, {200, 2, 0.5},
    };
    temp_dir dir(true);
    trig_init();  // the aircraft turns its heading into a direction
    for (const row& r : rows)
        for (int32_t accel : {1, 16}) {
            // Built anew for each pair, so no position or speed from the previous row enters the
            // measured distance.
            aircraft_over_runway();
            SCOPED_TRACE(testing::Message() << r.ticks << " ticks at acceleration " << accel);
            game_mode = 0;
            global_time = 0;
            debrief_reset();
            acceleration_request = accel;
            visual_range_limit = game_view_params.visual_range;
            clock_of(r.ticks);
            EXPECT_DOUBLE_EQ(frame_step, r.ticks * 0.005);
            gameloop_substeps sub = gameloop_split_step(frame_step, delta_time);
            EXPECT_EQ(sub.n, r.n);
            EXPECT_DOUBLE_EQ(sub.step, r.model_step);
            // Full scale, 0x7FFFFFFF, is one second. A sub-step of half a second at most therefore
            // stays below 0x40000000.
            EXPECT_LT(sub.delta, 0x40000000);

            int32_t x0 = user_drone->vp.x, y0 = user_drone->vp.y;
            double speed0 = ground_speed();
            // Kept before the call, because the sub-steps use smaller values of both while the
            // flight model runs.
            double whole_step = frame_step;
            int32_t whole_delta = delta_time;
            gameloop_simulate();
            EXPECT_EQ(acceleration, accel);
            EXPECT_EQ(global_time, accel * r.ticks);
            EXPECT_EQ(dbrecord_total_time(), accel * r.ticks) << "every step is recorded";
            // The other updates see the whole step again after the flight model's sub-steps.
            EXPECT_EQ(frame_step, whole_step);
            EXPECT_EQ(delta_time, whole_delta);
            // The sub-steps together cover the whole step, accel times over.
            double want = (speed0 + ground_speed()) * 0.5 * 256.0 * whole_step * accel;
            double moved = std::hypot(double(user_drone->vp.x - x0), double(user_drone->vp.y - y0));
            // Allows 0.2 percent for a speed that does not change evenly, and 2 position units for
            // rounding.
            EXPECT_NEAR(moved, want, want * 0.002 + 2.0);
        }
}

TEST(FlightClock, DerivedValuesAndAZeroTickFrame) {
    global_time = 400;
    frame_count = 99;
    // 40 ticks are a fifth of a second: the rate is 200 / 40 = 5 and delta_time a fifth of full
    // scale. The average uses the 99 frames before this one, 99 * 200 / 400 = 49.5, and only then
    // is the frame counted.
    clock_of(40);
    EXPECT_DOUBLE_EQ(frame_rate, 5.0);
    EXPECT_EQ(delta_time, static_cast<int32_t>(0.2 * 2147483647.0));
    EXPECT_DOUBLE_EQ(average_frame_rate, 99 * 200.0 / 400);
    EXPECT_EQ(frame_count, 100);
    // The longest frame delta_time can hold; one tick more would not fit into 32 bits.
    clock_of(200);
    EXPECT_EQ(delta_time, 0x7FFFFFFF) << "one second";

    // Only a link gives 0 ticks: the rate is infinite and counts as fast, nothing advances.
    global_time = 0;
    clock_of(0);
    EXPECT_EQ(frame_rate, std::numeric_limits<double>::infinity());
    EXPECT_EQ(delta_time, 0);
    EXPECT_EQ(average_frame_rate, 0.0);
    gameloop_advance_clock();
    EXPECT_EQ(global_time, 0);
}

// The partner's number is used as the frame's length, so it is held between 0 and 200: below 0 the
// clock would run back, and above 200 delta_time would overflow.
TEST(FlightClock, TicksFromTheLinkAreClampedSoTimeNeverRunsBackwards) {
    struct row {
        int32_t from_partner, applied;
    } rows[] = {{-5, 0}, {0, 0}, {57, 57}, {200, 200}, {100000, 200}};
    networked = 1;
    connection_type = 1;
    two_player_number = 2;  // player 2 applies what the partner's record brought
    for (const row& r : rows) {
        link_frame_ticks = r.from_partner;
        global_time = 1000;
        gameloop_frame_time();
        EXPECT_EQ(frame_ticks, r.applied) << r.from_partner;
        gameloop_advance_clock();
        EXPECT_GE(global_time, 1000) << r.from_partner;
    }
    networked = connection_type = 0;
    two_player_number = 1;
}

TEST(FlightClock, APeerToPeerNetworkGameFliesPlayerOnesTimeAClientServerOneItsOwn) {
    connection_type = 3;
    net_game_active = 1;
    two_player_number = 2;
    for (int32_t client_server : {0, 1}) {
        net_client_server = client_server;
        link_frame_ticks = 57;  // player 1's, from its last state
        // The check turns on the value 57 alone: peer to peer takes the number received, while a
        // client-server game measures for itself and must come to something else.
        gameloop_frame_time();
        EXPECT_EQ(frame_ticks == 57, client_server == 0) << client_server;
    }
    connection_type = net_game_active = net_client_server = link_frame_ticks = 0;
    two_player_number = 1;
}

// The measurement passes through a queue before it is applied, and the modem's queue is two places
// longer. Over a modem frame 3 applies what frame 0 measured; over a cable frame 1 does.
TEST(FlightClock, PlayerOneAppliesItsMeasurementOneFrameLaterOrThreeOverAModem) {
    networked = 1;
    two_player_number = 1;
    for (int32_t type : {1, 2}) {
        connection_type = type;
        // Emptied first, so the frames before the first measurement arrives apply 0 and not what
        // an earlier row left.
        link_frame_ticks = link_ticks_delay[0] = link_ticks_delay[1] = 0;
        int32_t measured[6], applied[6];
        for (int i = 0; i < 6; i++) {
            gameloop_frame_time();
            measured[i] = link_local_ticks;
            applied[i] = frame_ticks;
        }
        int lag = type == 2 ? 3 : 1;
        for (int i = 0; i < lag; i++) EXPECT_EQ(applied[i], 0) << "type " << type << " frame " << i;
        for (int i = lag; i < 6; i++) EXPECT_EQ(applied[i], measured[i - lag]) << "type " << type;
    }
    networked = connection_type = 0;
}

TEST(FlightKeys, TimeAccelerationInSinglePlayerOnly) {
    key_reset_for_tests();
    gameloop_bind_keys();
    game_mode = 0;
    acceleration_request = 1;
    // Tab doubles the acceleration and goes from 16 back to 1, so five presses make the full
    // round.
    int32_t seen[5];
    for (int32_t& v : seen) {
        key_dispatch(TAB);
        v = acceleration_request;
    }
    EXPECT_EQ((std::vector<int32_t>(seen, seen + 5)), (std::vector<int32_t>{2, 4, 8, 16, 1}));

    // Ctrl+Tab halves and stops at 1, Shift+Tab goes straight to 16 and Esc straight to 1.
    struct row {
        int32_t from, key, to;
    } rows[] = {
        {1, CTRL_TAB, 1}, {16, CTRL_TAB, 8}, {4, SHIFT_TAB, 16}, {16, ESC, 1}, {8, TAB, 16}};
    for (const row& r : rows) {
        acceleration_request = r.from;
        key_dispatch(r.key);
        EXPECT_EQ(acceleration_request, r.to) << r.key << " from " << r.from;
    }
    for (int32_t mode : {1, 3, 4}) {
        game_mode = mode;
        // Starting from 2, the four keys in this order would end at 1 if they worked, so an
        // unchanged 2 shows that they were ignored.
        acceleration_request = 2;
        for (int32_t key : {TAB, SHIFT_TAB, CTRL_TAB, ESC}) key_dispatch(key);
        EXPECT_EQ(acceleration_request, 2) << "game mode " << mode;
    }
    game_mode = 0;
    key_reset_for_tests();
}

TEST(FlightKeys, QuitKeysAskFirstOrEndAtOnceByGameMode) {
    key_reset_for_tests();
    gameloop_bind_keys();
    struct row {
        int32_t mode;
        bool asks;
    } rows[] = {{0, true}, {4, true}, {5, true}, {1, false}, {2, false}, {3, false}, {6, false}};
    for (const row& r : rows)
        for (int32_t key : {CTRL_Q, ALT_X}) {
            game_mode = r.mode;
            quit_request = 0;
            game_running = 1;
            // Needed for each key: a reason that is already set is kept, so a second quit would
            // otherwise be judged by the first one's result.
            gameloop_clear_end_reason();
            key_dispatch(key);
            EXPECT_EQ(quit_request, r.asks ? 1 : 0) << r.mode;
            EXPECT_EQ(end_reason, r.asks ? 0 : END_QUIT) << r.mode;
            EXPECT_EQ(game_running, r.asks ? 1 : 0) << r.mode;
        }
    game_mode = 0;
    quit_request = 0;
    key_reset_for_tests();
}

TEST(FlightKeys, DetailKeysChangeTheViewSettings) {
    key_reset_for_tests();
    gameloop_bind_detail_keys();
    view3d_params saved = game_view_params;
    // These keys set the range and also its limit, whether the range goes down, as from 5 to 1, or
    // up, as from 1 to 6.
    struct row {
        int32_t key;
        int32_t range_before, range, limit;
    } ranges[] = {{0x1002, 5, 1, 1}, {0x1004, 5, 3, 3}, {0x1007, 1, 6, 6}, {0x1008, 1, 11, 11}};
    for (const row& r : ranges) {
        game_view_params.visual_range = r.range_before;
        key_dispatch(r.key);
        EXPECT_EQ(game_view_params.visual_range, r.range) << r.key;
        EXPECT_EQ(visual_range_limit, r.limit) << r.key;
    }
    // Each key flips one bit and leaves the other: 0x100A turns 0 into 2 and 3 into 1, 0x100B
    // turns 2 into 3. Values from 4 up are left as they are.
    struct tex {
        int32_t key, before, after;
    } textures[] = {{0x100A, 0, 2}, {0x100A, 3, 1}, {0x100B, 0, 1},
                    {0x100B, 2, 3}, {0x100A, 4, 4}, {0x100B, 5, 5}};
    for (const tex& t : textures) {
        game_view_params.object_textures = t.before;
        key_dispatch(t.key);
        EXPECT_EQ(game_view_params.object_textures, t.after) << t.key << " from " << t.before;
    }
    // 0x103B and 0x103C select 0 and 1. 0x103D changes between 2 and 3, and comes to 2 from a
    // lower level.
    struct terr {
        int32_t key, before, after;
    } terrain[] = {{0x103B, 3, 0}, {0x103C, 3, 1}, {0x103D, 2, 3}, {0x103D, 3, 2}, {0x103D, 0, 2}};
    for (const terr& t : terrain) {
        game_view_params.terrain_detail = t.before;
        key_dispatch(t.key);
        EXPECT_EQ(game_view_params.terrain_detail, t.after) << t.key << " from " << t.before;
    }
    // Each flag key switches its own bit, so the clouds can go off again while the shadows stay
    // on.
    game_view_params.flags = 0;
    key_dispatch(0x1009);
    EXPECT_EQ(game_view_params.flags, VIEW_CLOUDS);
    key_dispatch(0x103E);
    EXPECT_EQ(game_view_params.flags, VIEW_CLOUDS | VIEW_SHADOWS);
    key_dispatch(0x1009);
    EXPECT_EQ(game_view_params.flags, VIEW_SHADOWS);
    game_view_params = saved;
    key_reset_for_tests();
}

TEST(FlightKeys, AnElectricFailureRestrictsTheKeysAtFirstAndAfterTenMinutes) {
    // At 200 units a second the first limit is 10 seconds, 2000 units, and the second ten minutes,
    // 120000. Each limit is tried on both sides, and the value itself belongs to the later period.
    struct row {
        int32_t since;
        bool restricted;
    } rows[] = {{0, true},       {1999, true},   {2000, false},
                {119999, false}, {120000, true}, {500000, true}};
    key_reset_for_tests();
    event_reset_for_tests();
    static int gear_presses, accel_presses;
    key_add_handler(0x22, [](int32_t) -> int32_t { return ++gear_presses; });  // G
    key_add_handler(TAB, [](int32_t) -> int32_t { return ++accel_presses; });
    for (const row& r : rows) {
        avionics_clear_failures();
        failure_flags[0] = FAIL_ELECTRIC;
        // Not 0, so a check that used the flight clock in place of the time since the failure
        // would give wrong rows.
        electric_fail_time[0] = 3000;
        global_time = 3000 + r.since;
        EXPECT_EQ(gameloop_keys_restricted(), r.restricted) << r.since;
        gear_presses = accel_presses = 0;
        FlightTest::post_key(0x22);
        FlightTest::post_key(TAB);
        // The restriction is applied as the queue is emptied: G is taken out without reaching its
        // handler, while Tab still gets through.
        gameloop_drain_keys();
        EXPECT_EQ(gear_presses, r.restricted ? 0 : 1) << r.since;
        EXPECT_EQ(accel_presses, 1) << "Tab is always available, " << r.since;
    }
    avionics_clear_failures();
    EXPECT_FALSE(gameloop_keys_restricted());
    key_reset_for_tests();
}

TEST(VisualRange, SlowFramesLowerItFastFramesRaiseItUpToTheLimit) {
    constexpr double SLOW = 2.0, OK = 5.0, FAST = 20.0,
                     INF = std::numeric_limits<double>::infinity();
    // Three slow frames lower the range by one and seven fast ones raise it by one, after which
    // the count starts again. A normal frame takes one step off the count: slow, slow, normal,
    // slow, slow counts 1, 2, 1, 2, 3 and so lowers it once, while six fast, one normal and one
    // fast end at 6, one short.
    struct row {
        const char* what;
        int32_t range, limit;
        std::vector<double> rates;
        int32_t after;
    } rows[] = {
        {"two slow then a normal one", 5, 7, {SLOW, SLOW, OK}, 5},
        {"three slow in a row", 5, 7, {SLOW, SLOW, SLOW}, 4},
        {"a normal frame steps the count back by one only", 5, 7, {SLOW, SLOW, OK, SLOW, SLOW}, 4},
        {"two normal frames step it back to 0", 5, 7, {SLOW, SLOW, OK, OK, SLOW, SLOW}, 5},
        {"six slow", 5, 7, {SLOW, SLOW, SLOW, SLOW, SLOW, SLOW}, 3},
        {"never below 1", 1, 7, {SLOW, SLOW, SLOW, SLOW}, 1},
        {"six fast", 5, 7, {FAST, FAST, FAST, FAST, FAST, FAST}, 5},
        {"seven fast", 5, 7, {FAST, FAST, FAST, FAST, FAST, FAST, FAST}, 6},
        {"a 0-tick frame is fast", 5, 7, {INF, INF, INF, INF, INF, INF, INF}, 6},
        {"never above the limit", 3, 3, std::vector<double>(30, FAST), 3},
        {"a normal frame steps the count back",
         5,
         7,
         {FAST, FAST, FAST, FAST, FAST, FAST, OK, FAST},
         5},
    };
    view3d_params saved = game_view_params;
    for (const row& r : rows) {
        gameloop_begin();  // the count starts at 0 with each flight
        game_view_params.visual_range = r.range;
        visual_range_limit = r.limit;
        for (double rate : r.rates) {
            frame_rate = rate;
            gameloop_adapt_visual_range();
        }
        EXPECT_EQ(game_view_params.visual_range, r.after) << r.what;
    }
    // After Alt+3 the adaptation stays at 3 or below.
    key_reset_for_tests();
    gameloop_bind_detail_keys();
    game_view_params.visual_range = 7;
    visual_range_limit = 7;
    key_dispatch(0x1004);
    // Fifty fast frames would be enough for seven steps up, so a limit that was not kept would be
    // passed.
    for (int i = 0; i < 50; i++) {
        frame_rate = FAST;
        gameloop_adapt_visual_range();
        EXPECT_LE(game_view_params.visual_range, 3);
    }
    key_reset_for_tests();
    game_view_params = saved;
}

TEST(GameMode, UpdatesRunForModesZeroToSixAndAnyOtherIsFatal) {
    for (int32_t mode = 0; mode <= 6; mode++) {
        game_mode = mode;
        // An empty text means that the call returned without a fatal error.
        EXPECT_EQ(fatal_text_of([] { gameloop_mode_updates(); }), "") << mode;
    }
    for (int32_t mode : {7, -1, 100}) {
        game_mode = mode;
        EXPECT_FATAL(gameloop_mode_updates(), "unknown game_mode");
    }
    game_mode = 0;
}

// Reasons such as 1 stop the flight at once without a link, and otherwise count down 2 frames, or
// 4 over a modem. Reasons 5 and 7 stop at once even with a link. Others go to the end camera and
// leave the flight running. The collision option refuses 2 and 12, invulnerability 2, 4 and 11,
// and neither refuses 10. A reason already set is kept, and values such as 13, 0 and -1 change
// nothing.
TEST(EndOfFlight, TheReasonDecidesStopNowCountdownOrEndCamera) {
    struct row {
        int32_t reason;
        int32_t invulnerable, collisions_off, connection;  // connection: 0 none, 1 cable, 2 modem
        int32_t prior;
        int32_t end_reason;
        bool stops_now;
        int32_t countdown;
        bool end_camera;
    } rows[] = {
        {1, 0, 0, 0, 0, 1, true, 0, false},   {1, 0, 0, 1, 0, 1, false, 2, false},
        {1, 0, 0, 2, 0, 1, false, 4, false},  {8, 0, 0, 1, 0, 8, false, 2, false},
        {9, 0, 0, 0, 0, 9, true, 0, false},   {5, 0, 0, 0, 0, 5, true, 0, false},
        {5, 0, 0, 2, 0, 5, true, 4, false},   {7, 0, 0, 1, 0, 7, true, 2, false},
        {2, 0, 0, 0, 0, 2, false, 0, true},   {2, 0, 1, 0, 0, 0, false, 0, false},
        {2, 1, 0, 0, 0, 0, false, 0, false},  {3, 0, 0, 0, 0, 3, false, 0, true},
        {12, 0, 1, 0, 0, 0, false, 0, false}, {4, 1, 0, 0, 0, 0, false, 0, false},
        {4, 0, 1, 0, 0, 4, false, 0, true},   {11, 1, 0, 0, 0, 0, false, 0, false},
        {10, 1, 1, 0, 0, 10, false, 0, true}, {4, 0, 0, 0, 3, 3, false, 0, false},
        {1, 0, 0, 0, 3, 3, false, 0, false},  {13, 0, 0, 0, 0, 0, false, 0, false},
        {0, 0, 0, 0, 0, 0, false, 0, false},  {-1, 0, 0, 0, 0, 0, false, 0, false},
    };
    views_init();  // as the flight's set-up does: the views provide the end camera
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "reason " << r.reason << ", invulnerable " << r.invulnerable
                     << ", collisions off " << r.collisions_off << ", connection " << r.connection
                     << ", prior " << r.prior);
        networked = r.connection != 0;
        connection_type = r.connection;
        link_players = r.connection == 2 ? 2 : 0;
        player_invulnerable = r.invulnerable;
        collisions_off = r.collisions_off;
        end_reason = r.prior;
        end_detail = 0;
        // The countdown starts once only, so both values must be cleared or a later row would keep
        // the earlier row's count.
        end_countdown = end_countdown_running = 0;
        game_running = 1;
        view_mode = VIEW_COCKPIT;
        gameloop_end_flight(r.reason);
        EXPECT_EQ(end_reason, r.end_reason);
        EXPECT_EQ(game_running, r.stops_now ? 0 : 1);
        EXPECT_EQ(end_countdown, r.countdown);
        EXPECT_EQ(view_mode == VIEW_END_CAMERA, r.end_camera);
    }
    networked = connection_type = link_players = 0;
    player_invulnerable = collisions_off = 0;
    view_mode = VIEW_COCKPIT;
    gameloop_clear_end_reason();
}

TEST(EndOfFlight, ARefusedReasonLeavesNoTraceAndTheCountdownStartsOnce) {
    views_init();
    collisions_off = 1;
    gameloop_clear_end_reason();
    end_countdown = end_countdown_running = 0;
    game_running = 1;
    gameloop_end_flight(END_COLLISION);
    // If the refused call had stored its reason, the second call below would be turned away,
    // because the first reason stays.
    EXPECT_EQ(end_reason, 0);
    collisions_off = 0;
    view_mode = VIEW_COCKPIT;
    gameloop_end_flight(END_COLLISION);
    EXPECT_EQ(end_reason, END_COLLISION) << "the same collision once the option is off";
    EXPECT_EQ(view_mode, VIEW_END_CAMERA) << "the end camera decides when the flight ends";
    view_mode = VIEW_COCKPIT;
    gameloop_start_end_countdown();
    EXPECT_EQ(end_countdown, 2);
    // Moved on by one by hand: a second start that began again would put it back to 2.
    end_countdown = 1;
    gameloop_start_end_countdown();
    EXPECT_EQ(end_countdown, 1) << "already running";
    gameloop_clear_end_reason();
    EXPECT_EQ(end_reason, 0);
    EXPECT_EQ(end_detail, 0);
    // Set by hand, so no count is left for the tests that follow.
    end_countdown = 0;
}

/*
 * Checks how one call to net_setup_game_type turns the connection, the chosen game and the
 * developer, quick-start and training settings into the switches of a flight. All of these are
 * globals, so a table row is copied into them, the call is made, and the resulting globals are
 * read back into a struct to compare with the row's expectation. The fixture puts the inputs back
 * to a plain solo game before and after the test and again before each row, so no row inherits
 * settings from the one before.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/mission/logbook.h"
#include "game/mission/missfile.h"
#include "game/netplay/netplay.h"

namespace {

// The switches a flight starts with, as the kind of game sets them.
struct flight_switches {
    // The order of these fields is a contract: now() and the expected values in the table both
    // fill the struct by position, so a field moved here must move in both.
    int32_t game_mode, connection, client_server, crew, player, forces, weather, start_time;
    int32_t collisions_off, fuel, weapons, invulnerable, keys;
};

flight_switches now() {
    return {game_mode,        connection_type, net_client_server, crew_role,       two_player_number,
            forces_type,      weather_condition, mission_start_time, collisions_off, unlimited_fuel,
            unlimited_weapons, player_invulnerable, special_mode_keys};
}

struct GameType : ::testing::Test {
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // These defaults describe a solo head-to-head setup at noon with collisions on. It is static
    // and touches globals only, which lets the row loop call it as well as SetUp and TearDown.
    static void reset() {
        networked = net_game_active = net_client_server = 0;
        game_flow = FLOW_NONE;
        special_mode_level = special_mode_keys = 0;
        quickstart_mode = 0;
        training_no_crashes = training_free_weapons = 0;
        unlimited_fuel = unlimited_weapons = player_invulnerable = collisions_off = 0;
        const int32_t head_to_head[5] = {1, 0, 0, 0, 1};
        // The size comes from the destination, so link_setup may hold no more than the five values
        // supplied here.
        std::memcpy(link_setup, head_to_head, sizeof link_setup);
        link_connection_choice = 1;
        net_options[0] = net_options[1] = 0;
        net_options[3] = 1;
        forces_set_type(0);
        weather_condition = 0;
        mission_start_time = 8640000;
    }
};

TEST_F(GameType, ConnectionGameAndFlagsGiveTheFlightsSwitches) {
    constexpr int32_t NOON = 8640000, EVENING = 14760000;
    struct row {
        const char* what;
        int32_t networked, active, flow, level, quick, crashes, free_weapons;
        // A network game takes its collisions from options and a cable or modem game from setup.
        // Capture the flag has crashing 0 in setup but collisions 1 in options, and expects
        // collisions_off 0; the cable row has the same two values and expects 1.
        int32_t setup[5];  // game type, player-2 flag, weather, night, crashing
        int32_t connection_choice;
        int32_t options[4];  // infinite fuel, unlimited weapons, 0, collisions
        // Positional, in flight_switches order. For the cable row {1, 1, 0, 2, 2, 9, 3, EVENING,
        // 1, ...} reads as game mode 1, connection 1, no client-server, crew 2, player 2, forces
        // 9, weather 3, evening start and collisions off.
        flight_switches want;
    } rows[] = {
        {"alone, a single mission", 0, 0, FLOW_SINGLE, 0, 0, 0, 0, {1, 0, 0, 0, 1}, 1, {0, 0, 0, 1},
         {0, 0, 0, 2, 1, 0, 0, NOON, 0, 0, 0, 0, 0}},
        {"alone, developer level 3", 0, 0, FLOW_SINGLE, 3, 0, 0, 0, {1, 0, 0, 0, 1}, 1, {0, 0, 0, 1},
         {0, 0, 0, 2, 1, 0, 0, NOON, 0, 0, 1, 1, 0}},
        {"alone, developer level 5", 0, 0, FLOW_SINGLE, 5, 0, 0, 0, {1, 0, 0, 0, 1}, 1, {0, 0, 0, 1},
         {0, 0, 0, 2, 1, 0, 0, NOON, 0, 0, 1, 1, 1}},
        {"alone, an unknown level clears the three", 0, 0, FLOW_SINGLE, 6, 0, 0, 0, {1, 0, 0, 0, 1}, 1,
         {0, 0, 0, 1}, {0, 0, 0, 2, 1, 0, 0, NOON, 0, 0, 0, 0, 0}},
        {"alone, quick start: the stores and fuel last", 0, 0, FLOW_QUICK_START, 0, 1, 0, 0,
         {1, 0, 0, 0, 1}, 1, {0, 0, 0, 1}, {0, 0, 0, 2, 1, 0, 0, NOON, 0, 1, 1, 0, 0}},
        {"alone, Invincible quick start at developer level 1", 0, 0, FLOW_QUICK_START, 1, 3, 0, 0,
         {1, 0, 0, 0, 1}, 1, {0, 0, 0, 1}, {0, 0, 0, 2, 1, 0, 0, NOON, 0, 1, 1, 1, 1}},
        {"alone, a quick-start mode left over outside quick start", 0, 0, FLOW_SINGLE, 0, 3, 0, 0,
         {1, 0, 0, 0, 1}, 1, {0, 0, 0, 1}, {0, 0, 0, 2, 1, 0, 0, NOON, 0, 0, 0, 0, 0}},
        {"alone, training with both toggles", 0, 0, FLOW_TRAINING, 0, 0, 1, 1, {1, 0, 0, 0, 1}, 1,
         {0, 0, 0, 1}, {0, 0, 0, 2, 1, 0, 0, NOON, 1, 0, 1, 0, 0}},
        {"network deathmatch, options on", 0, 1, FLOW_DEATHMATCH, 5, 0, 0, 0, {4, 0, 2, 1, 0}, 1,
         {1, 1, 0, 0}, {4, 3, 1, 2, 1, 9, 0, NOON, 1, 1, 1, 0, 0}},
        {"network capture the flag, options off", 0, 1, FLOW_CAPTURE_FLAG, 0, 0, 0, 0, {5, 0, 0, 0, 0}, 1,
         {0, 0, 0, 1}, {5, 3, 1, 2, 1, 9, 0, NOON, 0, 0, 0, 0, 0}},
        {"cable head-to-head, player 2 at night in fog, no crashing", 1, 0, FLOW_DEATHMATCH, 0, 0, 0, 0,
         {1, 1, 3, 1, 0}, 1, {0, 0, 0, 1}, {1, 1, 0, 2, 2, 9, 3, EVENING, 1, 0, 0, 0, 0}},
        {"network head-to-head runs client-server", 0, 1, FLOW_DEATHMATCH, 0, 0, 0, 0, {1, 0, 1, 0, 1}, 1,
         {0, 0, 0, 1}, {1, 3, 1, 2, 1, 9, 1, NOON, 0, 0, 0, 0, 0}},
        {"modem cooperative, player 2", 1, 0, FLOW_SINGLE, 0, 0, 0, 0, {2, 1, 0, 0, 1}, 2, {1, 1, 0, 1},
         {2, 2, 0, 2, 2, 9, 0, NOON, 0, 0, 0, 0, 0}},
        {"pilot and gunner, player 2 is the gunner", 1, 0, FLOW_SINGLE, 0, 0, 0, 0, {3, 1, 0, 0, 1}, 1,
         {0, 0, 0, 1}, {3, 1, 0, 1, 2, 2, 0, NOON, 0, 0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        networked = r.networked;
        net_game_active = r.active;
        game_flow = r.flow;
        special_mode_level = r.level;
        quickstart_mode = r.quick;
        training_no_crashes = r.crashes;
        training_free_weapons = r.free_weapons;
        std::memcpy(link_setup, r.setup, sizeof link_setup);
        link_connection_choice = r.connection_choice;
        std::memcpy(net_options, r.options, sizeof r.options);
        // Every input must be in place by now, since the switches are worked out from the globals
        // during this call.
        net_setup_game_type();
        flight_switches got = now();
        const flight_switches& w = r.want;
        // Each switch has its own non-fatal check, so one failing row reports all its wrong
        // switches together, under the name given to the trace.
        EXPECT_EQ(got.game_mode, w.game_mode);
        EXPECT_EQ(got.connection, w.connection);
        EXPECT_EQ(got.client_server, w.client_server);
        EXPECT_EQ(got.crew, w.crew);
        EXPECT_EQ(got.player, w.player);
        EXPECT_EQ(got.forces, w.forces);
        EXPECT_EQ(got.weather, w.weather);
        EXPECT_EQ(got.start_time, w.start_time);
        EXPECT_EQ(got.collisions_off, w.collisions_off);
        EXPECT_EQ(got.fuel, w.fuel);
        EXPECT_EQ(got.weapons, w.weapons);
        EXPECT_EQ(got.invulnerable, w.invulnerable);
        EXPECT_EQ(got.keys, w.keys);
    }
}

}  // namespace

// The player's stores: the mirror rule, the ripple clamp, the recount with its mass, the walk
// to the next weapon type by master mode, the station, master-mode and jettison keys, the
// refused loadouts and the fatal ones, and a second flight that leaks no rack.
#include "game/weapons/weapons.h"

#include <gtest/gtest.h>

#include <string>

#include "stores_fixture.h"
#include "support/expect_fatal.h"

namespace {

using namespace stores_test;

// Checks how stores get onto the player's aircraft and how they leave it again. A test puts a
// callable in loadout(), fly() starts a flight that loads the aircraft with it through the
// wpn_set_ calls, and the recount then fills player_stores from the stations. The station walk,
// the key handlers and the jettison calls work on that result. The checks read shared globals such
// as hardpoints, sensor_slots, player_stores and the selection, so a test that needs another load
// has to set loadout() before it calls fly().
struct Stores : stores_fixture {};

TEST_F(Stores, TheLoaderSetsTheRightHandStationsAndTheMirrorFollows) {
    // Stations 2, 4, 6, 8 were given; 1, 3, 5, 7 are their twins. 0 and 9 are their own.
    const struct {
        int32_t right, left, pylon, type, loaded, ripple;
    } pairs[] = {
        {8, 7, 0, 23, 1, 1}, {6, 5, 2, 24, 1, 1}, {4, 3, 5, 30, 3, 2}, {2, 1, 4, 25, 1, 1}};
    for (const auto& p : pairs) {
        for (int32_t s : {p.right, p.left}) {
            const hardpoint& h = hardpoints[s];
            EXPECT_EQ(h.pylon_type, p.pylon) << s;
            EXPECT_EQ(h.weapon_type, p.type) << s;
            EXPECT_EQ(h.loaded, p.loaded) << s;
            EXPECT_EQ(h.ripple, p.ripple) << s;
        }
    }
    // The tank on slot 0 took station 0's mounting; slots mirror too.
    EXPECT_EQ(hardpoints[0].slots, nullptr);
    // Slot and station share one mounting, so fitting a pod has to throw out what hung there.
    // Setting slot 3 also sets slot 4, which empties stations 3 and 4 of their bombs; the checks
    // cover both sides.
    wpn_set_sensor(3, SENSOR_ECM);
    EXPECT_EQ(sensor_slots[4].sensor_type, SENSOR_ECM) << "slot 3's twin";
    EXPECT_EQ(hardpoints[3].weapon_type, 0) << "slot 3 shares station 3's mounting";
    EXPECT_EQ(hardpoints[4].slots, nullptr) << "and the twin slot station 4's";
    wpn_set_hardpoint(1, 4);
    EXPECT_EQ(sensor_slots[5].sensor_type, 0) << "a pylon on station 1 clears slot 5";
    EXPECT_EQ(sensor_slots[6].sensor_type, 0);
}

TEST_F(Stores, RippleIsClampedForBombsAndOneForEverythingElse) {
    const struct {
        // The third argument of wpn_set_weapon is the ripple asked for and the fourth the number
        // of stores. Bombs are held to 2..12: 1 gives 2, 20 gives 12 and 7 stays 7. Type 36 shares
        // its class with type 23 but has the bombs' kind 6, so its 0 is raised to 2 and not set to
        // 1.
        int32_t type, requested, ripple;
    } cases[] = {{30, 1, 2}, {30, 20, 12}, {30, 7, 7}, {36, 0, 2},
                 {23, 5, 1}, {21, 4, 1},   {25, 3, 1}};
    for (const auto& c : cases) {
        wpn_set_hardpoint(4, 5);
        ASSERT_TRUE(wpn_set_weapon(4, c.type, c.requested, 3));
        EXPECT_EQ(hardpoints[4].ripple, c.ripple) << c.type << " asked " << c.requested;
        EXPECT_EQ(hardpoints[3].ripple, c.ripple);
    }
}

TEST_F(Stores, RecountGivesRoundsPerStoreTheLowestStationAndTheMass) {
    loadout() = [] {
        wpn_set_hardpoint(9, 0);
        wpn_set_weapon(9, 21, 1, 1);
        // FAB500 on two pairs: 550 per round, 20 per store. Two of three positions loaded.
        wpn_set_hardpoint(6, 5);
        wpn_set_weapon(6, 12, 2, 2);
        wpn_set_hardpoint(4, 5);
        wpn_set_weapon(4, 12, 2, 2);
    };
    fly();
    EXPECT_EQ(player_stores.rounds_left[21], 512);
    EXPECT_EQ(player_stores.rounds_left[12], 8);
    EXPECT_EQ(player_stores.station[12], 3) << "the lowest of stations 3, 4, 5, 6";
    EXPECT_EQ(player_stores.station[21], 9);
    EXPECT_EQ(player_stores.station[0], -1) << "empty stations give type 0 no station";
    // Positions count from 0. With two loaded on a rack of three, position 1 is the last filled
    // one, 2 is empty, 3 lies past the rack, and a station of -1 gives 0 instead of an index below
    // the array.
    EXPECT_EQ(weapons_station_store(3, 1), 1);
    EXPECT_EQ(weapons_station_store(3, 2), 0) << "beyond the loaded count";
    EXPECT_EQ(weapons_station_store(3, 3), 0) << "beyond the rack";
    EXPECT_EQ(weapons_station_store(-1, 0), 0);
    // Eight bombs add 8 * 570 = 4560 to the empty 8500, which makes 13060. The gun adds nothing
    // because its round and store masses are 0 in the weapon table.
    EXPECT_EQ(flight_model.mass, 8500 + 8 * (550 + 20));
    EXPECT_EQ(player_stores.rounds_left[WEAPON_FLARE], 96);
    EXPECT_EQ(player_stores.rounds_left[WEAPON_CHAFF], 96);
    EXPECT_EQ(selected_weapon, 0);
    EXPECT_EQ(selected_station, -1);
}

TEST_F(Stores, TheWalkMovesToTheNextTypeThatSuitsTheMasterMode) {
    // Stations: 1/2 rockets (kind 4), 3/4 MK-82 (6), 5/6 AMRAAM (3), 7/8 AIM-9L (3), 9 gun (8).
    const struct {
        // The walk steps by type, not by station: after the AMRAAM on station 5 it passes over
        // station 6 with the same type and stops at 7. The gun on 9 suits both modes, and from
        // there the walk wraps to the lowest station that suits the mode.
        int32_t air_mode;
        std::vector<int32_t> stations, types;
    } cases[] = {
        {1, {5, 7, 9, 5}, {24, 23, 21, 24}},
        {0, {1, 3, 9, 1}, {25, 30, 21, 25}},
    };
    for (const auto& c : cases) {
        fly();
        player_stores.air_mode = c.air_mode;
        for (size_t i = 0; i < c.types.size(); i++) {
            ASSERT_TRUE(weapons_select_next_station(-1));
            EXPECT_EQ(selected_station, c.stations[i]) << c.air_mode << " step " << i;
            EXPECT_EQ(selected_weapon, c.types[i]) << c.air_mode << " step " << i;
            EXPECT_EQ(player_stores.weapons_armed, 1);
            EXPECT_EQ(selection_latch, 1);
        }
    }
    // The bombs' station starts at its last position.
    fly();
    player_stores.air_mode = 0;
    select(30);
    EXPECT_EQ(hardpoints[3].current, 2);
}

TEST_F(Stores, AWalkWithNothingElseKeepsOrClearsTheSelection) {
    // One missile pair and no gun: the gun suits both modes and would otherwise be picked when the
    // mode changes.
    loadout() = [] {
        wpn_set_hardpoint(8, 0);
        wpn_set_weapon(8, 23, 1, 1);
    };
    fly();
    EXPECT_TRUE(weapons_select_next_station(-1));
    EXPECT_EQ(selected_weapon, 23);
    EXPECT_TRUE(weapons_select_next_station(-1)) << "only its own type is left: it stays";
    EXPECT_EQ(selected_weapon, 23);
    // No air-to-ground store at all: a master-mode change clears the selection.
    wpn_toggle_master_mode(0x51);
    EXPECT_EQ(selected_weapon, 0);
    EXPECT_EQ(selected_station, -1);
    EXPECT_EQ(player_stores.weapons_armed, 0);
}

TEST_F(Stores, MasterModePostsItsNameSetsTheRadarAndDropsTheTarget) {
    select(24);
    designated_target.kind = TARGET_STATIC;
    wpn_toggle_master_mode(0x51);
    EXPECT_EQ(player_stores.air_mode, 0);
    EXPECT_STREQ(comms_last_message(), "GROUND MODE");
    EXPECT_EQ(radar_air_mode, 0);
    EXPECT_EQ(radar_ground_mode, 1);
    EXPECT_EQ(designated_target.kind, TARGET_NONE);
    // Going up from the AMRAAM's station 5, the walk meets the gun on 9 before it could wrap to
    // the rockets on 1.
    EXPECT_EQ(selected_weapon, 21) << "the gun suits both modes";
    wpn_toggle_master_mode(0x51);
    EXPECT_STREQ(comms_last_message(), "AIR MODE");
    EXPECT_EQ(radar_air_mode, 1);
    EXPECT_TRUE(wpn_is_mode_weapon(selected_weapon));
}

// Enter's rules, each from a fresh flight: the gear, Ctrl, the ground, the gun sight and loft.
TEST_F(Stores, EnterClearsWithTheGearDownAndCtrlOnlyWhenArmed) {
    const int32_t ENTER = 0x1C, CTRL = 0x2000;
    const struct {
        const char* what;
        // Type 24 is first in the air-mode walk and 23 second. A plain step from 24 therefore ends
        // on 23, while clearing and then walking from nothing ends on 24 again. On the ground no
        // walk follows: 24 stays with the gear up, and 0 remains after the clear with it down.
        int32_t gear, landed, code;
        bool armed_before;
        int32_t selected_after;
    } cases[] = {
        {"gear down: cleared, the walk starts again", GEAR_DOWN, 0, ENTER, true, 24},
        {"gear lowering", GEAR_LOWERING, 0, CTRL | ENTER, true, 0},
        {"gear raising is not down", GEAR_RAISING, 0, ENTER, true, 23},
        {"Ctrl with the gear down", GEAR_DOWN, 0, CTRL | ENTER, true, 0},
        {"Ctrl when armed", GEAR_UP, 0, CTRL | ENTER, true, 0},
        {"Ctrl with nothing selected", GEAR_UP, 0, CTRL | ENTER, false, 0},
        {"on the ground nothing more", GEAR_UP, 1, ENTER, true, 24},
        {"on the ground with the gear down", GEAR_DOWN, 1, ENTER, true, 0},
        {"in the air", GEAR_UP, 0, ENTER, true, 23},
    };
    for (const auto& c : cases) {
        fly();
        if (c.armed_before) select(24);
        game_running = 1;
        userdr_set_gear_state(c.gear);
        flight_model.landed = c.landed;
        EXPECT_EQ(weapons_station_key(c.code), 1);
        EXPECT_EQ(selected_weapon, c.selected_after) << c.what;
    }
    game_running = 0;
    flight_model.landed = 0;
    userdr_set_gear_state(GEAR_UP);
}

TEST_F(Stores, EnterOnTheGunTogglesTheSightAndOnBombsTheLoft) {
    select(21);
    // Start from a known sight state. The press that turns the sight on also walks on from station
    // 9, wrapping to station 5 with type 24, so the gun must be selected again for the second
    // press.
    hud_set_gun_auto(0);
    weapons_station_key(0x1C);
    EXPECT_EQ(hud_get_gun_auto(), 1);
    EXPECT_EQ(selected_weapon, 24) << "the sight goes on and the walk moves on";
    select(21);
    weapons_station_key(0x1C);
    EXPECT_EQ(hud_get_gun_auto(), 0);
    EXPECT_EQ(selected_weapon, 21) << "the sight goes off and the gun stays";

    player_stores.air_mode = 0;
    select(30);
    // Loft starts on. Without a target this press switches it off and walks on; with one, the next
    // press switches it on and holds the bombs, and the one after switches it off and walks on.
    hud_set_loft(1);
    weapons_station_key(0x1C);
    EXPECT_EQ(hud_get_loft(), 0) << "no target: loft off and on to the next";
    EXPECT_NE(selected_weapon, 30);
    select(30);
    designated_target.kind = TARGET_STATIC;
    weapons_station_key(0x1C);
    EXPECT_EQ(hud_get_loft(), 1);
    EXPECT_EQ(selected_weapon, 30) << "a target: loft on, the bombs stay";
    weapons_station_key(0x1C);
    EXPECT_EQ(hud_get_loft(), 0);
    EXPECT_NE(selected_weapon, 30);
}

TEST_F(Stores, AltAndShiftEnterChangeTheRippleOfBombsOnly) {
    player_stores.air_mode = 0;
    select(30);
    hardpoints[4].ripple = 6;  // the twin keeps its own value
    weapons_station_key(0x1000 | 0x1C);
    EXPECT_EQ(hardpoints[3].ripple, 4);
    EXPECT_EQ(hardpoints[4].ripple, 8);
    EXPECT_NE(selected_weapon, 30) << "then the walk, as on Enter";
    select(30);
    // More calls than the range has steps: from 8 down the floor of 2 is reached after three, and
    // from 2 up the ceiling of 12 after five. The direct calls leave the selection alone, or the
    // later ones would miss the bombs.
    for (int i = 0; i < 6; i++) wpn_ripple_less(0);
    EXPECT_EQ(hardpoints[3].ripple, 2);
    EXPECT_EQ(hardpoints[4].ripple, 2);
    for (int i = 0; i < 8; i++) wpn_ripple_more(0);
    EXPECT_EQ(hardpoints[3].ripple, 12);
    player_stores.air_mode = 1;
    select(24);
    weapons_station_key(0x1000 | 0x1C);
    weapons_station_key(0x4000 | 0x1C);
    EXPECT_EQ(hardpoints[5].ripple, 1);
    EXPECT_EQ(hardpoints[6].ripple, 1);
}

TEST_F(Stores, JettisonTypesByTheTable) {
    const struct {
        // The mapping is no fixed offset: types 30, 35, 36 and 40 go up by 67, but 29 becomes 108
        // and not 96. Types 21 and 12 come back unchanged.
        int32_t type, gone;
    } cases[] = {{22, 84},  {23, 87},  {25, 85},  {28, 90}, {29, 108}, {30, 97},
                 {35, 102}, {36, 103}, {40, 107}, {41, 91}, {21, 21},  {12, 12}};
    for (const auto& c : cases) EXPECT_EQ(wpn_jettison_type(c.type), c.gone) << c.type;
}

TEST_F(Stores, JettisonWithoutTanksDoesNothingAndCtrlJKeepsGunAndMissiles) {
    loadout() = [] {
        mixed_load();
        wpn_set_sensor(0, 0);
    };
    fly();
    launch_plays().clear();
    wpn_jettison_tanks(0x24);
    EXPECT_TRUE(launch_plays().empty()) << "no tank: no sound";
    EXPECT_EQ(rounds_live, 0);

    player_stores.air_mode = 0;
    select(30);
    player_stores.rounds_left[WEAPON_FLARE] = 40;
    const float weight = weapons_get_stores_weight();
    int32_t mass = flight_model.mass;
    wpn_jettison_stores(0x2024);
    // Two stations with three bombs each make 6 objects. A rocket pod falls as one object with its
    // rounds inside, so 38 rounds leave as 2.
    EXPECT_EQ(live_of_type(97), 6) << "every MK-82 position with a store";
    EXPECT_EQ(live_of_type(85), 2) << "the rocket pods";
    EXPECT_EQ(live_of_type(87) + live_of_type(88), 0) << "air-to-air missiles stay";
    EXPECT_EQ(player_stores.rounds_left[23], 2);
    EXPECT_EQ(player_stores.rounds_left[24], 2);
    EXPECT_EQ(player_stores.rounds_left[21], 512) << "station 9 stays";
    EXPECT_EQ(player_stores.rounds_left[30], 0);
    EXPECT_EQ(hardpoints[3].slots, nullptr);
    EXPECT_EQ(player_stores.rounds_left[WEAPON_FLARE], 40) << "decoys are not recounted";
    EXPECT_EQ(player_stores.rounds_left[WEAPON_CHAFF], 96);
    // The aircraft keeps its mass; the stores weight loses what was dropped.
    EXPECT_EQ(flight_model.mass, mass);
    EXPECT_EQ(weapons_get_stores_weight(),
              weight - 6 * weapon_table[30].weight - 38 * weapon_table[25].weight);
    EXPECT_EQ(selected_weapon, 21) << "the bombs went: on to the next ground weapon";
    // Eight objects fall, yet only stations 1 to 4 are jettisoned, so four sounds are expected.
    // Each comparison adds 1 when both sample and volume match.
    int sounds = 0;
    for (const launch_play& p : launch_plays()) sounds += p.sample == 22 && p.volume == 63;
    EXPECT_EQ(sounds, 4) << "one per station jettisoned";
}

TEST_F(Stores, JettisonTanksAndAllStores) {
    const float weight = weapons_get_stores_weight();
    EXPECT_EQ(weapons_tank_capacity(), 2104.0) << "the centre-line tank holds fuel";
    wpn_jettison_tanks(0x24);
    EXPECT_EQ(live_of_type(95), 1);
    EXPECT_EQ(sensor_slots[0].sensor_type, 0);
    EXPECT_EQ(weapons_get_stores_weight(), weight - 100) << "the empty tank's weight goes";
    EXPECT_EQ(weapons_tank_capacity(), 0.0) << "and so does the fuel it held";
    loadout() = [] {
        mixed_load();
        wpn_set_sensor(3, SENSOR_ECM);
    };
    fly();
    EXPECT_TRUE(wpn_ecm_pod_fitted());
    emitter_flags |= EMIT_AUTO_ECM;
    rounds_reset();
    wpn_jettison_all(0x1024);
    EXPECT_EQ(emitter_flags & EMIT_AUTO_ECM, 0) << "the automatic ECM goes with its pod";
    EXPECT_EQ(live_of_type(87), 2) << "the AIM-9L go too";
    EXPECT_EQ(live_of_type(95), 1) << "the centre-line tank, as 91 + 4";
    EXPECT_EQ(live_of_type(92), 2) << "the ECM pods, as 91 + 1";
    EXPECT_FALSE(wpn_ecm_pod_fitted());
    EXPECT_EQ(player_stores.rounds_left[21], 512);
    EXPECT_EQ(selected_weapon, 21) << "only the gun is left";
    EXPECT_EQ(weapons_get_stores_weight(), 512 * weapon_table[21].weight) << "its rounds alone";
    // The bad type is written straight into the slot because wpn_set_sensor would itself stop on
    // it.
    sensor_slots[2].sensor_type = 9;
    EXPECT_FATAL(wpn_jettison_all(0x1024), "unknown sensor type 9");
}

TEST_F(Stores, BadSetOperationsAreFatal) {
    loadout() = nullptr;
    fly();
    const struct {
        // Several numbers sit just past the end: station 10 after 9, pylon 8 after 7, sensor type
        // 6 after 5. The weapon type case mounts a pylon first, so that the type check and not the
        // missing rack is what stops it.
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { wpn_set_hardpoint(10, 0); }, "Hardpoint does not exist on Vyr"},
        {[] { wpn_set_weapon(-1, 21, 1, 1); }, "Hardpoint does not exist on Vyr"},
        {[] { wpn_set_hardpoint(3, 8); }, "Pylon type is out of range"},
        {[] { wpn_set_pod(7, 1); }, "pod does not exist on Vyr"},
        {[] { wpn_set_sensor(-1, 1); }, "sensor slot does not exist on Vyr"},
        {[] { wpn_set_hardpoint(3, 0), wpn_set_weapon(3, 109, 1, 1); },
         "Weapon type is out of range"},
        {[] { wpn_set_weapon(5, 23, 1, 1); }, "weapons array not allocated"},
        {[] { wpn_set_sensor(2, 6); }, "sensor type is out of range"},
    };
    for (const auto& c : cases) EXPECT_FATAL(c.call(), c.message);
}

TEST_F(Stores, TypesWithoutALaunchPointAreRefusedAtLoading) {
    for (int32_t type : {2, 3, 18}) {
        loadout() = [type] {
            // The rack is there, so the refusal is due to the type. It is a false result and not a
            // fatal error, and the station stays empty.
            wpn_set_hardpoint(6, 2);
            EXPECT_FALSE(wpn_set_weapon(6, type, 1, 1));
        };
        EXPECT_EQ(fatal_text_of([&] { fly(); }), "") << type;
        EXPECT_EQ(hardpoints[6].weapon_type, 0) << type;
        EXPECT_EQ(player_stores.rounds_left[type], 0) << type;
    }
}

TEST_F(Stores, EveryFlightFreesTheLastFlightsRacks) {
    loadout() = nullptr;
    fly();
    // Taken after an empty flight, so blocks that belong to no rack are in the baseline too.
    int before = pool_blocks_in_use();
    loadout() = mixed_load;
    for (int flight = 0; flight < 3; flight++) {
        weapons_flight_reset();
        weapons_compute_stores();
    }
    // Re-setting a pylon and clearing a station by its pod slot free their racks too.
    wpn_set_hardpoint(4, 6);
    wpn_set_sensor(3, SENSOR_ECM);
    loadout() = nullptr;
    weapons_flight_reset();
    EXPECT_EQ(pool_blocks_in_use(), before);
}

TEST_F(Stores, APayloadPlanWithAStoreOfEveryKindLoadsIt) {
    // Sidewinders on the wingtips, AMRAAMs outboard, three MK-82 on each rack, rocket pods
    // inboard and the centre-line tank, on both sides.
    const struct {
        // Hardpoints 0 to 4 are one side, 5 to 9 the other in the same order, and 10 is the centre
        // line. Weapon numbers here are the payload plan's own and not weapon types: 1 ends up as
        // type 23 and 9 as type 30.
        int32_t hardpoint, weapon, count, weight;
    } plan[] = {{0, 1, 1, 188}, {5, 1, 1, 188}, {1, 2, 1, 335}, {6, 2, 1, 335}, {2, 9, 3, 531},
                {7, 9, 3, 531}, {3, 3, 1, 0},   {8, 3, 1, 0},   {10, 24, 1, 0}};
    for (payload_hardpoint& h : pylon_table) {
            h = payload_hardpoint{};
            h.weapon = PAYLOAD_NONE;
        }
    for (const auto& p : plan) {
        pylon_table[p.hardpoint].allowed[p.weapon] = p.count;
        payload_weapons[p.weapon].weight = p.weight;
        pylon_set_count(p.hardpoint, p.count, p.weapon);
        pylon_set_weapon(p.hardpoint, p.weapon);
    }
    weapons_loadout = payload_apply_loadout;
    fly();
    const struct {
        int32_t type, rounds;
    } load[] = {{21, 512},          {23, 2},           {24, 2}, {25, 38}, {30, 6},
                {WEAPON_FLARE, 96}, {WEAPON_CHAFF, 96}};
    for (const auto& l : load) EXPECT_EQ(player_stores.rounds_left[l.type], l.rounds) << l.type;
    EXPECT_EQ(sensor_slots[0].sensor_type, SENSOR_CENTRE_TANK);
    EXPECT_EQ(hardpoints[3].ripple, 2);
    // The missiles, bombs and gun rounds as loaded, and the centre-line tank empty: its fuel
    // is the flight model's.
    EXPECT_EQ(weapon_table[21].weight, 1.0f);
    // 376 + 670 + 3186 + 512 + 100 = 4844. The 38 rockets have no term, because their weight is 0
    // in this plan.
    EXPECT_EQ(weapons_get_stores_weight(), 2 * 188 + 2 * 335 + 6 * 531 + 512 * 1 + 100.0f);
    EXPECT_EQ(weapons_tank_capacity(), 2104.0);
    // Each kind of launch path can be selected in its mode.
    EXPECT_TRUE(weapons_select_next_station(-1));
    EXPECT_EQ(selected_weapon, 24);
    for (payload_hardpoint& h : pylon_table) {
            h = payload_hardpoint{};
            h.weapon = PAYLOAD_NONE;
        }
    for (payload_weapon& w : payload_weapons) w = {};
    weapons_loadout = run_loadout;
}

TEST_F(Stores, StoresWeightTakesTheTanksAtTheirEmptyWeight) {
    weapons_set_stores_weight(1000);
    EXPECT_EQ(weapons_get_stores_weight(), 1100.0f) << "the centre-line tank";
    wpn_set_sensor(5, SENSOR_WING_TANKS);
    // The second call replaces the 1100 and does not add to it: 1000 + 100 + 120.
    weapons_set_stores_weight(1000);
    EXPECT_EQ(weapons_get_stores_weight(), 1220.0f) << "and the wing tanks";
    EXPECT_EQ(weapons_tank_capacity(), 2104.0 + 2 * 2590) << "the wing tanks hold fuel in pairs";
}

TEST_F(Stores, LoadedRangesOverTheStations) {
    EXPECT_EQ(winfo_max_loaded_range(), weapon_table[24].max_range);
    EXPECT_EQ(winfo_min_loaded_range(), 0) << "the gun's";
    loadout() = nullptr;
    fly();
    // With nothing loaded the maximum falls to 0, but the minimum comes back as 2559744, so a
    // caller cannot use 0 as the sign of an empty aircraft.
    EXPECT_EQ(winfo_max_loaded_range(), 0);
    EXPECT_EQ(winfo_min_loaded_range(), 2559744);
}

}  // namespace

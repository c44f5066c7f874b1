/*
 * Checks the stores data from its text files to the armed aircraft. The fixture parses a small
 * pylon and weapon file into global tables before each test, and the tests then read those tables,
 * feed the parsers faulty text, or change hardpoints through the setters. The last two tests go a
 * step further and let the loadout turn the hardpoint table into weapon stations, sensor slots and
 * weight. A hardpoint needs an allowance for a weapon before the setters accept it, so tests that
 * want other stores raise the allowance first.
 */
#include "game/mission/stores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/weapons/weapons.h"
#include "mission_fixture.h"

namespace {

TEST_F(MissionTest, TheStoresFilesFillTheTables) {
    // Hardpoint 2 is id 3 of the file. The mirror below keeps the file's 1-based number, so
    // hardpoint 0 has mirror 6, and 0 means no mirror.
    EXPECT_EQ(pylon_table[2].allowed[9], 3);
    EXPECT_EQ(pylon_table[0].mirror, 6);
    EXPECT_EQ(pylon_table[10].mirror, 0);
    EXPECT_EQ(pylon_table[4].weapon, PAYLOAD_NONE);
    // The first index is the number of stores less one: row 2 holds the places for three stores
    // and row 5 those for six.
    EXPECT_EQ(multi_store_positions[2][1], 4);
    EXPECT_EQ(multi_store_positions[5][5], 8);
    EXPECT_EQ(payload_weapons[3].weight, 400);
    EXPECT_STREQ(payload_weapons[3].short_desc, "W3");
    // A description of exactly 20 characters has no second line; one of 21 a second of one.
    parse_text(wpn_data_parse,
               ":WpnFile :WpnId 1 :WpnDescription <TWENTY CHARACTERS AB> :WpnId 2 "
               ":WpnDescription <TWENTY ONE CHARACTERS> :EndFile\n");
    EXPECT_STREQ(payload_weapons[1].line1, "TWENTY CHARACTERS AB");
    EXPECT_STREQ(payload_weapons[1].line2, "");
    EXPECT_STREQ(payload_weapons[2].line1, "TWENTY ONE CHARACTER");
    EXPECT_STREQ(payload_weapons[2].line2, "S");
}

// ":PylonWpnSet" allowing n of weapon 1 and nothing else.
std::string one_weapon_set(int n) {
    // The place in the list is the weapon id, so the leading 0 belongs to weapon 0 and n to weapon
    // 1. The loop adds 24 zeros to make up the 26 entries, and the closing space keeps the next
    // tag apart from the last number.
    std::string s = ":PylonWpnSet 0 " + std::to_string(n);
    for (int w = 2; w < 26; w++) s += " 0";
    return s + " ";
}

// Each text breaks one rule of the format, often just past a limit: id 12 of 11, weapon 26 of
// 0..25, a description of 40 characters where 39 fit. The hardpoint in the allowance messages is
// the file's 1-based id.
TEST_F(MissionTest, FaultyStoresFilesAreRefusedEachWithItsMessage) {
    const struct {
        void (*parse)(const char*, const char*, int32_t);
        std::string text;
        const char* message;
    } cases[] = {
        {pylon_data_parse, ":WpnFile\n", "pylon.dat is not a pylon data file"},
        {wpn_data_parse, ":PylonFile\n", "wpn.dat is not a weapon data file"},
        {pylon_data_parse, ":PylonFile\n:PylonX 4\n",
         "Hardpoint tag :PylonX before the first :PylonId in pylon.dat line 2"},
        {pylon_data_parse, ":PylonFile\n:PylonId 12\n",
         ":PylonId 12 is outside 1..11 in pylon.dat line 2"},
        {pylon_data_parse, ":PylonFile\n:PylonId 0\n", ":PylonId 0 is outside 1..11"},
        {wpn_data_parse, ":WpnFile\n:WpnId 26\n", ":WpnId 26 is outside 0..25 in wpn.dat line 2"},
        {wpn_data_parse,
         ":WpnFile :WpnDescription <0123456789012345678901234567890123456789> :EndFile",
         "The text after :WpnDescription is longer than 39 characters"},
        {wpn_data_parse, ":WpnFile :WpnShortDesc <open", "The text after :WpnShortDesc has no end"},
        {pylon_data_parse, ":PylonFile\n:PylonId 1\n", "pylon.dat has no :EndFile"},
        {wpn_data_parse, ":WpnFile\n:WpnId 1\n", "wpn.dat has no :EndFile"},
        {pylon_data_parse,
         ":PylonFile :PylonId 1 :PylonMaxWpns 6 " + one_weapon_set(7) + ":EndFile",
         "Hardpoint 1 of pylon.dat allows 7 of weapon 1"},
        {pylon_data_parse,
         ":PylonFile :PylonId 1 :PylonMaxWpns 2 " + one_weapon_set(3) + ":EndFile",
         "Hardpoint 1 of pylon.dat allows 3 of weapon 1"},
        {pylon_data_parse, ":PylonFile :PylonId 1 :PylonReflection 12 :EndFile",
         ":PylonReflection 12 is outside 0..11"},
        {pylon_data_parse, ":PylonFile :MultiWpnsPosns 4 9 :EndFile",
         ":MultiWpnsPosns 9 is outside 0..8"},
        {pylon_data_parse, ":PylonFile :PylonId 1 :PylonX :EndFile",
         "A number is missing after :PylonX"},
        {pylon_data_parse, ":PylonFile :PylonSomething 1",
         "Unknown pylon tag type :PylonSomething"},
        {wpn_data_parse, ":WpnFile :Weapon 1", "Unknown wpn tag type :Weapon"},
        {pylon_data_parse, ":PylonFile :PylonFile",
         "tag type :PylonFile is not valid for payload data"},
    };
    for (const auto& c : cases) {
        // The name is passed in because the messages quote it; it has to match the parser for the
        // expected text to be found.
        const char* name = c.parse == pylon_data_parse ? "pylon.dat" : "wpn.dat";
        std::string said = fatal_text_of([&] { parse_text(c.parse, c.text, name); });
        // Only a part of the message has to match, so a case may leave out the file name and line.
        EXPECT_NE(said.find(c.message), std::string::npos) << c.text << " said " << said;
    }
}

TEST_F(MissionTest, TheSettersRefuseAndTheActualWeightFollows) {
    const struct {
        int32_t hardpoint, count, weapon;
        // A refused weapon and a refused count differ: four of weapon 9 keep the weapon with count
        // 0, while weapon 15, not allowed on hardpoint 2, leaves PAYLOAD_NONE. Both give weight 0.
        int32_t want_weapon, want_count, want_weight;
    } cases[] = {
        {2, 3, 9, 9, 3, 3000},           // three MK-82 of 1000 lb in this file
        {2, 4, 9, 9, 0, 0},              // more than allowed: no stores
        {2, 1, 15, PAYLOAD_NONE, 0, 0},  // not allowed here
        {3, 2, 15, 15, 2, 3200},         // two of the 1600 lb weapon
        {9, 1, 22, 22, 1, 2300},
        {2, 1, PAYLOAD_NONE, PAYLOAD_NONE, 0, 0},
        {2, 1, -3, PAYLOAD_NONE, 0, 0},
    };
    for (const auto& c : cases) {
        // The count is set before the weapon, so it takes the weapon as an argument to be checked
        // against that weapon's allowance. The weight is then read after both calls.
        pylon_set_count(c.hardpoint, c.count, c.weapon);
        pylon_set_weapon(c.hardpoint, c.weapon);
        EXPECT_EQ(pylon_weapon(c.hardpoint), c.want_weapon) << c.weapon;
        EXPECT_EQ(pylon_count(c.hardpoint), c.want_count) << c.weapon;
        EXPECT_EQ(pylon_table[c.hardpoint].actual_weight, c.want_weight) << c.weapon;
    }
    // Hardpoints run from 0 to 10, so 11 is the first index past the table; the setter must not
    // write there and the getter reports it as empty.
    pylon_set_weapon(11, 1);  // no such hardpoint: nothing
    EXPECT_EQ(pylon_weapon(11), PAYLOAD_NONE);
    // The last cases left hardpoint 2 empty, so only the two weapons of 1600 on hardpoint 3 and
    // the pod of 2300 on hardpoint 9 add to the aircraft's own weight.
    EXPECT_EQ(payload_total_weight(), 3200 + 2300 + PAYLOAD_AIRCRAFT_WEIGHT);
}

// What the loadout hands the aircraft, recorded through the stores' own state.
TEST_F(MissionTest, TheLoadoutTurnsHardpointsIntoStationsSensorsAndWeight) {
    const struct {
        // The stores files and the aircraft number weapons differently: 1 becomes type 23, 9
        // becomes 30 and 15 becomes 32. Stations don't follow the hardpoint order either.
        int32_t hardpoint, weapon, count;
        int32_t station, weapon_type, loaded, pylon_type;  // station -1: a pod slot instead
    } cases[] = {
        {5, 1, 1, 8, 23, 1, 0},   // the right wingtip's Sidewinder on its rail
        {7, 9, 3, 4, 30, 3, 5},   // three MK-82 on a triple rack
        {8, 15, 2, 2, 32, 2, 5},  // two MK-84
        {6, 1, 1, 6, 23, 1, 1},   // a Sidewinder on an outer pylon
    };
    for (const auto& c : cases) {
        // The small file allows one AIM-9L at most on these hardpoints, so the allowance is raised
        // first, or the setters would refuse the bombs.
        pylon_table[c.hardpoint].allowed[c.weapon] = c.count;
        pylon_set_count(c.hardpoint, c.count, c.weapon);
        pylon_set_weapon(c.hardpoint, c.weapon);
    }
    pylon_set_count(9, 1, 22);
    pylon_set_weapon(9, 22);  // the targeting pod
    // The loadout runs as a hook of the stores reset, so it must be installed before that call. It
    // is taken out again afterwards, so that later resets in the same program don't load these
    // stores.
    weapons_loadout = payload_apply_loadout;
    weapons_reset_stores();
    weapons_loadout = nullptr;
    for (const auto& c : cases) {
        EXPECT_EQ(hardpoints[c.station].weapon_type, c.weapon_type) << c.hardpoint;
        EXPECT_EQ(hardpoints[c.station].loaded, c.loaded) << c.hardpoint;
        EXPECT_EQ(hardpoints[c.station].pylon_type, c.pylon_type) << c.hardpoint;
    }
    EXPECT_EQ(hardpoints[STATION_GUN].weapon_type, WEAPON_GUN);
    // The pod set on hardpoint 9 turns up in a sensor slot and not on a weapon station, yet its
    // weight of 2300 is part of the sum below.
    EXPECT_EQ(sensor_slots[2].sensor_type, SENSOR_TARGETING);
    EXPECT_EQ(weapons_get_stores_weight(), 200.0f + 3 * 1000 + 2 * 1600 + 200 + 2300);
}

TEST_F(MissionTest, TheLoadoutRefusesWhatTheAircraftCannotCarry) {
    // A bomb on a pod station has no station: it stays empty, with a line on stderr.
    pylon_table[9].allowed[9] = 1;
    // With the allowance opened above, the setters accept the bomb, so it is the loadout and not
    // the setter that has to turn it away.
    pylon_set_count(9, 1, 9);
    pylon_set_weapon(9, 9);
    testing::internal::CaptureStderr();
    // An empty text means that no fatal error was raised: the loadout carries on past a hardpoint
    // it can't place.
    EXPECT_EQ(fatal_text_of([] { payload_apply_loadout(); }), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("hardpoint 9 refused"),
              std::string::npos);
    // Written straight into the table, because pylon_set_count would turn a count above the
    // allowance into 0 and the loadout would never meet it. Unlike a store without a station, this
    // count is fatal.
    pylon_table[7].weapon = 9;
    pylon_table[7].quantity = 7;
    EXPECT_FATAL(payload_apply_loadout(), "Error - Illegal number of weapons on pylon : 7");
}

}  // namespace

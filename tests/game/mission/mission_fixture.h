// Small stores files and a mission reader in a clean state, for the mission tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/mission/mission.h"
#include "support/expect_fatal.h"

// Three hardpoints of note: 2 takes up to three MK-82 (9) and one AIM-9L (1), 3 two MK-84
// (15), 9 the pods; every other hardpoint one AIM-9L.
inline std::string small_pylon_file() {
    std::string s = ":PylonFile\n";
    // File ids run from 1 to 11 while the parsed table counts from 0, so id 3 here is read back as
    // hardpoint 2.
    for (int id = 1; id <= 11; id++) {
        int allowed[26] = {};
        allowed[1] = id == 10 ? 0 : 1;
        if (id == 3) allowed[9] = 3;
        if (id == 4) allowed[15] = 2;
        if (id == 10) allowed[20] = allowed[21] = allowed[22] = 1;
        // The mirror is itself a 1-based id, pairing 1 with 6 and so on up to 5 with 10; 0 leaves
        // id 11 without a partner.
        s += ":PylonId " + std::to_string(id) + "\n:PylonMaxWpns 3\n:PylonReflection " +
             std::to_string(id <= 5    ? id + 5
                            : id <= 10 ? id - 5
                                       : 0) +
             "\n:PylonWpnSet";
        for (int w : allowed) s += " " + std::to_string(w);
        s += " \n:PylonWgtLmt 3000\n";
    }
    // The positions are one run of numbers holding the rows for one to six stores: 4, then 3 5,
    // then 3 4 5, and so on. Row 2, entry 1 is therefore 4.
    return s + ":MultiWpnsPosns 4 3 5 3 4 5 0 2 6 8 0 2 4 6 8 0 2 3 5 6 8 \n:EndFile\n";
}
inline std::string small_wpn_file() {
    std::string s = ":WpnFile\n";
    // The weight 100 * (id + 1) is different for each weapon, so an expected weight also tells
    // which weapon was used: 9 weighs 1000 and 15 weighs 1600.
    for (int id = 0; id < 26; id++)
        s += ":WpnId " + std::to_string(id) + " :WpnWeight " + std::to_string(100 * (id + 1)) +
             " :WpnDescription <WEAPON " + std::to_string(id) + "> :WpnShortDesc <W" +
             std::to_string(id) + ">\n";
    return s + ":EndFile\n";
}

inline void parse_text(void (*parse)(const char*, const char*, int32_t), const std::string& text,
                       const char* name = "test.dat") {
    parse(name, text.data(), static_cast<int32_t>(text.size()));
}

struct MissionTest : ::testing::Test {
    void SetUp() override {
        for (payload_hardpoint& h : pylon_table) {
            h = payload_hardpoint{};
            // A zeroed hardpoint would name weapon 0, which is a valid id, so an empty one has to
            // be marked explicitly.
            h.weapon = PAYLOAD_NONE;
        }
        for (payload_weapon& w : payload_weapons) w = {};
        parse_text(pylon_data_parse, small_pylon_file(), "pylon.dat");
        parse_text(wpn_data_parse, small_wpn_file(), "wpn.dat");
        mission_world_reset();
        wind_direction = wind_speed = weather_condition = laser_timeout = 0;
        for (int32_t& c : mission_counts) c = 0;
    }
    void TearDown() override {
        // The tables are globals that outlive the fixture, so they are emptied again here and no
        // stores leak into tests that don't use it.
        for (payload_hardpoint& h : pylon_table) {
            h = payload_hardpoint{};
            h.weapon = PAYLOAD_NONE;
        }
        for (payload_weapon& w : payload_weapons) w = {};
        mission_list_free();
    }
    static void dta(const std::string& text) { parse_text(mission_parse_dta, text, "t.dta"); }
    // Yields the text of the fatal error, or an empty string when the parse returns normally.
    static std::string fatal_of_dta(const std::string& text) {
        return fatal_text_of([&] { dta(text); });
    }
};

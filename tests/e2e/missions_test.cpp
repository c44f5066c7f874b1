// The demo missions and stores files as the game reads them: the mission list built by probing
// and from a pack of the same files, the filter, every ".dta" read, written and read back to the
// same world, a save and a restore that leave the shipped files alone, and the stores files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/menus/frontend.h"
#include "game/mission/mission.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "support/demo_data.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so a caller that
// needs the file must check what it holds. Binary mode keeps the byte count exact for the lengths
// written into a pack.
std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One line a listed mission: zone, flow, level, number and title.
std::vector<std::string> listed() {
    std::vector<std::string> out;
    // Follows `next` through the whole list in its present order, whatever filter is set;
    // mission_first and mission_next are the filtered walk.
    for (mission* m = mission_list; m; m = m->next)
        out.push_back(std::to_string(m->war_zone) + " " + std::to_string(m->game_flow) + " " +
                      std::to_string(m->campaign_level) + " " + std::to_string(m->number) + " " +
                      (m->title ? m->title : "?"));
    return out;
}

// Appends four bytes, lowest first. The cast to unsigned makes the shift of a negative number well
// defined, so -1 becomes four 0xFF bytes.
void put32(std::string& s, int32_t v) {
    for (int k = 0; k < 4; k++) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

// The tests open "missdata/..." by relative path, so they depend on demo_data_enter having run
// first. The mission list and the debug text are global and outlive a test; both are cleared
// before and after each one so that nothing carries over.
struct DemoMissions : ::testing::Test {
    temp_dir dir{true};
    fs::path frames;
    void SetUp() override {
        ASSERT_TRUE(demo_data_enter(dir.path, frames));
        debug_reset_for_tests();
        debug_init();
        mission_list_free();
    }
    void TearDown() override {
        mission_list_free();
        debug_reset_for_tests();
    }
};

// Builds the list twice, first from the separate files and then from a pack made of them, and
// compares the two as text. The filter is tried on the first list, before it is freed.
TEST_F(DemoMissions, TheListByProbingAndFromAPackAndTheFilter) {
    mission_list_build();
    mission_list_sort();
    std::vector<std::string> probed = listed();
    // Per combat theatre three singles and twelve campaign missions, and Korea's two-ship
    // patrol, night convoy and bridge under cloud; Nevada's three trainings.
    ASSERT_EQ(probed.size(), 3u * 15 + 3 + 3);
    // Each string has the form listed() gives: "2 4 1 5 Clear the Approach" is zone 2, flow 4,
    // level 1, number 5. They are searched for, so their order here does not matter.
    const char* expected[] = {"2 3 0 1 Bridge Strike",  "1 3 0 2 Supply Column",
                              "3 3 0 3 Air Patrol",     "2 4 1 5 Clear the Approach",
                              "3 4 10 16 Headquarters", "4 2 0 21 Take-off and Landing",
                              "4 2 0 23 Navigation",    "1 4 3 8 Armour by the Town",
                              "2 3 0 4 Two-Ship Patrol", "2 3 0 5 Night Convoy",
                              "2 3 0 6 Bridge Under Cloud"};
    for (const char* e : expected)
        EXPECT_NE(std::find(probed.begin(), probed.end(), e), probed.end()) << e;

    // Zero leaves a field open: {3, 0, 0} finds zone 3's 3 singles and 12 campaign missions, 15 in
    // all, and {0, 4, 3} finds two level 3 missions in each of three theatres, 6 in all.
    const struct {
        int32_t zone, flow, level;
        size_t count;
    } filters[] = {{2, 3, 0, 6}, {4, 2, 0, 3}, {2, 4, 3, 2},  {2, 4, 4, 2}, {2, 4, 6, 1},
                   {0, 4, 3, 6}, {2, 8, 0, 0}, {0, 0, 0, 51}, {3, 0, 0, 15}};
    for (const auto& f : filters) {
        // The filter is global, so each row must clear what the row before it set. A row with flow
        // 0 calls none of the flow setters below.
        mission_filter_clear();
        mission_filter_set_zone(f.zone);
        if (f.flow == 2) mission_filter_flow_t();
        if (f.flow == 3) mission_filter_flow_s();
        if (f.flow == 4) mission_filter_campaign();
        if (f.flow == 8) mission_filter_flow_v();
        mission_filter_set_level(f.level);
        size_t n = 0;
        for (mission* m = mission_first(); m; m = mission_next(m)) n++;
        EXPECT_EQ(n, f.count) << f.zone << " " << f.flow << " " << f.level;
    }

    // The same list from a pack of the same files.
    std::string pack;
    // Each record is the number, the length and bytes of the .txt, then the length and bytes of
    // the .mis. A mission with no .mis gets length 0. The names come from the live list, so the
    // pack must be complete before the list is freed.
    for (mission* m = mission_list; m; m = m->next) {
        std::string base = "missdata/" + mission_name(m->war_zone, m->game_flow, m->number);
        std::string txt = file_text(base + ".txt"), mis = file_text(base + ".mis");
        put32(pack, m->number);
        put32(pack, static_cast<int32_t>(txt.size()));
        pack += txt;
        put32(pack, static_cast<int32_t>(mis.size()));
        pack += mis;
    }
    // The end mark stands where the next record's number would be.
    put32(pack, -1);
    // The unnamed stream is closed at the end of this statement, so the whole pack is on disk
    // before mission_list_build looks for it.
    std::ofstream("missdata/missions.blk", std::ios::binary) << pack;
    mission_list_free();
    mission_list_build();
    std::vector<std::string> packed = listed();
    // The second list has not been through mission_list_sort, so both are put in plain text order;
    // only the contents are compared.
    std::sort(packed.begin(), packed.end());
    std::sort(probed.begin(), probed.end());
    EXPECT_EQ(packed, probed);
}

TEST_F(DemoMissions, CorruptPacksAreRefused) {
    // One whole record, 15 bytes, without the closing -1. The "no -1" case uses it as it is, and
    // "short" keeps 6 bytes, which cuts the text length in half.
    std::string good;
    put32(good, 1);
    put32(good, 3);
    good += ":X\n";
    put32(good, 0);
    const struct {
        const char* what;
        std::string pack;
    } cases[] = {
        {"short", good.substr(0, 6)},
        {"a negative length",
         [] {
             std::string s;
             put32(s, 1);
             put32(s, -5);
             return s;
         }()},
        {"a length past the end",
         [] {
             std::string s;
             put32(s, 1);
             put32(s, 900);
             s += "ab";
             return s;
         }()},
        {"no -1", good},
        {"a number outside 0..149",
         [] {
             // 150 is the first number past the range. Both lengths are 0 and the end mark is
             // there, so the number is the only thing to refuse.
             std::string s;
             put32(s, 150);
             put32(s, 0);
             put32(s, 0);
             put32(s, -1);
             return s;
         }()},
    };
    // The pack goes straight from memory to the reader, with no file involved. Each case starts
    // from an empty list and must end in a fatal message that names the pack.
    for (const auto& c : cases) {
        mission_list_free();
        std::string said = fatal_text_of([&] {
            mission_list_from_pack("missdata\\missions.blk",
                                   reinterpret_cast<const uint8_t*>(c.pack.data()),
                                   static_cast<int32_t>(c.pack.size()));
        });
        EXPECT_NE(said.find("missions.blk corrupt"), std::string::npos) << c.what;
    }
}

// A mission's world as text: what the writer makes of it.
std::string world_of(const std::string& path) {
    std::string text = file_text(path);
    mission m{};
    m.game_flow = 3;
    // Loading fills the global mission state, and the writer turns that state back into text. The
    // state stays after the return, so callers go on to check mission_plan, the pylons and the
    // start time of the file loaded last.
    mission_load_dta(&m, path.c_str(), text.data(), static_cast<int32_t>(text.size()));
    return mission_write_dta();
}

TEST_F(DemoMissions, EveryDataFileReadWrittenAndReadBackGivesTheSameWorld) {
    trig_init();
    pylon_data_load();
    wpn_data_load();
    int files = 0;
    for (const auto& e : fs::directory_iterator("missdata")) {
        if (e.path().extension() != ".dta") continue;
        files++;
        // The first pass puts the shipped file into the writer's own form. The second must repeat
        // that text exactly, so differences of layout between the shipped file and the writer do
        // not count.
        std::string once = world_of(e.path().string());
        EXPECT_EQ(debug_text()[0], 0) << e.path();
        // The loaded world has its player, its loadout and its counts.
        ASSERT_GE(mission_plan.user_task, 0) << e.path();
        EXPECT_FALSE(mission_plan.tasks[mission_plan.user_task].drones[0].waypoints.empty());
        EXPECT_NE(once.find(":Failure Count"), std::string::npos);
        std::ofstream(dir.path / "again.dta", std::ios::binary) << once;
        EXPECT_EQ(world_of((dir.path / "again.dta").string()), once) << e.path();
    }
    // 3 * 17 + 8 = 59 files, 8 more than the 51 listed missions: two quick starts for each of
    // three theatres and the two network games.
    EXPECT_EQ(files, 3 * (2 + 3 + 12) + 3 + 3 + 2)
        << "Korea's two-ship patrol, night convoy and bridge under cloud, and the two network "
           "games over Korea";
    // The ground-attack quick start: its targeting pod and its two GBU-12 on the centre line.
    world_of("missdata/KOREAQ02.dta");
    EXPECT_EQ(pylon_weapon(9), 22);
    EXPECT_EQ(pylon_weapon(10), 11);
    EXPECT_EQ(pylon_count(10), 2);
    EXPECT_EQ(pylon_count(7), 3);
    // An hour is 720000 units and a minute 12000, so noon is 8640000 and the 19:30 below is
    // 13680000 + 360000 = 14040000.
    EXPECT_EQ(mission_start_time, 12 * 720000);
    world_of("missdata/CYPUSQ01.dta");
    EXPECT_EQ(mission_start_time, 19 * 720000 + 30 * 12000);
    world_of("missdata/KOREAC12.dta");
    EXPECT_EQ(destroy_list_count(), 1) << "the bridge is down from level 6 on";
}

// Korea's night convoy and bridge under cloud fly the worlds of the daylight missions they
// follow, at their own time of day and in their own weather, with texts of their own.
TEST_F(DemoMissions, KoreaHasANightMissionAndOneUnderCloud) {
    trig_init();
    pylon_data_load();
    wpn_data_load();
    const struct {
        const char *name, *daylight;
        int32_t start_time, weather, wind_speed;
        const char* title;
    } cases[] = {
        {"KOREAS05", "KOREAS02", 22 * 720000 + 30 * 12000, 0, 6, "Night Convoy"},
        {"KOREAS06", "KOREAS01", 15 * 720000, 1, 24, "Bridge Under Cloud"},
    };
    mission_list_build();
    for (const auto& c : cases) {
        // The daylight mission must be loaded first: the checks of time, weather and wind below
        // read the globals, which have to hold the later mission's values.
        std::string daylight = world_of(std::string("missdata/") + c.daylight + ".dta");
        std::string world = world_of(std::string("missdata/") + c.name + ".dta");
        EXPECT_EQ(mission_start_time, c.start_time) << c.name;
        EXPECT_EQ(weather_condition, c.weather) << c.name;
        EXPECT_EQ(wind_speed, c.wind_speed) << c.name;
        // The same tasks and targets as by day: only the weather and time lines differ.
        size_t met = world.find(":Wind Speed");
        ASSERT_NE(met, std::string::npos);
        // Compares everything the writer puts before the wind line. The next check makes sure that
        // the two worlds do differ after it.
        EXPECT_EQ(world.substr(0, met), daylight.substr(0, met)) << c.name;
        EXPECT_NE(world, daylight) << c.name;
        const mission* listed_as = nullptr;
        for (mission* m = mission_list; m; m = m->next)
            if (mission_name(m->war_zone, m->game_flow, m->number) == c.name) listed_as = m;
        ASSERT_NE(listed_as, nullptr) << c.name;
        EXPECT_STREQ(listed_as->title, c.title);
        EXPECT_EQ(listed_as->game_flow, 3);
        std::string txt = file_text(std::string("missdata/") + c.name + ".txt");
        for (const char* word : {":Description\n", ":Briefing\n{TRACK Take-off}", ":Success\n",
                                 ":Failure\n"})
            EXPECT_NE(txt.find(word), std::string::npos) << c.name << " " << word;
    }
    EXPECT_TRUE(fs::exists("speech/koreas05.raw")) << "the night convoy's spoken briefing";
}

TEST_F(DemoMissions, SaveAndRestoreLeaveTheShippedFilesAlone) {
    trig_init();
    war_zone_set(2);
    pylon_data_load();
    wpn_data_load();
    mission_list_build();
    mission* bridge = nullptr;
    for (mission* m = mission_list; m; m = m->next)
        if (m->war_zone == 2 && m->game_flow == 3 && m->number == 1) bridge = m;
    ASSERT_NE(bridge, nullptr);
    std::string shipped = file_text("missdata/KOREAS01.dta");
    // The save and the delete below are given no mission and work on the selected one, so the
    // selection has to be made first.
    mission_set_selected(bridge);
    mission_load(bridge);
    // The world as shipped, kept to show at the end that deleting the edited copy brings it back.
    std::string stored = mission_write_dta();
    wind_speed = 33;
    // A direct write to wind_speed does not mark the mission as changed; this call does, and the
    // save sets mission_dirty back to 0.
    mission_changed();
    mission_save_current();
    EXPECT_EQ(mission_dirty, 0);
    EXPECT_EQ(file_text("missdata/KOREAS01.dta"), shipped);
    EXPECT_NE(file_text("missdata/edited/KOREAS01.dta").find(":Wind Speed\n33\n"),
              std::string::npos);
    mission_load(bridge);
    EXPECT_EQ(wind_speed, 33) << "the edited copy is read";
    // Removes only the edited copy. The mission stays listed and selected, and its world is back
    // in memory with no further call to mission_load.
    mission_delete_selected();
    EXPECT_FALSE(fs::exists("missdata/edited/KOREAS01.dta"));
    EXPECT_EQ(mission_write_dta(), stored);
    EXPECT_EQ(mission_selected(), bridge);
    // A new mission takes the lowest number that no mission holds.
    mission* fresh = mission_new();
    fresh->game_flow = 3;
    mission_save(fresh);
    // Korea's singles hold 1 to 6, so 7 is the first free number. Its campaign has a mission 7
    // too, so numbers are counted within a flow.
    EXPECT_EQ(fresh->number, 7);
    EXPECT_TRUE(fs::exists("missdata/edited/KOREAS07.dta"));
    mission* another = mission_new();
    another->game_flow = 3;
    mission_save(another);
    EXPECT_EQ(another->number, 8) << "an earlier save holds its number";
}

TEST_F(DemoMissions, TheDemoStoresFilesLoad) {
    EXPECT_EQ(fatal_text_of([] {
                  pylon_data_load();
                  wpn_data_load();
              }),
              "");
    // A weapon that no hardpoint allows could never be loaded, so each one must have at least one
    // place in the table.
    for (int32_t w = 0; w < PAYLOAD_WEAPONS; w++) {
        bool somewhere = false;
        for (const payload_hardpoint& h : pylon_table) somewhere |= h.allowed[w] > 0;
        EXPECT_TRUE(somewhere) << "weapon " << w;
    }
    for (int32_t w = 20; w < PAYLOAD_WEAPONS; w++)
        EXPECT_GT(
            pylon_table[4].allowed[w] + pylon_table[3].allowed[w] + pylon_table[10].allowed[w], 0);
    EXPECT_EQ(pylon_table[0].mirror, 6);
    EXPECT_EQ(pylon_table[10].mirror, 0);
    EXPECT_GT(3 * payload_weapons[15].weight, pylon_table[2].weight_limit)
        << "three MK-84 exceed a rack's limit";
    // Two cases of the weapon names: one that fills the first line with exactly 20 characters and
    // leaves the second empty, and one that runs on to the second line.
    bool twenty = false, longer = false;
    for (const payload_weapon& w : payload_weapons) {
        twenty |= std::strlen(w.line1) == 20 && !w.line2[0];
        longer |= w.line2[0] != 0;
    }
    EXPECT_TRUE(twenty);
    EXPECT_TRUE(longer);
}

}  // namespace

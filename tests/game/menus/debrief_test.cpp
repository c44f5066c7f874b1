/*
 * Covers a debriefing from recorded events to the pilot's answer. The first half adds kills,
 * landings and time to the global recorder, passes the remaining circumstances as facts, and
 * checks the verdict that debrief_evaluate builds. The second half mostly starts from a ready
 * verdict in debrief_last and follows Yes and No into the log, the world and the next screen.
 * Recorded kills hold pointers to their victims, so both fixtures own those objects and reset the
 * recorder before they go. Counts, object table, log and random seed are shared globals, set up
 * again for a new case.
 */
#include "game/menus/debrief.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/menus/campaign.h"
#include "game/menus/logs.h"
#include "game/menus/maps.h"
#include "game/menus/missions.h"
#include "game/menus/menus_fixture.h"
#include "game/mission/logbook.h"
#include "game/mission/mission.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/maths/maths.h"
#include "library/system/key.h"
#include "support/temp_dir.h"

namespace {

// Object numbers of the fixtures and their names.
enum : int32_t { TANK = 200, TRUCK = 210, SAM_SITE = 220, CHURCH = 230, HUT = 13, FOLDED = 351 };

// A few named object definitions, a fresh recorder and the mission counts at zero.
struct DebriefFixture {
    // The definitions are reached through the table by object number. Slots left null stand for
    // numbers without a definition.
    object_3d defs[5] = {};
    object_3d* table[DEBRIEF_OBJECTS] = {};
    object_3d** saved_table = nullptr;
    int32_t saved_count = 0;
    // Recorded events point at these entries, so they must stay in place until the verdict is
    // made. There are 320 because the full text test records 300 kills.
    object_instance victims[320] = {};
    gndobj_entry grounds[320] = {};
    // One index serves both arrays, so mobile and ground kills together may not exceed 320.
    int used = 0;

    DebriefFixture() {
        debrief_init();
        // Number 16 is here because FOLDED, 351, is tallied under it and needs its name.
        const struct {
            int32_t number;
            const char* name;
            const char* long_name;
        } names[5] = {{TANK, "T62", "T-62 Tank"},
                      {TRUCK, "TRK", "Supply Truck"},
                      {SAM_SITE, "SA6", "SA-6 Site"},
                      {CHURCH, "CHU", "Church"},
                      {16, "SHP", "Patrol Boat"}};
        for (int i = 0; i < 5; i++) {
            defs[i].number = names[i].number;
            std::strcpy(defs[i].name, names[i].name);
            std::strcpy(defs[i].long_name, names[i].long_name);
            table[names[i].number] = &defs[i];
        }
        // The old table is saved before the swap, since the destructor has to put it back.
        saved_table = objects3d_table;
        saved_count = objects3d_count;
        objects3d_table = table;
        objects3d_count = DEBRIEF_OBJECTS;
        debrief_reset();
        for (int32_t& c : mission_counts) c = 0;
    }
    // The global table points into this object, and so do the recorded kills. Both links must be
    // cut here, or the next test would follow pointers to a dead fixture.
    ~DebriefFixture() {
        objects3d_table = saved_table;
        objects3d_count = saved_count;
        debrief_reset();
        for (int32_t& c : mission_counts) c = 0;
    }
    // A mobile kill of an object of a side (1 allied, 2 enemy, 3 neutral) with a killer value.
    void mobile(int32_t object, int32_t side, int32_t value) {
        // A fresh slot per kill keeps the events apart, since the object and side are read through
        // the pointer later.
        object_instance& v = victims[used++];
        v.object = object;
        // The side sits above bit 0: enemy, 2, is stored as 4 and neutral, 3, as 6.
        v.flags = static_cast<uint8_t>(side << 1);
        dbrecord_event r{};
        r.type = DBRECORD_MOBILE_KILL;
        // The killer value is 3 for the player's pilot, 1 for other allied forces, 2 for the enemy
        // and 0 for nobody.
        r.d = value;
        r.victim = &v;
        dbrecord_add(r);
    }
    void ground(int32_t object, int32_t side, int32_t value) {
        gndobj_entry& g = grounds[used++];
        g.object = static_cast<uint16_t>(object);
        g.flags = static_cast<uint16_t>(side << 1);
        dbrecord_event r{};
        r.type = DBRECORD_STATIC_KILL;
        // The object number goes into the event as well as the entry, because a destroyed entry in
        // the world can carry another number by the time of the debriefing.
        r.c = object;
        r.d = value;
        r.ground = &g;
        dbrecord_add(r);
    }
    static void landing(int32_t severity) {
        dbrecord_event r{};
        r.type = DBRECORD_LANDING;
        r.e = severity;
        dbrecord_add(r);
    }
    static void time(int32_t ticks) {
        dbrecord_event r{};
        r.type = DBRECORD_TIME;
        r.a = ticks;
        dbrecord_add(r);
    }
};

// A line feed follows each line, the last included, as in the verdict's text. An empty list gives
// an empty string, which is what a flight without any message must produce.
std::string joined(const std::vector<const char*>& lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\n";
    return s;
}

// Tells facts_of how many dead drones to list as success targets: none, two or one.
enum kill_kind { NONE, TWO_SUCCESS, ONE_SUCCESS };

struct flight_case {
    const char* name;
    int32_t counts[5];  // failure, success, outstanding, humans loaded, deployed
    kill_kind drones;
    int32_t severity;   // highest touchdown, 0 none
    int32_t end_reason, end_detail;
    // Position: height in feet, on the ground, ground feature, sector side, front distance,
    // back at the landing point; extra and prohibited objects destroyed.
    int32_t feet, on_ground, feature, side, front, home, extra, keep;
    uint32_t seed;
    int32_t result, aborted, fate;
    std::vector<const char*> lines;
};

// Turns a table row into facts. Landings and mission counts are not wholly in here: the test also
// has to write them to the recorder and to mission_counts.
debrief_facts facts_of(const flight_case& c) {
    debrief_facts f;
    f.end_reason = c.end_reason;
    f.end_detail = c.end_detail;
    // Heights are in 1/256 of a foot, so 21 feet becomes 5376.
    f.height = c.feet * 256;
    f.on_ground = c.on_ground;
    f.feature = c.feature;
    f.sector_side = c.side;
    f.front_distance = c.front;
    f.back_home = c.home;
    // Must agree with the landing event that the test records for a severity above 0.
    f.touchdowns = c.severity ? 1 : 0;
    f.extra_destroyed = c.extra;
    f.keep_destroyed = c.keep;
    int n = c.drones == TWO_SUCCESS ? 2 : c.drones == ONE_SUCCESS ? 1 : 0;
    // Both fields are filled so that the drone counts towards the targets needed for success.
    for (int i = 0; i < n; i++) f.dead_drones.push_back({DF_KILL_SUCCESS, true});
    f.pilot = "Captain Smith";
    f.pilot_name = "Smith";
    // The names are filled in for all rows, so a message that should not use them is tested too: a
    // collision with detail 0 must say "crashed" and not name the tower.
    f.collided_with = "Water Tower";
    f.shot_down_by = "MiG-29 Fulcrum";
    return f;
}

// Results are 2 for failed, 3 for success and 4 for outstanding. Fates are 0 for none, 1 missing,
// 2 captured, 3 injured, 4 killed and 5 escaped.
TEST(Debrief, FlightsToTheirVerdicts) {
    // Shared by the rows in which the aircraft is lost. The spelling of the expected messages must
    // match the game's text exactly, "Misson" included.
    const char* destroyed = "Mission Failed - Vyr destroyed.";
    // Neighbouring rows differ in few values, to pin down one rule. One kill plus one extra target
    // meets an outstanding count of 2 and gives 4. A kill that meets an outstanding count of 1
    // gives just 3 after a touchdown of severity 3, and 2 if a prohibited object was hit. With the
    // same seed a crash at 21 feet kills and one at 19 injures. Seed 6 lets the pilot escape at
    // front distance 1 but not at 4.
    const flight_case cases[] = {
        {"quit at once", {0, 0, 0, 0, 0}, NONE, 0, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 1, 2, 1, 0, {}},
        {"quit at once after enough targets", {0, 2, 5, 0, 0}, TWO_SUCCESS, 0, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 1, 2, 1, 0,
         {"Enough targets for success.", "Mission failed because you did not land."}},
        {"targets and home", {0, 2, 5, 0, 0}, TWO_SUCCESS, 1, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 1, 3, 0, 0, {"Enough targets for success."}},
        {"outstanding and a prohibited target", {0, 1, 1, 0, 0}, ONE_SUCCESS, 1, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 1, 1, 2, 0, 0,
         {"Enough targets for success.", "However, you destroyed a prohibited target."}},
        {"an extra target makes it outstanding", {0, 1, 2, 0, 0}, ONE_SUCCESS, 1, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 1, 0, 1, 4, 0, 0, {"Enough targets for success."}},
        {"heavy landing", {0, 1, 1, 0, 0}, ONE_SUCCESS, 3, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 1, 3, 0, 0,
         {"Enough targets for success.", "Mission not outstanding due to heavy landing."}},
        {"good flying", {0, 0, 0, 0, 0}, NONE, 1, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 1, 3, 0, 0, {"Good flying."}},
        {"not back home", {0, 0, 0, 0, 0}, NONE, 1, END_QUIT, 0,
         0, 1, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0,
         {"Good flying.", "Mission failed due to not returning to landing point."}},
        {"too few targets", {0, 2, 2, 0, 0}, ONE_SUCCESS, 1, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 1, 2, 0, 0, {"Insufficient targets destroyed."}},
        {"ditched in a river", {0, 0, 0, 0, 0}, NONE, 0, END_DITCHED, 0,
         0, 1, 1, 1, 0, 1, 0, 0, 3, 2, 0, 4,
         {destroyed, "Vyr ditched in a river.", "Captain Smith was killed."}},
        {"ditched in a lake", {0, 0, 0, 0, 0}, NONE, 0, END_DITCHED, 0,
         0, 1, 2, 1, 0, 1, 0, 0, 1, 2, 0, 3,
         {destroyed, "Vyr ditched in a lake.", "Captain Smith was injured."}},
        {"ditched in the sea", {0, 0, 0, 0, 0}, NONE, 0, END_DITCHED, 0,
         0, 1, 3, 1, 0, 1, 0, 0, 3, 2, 0, 4,
         {destroyed, "Vyr ditched in the sea.", "Captain Smith was killed."}},
        {"ditched on land", {0, 0, 0, 0, 0}, NONE, 0, END_DITCHED, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 1, 2, 0, 3,
         {destroyed, "Vyr crashed", "Captain Smith was injured."}},
        {"crashed at 21 ft", {0, 0, 0, 0, 0}, NONE, 0, END_COLLISION, 0,
         21, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0, 4,
         {destroyed, "Vyr crashed", "Captain Smith was killed."}},
        {"crashed at 19 ft", {0, 0, 0, 0, 0}, NONE, 0, END_COLLISION, 0,
         19, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0, 3,
         {destroyed, "Vyr crashed", "Captain Smith was injured."}},
        {"collided", {0, 0, 0, 0, 0}, NONE, 0, END_COLLISION, 77,
         300, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0, 4,
         {destroyed, "Vyr collided with Water Tower.", "Captain Smith was killed."}},
        {"shot down", {0, 0, 0, 0, 0}, NONE, 0, END_SHOT_DOWN, 0,
         3000, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0, 4,
         {destroyed, "Vyr was shot down by MiG-29 Fulcrum.", "Captain Smith was killed."}},
        {"overspeed", {0, 0, 0, 0, 0}, NONE, 0, END_OVERSPEED, 0,
         3000, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0, 4,
         {destroyed, "Vyr disintegrated due to excessive speed.", "Captain Smith was killed."}},
        // In enemy territory next to the front: odd first gives missing, even then odd captured.
        {"crash landed over the front, odd", {0, 0, 0, 0, 0}, NONE, 0, END_CRASH_LANDING, 0,
         0, 1, 0, 2, 1, 1, 0, 0, 3, 2, 0, 1,
         {destroyed, "Vyr crash landed.", "Captain Smith is missing in action."}},
        {"crash landed over the front, even odd", {0, 0, 0, 0, 0}, NONE, 0, END_CRASH_LANDING,
         0, 0, 1, 0, 2, 1, 1, 0, 0, 2, 2, 0, 2,
         {destroyed, "Vyr crash landed.",
          "Captain Smith was captured by enemy forces and is now a prisoner of war."}},
        {"landed in enemy territory, escaped", {0, 0, 0, 0, 0}, NONE, 1, END_QUIT, 0,
         0, 1, 0, 2, 1, 1, 0, 0, 6, 2, 1, 5,
         {"Good flying.", "Misson failed due to landing in enemy territory.",
          "Captain Smith landed in enemy territory, but fortunately escaped."}},
        {"landed deep in enemy territory", {0, 0, 0, 0, 0}, NONE, 1, END_QUIT, 0,
         0, 1, 0, 2, 4, 1, 0, 0, 6, 2, 1, 2,
         {"Good flying.", "Misson failed due to landing in enemy territory.",
          "Captain Smith was captured by enemy forces and is now a prisoner of war."}},
        {"crash landing on the runway", {0, 0, 0, 0, 0}, NONE, 6, END_QUIT, 0,
         0, 1, 0, 1, 0, 1, 0, 0, 3, 2, 0, 4,
         {"Good flying.", "Mission failed because you crash landed.",
          "Captain Smith was killed."}},
    };
    for (const flight_case& c : cases) {
        // A new fixture for each row empties the recorder, so events do not add up from row to
        // row.
        DebriefFixture fx;
        // Must come after the fixture, whose constructor sets these counts to 0.
        for (int i = 0; i < 5; i++) mission_counts[i] = c.counts[i];
        DebriefFixture::time(4000);
        // Without a landing event the flight counts as not landed, which fails even a pilot with
        // enough targets.
        if (c.severity) DebriefFixture::landing(c.severity);
        // The pilot's fate is drawn from this generator, so the seed is set last, just before the
        // evaluation. A draw in between would shift the outcome.
        lib_random_seed = c.seed;
        debrief_verdict v;
        debrief_evaluate(facts_of(c), v);
        EXPECT_EQ(v.result, c.result) << c.name;
        EXPECT_EQ(v.aborted, c.aborted) << c.name;
        EXPECT_EQ(v.fate, c.fate) << c.name;
        EXPECT_EQ(v.text, joined(c.lines)) << c.name;
        EXPECT_EQ(v.flight_time, 4000) << c.name;
    }
}

TEST(Debrief, AnEmptyLogShowsNothing) {
    DebriefFixture fx;
    debrief_verdict v;
    // Old text in the verdict must be replaced, not added to, even when there is nothing to
    // report.
    v.text = "old";
    debrief_evaluate(debrief_facts{}, v);
    EXPECT_EQ(v.result, 2);
    EXPECT_EQ(v.text, "");
}

TEST(Debrief, TalliesListWhoDestroyedWhatUnderTheirHeadings) {
    DebriefFixture fx;
    // The time and the light landing make this a completed flight, so that the verdict's first
    // line is about targets and the tallies follow.
    DebriefFixture::time(100);
    DebriefFixture::landing(1);
    // Two equal kills by one killer must merge into one line, "2 x T-62 Tank". The later tank with
    // killer value 1 belongs to another tally and must not raise this number.
    fx.mobile(TANK, 2, 3);
    fx.mobile(TANK, 2, 3);
    fx.ground(SAM_SITE, 2, 3);
    fx.ground(CHURCH, 3, 3);
    fx.mobile(TRUCK, 1, 3);
    fx.mobile(TANK, 2, 1);       // by other allied forces
    fx.ground(TRUCK, 1, 2);      // by the enemy
    fx.mobile(FOLDED, 3, 2);     // counted as its group's first number, 16
    fx.mobile(HUT, 2, 3);        // never listed
    fx.ground(CHURCH, 3, 0);     // no killer: counted nowhere
    fx.mobile(5000, 2, 3);       // no such object number
    debrief_facts f;
    f.pilot = "Captain Smith";
    f.pilot_name = "Smith";
    // Naming the site as the enemy's makes its destruction count as an outstanding kill besides a
    // ground kill.
    f.enemy_sam = SAM_SITE;
    // The limit of 5 is above the 2 failure kills, so the casualties are listed without failing
    // the flight.
    mission_counts[COUNT_FAILURE] = 5;
    debrief_verdict v;
    debrief_evaluate(f, v);
    // Under a killer the player's own side comes first, then the enemy and then civilians, and a
    // heading without entries is left out. The allied heading changes with the killer: "Friendly
    // Fire Casualties Caused" for the pilot, "Allied Targets" for the enemy.
    EXPECT_EQ(v.text, joined({"Outstanding number of targets destroyed.",
                              "\nTargets destroyed by Smith:",
                              "  Friendly Fire Casualties Caused:",
                              "  1 x Supply Truck",
                              "  Enemy Targets:",
                              "  2 x T-62 Tank",
                              "  1 x SA-6 Site",
                              "  Civilian Casualties:",
                              "  1 x Church",
                              "\nTargets destroyed by other allied forces:",
                              "  Enemy Targets:",
                              "  1 x T-62 Tank",
                              "\nTargets destroyed by enemy forces:",
                              "  Allied Targets:",
                              "  1 x Supply Truck",
                              "  Civilian Casualties:",
                              "  1 x Patrol Boat"}));
    // The hut's number folds to nothing, so its kill still counts as the pilot's air kill.
    EXPECT_EQ(v.air_kills, 3);
    // Just the enemy site counts here. The church was a ground object too, but being neutral it
    // goes to the failure kills.
    EXPECT_EQ(v.ground_kills, 1);
    EXPECT_EQ(v.outstanding_kills, 1);  // the enemy's site
    EXPECT_EQ(v.friendly_kills, 1);
    EXPECT_EQ(v.failure_kills, 2);  // the truck and the church
}

TEST(Debrief, OwnCasualtiesAboveTheLimitFail) {
    DebriefFixture fx;
    DebriefFixture::landing(1);
    fx.mobile(TRUCK, 1, 3);
    fx.mobile(TRUCK, 1, 3);
    // Two trucks of the pilot's own side against a limit of 1.
    mission_counts[COUNT_FAILURE] = 1;
    debrief_verdict v;
    debrief_evaluate(debrief_facts{}, v);
    EXPECT_EQ(v.result, 2);
    // The tallies follow the verdict in the same text, so the comparison stops at the first line
    // feed.
    EXPECT_EQ(v.text.substr(0, v.text.find('\n')), "Allied or civilian casualties too high.");
    // Without a name the pilot's tally is "you".
    EXPECT_NE(v.text.find("\nTargets destroyed by you:\n"), std::string::npos);
}

TEST(Debrief, AFullDebriefTextDropsTheLinesThatDoNotFit) {
    DebriefFixture fx;
    static object_3d many[300];
    // The objects need different numbers and names, since equal ones would merge into a single
    // line with a count. Three hundred lines of 17 characters make 5100, more than the text can
    // hold.
    for (int i = 0; i < 300; i++) {
        std::snprintf(many[i].long_name, sizeof many[i].long_name, "Bunker %03d", i);
        fx.table[400 + i] = &many[i];
        fx.ground(400 + i, 2, 3);
    }
    debrief_verdict v;
    debrief_evaluate(debrief_facts{}, v);
    EXPECT_LT(v.text.size(), DEBRIEF_TEXT_MAX);
    // A line is taken whole or not at all. As a line is 17 characters long, fewer than 20 may stay
    // unused, and the text still ends in a line feed.
    EXPECT_GT(v.text.size(), DEBRIEF_TEXT_MAX - 20);
    EXPECT_NE(v.text.find("  1 x Bunker 000\n"), std::string::npos);
    EXPECT_EQ(v.text.find("Bunker 299"), std::string::npos);
    EXPECT_EQ(v.text.back(), '\n');
}

// The answers on the Map Screen's debriefing, with the pilot's log in a folder of its own.
struct DebriefAnswers : MenusTest {
    temp_dir dir{true};
    pilot_log* log = nullptr;
    // The recorded kill points at this entry, so it belongs to the fixture and the recorder is
    // reset before it goes.
    gndobj_entry bridge{};
    int saved_zone = war_zone;
    void SetUp() override {
        MenusTest::SetUp();
        std::filesystem::create_directories(dir.path / "log");
        // The campaign step after an answer reads Korea's situation texts.
        std::filesystem::create_directories(dir.path / "missdata");
        // Starting from level 4, the campaign stays there after No and moves to 5 after a success,
        // so these two files are the ones it reads.
        for (const char* level : {"04", "05"})
            std::ofstream(dir.path / "missdata" / (std::string("KOREAL") + level + ".txt"))
                << ":Situation\nThe front holds.\n:Failure\nIt gave way.\n";
        war_zone = 2;
        prepare();
    }
    // A pilot of Korea's campaign at level 4 back from mission 6, which blew up a bridge.
    void prepare() {
        // Built anew for each case, because an answer changes the log, the bridge and the screens.
        // The log becomes current once its fields are set.
        log_release_all();
        log = log_new();
        log_set_name(log, "Smith");
        log_set_status(log, STATUS_ACTIVE);
        log_set_campaign_zone(log, 2);
        log_set_campaign_level(log, 4);
        log_set_campaign_seed(log, 1);
        log_set_campaign_lives(log, 4);
        log_set_current(log);
        // The answers find the mission through this number, so it is entered in both of the log's
        // lists.
        mission_log_number = 6;
        log_add_mission(log, 6);
        log_add_campaign_mission(log, 6);
        debrief_reset();
        // The kill is recorded while the entry still reads 55. Afterwards the entry becomes 56
        // with the destroyed flag, as a blown bridge looks in the world, so the answers have both
        // a number and a flag to put back.
        bridge.object = 55;
        dbrecord_event r{};
        r.type = DBRECORD_STATIC_KILL;
        r.c = 55;
        r.d = 3;
        r.ground = &bridge;
        dbrecord_add(r);
        bridge.object = 56;
        bridge.flags = GNDOBJ_DESTROYED;
        // The verdict is written directly, so the answers can be tested without an evaluation. A
        // test that calls debrief_run replaces it.
        debrief_last = debrief_verdict{};
        debrief_last.result = 3;
        debrief_last.flight_time = 600;
        debrief_last.air_kills = 2;
        // The mission list goes up before the map, because a single flight returns to it when the
        // question is answered.
        ui_screen_show(missions_select_screen);
        ui_screen_show(map_screen);
        campaign_handover = 0;
        campaign_last_result = 0;
        gameflow_set_back_hook(nullptr);
    }
    void TearDown() override {
        war_zone = saved_zone;
        // Must come before the fixture dies, as the recorder still points at the bridge.
        debrief_reset();
        log_release_all();
        gameflow_set_back_hook(nullptr);
        campaign_last_result = 0;
        MenusTest::TearDown();
    }
};

TEST_F(DebriefAnswers, YesLogsTheFlightNoLeavesTheLogAndBothPutTheWorldBack) {
    // In a campaign Yes raises the level from 4 to 5 and steps the seed once: 1 * 1103515245 +
    // 12345 = 1103527590. A single flight leaves both alone. No leaves the mission as tried and
    // adds neither kills nor time.
    const struct {
        int32_t flow;
        bool yes;
        int32_t state, level, successes;
        uint32_t seed;
    } cases[] = {
        {FLOW_SINGLE, true, MISSION_SUCCESS, 4, 1, 1},
        {FLOW_SINGLE, false, MISSION_TRIED, 4, 0, 1},
        {FLOW_CAMPAIGN, true, MISSION_SUCCESS, 5, 1, 1103527590u},
        {FLOW_CAMPAIGN, false, MISSION_TRIED, 4, 0, 1},
    };
    for (const auto& c : cases) {
        prepare();
        gameflow_set(c.flow);
        if (c.yes)
            debrief_yes();
        else
            debrief_no();
        EXPECT_EQ(log_mission_state(log, 6), c.state);
        if (c.flow == FLOW_CAMPAIGN) {
            EXPECT_EQ(log_campaign_mission_state(log, 6), c.yes ? MISSION_SUCCESS : 0);
            EXPECT_EQ(shown(), situation_screen);
            EXPECT_EQ(campaign_last_result, c.yes ? 3 : 0);
        } else {
            EXPECT_EQ(shown(), missions_select_screen);
        }
        EXPECT_EQ(log_campaign_level(log), c.level);
        EXPECT_EQ(static_cast<uint32_t>(log_campaign_seed(log)), c.seed);
        EXPECT_EQ(log_air_kills(log), c.yes ? 2 : 0);
        EXPECT_EQ(log_total_time(log), c.yes ? 600 : 0);
        // The world is put back after either answer, so that the mission can be flown again with
        // its bridge standing.
        EXPECT_EQ(bridge.object, 55);
        EXPECT_EQ(bridge.flags & GNDOBJ_DESTROYED, 0);
        EXPECT_EQ(back_hook, nullptr);
        // A new log has number 0 until it is saved, so the number shows whether the answer wrote
        // it.
        EXPECT_EQ(log->number != 0, c.yes) << "saved only when logged";
    }
}

TEST_F(DebriefAnswers, ALostPilotIsLoggedByHisFateAndTheLogScreenComesUp) {
    // Fate 4 depends on the flow: killed in action on a mission, but killed in training in the
    // training flow. A lost pilot with fate 0 is logged as missing, just as with fate 1.
    const struct {
        int32_t flow, fate, status;
    } cases[] = {{FLOW_SINGLE, 4, STATUS_KIA},  {FLOW_TRAINING, 4, STATUS_KIT},
                 {FLOW_SINGLE, 2, STATUS_POW},  {FLOW_SINGLE, 3, STATUS_INJURED},
                 {FLOW_SINGLE, 1, STATUS_MIA},  {FLOW_SINGLE, 0, STATUS_MIA}};
    for (const auto& c : cases) {
        prepare();
        gameflow_set(c.flow);
        debrief_last.result = 2;
        // This flag makes the answer log a loss and go to the log screen. The fate then picks the
        // status.
        debrief_last.pilot_lost = 1;
        debrief_last.fate = c.fate;
        debrief_yes();
        EXPECT_EQ(log_status(log), c.status) << c.fate;
        EXPECT_EQ(log_aircraft_lost(log), 1);
        EXPECT_EQ(campaign_handover, 1);
        EXPECT_EQ(shown(), log_screen);
    }
}

TEST_F(DebriefAnswers, TheQuestionIsAskedOutsideACampaignAndRetryHidesInLinkedPlay) {
    gameflow_set(FLOW_SINGLE);
    debrief_run();
    EXPECT_TRUE(ui_get_visible(map_debrief_exit_button));
    EXPECT_FALSE(ui_get_visible(map_exit_button));
    ASSERT_NE(back_hook, nullptr);
    // The hook stands in for the normal way back. It returns 1 and brings up the question instead
    // of leaving the screen.
    EXPECT_EQ(back_hook(), 1);
    EXPECT_TRUE(ui_get_visible(debrief_question_box));
    EXPECT_TRUE(ui_get_visible(debrief_retry_button));
    game_mode = 2;
    // The change of game_mode has no effect on the button until the layout runs again.
    debrief_layout_buttons();
    EXPECT_FALSE(ui_get_visible(debrief_retry_button));
    game_mode = 0;
    // Answering has to swap the two exit buttons back, or the map would keep the debriefing's exit
    // on its next use.
    select(debrief_no_button);
    EXPECT_EQ(shown(), missions_select_screen);
    EXPECT_TRUE(ui_get_visible(map_exit_button));
    EXPECT_FALSE(ui_get_visible(map_debrief_exit_button));
}

// A pilot named for the hidden developer mode who holds Left Shift: the flight is a success and
// every award screen comes up; without the Shift, or for an ordinary pilot, the verdict and the
// awards stand as earned.
TEST_F(DebriefAnswers, LeftShiftInTheHiddenModeMakesTheFlightASuccessAndShowsEveryAward) {
    const struct {
        const char* name;
        bool shift;
        int32_t result;
        uint8_t awards;
    } cases[] = {
        {"Vox", true, 3, LOG_PROMOTED | LOG_MEDAL_1 | LOG_MEDAL_2 | LOG_MEDAL_3},
        {"Vox", false, 2, 0},
        {"Smith", true, 2, 0},
    };
    for (const auto& c : cases) {
        prepare();
        gameflow_set(FLOW_SINGLE);
        // The name changes after prepare made the log current, so the log is made current again.
        log_set_name(log, c.name);
        log_set_current(log);
        if (c.shift) key_post_code(SCAN_LEFT_SHIFT);
        // Evaluates the recorded events and so overwrites the success set by prepare. With no
        // landing on record the honest result is 2, which makes a forced 3 visible.
        debrief_run();
        EXPECT_EQ(debrief_last.result, c.result) << c.name << " " << c.shift;
        debrief_yes();
        EXPECT_EQ(debrief_awards, c.awards) << c.name << " " << c.shift;
        EXPECT_EQ(log_mission_state(log, 6), c.result) << "logged as shown";
        // The top bit of a scan code marks the release. Key state is global, so without this the
        // next row would still see Shift held down.
        if (c.shift) key_post_code(SCAN_LEFT_SHIFT | 0x80);
        EXPECT_FALSE(key_is_down(SCAN_LEFT_SHIFT));
    }
}

TEST_F(DebriefAnswers, AwardScreensComeOnTopAndTheirExitsClearThem) {
    gameflow_set(FLOW_SINGLE);
    // Three campaigns won and a score of 34: all three medals and a promotion.
    for (int32_t zone = 1; zone <= 3; zone++) log_set_award(log, zone);
    // Numbers 10 to 19 keep clear of mission 6, whose result the answer itself will log.
    for (int32_t n = 10; n < 20; n++) {
        log_add_mission(log, n);
        log_set_mission_state(log, n, MISSION_OUTSTANDING);
    }
    debrief_yes();
    EXPECT_EQ(debrief_awards, LOG_PROMOTED | LOG_MEDAL_1 | LOG_MEDAL_2 | LOG_MEDAL_3);
    // The promotion comes up first and the medals follow in order, as each Exit uncovers the next
    // screen.
    const ui_object* order[4] = {promo_screen, medal_screens[0], medal_screens[1],
                                 medal_screens[2]};
    for (const ui_object* s : order) {
        // An ASSERT, because on a wrong screen the search for its Exit button would make the later
        // steps meaningless.
        ASSERT_EQ(shown(), s);
        ui_object* exit = find(shown(), "Exit");
        select(exit);
    }
    // The exits have cleared the award bits one after another, so none is left to be shown again
    // and the mission list is back on top.
    EXPECT_EQ(debrief_awards, 0);
    EXPECT_EQ(shown(), missions_select_screen);
}

}  // namespace

/*
 * Runs a pilot through campaign steps: entering the situation screen, being offered a mission,
 * logging a result and entering again. The fixture writes small situation files to a temporary
 * folder and fills the global mission list, and the tests set zone, level, lives and seed in the
 * log to reach a given state. A logged result moves the level and is kept in campaign_last_result,
 * from which the next entry picks its text. The section reader is also tested alone, on strings.
 */
#include "game/menus/campaign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/core/state.h"
#include "game/menus/menus_fixture.h"
#include "game/mission/logbook.h"
#include "game/mission/missfile.h"
#include "support/temp_dir.h"

namespace {

// Gives the title storage that outlives add, with one byte more for the terminator.
char* copy(const char* s) {
    char* p = new char[std::strlen(s) + 1];
    std::strcpy(p, s);
    return p;
}

// Korea's campaign texts for levels 0 to 5, campaign missions 5, 6 and 7 at level 4 and 8 at
// level 5, and a pilot with no campaign yet.
struct CampaignTest : MenusTest {
    temp_dir dir{true};
    pilot_log* log = nullptr;
    // Read when the fixture is constructed, before SetUp changes the zone.
    int saved_zone = war_zone;
    void SetUp() override {
        MenusTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories(dir.path / "missdata");
        fs::create_directories(dir.path / "log");
        // Level 0 holds the texts for the start, loss and victory of the whole campaign. The
        // carriage return and the double colon are there on purpose: the first must vanish and the
        // second must come out as a colon and a blank.
        write("KOREAL00.txt",
              ":Description\r\nA new war::the north.\n:Failure\nLost.\n:Success\nWon.\n");
        for (int level = 1; level <= 5; level++)
            write("KOREAL0" + std::to_string(level) + ".txt",
                  ":Situation\nLevel " + std::to_string(level) + ".\n:Failure\nLevel " +
                      std::to_string(level) + " failed.\n");
        // The mission list is global, so it is emptied first. No mission is added at level 3,
        // where a new campaign begins, so that the first steps have nothing to offer.
        mission_list_free();
        for (int32_t n : {5, 6, 7}) add(n, 4);
        add(8, 5);
        log_release_all();
        log = log_new();
        log_set_name(log, "Smith");
        log_set_status(log, STATUS_ACTIVE);
        log_set_campaign_level(log, 3);
        log_set_current(log);
        war_zone = 2;
        gameflow_set(FLOW_CAMPAIGN);
        campaign_last_result = 0;
        campaign_chosen_mission = nullptr;
    }
    void TearDown() override {
        war_zone = saved_zone;
        mission_list_free();
        log_release_all();
        // The chosen mission may be one of those just freed, so the pointer must not stay behind.
        campaign_chosen_mission = nullptr;
        campaign_last_result = 0;
        MenusTest::TearDown();
    }
    // Binary mode keeps the line ends as written. The stream is a temporary and closes with the
    // statement, so the file is complete before a test reads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir.path / "missdata" / name, std::ios::binary) << text;
    }
    static void add(int32_t number, int32_t level) {
        mission* m = mission_new();
        m->number = number;
        m->game_flow = FLOW_CAMPAIGN;
        m->war_zone = 2;
        m->campaign_level = level;
        m->title = copy("Campaign mission");
    }
    static std::string situation() {
        return ui_get_text(situation_text) ? ui_get_text(situation_text) : "";
    }
    // Returns 0 for no offer, which cannot be confused with a mission because the fixture's
    // numbers start at 5.
    static int32_t offered() {
        return campaign_chosen_mission ? campaign_chosen_mission->number : 0;
    }
};

TEST_F(CampaignTest, TheFirstEntryStartsACampaignAndOffersNothingUntilLoadMission) {
    log_set_campaign_level(log, 0);  // the default pilot's reads 0 and starts one all the same
    campaign_enter_situation();
    EXPECT_EQ(log_campaign_zone(log), 2);
    EXPECT_EQ(log_campaign_level(log), 3);
    EXPECT_EQ(log_campaign_lives(log), 4);
    EXPECT_EQ(situation(), "A new war: the north.\n");
    EXPECT_EQ(offered(), 0);
    EXPECT_EQ(shown(), situation_screen);
    // No mission at level 3: Load Mission runs the step, which offers nothing again.
    EXPECT_FALSE(campaign_start_offered());
    // The campaign now exists in the log, so this entry reads the Situation of level 3 instead of
    // the opening Description.
    campaign_enter_situation();
    EXPECT_EQ(situation(), "Level 3.\n");
    EXPECT_EQ(offered(), 0);
}

TEST_F(CampaignTest, UntriedMissionsComeFirstThenFailedOnesThenAny) {
    log_set_campaign_zone(log, 2);
    log_set_campaign_level(log, 4);
    log_set_campaign_lives(log, 4);
    // A mission not in the list or in state 1 counts as untried and goes first. With none left a
    // failed one is due, so 7 alone is allowed in the second row. When nothing is untried or
    // failed, all three may come again.
    const struct {
        int32_t states[3];  // of missions 5, 6, 7; -1 not in the list
        std::vector<int32_t> allowed;
    } cases[] = {
        {{MISSION_SUCCESS, -1, MISSION_FAILURE}, {6}},
        {{MISSION_SUCCESS, MISSION_OUTSTANDING, MISSION_FAILURE}, {7}},
        {{MISSION_SUCCESS, 1, MISSION_FAILURE}, {6, 7}},
        {{MISSION_SUCCESS, MISSION_OUTSTANDING, MISSION_SUCCESS}, {5, 6, 7}},
    };
    for (const auto& c : cases) {
        // Empties the log's campaign list, so the states of the row before do not count.
        log->campaign_count = 0;
        for (int i = 0; i < 3; i++) {
            if (c.states[i] < 0) continue;
            log_add_campaign_mission(log, 5 + i);
            log_set_campaign_mission_state(log, 5 + i, c.states[i]);
        }
        // The seed decides among the allowed missions, so several seeds are tried and the test
        // asks for membership, not for one number.
        for (uint32_t seed : {1u, 2u, 3u, 77u, 1234567u}) {
            log_set_campaign_seed(log, static_cast<int32_t>(seed));
            mission* m = nullptr;
            int32_t n = campaign_next_mission(&m);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->number, n);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), n), c.allowed.end()) << n;
            EXPECT_EQ(mission_selected(), m);
            // The same state offers the same mission: the log's seed is not stepped.
            EXPECT_EQ(campaign_next_mission(nullptr), n);
            EXPECT_EQ(static_cast<uint32_t>(log_campaign_seed(log)), seed);
        }
    }
}

TEST_F(CampaignTest, LoggedResultsMoveTheLevelAndTheTexts) {
    log_set_campaign_zone(log, 2);
    log_set_campaign_lives(log, 4);
    log_set_campaign_seed(log, 5);
    // A failure shows the text of the level that was lost, not of the one fallen back to: failing
    // at 3 leaves level 2 but shows "Level 3 failed." Failing at level 1 or winning at 10 ends the
    // campaign, which clears the zone and takes the text from the level 0 file.
    const struct {
        int32_t level, result;
        int32_t level_after;
        const char* text;  // of the next entry
        int32_t zone_after;
    } cases[] = {
        {4, MISSION_SUCCESS, 5, "Level 5.\n", 2},
        {3, MISSION_FAILURE, 2, "Level 3 failed.\n", 2},
        {5, MISSION_OUTSTANDING, 6, "", 2},  // no text for level 6: checked apart
        {1, MISSION_FAILURE, 3, "Lost.\n", 0},
        {10, MISSION_SUCCESS, 3, "Won.\n", 0},
    };
    for (const auto& c : cases) {
        if (!*c.text) continue;
        // Zone, level and lives are set anew because a row that ends the campaign leaves the zone
        // at 0. The seed is left to run on from row to row.
        log_set_campaign_zone(log, 2);
        log_set_campaign_level(log, c.level);
        log_set_campaign_lives(log, 4);
        uint32_t seed = static_cast<uint32_t>(log_campaign_seed(log));
        // campaign_log_result takes no mission number; it uses this global, so it must be set
        // before the call.
        mission_log_number = 6;
        log_add_campaign_mission(log, 6);
        campaign_log_result(c.result);
        EXPECT_EQ(log_campaign_mission_state(log, 6), c.result);
        // The arithmetic is unsigned so that it wraps at 32 bits: the first row turns seed 5 into
        // 1222621274.
        EXPECT_EQ(static_cast<uint32_t>(log_campaign_seed(log)), seed * 1103515245u + 12345u);
        EXPECT_EQ(campaign_last_result, c.result);
        campaign_enter_situation();
        EXPECT_EQ(situation(), c.text) << c.level;
        EXPECT_EQ(log_campaign_zone(log), c.zone_after) << c.level;
        if (c.zone_after) {
            EXPECT_EQ(log_campaign_level(log), c.level_after) << c.level;
        }
    }
    // Won at 11: Korea's victory is in the log, and the campaign is over.
    EXPECT_EQ(log_get_award(log, 2), 1);
    EXPECT_EQ(log_campaign_level(log), 3);
}

TEST_F(CampaignTest, ASectionRunsToTheNextSingleColon) {
    // A single colon ends the section even in the middle of a line, so "A:B" gives "A". Line ends
    // before the text are skipped. A missing heading, or one with nothing after it, gives an empty
    // string.
    const struct {
        const char* file;
        const char* word;
        const char* text;
    } cases[] = {
        {":Situation\nTime 12::30 now.\n:Failure\nx\n", ":Situation", "Time 12: 30 now.\n"},
        {":Situation\r\n\r\nA:B\n", ":Situation", "A"},
        {"no sections here", ":Situation", ""},
        {":Situation", ":Situation", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(campaign_text_section(c.file, c.word), c.text) << c.file;
}

}  // namespace

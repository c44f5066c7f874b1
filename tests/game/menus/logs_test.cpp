/*
 * Exercises the pilot log screen: listing, naming, deleting and promoting pilots, and passing a
 * lost pilot's campaign to the next one. The fixture builds two pilots, the default one and Smith,
 * makes Smith current and shows the screen, so each test starts from a filled list. Key presses go
 * straight to the rename text's handler and clicks are computed from line numbers; the results are
 * read back from the log records and the visible text. The pilot list, the current log, the war
 * zone and the back hook are globals, which is why the fixture resets them.
 */
#include "game/menus/logs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/core/state.h"
#include "game/menus/campaign.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "library/graphics/font.h"
#include "game/menus/menus_fixture.h"
#include "game/mission/logbook.h"
#include "support/temp_dir.h"

namespace {

// The log screen with the default pilot and one named pilot, their files in a folder of
// their own.
struct LogScreenTest : MenusTest {
    temp_dir dir{true};
    pilot_log* fault = nullptr;
    pilot_log* smith = nullptr;
    // Captured when the fixture is constructed, before any test changes the global, so that
    // TearDown can put it back.
    int saved_zone = war_zone;
    void SetUp() override {
        MenusTest::SetUp();
        std::filesystem::create_directories(dir.path / "log");
        log_release_all();
        fault = log_new();
        log_make_default(fault);
        smith = log_new();
        log_set_name(smith, "Smith");
        log_set_rank(smith, 3);
        log_set_status(smith, STATUS_ACTIVE);
        log_set_callsign(smith, 15);
        log_set_current(smith);
        gameflow_set(FLOW_SINGLE);
        campaign_handover = 0;
        ui_screen_show(main_screen);
        ui_screen_show(log_screen);
    }
    void TearDown() override {
        war_zone = saved_zone;
        log_release_all();
        gameflow_set_back_hook(nullptr);
        campaign_handover = 0;
        MenusTest::TearDown();
    }
    static void type(int32_t ch) {
        event ev{EV_KEY, 0, ch, 0, 0};
        log_rename_text->handler(log_rename_text, &ev);
    }
    static void click(ui_object* o, int32_t line) {
        int32_t h = front_menu_font.height_m1 + 1;
        event ev{EV_MOUSE_CLICK, 1, o->x1 + 4, o->y1 + h * line + 1, 0};
        o->handler(o, &ev);
    }
    static std::string line_of(ui_object* o, int32_t n) {
        const char* l = ui_text_line(o, n);
        std::string s = l ? l : "";
        return s.substr(0, s.find('\n'));
    }
    static std::string error() {
        // A hidden box counts as no error, whatever text it still holds.
        return ui_get_visible(log_error_box) ? ui_get_text(log_error_text) : "";
    }
    static int32_t logs() {
        int32_t n = 0;
        for (pilot_log* l = log_first(); l; l = log_next(l)) n++;
        return n;
    }
};

TEST_F(LogScreenTest, ShowingListsThePilotsCallSignsAndCareer) {
    EXPECT_EQ(line_of(log_entries, 1), log_display_name(smith));
    EXPECT_EQ(line_of(log_entries, 2), "- Empty -");
    EXPECT_EQ(log_entries->line_count, LOG_LIST_LINES);
    EXPECT_EQ(ui_get_selected_line(log_entries), 1);
    EXPECT_EQ(line_of(log_callsign_columns[0], 0), "Ace");
    EXPECT_EQ(line_of(log_callsign_columns[1], 9), "Wizard");
    EXPECT_EQ(ui_get_selected_line(log_callsign_columns[1]), 4);  // 15, "Seal"
    EXPECT_EQ(ui_get_selected_line(log_callsign_columns[0]), -1);
    // Choosing "Killer" in the first column.
    click(log_callsign_columns[0], 8);
    EXPECT_EQ(smith->callsign, 9);
    EXPECT_EQ(ui_get_selected_line(log_callsign_columns[1]), -1);
    EXPECT_NE(smith->number, 0) << "saved";
    // Clicking the default pilot's line makes him current.
    click(log_entries, 0);
    EXPECT_EQ(log_current, fault);
}

TEST_F(LogScreenTest, TheDetailsOfAFixtureLog) {
    pilot_log log{};
    log.status = STATUS_ACTIVE;
    // Times are kept in units of 1/200 second: 3600 + 120 + 5 seconds prints as 01:02:05, and 59
    // seconds of combat as 00:00:59.
    log.total_time = 200 * (3600 + 2 * 60 + 5);
    log.combat_time = 200 * 59;
    log.air_kills = 4;
    log.ground_kills = 7;
    log.friendly_kills = 1;
    log.aircraft_lost = 2;
    log.campaign_zone = 2;
    log.campaign_level = 6;
    // The index is the zone less one, so 0 is Israel and 2 is Cyprus; the text names Cyprus first.
    log.victory[0] = log.victory[2] = 1;
    // Missions 11 and 12 are outstanding, 13 a success, 14 and 15 failures, which gives the 5, 2,
    // 1, 2 in the expected text.
    for (int32_t n = 11; n <= 15; n++) {
        log_add_mission(&log, n);
        log_set_mission_state(&log, n, n <= 12 ? MISSION_OUTSTANDING : n == 13 ? MISSION_SUCCESS
                                                                                : MISSION_FAILURE);
    }
    log_update_career(&log);
    EXPECT_STREQ(log_details_text(&log),
                 (std::string(log_status_name(&log)) +
                  "\n01:02:05\n00:00:59\n5\n2\n1\n2\nKorea level 6\nCyprus, Israel\n4\n7\n1\n2")
                     .c_str());
    log.campaign_zone = 0;
    log.victory[0] = log.victory[2] = 0;
    std::string none = log_details_text(&log);
    EXPECT_NE(none.find("\nNo Campaign\n\n"), std::string::npos);
}

TEST_F(LogScreenTest, CreatingNamesThePilotWithPrintableCharactersOnly) {
    int32_t before = logs();
    select(log_create_button);
    ASSERT_EQ(logs(), before + 1);
    pilot_log* fresh = log_current;
    EXPECT_NE(fresh, smith);
    EXPECT_EQ(log_rank(fresh), 2);
    EXPECT_EQ(log_status(fresh), STATUS_ACTIVE);
    EXPECT_EQ(log_campaign_level(fresh), 3);
    EXPECT_EQ(fresh->callsign, 12);
    EXPECT_NE(fresh->number, 0) << "saved at once";
    EXPECT_TRUE(ui_get_visible(log_rename_box));
    EXPECT_STREQ(ui_get_text(log_rename_title), "Name Log");
    EXPECT_EQ(ui_key_focus, log_rename_text);
    // Codes 7, 9, 1, 31 and 127 must be dropped, and 8 erases. If 127 were stored, the 8 would
    // remove it instead of the "s" and the result would be "Joness".
    for (int32_t ch : {int32_t{'J'}, 7, int32_t{'o'}, 9, int32_t{'n'}, 1, int32_t{'e'}, 31,
                       int32_t{'s'}, 127, 8, int32_t{'s'}}) type(ch);
    EXPECT_STREQ(ui_get_text(log_rename_text), "Jones");
    // Only 25 of the 40 fit after the five letters of "Jones", as the limit is 30. The 25 erasures
    // below therefore bring back exactly "Jones", and 10 accepts it.
    for (int i = 0; i < 40; i++) type('x');
    EXPECT_EQ(std::string(ui_get_text(log_rename_text)).size(), 30u);
    for (int i = 0; i < 25; i++) type(8);
    type(10);
    EXPECT_STREQ(log_name(fresh), "Jones");
    EXPECT_FALSE(ui_get_visible(log_rename_box));
    EXPECT_EQ(line_of(log_entries, 2), log_display_name(fresh));
}

TEST_F(LogScreenTest, EscapeKeepsTheNewPilotNamelessAndAnEmptyNameIsDeFault) {
    select(log_create_button);
    pilot_log* fresh = log_current;
    type('Z');
    type(27);
    EXPECT_FALSE(ui_get_visible(log_rename_box));
    EXPECT_EQ(log_name(fresh) ? std::string(log_name(fresh)) : "", "");
    EXPECT_EQ(line_of(log_entries, 2), log_rank_name(fresh));
    // Renaming him with nothing typed names him "de Fault", which does not make him default.
    select(log_rename_button);
    EXPECT_STREQ(ui_get_text(log_rename_title), "Rename Log");
    type(10);
    EXPECT_STREQ(log_name(fresh), "de Fault");
    EXPECT_FALSE(log_is_default(fresh));
}

TEST_F(LogScreenTest, ErrorsOfDeleteAndRename) {
    const struct {
        const char* what;
        int32_t who;  // 0 the default pilot, 1 Smith killed, 2 no pilot
        ui_object** button;
        const char* message;
    } cases[] = {
        {"delete the default", 0, &log_delete_button, "Current Log Indestructable"},
        {"rename the default", 0, &log_rename_button, "Cannot Rename Pilot"},
        {"rename a killed pilot", 1, &log_rename_button, "Current Log Not Active"},
        {"delete without a pilot", 2, &log_delete_button, "No Current Log"},
        {"rename without a pilot", 2, &log_rename_button, "No Current Log"},
    };
    for (const auto& c : cases) {
        log_set_status(smith, c.who == 1 ? STATUS_KIA : STATUS_ACTIVE);
        // Assigned directly so that the case without a pilot can put null here.
        log_current = c.who == 0 ? fault : c.who == 1 ? smith : nullptr;
        int32_t before = logs();
        select(*c.button);
        EXPECT_EQ(error(), c.message) << c.what;
        EXPECT_EQ(logs(), before) << c.what;
        EXPECT_FALSE(ui_get_visible(log_rename_box)) << c.what;
    }
    // Deleting Smith leaves the default pilot current.
    log_set_status(smith, STATUS_ACTIVE);
    log_set_current(smith);
    select(log_delete_button);
    EXPECT_EQ(logs(), 1);
    EXPECT_EQ(log_current, fault);
    // The last row of the table left an error showing; it must be gone after a successful delete.
    EXPECT_EQ(error(), "");
}

TEST_F(LogScreenTest, ThirtyPilotsAreTheMost) {
    while (logs() < LOG_FILES) select(log_create_button);
    type(27);
    // The list scrolled to keep the newest line in view.
    EXPECT_GE(log_entries->first_line, LOG_FILES - 8);
    select(log_create_button);
    click(log_entries, 30 - log_entries->first_line);
    EXPECT_EQ(logs(), LOG_FILES);
    // An empty line below 29 creates a pilot; line 29 never does.
    select(log_delete_button);
    // Works only because the first delete leaves a pilot other than the default current; the
    // default cannot be deleted.
    select(log_delete_button);
    ASSERT_EQ(logs(), 28);
    click(log_entries, 28 - log_entries->first_line);
    EXPECT_EQ(logs(), 29);
    type(27);
    click(log_entries, 29 - log_entries->first_line);
    EXPECT_EQ(logs(), 29);
}

TEST_F(LogScreenTest, ShowingTheScreenPromotesByTheLogsOwnResults) {
    for (int32_t n = 11; n <= 26; n++) {
        log_add_mission(smith, n);
        log_set_mission_state(smith, n, MISSION_SUCCESS);
    }
    // Leaving and showing the log screen again is what applies the promotion, here from rank 3 to
    // 4 after sixteen successes.
    ui_screen_show(main_screen);
    ui_screen_show(log_screen);
    EXPECT_EQ(log_rank(smith), 4);
    EXPECT_EQ(line_of(log_entries, 1), log_display_name(smith));
    // Three campaigns won: every medal shows.
    for (int32_t zone = 1; zone <= 3; zone++) log_set_award(smith, zone);
    log_screen_refresh();
    for (ui_object* m : log_medal_sprites) EXPECT_TRUE(ui_get_visible(m));
    log_set_current(fault);
    log_screen_refresh();
    for (ui_object* m : log_medal_sprites) EXPECT_FALSE(ui_get_visible(m));
}

TEST_F(LogScreenTest, BackCompletesAPendingCampaignHandOver) {
    // Smith was lost in Korea's campaign at level 6; his campaign waits for the next pilot.
    gameflow_set(FLOW_CAMPAIGN);
    log_set_campaign_zone(smith, 2);
    log_set_campaign_level(smith, 6);
    log_set_campaign_seed(smith, 99);
    log_set_campaign_lives(smith, 4);
    war_zone = 2;
    std::filesystem::create_directories(dir.path / "missdata");
    // The file name is made of the zone and the two-digit level. Only the text below the
    // ":Situation" heading reaches the screen.
    std::ofstream(dir.path / "missdata" / "KOREAL06.txt") << ":Situation\nLevel six.\n";
    log_add_campaign_mission(smith, 14);
    log_set_campaign_mission_state(smith, 14, MISSION_SUCCESS);
    log_set_status(smith, STATUS_KIA);
    campaign_handover = 1;
    ui_screen_show(main_screen);
    ui_screen_show(log_screen);
    ui_object* back = find(log_screen, "Small Back Button");
    // The dead pilot cannot take it: the screen stays.
    select(back);
    EXPECT_EQ(shown(), log_screen);
    EXPECT_EQ(error(), "Log Not Active");
    select(log_create_button);
    pilot_log* fresh = log_current;
    // Accepts the empty name, which closes the naming box before Back is pressed.
    type(10);
    select(back);
    EXPECT_EQ(campaign_handover, 0);
    EXPECT_EQ(log_campaign_zone(fresh), 2);
    // A new pilot starts at level 3, so 6 can only have come from Smith's campaign.
    EXPECT_EQ(log_campaign_level(fresh), 6);
    EXPECT_EQ(log_campaign_seed(fresh), 99);
    EXPECT_EQ(log_campaign_mission_state(fresh, 14), MISSION_SUCCESS);
    // Back leads on to the campaign here, not to main_screen, which was shown before.
    EXPECT_EQ(shown(), situation_screen);
    EXPECT_STREQ(ui_get_text(situation_text), "Level six.\n");
    EXPECT_EQ(back_hook, nullptr);
}

}  // namespace

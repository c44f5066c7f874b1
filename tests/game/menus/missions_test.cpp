/*
 * Drives the mission select screen with direct handler calls and reads back column text,
 * visibility and the mission globals. The fixture fills the global mission list and a pilot log,
 * then sets the filter; a test shows the screen, which builds the columns from both, and then
 * clicks a line or relays a partner's choice. Filter and flow have to be set before the screen is
 * shown. Much of this state is global, so TearDown clears the list, log and hook, and tests that
 * touch the link or training globals reset them themselves.
 */
#include "game/menus/missions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/core/state.h"
#include "game/menus/brief.h"
#include "game/menus/fonts.h"
#include "game/menus/gameflow.h"
#include "game/menus/menus_fixture.h"
#include "game/menus/modemprf/pairfollow.h"
#include "game/menus/netscreens.h"
#include "game/menus/objects.h"
#include "game/mission/logbook.h"
#include "game/netplay/netplay.h"
#include "library/graphics/font.h"

namespace {

// Gives the caller a new[] copy, with one byte more than strlen for the closing zero. add() hands
// it to the mission, whose text is then not a string literal.
char* text(const char* s) {
    char* p = new char[std::strlen(s) + 1];
    std::strcpy(p, s);
    return p;
}

// A small mission list of Korea: single missions 1, 2 (no title) and 5, and campaign missions
// at levels 3 and 7; one pilot log with a state for each single mission.
struct MissionSelectTest : MenusTest {
    pilot_log* log = nullptr;
    void SetUp() override {
        MenusTest::SetUp();
        mission_list_free();
        // The single missions go in as 5, 1, 2, so the order 1, 2, 5 expected on the screen cannot
        // come from the order of insertion.
        add(5, FLOW_SINGLE, 0, "Bridge Strike", "Destroy the bridge.");
        add(1, FLOW_SINGLE, 0, "Patrol", "Fly the patrol line.\nReturn home.");
        add(2, FLOW_SINGLE, 0, nullptr, "No title here.");
        add(9, FLOW_CAMPAIGN, 3, "Level Three", "Three.");
        add(11, FLOW_CAMPAIGN, 7, "Level Seven", "Seven.");
        log = log_new();
        log_set_current(log);
        for (int32_t n : {1, 2, 5}) log_add_mission(log, n);
        // States 4, 2 and 1 give three different marks, so a mark drawn on the wrong line shows up
        // in the ticks column.
        log_set_mission_state(log, 1, 4);
        log_set_mission_state(log, 5, 2);
        log_set_mission_state(log, 2, 1);
        // Zone 2 is the zone add() gives each mission; with another zone the columns come out
        // empty.
        mission_filter_set_zone(2);
        mission_filter_flow_s();
        gameflow_set(FLOW_SINGLE);
    }
    void TearDown() override {
        mission_list_free();
        log_release_all();
        gameflow_set_back_hook(nullptr);
        mission_loaded = mission_dirty = 0;
        MenusTest::TearDown();
    }
    // The pointer is not kept here: mission_new itself puts the mission on the list, and the
    // fields are filled in afterwards. A null title stays null, which is how the untitled line
    // comes about.
    static void add(int32_t number, int32_t flow, int32_t level, const char* title,
                    const char* description) {
        mission* m = mission_new();
        m->number = number;
        m->game_flow = flow;
        m->war_zone = 2;
        m->campaign_level = level;
        m->title = title ? text(title) : nullptr;
        m->description = text(description);
    }
    static void click_line(int32_t line) {
        int32_t height = front_list_font.height_m1 + 1;
        event ev{EV_MOUSE_CLICK, 1, mission_list_column->x1 + 4,
                 mission_list_column->y1 + height * line + 1, 0};
        mission_list_column->handler(mission_list_column, &ev);
    }
    static std::string txt(ui_object* o) {
        const char* s = ui_get_text(o);
        return s ? s : "";
    }
};

// States 1 to 4 have marks of their own; 0 and values outside the range, such as 5 and -1, share
// the dot.
TEST(MissionMarks, EachLogStateHasItsMark) {
    const struct {
        int32_t state;
        const char* mark;
    } cases[] = {{0, "."}, {1, "-"}, {2, "\x03"}, {3, "\x02"}, {4, "\x01"}, {5, "."}, {-1, "."}};
    for (const auto& c : cases) EXPECT_STREQ(mission_result_mark(c.state), c.mark) << c.state;
}

TEST_F(MissionSelectTest, ShowingTheScreenListsTheFilteredMissionsInNumberOrder) {
    ui_screen_show(missions_select_screen);
    // Numbers are padded to three characters, and the three columns hold one line for each
    // mission, so the same line index means the same mission in each of them.
    EXPECT_EQ(txt(mission_number_column), "  1\n  2\n  5");
    // The untitled mission keeps its line, number and mark.
    EXPECT_EQ(txt(mission_list_column), "Patrol\n\nBridge Strike");
    EXPECT_EQ(txt(mission_ticks_column), "\x01\n-\n\x03");
    EXPECT_FALSE(ui_get_visible(mission_info_panel));
    EXPECT_FALSE(ui_get_visible(mission_load_button));
    EXPECT_FALSE(ui_get_visible(mission_level_buttons[0]));
}

TEST_F(MissionSelectTest, ClickingALineShowsItsDescriptionAndLoadMission) {
    ui_screen_show(missions_select_screen);
    click_line(2);
    EXPECT_EQ(mission_selected()->number, 5);
    EXPECT_EQ(brief_speech_number, 3);
    EXPECT_TRUE(ui_get_visible(mission_info_panel));
    EXPECT_EQ(txt(mission_info_text), "Destroy the bridge.");
    ui_flush_layout();
    EXPECT_TRUE(ui_is_displayed(mission_info_text));
    EXPECT_EQ(mission_info_text->x1, 338);
    EXPECT_EQ(mission_info_text->y2 - mission_info_text->y1, 284);
    EXPECT_TRUE(ui_get_visible(mission_load_button));
    // The same line again changes nothing.
    brief_speech_number = 0;
    click_line(2);
    // The number was zeroed before the second click, so a speech started again would have left 3
    // here.
    EXPECT_EQ(brief_speech_number, 0);
    EXPECT_TRUE(ui_get_visible(mission_load_button));
    // Past the end: nothing selected, panel and button hidden.
    click_line(7);
    EXPECT_EQ(mission_selected(), nullptr);
    EXPECT_FALSE(ui_get_visible(mission_info_panel));
    EXPECT_FALSE(ui_get_visible(mission_load_button));
    // A line of -1 is refused with 0, as there is no mission to select.
    EXPECT_EQ(mission_list_select(-1), 0);
    // Hiding the screen drops the choice.
    click_line(0);
    ui_screen_show(combat_screen);
    EXPECT_EQ(ui_get_selected_line(mission_list_column), -1);
    EXPECT_FALSE(ui_get_visible(mission_load_button));
    EXPECT_EQ(txt(mission_info_text), "");
}

TEST_F(MissionSelectTest, AFilterNoMissionPassesGivesEmptyColumnsAndNoLoad) {
    // Every mission of the fixture is in zone 2, so zone 3 leaves nothing to list, and the click
    // below lands on an empty column.
    mission_filter_set_zone(3);
    ui_screen_show(missions_select_screen);
    EXPECT_EQ(txt(mission_number_column), "");
    EXPECT_EQ(txt(mission_list_column), "");
    EXPECT_EQ(txt(mission_ticks_column), "");
    click_line(0);
    EXPECT_FALSE(ui_get_visible(mission_info_panel));
    EXPECT_FALSE(ui_get_visible(mission_load_button));
}

TEST_F(MissionSelectTest, CampaignLevelButtonsSetThePilotsLevelAndTheList) {
    gameflow_set(FLOW_CAMPAIGN);
    mission_filter_campaign();
    mission_filter_set_level(3);
    ui_screen_show(missions_select_screen);
    EXPECT_EQ(txt(mission_list_column), "Level Three");
    // Buttons count from 0 and levels from 1, so index 6 is level 7.
    ui_object* seven = mission_level_buttons[6];
    EXPECT_TRUE(ui_get_visible(seven));
    // The click goes straight to the handler, so the test switches the button on itself
    // beforehand. The handler then has to change three things together: the level in the pilot's
    // log, the filter and the list.
    ui_set_on(seven, 1);
    event ev{EV_MOUSE_CLICK, 0, 0, 0, 0};
    seven->handler(seven, &ev);
    EXPECT_EQ(log_campaign_level(log), 7);
    EXPECT_EQ(mission_filter_level(), 7);
    EXPECT_EQ(txt(mission_list_column), "Level Seven");
}

TEST_F(MissionSelectTest, BackIsSwallowedOnceAfterTheOpenMissionChanged) {
    const struct {
        int32_t loaded, dirty, allowed;
    } cases[] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    // The hook returns 0, which holds Back up, just when a mission is both loaded and dirty. It
    // takes itself out whatever it returns, so each round installs it again.
    for (const auto& c : cases) {
        gameflow_set_back_hook(mission_back_hook);
        mission_loaded = c.loaded;
        mission_dirty = c.dirty;
        EXPECT_EQ(back_hook(), c.allowed) << c.loaded << c.dirty;
        EXPECT_EQ(back_hook, nullptr);
    }
}

}  // namespace

namespace {

// Player 2 of a cooperative link: the partner's mission line is selected here, spoken and
// shown; only player 2 of a two-player game follows.
TEST_F(MissionSelectTest, PlayerTwoFollowsTheRelayedMissionLine) {
    struct row {
        const char* what;
        int32_t networked, mode, player;
        bool follows;
    } rows[] = {
        {"cooperative player 2 over a cable", 1, 2, 2, true},
        {"cooperative player 1", 1, 2, 1, false},
        {"head-to-head player 2", 1, 1, 2, false},
        {"alone", 0, 0, 2, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        networked = c.networked;
        game_mode = c.mode;
        two_player_number = c.player;
        EXPECT_EQ(links_player_two(), c.follows ? 1 : 0);
    }
    networked = 1;
    game_mode = 2;
    two_player_number = 2;
    ui_screen_show(missions_select_screen);
    brief_speech_number = 0;
    const int32_t relayed[5] = {EV_SELECT, -1, 2, 0, 0};
    pairmenu_follow_choice(17, relayed);
    ASSERT_NE(mission_selected(), nullptr);
    EXPECT_EQ(mission_selected()->number, 5);
    EXPECT_EQ(ui_get_selected_line(mission_list_column), 2);
    EXPECT_EQ(brief_speech_number, 3);
    EXPECT_EQ(txt(mission_info_text), "Destroy the bridge.");
    // TearDown does not reset the link globals, so a later test would otherwise start as player 2
    // of a linked game.
    networked = game_mode = 0;
    two_player_number = 1;
}

}  // namespace

// The training toggles come up on for the training flights and off for the others, and the
// flight flies as they show: without crashes and with free weapons until a click turns one off.
TEST_F(MissionSelectTest, TheTrainingTogglesAsShownAreTheFlightsSettings) {
    const struct {
        int32_t flow;
        int32_t on;
    } flows[] = {{FLOW_TRAINING, 1}, {FLOW_SINGLE, 0}, {FLOW_TRAINING, 1}};
    for (const auto& f : flows) {
        // Both settings start as the opposite of what is expected, so the check passes only if
        // showing the screen writes them.
        training_no_crashes = training_free_weapons = 1 - f.on;
        gameflow_set(f.flow);
        ui_screen_show(missions_select_screen);
        EXPECT_EQ(ui_get_on(training_crashes_button), f.on) << f.flow;
        EXPECT_EQ(ui_get_on(training_weapons_button), f.on) << f.flow;
        EXPECT_EQ(training_no_crashes, f.on) << f.flow;
        EXPECT_EQ(training_free_weapons, f.on) << f.flow;
        // Another screen goes up between rounds, so the next flow is met by a fresh showing of the
        // missions screen.
        ui_screen_show(game_screen);
    }
    // A click turns "NO CRASH" off: crashes count again, the weapons stay free.
    ui_screen_show(missions_select_screen);
    // The last round was a training flight, so both settings are 1 here. The handler is called
    // directly, hence the toggle is put in its new position first.
    ui_set_on(training_crashes_button, 0);
    event ev{EV_SELECT, 0, 0, 0, 0};
    training_crashes_button->handler(training_crashes_button, &ev);
    EXPECT_EQ(training_no_crashes, 0);
    EXPECT_EQ(training_free_weapons, 1);
    training_no_crashes = training_free_weapons = 0;
}

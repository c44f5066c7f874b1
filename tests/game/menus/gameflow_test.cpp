/*
 * Drives the menu screens through their buttons and checks the game flow, war zone and visible
 * screen that result. Screens, buttons and the current flow are globals shared with the menu code,
 * so each step sets the state it depends on before it presses a button. The same map button leads
 * to different screens depending on the flow, and an unsuitable flow is fatal. Going back depends
 * on which screen was shown before, and a hook can refuse it.
 */
#include "game/menus/gameflow.h"

#include "game/menus/campaign.h"
#include "game/menus/frontend.h"
#include "game/menus/help/help.h"
#include "game/menus/logs.h"
#include "game/menus/maps.h"
#include "game/menus/menus_fixture.h"
#include "game/menus/missions.h"
#include "game/menus/netscreens.h"
#include "game/menus/prefscrn.h"
#include "game/menus/recog.h"
#include "support/expect_fatal.h"

namespace {

// Every screen under the root in the order it was built, each hidden and filling the root; the
// Missions Select screen comes up behind the Situation screen when its training toggles are made.
TEST_F(MenusTest, TheTreeHoldsEveryScreenInBuildingOrderHiddenAndFillingTheRoot) {
    std::vector<std::string> names;
    // The child list runs from the screen built last to the one built first. Inserting each name
    // at the front reverses it, so the result reads in building order.
    for (ui_object* c = ui_root->first_child; c; c = c->next) names.insert(names.begin(), c->name);
    const std::vector<std::string> want = {"Exit Screen",
                                           "Main Screen",
                                           "Quick Start Screen",
                                           "TV Scores Screen",
                                           "Top Ten Screen",
                                           "Game Screen",
                                           "Combat Screen",
                                           "Map Screen",
                                           "Situation Screen",
                                           "Missions Select Screen",
                                           "Vehicle Recognition Screen",
                                           "Preferences Screen",
                                           "Visual Preferences Screen",
                                           "Sound Preferences Screen",
                                           "Log Screen",
                                           "Help Screen",
                                           "Promo Screen",
                                           "Medal 1 Screen",
                                           "Medal 2 Screen",
                                           "Medal 3 Screen",
                                           "DeathMatch Screen",
                                           "blank_screen",
                                           "Two Player Screen"};
    EXPECT_EQ(names, want);
    for (ui_object* c = ui_root->first_child; c; c = c->next) {
        EXPECT_FALSE(ui_get_visible(c)) << c->name;
        // The skip comes after the visibility check, so the help screen must still be hidden; only
        // its bounds are exempt.
        if (std::string(c->name) == "Help Screen") continue;  // its own 800 x 600
        EXPECT_EQ(c->x1, ui_root->x1) << c->name;
        EXPECT_EQ(c->y1, ui_root->y1) << c->name;
        EXPECT_EQ(c->x2, ui_root->x2) << c->name;
        EXPECT_EQ(c->y2, ui_root->y2) << c->name;
    }
    // Overlapping bottom-bar places: the later button is in front.
    ui_screen_show(main_screen);
    ui_flush_layout();
    EXPECT_STREQ(ui_object_at(109, 460)->name, "Small Prefs Button");
    EXPECT_STREQ(ui_object_at(530, 460)->name, "Small Quit Button");
}

TEST_F(MenusTest, ButtonsMoveTheGameFlowAndShowTheirScreens) {
    // One button press: the state before it and what must hold after it. The flow decides where a
    // map leads: Korea under FLOW_SINGLE opens the Missions Select screen with an "m_" picture,
    // while Cyprus under FLOW_CAMPAIGN opens the Situation screen with a "c_" one.
    struct row {
        const char* screen;  // the screen the button is on
        const char* button;
        int32_t flow_before;
        int32_t flow_after;
        int zone_after;  // 0: unchanged
        ui_object** shows;
        const char* picture;  // the shown screen's background, or null
    } rows[] = {
        {"Main Screen", "Quick Button", FLOW_NONE, FLOW_NONE, 0, &quickstart_screen, nullptr},
        {"Main Screen", "Combat Button", FLOW_SINGLE, FLOW_NONE, 0, &combat_screen, nullptr},
        {"Combat Screen", "Single Missions Button", FLOW_NONE, FLOW_SINGLE, 0, &game_screen,
         nullptr},
        {"Combat Screen", "Campaign Button", FLOW_NONE, FLOW_CAMPAIGN, 0, &game_screen, nullptr},
        {"Game Screen", "Korea Map", FLOW_SINGLE, FLOW_SINGLE, 2, &missions_select_screen,
         "menuscrn\\m_ko_off.lbm"},
        {"Game Screen", "Europe Map", FLOW_SINGLE, FLOW_SINGLE, 1, &missions_select_screen,
         "menuscrn\\m_is_off.lbm"},
        {"Game Screen", "Cyprus Map", FLOW_CAMPAIGN, FLOW_CAMPAIGN, 3, &situation_screen,
         "menuscrn\\c_cyp_of.lbm"},
        {"Main Screen", "Training Button", FLOW_NONE, FLOW_TRAINING, 4, &missions_select_screen,
         "menuscrn\\training.lbm"},
        {"Combat Screen", "Network Button", FLOW_NONE, FLOW_DEATHMATCH, 0, &deathmatch_screen, nullptr},
        {"Combat Screen", "Two player Button", FLOW_NONE, FLOW_NONE, 0, &two_player_screen,
         nullptr},
        {"Main Screen", "Small Quit Button", FLOW_NONE, FLOW_NONE, 0, &exit_screen, nullptr},
        {"Quick Start Screen", "Small Log Button", FLOW_NONE, FLOW_NONE, 0, &log_screen, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.screen) + " / " + r.button);
        ui_object* on = find(ui_root, r.screen);
        ui_screen_show(on);
        if (on == combat_screen) gameflow_set(FLOW_NONE);
        // Has to follow ui_screen_show, because showing the Combat screen resets the flow to none
        // and would wipe out the row's starting value.
        gameflow_set(r.flow_before);
        // Read just before the press, since earlier rows have moved the zone. After the Cyprus row
        // it is 3, and the Training row takes it to 4; rows with zone_after 0 must keep the value
        // read here.
        int zone = current_war_zone();
        select(find(on, r.button));
        EXPECT_EQ(gameflow_get(), r.flow_after);
        EXPECT_EQ(current_war_zone(), r.zone_after ? r.zone_after : zone);
        EXPECT_EQ(shown(), *r.shows);
        if (r.picture) {
            EXPECT_STREQ((*r.shows)->picture_file, r.picture);
        }
    }
    // The Combat screen, whenever shown, leaves the flow at none.
    gameflow_set(FLOW_SINGLE);
    ui_screen_show(combat_screen);
    EXPECT_EQ(gameflow_get(), FLOW_NONE);
}

TEST_F(MenusTest, BackReturnsToTheScreenShownBefore) {
    for (ui_object* s :
         {quickstart_screen, combat_screen, game_screen, log_screen, situation_screen}) {
        SCOPED_TRACE(s->name);
        // Drops the screens left over from the previous pass, so that main_screen is the one
        // directly before s.
        ui_screen_count = 0;
        ui_screen_show(main_screen);
        ui_screen_show(s);
        select(find(s, "Small Back Button"));
        EXPECT_EQ(shown(), main_screen);
    }
    // A hook that refuses keeps the screen.
    ui_screen_show(combat_screen);
    // Returning 0 refuses the move. The hook is global and stays in force until it is set to null
    // below, which the Exit screen's step needs in order to go back.
    gameflow_set_back_hook([] { return int32_t{0}; });
    select(find(combat_screen, "Small Back Button"));
    EXPECT_EQ(shown(), combat_screen);
    gameflow_set_back_hook(nullptr);
    // The Exit screen's "Don't Quit Game" goes back too.
    ui_screen_show(exit_screen);
    // Ends on the Combat screen only because the refused Back above left it showing.
    select(find(exit_screen, "Don't Quit Game"));
    EXPECT_EQ(shown(), combat_screen);
}

TEST_F(MenusTest, AWarZoneUnderAnUnexpectedFlowIsFatal) {
    // These are the flows a map button does not accept; FLOW_SINGLE and FLOW_CAMPAIGN are the two
    // it handles in the table of button presses. The message must carry the flow's number, so a
    // report tells which state led there.
    for (int32_t flow : {FLOW_NONE, FLOW_TRAINING, FLOW_DEATHMATCH}) {
        gameflow_set(flow);
        std::string text = fatal_text_of([] { select(find(game_screen, "Korea Map")); });
        EXPECT_NE(text.find("Unknown GameFlow on Map Selection (" + std::to_string(flow) + ")"),
                  std::string::npos)
            << text;
    }
}

TEST_F(MenusTest, TheQuickStartKindFollowsTheRadioButtons) {
    event click{EV_MOUSE_CLICK, 0, 0, 0, 0};
    // Both buttons are set explicitly so the result does not depend on their initial state. The
    // handler is then called directly with a click: ground combat gives kind 2, air combat gives
    // 1.
    ui_set_on(gnd_combat_button, 1);
    ui_set_on(air_combat_button, 0);
    gnd_combat_button->handler(gnd_combat_button, &click);
    EXPECT_EQ(quickstart_kind, 2);
    ui_set_on(air_combat_button, 1);
    air_combat_button->handler(air_combat_button, &click);
    EXPECT_EQ(quickstart_kind, 1);
    ui_set_on(invincible_button, 1);
    // The flag takes the on state set just before, so pressing with the button on gives 1 and with
    // it off gives 0.
    select(invincible_button);
    EXPECT_EQ(quickstart_invincible, 1);
    ui_set_on(invincible_button, 0);
    select(invincible_button);
    EXPECT_EQ(quickstart_invincible, 0);
}

}  // namespace

// The Missions Select screen: the missions that pass the filter with their result marks, the
// chosen mission's description, the campaign level buttons and "Load Mission".
#include "game/menus/missions.h"

#include <cstdio>
#include <string>

#include "game/menus/brief.h"
#include "game/menus/fonts.h"
#include "game/menus/gameflow.h"
#include "game/menus/maps.h"
#include "game/menus/netscreens.h"
#include "game/netplay/netplay.h"
#include "game/menus/objects.h"
#include "game/mission/logbook.h"
#include "library/graphics/display.h"
#include "library/graphics/font.h"
#include "library/graphics/mouse.h"
#include "game/menus/debrief.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Shows the missions as three text columns that share their row numbers, and loads the one chosen.
// mission_list_compile sorts the missions and writes the columns; a click becomes a row number,
// which mission_on_line turns back into a mission by walking the same chain. mission_list_select
// then shows the description, and the load button passes the mission to mission_load_selected,
// which ends by showing the map. In a linked game the first player's choices are relayed, and the
// second player's list follows them.
ui_object* missions_select_screen = nullptr;
ui_object* mission_info_panel = nullptr;
ui_object* mission_info_text = nullptr;
ui_object* mission_remote_message = nullptr;
ui_object* mission_level_buttons[10] = {};
ui_object* mission_number_column = nullptr;
ui_object* mission_list_column = nullptr;
ui_object* mission_ticks_column = nullptr;
ui_object* mission_load_button = nullptr;

namespace {
// Undoes what a choice turns on: the highlight, the description and the load button.
void clear_choice() {
    ui_set_selected_line(mission_list_column, -1);
    missions_info_panel_show(0);
    ui_set_visible(mission_load_button, 0);
}

// The mission standing on a line of the list, null past either end.
mission* mission_on_line(int32_t line) {
    // Counts along the chain in the order the titles were written, so a row finds its mission as
    // long as the chain hasn't been sorted since.
    if (line < 0) return nullptr;
    int32_t n = 0;
    for (mission* m = mission_first(); m; m = mission_next(m), n++)
        if (n == line) return m;
    return nullptr;
}

void select_display(ui_object*, event* ev) {
    if (ev->type != EV_DISPLAY) return;
    // Runs both when the screen appears and when it goes, so no earlier choice is left standing;
    // the list is compiled only on appearing.
    clear_choice();
    if (!ev->a) return;
    mission_list_compile();
    // 1 in the training flow and 0 in others. The toggles and the flags below take the same value,
    // so the buttons agree with what will be flown.
    int32_t training = game_flow == FLOW_TRAINING;
    if (training_crashes_button) ui_set_on(training_crashes_button, training);
    if (training_weapons_button) ui_set_on(training_weapons_button, training);
    // The flights fly as the toggles show, until the player clicks them.
    crashes_off = training_no_crashes = training;
    training_free_weapons = training;
}

// The line's mission is the one briefed: its speech number, and the spoken description.
void speak_line(int32_t line) {
    // Speech numbers start at 1, rows at 0. It is set before the call that asks which kind of
    // speech to play.
    brief_speech_number = line + 1;
    if (int32_t kind = brief_mission_speech_kind()) brief_speech_play(kind);
}

void list_click(ui_object* o, event* ev) {
    // The second player's list follows the first player's choices, relayed.
    if (links_player_two()) {
        // Here ev->c is read as a row number; for a mouse press further down, the same field is a
        // vertical position.
        int32_t line = ev->c;
        ui_set_selected_line(o, line < 0 ? -1 : line);
        if (mission_list_select(line)) speak_line(line);
    }
    if (!ui_left_press(ev)) return;
    int32_t height = front_list_font.height_m1 + 1;
    // Rows above the pointer plus those scrolled away: 16-pixel rows, y 40 and first_line 5 give
    // row 7.
    int32_t line = ui_local_y(o, ev->c) / height + o->first_line;
    // Clicking the row already chosen does nothing, so its speech doesn't start over.
    if (line == ui_get_selected_line(o)) return;
    // Hidden first and shown again only if the row holds a mission; a click below the last title
    // leaves it hidden.
    ui_set_visible(mission_load_button, 0);
    ui_set_selected_line(o, line);
    if (mission_list_select(line)) {
        speak_line(line);
        ui_set_visible(mission_load_button, 1);
    }
}

void load_click(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    links_relay_event(16, ev);
    // With no row chosen the line is -1, which gives null, and nothing is loaded.
    mission* m = mission_on_line(ui_get_selected_line(mission_list_column));
    if (m) mission_load_selected(m);
}


void level_click(ui_object* o, event* ev) {
    // Acts only for a button that is on after the click.
    if (ev->type != EV_MOUSE_CLICK || !ui_get_on(o)) return;
    int32_t level = ui_get_user_value(o);
    // The level is stored in the current log when there is one; the filter is set either way,
    // before the list is compiled again.
    if (log_current) log_set_campaign_level(log_current, level);
    mission_filter_set_level(level);
    mission_list_compile();
}

ui_object* column(const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Columns ignore the mouse as created here; the mission list is made pickable afterwards.
    return ui_object_create(UI_TEXT, missions_select_screen, name,
                            {{A_RECT, {x1, y1, x2, y2}},
                             {A_FONT, {&front_list_font}},
                             {A_TEXT_OPTION, {1}},
                             {A_SELECTED_LINE, {-1}},
                             {A_PICKABLE, {0}}});
}
}  // namespace

const char* mission_result_mark(int32_t state) {
    static const char marks[5][2] = {".", "-", "\x03", "\x02", "\x01"};
    // A state outside 0 to 4 gets the same dot as state 0.
    return state >= 0 && state < 5 ? marks[state] : marks[0];
}

// The columns line up because a mission adds one row to all three, even when it has no title.
void mission_list_compile() {
    for (ui_object* c : {mission_number_column, mission_list_column, mission_ticks_column})
        ui_set_selected_line(c, -1);
    ui_set_text(mission_number_column, "");
    ui_set_text(mission_ticks_column, "");
    // Stands in the list until the finished titles replace it at the end.
    ui_set_text(mission_list_column, "Compiling Mission List ...\n");
    for (ui_object* b : mission_level_buttons) ui_set_visible(b, game_flow == FLOW_CAMPAIGN);
    // Has to precede the walk below, so that the rows follow the sorted order mission_on_line will
    // count in.
    mission_list_sort();
    std::string numbers, titles, ticks;
    int32_t lines = 0;
    for (mission* m = mission_first(); m; m = mission_next(m), lines++) {
        // The break goes before a row rather than after it, so the text doesn't end in an empty
        // line.
        if (lines) {
            numbers += '\n';
            titles += '\n';
            ticks += '\n';
        }
        char number[16];
        std::snprintf(number, sizeof number, "%3d", m->number);
        numbers += number;
        if (m->title) titles += m->title;
        // Without a current log, missions show the mark of state 0.
        ticks += mission_result_mark(log_current ? log_mission_state(log_current, m->number) : 0);
    }
    ui_set_text(mission_number_column, numbers.c_str());
    ui_set_text(mission_list_column, titles.c_str());
    ui_set_text(mission_ticks_column, ticks.c_str());
}

// Returns 1 if the row holds a mission and 0 if not, which list_click uses to decide on speech and
// the load button.
int32_t mission_list_select(int32_t line) {
    // The second player doesn't relay, since its choices themselves arrive by relay.
    if (!links_player_two()) {
        int32_t choice[5] = {EV_SELECT, 0, line, 0, 0};
        links_relay_menu_choice(17, choice);
    }
    mission* m = mission_on_line(line);
    // Also called with null, so that a click on an empty row drops the earlier selection.
    mission_set_selected(m);
    if (!m) {
        missions_info_panel_show(0);
        return 0;
    }
    ui_set_visible(mission_info_panel, 1);
    ui_set_text(mission_info_text, m->description ? m->description : "");
    // Starts the new description at its top, even if the last one had been scrolled.
    ui_set_attr(mission_info_text, {{A_FIRST_LINE, {0}}});
    return 1;
}

// Works once: it removes itself, then returns 0 if a loaded mission has been changed and 1
// otherwise. mission_load_selected installs it again on the next load.
int32_t mission_back_hook() {
    gameflow_set_back_hook(nullptr);
    return mission_loaded && mission_dirty ? 0 : 1;
}

// The mission must not be null, as its fields are read straight away. Redisplay goes off here and
// comes back on in missions_show_map, which also restores the arrow pointer, so the two form a
// pair.
void mission_load_selected(mission* m) {
    mouse_set_pointer(mouse_images[MOUSE_WAIT]);
    ui_redisplay_off();
    mission_set_selected(m);
    debrief_set_outcome_texts(m->failure, m->success, m->outstanding);
    mission_loaded = 1;
    mission_dirty = 0;
    mission_load(m);
    gameflow_set_back_hook(mission_back_hook);
    map_waypoint_bounds();
    ui_yield_if_due();
    planner_texts_set(m->title, m->description);
    ui_yield_if_due();
    brief_run(m->briefing);
    ui_yield_if_due();
    missions_show_map();
}

void missions_select_create() {
    missions_select_screen =
        menus_screen("Missions Select Screen", "menuscrn\\cyprus.lbm", select_display);
    mission_info_panel = ui_object_create(UI_AREA, missions_select_screen,
                                          "Mission Select Screen Background",
                                          {{A_RECT, {330, 70, 625, 370}},
                                           {A_TRANSPARENT, {1}},
                                           {A_VISIBLE, {0}}});
    mission_info_text = ui_object_create(UI_TEXT, mission_info_panel, "Missions Info Text",
                                         {{A_POS, {8, 8}},
                                          {A_SIZE, {283, 284}},
                                          {A_FONT, {&front_list_font}},
                                          {A_WRAP, {1}},
                                          {A_FIRST_LINE, {0}},
                                          {A_TEXT_OPTION, {1}},
                                          {A_PICKABLE, {0}}});
    // At the top right, as wide as its text in the list font.
    int32_t w = display_width > 0 ? display_width : 640;
    mission_remote_message = ui_object_create(UI_TOGGLE, missions_select_screen, "Remote Controlled message",
                                              {{A_RECT, {w - 180, 0, w - 1, 20}},
                                               {A_TEXT, {"Remote Controlled"}},
                                               {A_FONT, {&front_list_font}},
                                               {A_PICKABLE, {0}},
                                               {A_VISIBLE, {0}}});
    for (int32_t i = 0; i < 10; i++) {
        // Four bytes hold "10" and its terminator, the longest label here.
        char label[4];
        std::snprintf(label, sizeof label, "%d", i + 1);
        // The user value is the level itself, 1 to 10, as level_click reads it. Level 1 starts
        // switched on, and the buttons stay hidden until mission_list_compile finds the campaign
        // flow.
        mission_level_buttons[i] =
            ui_object_create(UI_RADIO, missions_select_screen, "Mission Level",
                             {{A_RECT, {170 + 18 * i, 2, 186 + 18 * i, 20}},
                              {A_TEXT, {label}},
                              {A_FONT, {&front_menu_font}},
                              {A_USER_VALUE, {i + 1}},
                              {A_ON, {i == 0}},
                              {A_VISIBLE, {0}},
                              {A_MASK_ONLY, {EV_MOUSE_CLICK}},
                              {A_HANDLER, {level_click}}});
    }
    int32_t h = display_height > 0 ? display_height : 480;
    mission_number_column = column("Mission Number", 0, 34, 20, h - 32);
    // Still filled by mission_list_compile, though it isn't shown.
    ui_set_visible(mission_number_column, 0);
    mission_list_column = column("Mission List", 18, 78, 297, 407);
    ui_set_attr(mission_list_column, {{A_PICKABLE, {1}},
                                      {A_OPTION4, {1}},
                                      {A_MASK_ONLY, {EV_MOUSE_CLICK}},
                                      {A_HANDLER, {list_click}}});
    mission_ticks_column = column("Mission Ticks", 292, 70, 305, 415);
    mission_load_button = menus_button(missions_select_screen, "Load Mission", 528, 395, 639, 426,
                                       "menuscrn\\mp_commi.bbm", load_click);
    // list_click shows it once a mission is chosen.
    ui_set_visible(mission_load_button, 0);
    menus_bottom_bar(missions_select_screen, "mp_");
}

void missions_show_map() {
    ui_fade_out();
    ui_screen_show_no_fade(map_screen);
    // Until the display thread has drawn it (bounded; no wait without threads).
    if (thread_current() >= 0)
        for (int32_t i = 0; i < 40 && ui_area_head; i++) thread_sleep(50);
    // Redisplay returns while the screen is still faded out, and the yield comes before the fade
    // in.
    ui_redisplay_on();
    ui_yield();
    ui_fade_in();
    mouse_set_pointer(mouse_images[MOUSE_ARROW]);
}

void missions_info_panel_show(int32_t on) {
    // Does nothing before the screen has been created. Hiding the panel also empties its text, so
    // an old description can't reappear with it.
    if (!mission_info_panel) return;
    ui_set_visible(mission_info_panel, on);
    if (!on) ui_set_text(mission_info_text, "");
}

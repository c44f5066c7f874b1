// The debriefing on the Map Screen, the log question and the award screens.
#include "game/menus/debrief.h"

#include <string>

#include "game/core/state.h"
#include "game/menus/frontend.h"
#include "game/mission/logbook.h"
#include "game/menus/brief.h"
#include "game/menus/fonts.h"
#include "game/menus/gameflow.h"
#include "game/menus/maps.h"
#include "game/menus/missions.h"
#include "library/ui/ui.h"

ui_object* debrief_question_box = nullptr;
ui_object* debrief_yes_button = nullptr;
ui_object* debrief_no_button = nullptr;
ui_object* debrief_retry_button = nullptr;

namespace {

bool selected(const event* ev) {
    return ev->type == EV_SELECT;
}

// Leaving the debriefing: the map's own Exit button back, the screen left.
void leave_map() {
    brief_stream_poll();
    ui_set_visible(map_exit_button, 1);
    ui_set_visible(map_debrief_exit_button, 0);
    debrief_question_box_show(0);
    ui_screen_back();
}

void yes_clicked(ui_object*, event* ev) {
    if (selected(ev)) debrief_yes();
}
void no_clicked(ui_object*, event* ev) {
    if (selected(ev)) debrief_no();
}
void retry_clicked(ui_object*, event* ev) {
    if (selected(ev)) debrief_retry();
}

ui_object* answer(const char* name, const char* label, int32_t x, int32_t y, ui_handler_fn fn) {
    return ui_object_create(UI_PUSH_BUTTON, debrief_question_box, name,
                            {{A_POS, {x, y}},
                             {A_SIZE, {50, 18}},
                             {A_TEXT, {label}},
                             {A_FONT, {&front_menu_font}},
                             {A_POPUP, {0}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {fn}}});
}

int32_t layout_hook() {
    return debrief_layout_buttons();
}

}  // namespace

void debrief_build_question_box(ui_object* map) {
    debrief_question_box = ui_object_create(UI_WINDOW, map, "Debrief Log Do Not Log Box",
                                            {{A_POS, {170, 140}},
                                             {A_SIZE, {240, 100}},
                                             {A_VISIBLE, {0}}});
    ui_object* q = ui_object_create(UI_TEXT, debrief_question_box, "Debrief Log Question",
                                    {{A_POS, {10, 20}},
                                     {A_SIZE, {220, 20}},
                                     {A_FONT, {&front_list_font}},
                                     {A_TEXT_OPTION, {1}},
                                     {A_PICKABLE, {0}}});
    ui_set_text(q, "Do you wish to log this mission?");
    debrief_yes_button = answer("Yeap", "Yes", 30, 50, yes_clicked);
    debrief_no_button = answer("No", "No", 120, 50, no_clicked);
    debrief_retry_button = answer("Retry", "Retry", 75, 75, retry_clicked);
}

void debrief_question_box_show(int32_t on) {
    if (debrief_question_box) ui_set_visible(debrief_question_box, on);
}

void debrief_init() {}

namespace {
std::string outcome_texts[3];  // failure, success, outstanding
}  // namespace

void debrief_set_outcome_texts(const char* failure, const char* success, const char* outstanding) {
    const char* texts[3] = {failure, success, outstanding};
    for (int i = 0; i < 3; i++) outcome_texts[i] = texts[i] ? texts[i] : "";
}

void debrief_run() {
    if (brief_title_button) ui_set_text(brief_title_button, "Debrief");
    map_tool_boxes_hide();
    debrief_question_box_show(0);
    map_waypoint_bounds();
    // No second flight and no track walking before the question is answered.
    if (brief_takeoff_button) ui_set_visible(brief_takeoff_button, 0);
    for (ui_object* b : brief_nav_buttons)
        if (b) ui_set_visible(b, 0);
    if (subtitles_box) ui_set_visible(subtitles_box, 1);
    brief_subtitles_size(210);
    map_tool_box_show(game_mode == 0 && mission_planner_option);
    ui_set_visible(map_exit_button, 0);
    ui_set_visible(map_debrief_exit_button, 1);
    gameflow_set_back_hook(layout_hook);
    map_tool_reset();
}

int32_t debrief_layout_buttons() {
    if (game_flow == FLOW_CAMPAIGN) {
        debrief_question_box_show(0);
        debrief_yes();
        return 1;
    }
    debrief_question_box_show(1);
    ui_set_visible(debrief_retry_button, game_mode == 0);
    return 1;
}

void debrief_yes() {
    leave_map();
    log_update_career(log_current);
    mission_list_compile();
    dbrecord_restore_destroyed();
    gameflow_set_back_hook(nullptr);
}

void debrief_no() {
    leave_map();
    dbrecord_restore_destroyed();
    gameflow_set_back_hook(nullptr);
}

void debrief_retry() {
    debrief_no();
    if (mission* m = mission_selected()) mission_load_selected(m);
}

void debrief_award_clicked(ui_object*, event* ev) {
    if (selected(ev)) ui_screen_back();
}

void debrief_promotion_exit(ui_object* o, event* ev) {
    debrief_award_clicked(o, ev);
}

// Stand-in until the planner is built: the Map Screen, black, with the briefing's and the
// debriefing's objects and the two Exit buttons; the planner's tools do nothing yet.
#include "game/menus/maps.h"

#include "game/menus/brief.h"
#include "game/menus/debrief.h"
#include "game/menus/fonts.h"
#include "game/menus/netscreens.h"
#include "game/menus/objects.h"
#include "game/mission/stores.h"
#include "game/weapons/weapons.h"
#include "library/config/prefs.h"
#include "library/graphics/display.h"

ui_object* map_screen = nullptr;
ui_object* map_exit_button = nullptr;
ui_object* map_debrief_exit_button = nullptr;

namespace {

void map_exit(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    brief_speech_stop();
    ui_screen_back();
}

void debrief_exit(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    if (game_mode == 0) {
        debrief_layout_buttons();
        return;
    }
    brief_speech_stop();
    modemprf_show();
    ui_set_visible(map_exit_button, 1);
    ui_set_visible(map_debrief_exit_button, 0);
}

ui_object* exit_button(const char* name, int32_t w, int32_t h, ui_handler_fn fn) {
    return ui_object_create(UI_PUSH_BUTTON, map_screen, name,
                            {{A_RECT, {w - 55, h - 15, w - 1, h - 1}},
                             {A_TEXT, {"Exit"}},
                             {A_FONT, {&front_menu_font}},
                             {A_POPUP, {0}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {fn}}});
}

}  // namespace

void mapscrn_create() {
    map_screen = menus_screen("Map Screen", "");
    weapons_loadout = payload_apply_loadout;
    brief_build_controls(map_screen);
    debrief_build_question_box(map_screen);
    int32_t w = display_width > 0 ? display_width : 640,
            h = display_height > 0 ? display_height : 480;
    map_exit_button = exit_button("Map exit button", w, h, map_exit);
    map_debrief_exit_button = exit_button("Debrief exit button", w, h, debrief_exit);
    ui_set_visible(map_debrief_exit_button, 0);
}

void mapkey_set_sides(int32_t on) {
    prefs_set_int("Sides", on);
}

void map_tool_reset() {}
void map_tool_boxes_hide() {}
void map_tool_box_show(int32_t) {}
void map_waypoint_bounds() {}

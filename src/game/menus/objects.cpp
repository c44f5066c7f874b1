// The front-end screens and their build order.
#include "game/menus/objects.h"

#include <cstdio>
#include <cstring>

#include "game/menus/debrief.h"
#include "game/menus/fonts.h"
#include "game/menus/gameflow.h"
#include "game/menus/help/help.h"
#include "game/menus/logs.h"
#include "game/menus/maps.h"
#include "game/menus/missions.h"
#include "game/menus/modemprf/pairmenu.h"
#include "game/menus/netscreens.h"
#include "game/menus/prefscrn.h"
#include "game/menus/recog.h"
#include "game/menus/topten.h"
#include "library/graphics/display.h"

// Builds the front-end screens as a tree of UI objects and keeps global pointers to those that
// other code must reach. menus_create_all is the entry: it loads the font, makes root_object, then
// runs the create functions in a fixed order, some defined here and some in other modules. Those
// defined here start from a hidden picture made by menus_screen and hang controls on it, mainly
// through menus_button and menus_bottom_bar. From then on control arrives through the handlers
// bound to the objects. menus_bar_handler and menus_restyle can alter a finished screen; they find
// buttons by name, so renaming a button breaks them silently.
ui_object* root_object = nullptr;
ui_object* exit_screen = nullptr;
ui_object* quickstart_screen = nullptr;
ui_object* tv_scores_screen = nullptr;
ui_object* topten_screen = nullptr;
ui_object* game_screen = nullptr;
ui_object* combat_screen = nullptr;
ui_object* situation_screen = nullptr;
ui_object* situation_text = nullptr;
ui_object* blank_screen = nullptr;
ui_object* promo_screen = nullptr;
ui_object* medal_screens[3] = {};
// The same object as war_zone_buttons[0]; game_screen_create sets both in its first loop step.
ui_object* europe_map_button = nullptr;
ui_object* war_zone_buttons[3] = {};
ui_object* quit_game_box = nullptr;
ui_object* air_combat_button = nullptr;
ui_object* gnd_combat_button = nullptr;
ui_object* invincible_button = nullptr;
ui_object* remote_controlled_message = nullptr;
ui_object* training_crashes_button = nullptr;
ui_object* training_weapons_button = nullptr;

namespace {

// What a bar button carries whatever its place: the name that find_child looks for, the middle
// part of its picture's file name and its default action.
struct bar_place {
    const char* name;
    int32_t x1, x2;
    const char* file;
    ui_handler_fn handler;
};
// Indexed directly with the BAR_* values, so the rows must stay in the order of that enum; a row
// put in the middle without its enum value would shift the later buttons to wrong actions.
const bar_place bar_kinds[8] = {
    {"Small Help Button", 0, 0, "help", gameflow_small_help},
    {"Small Prefs Button", 0, 0, "prefs", gameflow_small_prefs},
    {"Small Log Button", 0, 0, "logs", gameflow_small_log},
    {"Small Recog Button", 0, 0, "recog", gameflow_small_recog},
    {"Small Back Button", 0, 0, "back", menu_back},
    {"Small Quit Button", 0, 0, "quit", gameflow_small_quit},
    {"Small Main Button", 0, 0, "main", gameflow_small_main},
    {"Small Anims Button", 0, 0, "anim", gameflow_small_anims},
};
// Left and right edges of the six places, both included. Each place is 112 pixels wide, and
// neighbours share a few columns: the first ends at 111 while the second starts at 106.
const int32_t bar_x[6][2] = {{0, 111}, {106, 217}, {212, 323}, {320, 431}, {425, 536}, {526, 637}};
const int standard_bar[6] = {BAR_HELP, BAR_PREFS, BAR_LOG, BAR_RECOG, BAR_BACK, BAR_QUIT};

// The prefix chooses the screen's own artwork: "wz_" and "help" give menuscrn\wz_help.bbm. A
// result longer than the buffer is cut short, so prefixes must stay small enough for the callers'
// 40 bytes.
void picture_name(char* out, size_t size, const char* prefix, const char* what) {
    snprintf(out, size, "menuscrn\\%s%s.bbm", prefix, what);
}

// Looks at direct children only, not deeper, and returns the first whose name matches exactly,
// case included. With duplicate names the later ones can't be reached this way.
ui_object* find_child(ui_object* parent, const char* name) {
    for (ui_object* c = parent->first_child; c; c = c->next)
        if (strcmp(c->name, name) == 0) return c;
    return nullptr;
}

void exit_screen_create() {
    exit_screen = menus_screen("Exit Screen", "menuscrn\\exit_off.lbm");
    quit_game_box = menus_button(exit_screen, "Quit Game", 525, 445, 636, 476,
                                 "menuscrn\\ex_quit.bbm", gameflow_quit_game);
    // menus_button makes its buttons transparent; both buttons of this screen switch that off
    // again afterwards.
    ui_set_attr(quit_game_box, {{A_TRANSPARENT, {0}}});
    ui_object* stay = menus_button(exit_screen, "Don't Quit Game", 420, 445, 531, 476,
                                   "menuscrn\\ex_back.bbm", menu_back);
    ui_set_attr(stay, {{A_TRANSPARENT, {0}}});
}

void main_screen_create() {
    main_screen = menus_screen("Main Screen", "menuscrn\\main_off.lbm", gameflow_main_display);
    menus_button(main_screen, "Quick Button", 400, 37, 639, 108, "menuscrn\\mn_qstrt.bbm",
                 gameflow_quick_button);
    menus_button(main_screen, "Combat Button", 400, 180, 639, 251, "menuscrn\\mn_comba.bbm",
                 gameflow_combat_button);
    menus_button(main_screen, "Training Button", 400, 323, 639, 394, "menuscrn\\mn_train.bbm",
                 gameflow_training);
    // The fifth place holds Anims here instead of Back. The bar must be built before the Log
    // button's picture is replaced below, because the shared table first gives it mn_logs.bbm.
    const int kinds[6] = {BAR_HELP, BAR_PREFS, BAR_LOG, BAR_RECOG, BAR_ANIMS, BAR_QUIT};
    menus_bottom_bar(main_screen, "mn_", kinds);
    // The Main screen's pictures say "log", not "logs".
    ui_set_picture(find_child(main_screen, "Small Log Button"), "menuscrn\\mn_log.bbm");
}

void quickstart_screen_create() {
    quickstart_screen = menus_screen("Quick Start Screen", "menuscrn\\qs_off.lbm", topten_display);
    // Top edges of the three zone buttons. Each button reaches 71 pixels further down, so the
    // first covers rows 36 to 107.
    const int32_t tops[3] = {36, 132, 229};
    for (int z = 0; z < 3; z++) {
        char name[32], file[32];
        snprintf(name, sizeof name, "Quick Start Warzone %d", z + 1);
        snprintf(file, sizeof file, "menuscrn\\qs_wz%d.bbm", z + 1);
        // The user value is the zone number counted from 1, which lets one handler serve the three
        // buttons.
        menus_button(quickstart_screen, name, 400, tops[z], 639, tops[z] + 71, file,
                     gameflow_quickstart_zone, z + 1);
    }
    // Groups the two radio buttons under one parent that can't be picked itself. Child positions
    // count from the parent's corner, so the second button's 115 lies at 365 + 115 = 480 on the
    // screen.
    ui_object* kind =
        ui_object_create(UI_AREA, quickstart_screen, "Quickstart game type area",
                         {{A_RECT, {365, 370, 591, 401}}, {A_PICKABLE, {0}}, {A_TRANSPARENT, {1}}});
    air_combat_button = ui_object_create(UI_RADIO, kind, "Air combat button",
                                         {{A_RECT, {0, 0, 111, 31}},
                                          {A_TRANSPARENT, {1}},
                                          {A_PICTURE, {"menuscrn\\qs_airco.bbm"}},
                                          {A_ON, {1}},
                                          {A_MASK_ONLY, {EV_MOUSE_CLICK}},
                                          {A_HANDLER, {gameflow_quickstart_kind}}});
    gnd_combat_button = ui_object_create(UI_RADIO, kind, "Gnd combat button",
                                         {{A_RECT, {115, 0, 226, 31}},
                                          {A_TRANSPARENT, {1}},
                                          {A_PICTURE, {"menuscrn\\qs_groun.bbm"}},
                                          {A_ON, {0}},
                                          {A_MASK_ONLY, {EV_MOUSE_CLICK}},
                                          {A_HANDLER, {gameflow_quickstart_kind}}});
    // Must agree with the A_ON values above, where the air combat button starts lit; otherwise the
    // screen would show one kind while the variable holds another.
    quickstart_kind = 1;
    topten_create(quickstart_screen);
    invincible_button = ui_object_create(UI_TOGGLE, quickstart_screen, "Invincible button on",
                                         {{A_RECT, {425, 330, 536, 361}},
                                          {A_TRANSPARENT, {1}},
                                          {A_PICTURE, {"menuscrn\\qs_invin.bbm"}},
                                          {A_ON, {0}},
                                          {A_MASK_ONLY, {EV_SELECT}},
                                          {A_HANDLER, {gameflow_invincible}}});
    menus_bottom_bar(quickstart_screen, "qs_");
}

void tv_scores_screen_create() {
    tv_scores_screen = menus_screen("TV Scores Screen", "menuscrn\\tv_demo.lbm");
    ui_object* area =
        ui_object_create(UI_AREA, tv_scores_screen, "Sprite area",
                         {{A_RECT, {437, 200, 613, 250}}, {A_PICKABLE, {0}}, {A_TRANSPARENT, {1}}});
    // Four columns of 44 pixels side by side: the sprites cover 0 to 43, 44 to 87, 88 to 131 and
    // 132 to 175 within the area. They get no bitmap here.
    for (int i = 0; i < 4; i++) {
        char name[32];
        snprintf(name, sizeof name, "Column %d Sprite", i + 1);
        ui_object_create(UI_SPRITE, area, name, {{A_RECT, {44 * i, 0, 44 * i + 43, 49}}});
    }
    // A single button in the sixth bar place instead of a full bar. It keeps the shared Back name,
    // so menus_bar_handler and menus_restyle can find it.
    menus_button(tv_scores_screen, "Small Back Button", 526, 445, 637, 476, "menuscrn\\qs_quit.bbm",
                 menu_back);
}

void game_screen_create() {
    game_screen = menus_screen("Game Screen", "menuscrn\\wz_off.lbm");
    const char* const names[3] = {"Europe Map", "Korea Map", "Cyprus Map"};
    const char* const files[3] = {"menuscrn\\wz_israe.bbm", "menuscrn\\wz_korea.bbm",
                                  "menuscrn\\wz_cypru.bbm"};
    const int32_t tops[3] = {36, 132, 229};
    for (int z = 0; z < 3; z++) {
        ui_object* b = menus_button(game_screen, names[z], 400, tops[z], 639, tops[z] + 71,
                                    files[z], gameflow_zone_choice, z + 1);
        // Adds pointer enter and leave events to the select event that menus_button allowed, so
        // gameflow_zone_choice is called for these too and has to look at the event type.
        ui_set_attr(b, {{A_MASK_ADD, {EV_ENTER}}, {A_MASK_ADD, {EV_LEAVE}}});
        if (z == 0) europe_map_button = b;
        war_zone_buttons[z] = b;
    }
    // A display size that is not yet known (zero or less) counts as 640 wide. The message then
    // takes columns 520 to 639 at the top right, and it stays hidden until some code shows it.
    int32_t w = display_width > 0 ? display_width : 640;
    remote_controlled_message =
        ui_object_create(UI_TOGGLE, game_screen, "Remote Controlled message",
                         {{A_RECT, {w - 120, 0, w - 1, 20}},
                          {A_TEXT, {"Remote Controlled"}},
                          {A_FONT, {&front_menu_font}},
                          {A_PICKABLE, {0}},
                          {A_VISIBLE, {0}}});
    menus_bottom_bar(game_screen, "wz_");
}

void combat_screen_create() {
    combat_screen =
        menus_screen("Combat Screen", "menuscrn\\comb_off.lbm", gameflow_combat_display);
    menus_button(combat_screen, "Single Missions Button", 390, 36, 639, 107,
                 "menuscrn\\cb_singl.bbm", gameflow_single_missions);
    menus_button(combat_screen, "Campaign Button", 390, 132, 639, 203, "menuscrn\\cb_campa.bbm",
                 gameflow_campaign);
    menus_button(combat_screen, "Network Button", 390, 229, 639, 300, "menuscrn\\cb_netwo.bbm",
                 gameflow_network);
    menus_button(combat_screen, "Two player Button", 390, 324, 639, 395, "menuscrn\\cb_twopl.bbm",
                 gameflow_two_player);
    menus_bottom_bar(combat_screen, "cb_");
}

void situation_screen_create() {
    situation_screen = menus_screen("Situation Screen", "menuscrn\\c_isr_of.lbm");
    // Created without a text; the global pointer lets other code fill it in. Long lines wrap
    // within the rectangle.
    situation_text = ui_object_create(UI_TEXT, situation_screen, "Situation Text",
                                      {{A_RECT, {334, 73, 624, 369}},
                                       {A_FONT, {&front_menu_font}},
                                       {A_WRAP, {1}},
                                       {A_FIRST_LINE, {0}},
                                       {A_TEXT_OPTION, {1}}});
    menus_button(situation_screen, "Load Mission", 528, 395, 639, 426, "menuscrn\\mi_commi.bbm",
                 gameflow_situation_load_mission);
    menus_bottom_bar(situation_screen, "mi_");
}

// Hangs two toggles on missions_select_screen, which is not made here, so that pointer must be set
// before this runs. Both use one handler, which has to tell them apart by the object it receives.
void training_toggles_create() {
    ui_object* ms = missions_select_screen;
    training_crashes_button = ui_object_create(UI_TOGGLE, ms, "training crashes button on",
                                               {{A_RECT, {320, 395, 431, 426}},
                                                {A_PICTURE, {"menuscrn\\tr_nocr1.bbm"}},
                                                {A_MASK_ONLY, {EV_SELECT}},
                                                {A_HANDLER, {gameflow_training_toggle}}});
    training_weapons_button = ui_object_create(UI_TOGGLE, ms, "Training weapons button on",
                                               {{A_RECT, {424, 395, 535, 426}},
                                                {A_PICTURE, {"menuscrn\\tr_free1.bbm"}},
                                                {A_MASK_ONLY, {EV_SELECT}},
                                                {A_HANDLER, {gameflow_training_toggle}}});
}

// Makes four screens of the same build, one for promotion and three for medals. Loop step 0 goes
// to promo_screen and steps 1 to 3 go to medal_screens[0] to [2].
void promo_screens_create() {
    const char* const names[4] = {"Promo Screen", "Medal 1 Screen", "Medal 2 Screen",
                                  "Medal 3 Screen"};
    const char* const files[4] = {"menuscrn\\prm_lt.lbm", "menuscrn\\bstar.lbm",
                                  "menuscrn\\fcross.lbm", "menuscrn\\honor.lbm"};
    int32_t w = display_width > 0 ? display_width : 640,
            h = display_height > 0 ? display_height : 480;
    for (int i = 0; i < 4; i++) {
        ui_object* s = menus_screen(names[i], files[i]);
        if (i == 0)
            promo_screen = s;
        else
            medal_screens[i - 1] = s;
        // The Exit button is placed from the bottom right corner: at 640 by 480 it covers 599 to
        // 639 and 465 to 479. Its user value is 1 for the promotion screen and 2 to 4 for the
        // medals, so the shared handler can tell which screen is being left.
        ui_object_create(UI_PUSH_BUTTON, s, "Exit",
                         {{A_RECT, {w - 41, h - 15, w - 1, h - 1}},
                          {A_KEEP_INSIDE},
                          {A_TEXT, {"Exit"}},
                          {A_FONT, {&front_menu_font}},
                          {A_BACK, {1}},
                          {A_POPUP, {0}},
                          {A_USER_VALUE, {i + 1}},
                          {A_MASK_ONLY, {EV_SELECT}},
                          {A_HANDLER, {debrief_promotion_exit}}});
    }
}

}  // namespace

// Requires root_object, since the new screen becomes its child and takes its size from it.
ui_object* menus_screen(const char* name, const char* picture, ui_handler_fn display) {
    ui_object* s = ui_object_create(UI_PICTURE, root_object, name,
                                    {{A_FILL_PARENT}, {A_VISIBLE, {0}}, {A_PICTURE, {picture}}});
    // Without a display function the object keeps its default event mask and handler. With one,
    // the mask lets only display events through to it.
    if (display) ui_set_attr(s, {{A_MASK_ONLY, {EV_DISPLAY}}, {A_HANDLER, {display}}});
    return s;
}

// The value goes into A_USER_VALUE, where a handler shared by several buttons reads it back to see
// which was pressed.
ui_object* menus_button(ui_object* parent, const char* name, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, const char* picture, ui_handler_fn handler, int32_t value) {
    return ui_object_create(UI_PUSH_BUTTON, parent, name,
                            {{A_RECT, {x1, y1, x2, y2}},
                             {A_TRANSPARENT, {1}},
                             {A_PICTURE, {picture}},
                             {A_USER_VALUE2, {4}},  // the screen's palette serves its pressed looks
                             {A_USER_VALUE, {value}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {handler}}});
}

// The position in kinds decides the place and the value there decides the button. For example
// BAR_MAIN as the second entry puts the Main button at columns 106 to 217. Values are used as an
// index unchecked, so they must be 0 to 7 and six must be given.
void menus_bottom_bar(ui_object* screen, const char* prefix, const int kinds[6]) {
    for (int i = 0; i < 6; i++) {
        const bar_place& k = bar_kinds[kinds[i]];
        char file[40];
        picture_name(file, sizeof file, prefix, k.file);
        menus_button(screen, k.name, bar_x[i][0], 445, bar_x[i][1], 476, file, k.handler);
    }
}

void menus_bottom_bar(ui_object* screen, const char* prefix) {
    menus_bottom_bar(screen, prefix, standard_bar);
}

// Replaces only the action; picture, place and event mask stay. A name that the screen lacks
// changes nothing and gives no sign of it.
void menus_bar_handler(ui_object* screen, const char* name, ui_handler_fn handler) {
    if (ui_object* b = find_child(screen, name)) ui_set_attr(b, {{A_HANDLER, {handler}}});
}

void menus_restyle(ui_object* screen, const char* background, const char* prefix) {
    ui_set_picture(screen, background);
    // Names and files are parallel lists. "Load Mission" is not a bar button but follows the same
    // naming: prefix "mi_" gives mi_commi.bbm. Main and Anims buttons are not listed and keep
    // their pictures.
    static const char* const names[7] = {
        "Small Help Button", "Small Prefs Button", "Small Log Button", "Small Recog Button",
        "Small Back Button", "Small Quit Button",  "Load Mission"};
    static const char* const files[7] = {"help", "prefs", "logs", "recog", "back", "quit", "commi"};
    for (int i = 0; i < 7; i++) {
        ui_object* b = find_child(screen, names[i]);
        // A screen need not have all seven buttons; the ones it lacks are passed over.
        if (!b) continue;
        char file[40];
        picture_name(file, sizeof file, prefix, files[i]);
        ui_set_picture(b, file);
    }
}

// Gives the screen picture the same A_USER_VALUE2 setting that menus_button gives its buttons.
void menus_keep_palette(ui_object* screen) {
    ui_set_attr(screen, {{A_USER_VALUE2, {4}}});
}

// Must run once before any code uses the screen pointers, which are null until their create
// function has run. The order matters where one step builds on the result of another.
void menus_create_all() {
    // Comes first because the objects created below are given front_menu_font.
    font_load();
    int32_t w = display_width > 0 ? display_width : 640,
            h = display_height > 0 ? display_height : 480;
    // The root has no parent and must exist before the first menus_screen call. Its rectangle
    // includes both ends, hence the - 1: 640 by 480 becomes 0 to 639 and 0 to 479.
    root_object = ui_object_create(UI_AREA, nullptr, "Root Object",
                                   {{A_RECT, {0, 0, w - 1, h - 1}}, {A_COLOURS, {0}}});
    exit_screen_create();
    main_screen_create();
    quickstart_screen_create();
    tv_scores_screen_create();
    topten_screen = menus_screen("Top Ten Screen", "menuscrn\\topten.lbm", topten_screen_display);
    game_screen_create();
    combat_screen_create();
    missions_select_create();
    mapscrn_create();
    situation_screen_create();
    // Has to follow missions_select_create, because the toggles become children of the missions
    // screen.
    training_toggles_create();
    recog_create();
    prefscrn_create();
    logscrn_create();
    help_screen_create();
    promo_screens_create();
    netmenu_create();
    blank_screen = menus_screen("blank_screen", "");
    pairmenu_create();
}

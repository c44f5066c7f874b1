// The front-end screens: built once at start-up, in a fixed order, under the root object.
#pragma once
#include <cstdint>

#include "library/ui/ui.h"

extern ui_object* root_object;
extern ui_object* exit_screen;
extern ui_object* quickstart_screen;
extern ui_object* tv_scores_screen;
extern ui_object* topten_screen;
extern ui_object* game_screen;
extern ui_object* combat_screen;
extern ui_object* situation_screen;
extern ui_object* situation_text;
extern ui_object* blank_screen;
extern ui_object* promo_screen;
extern ui_object* medal_screens[3];
extern ui_object* europe_map_button;
// The Game screen's three war-zone buttons (Europe, Korea, Cyprus).
extern ui_object* war_zone_buttons[3];
extern ui_object* quit_game_box;
extern ui_object* air_combat_button;
extern ui_object* gnd_combat_button;
extern ui_object* invincible_button;
extern ui_object* remote_controlled_message;
extern ui_object* training_crashes_button;
extern ui_object* training_weapons_button;

// Names of the six bottom-bar buttons, left to right.
enum : int {
    BAR_HELP,
    BAR_PREFS,
    BAR_LOG,
    BAR_RECOG,
    BAR_BACK,
    BAR_QUIT,
    BAR_MAIN,   // in the place that a screen gives it
    BAR_ANIMS,  // the Main screen's fifth place
};
// A full-screen picture under the root, hidden.
ui_object* menus_screen(const char* name, const char* picture, ui_handler_fn display = nullptr);
// A transparent push button acting on select, its pressed look from a file.
ui_object* menus_button(ui_object* parent, const char* name, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, const char* picture, ui_handler_fn handler, int32_t value = 0);
// The common bottom bar: "menuscrn\" + prefix + help, prefs, logs, recog, back, quit ".bbm";
// kinds gives what each of the six places holds (BAR_* values).
void menus_bottom_bar(ui_object* screen, const char* prefix, const int kinds[6]);
void menus_bottom_bar(ui_object* screen, const char* prefix);
// A screen's own action for one of its bar's buttons.
void menus_bar_handler(ui_object* screen, const char* name, ui_handler_fn handler);
// Sets the pressed look of a screen's seven shared buttons from a prefix (restyling).
void menus_restyle(ui_object* screen, const char* background, const char* prefix);

// Screens beside a 3D view draw in colours the 3D palette leaves alone and set none themselves.
void menus_keep_palette(ui_object* screen);

void menus_create_all();

// Game flow: what the player is doing in the front end, and the buttons that drive it.
#pragma once
#include <cstdint>

#include "game/core/state.h"

struct ui_object;
struct event;

extern int32_t quickstart_invincible;
extern int32_t crashes_off;
extern int32_t quickstart_runs;
// Asked by the Back buttons: zero vetoes going back.
using back_hook_fn = int32_t (*)();
extern back_hook_fn back_hook;

void gameflow_set_back_hook(back_hook_fn hook);
void quickstart_runs_set(int32_t count);
int32_t quickstart_runs_get();
void quickstart_runs_bump();
// A quick-start flight in the war zone, on the flight thread.
void quickstart_fly(int zone);
// Builds the front end once at start-up.
void menus_create();

// Button and screen handlers.
void gameflow_quick_button(ui_object* o, event* ev);
void gameflow_combat_button(ui_object* o, event* ev);
void gameflow_training(ui_object* o, event* ev);
void gameflow_quickstart_zone(ui_object* o, event* ev);
void gameflow_zone_choice(ui_object* o, event* ev);
void gameflow_single_missions(ui_object* o, event* ev);
void gameflow_campaign(ui_object* o, event* ev);
void gameflow_network(ui_object* o, event* ev);
void gameflow_two_player(ui_object* o, event* ev);
void gameflow_situation_load_mission(ui_object* o, event* ev);
void gameflow_main_display(ui_object* o, event* ev);
void gameflow_combat_display(ui_object* o, event* ev);
void gameflow_quickstart_kind(ui_object* o, event* ev);
void gameflow_invincible(ui_object* o, event* ev);
void gameflow_training_toggle(ui_object* o, event* ev);
// Ends the program: the music closed, the exit handlers run (the preferences saved).
int32_t game_quit_key(int32_t code);
void gameflow_quit_game(ui_object* o, event* ev);
void menu_back(ui_object* o, event* ev);
void gameflow_small_main(ui_object* o, event* ev);
void gameflow_small_recog(ui_object* o, event* ev);
void gameflow_small_prefs(ui_object* o, event* ev);
void gameflow_small_log(ui_object* o, event* ev);
void gameflow_small_quit(ui_object* o, event* ev);
void gameflow_small_help(ui_object* o, event* ev);
void gameflow_small_anims(ui_object* o, event* ev);

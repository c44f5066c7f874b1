// What the sound code reads of the flight loop, the views, the front end, the pilot records and
// the link. Until those modules land, neighbours.cpp stands in for them with weak definitions,
// so the real ones replace them at link time without a change here.
#pragma once
#include <cstdint>

struct ui_object;

// Flight clock and the kind of game flown.
extern int32_t global_time;   // 5 ms ticks since the flight began
extern int32_t acceleration;  // simulation steps per frame, 1..16
extern int32_t game_mode;     // 0 single player .. 6

// Views: 0 is the cockpit.
extern int32_t view_mode;
int32_t view_get_mode();

// Front end: the game flow (0 none, 1 quick start, 2 training, 3 single missions, 4 campaign,
// 5 deathmatch, 6 capture the flag) and the screens the music's track choice asks about.
int32_t gameflow_get();
void gameflow_set(int32_t flow);
extern ui_object* europe_map_button;
extern ui_object* log_error_box;
extern ui_object* quit_game_box;
extern ui_object* visual_prefs_screen;
extern ui_object* aircraft_button;
extern ui_object* tv_scores_screen;

// The current pilot's radio call sign, 1..20.
extern int32_t pilot_callsign;

// The shared game random generator.
int32_t game_random();
int32_t game_random_get_seed();
void game_random_set_seed(int32_t seed);

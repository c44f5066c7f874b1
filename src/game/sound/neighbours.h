// What the sound code reads of the flight loop, the views, the front end, the pilot records and
// the link. Until the flight's own modules land, neighbours.cpp stands in for them with weak
// definitions, so the real ones replace them at link time without a change here.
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

// Front end: the game flow and the screens the music's track choice asks about.
#include "game/menus/gameflow.h"
#include "game/menus/logs.h"
#include "game/menus/objects.h"
#include "game/menus/prefscrn.h"
#include "game/menus/recog.h"

// The current pilot's radio call sign, 1..20.
extern int32_t pilot_callsign;

// The shared game random generator.
int32_t game_random();
int32_t game_random_get_seed();
void game_random_set_seed(int32_t seed);

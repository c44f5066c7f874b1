// What the sound code reads of the flight loop, the views, the front end, the pilot records and
// the link; each is defined by the module that owns it.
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


// The shared game random generator.
int32_t game_random();
int32_t game_random_get_seed();
void game_random_set_seed(int32_t seed);

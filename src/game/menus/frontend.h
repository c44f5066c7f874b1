// What start-up and the flight use of the front end.
#pragma once
#include <cstdint>

#include "game/core/state.h"
#include "game/menus/gameflow.h"
#include "game/mission/mission.h"
#include "game/menus/prefscrn.h"
#include "game/menus/topten.h"

struct ui_object;

extern int32_t mission_planner_option;
extern int32_t animations_option;
extern ui_object* main_screen;

// Chooses the war zone 1..4 and loads its world, terrain textures and airfields.
void war_zone_set(int zone);


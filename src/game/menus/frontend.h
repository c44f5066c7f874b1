// What start-up and the flight use of the front end.
#pragma once
#include <cstdint>

#include "game/menus/gameflow.h"
#include "game/menus/prefscrn.h"
#include "game/menus/topten.h"

struct ui_object;

extern int32_t mission_planner_option;
extern int32_t animations_option;
extern int32_t control_deadband_size;
extern int32_t visual_resolution;
// Start of the flight in 5 ms ticks since midnight, set by the mission reader.
extern int32_t mission_time_of_day;
extern ui_object* main_screen;

void war_zone_set(int zone);
int current_war_zone();
void pylon_data_load();
void wpn_data_load();

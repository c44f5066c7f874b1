// What start-up and the flight use of the front end.
#pragma once
#include <cstdint>

struct ui_object;

extern int32_t quickstart_runs;
extern int32_t mission_planner_option;
extern int32_t animations_option;
extern int32_t control_deadband_size;
extern int32_t visual_resolution;
// Start of the flight in 5 ms ticks since midnight, set by the mission reader.
extern int32_t mission_time_of_day;
extern ui_object* main_screen;

// Set when the preference screen started the first quick-start run.
extern int32_t prefscrn_first_run;

void quickstart_runs_set(int32_t count);
int32_t quickstart_runs_get();
void quickstart_runs_bump();
void prefscrn_set_visual_detail(int32_t preset);
// Applies "Cyclic control", "Tailrotor control" and "Collective control" to the flight controls,
// putting values it does not know back to 0.
void prefscrn_apply_devices();
void war_zone_set(int zone);
int current_war_zone();
void menus_create();
void pylon_data_load();
void wpn_data_load();
void topten_load();

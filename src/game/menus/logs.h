// What the flight thread and the front end use of the pilot logs and the log screen.
#pragma once
#include <cstdint>

struct ui_object;

struct pilot_log {
    int32_t missions_tried;
    int32_t campaign_missions;
    int32_t last_mission;
};
extern pilot_log* log_current;
// The current pilot's radio call sign, 1..20.
extern int32_t pilot_callsign;
extern ui_object* log_screen;
extern ui_object* log_error_box;

void log_add_mission(pilot_log* log, int32_t mission);
void log_add_campaign_mission(pilot_log* log, int32_t mission);
void log_init();
void logscrn_create();
// The current pilot's name, or null when there is none.
const char* log_pilot_name();

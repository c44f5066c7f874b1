// The pilot records that a flight feeds: the current pilot's log, its call sign and name.
#pragma once
#include <cstdint>

struct pilot_log {
    int32_t missions_tried;
    int32_t campaign_missions;
    int32_t last_mission;
};
extern pilot_log* log_current;
// The current pilot's radio call sign, 1..20.
extern int32_t pilot_callsign;

void log_add_mission(pilot_log* log, int32_t mission);
void log_add_campaign_mission(pilot_log* log, int32_t mission);
void log_init();
// The current pilot's name, or null when there is none.
const char* log_pilot_name();

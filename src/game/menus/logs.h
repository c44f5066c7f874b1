// What the flight thread uses of the pilot logs.
#pragma once
#include <cstdint>

struct pilot_log {
    int32_t missions_tried;
    int32_t campaign_missions;
    int32_t last_mission;
};
extern pilot_log* log_current;

void log_add_mission(pilot_log* log, int32_t mission);
void log_add_campaign_mission(pilot_log* log, int32_t mission);

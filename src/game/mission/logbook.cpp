// Stand-in until the pilot logs are built: one log that counts the missions tried.
#include "game/mission/logbook.h"

namespace {
pilot_log the_log{};
}
pilot_log* log_current = &the_log;
// The radio call sign the speech uses until a pilot chooses one.
int32_t pilot_callsign = 12;

void log_add_mission(pilot_log* log, int32_t mission) {
    if (!log) return;
    log->missions_tried++;
    log->last_mission = mission;
}
void log_add_campaign_mission(pilot_log* log, int32_t) {
    if (log) log->campaign_missions++;
}

void log_init() {}

const char* log_pilot_name() {
    return nullptr;
}

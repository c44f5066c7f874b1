// Stand-in until the pilot logs are built: one log that counts the missions tried.
#include "game/menus/logs.h"

namespace {
pilot_log the_log{};
}
pilot_log* log_current = &the_log;

void log_add_mission(pilot_log* log, int32_t mission) {
    if (!log) return;
    log->missions_tried++;
    log->last_mission = mission;
}
void log_add_campaign_mission(pilot_log* log, int32_t) {
    if (log) log->campaign_missions++;
}

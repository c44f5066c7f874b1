// Stand-in until the pilot logs are built: one log that counts the missions tried.
#include "game/menus/logs.h"

#include "game/menus/objects.h"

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

// The log screen's stand-in: its background and bottom bar.
ui_object* log_screen = nullptr;
ui_object* log_error_box = nullptr;

void log_init() {}

void logscrn_create() {
    log_screen = menus_screen("Log Screen", "menuscrn\\logs_off.lbm");
    const int kinds[6] = {BAR_HELP, BAR_PREFS, BAR_MAIN, BAR_RECOG, BAR_BACK, BAR_QUIT};
    menus_bottom_bar(log_screen, "lg_", kinds);
}

const char* log_pilot_name() {
    return nullptr;
}

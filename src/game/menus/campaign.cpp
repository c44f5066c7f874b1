// Stand-in until the campaign is built: the Situation screen, with no mission offered.
#include "game/menus/campaign.h"

#include "game/menus/objects.h"
#include "game/mission/logbook.h"
#include "game/mission/missfile.h"

int32_t campaign_last_result = 0;
mission* campaign_chosen_mission = nullptr;
int32_t campaign_handover = 0;

void campaign_enter_situation() {
    ui_screen_show(situation_screen);
}

bool campaign_start_offered() {
    return false;
}

void campaign_set_last_result(int32_t result) {
    campaign_last_result = result;
}

void campaign_log_result(int32_t result) {
    if (!log_current) return;
    log_set_campaign_mission_state(log_current, mission_log_number, result);
    log_campaign_step(log_current, result >= 3);
    uint32_t seed = static_cast<uint32_t>(log_campaign_seed(log_current));
    log_set_campaign_seed(log_current, static_cast<int32_t>(seed * 1103515245u + 12345u));
    if (game_flow == FLOW_CAMPAIGN) campaign_last_result = result;
}

// Stand-in until the campaign is built: the Situation screen, with no mission offered.
#include "game/menus/campaign.h"

#include "game/menus/objects.h"

void campaign_enter_situation() {
    ui_screen_show(situation_screen);
}

bool campaign_start_offered() {
    return false;
}

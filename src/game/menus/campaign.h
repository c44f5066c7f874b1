// What the front end uses of the campaign.
#pragma once

// The campaign step: shows the Situation screen with the next mission's text.
void campaign_enter_situation();
// Starts the mission offered on the Situation screen; false when none is offered.
bool campaign_start_offered();

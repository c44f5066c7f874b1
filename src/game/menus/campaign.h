// The campaign: missions of one war zone fought level by level by the current pilot, the
// Situation screen's texts and offered mission, and the hand-over to a new pilot.
#pragma once
#include <cstdint>
#include <string>

struct mission;

// The result of the last logged campaign flight (0 none, 2 failure, 3 success, 4 outstanding).
extern int32_t campaign_last_result;
extern mission* campaign_chosen_mission;
// Set when the pilot was lost: the next Active pilot chosen on the log screen takes over.
extern int32_t campaign_handover;

// The campaign step: the Situation screen with the text and the next mission.
void campaign_enter_situation();
// The campaign text for a zone, level and last result ("" and a fatal error when missing).
void gameflow_load_mission_text(int32_t zone, int32_t level, int32_t result);
// A section (":Situation", ...) of a campaign text file: from the line after the word up to the
// next single colon; "::" reads as ": ".
std::string campaign_text_section(const std::string& file, const char* word);
// The next mission's number, or -1 no campaign, -2 lost, -3 won, -4 no mission at this level.
int32_t campaign_next_mission(mission** chosen);
void campaign_start_mission(mission* m);
// The animation ("anims\<name>.q3") each war zone's campaign levels 3 to 10 open with.
extern const char* const campaign_anims[3][8];
void campaign_intro(mission* m);
void campaign_set_last_result(int32_t result);
// A logged campaign flight: its entry's state, the level up or down, the seed stepped.
void campaign_log_result(int32_t result);
// Starts the mission offered on the Situation screen; false when none is offered.
bool campaign_start_offered();

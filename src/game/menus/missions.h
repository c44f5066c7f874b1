// What the flight and the front end use of the missions: the quick-start mission, its goals and
// destroy list, and the Missions Select screen.
#pragma once
#include <cstdint>

struct ui_object;

extern int32_t recon_reports_sent;
extern int32_t mission_log_number;
extern ui_object* missions_select_screen;

// Builds and loads the quick-start mission of the current war zone.
void mission_start_quick();
void destroy_list_apply();
void mission_goals_reset();
// One more reconnaissance photo of the mission object with this id.
void mission_count_recon_photo(int32_t id);
void missions_select_create();
// The list shows the single missions of a war zone, or the training missions.
void mission_filter_single(int zone);
void mission_filter_training();
void missions_info_panel_show(int32_t on);

// What the flight uses of the missions: the quick-start mission, its goals and destroy list.
#pragma once
#include <cstdint>

extern int32_t recon_reports_sent;
extern int32_t mission_log_number;

// Builds and loads the quick-start mission of the current war zone.
void mission_start_quick();
void destroy_list_apply();
void mission_goals_reset();

// What a flight reads of the loaded mission and feeds back to it: the quick-start mission, the
// start time, the destroy list, the goals and the reconnaissance count, the stores files.
#pragma once
#include <cstdint>

extern int32_t recon_reports_sent;
extern int32_t mission_log_number;
// Start of the flight in 5 ms ticks since midnight, set by the mission reader.
extern int32_t mission_time_of_day;

// Builds and loads the quick-start mission of the current war zone.
void mission_start_quick();
void destroy_list_apply();
void mission_goals_reset();
// One more reconnaissance photo of the mission object with this id.
void mission_count_recon_photo(int32_t id);
void pylon_data_load();
void wpn_data_load();

// What a flight reads of the loaded mission and feeds back to it: the mission files and the
// settings they set, the stores plan, the destroy list, and the mission goals.
#pragma once
#include <cstdint>

#include "game/mission/missfile.h"
#include "game/mission/stores.h"

// Reconnaissance photos taken this flight (the game loop clears it at each flight start).
extern int32_t recon_reports_sent;
extern int32_t mission_accomplished;
extern int32_t mission_target_goal;  // target waypoints' objects still standing
extern int32_t mission_kill_goal;    // drones flagged kill success still alive

// Reconnaissance objects the mission asks photos of.
int32_t mission_recon_required();
// At flight start: marks the ground objects of the player's target waypoints and counts them.
void mission_goals_reset();
// One more reconnaissance photo of the mission object with this id, then the check.
void mission_count_recon_photo(int32_t id);
// Says "Mission Accomplished" once every goal is reached (never in a quick start).
void mission_check_accomplished();
// The goal checks of a destroyed ground object and of a destroyed mobile object.
struct gndobj_entry;
struct object_instance;
void mission_goal_static_kill(const gndobj_entry* e);
void mission_goal_mobile_kill(const object_instance* victim);

// The second player's mission screens following the first player's presses.
#pragma once
#include <cstdint>

// The map, mission line, "Load Mission", "Takeoff" and debriefing-exit presses the link replays.
void pairmenu_follow_install();
// A relayed choice of the mission screens (actions 13 to 19) pressed here.
void pairmenu_follow_choice(int32_t action, const int32_t event[5]);
// After a lost link: the Map, Missions Select and Game screens left, each when shown.
void pairmenu_leave_mission_screens();

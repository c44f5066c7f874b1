// What the front end uses of the planner map screen.
#pragma once
#include <cstdint>

#include "game/menus/frontend.h"

struct ui_object;
extern ui_object* map_screen;
// The two Exit buttons at the bottom right: the map's own, and the debriefing's.
extern ui_object* map_exit_button;
extern ui_object* map_debrief_exit_button;

void mapscrn_create();
// The map key "Sides": both sides' units drawn, or only the player's.
void mapkey_set_sides(int32_t on);
// No tool chosen: the waypoint tool box hidden, "Disable" on.
void map_tool_reset();
// Hides the planner's boxes: waypoint tools, task and waypoint buttons, met and point data.
void map_tool_boxes_hide();
// Shows or hides the "Map Tool Box".
void map_tool_box_show(int32_t on);
// Fits the view to the open mission's waypoints.
void map_waypoint_bounds();

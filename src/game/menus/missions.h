// The Missions Select screen; the mission a flight reads lies below the flight.
#pragma once
#include <cstdint>

#include "game/mission/mission.h"

struct ui_object;

extern ui_object* missions_select_screen;
extern ui_object* mission_info_panel;
extern ui_object* mission_info_text;
// The notice that the other machine of a linked game chooses the mission.
extern ui_object* mission_remote_message;
extern ui_object* mission_level_buttons[10];
extern ui_object* mission_number_column;
extern ui_object* mission_list_column;
extern ui_object* mission_ticks_column;
extern ui_object* mission_load_button;

void missions_select_create();
void missions_info_panel_show(int32_t on);
// The Map Screen of an opened mission, faded in once the display thread has drawn it.
void missions_show_map();
// The list's mark for a pilot log's mission state 0..4; any other state reads as 0.
const char* mission_result_mark(int32_t state);
void mission_list_compile();
// 1 when a mission stands on the line (it becomes the selected one), else 0.
int32_t mission_list_select(int32_t line);
void mission_load_selected(mission* m);
// Zero once when the open mission has been changed, so that first Back is swallowed.
int32_t mission_back_hook();

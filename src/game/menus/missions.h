// The Missions Select screen; the mission a flight reads lies below the flight.
#pragma once
#include <cstdint>

#include "game/mission/mission.h"

struct ui_object;

extern ui_object* missions_select_screen;

void missions_select_create();
void missions_info_panel_show(int32_t on);

// The flight thread: joins the front end to one flight.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

// 1 while the flight thread may run.
extern int32_t flight_run_flag;
// The player's start, from the first waypoint of the user's task.
extern int32_t player_start_x, player_start_y, player_start_z;
extern binary_angle player_start_heading;

void takeoff_start_thread();
void takeoff_run();
void takeoff_prepare_player();

// Flight set-up and shut-down.
#pragma once
#include <cstdint>

struct screen;

// "Visual Resolution": the colour tables the flight sets up.
extern int32_t visual_resolution;

void game_init();
void game_bind_flight_keys();
void game_shutdown();
// The flight's 640 x 480 screen while a flight is set up, else null.
screen* game_flight_screen();

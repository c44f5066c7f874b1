// What the front end uses of the planner map screen.
#pragma once
#include <cstdint>

#include "game/menus/frontend.h"

struct ui_object;
extern ui_object* map_screen;

void mapscrn_create();
// The map key "Sides": both sides' units drawn, or only the player's.
void mapkey_set_sides(int32_t on);

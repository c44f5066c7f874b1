// Gameplay objects and battles: what the flight set-up calls.
#pragma once
#include <cstdint>

void gameplay_mark_object_sides();
void gameplay_link_objects();
void battle_setup();
struct gndobj_entry;
// The static ground object nearest to the world point within 100 ft in its tile, or null.
gndobj_entry* gameplay_nearest_ground_object(int32_t x, int32_t y);

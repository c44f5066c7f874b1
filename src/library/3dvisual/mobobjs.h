// Mobile-object tile lists: drones and weapon rounds filed by the tile they are in.
#pragma once

struct display_entry;

// Empties every list and clears the callbacks (every world set-up).
void mobobj_reset();
// Clears the callbacks and ends a search; the lists are kept.
void mobobj_clear_callbacks();
// Files the instances of the frame pipeline's current tile.
void mobobj_collect_tile();
void mobobj_draw(const display_entry* e);

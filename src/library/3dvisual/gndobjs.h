// Ground objects of the theatre: buildings, vehicles and defences standing on the tiles.
#pragma once

struct display_entry;

void gndobjs_load();
void gndobjs_init();
// Files the ground objects of the frame pipeline's current tile.
void gndobj_collect();
void gndobj_draw(const display_entry* e);

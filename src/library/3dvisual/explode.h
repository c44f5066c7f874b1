// Explosions: sprite animations in a ring of 128.
#pragma once

struct display_entry;

// Empties the ring (and loads the sprite sets the first time).
void explosions_load();
void explosions_reset();
void explosions_update();
void explosion_collect();
void explosion_draw(const display_entry* e);

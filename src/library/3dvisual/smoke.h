// Smoke: puffs in a fixed ring, laid along trails and aged every simulation step.
#pragma once

struct display_entry;

// Settings of the visual detail: puff life in ticks and density 0..3.
extern int smoke_life;
extern int smoke_density;

// Empties the ring (and loads the sprites the first time).
void smoke_load();
void smoke_reset();
void smoke_update();
void smoke_collect();
void smoke_draw(const display_entry* e);

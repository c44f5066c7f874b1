// Ground marks: craters, scorch flashes and wrecks.
#pragma once

struct display_entry;

void craters_reset();
void craters_update();
void craters_collect();
void gndmark_draw(const display_entry* e);

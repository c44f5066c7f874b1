// Stand-in until the ground marks are built: the rings stay empty.
#include "library/3dvisual/gndmarks.h"

void craters_reset() {}
void craters_update() {}
void craters_collect() {}
void gndmark_draw(const display_entry*) {}

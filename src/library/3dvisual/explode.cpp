// Stand-in until the explosions are built: the ring stays empty.
#include "library/3dvisual/explode.h"

void explosions_load() {}
void explosions_reset() {}
void explosions_update() {}
void explosion_collect() {}
void explosion_draw(const display_entry*) {}

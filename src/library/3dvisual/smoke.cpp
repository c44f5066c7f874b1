// Stand-in until the smoke is built: the ring stays empty.
#include "library/3dvisual/smoke.h"

int smoke_life = 600;
int smoke_density = 3;

void smoke_load() {}
void smoke_reset() {}
void smoke_update() {}
void smoke_collect() {}
void smoke_draw(const display_entry*) {}

// Stand-in until the fireballs are built.
#include "library/3dvisual/fireball.h"

void fireball_draw(const display_entry*) {}

// TEMPORARY: the least the flight needs of modules being built on other branches, until they
// merge (see temporary.h).
#include "game/temporary.h"

void control_init() {}
void control_update() {}
int control_keyboard_only() { return 0; }
void daytime_init() {}
void daytime_update() {}

// Stand-in until the war model is built.
#include "game/warmodel/war.h"

void war_init() {}
void war_update() {}
void war_shutdown() {}

// Stand-in until the gameplay objects and battles are built.
#include "game/gameplay/gameplay.h"

void gameplay_mark_object_sides() {}
void gameplay_link_objects() {}
void battle_setup() {}

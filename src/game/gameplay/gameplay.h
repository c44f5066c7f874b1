// Gameplay objects and battles: what the flight set-up calls.
#pragma once

void gameplay_mark_object_sides();
void gameplay_link_objects();
void battle_setup();

// TEMPORARY: calls into modules that colleagues are building now (the flight controls and the
// time of day). Each goes when its module merges.
#pragma once

void control_init();
void control_update();
int control_keyboard_only();
void daytime_init();
void daytime_update();

// The war model of a flight.
#pragma once

void war_init();
void war_update();
void war_shutdown();

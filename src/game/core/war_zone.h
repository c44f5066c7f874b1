// The war zone flown, 1..4 (0 before the first choice).
#pragma once

void war_zone_set(int zone);
int current_war_zone();

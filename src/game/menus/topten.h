// What the flight thread uses of the quick-start top-ten tables.
#pragma once
#include <cstdint>

extern int32_t topten_entries;  // scores entered since start-up

void topten_clear_score();
void topten_enter_score();
void topten_redraw();

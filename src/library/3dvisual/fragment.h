// Debris fragments thrown by destruction, in a ring of 64.
#pragma once

void fragments_reset();
void fragments_update();
void fragments_collect();

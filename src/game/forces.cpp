/*
 * Holds the shared forces_type setting, which starts at 0.
 */
#include "game/forces.h"

int32_t forces_type = 0;

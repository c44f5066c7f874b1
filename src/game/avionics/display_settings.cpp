/*
 * Defines the two settings' starting values: close zoom off, ground names on.
 */
#include "game/avionics/display_settings.h"

int32_t views_close_zoom = 0;
int32_t mfd_ground_names = 1;

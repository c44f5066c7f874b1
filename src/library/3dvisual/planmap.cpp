// Stand-in until the plan-view map is drawn: its settings only.
#include "library/3dvisual/planmap.h"

int32_t map_style = 0;
int32_t map_base_colour = 0;

// Stand-in until the plan-view map is drawn: only its base colour is kept.
#include "library/3dvisual/mapview.h"

int32_t map_base_colour = 99;

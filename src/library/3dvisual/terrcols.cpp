#include "library/3dvisual/terrcols.h"

int32_t terrain_ground_colour = 0;

void terrain_load_colours(const char*) {}
uint32_t terrain_haze_colour(uint32_t, uint8_t) {
    return 0;
}

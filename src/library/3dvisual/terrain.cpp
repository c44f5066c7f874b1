// Stand-in: flat land until the terrain is built.
#include "library/3dvisual/terrain.h"

void terrain_load_textures() {}
int32_t terrain_max_height() {
    return 0;
}
int32_t terrain_height(int32_t, int32_t) {
    return 0;
}

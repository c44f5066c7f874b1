// Stand-in: flat land until the terrain is built.
#include "library/3dvisual/terrain.h"

void terrain_load_textures() {}
int32_t terrain_max_height() { return 0; }

// Stand-in until the drones are built.
#include "game/drone/drone.h"

void human_draw_callback(object_instance*, int32_t) {}
void manmanip_load_all() {}
void drone_types_init() {}

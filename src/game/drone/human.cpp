// Stand-in until the infantry is built: soldiers have no body record and do not move.
#include "game/drone/drone.h"
#include "game/warmodel/war.h"

void human_draw_callback(object_instance*, int32_t) {}
void manmanip_load_all() {}
void human_setup(drone*) {}
void human_reset() {}
void human_group_without_members(drone*) {}
void human_join_group(drone*, drone*) {}
void human_killed(drone* d, int32_t) {
    drone_destroyed(d);
}

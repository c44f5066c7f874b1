// TEMPORARY: the least the flight needs of modules being built on other branches, until they
// merge (see temporary.h).
#include "game/temporary.h"

#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/view3d.h"

void flight_world_init() { objects3d_load(); }
void world3d_update_effects(int32_t) {}
void world3d_reset_effects() {}
void world3d_set_frame_callback(void (*)()) {}
void render_world_view(const viewpoint& camera) {
    view3d_set_camera(camera);
    view3d_clear(0);
}
void pal3d_load() {}

void control_init() {}
void control_update() {}
int control_keyboard_only() { return 0; }
void daytime_init() {}
void daytime_update() {}

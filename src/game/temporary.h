// TEMPORARY: calls into modules that colleagues are building now (the world pipeline and the
// 3D palette; the flight controls and the time of day). Each goes when its module merges.
#pragma once
#include <cstdint>

struct viewpoint;

void flight_world_init();
void world3d_update_effects(int32_t delta);
void world3d_reset_effects();
void world3d_set_frame_callback(void (*fn)());
void render_world_view(const viewpoint& camera);
void pal3d_load();

void control_init();
void control_update();
int control_keyboard_only();
void daytime_init();
void daytime_update();

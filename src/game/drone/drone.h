// What start-up uses of the drones.
#pragma once
#include <cstdint>

struct object_instance;
void human_draw_callback(object_instance* inst, int32_t lod_steps);
void manmanip_load_all();
void drone_types_init();

// What start-up uses of the drones.
#pragma once

struct object_instance;
void human_draw_callback(object_instance* inst);
void manmanip_load_all();
void drone_types_init();

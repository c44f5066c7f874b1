// World set-up and frame pipeline: the hooks start-up installs.
#pragma once

struct object_instance;
using world3d_object_callback = void (*)(object_instance* inst);
void world3d_set_object_callback(world3d_object_callback fn);

// Smoke settings of the visual detail (smoke life in ticks, density 0..3).
extern int smoke_life;
extern int smoke_density;

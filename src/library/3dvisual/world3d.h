// World set-up and frame pipeline: the hooks start-up installs.
#pragma once
#include <cstdint>

struct object_instance;

// Called by object drawing for every rotatable top-level object, with its level-of-detail steps.
using world3d_object_callback = void (*)(object_instance* inst, int32_t lod_steps);
void world3d_set_object_callback(world3d_object_callback fn);
world3d_object_callback world3d_get_object_callback();

// Smoke settings of the visual detail (smoke life in ticks, density 0..3).
extern int smoke_life;
extern int smoke_density;


// World set-up and frame pipeline: the hooks start-up installs.
#pragma once
#include <cstdint>

struct object_instance;
struct display_entry;

// Called by object drawing for every rotatable top-level object, with its level-of-detail steps.
using world3d_object_callback = void (*)(object_instance* inst, int32_t lod_steps);
void world3d_set_object_callback(world3d_object_callback fn);
world3d_object_callback world3d_get_object_callback();

// Smoke settings of the visual detail (smoke life in ticks, density 0..3).
extern int smoke_life;
extern int smoke_density;

// Drawers of the display list's entry types, until their modules are built.
void terrain_draw_tile(const display_entry* e);
void gndobj_draw(const display_entry* e);
void mobobj_draw(const display_entry* e);
void shadow_draw(const display_entry* e);
void gndmark_draw(const display_entry* e);
void explo_draw(const display_entry* e);
void smoke_draw(const display_entry* e);
void fireball_draw(const display_entry* e);
void cloud_draw(const display_entry* e);

// Shadows of objects: the object's own geometry flattened along the sun onto the ground, the
// cloud top or a shadow-receiving object's top, stippled in one colour.
#pragma once
#include <cstdint>

struct display_entry;
struct object_instance;

// The display list's drawer of a mobile object's shadow: the entry's depth becomes the
// instance's distance, then the instance's shadow is drawn.
void shadow_draw(const display_entry* e);
void shadow_draw_instance(object_instance* inst);

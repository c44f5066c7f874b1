// Shadows of objects: the object's own geometry flattened along the sun onto the ground, the
// cloud top or a shadow-receiving object's top, stippled in one colour.
#pragma once
#include <cstdint>

struct display_entry;
struct object_instance;
struct viewpoint;

// Where the shadow of a point falls: (x, y) on the plane at height z, the drop h above it.
struct shadow_point {
    int32_t x, y, z;
    int32_t h;
};
// The plane under vp: the ground below, or the cloud top when the camera is on the layer;
// never higher than 256 units under vp, never below 0.
shadow_point shadow_plane(const viewpoint& vp, bool on_cloud_top);

// The display list's drawer of a mobile object's shadow: the entry's depth becomes the
// instance's distance, then the instance's shadow is drawn.
void shadow_draw(const display_entry* e);
void shadow_draw_instance(object_instance* inst);

// View settings handed to the renderer every frame.
#pragma once
#include <cstdint>

struct object_instance;

struct view3d_params {
    int32_t visual_range;      // terrain range in tiles
    int32_t nearest_depth;
    int32_t farthest_depth;    // object visual range
    uint32_t sun_heading;
    int32_t sun_pitch;
    int32_t light_level;
    int32_t cloud_base;
    int32_t cloud_top;
    int32_t terrain_detail;    // 0..3
    int32_t object_textures;   // bit 0 textures, bit 1 Gouraud
    int32_t cloud_layer;
    int32_t palette_mode;
    object_instance* own_object;
    int32_t flags;             // bit 0 yield, bit 1 clouds, bit 2 own object, bit 3 shadows
};

enum : int32_t { VIEW_YIELD = 1, VIEW_CLOUDS = 2, VIEW_OWN_OBJECT = 4, VIEW_SHADOWS = 8 };

// The game's own record, edited by the preferences, the detail keys and the time of day.
extern view3d_params game_view_params;
// Preference "Rotor direction", read by the renderer.
extern double rotor_direction;

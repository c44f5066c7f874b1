// View parameters, camera and projection: the per-frame state every renderer part reads.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct object_instance;

// A position (1/256 ft) with an orientation: rows right, forward, up in the parent's frame.
struct viewpoint {
    int32_t x, y, z;
    matrix3 m;
};

// The view settings handed to the renderer every frame. A typed record rather than fourteen
// words, because the own-object pointer does not fit a 32-bit word on this platform.
struct view3d_params {
    int32_t visual_range;  // terrain range in tiles
    int32_t nearest_depth;
    int32_t farthest_depth;    // object visual range
    binary_angle sun_heading;  // direction sunlight travels, from +y toward +x
    int32_t sun_pitch;         // negative when the sun is above the horizon
    int32_t light_level;       // night darkening, 0 = full day
    int32_t cloud_base;
    int32_t cloud_top;
    int32_t terrain_detail;   // 0..3
    int32_t object_textures;  // bit 0 textures, bit 1 Gouraud
    int32_t cloud_layer;      // 0 none, 1 at a random height, 2 and 3 thicker haze
    int32_t palette_mode;     // 0 normal, 1 night vision, 2 sensor
    object_instance* own_object;
    int32_t flags;
};

enum : int32_t { VIEW_YIELD = 1, VIEW_CLOUDS = 2, VIEW_OWN_OBJECT = 4, VIEW_SHADOWS = 8 };

// Sun pitch of 10 degrees above the horizon: the lowest sun that casts shadows.
constexpr int32_t SUN_SHADOW_PITCH = -119304647;

// The game's own record, edited by the preferences, the detail keys and the time of day.
extern view3d_params game_view_params;
// The library's stock records: the default one and the sensor one.
extern const view3d_params view3d_default_params;
extern const view3d_params view3d_sensor_params;
// Preference "Rotor direction", read by the renderer.
extern double rotor_direction;

// The current state, read by the other renderer parts.
struct view3d_state {
    view3d_params params;       // the current copy, adjusted
    int32_t cloud_offset;       // the world's random cloud offset r
    int32_t cloud_grid_height;  // G, feet
    viewpoint camera;
    matrix3 matrix;  // camera matrix: rows right, viewing direction, up
    int32_t height_above_ground;
    int32_t in_world;
    int32_t tile_x, tile_y, tile_pos_x, tile_pos_y;
    int32_t sector_x, sector_y, sector_pos_x, sector_pos_y;
    binary_angle heading, pitch, roll;
    int32_t roll_sin, roll_cos;
    int32_t cloud_position;  // 0 below the base, 1 inside, 2 at or above the top
    int32_t shadows_on;
    vector3 sun;  // unit vector toward the sun
    int32_t shadow_slope_x, shadow_slope_y;
    vector3 to_tile_origin, to_sector_origin;  // view space
    // Viewport on the current screen and the projection derived from it.
    int32_t vp_left, vp_top, vp_width, vp_height, vp_right, vp_bottom;
    int32_t aspect, aspect_inverse;
    // Grid lookup tables, indexed [matrix row][column]: sector steps along x and y, post steps
    // along x and y, height table for z, and the coarse and fine object-offset steps.
    int32_t sector_table[3][2][17];
    int32_t post_table[3][2][257];
    int32_t height_table[3][33];
    int32_t coarse_table[3][3][65];
    int32_t fine_table[3][3][65];
};
extern view3d_state view3d;
// The names by which the game's subsystems read the current record, camera and its matrix.
inline view3d_params& view3d_params_cur = view3d.params;
inline viewpoint& view3d_camera = view3d.camera;
inline matrix3& view3d_matrix = view3d.matrix;

void view3d_set_params(const view3d_params& params);
void view3d_invalidate_tiles();
void view3d_set_viewport(int x, int y, int w, int h);
void view3d_clear(uint32_t pattern);
void view3d_set_camera(const viewpoint& camera);
void view3d_update_sun();
// Objects were (re)loaded: the next sun update relights the world-aligned objects.
void view3d_request_relight();
// Called at every change of the sun.
void view3d_set_relight(void (*relight)());

void matrix_get_angles(const matrix3& m, binary_angle* heading, binary_angle* pitch,
                       binary_angle* roll);
binary_angle matrix_get_heading(const matrix3& m);

// World point to view space: M x (p - camera), each component rounded.
void view3d_world_to_view(int32_t x, int32_t y, int32_t z, vector3& out);
// The n points (x, y + k * step, z[k]) to view space, each exactly as view3d_world_to_view gives
// it: along the row the sums of products step by the matrix column instead of being multiplied.
void view3d_world_row_to_view(int32_t x, int32_t y, int32_t step, const int32_t* z, int n,
                              vector3* out);
// Vertical view coordinate scaled by the aspect factor: (z x A) >> 27, rounded by bit 26.
inline int32_t view3d_scale_z(int32_t z) {
    int64_t p = static_cast<int64_t>(z) * view3d.aspect;
    return static_cast<int32_t>((p >> 27) + ((p >> 26) & 1));
}
// Projection of a point inside the view volume (y > 0, z already scaled).
inline int32_t view3d_project_x(int32_t x, int32_t y) {
    int64_t sx = view3d.vp_left + ((static_cast<int64_t>(x) + y) * view3d.vp_width >> 1) / y;
    return sx > view3d.vp_right ? view3d.vp_right : static_cast<int32_t>(sx);
}
inline int32_t view3d_project_y(int32_t z, int32_t y) {
    int64_t sy = view3d.vp_bottom - ((static_cast<int64_t>(z) + y) * view3d.vp_height >> 1) / y;
    return sy < view3d.vp_top ? view3d.vp_top : static_cast<int32_t>(sy);
}

// Scenes of the demo theatres: the "Visual Detail" presets and the cameras that the frame
// benchmark times and the end-to-end pictures are drawn from.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/maths/maths.h"
#include "library/os/file.h"

namespace world_scenes {

struct preset {
    int32_t visual_range, farthest_depth, terrain_detail, object_textures;
    bool clouds, shadows;
};
// Visual Detail 0..9, then 9 raised to Terrain Detail 3.
constexpr preset PRESETS[11] = {
    {1, 0x200000, 0, 0, false, false}, {1, 0x400000, 0, 0, true, false},
    {1, 0x400000, 1, 0, true, false},  {1, 0x400000, 1, 2, true, false},
    {1, 0x400000, 1, 2, true, true},   {1, 0x400000, 2, 2, true, true},
    {1, 0x400000, 2, 3, true, true},   {3, 0x400000, 2, 3, true, true},
    {5, 0x400000, 2, 3, true, true},   {7, 0x400000, 2, 3, true, true},
    {7, 0x400000, 3, 3, true, true},
};
constexpr const char* PRESET_NAMES[11] = {"vd0", "vd1", "vd2", "vd3", "vd4",    "vd5",
                                          "vd6", "vd7", "vd8", "vd9", "vd9_td3"};

// Sunlight travels toward +x and a little toward +y, from 20 degrees above the horizon.
constexpr binary_angle SUN_HEADING = 0x30000000u;
constexpr int32_t SUN_PITCH = -0x0e38e38e;

inline view3d_params params(int p) {
    const preset& s = PRESETS[p];
    view3d_params v = view3d_default_params;
    v.visual_range = s.visual_range;
    v.farthest_depth = s.farthest_depth;
    v.terrain_detail = s.terrain_detail;
    v.object_textures = s.object_textures;
    v.flags = (s.clouds ? VIEW_CLOUDS : 0) | (s.shadows ? VIEW_SHADOWS : 0);
    v.sun_heading = SUN_HEADING;
    v.sun_pitch = SUN_PITCH;
    v.cloud_layer = 0;
    return v;
}

enum camera_kind { HILLS_200, AT_3000, AT_20000, UP_85, DOWN_85, FACING_SUN, CAMERAS };
constexpr const char* CAMERA_NAMES[CAMERAS] = {"hills_200ft", "3000ft",        "20000ft",
                                               "pitch_up_85", "pitch_down_85", "facing_sun"};

constexpr binary_angle degrees(int d) {
    return static_cast<binary_angle>(static_cast<int64_t>(d) * 0x100000000LL / 360);
}

// The post whose 9 x 9 neighbourhood rises most, on land away from the world's edge.
inline void hilliest_post(int* pi, int* pj) {
    int best = -1;
    *pi = *pj = 128;
    if (!terrain_grid) return;
    for (int i = 32; i <= 224; i += 4)
        for (int j = 32; j <= 224; j += 4) {
            int lo = 1 << 30, hi = 0;
            for (int a = -4; a <= 4; a++)
                for (int b = -4; b <= 4; b++) {
                    int h = terrain_post_at(i + a, j + b).height;
                    lo = h < lo ? h : lo;
                    hi = h > hi ? h : hi;
                }
            if (terrain_post_at(i, j).height > 100 && hi - lo > best) {
                best = hi - lo;
                *pi = i;
                *pj = j;
            }
        }
}

// The cameras stand over the theatre's hilliest place and look toward the world's centre.
inline viewpoint camera(int kind) {
    int i, j;
    hilliest_post(&i, &j);
    // Half a cell off the post, so the camera is over a slope rather than a peak.
    int32_t x = (i << 20) + 0x80000, y = (j << 20) + 0x80000;
    int32_t ground = terrain_height(x, y);
    binary_angle heading = fix_atan2(0x8000000 - x, 0x8000000 - y);
    int32_t z = ground + (3000 << 8);
    binary_angle pitch = static_cast<binary_angle>(-static_cast<int32_t>(degrees(10)));
    switch (kind) {
        case HILLS_200:
            z = ground + (200 << 8);
            pitch = static_cast<binary_angle>(-static_cast<int32_t>(degrees(4)));
            break;
        case AT_20000:
            z = 20000 << 8;
            pitch = static_cast<binary_angle>(-static_cast<int32_t>(degrees(20)));
            break;
        case UP_85:
            pitch = degrees(85);
            break;
        case DOWN_85:
            pitch = static_cast<binary_angle>(-static_cast<int32_t>(degrees(85)));
            break;
        case FACING_SUN:
            heading = SUN_HEADING + 0x80000000u;
            pitch = degrees(20);
            break;
        default:
            break;
    }
    viewpoint v = {x, y, z, {}};
    matrix_from_angles(heading, pitch, 0, v.m);
    return v;
}

// Loads a theatre's world and the palette set from the current folder ("korea.wz").
inline void load_theatre(const char* zone) {
    string_concat(world3d_setup.common_dir, sizeof world3d_setup.common_dir, "3DDATA\\", "");
    string_concat(world3d_setup.zone_dir, sizeof world3d_setup.zone_dir, zone, "\\");
    world3d_setup.flags = WORLD3D_LOAD_WORLD | WORLD3D_LOAD_PALETTE;
    world3d_init(&world3d_setup);
    world3d_setup.flags = 0;
}

constexpr const char* THEATRES[4] = {"israel.wz", "korea.wz", "cyprus.wz", "nevada.wz"};

}  // namespace world_scenes

#include "library/3dvisual/sky.h"

#include <gtest/gtest.h>

#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrcols.h"
#include "support/render3d.h"

namespace {

// Ground below the horizon first, sky above it after the terrain (the viewport sees 45 degrees
// either side of its centre): where each lands for a camera.
TEST(Sky, GroundBelowAndSkyAboveTheHorizon) {
    render3d_scene scene(64, 64);
    terrain_ground_colour = 166;
    pal3d_remap[166] = 120;  // the ground goes through the remap table, the sky does not
    const struct {
        int32_t pitch_degrees, roll_degrees, z;
        bool clouds;
        int top, bottom, left_middle, right_middle;  // pixel colours, -1 when unpainted
    } cases[] = {
        {0, 0, 0x100000, false, 156, 120, -1, -1},
        {-60, 0, 0x100000, false, 120, 120, 120, 120},
        {60, 0, 0x100000, false, 156, 156, 156, 156},
        {0, 90, 0x100000, false, -1, -1, 156, 120},
        {85, 0, 0x100000, false, 156, 156, 156, 156},
        {-85, 0, 0x100000, false, 120, 120, 120, 120},
        // Inside the default layer (25000..27000 ft) with clouds shown: the in-cloud fill.
        {-85, 0, 26000 << 8, true, 156, 156, 156, 156},
    };
    for (const auto& c : cases) {
        view3d_params p = view3d_default_params;
        p.flags = c.clouds ? VIEW_CLOUDS : 0;
        view3d_set_params(p);
        viewpoint cam = {0x8000000, 0x8000000, c.z, {}};
        auto deg = [](int d) {
            return static_cast<binary_angle>(static_cast<int64_t>(d) * 0x100000000LL / 360);
        };
        matrix_from_angles(0, deg(c.pitch_degrees), deg(c.roll_degrees), cam.m);
        view3d_set_camera(cam);
        scene.clear(0);
        sky_draw_background();
        sky_draw_extras();
        const struct {
            int x, y, want;
        } probes[] = {
            {32, 2, c.top}, {32, 61, c.bottom}, {2, 32, c.left_middle}, {61, 32, c.right_middle}};
        for (const auto& pr : probes) {
            if (pr.want < 0) continue;
            EXPECT_EQ(scene.at(pr.x, pr.y), pr.want)
                << c.pitch_degrees << "/" << c.roll_degrees << " at " << pr.x << "," << pr.y;
        }
        EXPECT_EQ(scene.count(0), 0) << c.pitch_degrees << "/" << c.roll_degrees;
    }
    pal3d_remap[166] = 166;
    terrain_ground_colour = 0;
}

}  // namespace

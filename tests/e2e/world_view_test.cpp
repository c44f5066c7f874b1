// Each demo theatre drawn through the frame pipeline from the frame benchmark's cameras, into
// pictures a person can look at (VYR_FRAMES keeps them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/world_scenes.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "platform/png.h"
#include "support/demo_data.h"
#include "support/demo_view.h"
#include "support/temp_dir.h"

namespace {

namespace ws = world_scenes;

constexpr int W = demo_view::W, H = demo_view::H;

// The sky, or the cloud sheet's shades of 166 and 167 that cover it from below.
bool is_sky_or_cloud(uint8_t c) {
    return c >= 155 && c <= 167;
}
// Terrain, its haze, or the ground colour beyond the drawing limit.
bool is_ground(uint8_t c) {
    return (c >= 71 && c <= 154) || c == 166;
}

struct world_view : demo_view {};

TEST_F(world_view, every_theatre_reads_as_land_and_sky_from_every_camera) {
    for (const char* zone : ws::THEATRES) {
        ws::load_theatre(zone);
        for (int cam = 0; cam < ws::CAMERAS; cam++) {
            memset(scr->pixels, 0, W * H);
            view3d_set_params(ws::params(10));
            viewpoint camera = ws::camera(cam);
            render_world_view(camera);
            pal_apply();
            std::string name = std::string(zone).substr(0, std::string(zone).find('.')) + "_" +
                               ws::CAMERA_NAMES[cam] + ".png";
            EXPECT_TRUE(platform::png_write_indexed((frames / name).string(), scr->pixels, W, H, W,
                                                    pal_working));
            // Nothing is left unpainted.
            EXPECT_EQ(share(0, H - 1, [](uint8_t c) { return c == 0; }), 0.0) << name;
            switch (cam) {
                case ws::UP_85:
                    EXPECT_GT(share(0, H - 1, is_sky_or_cloud), 0.95) << name;
                    break;
                case ws::DOWN_85:
                    EXPECT_GT(share(0, H - 1, is_ground), 0.95) << name;
                    break;
                default:
                    // Sky along the top, the ground along the bottom.
                    EXPECT_GT(share(0, 9, is_sky_or_cloud), 0.9) << name;
                    EXPECT_GT(share(H - 10, H - 1, is_ground), 0.9) << name;
                    break;
            }
        }
    }
}

}  // namespace

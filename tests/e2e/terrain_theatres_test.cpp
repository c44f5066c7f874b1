// The demo theatres' terrain, loaded from the demo data and drawn from a few cameras into
// pictures (VYR_FRAMES keeps them for a person to look at), with a map of each theatre.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrcols.h"
#include "library/3dvisual/viewgrid.h"
#include "library/graphics/palette.h"
#include "platform/png.h"
#include "support/render3d.h"
#include "support/temp_dir.h"
#include "support/terrain_frame.h"

namespace {

constexpr int32_t TILE = 1 << 22, FT = 256;
const char* const THEATRES[] = {"israel.wz", "korea.wz", "cyprus.wz", "nevada.wz"};

struct demo_terrain : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;
    void SetUp() override {
        std::string cmd = std::string(MKDATA_BINARY) + " '" + dir.path.string() + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const char* keep = std::getenv("VYR_FRAMES");
        frames = keep ? std::filesystem::path(keep) : dir.path / "frames";
        std::filesystem::create_directories(frames);
        for (int c = 0; c < 256; c++) pal3d_remap[c] = static_cast<uint8_t>(c);
    }
};

// The palette of the pictures: the theatre's terrain colours, a haze toward grey blue, sky.
void picture_palette(uint8_t* pal) {
    for (int c = 0; c < 256; c++) pal[c * 3] = pal[c * 3 + 1] = pal[c * 3 + 2] = 0;
    for (int c = 71; c <= 134; c++)
        for (int k = 0; k < 3; k++) pal[c * 3 + k] = pal_master[c * 3 + k];
    const int haze[3] = {170, 180, 195};
    const int fade_from[4] = {93, 105, 121, 78};
    for (int c = 135; c <= 154; c++) {
        int far = c < 139 ? 3 - (c - 135) : 0, step = c < 139 ? 0 : (c - 139) % 4;
        int from = c < 139 ? 93 : fade_from[(c - 139) / 4];
        for (int k = 0; k < 3; k++) {
            int t = c < 139 ? 4 - far : step + 1;
            pal[c * 3 + k] =
                static_cast<uint8_t>(pal[from * 3 + k] + (haze[k] - pal[from * 3 + k]) * t / 5);
        }
    }
    pal[0] = 110, pal[1] = 150, pal[2] = 215;  // sky
}

TEST_F(demo_terrain, every_theatre_has_sea_land_an_airfield_and_every_kind_of_cell) {
    for (const char* t : THEATRES) {
        std::string zone = std::string(t) + "\\";
        terrain_load(zone.c_str(), "3DDATA\\");
        ASSERT_NE(terrain_grid, nullptr) << t;
        int none = 0, underlay = 0, special = 0, textured = 0, diagonal = 0, hills = 0;
        for (int i = 0; i < 256; i++)
            for (int j = 0; j < 256; j++) {
                const terrain_post& p = terrain_post_at(i, j);
                for (uint8_t tex : {p.tex1, p.tex2}) {
                    none += (tex & 0x7f) == 127;
                    underlay += (tex & 0x80) != 0;
                    special += (tex & 0x7f) >= 97 && (tex & 0x7f) < 127;
                    textured += (tex & 0x7f) < 97;
                }
                diagonal += (p.flags & 0x40) != 0;
                hills += p.height > 1500;
            }
        const int cells = 2 * 256 * 256;
        EXPECT_GT(none, cells / 200) << t << ": sea";
        EXPECT_GT(textured, cells / 20) << t << ": land";
        EXPECT_GT(underlay, 0) << t;
        EXPECT_GT(special, 40) << t;
        EXPECT_GT(diagonal, 256 * 256 / 5) << t;
        EXPECT_LT(diagonal, 256 * 256 * 4 / 5) << t;
        EXPECT_GT(hills, 1000) << t;
        // The airfield site: flat at sea level, land.
        for (int x = 31 * TILE; x < 33 * TILE; x += TILE / 8)
            for (int y = 32 * TILE; y < 33 * TILE; y += TILE / 8)
                ASSERT_EQ(terrain_height(x, y), 0) << t << " " << x << " " << y;
        EXPECT_NE(terrain_post_at(128, 130).tex1 & 0x7f, 127) << t;
    }
}

TEST_F(demo_terrain, theatres_are_drawn_from_the_benchmark_cameras) {
    render3d_scene scene(320, 200);
    struct camera {
        const char* name;
        int32_t x, y, z_above;  // feet above the ground under it
        binary_angle heading, pitch;
        int detail;
    };
    const camera cameras[] = {
        {"airfield_3000ft", 32 * TILE, 30 * TILE, 3000, 0x10000000, 0xf8000000u, 3},
        {"hills_200ft", 38 * TILE, 36 * TILE, 200, 0xe0000000u, 0xfe000000u, 3},
        {"high_20000ft", 32 * TILE, 24 * TILE, 20000, 0x00000000, 0xe8000000u, 2},
        {"down_85", 32 * TILE, 32 * TILE, 3000, 0x20000000, 0xc3e93e94u, 2},
        {"up_85", 32 * TILE, 32 * TILE, 3000, 0x20000000, 0x3c16c16cu, 3},
        {"gouraud_3000ft", 30 * TILE, 34 * TILE, 3000, 0xa0000000u, 0xf8000000u, 1},
    };
    for (const char* t : THEATRES) {
        std::string zone = std::string(t) + "\\";
        pal_reset_for_tests();
        terrain_load(zone.c_str(), "3DDATA\\");
        terrain_load_colours(zone.c_str());
        picture_palette(scene.palette);
        // A map of the theatre: each cell's far colour, lit.
        std::vector<uint8_t> map(256 * 256);
        for (int i = 0; i < 256; i++)
            for (int j = 0; j < 256; j++) {
                const terrain_post& p = terrain_post_at(i, j);
                uint8_t c = (p.tex1 & 0x7f) == 127 ? 131 : p.colour1;
                map[static_cast<size_t>(255 - j) * 256 + i] = shade_table[c][p.light];
            }
        platform::png_write_indexed((frames / (std::string("map_") + t + ".png")).string(),
                                    map.data(), 256, 256, 256, scene.palette);
        for (const camera& c : cameras) {
            view3d_params p = view3d_default_params;
            p.visual_range = 7;
            p.terrain_detail = c.detail;
            view3d_set_params(p);
            viewpoint cam = {c.x, c.y, terrain_height(c.x, c.y) + c.z_above * FT, {}};
            matrix_from_angles(c.heading, c.pitch, 0, cam.m);
            view3d_set_camera(cam);
            scene.clear(0);
            terrain_frame_draw();
            int ground = 0;
            for (uint8_t px : scene.pixels) ground += px >= 71 && px <= 154;
            std::string what = std::string(t) + " " + c.name;
            if (std::string(c.name) == "up_85")
                EXPECT_LT(ground, 320 * 200 / 4) << what;
            else
                EXPECT_GT(ground, 320 * 200 / 3) << what;
            scene.write_png((frames / (std::string(t) + "_" + c.name + ".png")).string());
        }
    }
    view3d_set_params(view3d_default_params);
}

}  // namespace

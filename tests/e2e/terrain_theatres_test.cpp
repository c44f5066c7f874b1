// The demo theatres' terrain, loaded from the demo data and drawn from a few cameras into
// pictures (VYR_FRAMES keeps them for a person to look at), with a map of each theatre.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "bench/world_scenes.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrcols.h"
#include "library/3dvisual/viewgrid.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/palette.h"
#include "platform/png.h"
#include "support/render3d.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

namespace {

// Checks each theatre's terrain in two ways: by counting the values stored in its 256 by 256
// posts, and by drawing it and counting pixels whose palette index falls in the sea or land
// ranges. The fixture writes the demo data and picks the picture folder before either test. The
// drawing test sets up the world for a theatre, then copies its palette, writes a map and draws
// the coast and camera views. Terrain, palette and view parameters are global, so each theatre
// replaces the one before.
constexpr int32_t TILE = 1 << 22, FT = 256;
const char* const THEATRES[] = {"israel.wz", "korea.wz", "cyprus.wz", "nevada.wz"};

struct demo_terrain : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // data.
        ASSERT_TRUE(demo_data_write(dir.path));
        const char* keep = std::getenv("VYR_FRAMES");
        frames = keep ? std::filesystem::path(keep) : dir.path / "frames";
        std::filesystem::create_directories(frames);
        // Entry c maps to c, so colours looked up through this table stay unchanged.
        for (int c = 0; c < 256; c++) pal3d_remap[c] = static_cast<uint8_t>(c);
    }
};

TEST_F(demo_terrain, every_theatre_has_sea_land_an_airfield_and_every_kind_of_cell) {
    for (const char* t : THEATRES) {
        std::string zone = std::string(t) + "\\";
        terrain_load(zone.c_str(), "3DDATA\\");
        ASSERT_NE(terrain_grid, nullptr) << t;
        int none = 0, underlay = 0, special = 0, textured = 0, diagonal = 0, hills = 0;
        for (int i = 0; i < 256; i++)
            for (int j = 0; j < 256; j++) {
                const terrain_post& p = terrain_post_at(i, j);
                // Each post holds two textures. The low seven bits put each in exactly one of
                // none, special or textured, while bit 0x80 is counted separately: 0xe1 has low
                // bits 97, so it adds to both special and underlay.
                for (uint8_t tex : {p.tex1, p.tex2}) {
                    none += (tex & 0x7f) == 127;
                    underlay += (tex & 0x80) != 0;
                    special += (tex & 0x7f) >= 97 && (tex & 0x7f) < 127;
                    textured += (tex & 0x7f) < 97;
                }
                diagonal += (p.flags & 0x40) != 0;
                hills += p.height > 1500;
            }
        // Two textures per post give 131072, so sea needs more than 655 of them and land more than
        // 6553. Diagonals and hills are counted once per post, hence their limits use 256 * 256.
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
        // Height 0 alone would also fit water, so the texture must not be the sea value.
        EXPECT_NE(terrain_post_at(128, 130).tex1 & 0x7f, 127) << t;
    }
}

// A place over each theatre's water, looking at its shore.
struct coast {
    int32_t x, y;
    binary_angle heading;
};
// In the order of THEATRES, because the drawing test uses the theatre's index here.
const coast COASTS[4] = {{26 * TILE, 32 * TILE, 0x40000000u},
                         {27 * TILE + TILE / 2, 32 * TILE, 0x40000000u},
                         {32 * TILE, 23 * TILE, 0},
                         {32 * TILE, 25 * TILE, 0}};

TEST_F(demo_terrain, theatres_are_drawn_from_the_benchmark_cameras) {
    render3d_scene scene(320, 200);
    struct camera {
        const char* name;
        // When x is 0, z_above is no height but the number handed to world_scenes::camera, and
        // heading and pitch are ignored.
        int32_t x, y, z_above;  // feet above the ground under it; x 0: a benchmark camera
        // A full turn is 2^32, so 0xf8000000 is 1/32 turn below level, 11.25 degrees, and
        // 0xc0000000 is straight down.
        binary_angle heading, pitch;
        int detail;
    };
    // The airfield and three places of the benchmark's cameras (over the hilliest land).
    const camera cameras[] = {
        {"airfield_3000ft", 32 * TILE, 30 * TILE, 3000, 0x10000000, 0xf8000000u, 3},
        {"airfield_from_above", 32 * TILE, 32 * TILE + TILE / 2, 14000, 0, 0xc0000000u, 3},
        {"hills_200ft", 0, 0, world_scenes::HILLS_200, 0, 0, 3},
        {"3000ft", 0, 0, world_scenes::AT_3000, 0, 0, 2},
        {"20000ft", 0, 0, world_scenes::AT_20000, 0, 0, 2},
        {"down_85", 0, 0, world_scenes::DOWN_85, 0, 0, 2},
        {"up_85", 0, 0, world_scenes::UP_85, 0, 0, 3},
        {"gouraud_3000ft", 30 * TILE, 34 * TILE, 3000, 0xa0000000u, 0xf8000000u, 1},
    };
    // t must be a reference to the array element: its address gives the index into COASTS. A copy
    // would make that subtraction meaningless.
    for (const char* const& t : THEATRES) {
        // The whole world set-up and frame, with the theatre's own 3D palette.
        world3d_setup_t setup = world3d_setup;
        setup.flags = WORLD3D_LOAD_PALETTE | WORLD3D_LOAD_WORLD;
        snprintf(setup.zone_dir, sizeof setup.zone_dir, "%s\\", t);
        world3d_init(&setup);
        // Copied after world3d_init, which loads this theatre's palette; the map and the pictures
        // are written with it.
        memcpy(scene.palette, pal_master, sizeof scene.palette);
        // A map of the theatre: each cell's far colour, lit.
        std::vector<uint8_t> map(256 * 256);
        for (int i = 0; i < 256; i++)
            for (int j = 0; j < 256; j++) {
                const terrain_post& p = terrain_post_at(i, j);
                // Sea is judged by the first texture alone and drawn as 131, inside the 127 to 134
                // range counted as water below.
                uint8_t c = (p.tex1 & 0x7f) == 127 ? 131 : p.colour1;
                // Rows are flipped so that j = 255 is the top row: i = 3, j = 254 lands at 256 + 3
                // = 259.
                map[static_cast<size_t>(255 - j) * 256 + i] = shade_table[c][p.light];
            }
        platform::png_write_indexed((frames / (std::string("map_") + t + ".png")).string(),
                                    map.data(), 256, 256, 256, scene.palette);
        // From over the water toward the coast: sea (ramp E), shore and land.
        {
            const coast& k = COASTS[&t - THEATRES];
            view3d_params p = view3d_default_params;
            p.visual_range = 7;
            view3d_set_params(p);
            // This height is absolute, unlike that of the cameras below, which is added to the
            // ground height.
            viewpoint cam = {k.x, k.y, 3000 * FT, {}};
            matrix_from_angles(k.heading, 0xf0000000u, 0, cam.m);
            scene.clear(0);
            render_world_view(cam);
            int water = 0, land = 0;
            for (uint8_t px : scene.pixels) {
                water += px >= 127 && px <= 134;
                land += px >= 71 && px <= 126;
            }
            EXPECT_GT(water, 320 * 200 / 10) << t;
            EXPECT_GT(land, 320 * 200 / 20) << t;
            scene.write_png((frames / (std::string(t) + "_coast.png")).string());
        }
        for (const camera& c : cameras) {
            view3d_params p = view3d_default_params;
            p.visual_range = 7;
            p.terrain_detail = c.detail;
            view3d_set_params(p);
            viewpoint cam;
            if (c.x) {
                cam = {c.x, c.y, terrain_height(c.x, c.y) + c.z_above * FT, {}};
                matrix_from_angles(c.heading, c.pitch, 0, cam.m);
            } else {
                cam = world_scenes::camera(c.z_above);
            }
            view3d_set_camera(cam);
            scene.clear(0);
            render_world_view(cam);
            int ground = 0;
            // This range covers sea as well as land, so a view filled with water still counts as
            // ground.
            for (uint8_t px : scene.pixels) ground += px >= 71 && px <= 154;
            std::string what = std::string(t) + " " + c.name;
            // Looking up, ground must fill under 16000 of the 64000 pixels; other views need more
            // than 21333. The name is wrapped in std::string to compare text, not pointers.
            if (std::string(c.name) == "up_85")
                EXPECT_LT(ground, 320 * 200 / 4) << what;
            else
                EXPECT_GT(ground, 320 * 200 / 3) << what;
            scene.write_png((frames / (std::string(t) + "_" + c.name + ".png")).string());
        }
    }
    // The parameters outlive the test, so the defaults are put back for tests that run later in
    // this process.
    view3d_set_params(view3d_default_params);
}

}  // namespace

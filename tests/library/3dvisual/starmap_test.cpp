#include "library/3dvisual/starmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/pal3d.h"
#include "support/expect_fatal.h"
#include "support/render3d.h"

namespace {

binary_angle deg(int d) {
    return static_cast<binary_angle>(static_cast<int64_t>(d) * 0x100000000LL / 360);
}

struct Stars : ::testing::Test {
    render3d_scene scene{64, 64};
    void SetUp() override {
        for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(i);
        pal3d_glare_request = 0;
    }
    void TearDown() override {
        stars_unload();
        pal3d_glare_request = 0;
    }
    void set(int32_t light, int32_t sun_pitch, int32_t flags, int32_t z = 0x100000) {
        view3d_params p = view3d_default_params;
        p.light_level = light;
        p.sun_pitch = sun_pitch;
        p.sun_heading = 0;
        p.flags = flags;
        view3d_set_params(p);
        scene.camera_at(0x8000000, 0x8000000, z);
    }
};

TEST_F(Stars, FileLengthsAndCounts) {
    const struct {
        int32_t size;
        const char* fatal;
        int32_t count;
    } cases[] = {{0, "", 0},
                 {4, "", 1},
                 {5, "STARMAP.BIN file length is not a multiple of (sizeof) star.", 0},
                 {3, "STARMAP.BIN file length is not a multiple of (sizeof) star.", 0},
                 {400, "", 100}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(static_cast<size_t>(c.size) + 1, 32);
        std::string text = fatal_text_of([&] { stars_install(bytes.data(), c.size); });
        if (*c.fatal)
            EXPECT_NE(text.find(c.fatal), std::string::npos) << c.size;
        else
            EXPECT_EQ(text, "") << c.size;
        EXPECT_EQ(starmap_stars.count, c.count) << c.size;
    }
}

// One star of each class straight ahead, spread across the view; which come out at a light level.
TEST_F(Stars, ClassesComeOutAsTheNightDarkens) {
    std::vector<uint8_t> file;
    for (int c = 0; c < 16; c++) {
        file.push_back(static_cast<uint8_t>(c));
        file.push_back(static_cast<uint8_t>(32 - 8 + c));  // across
        file.push_back(64);                                // ahead
        file.push_back(32);
    }
    // A star without a direction, of its own colour.
    file.insert(file.end(), {15, 32, 32, 32});
    ASSERT_TRUE(stars_install(file.data(), static_cast<int32_t>(file.size())));
    const struct {
        int32_t light;
        std::vector<int> shown;
    } cases[] = {
        {644245094, {}},
        {644245095, {0, 1, 2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15}},
        {0x40000000, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {0x60000000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        // The sun is down, so nothing else is drawn.
        set(c.light, 0x10000000, 0);
        scene.clear(0);
        sky_draw_sun_stars();
        for (int k = 0; k < 16; k++) {
            bool want = std::find(c.shown.begin(), c.shown.end(), k) != c.shown.end();
            int n = scene.count(static_cast<uint8_t>(168 + k));
            // Class 15 has the extra star with no direction: never more than one pixel.
            EXPECT_EQ(n, want ? 1 : 0) << "class " << k << " at " << c.light;
        }
        EXPECT_EQ(pal3d_glare_request, 0);
    }
}

// Clouds shown hide the sun and the stars unless the camera is on top of the layer.
TEST_F(Stars, TheLayerHidesSunAndStarsFromBelow) {
    const uint8_t star[4] = {8, 32, 64, 32};
    ASSERT_TRUE(stars_install(star, 4));
    const struct {
        int32_t z;
        int32_t flags;
        bool drawn;
    } cases[] = {{0x100000, VIEW_CLOUDS, false},
                 {26000 << 8, VIEW_CLOUDS, false},
                 {27000 << 8, VIEW_CLOUDS, true},
                 {0x100000, 0, true},
                 {26000 << 8, 0, true}};
    for (const auto& c : cases) {
        set(0x60000000, 0x10000000, c.flags, c.z);
        scene.clear(0);
        sky_draw_sun_stars();
        EXPECT_EQ(scene.count(176), c.drawn ? 1 : 0) << c.z << " " << c.flags;
    }
}

// By day the sun's disc in colour 191 where the sun is; glare only within the cone about the
// view axis, near 2^31 straight at the sun.
TEST_F(Stars, SunDiscAndGlare) {
    set(0, -deg(30), 0);
    binary_angle h, p;
    vector_heading_pitch(view3d.sun, &h, &p);
    const struct {
        int off_degrees;
        bool glare, disc_at_centre;
    } cases[] = {{0, true, true}, {21, false, false}, {30, false, false}, {180, false, false}};
    for (const auto& c : cases) {
        viewpoint cam = {0x8000000, 0x8000000, 0x100000, {}};
        // Off the sun by pitching down; 180 faces away from it.
        if (c.off_degrees == 180)
            matrix_from_angles(h + deg(180), 0, 0, cam.m);
        else
            matrix_from_angles(h, p - deg(c.off_degrees), 0, cam.m);
        view3d_set_camera(cam);
        scene.clear(0);
        pal3d_glare_request = 0;
        sky_draw_sun_stars();
        EXPECT_EQ(pal3d_glare_request > 0, c.glare) << c.off_degrees;
        if (c.off_degrees == 0) {
            EXPECT_GT(pal3d_glare_request, 0x7f000000);
        }
        EXPECT_EQ(scene.at(32, 32) == 191, c.disc_at_centre) << c.off_degrees;
        if (c.off_degrees == 180) {
            EXPECT_EQ(scene.count(191), 0);
        }
    }
    // About 3.4 degrees of radius: a disc of radius 1 in a 90 degree view 64 wide.
    viewpoint cam = {0x8000000, 0x8000000, 0x100000, {}};
    matrix_from_angles(h, p, 0, cam.m);
    view3d_set_camera(cam);
    scene.clear(0);
    sky_draw_sun_stars();
    EXPECT_EQ(scene.count(191), 5);
    // A sun lower than 10 degrees is not drawn.
    set(0, -deg(9), 0);
    vector_heading_pitch(view3d.sun, &h, &p);
    matrix_from_angles(h, p, 0, cam.m);
    view3d_set_camera(cam);
    scene.clear(0);
    pal3d_glare_request = 0;
    sky_draw_sun_stars();
    EXPECT_EQ(scene.count(191), 0);
    EXPECT_EQ(pal3d_glare_request, 0);
}

}  // namespace

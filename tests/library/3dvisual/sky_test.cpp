#include "library/3dvisual/sky.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrcols.h"
#include "support/render3d.h"

namespace {

binary_angle deg(int d) {
    return static_cast<binary_angle>(static_cast<int64_t>(d) * 0x100000000LL / 360);
}

// Distinct remapped colours: in-cloud fill 156 -> 100, cloud top 166 -> 120, ground 70 -> 130.
struct Sky : ::testing::Test {
    render3d_scene scene{64, 64};
    void SetUp() override {
        for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(i);
        pal3d_remap[156] = 100;
        pal3d_remap[166] = 120;
        pal3d_remap[70] = 130;
        terrain_ground_colour = 70;
        objbuf_reset();
    }
    void TearDown() override {
        for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(i);
        terrain_ground_colour = 0;
    }
    void look(int32_t z, int pitch_degrees, int roll_degrees, bool clouds) {
        view3d_params p = view3d_default_params;
        p.flags = clouds ? VIEW_CLOUDS : 0;
        view3d_set_params(p);
        viewpoint cam = {0x8000000, 0x8000000, z, {}};
        matrix_from_angles(0, deg(pitch_degrees), deg(roll_degrees), cam.m);
        view3d_set_camera(cam);
        objbuf_reset();
    }
};

// Ground below the horizon first, sky above it after the terrain (the viewport sees 45 degrees
// either side of its centre): where each lands for a camera. The default layer lies at
// 25000..27000 ft.
TEST_F(Sky, GroundBelowAndSkyAboveTheHorizon) {
    const int32_t below = 0x100000, inside = 26000 << 8, above = 28000 << 8;
    const struct {
        int32_t pitch_degrees, roll_degrees, z;
        bool clouds;
        int top, bottom, left_middle, right_middle;  // pixel colours, -1 when not probed
    } cases[] = {
        {0, 0, below, false, 156, 130, -1, -1},
        {-60, 0, below, false, 130, 130, 130, 130},
        {60, 0, below, false, 156, 156, 156, 156},
        {0, 90, below, false, -1, -1, 156, 130},
        {0, -90, below, false, -1, -1, 130, 156},
        // Straight up: the in-cloud colour fills the view; straight down: the ground.
        {85, 0, below, false, 100, 100, 100, 100},
        {-85, 0, below, false, 130, 130, 130, 130},
        // Inside the layer with clouds shown the in-cloud fill covers everything.
        {-85, 0, inside, true, 100, 100, 100, 100},
        {85, 0, inside, true, 100, 100, 100, 100},
        {0, 0, inside, true, 100, 100, 100, 100},
        // Above it: the cloud top below the horizon, the sky above.
        {0, 0, above, true, 156, 120, -1, -1},
        {-85, 0, above, true, 120, 120, 120, 120},
        {85, 0, above, true, 100, 100, 100, 100},
        // Clouds not shown: the ground under a camera above the layer's height.
        {-85, 0, above, false, 130, 130, 130, 130},
    };
    for (const auto& c : cases) {
        look(c.z, c.pitch_degrees, c.roll_degrees, c.clouds);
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
                << c.pitch_degrees << "/" << c.roll_degrees << " z " << c.z << " at " << pr.x << ","
                << pr.y;
        }
        EXPECT_EQ(scene.count(0), 0) << c.pitch_degrees << "/" << c.roll_degrees << " z " << c.z;
    }
}

// Above the horizon the band of the haze colours lies under the sky: shaded from the horizon up
// when the band can be seen against the sky (clouds not shown, or from above the layer),
// flat 166 below a layer that is shown.
TEST_F(Sky, TheHazeBandIsShadedUnlessSeenUnderTheLayer) {
    const struct {
        int32_t z;
        bool clouds;
        bool shaded;
    } cases[] = {{0x100000, false, true}, {28000 << 8, true, true}, {0x100000, true, false}};
    for (const auto& c : cases) {
        look(c.z, 0, 0, c.clouds);
        // The shade table darkens 166 and 167 with the level, so a shaded band holds more colours.
        for (int l = 0; l < 256; l++) {
            shade_table[166][l] = static_cast<uint8_t>(200 + (l >> 5));
            shade_table[167][l] = static_cast<uint8_t>(210 + (l >> 5));
        }
        scene.clear(0);
        sky_draw_extras();
        int band = 0, flat = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 64; x++) {
                uint8_t v = scene.at(x, y);
                band += v >= 200 && v < 220;
                flat += v == 166;
            }
        EXPECT_EQ(band > 0, c.shaded) << c.z << " " << c.clouds;
        EXPECT_EQ(flat > 0, !c.shaded) << c.z << " " << c.clouds;
        for (int l = 0; l < 256; l++) shade_table[166][l] = 166, shade_table[167][l] = 167;
    }
}

// The balls fill the whole rectangle only beyond 80 degrees; at exactly 80 the horizon's
// polygons are drawn (here the horizon lies below the rectangle, so all is sky, in polygons).
TEST_F(Sky, AttitudeBallsFillWholeOnlyBeyondEightyDegrees) {
    const uint32_t ground = 0xe0e0e0e0u, sky = 0xf2f2f2f2u;
    const struct {
        int32_t pitch;
        int centre;  // colour at the rectangle's centre
    } cases[] = {{0x38e38e39, 0xf2}, {0x38e38e3a, 0xf2}, {-0x38e38e39, 0xe0}, {-0x38e38e3a, 0xe0},
                 {0, 0xf2},          {0x8000000, 0xf2},  {-0x8000000, 0xe0}};
    for (const auto& c : cases) {
        scene.clear(0);
        horizon_draw_ball(8, 8, 32, 32, c.pitch, 0, ground, sky);
        // Just above the centre row: sky at pitch 0 and nose up, ground 11 degrees nose down.
        EXPECT_EQ(scene.at(24, 22), c.centre) << c.pitch;
        EXPECT_EQ(scene.at(4, 4), 0) << "nothing outside the rectangle, pitch " << c.pitch;
    }
    // The picture is the same either way (the horizon lies far outside the rectangle), so the
    // polygons drawn tell the two paths apart: the sky's polygon at exactly 80 degrees, a clear
    // beyond, both ways round.
    const struct {
        int32_t pitch;
        int32_t polygons;
    } paths[] = {{0x38e38e39, 1}, {0x38e38e3a, 0}, {-0x38e38e39, 1}, {-0x38e38e3a, 0}};
    for (const auto& c : paths) {
        scene.clear(0);
        poly_count = 0;
        horizon_draw_ball(8, 8, 32, 32, c.pitch, 0, ground, sky);
        EXPECT_EQ(poly_count, c.polygons) << c.pitch;
        EXPECT_EQ(scene.count(c.pitch > 0 ? 0xf2 : 0xe0), 32 * 32) << c.pitch;
    }
}

// The curved ball bends the horizon through the ends of its equator: nose up the sky reaches
// below the centre, nose down the ground above it. Near level the disc asked for is far larger
// than any window (radius about 10^8 plane units) and is clipped.
TEST_F(Sky, TheCurvedBallsHugeDiscIsClipped) {
    const uint32_t ground = 0xe2e2e2e2u, sky = 0xe6e6e6e6u;
    const struct {
        int32_t m5;  // the forward vector's height
        int upper, lower;
    } cases[] = {{262144, 0xe6, 0xe2},
                 {-262144, 0xe6, 0xe2},
                 {0, 0xe6, 0xe2},
                 {0x40000000, 0xe6, 0xe6},
                 {-0x40000000, 0xe2, 0xe2}};
    for (const auto& c : cases) {
        viewpoint vp = {};
        vp.m.m[5] = c.m5;
        vp.m.m[8] = 0x7fffffff;
        scene.clear(0);
        horizon_draw_view_marker(8, 8, 48, 48, vp, ground, sky);
        EXPECT_EQ(scene.at(32, 24), c.upper) << c.m5;
        EXPECT_EQ(scene.at(32, 40), c.lower) << c.m5;
        // Nothing lands outside the rectangle.
        EXPECT_EQ(scene.at(4, 4), 0) << c.m5;
        EXPECT_EQ(scene.at(60, 60), 0) << c.m5;
        EXPECT_EQ(scene.at(32, 4), 0) << c.m5;
    }
}

// ---- line of sight ----------------------------------------------------------------------

struct sample {
    int32_t x, y;
};
std::vector<sample> samples;
int32_t ridge_from, ridge_to, ridge_height;

// A flat ground at 0 with a ridge across x in [ridge_from, ridge_to].
int32_t counting_height(int32_t x, int32_t y) {
    samples.push_back({x, y});
    return x >= ridge_from && x <= ridge_to ? ridge_height : 0;
}

struct LineOfSight : ::testing::Test {
    void SetUp() override {
        samples.clear();
        terrain_line_of_sight_set_height(counting_height);
        terrain_grid_top = 2000 << 8;
    }
    void TearDown() override {
        terrain_line_of_sight_set_height(nullptr);
        terrain_grid_top = 0;
    }
};

TEST_F(LineOfSight, FineSamplesNearTheStartThenCoarseOnesShortOfTheEnd) {
    const int32_t L = 64 << 16, Z = 100 << 8;
    const struct {
        const char* what;
        vector3 a, b;
        int32_t from, to, height;
        int free;
        size_t sampled;
    } cases[] = {
        {"open ground", {0, 0, Z}, {L, 0, Z}, 1, 0, 0, 1, 15},
        // Between the coarse samples at 3/8 and 4/8 of the way: not seen.
        {"ridge between coarse samples",
         {0, 0, Z},
         {L, 0, Z},
         3 * L / 8 + 1,
         L / 2 - 1,
         1 << 20,
         1,
         15},
        {"ridge on a coarse sample", {0, 0, Z}, {L, 0, Z}, L / 2 - 1, L / 2 + 1, 1 << 20, 0, 12},
        {"ridge on a fine sample", {0, 0, Z}, {L, 0, Z}, 3 * L / 64, 3 * L / 64, 1 << 20, 0, 4},
        {"start below the ground", {0, 0, Z}, {L, 0, Z}, 0, 0, Z + 1, 0, 1},
        {"end below the ground", {0, 0, Z}, {L, 0, Z}, L, L, Z * 8, 1, 15},
        {"both ends 1 ft above the peak",
         {0, 0, 2001 << 8},
         {L, 0, 2001 << 8},
         0,
         L,
         3000 << 8,
         1,
         0},
        {"one end at the peak", {0, 0, 2000 << 8}, {L, 0, 2001 << 8}, 1, 0, 0, 1, 15},
    };
    for (const auto& c : cases) {
        samples.clear();
        ridge_from = c.from, ridge_to = c.to, ridge_height = c.height;
        EXPECT_EQ(terrain_line_of_sight(c.a, c.b, 3), c.free) << c.what;
        EXPECT_EQ(samples.size(), c.sampled) << c.what;
    }
}

TEST_F(LineOfSight, SamplePositions) {
    ridge_from = 1, ridge_to = 0;
    const vector3 a = {1000, -640, 0}, b = {1000 + (64 << 10), -640 - (64 << 12), 1};
    ASSERT_EQ(terrain_line_of_sight(a, b, 3), 1);
    ASSERT_EQ(samples.size(), 15u);
    for (int k = 0; k < 15; k++) {
        // 1/64 steps for the first eight, then 1/8 steps from 1/8 of the way.
        int64_t part64 = k < 8 ? k : 8 * (k - 7);
        EXPECT_EQ(samples[k].x, 1000 + part64 * (1 << 10)) << k;
        EXPECT_EQ(samples[k].y, -640 - part64 * (1 << 12)) << k;
    }
}

}  // namespace

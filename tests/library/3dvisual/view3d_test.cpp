/*
 * Checks how the view is set up from its parameters and camera, and how it turns world points into
 * view space. view3d_set_params and view3d_set_camera fill the global view3d record, and the tests
 * read their expectations from it. Some fields, shadows_on among them, depend on both, so those
 * tests set the parameters first, then the camera, and only then look. The last two tests compare
 * the faster ways of transforming points, lookup tables and whole rows, with the plain matrix or
 * single-point transform.
 */
#include "library/3dvisual/view3d.h"

#include <gtest/gtest.h>

#include "support/render3d.h"

namespace {

// Each test gets its own 64 by 64 scene, but the view behind it is global.
struct View : ::testing::Test {
    render3d_scene scene{64, 64};
};

TEST_F(View, CameraAtTheGroundIsRaisedOneFoot) {
    // Heights are in 1/256 ft, so 0x100 is one foot. Only a camera at or below 0 is raised; a
    // height of 1, far less than a foot, stays as it is.
    const struct {
        int32_t z, expected;
    } cases[] = {{0, 0x100}, {-5000, 0x100}, {1, 1}, {0x20000, 0x20000}};
    for (auto& c : cases) {
        scene.camera_at(0x8000000, 0x8000000, c.z);
        EXPECT_EQ(view3d_camera.z, c.expected) << c.z;
        EXPECT_EQ(view3d.height_above_ground, c.expected);
    }
}

TEST_F(View, TileSectorAndWorldFlags) {
    // A tile is 2^22 units, so 0x0c45678 is tile 3 with 0x045678 left over, and 0x0fffffff is the
    // last unit of tile 63. The sectors fit 6 plus the coordinate divided by 2^26: 6 for this x, 6
    // + 3 = 9 for this y.
    scene.camera_at(0x0c45678, 0x0fffffff, 0x1000);
    EXPECT_EQ(view3d.in_world, 1);
    EXPECT_EQ(view3d.tile_x, 3);
    EXPECT_EQ(view3d.tile_pos_x, 0x045678);
    EXPECT_EQ(view3d.tile_y, 63);
    EXPECT_EQ(view3d.sector_x, 6);
    EXPECT_EQ(view3d.sector_y, 9);
    // Just west of the world the division has to round down, not towards zero, to give sector 5
    // instead of 6.
    scene.camera_at(-0x100, 0x8000000, 0x1000);
    EXPECT_EQ(view3d.in_world, 0);
    EXPECT_EQ(view3d.sector_x, 5);
}

TEST_F(View, SetParamsAdjustsTheRecord) {
    // Palette modes 1 and 2 both clear flag 0x02, and mode 2 also turns terrain detail and object
    // textures down to 0. Cloud layer 1 moves the clouds to 13000..15000 ft; the other layers keep
    // 6400000..6912000, which is 25000..27000 ft in 1/256 ft.
    const struct {
        int32_t palette_mode, cloud_layer;
        int32_t detail, textures, flags, base, top;
    } cases[] = {
        {0, 0, 2, 3, 0x0a, 6400000, 6912000}, {1, 0, 2, 3, 0x08, 6400000, 6912000},
        {2, 0, 0, 0, 0x08, 6400000, 6912000}, {0, 1, 2, 3, 0x0a, 13000 << 8, 15000 << 8},
        {0, 2, 2, 3, 0x0a, 6400000, 6912000},
    };
    for (auto& c : cases) {
        // Each case starts from a fresh copy of the defaults, so an adjustment made for one does
        // not reach the next.
        view3d_params p = view3d_default_params;
        p.palette_mode = c.palette_mode;
        p.cloud_layer = c.cloud_layer;
        view3d_set_params(p);
        const view3d_params& cur = view3d_params_cur;
        EXPECT_EQ(cur.terrain_detail, c.detail) << c.palette_mode << "/" << c.cloud_layer;
        EXPECT_EQ(cur.object_textures, c.textures);
        EXPECT_EQ(cur.flags, c.flags);
        EXPECT_EQ(cur.cloud_base, c.base);
        EXPECT_EQ(cur.cloud_top, c.top);
    }
    EXPECT_EQ(view3d.cloud_grid_height, 14000);
}

TEST_F(View, SunVectorSlopesAndShadows) {
    view3d_params p = view3d_default_params;
    // A quarter turn down, the direction the light travels. With the sun overhead a shadow falls
    // straight below its object, so both slopes are 0.
    p.sun_pitch = -0x40000000;  // overhead
    view3d_set_params(p);
    EXPECT_EQ(view3d.shadow_slope_x, 0);
    EXPECT_EQ(view3d.shadow_slope_y, 0);
    EXPECT_NEAR(view3d.sun.z, FIX_ONE, 2);
    scene.camera_at(0x8000000, 0x8000000, 0x1000);
    EXPECT_EQ(view3d.shadows_on, 1);

    // A sun 5 degrees up lights by its own vector but casts the shadows of a 10-degree sun,
    // and no shadows at all.
    p.sun_heading = 0;
    // 5 degrees as a binary angle: 2^32 * 5 / 360, about 59652324, negative because the light
    // comes down.
    p.sun_pitch = -59652324;
    view3d_set_params(p);
    // The vector is a fraction of 2^31: 0.0872 * 2^31 is about 187.2 million, so the sun's height
    // itself is not raised to 10 degrees.
    EXPECT_NEAR(view3d.sun.z, 187163011, 1 << 20);  // sin 5 degrees
    // Kept for comparison with the slope at SUN_SHADOW_PITCH. The true cotangent of 5 degrees is
    // 11.43, more than the 8 that a signed 1.28 number can hold, so the slope has to stop at the
    // limit.
    int32_t low_slope = view3d.shadow_slope_y;
    p.sun_pitch = SUN_SHADOW_PITCH;
    view3d_set_params(p);
    EXPECT_EQ(view3d.shadow_slope_y, low_slope);
    // cot 10 degrees in 1.28: shadows shift the way the light travels (+y for heading 0).
    EXPECT_NEAR(view3d.shadow_slope_y, static_cast<int32_t>(5.671 * (1 << 28)), 1 << 22);
    EXPECT_EQ(view3d.shadow_slope_x, 0);
    p.sun_pitch = -59652324;
    view3d_set_params(p);
    // The camera is placed again after the change of sun, and shadows_on is read only then.
    scene.camera_at(0x8000000, 0x8000000, 0x1000);
    EXPECT_EQ(view3d.shadows_on, 0);
}

TEST_F(View, ShadowsByCloudPosition) {
    // Position 0 is below the clouds, 1 within them, 2 above. Shadows need a camera above the
    // clouds, or below them with layer 0. The last case stands exactly on the base of 6400000 and
    // already counts as within.
    const struct {
        int32_t layer, z, position, shadows;
    } cases[] = {{0, 0x1000, 0, 1},
                 {2, 0x1000, 0, 0},
                 {2, 6500000, 1, 0},
                 {2, 7000000, 2, 1},
                 {0, 6400000, 1, 0}};
    for (auto& c : cases) {
        view3d_params p = view3d_default_params;
        p.cloud_layer = c.layer;
        view3d_set_params(p);
        scene.camera_at(0x8000000, 0x8000000, c.z);
        EXPECT_EQ(view3d.cloud_position, c.position) << c.layer << " " << c.z;
        EXPECT_EQ(view3d.shadows_on, c.shadows) << c.layer << " " << c.z;
    }
}

TEST_F(View, ViewportAndAspect) {
    view3d_set_viewport(10, 20, 320, 200);
    // Right and bottom are the last pixels inside: 10 + 320 - 1 = 329 and 20 + 200 - 1 = 219. The
    // screen's clip rectangle has to follow the same edges.
    EXPECT_EQ(view3d.vp_right, 329);
    EXPECT_EQ(view3d.vp_bottom, 219);
    EXPECT_EQ(view3d.aspect, 214748364);
    int32_t clip[4];
    screen_get_clip(clip);
    EXPECT_EQ(clip[0], 10);
    EXPECT_EQ(clip[3], 219);
    // Puts the global viewport back to the fixture's 64 by 64.
    view3d_set_viewport(0, 0, 64, 64);
}

TEST_F(View, AnglesOfAMatrix) {
    const struct {
        binary_angle h, p, r;
    } cases[] = {{0, 0, 0},
                 {0x40000000, 0, 0},
                 {0x20000000, 0x10000000, 0x08000000},
                 {0xe0000000, 0xf0000000, 0xc0000000}};
    for (auto& c : cases) {
        matrix3 m;
        matrix_from_angles(c.h, c.p, c.r, m);
        binary_angle h, p, r;
        matrix_get_angles(m, &h, &p, &r);
        // The difference is taken unsigned and then read as signed, so angles on either side of 0
        // compare as close: 0xffffffff against 0 is -1. The tolerance of 2^20 is about 0.09
        // degrees.
        EXPECT_NEAR(static_cast<int32_t>(h - c.h), 0, 1 << 20) << std::hex << c.h;
        EXPECT_NEAR(static_cast<int32_t>(p - c.p), 0, 1 << 20);
        EXPECT_NEAR(static_cast<int32_t>(r - c.r), 0, 1 << 20);
    }
    matrix3 id;
    matrix_identity(id);
    // Starting from 1 shows that the zeros are really written by the call.
    binary_angle h = 1, p = 1, r = 1;
    matrix_get_angles(id, &h, &p, &r);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(r, 0u);
    // Pitched straight up: heading and roll are 0 whatever the other rows say.
    matrix3 up = {{0x7fffffff, 0, 0, 0, 0, 0x7fffffff, 0, -0x7fffffff, 0}};
    matrix_get_angles(up, &h, &p, &r);
    EXPECT_NEAR(static_cast<double>(p), 0x40000000u, 1);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(r, 0u);
}

// The grid tables turn offsets into view space like the matrix itself.
TEST_F(View, GridTablesMatchTheMatrix) {
    viewpoint cam = {0x8000000, 0x8000000, 0x10000, {}};
    matrix_from_angles(0x12345678, 0x0a000000, 0x05000000, cam.m);
    view3d_set_camera(cam);
    const int offsets[][3] = {{3, -7, 5}, {-32, 32, 0}, {17, 1, -20}};
    for (auto& o : offsets) {
        // The coarse table has a step of 4096 units and keeps offset 0 at index 32, so the offsets
        // must stay within -32..32.
        vector3 world = {o[0] * 4096, o[1] * 4096, o[2] * 4096};
        vector3 exact;
        matrix_mul_vector(view3d.matrix, world, exact);
        for (int r = 0; r < 3; r++) {
            // A view coordinate is the sum of one entry per world axis. Each entry is rounded on
            // its own, so the sum may differ from the matrix product by a few units.
            int32_t sum = 0;
            for (int c = 0; c < 3; c++) sum += view3d.coarse_table[r][c][32 + o[c]];
            EXPECT_NEAR(sum, (&exact.x)[r], 3) << r;
        }
        // The post table steps by 2^18 units, a quarter of a cell, with offset 0 at index 128. It
        // has columns for x and y only here, which is why the point has height 0.
        vector3 post = {o[0] << 18, o[1] << 18, 0};
        matrix_mul_vector(view3d.matrix, post, exact);
        for (int r = 0; r < 3; r++)
            EXPECT_NEAR(view3d.post_table[r][0][128 + o[0]] + view3d.post_table[r][1][128 + o[1]],
                        (&exact.x)[r], 3);
    }
}

// A row stepped along y lands on the same view positions as each point on its own, also where
// the differences to the camera wrap and the row falls back to the points one by one.
TEST_F(View, ARowOfPointsIsEachPointTransformed) {
    const struct {
        int32_t cam_x, cam_y, cam_z;
        binary_angle heading, pitch, roll;
        int32_t x, y, step;
    } cases[] = {
        {0x8000000, 0x8000000, 0x10000, 0x12345678, 0x0a000000, 0x05000000, 0x7f00000, 0, 1 << 20},
        {0x0123457, 0x0fedcba, 0x700000, 0xc0000001, 0xf0000000, 0x7fffffff, 0, 0x100000, 1 << 20},
        {0x4000000, 0x4000000, 0x2000, 0x40000000, 0, 0, 0x4000000, 0x3000000, -(1 << 18)},
        // The row crosses the wrap: y - camera runs past 2^31.
        {0, -0x7ff00000, 0x2000, 0x2468ace0, 0x11111111, 0x0f0f0f0f, 0x100000, 0, 1 << 20},
    };
    // Long enough for the last row to wrap early: its y starts 0x7ff00000 from the camera, and one
    // step of 0x100000 already reaches 2^31.
    constexpr int N = 200;
    for (const auto& c : cases) {
        viewpoint cam = {c.cam_x, c.cam_y, c.cam_z, {}};
        matrix_from_angles(c.heading, c.pitch, c.roll, cam.m);
        view3d_set_camera(cam);
        int32_t z[N];
        // Heights jump about from point to point (0, 977, 1954, 2931, 907 before the shift), so a
        // row that steps z evenly along with y would not match.
        for (int k = 0; k < N; k++) z[k] = (k * 977 % 3001) << 12;
        vector3 row[N];
        view3d_world_row_to_view(c.x, c.y, c.step, z, N, row);
        for (int k = 0; k < N; k++) {
            vector3 want;
            view3d_world_to_view(c.x, c.y + c.step * k, z[k], want);
            // Compared exactly, unlike the tables above: the row must give the same bits as the
            // single transform, whichever way it was computed.
            ASSERT_EQ(row[k].x, want.x) << c.cam_y << " " << k;
            ASSERT_EQ(row[k].y, want.y) << c.cam_y << " " << k;
            ASSERT_EQ(row[k].z, want.z) << c.cam_y << " " << k;
        }
    }
}

}  // namespace

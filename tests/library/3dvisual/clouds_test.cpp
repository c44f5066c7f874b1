#include "library/3dvisual/clouds.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/viewgrid.h"
#include "support/render3d.h"

namespace {

constexpr int32_t TILE = 1 << 22;

std::vector<display_entry> filed;

struct Clouds : ::testing::Test {
    render3d_scene scene{64, 64};
    void SetUp() override {
        filed.clear();
        objbuf_reset();
        objbuf_set_drawer(DISPLAY_CLOUD, [](const display_entry* e) { filed.push_back(*e); });
    }
    void TearDown() override { objbuf_set_drawer(DISPLAY_CLOUD, nullptr); }
    // The camera over the middle of tile (32, 32), the default layer at 25000..27000 ft.
    void camera_at_feet(int32_t feet) {
        view3d_set_params(view3d_default_params);
        scene.camera_at(32 * TILE + TILE / 2, 32 * TILE + TILE / 2, feet << 8);
    }
    static void range(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        cloudgrid_range = {x0, x1, y0, y1, (x1 - x0 + 1) * (y1 - y0 + 1)};
    }
    // Every post of the range's tiles the given distance ahead, at a level.
    static void posts_at(int32_t distance, int32_t level) {
        const grid_range& r = cloudgrid_range;
        for (int i = (32 + r.x_first) * 4; i <= (32 + r.x_last) * 4 + 4; i++)
            for (int j = (32 + r.y_first) * 4; j <= (32 + r.y_last) * 4 + 4; j++) {
                poly_vertex& v = cloud_vertex_grid[i][j];
                v = {};
                v.y = distance;
                v.shade = level << POLY_SHADE_SHIFT;
            }
    }
    static int32_t level(int i, int j) {
        return static_cast<int32_t>(static_cast<uint32_t>(cloud_vertex_grid[i][j].shade) >> 23);
    }
    static void collect() {
        clouds_collect();
        objbuf_draw();
    }
};

TEST_F(Clouds, TheHazeStartsNearerTheHigherTheCameraBelowTheLayer) {
    const struct {
        int32_t feet, tiles;
    } cases[] = {{0, 10},    {1999, 10},  {2000, 9},   {4000, 8},
                 {20000, 0}, {24999, -2}, {26000, 10}, {28000, 10}};
    for (const auto& c : cases) {
        camera_at_feet(c.feet);
        EXPECT_EQ(clouds_haze_start(), c.tiles * TILE) << c.feet;
    }
}

// One far tile, ten tiles out along x: filed or not, and the levels of its corners.
TEST_F(Clouds, FarTilesFadeIntoTheHazeAndEndAtEighteenTiles) {
    const int i = 42 * 4, j = 32 * 4;
    const struct {
        const char* what;
        int32_t feet, distance;
        bool is_filed;
        int32_t first, others;
    } cases[] = {
        {"inside the clear range", 0, 9 * TILE, true, 40, 40},
        // Two tiles into the haze: two whole steps of (17 - 10) / 12 tiles.
        {"12 tiles out", 0, 12 * TILE, true, 40 + 3 * 18, 40},
        {"12 tiles out, 4000 ft up", 4000, 12 * TILE, true, 40 + 6 * 18, 40},
        {"between 17 and 18 tiles", 0, 17 * TILE + TILE / 2, true, 230, 230},
        {"18 tiles", 0, 18 * TILE, true, 230, 230},
        {"18 tiles and a unit", 0, 18 * TILE + 1, false, 230, 40},
        {"behind the camera", 0, -12 * TILE, true, 40, 40},
    };
    for (const auto& c : cases) {
        camera_at_feet(c.feet);
        range(10, 10, 0, 0);
        posts_at(c.distance, 40);
        objbuf_reset();
        filed.clear();
        collect();
        ASSERT_EQ(filed.size(), c.is_filed ? 1u : 0u) << c.what;
        // A tile that is not filed takes no display entry.
        EXPECT_EQ(objbuf_counts.used, c.is_filed ? 1 : 0) << c.what;
        if (c.is_filed) {
            EXPECT_EQ(filed[0].depth, c.distance) << c.what;
            EXPECT_EQ(filed[0].data[CLOUD_CELL_TYPE], 1) << c.what;
            EXPECT_EQ(filed[0].data[CLOUD_POST_X], i) << c.what;
            EXPECT_EQ(filed[0].data[CLOUD_POST_Y], j) << c.what;
        }
        EXPECT_EQ(level(i, j), c.first) << c.what;
        EXPECT_EQ(level(i + 4, j), c.others) << c.what;
        EXPECT_EQ(level(i, j + 4), c.others) << c.what;
        EXPECT_EQ(level(i + 4, j + 4), c.others) << c.what;
    }
}

// A cell with every corner beyond one side of the view is not filed, but takes its pool entry,
// so that the entries filed after it are dropped when the pool runs full as they were before.
TEST_F(Clouds, CellsWhollyBeyondOneSideTakeAnEntryButAreNotFiled) {
    const int i = 42 * 4, j = 32 * 4;  // one far tile; a half-tile cell of the camera's tile
    const int32_t L = CLIP_LEFT, R = CLIP_RIGHT, T = CLIP_TOP, B = CLIP_BOTTOM, N = CLIP_NEAR;
    const struct {
        const char* what;
        int32_t at_00, at_04, at_44, at_40;  // corner outcodes (post offsets along x, y)
        bool is_filed;
    } cases[] = {
        {"inside", 0, 0, 0, 0, true},
        {"all left", L, L, L, L, false},
        {"all behind", N | L, N, N | R, N | T, false},
        {"left with top and bottom", L | T, L, L | B, L, false},
        {"one corner inside", L, L, 0, L, true},
        {"across the view", L, R, L, R, true},
        {"above and to the left", T, L, T, L, true},
    };
    for (bool near : {false, true}) {
        for (const auto& c : cases) {
            camera_at_feet(0);
            int span = near ? 2 : 4, ci = near ? 32 * 4 : i;
            if (near)
                range(0, 0, 0, 0);
            else
                range(10, 10, 0, 0);
            posts_at(9 * TILE, 40);
            // A half-tile cell's corners are (0, 0), (0, 2), (2, 2), (2, 0); the others of the
            // camera's tile stay inside.
            cloud_vertex_grid[ci][j].outcode = c.at_00;
            cloud_vertex_grid[ci][j + span].outcode = c.at_04;
            cloud_vertex_grid[ci + span][j + span].outcode = c.at_44;
            cloud_vertex_grid[ci + span][j].outcode = c.at_40;
            objbuf_reset();
            filed.clear();
            collect();
            bool got = false;
            for (const auto& e : filed)
                got |= e.data[CLOUD_POST_X] == ci && e.data[CLOUD_POST_Y] == j;
            EXPECT_EQ(got, c.is_filed) << c.what << (near ? " near" : " far");
            EXPECT_EQ(static_cast<int>(filed.size()), (near ? 4 : 1) - (c.is_filed ? 0 : 1))
                << c.what;
            EXPECT_EQ(objbuf_counts.used, near ? 4 : 1) << c.what;
        }
    }
    // With the pool full, the cell that draws nothing counts as dropped, as a filed one would.
    camera_at_feet(0);
    range(10, 10, 0, 0);
    posts_at(9 * TILE, 40);
    for (int k : {0, 4}) cloud_vertex_grid[i + k][j].outcode = cloud_vertex_grid[i + k][j + 4].outcode = L;
    objbuf_reset();
    while (objbuf_counts.used < OBJBUF_ENTRIES - 1) objbuf_alloc();
    collect();
    EXPECT_EQ(objbuf_counts.used, OBJBUF_ENTRIES);
    EXPECT_EQ(objbuf_counts.dropped, 0);
    objbuf_take_unused();
    EXPECT_EQ(objbuf_counts.used, OBJBUF_ENTRIES);
    EXPECT_EQ(objbuf_counts.dropped, 1);
}

// The near layout: half tiles over the inner 5 x 5 tiles, whole tiles with a midpoint on the
// side facing them in the ring at 3, whole tiles in the ring at 4.
TEST_F(Clouds, TheNearLayoutsCells) {
    const struct {
        int32_t extent;
        std::map<int, int> types;  // cells of each type
    } cases[] = {{2, {{6, 100}}}, {4, {{1, 36}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 100}}}};
    for (const auto& c : cases) {
        camera_at_feet(0);
        range(-c.extent, c.extent, -c.extent, c.extent);
        posts_at(TILE, 10);
        objbuf_reset();
        filed.clear();
        collect();
        std::map<int, int> got;
        for (const auto& e : filed) got[e.data[CLOUD_CELL_TYPE]]++;
        EXPECT_EQ(got, c.types) << c.extent;
    }
    // A cell starts only where the layout holds a type: every second post inside, the first
    // post of each outer tile.
    EXPECT_EQ(clouds_layout(8, 8), 6);
    EXPECT_EQ(clouds_layout(9, 8), 0);
    EXPECT_EQ(clouds_layout(10, 10), 6);
    EXPECT_EQ(clouds_layout(4, 12), 4);   // x offset -3, faces +x
    EXPECT_EQ(clouds_layout(28, 12), 2);  // x offset +3, faces -x
    EXPECT_EQ(clouds_layout(12, 4), 5);
    EXPECT_EQ(clouds_layout(12, 28), 3);
    EXPECT_EQ(clouds_layout(4, 4), 1);
    EXPECT_EQ(clouds_layout(0, 20), 1);
    EXPECT_EQ(clouds_layout(5, 4), 0);
}

// Below the layer near cells thicken into the haze far out; from above they keep their levels.
TEST_F(Clouds, NearCellsHazeOnlyUnderTheLayer) {
    const int i = 32 * 4, j = 32 * 4;  // the first half-tile cell of the camera's tile
    const struct {
        int32_t feet, distance, level;
    } cases[] = {{4000, 7 * TILE, 10},  {4000, 9 * TILE, 64}, {4000, 15 * TILE + 1, 230},
                 {0, 9 * TILE, 10},     {0, 11 * TILE, 64},   {28000, 11 * TILE, 10},
                 {28000, 17 * TILE, 10}};
    for (const auto& c : cases) {
        camera_at_feet(c.feet);
        range(0, 0, 0, 0);
        posts_at(c.distance, 10);
        objbuf_reset();
        filed.clear();
        collect();
        ASSERT_EQ(filed.size(), 4u);
        EXPECT_EQ(level(i, j), c.level) << c.feet << " " << c.distance;
        EXPECT_EQ(level(i + 1, j), 10);
    }
}

// The sheet is seen from both sides: a cell overhead and a cell below both paint.
TEST_F(Clouds, EachSideOfTheSheetFacesItsCamera) {
    const int32_t sheet = 26000 << 8;
    const int i = 32 * 4, j = 32 * 4;
    const struct {
        int32_t feet;
        binary_angle pitch;
    } cases[] = {{20000, 0x10000000}, {32000, static_cast<binary_angle>(-0x10000000)}};
    for (int type : {1, 2, 6}) {
        for (const auto& c : cases) {
            view3d_set_params(view3d_default_params);
            viewpoint cam = {i << 20, (j << 20) - 0x400000, c.feet << 8, {}};
            matrix_from_angles(0, c.pitch, 0, cam.m);
            view3d_set_camera(cam);
            for (int a = 0; a <= 4; a++)
                for (int b = 0; b <= 4; b++) {
                    poly_vertex& v = cloud_vertex_grid[i + a][j + b];
                    vector3 out;
                    view3d_world_to_view((i + a) << 20, (j + b) << 20, sheet, out);
                    v = {};
                    v.x = out.x;
                    v.y = out.y;
                    v.z = view3d_scale_z(out.z);
                    // As the prepared grid holds them.
                    v.outcode = clip3d_outcode(v.x, v.y, v.z);
                    if (!v.outcode) {
                        v.sx = view3d_project_x(v.x, v.y);
                        v.sy = view3d_project_y(v.z, v.y);
                    }
                }
            display_entry e = {};
            e.type = DISPLAY_CLOUD;
            e.data[CLOUD_POST_X] = i;
            e.data[CLOUD_POST_Y] = j;
            e.data[CLOUD_CELL_TYPE] = type;
            scene.clear(0);
            clouds_draw(&e);
            EXPECT_GT(scene.count(166) + scene.count(167), 20) << type << " " << c.feet;
        }
    }
    // Types outside 1..11 draw nothing.
    display_entry bad = {};
    bad.data[CLOUD_POST_X] = i;
    bad.data[CLOUD_POST_Y] = j;
    for (int type : {0, 12, -1}) {
        bad.data[CLOUD_CELL_TYPE] = type;
        scene.clear(0);
        clouds_draw(&bad);
        EXPECT_EQ(scene.count(0), 64 * 64) << type;
    }
}

}  // namespace

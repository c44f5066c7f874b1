/*
 * Checks which ground tiles, terrain sectors, cloud tiles and map tiles are picked for a camera or
 * a map window. A test places the view, calls a set-up function and then reads the bounds it left
 * in a global range, so the set-up must follow the view and precede the reads. Bounds are
 * inclusive: offsets from the camera's tile or sector for the 3D grids, absolute indices for the
 * map. The box tests read global cell records that the test fills by hand.
 */
#include "library/3dvisual/viewgrid.h"

#include <gtest/gtest.h>

#include "library/graphics/view2d.h"
#include "support/render3d.h"

namespace {

// World units: at 256 to the foot, a tile of 4194304 units is 16384 ft wide.
constexpr int32_t TILE = 1 << 22;
constexpr int32_t FT = 256;
// A full turn is 2^32, so these are 90 and 270 degrees. As a pitch they point straight up and
// straight down; as a heading, where 0 faces +y, they face +x and -x.
constexpr binary_angle UP = 0x40000000u, DOWN = 0xc0000000u;

struct ViewGrid : ::testing::Test {
    render3d_scene scene{320, 200};
    // Puts both halves of the view in place, the parameter record and then the camera, because the
    // set-up functions take no arguments and work from this global state. Roll is 0 and all
    // parameters but the visual range are the defaults.
    void look(int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch,
              int32_t vr = 7) {
        view3d_params p = view3d_default_params;
        p.visual_range = vr;
        view3d_set_params(p);
        viewpoint cam = {x, y, z, {}};
        matrix_from_angles(heading, pitch, 0, cam.m);
        view3d_set_camera(cam);
    }
    // The parameter record is global and outlives the fixture; without this a range of 40 set by
    // one test would still hold in the next.
    void TearDown() override { view3d_set_params(view3d_default_params); }
};

TEST_F(ViewGrid, TheRangeStaysWithinTheVisualRange) {
    const struct {
        int32_t z;
        binary_angle heading, pitch;
    } cameras[] = {{200 * FT, 0, 0},           {200 * FT, 0x60000000, 0},
                   {3000 * FT, 0xd0000000, 0}, {20000 * FT, 0x20000000, 0xf0000000},
                   {20000 * FT, 0, DOWN},      {500 * FT, 0x90000000, 0x08000000}};
    for (int vr : {3, 7, 11}) {
        for (const auto& c : cameras) {
            look(32 * TILE + 5000, 32 * TILE + 7000, c.z, c.heading, c.pitch, vr);
            int32_t n = viewgrid_setup();
            const grid_range& r = viewgrid_range;
            ASSERT_GT(n, 0) << vr << " " << c.z;
            // Both ends belong to the range, hence the + 1: bounds -3..3 by -1..3 give 7 * 5 = 35
            // tiles.
            EXPECT_EQ(n, (r.x_last - r.x_first + 1) * (r.y_last - r.y_first + 1));
            for (int32_t v : {r.x_first, r.x_last, r.y_first, r.y_last}) {
                EXPECT_GE(v, -vr) << c.z << " " << std::hex << c.heading;
                EXPECT_LE(v, vr) << c.z << " " << std::hex << c.heading;
            }
        }
    }
    // Level at 200 ft looking along +y sees far ahead and to both sides, not behind.
    look(32 * TILE + 5000, 32 * TILE + 7000, 200 * FT, 0, 0, 3);
    viewgrid_setup();
    EXPECT_EQ(viewgrid_range.y_last, 3);
    EXPECT_EQ(viewgrid_range.x_first, -3);
    EXPECT_EQ(viewgrid_range.x_last, 3);
    // The near bound is left loose: the camera's own row (0) or one row behind it (-1) both pass.
    EXPECT_GE(viewgrid_range.y_first, -1);
    // A preference far past what the post grid holds is cut to 14.
    look(32 * TILE, 32 * TILE, 200 * FT, 0, 0, 40);
    viewgrid_setup();
    EXPECT_EQ(viewgrid_range.y_last, 14);
    EXPECT_EQ(viewgrid_range.x_first, -14);
}

TEST_F(ViewGrid, WorldEdgesEmptyRangesAndTheLowCameraStrip) {
    const struct {
        const char* what;
        int32_t x, y, z;
        binary_angle heading, pitch;
        // A count of 0 with ordinary bounds marks a case where just one bound is compared; the
        // other numbers in such a row are placeholders. A count of 0 with GRID_EMPTY_FIRST means a
        // range that really must be empty.
        grid_range expected;
    } cases[] = {
        // Over tile 0 looking toward -x: nothing left of the world.
        {"tile 0 toward -x", 5000, 20 * TILE, 300 * FT, 0xc0000000u, 0, {0, 0, -7, 7, 0}},
        {"tile 63 toward +x", 63 * TILE + 9000, 20 * TILE, 300 * FT, UP, 0, {0, 0, -7, 7, 0}},
        // Outside the world, looking away from it: empty, and no strip.
        {"outside",
         -20 * TILE,
         20 * TILE,
         300 * FT,
         0xc0000000u,
         0,
         {GRID_EMPTY_FIRST, GRID_EMPTY_LAST, GRID_EMPTY_FIRST, GRID_EMPTY_LAST, 0}},
        // Straight up at 500 ft: the ground is out of view, the strip across the heading stays.
        {"straight up", 30 * TILE + 100, 30 * TILE + 100, 500 * FT, 0, UP, {-1, 1, 0, 0, 3}},
        {"straight up at 0 x", 100, 30 * TILE, 500 * FT, 0, UP, {0, 1, 0, 0, 2}},
        // Far above the raised square looking up: nothing at all.
        {"high, up",
         30 * TILE,
         30 * TILE,
         20000 * FT,
         0,
         UP,
         {GRID_EMPTY_FIRST, GRID_EMPTY_LAST, GRID_EMPTY_FIRST, GRID_EMPTY_LAST, 0}},
    };
    for (const auto& c : cases) {
        look(c.x, c.y, c.z, c.heading, c.pitch);
        int32_t n = viewgrid_setup();
        const grid_range& r = viewgrid_range;
        // Tells the two kinds of row apart. The strip cases enter through their count, the empty
        // ones through the marker in x_first, and the two world edge cases fall to the else
        // branch.
        if (c.expected.count || c.expected.x_first == GRID_EMPTY_FIRST) {
            EXPECT_EQ(n, c.expected.count) << c.what;
            EXPECT_EQ(r.count, n) << c.what;
            EXPECT_EQ(r.x_first, c.expected.x_first) << c.what;
            EXPECT_EQ(r.x_last, c.expected.x_last) << c.what;
            EXPECT_EQ(r.y_first, c.expected.y_first) << c.what;
            EXPECT_EQ(r.y_last, c.expected.y_last) << c.what;
        } else {
            // Only the edge that the world cuts is pinned.
            if (c.x < TILE)
                EXPECT_EQ(r.x_first, 0) << c.what;
            else
                EXPECT_EQ(r.x_last, 0) << c.what;
            EXPECT_GT(n, 0) << c.what;
        }
    }
}

TEST_F(ViewGrid, TheCamerasOwnRowJoinsARangeThatStartsNextToIt) {
    // Low, a few feet short of the tile's edge ahead, looking 10 degrees down: the ground in
    // view begins in the next tile, yet the camera's own row or column is kept.
    constexpr int32_t EDGE = TILE - 2000;
    const struct {
        binary_angle heading;
        int32_t x, y;
        // Points at the bound on the near side, which depends on the heading: looking along +y the
        // range starts at y_first, looking along -y it starts from y_last.
        int32_t grid_range::*bound;
    } cases[] = {
        {0, 30 * TILE + TILE / 2, 30 * TILE + EDGE, &grid_range::y_first},
        {UP, 30 * TILE + EDGE, 30 * TILE + TILE / 2, &grid_range::x_first},
        {0x80000000u, 30 * TILE + TILE / 2, 30 * TILE + 2000, &grid_range::y_last},
        {DOWN, 30 * TILE + 2000, 30 * TILE + TILE / 2, &grid_range::x_last},
    };
    for (const auto& c : cases) {
        // The pitch is -0x071c71c7, and 0x071c71c7 / 2^32 of a turn is 10 degrees.
        look(c.x, c.y, 300 * FT, c.heading, 0xf8e38e39u);
        ASSERT_GT(viewgrid_setup(), 0) << std::hex << c.heading;
        EXPECT_EQ(viewgrid_range.*c.bound, 0) << std::hex << c.heading;
        // Higher up, above the raised square, nothing is added.
        look(c.x, c.y, 17000 * FT, c.heading, 0xf8e38e39u);
        viewgrid_setup();
        EXPECT_NE(viewgrid_range.*c.bound, 0) << std::hex << c.heading << " high";
    }
}

TEST_F(ViewGrid, TileBoxesAreTestedAgainstTheView) {
    // From the middle of tile (30, 30), level along +y, the tile at offset (0, 3) spans -0.5..0.5
    // across and 2.5..3.5 ahead, so it fits in the view (2). At (0, 1) it starts half a tile ahead
    // and is as wide as it is near, so the sides of the view cut it (1). Tiles behind or well to
    // the side give 0.
    look(30 * TILE + TILE / 2, 30 * TILE + TILE / 2, 1000 * FT, 0, 0);
    const struct {
        int dx, dy;
        int visible;
    } cases[] = {{0, 3, 2}, {0, -3, 0}, {-4, 1, 0}, {3, 0, 0}, {0, 1, 1}, {1, 1, 1}};
    for (const auto& c : cases) {
        viewgrid_tile.x = 30 + c.dx;
        viewgrid_tile.y = 30 + c.dy;
        // The test of a tile works from its corner in view space, so the origin must be computed
        // again whenever the tile or the camera changes.
        view3d_world_to_view(viewgrid_tile.x * TILE, viewgrid_tile.y * TILE, 0,
                             viewgrid_tile.origin);
        EXPECT_EQ(viewgrid_tile_visible(), c.visible) << c.dx << " " << c.dy;
        EXPECT_EQ(viewgrid_tile.visible, c.visible);
    }
    // A tile far ahead seen whole from high above.
    look(30 * TILE + TILE / 2, 30 * TILE + TILE / 2, 30000 * FT, 0, DOWN);
    // This is the camera's own tile, straight below. Its sides are half a tile, 8192 ft, from the
    // view axis at a depth of 30000 ft, about 15 degrees, so it is seen whole.
    viewgrid_tile.x = viewgrid_tile.y = 30;
    view3d_world_to_view(30 * TILE + TILE / 4, 30 * TILE + TILE / 4, 0, viewgrid_tile.origin);
    view3d_world_to_view(30 * TILE, 30 * TILE, 0, viewgrid_tile.origin);
    EXPECT_EQ(viewgrid_tile_visible(), 2);
}

TEST_F(ViewGrid, SectorRadiusStepsAtTwoAndFourThousandFeet) {
    const struct {
        int32_t feet;
        int radius;
    } cases[] = {{1999, 1}, {2000, 2}, {3999, 2}, {4000, 3}};
    for (const auto& c : cases) {
        // The lower half of the sector on both axes: bounds -radius-1 .. radius.
        look(0x4000000 + 0x100000, 0x4000000 + 0x100000, c.feet * FT, 0, 0);
        int32_t n = terrain_sectors_setup();
        const grid_range& r = terrain_sector_range;
        EXPECT_EQ(r.y_last, c.radius) << c.feet;
        EXPECT_EQ(r.x_first, -c.radius - 1) << c.feet;
        EXPECT_EQ(r.x_last, c.radius) << c.feet;
        EXPECT_EQ(n, (r.x_last - r.x_first + 1) * (r.y_last - r.y_first + 1));
    }
    // The upper half widens the other way.
    look(0x4000000 + 0x3000000, 0x4000000 + 0x3000000, 1000 * FT, 0, 0);
    terrain_sectors_setup();
    EXPECT_EQ(terrain_sector_range.x_first, -1);
    EXPECT_EQ(terrain_sector_range.y_last, 2);
    // Looking up from low: nothing of the ground square is in view.
    look(0x4000000, 0x4000000, 1000 * FT, 0, UP);
    EXPECT_EQ(terrain_sectors_setup(), 0);
    EXPECT_EQ(terrain_sector_range.x_first, GRID_EMPTY_FIRST);
    // The sector ahead is in view, the one behind is not.
    look(0x4000000 + 0x100000, 0x4000000 + 0x100000, 1000 * FT, 0, 0);
    for (auto [sy, visible] : {std::pair{8, true}, {5, false}}) {
        terrain_sector.x = 7;
        terrain_sector.y = sy;
        // Sector indices start 6 sectors before the world's origin (6 * 0x4000000 = 0x18000000).
        // The camera is thus in sector 7, with 8 next ahead and 5 two behind.
        view3d_world_to_view(7 * 0x4000000 - 0x18000000, sy * 0x4000000 - 0x18000000, 0,
                             terrain_sector.origin);
        EXPECT_EQ(terrain_sector_visible() != 0, visible) << sy;
    }
}

TEST_F(ViewGrid, TheCloudRangeLeavesTheOutermostTilesOut) {
    const struct {
        int tile_x, tile_y;
        // The grid reaches 18 tiles each way but keeps to absolute tiles 1..62. From tile 0 the
        // first offset is 1; from tile -10 the offsets 11..18 are tiles 1..8, which makes 8
        // columns of 37.
        grid_range expected;
    } cases[] = {
        {30, 30, {-18, 18, -18, 18, 37 * 37}},
        {1, 30, {0, 18, -18, 18, 19 * 37}},
        {0, 30, {1, 18, -18, 18, 18 * 37}},
        {63, 62, {-18, -1, -18, 0, 18 * 19}},
        {-10, 30, {11, 18, -18, 18, 8 * 37}},
        {-19, 30, {-18, 18, -18, 18, 0}},  // beyond the world: none, range untouched
        {30, 82, {-18, 18, -18, 18, 0}},
    };
    for (const auto& c : cases) {
        look(c.tile_x * TILE + 77, c.tile_y * TILE + 99, 1000 * FT, 0, 0);
        // When nothing is left, the bounds read back are the uncut -18..18, even though the case
        // before left 11..18. A caller must go by the returned count, not by the bounds.
        EXPECT_EQ(cloudgrid_setup(), c.expected.count) << c.tile_x << " " << c.tile_y;
        const grid_range& r = cloudgrid_range;
        EXPECT_EQ(r.x_first, c.expected.x_first) << c.tile_x;
        EXPECT_EQ(r.x_last, c.expected.x_last) << c.tile_x;
        EXPECT_EQ(r.y_first, c.expected.y_first) << c.tile_y;
        EXPECT_EQ(r.y_last, c.expected.y_last) << c.tile_y;
    }
}

TEST_F(ViewGrid, MapRangesStayInTheWorld) {
    const struct {
        int32_t x1, y1, x2, y2;
        // Tiles are cut to 0..63, but sectors go on outside the world: x from -20 to 80 tiles
        // covers sectors 4..11, since -20 / 16 rounds down to -2 and 80 / 16 is 5, each plus 6.
        grid_range tiles, sectors;
    } cases[] = {
        {5 * TILE + TILE / 2,
         7 * TILE + TILE / 2,
         8 * TILE + TILE / 2,
         12 * TILE + TILE / 2,
         {5, 8, 7, 12, 4 * 6},
         {6, 6, 6, 6, 1}},
        {-20 * TILE,
         -3 * TILE,
         80 * TILE,
         2 * TILE + TILE / 2,
         {0, 63, 0, 2, 64 * 3},
         {4, 11, 5, 6, 16}},
        {70 * TILE,
         TILE / 4,
         90 * TILE,
         TILE / 2,
         {GRID_EMPTY_FIRST, GRID_EMPTY_LAST, GRID_EMPTY_FIRST, GRID_EMPTY_LAST, 0},
         {10, 11, 6, 6, 2}},
    };
    for (const auto& c : cases) {
        view2d_set_origin(0, 0);
        view2d_set_heading(0);
        view2d_set_window(0, 0, 320, 200, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(mapgrid_setup(), c.tiles.count) << c.x1;
        EXPECT_EQ(mapgrid_range.x_first, c.tiles.x_first) << c.x1;
        EXPECT_EQ(mapgrid_range.x_last, c.tiles.x_last) << c.x1;
        EXPECT_EQ(mapgrid_range.y_first, c.tiles.y_first) << c.x1;
        EXPECT_EQ(mapgrid_range.y_last, c.tiles.y_last) << c.x1;
        EXPECT_EQ(mapsectors_setup(), c.sectors.count) << c.x1;
        EXPECT_EQ(mapsector_range.x_first, c.sectors.x_first) << c.x1;
        EXPECT_EQ(mapsector_range.x_last, c.sectors.x_last) << c.x1;
    }
    // A tile inside the window is wholly in it; one outside is not at all.
    view2d_set_window(0, 0, 320, 200, 0, 0, 10 * TILE, 10 * TILE);
    mapgrid_tile.origin = {2 * TILE, 2 * TILE, 0};
    EXPECT_EQ(mapgrid_tile_visible(), 2);
    mapgrid_tile.origin = {12 * TILE, 2 * TILE, 0};
    EXPECT_EQ(mapgrid_tile_visible(), 0);
    // This tile spans 9.5 to 10.5 tiles in x and the window ends at 10, so it is partly inside.
    mapgrid_tile.origin = {9 * TILE + TILE / 2, 2 * TILE, 0};
    EXPECT_EQ(mapgrid_tile_visible(), 1);
}

}  // namespace

#include "library/3dvisual/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "library/3dvisual/sky.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"
#include "support/terrain_files.h"

namespace {

constexpr int32_t CELL = 0x100000;

struct TerrainGrid : ::testing::Test {
    temp_dir dir{true};
    terrain_files files;

    void load() {
        files.write("z.wz", "3d");
        terrain_load("Z.WZ\\", "3D\\");
        ASSERT_NE(terrain_grid, nullptr);
    }
    // Corner heights (feet) of cell (i, j) and its diagonal bit.
    void cell(int i, int j, uint16_t h00, uint16_t h01, uint16_t h10, uint16_t h11, bool diag) {
        files.at(i, j).height = h00;
        files.at(i, j + 1).height = h01;
        files.at(i + 1, j).height = h10;
        files.at(i + 1, j + 1).height = h11;
        files.at(i, j).flags = diag ? 0x40 : 0;
    }
};

TEST_F(TerrainGrid, HeightsFollowTheTriangleThatHoldsThePoint) {
    // Cell (10, 20): P(0,0) 100 ft, P(0,1) 200, P(1,0) 300, P(1,1) 700; cell (11, 20) the same
    // corners split the other way.
    cell(10, 20, 100, 200, 300, 700, true);
    cell(12, 20, 100, 200, 300, 700, false);
    load();
    const struct {
        int i;
        int32_t fx, fy;
        int32_t feet256;  // expected, 1/256 ft
    } cases[] = {
        // Diagonal from P(0,0) to P(1,1): fx > fy uses P(0,0), P(1,0), P(1,1).
        {10, 0, 0, 100 << 8},
        {10, CELL / 2, CELL / 4, (100 + 100 + 100) << 8},  // 100 + .5*200 + .25*400
        {10, CELL / 4, CELL / 2, (100 + 50 + 125) << 8},   // 100 + .5*100 + .25*500
        {10, CELL / 2, CELL / 2, 400 << 8},                // on the diagonal
        {10, CELL * 3 / 4, CELL * 3 / 4, 550 << 8},
        // The plane gives 366.67 ft; the shift truncates the last step.
        {10, 0xaaaaa, 0x55555, 93866},
        // Diagonal from P(1,0) to P(0,1): near P(0,0) uses P(1,0), P(0,0), P(0,1).
        {12, 0, 0, 100 << 8},
        // The plane gives 175 ft; the truncated division and the arithmetic shift of a
        // falling slope take it one unit lower.
        {12, CELL / 4, CELL / 4, (175 << 8) - 1},
        {12, CELL / 2, CELL / 2, 250 << 8},          // on the diagonal: mid of 300 and 200
        {12, CELL * 3 / 4, CELL * 3 / 4, 475 << 8},  // 700 - .25*500 - .25*400
        {12, CELL / 2, 0, 200 << 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terrain_height(c.i * CELL + c.fx, 20 * CELL + c.fy), c.feet256)
            << c.i << " " << std::hex << c.fx << " " << c.fy;
    // At the far posts of the cells.
    EXPECT_EQ(terrain_height(11 * CELL, 21 * CELL), 700 << 8);
    EXPECT_EQ(terrain_height(13 * CELL, 21 * CELL), 700 << 8);
    EXPECT_EQ(terrain_cell_max_height(10 * CELL + 5, 20 * CELL + 7), 700 << 8);
}

TEST_F(TerrainGrid, HeightIsContinuousAcrossEveryEdgeAndDiagonal) {
    std::mt19937 rng(7);
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            files.at(i, j).height = static_cast<uint16_t>(rng() % 3000);
            files.at(i, j).flags = rng() & 1 ? 0x40 : 0;
        }
    load();
    // Steepest slope: 3000 ft over 4096 ft, under one unit per unit; truncation adds one.
    for (int k = 0; k < 20000; k++) {
        int32_t x = static_cast<int32_t>(rng() % (7 * CELL)),
                y = static_cast<int32_t>(rng() % (7 * CELL));
        if (k % 3 == 0) x &= ~(CELL - 1);  // on a cell edge in x
        if (k % 3 == 1) y &= ~(CELL - 1);
        if (k % 3 == 2) y = (y & ~(CELL - 1)) + (x & (CELL - 1));  // on a diagonal
        int32_t h = terrain_height(x, y);
        for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {-1, -1}, {1, -1}})
            if (x + dx >= 0 && y + dy >= 0) {
                ASSERT_LE(std::abs(terrain_height(x + dx, y + dy) - h), 2)
                    << std::hex << x << " " << y << " " << dx << dy;
            }
    }
}

TEST_F(TerrainGrid, WorldEdgesAndTheTopPosts) {
    files.at(256, 256).height = 5000;
    files.at(100, 100).height = 3000;
    files.at(256, 100).height = 9000;  // the highest post, in the last row
    load();
    int32_t corner =
        terrain_height(0x0fffffff, 0x0fffffff);  // cell (255, 255) reads post (256, 256)
    EXPECT_GT(corner, (5000 << 8) - 4);
    EXPECT_LT(corner, 5000 << 8);
    EXPECT_EQ(terrain_cell_max_height(0x0fffffff, 0x0fffffff), 5000 << 8);
    for (auto [x, y] : {std::pair{-1, 0},
                        {0x10000000, 0},
                        {0, -1},
                        {0, 0x10000000},
                        {static_cast<int32_t>(0x80000000u), 5}})
        EXPECT_EQ(terrain_height(x, y) | terrain_cell_max_height(x, y), 0) << x << " " << y;
    EXPECT_EQ(terrain_grid_top, 9000 << 8);
    terrain_max_height();
    EXPECT_EQ(terrain_peak_ft, 3000);
    EXPECT_GT(terrain_grid_top, terrain_peak_ft << 8);
}

TEST_F(TerrainGrid, LineOfSightHeedsTheHighestPostOfAllFromTheLoadOn) {
    files.at(100, 100).height = 3000;
    files.at(256, 100).height = 9000;  // the highest post, in the last row
    terrain_peak_ft = 0;
    load();
    // Along y at 8000 ft, close to the last row, where the ground rises to about 8,400 ft.
    const int32_t x = 0x0fff0000, y = 100 * CELL, z = 8000 << 8;
    const vector3 low_a = {x, y, z}, low_b = {x, y + 16 * CELL, z};
    const vector3 high_a = {x, y, 9001 << 8}, high_b = {x, y + 16 * CELL, 9001 << 8};
    for (bool peak_known : {false, true}) {
        SCOPED_TRACE(peak_known ? "after the peak of rows 0..255" : "before it is worked out");
        if (peak_known) terrain_max_height();
        EXPECT_EQ(terrain_line_of_sight(low_a, low_b, 3), 0);
        EXPECT_EQ(terrain_line_of_sight(high_a, high_b, 3), 1);
    }
}

TEST_F(TerrainGrid, ALoadReplacesTheGridAndAFaultyOneKeepsTheOld) {
    files.at(3, 3).height = 1000;
    load();
    EXPECT_EQ(terrain_height(3 * CELL, 3 * CELL), 1000 << 8);
    files.at(3, 3).height = 2000;
    load();
    EXPECT_EQ(terrain_height(3 * CELL, 3 * CELL), 2000 << 8);

    std::vector<uint8_t> grid = files.grid_bytes();
    const struct {
        size_t size;
        uint16_t top;
        uint8_t flags;
        const char* message;
    } faults[] = {
        {grid.size() - 1, 0, 0x40, "File Z.WZ\\GRIDPOST.BIN is 528391 bytes long, not 528392"},
        {grid.size() + 8, 0, 0x40, "File Z.WZ\\GRIDPOST.BIN is 528400 bytes long, not 528392"},
        {grid.size(), 33279, 0x40, "Terrain file Z.WZ\\GRIDPOST.BIN holds a height of 33279 ft"},
        {grid.size(), 0, 0x47,
         "Terrain file Z.WZ\\GRIDPOST.BIN names colour ramp 7 at cell (0, 77)"},
        {grid.size(), 0, 0x78,
         "Terrain file Z.WZ\\GRIDPOST.BIN names colour ramp 7 at cell (0, 77)"},
    };
    for (const auto& f : faults) {
        std::vector<uint8_t> b = grid;
        b.resize(f.size);
        if (f.top) b[8 * 77] = static_cast<uint8_t>(f.top), b[8 * 77 + 1] = f.top >> 8;
        b[8 * 77 + 5] = f.flags;
        terrain_files::write_bytes("z.wz/GRIDPOST.BIN", b);
        EXPECT_FATAL(terrain_load("Z.WZ\\", "3D\\"), f.message);
        EXPECT_EQ(terrain_height(3 * CELL, 3 * CELL), 2000 << 8) << f.message;
    }
    files.at(9, 9).height = 33278;  // the highest the transform takes
    load();
    EXPECT_EQ(terrain_grid_top, 33278 << 8);
}

// The ceiling a round's step is first held against: never below the ground, and as low as the
// highest post the point's tile reads, that tile's own posts and the next tile's first row and
// column; nothing but sea level where the height is, and no bound for a grid it never loaded.
TEST_F(TerrainGrid, TheCeilingIsTheHighestPostATileReadsAndNeverBelowTheGround) {
    std::mt19937 rng(7);
    for (terrain_post& p : files.posts) p.height = static_cast<uint16_t>(rng() % 400);
    for (int i = 0; i < 256; i++)
        for (int j = 0; j < 256; j++) files.at(i, j).flags = rng() % 2 ? 0x40 : 0;
    files.at(8, 12).height = 5000;      // a tile corner: tiles 1 and 2 across, 2 and 3 along
    files.at(256, 256).height = 4000;   // the world's far corner
    files.at(130, 70).height = 33278;   // the highest the transform takes, inside tile (32, 17)
    load();
    const int32_t T = 1 << 22;
    struct {
        int32_t x, y;
        int32_t want;  // ceiling, 1/256 ft; -1: the tile's own highest post, worked out below
    } cases[] = {
        {8 * CELL, 12 * CELL, 5000 << 8},           // on the peak
        {8 * CELL - 1, 12 * CELL - 1, 5000 << 8},   // the tile before it in both, reading it
        {8 * CELL - 1, 12 * CELL, 5000 << 8},
        {2 * T - CELL, 3 * T - CELL, 5000 << 8},    // the last cell of tile (1, 2)
        {T, 2 * T, 5000 << 8},                      // the first point of tile (1, 2)
        {3 * T, 3 * T + CELL, -1},                  // a tile clear of the peak: its own posts
        {0x0fffffff, 0x0fffffff, 4000 << 8},        // the far corner's cell
        {130 * CELL + 5, 70 * CELL + 5, 33278 << 8},
        {0, 0, -1},
        {-1, 0, 0},
        {0, 0x10000000, 0},
        {static_cast<int32_t>(0x80000000u), 5, 0},
    };
    for (auto& c : cases) {
        if (c.want < 0) {
            int t = c.x >> 22, u = c.y >> 22;
            for (int i = 4 * t; i <= 4 * t + 4; i++)
                for (int j = 4 * u; j <= 4 * u + 4; j++)
                    c.want = std::max<int32_t>(c.want, files.at(i, j).height << 8);
        }
        EXPECT_EQ(terrain_ceiling(c.x, c.y), c.want) << c.x << " " << c.y;
        EXPECT_GE(terrain_ceiling(c.x, c.y), terrain_height(c.x, c.y)) << c.x << " " << c.y;
    }
    for (int n = 0; n < 20000; n++) {
        int32_t x = static_cast<int32_t>(rng() & 0x0fffffff), y = static_cast<int32_t>(rng() & 0x0fffffff);
        ASSERT_GE(terrain_ceiling(x, y), terrain_height(x, y)) << x << " " << y;
    }
    // A grid put in place by hand, not loaded, has no known bound.
    const terrain_post* loaded = terrain_grid;
    std::vector<terrain_post> own = files.posts;
    terrain_grid = own.data();
    EXPECT_EQ(terrain_ceiling(0, 0), 0x7fffffff);
    terrain_grid = nullptr;
    EXPECT_EQ(terrain_ceiling(8 * CELL, 12 * CELL), 0);
    terrain_grid = loaded;
}

TEST(TerrainGridDeath, QueriesBeforeTheFirstLoadAnswerSeaLevel) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, no grid loaded
    EXPECT_EXIT(
        {
            // Nothing to reload into yet: no file is looked for.
            terrain_load_textures("MISSING.WZ\\");
            terrain_max_height();
            bool none = !terrain_grid && terrain_height(0x100000, 0x100000) == 0 &&
                        terrain_cell_max_height(5, 5) == 0 && terrain_peak_ft == 0;
            _Exit(none ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

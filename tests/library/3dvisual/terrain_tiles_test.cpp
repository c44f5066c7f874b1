/*
 * Runs the terrain renderer over made-up ground and checks which triangles it files, which it
 * draws at once, and what its vertex grids and texture buffers hold. A test edits cells and posts
 * in files, calls load, places the camera with look, then either draws a whole frame or drives the
 * stages by hand: viewgrid_setup, terrain_tiles_prepare, then viewgrid_tile and
 * terrain_collect_tile for a tile. The stages pass their results on through globals such as
 * terrain_frame and terrain_vertex_grid, so their order matters. Some tests swap the terrain
 * drawer for a recorder and read the filed entries instead of pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>
#include <vector>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/clouds.h"
#include "support/expect_fatal.h"
#include "support/terrain_scene.h"

namespace {

// Walks the 60 combinations of five details, three levels, texture and nearness (5 * 3 * 2 * 2).
// Texture matters only at level 2, nearness makes no difference at detail 0 or level 0, and a
// detail of 4 or -1 draws nothing.
TEST(TerrainRenderer, DetailLevelOfDetailTextureAndNearnessChooseTheRenderer) {
    enum : int {
        NONE = TERRAIN_DRAW_NONE,
        FLAT = TERRAIN_DRAW_FLAT,
        GOUR = TERRAIN_DRAW_GOURAUD,
        T32 = TERRAIN_DRAW_TEXTURED32,
        T64 = TERRAIN_DRAW_TEXTURED64,
        PERS = TERRAIN_DRAW_PERSPECTIVE,
        GNEAR = TERRAIN_DRAW_GOURAUD_NEAR,
        CMAP = TERRAIN_DRAW_COLOURMAP_NEAR,
    };
    // Columns: L2 textured, L2 untextured, L1, L0; each {near, not near}.
    const int table[5][4][2] = {
        {{FLAT, FLAT}, {FLAT, FLAT}, {FLAT, FLAT}, {FLAT, FLAT}},
        {{GNEAR, GOUR}, {GNEAR, GOUR}, {GNEAR, GOUR}, {FLAT, FLAT}},
        {{CMAP, T32}, {GNEAR, GOUR}, {GOUR, GOUR}, {FLAT, FLAT}},
        {{PERS, T64}, {GNEAR, GOUR}, {GOUR, GOUR}, {FLAT, FLAT}},
        {{NONE, NONE}, {NONE, NONE}, {NONE, NONE}, {NONE, NONE}},
    };
    for (int detail = 0; detail <= 4; detail++)
        for (int lod = 0; lod <= 2; lod++)
            for (bool textured : {true, false})
                for (bool near : {true, false}) {
                    // Levels 1 and 0 ignore the texture, so the textured and untextured passes
                    // read the same column: 2 for level 1, 3 for level 0.
                    int column = lod == 2 ? (textured ? 0 : 1) : lod == 1 ? 2 : 3;
                    EXPECT_EQ(terrain_choose_renderer(detail, lod, textured, near),
                              table[detail][column][near ? 0 : 1])
                        << detail << " " << lod << " " << textured << " " << near;
                }
    EXPECT_EQ(terrain_choose_renderer(-1, 2, true, false), TERRAIN_DRAW_NONE);
}

// A filed triangle reduced to the post (i, j) that names its cell, plus the flags and level of
// detail exactly as the entry held them.
struct filed_triangle {
    int i, j;
    int32_t flags, lod;
};
// At file scope because the drawer is a plain function that receives only the entry. The list
// outlives a single test, hence the clear in SetUp.
std::vector<filed_triangle> filed;
// TRI_POST holds i * TERRAIN_POSTS + j, so the quotient gives i back and the remainder j.
void record(const display_entry* e) {
    int post = e->data[TRI_POST];
    filed.push_back(
        {post / TERRAIN_POSTS, post % TERRAIN_POSTS, e->data[TRI_FLAGS], e->data[TRI_LOD]});
}

struct TerrainTiles : TerrainScene {
    void SetUp() override {
        TerrainScene::SetUp();
        filed.clear();
    }
    // Draws one frame with record standing in for the terrain drawer. Triangles drawn at once
    // while a tile is collected never reach filed. The drawer is set back to nullptr afterwards,
    // or later frames would go on recording instead of drawing.
    void frame_recorded() {
        objbuf_set_drawer(DISPLAY_TERRAIN, record);
        filed.clear();
        frame();
        objbuf_set_drawer(DISPLAY_TERRAIN, nullptr);
    }
};

TEST_F(TerrainTiles, LevelOfDetailByTilesAwayWithStrictLimits) {
    cells(0, 255, 0, 255, 5, 5);
    load();
    // Level, a hair above flat ground at post (128, 64), looking along +y.
    look(128 * TS_CELL, 64 * TS_CELL, 0x40, 0, 0, 3);
    frame_recorded();
    std::map<int, int32_t> lod_by_row;
    // Keeping only TRI_FIRST in column 128 leaves one triangle for a cell, so the map holds one
    // level per row straight ahead of the camera.
    for (const auto& t : filed)
        if (t.i == 128 && t.flags & TRI_FIRST) lod_by_row[t.j] = t.lod;
    // A tile is 4 cells wide and the camera's row 64 opens tile 16. 11 cells ahead is row 75 in
    // tile 18, two tiles away: level 2. 12 ahead is row 76 in tile 19, three away: level 1. Level
    // 0 begins at five tiles (20 cells), and from seven tiles (28 cells) nothing is filed.
    const struct {
        int cells_ahead;
        int lod;  // -1: not drawn
    } cases[] = {{1, 2}, {11, 2}, {12, 1}, {19, 1}, {20, 0}, {27, 0}, {28, -1}, {29, -1}};
    for (const auto& c : cases) {
        auto it = lod_by_row.find(64 + c.cells_ahead);
        if (c.lod < 0)
            EXPECT_EQ(it, lod_by_row.end()) << c.cells_ahead;
        else if (it == lod_by_row.end())
            ADD_FAILURE() << "nothing filed " << c.cells_ahead << " cells ahead";
        else
            EXPECT_EQ(it->second, c.lod) << c.cells_ahead;
    }
}

TEST_F(TerrainTiles, NearMeansBelow8192FeetAndWithinTwoCells) {
    // A plateau at 1000 ft under the whole view. The camera then stands at 9191 and 9192 ft, so
    // the limit of 8192 has to be measured from the ground below it, not from height zero.
    for (int i = 100; i < 160; i++)
        for (int j = 40; j < 90; j++) files.at(i, j).height = 1000;
    cells(0, 255, 0, 255, 5, 5);
    load();
    for (int32_t above : {8191, 8192}) {
        look(128 * TS_CELL + TS_CELL / 2, 64 * TS_CELL + TS_CELL / 2, (1000 + above) * TS_FT, 0,
             0xc0000000u, 3);
        frame_recorded();
        // Without enough filed triangles the loop below would pass while checking next to nothing.
        ASSERT_GT(filed.size(), 20u) << above;
        // A set, so the two triangles of a cell count once and the size is a number of cells.
        std::set<std::pair<int, int>> near;
        for (const auto& t : filed) {
            // Strictly less than 3 means at most two cells away on each axis, a square of 5 by 5
            // cells round (128, 64). The view cuts that down to the 15 counted below.
            bool expected = above < 8192 && std::abs(t.i - 128) < 3 && std::abs(t.j - 64) < 3;
            EXPECT_EQ((t.flags & TRI_NEAR) != 0, expected) << above << " " << t.i << " " << t.j;
            if (t.flags & TRI_NEAR) near.insert({t.i, t.j});
        }
        // Straight down the view spans five cells across and three along.
        EXPECT_EQ(near.size(), above < 8192 ? 15u : 0u);
    }
}

TEST_F(TerrainTiles, AFullPoolDropsTrianglesAndCountsThem) {
    cells(0, 255, 0, 255, 5, 5);
    load();
    look(128 * TS_CELL, 64 * TS_CELL, 3000 * TS_FT, 0, 0xe0000000u, 2);
    objbuf_reset();
    // Takes entries until objbuf_alloc returns null, so collecting the tile finds none left.
    while (objbuf_alloc()) {
    }
    ASSERT_GT(viewgrid_setup(), 0);
    terrain_tiles_prepare();
    // Tile (32, 16) is the one under the camera: 128 / 4 and 64 / 4. Its triangles are wanted in
    // the view, yet with no entry to hold them they must be counted in dropped and not in filed.
    viewgrid_tile.x = 32;
    viewgrid_tile.y = 16;
    terrain_collect_tile();
    EXPECT_EQ(terrain_frame.filed, 0);
    EXPECT_GT(terrain_frame.dropped, 0);
}

// The centre pixel of a cell seen from 9000 ft straight above it.
struct centre_case {
    const char* what;
    int detail;
    uint8_t tex;
    // Sets flag 0x40 on the cells around the centre, which selects bank 0 in the cases below; with
    // the flag clear they take bank 1.
    bool diagonal;
    int low, high;  // the centre pixel's range
};

TEST_F(TerrainTiles, TextureBanksSpecialsAndUntexturedCells) {
    // A textured pixel is expected between 4 * n and 4 * n + 3, plus 128 in bank 1: texture 5
    // gives 20..23 or 148..151. Texture 100 fits the same rule with n = 100 - 96 = 4, giving
    // 16..19 or 144..147. 9000 ft is beyond the near limit, so detail 2 uses the 32-pixel renderer
    // and detail 3 the 64-pixel one.
    const centre_case cases[] = {
        {"bank 0 small", 2, 5, true, 20, 23},
        {"bank 1 small", 2, 5, false, 148, 151},
        {"bank 0 large", 3, 5, true, 20, 23},
        {"bank 1 large", 3, 5, false, 148, 151},
        {"special large", 3, 100, true, 16, 19},
        {"special small is texture 0", 2, 100, true, 0, 3},
        {"special bank 1", 3, 100, false, 144, 147},
        {"flat", 0, 5, true, 100, 100},
        {"flat untextured is 127", 0, 127, true, 127, 127},
    };
    for (const auto& c : cases) {
        // Starts again from fresh files, so the texture and flags of one case do not carry over
        // into the next.
        files = terrain_files();
        cells(120, 136, 56, 72, c.tex, c.tex);
        for (int i = 120; i <= 136; i++)
            for (int j = 56; j <= 72; j++) files.at(i, j).flags = c.diagonal ? 0x40 : 0;
        load();
        // Half a cell is added on both axes to put the camera over the middle of cell (128, 64),
        // and pitch 0xc0000000 is 90 degrees down. Pixel (160, 100) of the 320 by 200 picture
        // therefore lies within that cell.
        look(128 * TS_CELL + TS_CELL / 2, 64 * TS_CELL + TS_CELL / 2, 9000 * TS_FT, 0, 0xc0000000u,
             c.detail);
        frame();
        uint8_t centre = scene.at(160, 100);
        EXPECT_GE(centre, c.low) << c.what;
        EXPECT_LE(centre, c.high) << c.what;
    }
    look(128 * TS_CELL, 64 * TS_CELL, 9000 * TS_FT, 0, 0xc0000000u, 4);
    frame();
    EXPECT_EQ(scene.count(0), 320 * 200) << "Terrain Detail 4 draws nothing";
}

TEST_F(TerrainTiles, ABackFacingFiledTriangleIsDroppedButUnderlayIsDrawn) {
    // A raised flat cell (128, 66) at 3000 ft, colour 200, over flat ground of colour 100.
    cells(0, 255, 0, 255, 5, 5);
    // Four posts, the corners of the single cell (128, 66), are raised alike, which keeps the cell
    // flat and makes its neighbours slopes.
    for (int i = 128; i <= 129; i++)
        for (int j = 66; j <= 67; j++) files.at(i, j).height = 3000;
    files.at(128, 66).colour1 = files.at(128, 66).colour2 = 200;
    load();
    // In a height field an underside always hides behind the slopes in front of it, so the
    // raised cell's triangles are drawn alone.
    const struct {
        // Seen from above, the triangle is drawn with or without TRI_AT_ONCE. Seen from below,
        // only TRI_AT_ONCE gets it drawn. Each pairing is tried for both triangles of the cell,
        // with TRI_FIRST set and clear.
        bool from_above;
        int32_t flags;
        bool seen;
    } cases[] = {{false, TRI_FIRST, false}, {false, TRI_FIRST | TRI_AT_ONCE, true},
                 {false, 0, false},         {false, TRI_AT_ONCE, true},
                 {true, TRI_FIRST, true},   {true, 0, true}};
    for (const auto& c : cases) {
        if (c.from_above)
            look(128 * TS_CELL + TS_CELL / 2, 64 * TS_CELL, 9000 * TS_FT, 0, 0xd0000000u, 0);
        else
            look(128 * TS_CELL + TS_CELL / 2, 64 * TS_CELL, 500 * TS_FT, 0, 0x0c000000u, 0);
        // Only the entry built below is drawn into the cleared picture, so colour 200 appears just
        // when that triangle was accepted.
        scene.clear(0);
        ASSERT_GT(viewgrid_setup(), 0);
        terrain_tiles_prepare();
        // The cell's tile collected, which transforms its posts (and files its triangles).
        objbuf_reset();
        viewgrid_tile.x = 32;
        viewgrid_tile.y = 16;
        terrain_collect_tile();
        // terrain_vertex_grid covers only the posts around the view, so a world post is turned
        // into a grid index by subtracting the first post. The check that follows keeps all four
        // corners inside the filled part.
        int a = 128 - terrain_frame.first_post_x, b = 66 - terrain_frame.first_post_y;
        ASSERT_TRUE(a >= 0 && b >= 0 && a + 1 < terrain_frame.posts_x &&
                    b + 1 < terrain_frame.posts_y);
        // Built by hand in the layout the drawer reads: TRI_POST names the post in the world,
        // TRI_VERTEX the same post in the vertex grid. The outcodes of the four corners are
        // combined with OR, so the result is 0 only when the whole cell lies inside the view.
        display_entry e{};
        e.type = DISPLAY_TERRAIN;
        e.data[TRI_FLAGS] = c.flags;
        e.data[TRI_POST] = 128 * TERRAIN_POSTS + 66;
        e.data[TRI_VERTEX] = a * TERRAIN_GRID_SPAN + b;
        e.data[TRI_OUTCODE] =
            terrain_vertex_grid[a][b].outcode | terrain_vertex_grid[a][b + 1].outcode |
            terrain_vertex_grid[a + 1][b].outcode | terrain_vertex_grid[a + 1][b + 1].outcode;
        e.data[TRI_LOD] = 2;
        terrain_draw_tile(&e);
        EXPECT_EQ(scene.count(200) > 0, c.seen) << c.from_above << " " << c.flags;
    }
    // Collected, the underlay cell is drawn at once and the rest is filed.
    files.at(128, 66).tex1 = files.at(128, 66).tex2 = 5 | TERRAIN_UNDERLAY;
    load();
    look(128 * TS_CELL + TS_CELL / 2, 64 * TS_CELL, 9000 * TS_FT, 0, 0xd0000000u, 0);
    frame_recorded();
    // One underlay cell makes two triangles, and neither may turn up in the recorded list as well.
    EXPECT_EQ(terrain_frame.drawn_at_once, 2);
    for (const auto& t : filed) EXPECT_FALSE(t.i == 128 && t.j == 66);
    EXPECT_GT(scene.count(200), 0);
}

// Each tile's posts are transformed when the tile is collected, in any order of the tiles,
// exactly as one transform of each post: the tiles beside it leave no post of it out, and the
// tiles never collected cost nothing.
TEST_F(TerrainTiles, ACollectedTilesPostsAreEachPostsOwnTransform) {
    // Heights and lights change from post to post, so a vertex written to the wrong grid place
    // shows up as a mismatch.
    for (int i = 0; i < 256; i++)
        for (int j = 0; j < 256; j++) {
            files.at(i, j).height = static_cast<int16_t>((i * 37 + j * 11) % 900);
            files.at(i, j).light = static_cast<uint8_t>(i + 3 * j);
        }
    load();
    const struct {
        const char* what;
        binary_angle heading, pitch;
        bool backwards;  // the tiles collected in the opposite order
    } cases[] = {{"ahead", 0, 0, false},
                 {"ahead, backwards", 0, 0, true},
                 {"right, looking down", 0x40000000u, 0xf8000000u, false},
                 {"behind, backwards", 0x80000000u, 0xf0000000u, true},
                 {"diagonal", 0x20000000u, 0, true}};
    for (const auto& c : cases) {
        look(128 * TS_CELL + 1234, 64 * TS_CELL + 777, 1500 * TS_FT, c.heading, c.pitch, 2);
        objbuf_reset();
        ASSERT_GT(viewgrid_setup(), 0) << c.what;
        // Cleared by hand so the count covers this case alone.
        terrain_frame.posts_transformed = 0;
        terrain_tiles_prepare();
        std::vector<std::pair<int32_t, int32_t>> tiles = terrain_visible_tiles();
        if (c.backwards) std::reverse(tiles.begin(), tiles.end());
        for (auto [tx, ty] : tiles) {
            viewgrid_tile.x = tx;
            viewgrid_tile.y = ty;
            terrain_collect_tile();
            terrain_collect_tile();  // a second collection transforms nothing again
        }
        const terrain_frame_t& f = terrain_frame;
        ASSERT_GT(tiles.size(), 3u) << c.what;
        EXPECT_LE(f.posts_transformed, f.posts_x * f.posts_y) << c.what;
        // A tile of 4 by 4 cells has 5 by 5 = 25 posts, the upper limit for each tile. Neighbours
        // share their edge posts, and the second collection must add nothing, so the total stays
        // at or below this.
        EXPECT_LE(f.posts_transformed, static_cast<int>(tiles.size()) * 25) << c.what;
        for (auto [tx, ty] : tiles)
            for (int i = 4 * tx; i <= 4 * tx + 4; i++)
                for (int j = 4 * ty; j <= 4 * ty + 4; j++) {
                    int a = i - f.first_post_x, b = j - f.first_post_y;
                    // Tiles at the rim of the view can reach past the vertex grid; posts out there
                    // have no entry to compare.
                    if (a < 0 || b < 0 || a >= f.posts_x || b >= f.posts_y) continue;
                    const poly_vertex& v = terrain_vertex_grid[a][b];
                    vector3 want;
                    // Heights are rounded to the nearest 16 ft and then shifted to 1/256 ft: 23
                    // becomes 31 & ~15 = 16, while 24 becomes 32. Comparing with the unrounded
                    // height would fail for most posts.
                    int32_t feet = ((terrain_post_at(i, j).height + 8) & ~15) << 8;
                    view3d_world_to_view(i << 20, j << 20, feet, want);
                    int32_t z = view3d_scale_z(want.z);
                    ASSERT_TRUE(v.x == want.x && v.y == want.y && v.z == z)
                        << c.what << " post " << i << " " << j;
                    ASSERT_EQ(v.shade, terrain_post_at(i, j).light << POLY_SHADE_SHIFT) << c.what;
                    ASSERT_EQ(v.outcode, clip3d_outcode(v.x, v.y, v.z)) << c.what;
                    // Screen positions are compared only for posts inside the view, where the
                    // outcode is 0.
                    if (v.outcode) continue;
                    ASSERT_EQ(v.sx, view3d_project_x(v.x, v.y)) << c.what;
                    ASSERT_EQ(v.sy, view3d_project_y(v.z, v.y)) << c.what;
                }
    }
}

TEST_F(TerrainTiles, TheCloudGridIsThePostsLiftedToTheCloudHeight) {
    for (int i = 0; i < 80; i++)
        for (int j = 0; j < 80; j++) files.at(i, j).light = static_cast<uint8_t>(i * 3 + j);
    load();
    look(100, 10 * TS_TILE + 5000, 2000 * TS_FT, 0, 0, 2);  // over tile 0
    view3d.cloud_grid_height = 14007;                       // 14000 ft and 7 ft: rounds down
    // A marker in every x tells the posts that cloudgrid_prepare writes from those it leaves
    // alone.
    for (auto& row : cloud_vertex_grid)
        for (auto& v : row) v.x = 0x12345678;
    ASSERT_GT(cloudgrid_setup(), 0);
    cloudgrid_prepare();
    // Tiles 1..18 in x and 1..28 in y (offsets -9..18 from tile 10): posts 4..76 by 4..116.
    const struct {
        int i, j;
        bool filled;
    } cases[] = {{4, 4, true},   {76, 116, true}, {40, 60, true},  {4, 3, false},
                 {3, 40, false}, {77, 40, false}, {40, 117, false}};
    for (const auto& c : cases) {
        const poly_vertex& v = cloud_vertex_grid[c.i][c.j];
        if (!c.filled) {
            EXPECT_EQ(v.x, 0x12345678) << c.i << " " << c.j;
            continue;
        }
        // The height is the cloud grid's for every post, whatever the ground does below. The light
        // still comes from the ground post, and is 255 where the loop above set none: (40, 60)
        // gives 40 * 3 + 60 = 180, (76, 116) gives 255.
        vector3 want;
        view3d_world_to_view(c.i * TS_CELL, c.j * TS_CELL, 14000 * TS_FT, want);
        EXPECT_EQ(v.x, want.x) << c.i << " " << c.j;
        EXPECT_EQ(v.y, want.y) << c.i << " " << c.j;
        EXPECT_EQ(v.z, view3d_scale_z(want.z)) << c.i << " " << c.j;
        EXPECT_EQ(v.shade, (c.i < 80 && c.j < 80 ? c.i * 3 + c.j : 255) << 23) << c.i << " " << c.j;
    }
    // Every post a cell of the range can use (the tiles' corners; the even posts of the near
    // tiles, 4 each way round tile (0, 10)), with its outcode and, inside the view, its screen
    // position. The near layout's cells are halves and quarters of tiles: their corners are
    // even posts, and the odd ones are left alone.
    for (int row = 0; row < CLOUD_LAYOUT; row++)
        for (int col = 0; col < CLOUD_LAYOUT; col++) {
            int type = clouds_layout(row, col);
            ASSERT_TRUE(type == 0 || (type <= 6 && row % 2 == 0 && col % 2 == 0)) << row << " " << col;
        }
    EXPECT_EQ(cloud_vertex_grid[13][41].x, 0x12345678);
    EXPECT_EQ(cloud_vertex_grid[14][41].x, 0x12345678);
    int inside = 0;
    for (int i = 4; i <= 76; i++)
        for (int j = 4; j <= 116; j++) {
            // Tiles up to 4 in x and 6 to 14 in y, which is posts up to 20 by 24 to 60. Here every
            // even post counts, elsewhere only tile corners at multiples of 4: (6, 26) is checked,
            // (6, 64) is skipped.
            bool near = i <= 20 && j >= 24 && j <= 60;
            if (near ? i % 2 || j % 2 : i % 4 || j % 4) continue;
            const poly_vertex& v = cloud_vertex_grid[i][j];
            vector3 want;
            view3d_world_to_view(i * TS_CELL, j * TS_CELL, 14000 * TS_FT, want);
            ASSERT_TRUE(v.x == want.x && v.y == want.y && v.z == view3d_scale_z(want.z)) << i << " " << j;
            ASSERT_EQ(v.outcode, clip3d_outcode(v.x, v.y, v.z)) << i << " " << j;
            if (v.outcode) continue;
            inside++;
            ASSERT_EQ(v.sx, view3d_project_x(v.x, v.y)) << i << " " << j;
            ASSERT_EQ(v.sy, view3d_project_y(v.z, v.y)) << i << " " << j;
        }
    EXPECT_GT(inside, 0);
}

TEST_F(TerrainTiles, TexturesReloadIntoTheSameBuffers) {
    load();
    // The pointer is kept across the reload: code holding a texture's texels must see the new
    // picture without fetching the address again.
    const uint8_t* before = terrain_tex64[1][5].texels;
    uint8_t first = before[0];
    EXPECT_EQ(terrain_tex64[1][5].width_code, 2);
    EXPECT_EQ(terrain_tex32[0][96].size, 32 * 32);
    EXPECT_EQ(terrain_tex_special[1][30].size, 64 * 64);
    // Two banks of 97 textures, each 64 by 64 bytes, make 794624, the size the loader insists on
    // below.
    std::vector<uint8_t> other(2 * 97 * 64 * 64, 0x77);
    terrain_files::write_bytes("y.wz/TEXT64.RAW", other);
    // The loader reads these two files from the same directory, so they are copied over unchanged.
    std::filesystem::copy_file("z.wz/TERRTEXT.BMP", "y.wz/TERRTEXT.BMP");
    std::filesystem::copy_file("z.wz/TEXT64SP.RAW", "y.wz/TEXT64SP.RAW");
    terrain_load_textures("Y.WZ\\");
    EXPECT_EQ(terrain_tex64[1][5].texels, before);
    EXPECT_EQ(before[0], 0x77);
    EXPECT_NE(first, 0x77);
    // A texture file of the wrong size is refused whole.
    terrain_files::write_bytes("y.wz/TEXT64.RAW", std::vector<uint8_t>(100, 1));
    EXPECT_FATAL(terrain_load_textures("Y.WZ\\"),
                 "File Y.WZ\\TEXT64.RAW is 100 bytes long, not 794624");
    // The short file is filled with 1, so a buffer still holding 0x77 shows that none of it was
    // copied before the size was refused.
    EXPECT_EQ(before[0], 0x77);
}

}  // namespace

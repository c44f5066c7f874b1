#include "library/3dvisual/features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/viewgrid.h"
#include "support/expect_fatal.h"
#include "support/feature_file.h"
#include "support/render3d.h"

namespace {

using namespace feature_file;
constexpr int32_t TILE = 1 << 22;

// Tile (2, 3): a square over the whole tile of kind 6, a line of kind 4 across it and, far, a
// square of kind 1 on flagged vertices; tile (2, 4): the line only; tile (5, 5) names a record
// with no polygons. Super-tile (5, 6), just west of the world, and (6, 6): a sea square each.
struct Features : ::testing::Test {
    std::vector<uint8_t> bin, layer, super, super_layer;
    void SetUp() override {
        // Square corners clockwise seen from above: (0,0), (0,1), (1,1), (1,0) in tiles.
        record runway{
            tile_block(
                {{16, 128, 128}, {16, 128, 144}, {16, 144, 144}, {16, 144, 128}, {0, 130, 130}}),
            {{1, 4, 20, {0, 2}}, {2, 6, 51, {0, 1, 2, 3}}},
            {{2, 1, 60, {0, 1, 2, 3}}},
            true};
        record line{tile_block({{0, 128, 128}, {0, 144, 144}}), {{1, 4, 20, {0, 1}}}, {}, false};
        record empty{tile_block({}), {}, {}, false};
        bin = bin_file({runway, line, empty});
        layer.assign(16384, 0);
        set32(layer, 4 * (2 * 64 + 3), 1);
        set32(layer, 4 * (2 * 64 + 4), 2);
        set32(layer, 4 * (5 * 64 + 5), 3);
        // The whole super-tile: sector bytes 8..9 at coarse 128.
        record sea{
            super_block({{8, 8, 128, 128}, {8, 9, 128, 128}, {9, 9, 128, 128}, {9, 8, 128, 128}}),
            {{2, 3, 130, {0, 1, 2, 3}}},
            {},
            false};
        super = bin_file({sea});
        super_layer.assign(1024, 0);
        set32(super_layer, 4 * (5 * 16 + 6), 1);
        set32(super_layer, 4 * (6 * 16 + 6), 1);
        ASSERT_EQ(install(), "");
    }
    std::string install() {
        return fatal_text_of([&] {
            features_install(bin.data(), static_cast<int32_t>(bin.size()), layer.data(),
                             static_cast<int32_t>(layer.size()), super.data(),
                             static_cast<int32_t>(super.size()), super_layer.data(),
                             static_cast<int32_t>(super_layer.size()));
        });
    }
};

TEST_F(Features, the_kind_under_a_point) {
    struct point_case {
        const char* name;
        int32_t x, y;
        feature_kind want;
    };
    const point_case cases[] = {
        {"tile polygon over the sea", 2 * TILE + 100, 3 * TILE + 100, FEATURE_RUNWAY},
        {"on its corner", 2 * TILE, 3 * TILE, FEATURE_RUNWAY},
        {"a line holds no point", 2 * TILE + 1000, 4 * TILE + 1000, FEATURE_OCEAN},
        {"layer 0 falls through", 9 * TILE, 9 * TILE, FEATURE_OCEAN},
        {"a record without polygons", 5 * TILE + 10, 5 * TILE + 10, FEATURE_OCEAN},
        {"x = -1, west of the world", -1, 100, FEATURE_OCEAN},
        {"no super record", 20 * TILE, 20 * TILE, FEATURE_UNKNOWN},
        {"beyond the super square", -0x18000001, 100, FEATURE_UNKNOWN},
    };
    for (const point_case& c : cases) EXPECT_EQ(feature_at_point(c.x, c.y), c.want) << c.name;
}

TEST(FeatureVertices, decode_from_the_tile_and_super_tile_corners) {
    struct vertex_case {
        std::vector<uint8_t> bytes;  // one vertex
        int32_t x, y;
    };
    const vertex_case cases[] = {
        {{0, 128, 128}, 0, 0},
        {{0, 144, 130}, 16 << 18, 2 << 18},
        {{0, 127, 100}, -(1 << 18), -(28 << 18)},
        // Fine bytes: steps of 2^12 from 32.
        {{4, 129, 128, 33, 31}, (1 << 18) + (1 << 12), -(1 << 12)},
        // Finest bytes read only with the fine flag; finest alone reads nothing more.
        {{12, 128, 128, 32, 32, 40, 24}, 8 << 6, -(8 << 6)},
        {{8, 130, 128}, 2 << 18, 0},
    };
    for (const vertex_case& c : cases) {
        std::vector<uint8_t> block = {1, 0};
        block.insert(block.end(), c.bytes.begin(), c.bytes.end());
        poly_vertex v[FEATURE_MAX_VERTICES];
        ASSERT_EQ(features_unpack_vertices(block.data(), static_cast<int64_t>(block.size()), v), 1);
        EXPECT_EQ(v[0].x, c.x) << int(c.bytes[1]);
        EXPECT_EQ(v[0].y, c.y) << int(c.bytes[2]);
        // One byte short of the vertex: refused.
        EXPECT_EQ(features_unpack_vertices(block.data(), static_cast<int64_t>(block.size()) - 1, v),
                  -1);
    }
    std::vector<uint8_t> s = super_block({{10, 7, 130, 120}});
    poly_vertex v[FEATURE_MAX_VERTICES];
    ASSERT_EQ(features_unpack_super_vertices(s.data(), static_cast<int64_t>(s.size()), v), 1);
    EXPECT_EQ(v[0].x, (2 << 26) + (2 << 18));
    EXPECT_EQ(v[0].y, -(1 << 26) - (8 << 18));
    std::vector<uint8_t> many = {1, 1};  // 257 vertices
    EXPECT_EQ(features_unpack_vertices(many.data(), 10000, v), -1);
}

// Draws a tile's feature from a camera over it looking down, and reports what was filled.
struct FeatureDrawing : Features {
    render3d_scene scene{64, 64};
    int colour_count(uint8_t c) const { return scene.count(c); }
    void draw_tile(int32_t tx, int32_t ty, bool far) {
        for (int c = 0; c < 256; c++) pal3d_remap[c] = static_cast<uint8_t>(c);
        viewpoint cam = {tx * TILE + TILE / 2, ty * TILE + TILE / 2, 0x200000, {}};
        matrix_from_angles(0, 0xc0000000u, 0, cam.m);  // straight down
        view3d_set_camera(cam);
        viewgrid_tile.x = tx;
        viewgrid_tile.y = ty;
        view3d_world_to_view(tx * TILE, ty * TILE, 0, viewgrid_tile.origin);
        viewgrid_tile.far_tile = far;
        viewgrid_tile.visible = 1;
        scene.clear(0);
        features_collect_sector();
    }
};

TEST_F(FeatureDrawing, near_and_far_lists) {
    draw_tile(2, 3, false);
    EXPECT_GT(colour_count(51), 64 * 64 / 2);
    EXPECT_EQ(colour_count(20), 0);  // drawn in list order: the square covers the line
    draw_tile(2, 3, true);
    EXPECT_EQ(colour_count(51), 0);
    EXPECT_GT(colour_count(60), 64 * 64 / 2);
    // A far tile whose record has no far list draws its near list.
    draw_tile(2, 4, true);
    EXPECT_GT(colour_count(20), 0);
}

TEST_F(Features, damaged_files_are_fatal_naming_the_file) {
    const std::vector<uint8_t> good_bin = bin, good_layer = layer, good_super = super,
                               good_super_layer = super_layer;
    struct bad {
        const char* name;
        std::vector<uint8_t>* file;
        size_t at;  // byte to change, or the new size when value < 0
        int value;
        const char* says;
    };
    // Offsets in the good tile file: table 4..15, record 1 at 16, its five vertices at 28 and
    // its near list after them (a line of 6 bytes, then the square).
    const size_t rec = 16, block = 28, near_list = block + 2 + 5 * 3;
    const bad cases[] = {
        {"no count", &bin, 3, -1, "FEATURES.BIN"},
        {"table past the end", &bin, 2, 0x10, "offset table runs past the end"},
        {"record past the end", &bin, 5, 0x7f, "record lies outside the file"},
        {"record named twice", &bin, 8, static_cast<int>(rec), "record named twice"},
        {"vertex block past the end", &bin, rec + 1, 0x7f, "offset lies outside the file"},
        {"257 vertices", &bin, block + 1, 1, "vertex block too long"},
        {"index beyond the block", &bin, near_list + 2 + 6 + 4, 9, "vertex index beyond"},
        {"far list on an unflagged vertex", &bin, block + 2, 0, "unflagged vertex"},
        {"mode 6", &bin, near_list + 2, 6,
         "Illegal render mode encountered in feature or super feature data."},
        {"list cut short", &bin, good_bin.size() - 1, -1, "runs past the end"},
        {"layer above the count", &layer, 4 * 7, 4, "FEATURE1.LYR: entry 7 names record 4 of 3"},
        {"short layer", &layer, 16383, -1, "FEATURE1.LYR"},
        {"super vertices past the end", &super, good_super.size() - 10, -1, "SUPER.BIN"},
        {"super layer above the count", &super_layer, 4 * 9, 2,
         "SUPER1.LYR: entry 9 names record 2 of 1"},
        {"long super layer", &super_layer, 1025, -1, "SUPER1.LYR"},
    };
    for (const bad& c : cases) {
        bin = good_bin, layer = good_layer, super = good_super, super_layer = good_super_layer;
        if (c.value < 0)
            c.file->resize(c.at);
        else
            (*c.file)[c.at] = static_cast<uint8_t>(c.value);
        std::string text = install();
        EXPECT_NE(text.find(c.says), std::string::npos) << c.name << ": " << text;
    }
    bin = good_bin, layer = good_layer, super = good_super, super_layer = good_super_layer;
    EXPECT_EQ(install(), "");
}

}  // namespace

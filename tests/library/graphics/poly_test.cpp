#include "library/graphics/poly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/frame_clock.h"
#include "library/graphics/guarded_screen.h"
#include "library/graphics/palette.h"
#include "library/graphics/raster_support.h"

TEST(PolyEdges, BothWindingsFillEveryRowAndTheFlatTop) {
    struct winding {
        const char* name;
        std::vector<pt> pts;
    };
    const winding cases[] = {
        {"clockwise", {{10, 10}, {20, 10}, {15, 20}}},
        {"counter-clockwise", {{10, 10}, {15, 20}, {20, 10}}},
        {"clockwise square", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
        {"counter-clockwise square", {{10, 10}, {10, 20}, {20, 20}, {20, 10}}},
        {"counter-clockwise from the bottom", {{20, 20}, {20, 10}, {10, 10}, {10, 20}}},
    };
    for (const auto& c : cases) {
        guarded_screen g(40, 30);
        poly_list l(c.pts);
        poly_flat(l.head(), 0x05050505u);
        EXPECT_EQ(g.row_extent(9), std::make_pair(-1, -1)) << c.name;
        EXPECT_EQ(g.row_extent(10), std::make_pair(10, 20)) << c.name;
        for (int y = 11; y <= 20; y++) EXPECT_NE(g.row_extent(y).first, -1) << c.name << y;
        EXPECT_EQ(g.row_extent(21), std::make_pair(-1, -1)) << c.name;
        EXPECT_TRUE(g.guards_intact()) << c.name;
    }
    // The square keeps its bottom row whole in either winding.
    for (const auto& c : {cases[2], cases[3], cases[4]}) {
        guarded_screen g(40, 30);
        poly_list l(c.pts);
        poly_flat(l.head(), 0x05050505u);
        for (int y = 10; y <= 20; y++) EXPECT_EQ(g.row_extent(y), std::make_pair(10, 20)) << c.name;
    }
}

TEST(PolyEdges, TriangleRowsMatchTheEdgePixels) {
    guarded_screen g(40, 30);
    poly_list l({{10, 10}, {20, 10}, {15, 20}});
    poly_flat(l.head(), 0x05050505u);
    EXPECT_EQ(g.row_extent(20), std::make_pair(15, 15));
    for (int y = 10; y <= 20; y++) {
        auto [lo, hi] = g.row_extent(y);
        // Each side moves half a pixel per row towards the bottom vertex.
        EXPECT_NEAR(lo, 10 + (y - 10) / 2.0, 1.0) << y;
        EXPECT_NEAR(hi, 20 - (y - 10) / 2.0, 1.0) << y;
    }
}

TEST(PolyEdges, FlatEdgeStoresTheOutermostPixelOfEachRun) {
    guarded_screen g(40, 30);
    // Right side going down to the right: the last pixel of each run.
    poly_list right({{0, 0}, {10, 2}, {0, 2}});
    poly_flat(right.head(), 0x01010101u);
    poly_edges(right.head());
    EXPECT_EQ(poly_span_row(0).right_x, 2);
    EXPECT_EQ(poly_span_row(1).right_x, 7);
    EXPECT_EQ(g.row_extent(0), std::make_pair(0, 2));
    EXPECT_EQ(g.row_extent(2), std::make_pair(0, 10));
    // Left side going up to the left: the leftmost, again the far end of each run.
    guarded_screen g2(40, 30);
    poly_list left({{10, 0}, {20, 0}, {20, 2}, {10, 2}, {0, 0}});
    poly_flat(left.head(), 0x01010101u);
    poly_edges(left.head());
    int32_t ymin, ymax;
    poly_span_range(&ymin, &ymax);
    EXPECT_EQ(ymin, 0);
    EXPECT_EQ(ymax, 2);
    EXPECT_EQ(g2.row_extent(0), std::make_pair(0, 20));
    EXPECT_EQ(g2.row_extent(1).first, 3);
}

TEST(PolyEdges, OneVertexIsOnePixelAndOffScreenPolygonsAreRefused) {
    guarded_screen g(16, 16);
    poly_list one({{3, 4}});
    poly_flat(one.head(), 0x09090909u);
    EXPECT_EQ(g.marked(), (std::set<std::pair<int, int>>{{3, 4}}));
#ifdef NDEBUG
    g.fill(0);
    const std::vector<pt> bad[] = {
        {{0, 0}, {16, 0}, {0, 5}}, {{0, 0}, {5, -1}, {0, 5}}, {{0, 0}, {5, 0}, {0, 16}}};
    for (const auto& pts : bad) {
        poly_list l(pts);
        poly_flat(l.head(), 0x09090909u);
    }
    EXPECT_TRUE(g.marked().empty());
    EXPECT_TRUE(g.guards_intact());
#endif
}

TEST(PolyEdges, EveryEntryCountsItsPolygon) {
    guarded_screen g(16, 16);
    std::vector<uint8_t> texels(16 * 16, 1);
    poly_texture tex{0, 256, texels.data()};
    poly_list l({{1, 1}, {5, 1}, {3, 4}});
    int32_t before = poly_count;
    poly_flat(l.head(), 0);
    poly_gouraud(l.head(), 0);
    poly_stipple_50(l.head(), 1);
    poly_textured(l.head(), &tex);
    poly_textured_perspective(l.head(), &tex);
    EXPECT_EQ(poly_count - before, 5);
    // Hours of flight without a reset: the counter wraps.
    poly_count = INT32_MAX;
    poly_flat(l.head(), 0);
    EXPECT_EQ(poly_count, INT32_MIN);
    poly_count = before;
}

TEST(PolySpans, DitherAndStipplePatterns) {
    struct style_case {
        const char* name;
        std::function<void(poly_vertex*)> draw;
        std::function<int(int x, int y)> expect;  // colour, or -1 for untouched
    };
    const style_case cases[] = {
        {"plain colour", [](poly_vertex* p) { poly_flat(p, 0x07070707u); },
         [](int, int) { return 7; }},
        {"two-colour dither", [](poly_vertex* p) { poly_flat(p, 0x04030403u); },
         [](int x, int y) { return ((x + y) & 1) ? 4 : 3; }},
        {"checker", [](poly_vertex* p) { poly_stipple_50(p, 9); },
         [](int x, int y) { return ((x + y) & 1) ? -1 : 9; }},
        {"mesh", [](poly_vertex* p) { poly_stipple_mesh(p, 9); },
         [](int x, int y) { return (x % 2 == 0 && y % 2 == 0) ? 9 : -1; }},
        {"quarter", [](poly_vertex* p) { poly_stipple_25(p, 9); },
         [](int x, int y) { return x % 4 == 2 * (y % 2) ? 9 : -1; }},
    };
    // Spans of every length up to past two 16-byte stores, at every alignment: each length
    // class of the row stores and both parities of their last store.
    for (const auto& c : cases) {
        for (int x0 = 0; x0 < 4; x0++) {
            for (int len = 1; len <= 40; len++) {
                guarded_screen g(48, 8, 1);
                poly_list l({{x0, 1}, {x0 + len - 1, 1}, {x0 + len - 1, 4}, {x0, 4}});
                c.draw(l.head());
                for (int y = 0; y < 8; y++) {
                    for (int x = 0; x < 48; x++) {
                        bool inside = y >= 1 && y <= 4 && x >= x0 && x < x0 + len;
                        int want = inside ? c.expect(x, y) : -1;
                        ASSERT_EQ(g.at(x, y), want < 0 ? 1 : want)
                            << c.name << " x0 " << x0 << " len " << len << " at " << x << "," << y;
                    }
                }
                EXPECT_TRUE(g.guards_intact());
            }
        }
    }
}

TEST(PolySpans, ShadeSelectsTheShadeTableColumn) {
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c == 3 ? k : 0); });
    const struct {
        int32_t shade;
        int column;
    } cases[] = {{0, 0}, {0x007fffff, 0}, {0x00800000, 1}, {0x40000000, 128}, {0x7fffffff, 255}};
    for (const auto& c : cases) {
        guarded_screen g(8, 8);
        pt p{2, 2};
        p.shade = c.shade;
        poly_list l({p});
        poly_gouraud(l.head(), 0x03030303u);
        EXPECT_EQ(g.at(2, 2), c.column) << std::hex << c.shade;
    }
    identity_shades();
}

TEST(PolySpans, GouraudShadeIsInterpolatedAlongTheSpan) {
    shade_table_from([](int, int k) { return static_cast<uint8_t>(k); });
    guarded_screen g(300, 4);
    pt a{0, 1}, b{255, 1};
    a.shade = 0;
    b.shade = 255 << 23;
    poly_list l({a, b});
    poly_gouraud(l.head(), 0x01010101u);
    for (int x = 0; x <= 255; x++) ASSERT_EQ(g.at(x, 1), x) << x;
    identity_shades();
}

// Rows of gentle and steep shades, up and down, one row alone and in a tall rectangle (the one
// pass): each pixel is the shade-table entry of its pattern byte and of its own column, stepped
// by the truncated quotient, where a run of one column ends anywhere in a block of pixels.
TEST(PolySpans, ShadedDitherRowsTakeEachPixelsColumn) {
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c == 3 ? k : 255 - k); });
    const struct {
        int32_t length, s0, s1;
    } cases[] = {
        {300, 0x10000000, 0x10000000},  // one column
        {300, 0x10000000, 0x11800000},  // a column every 100 pixels
        {64, 0x20400000, 0x20c00000},   // one change, inside a block of eight
        {17, 0x20000000, 0x207fffff},   // the last pixel at the column's end
        {96, 0x40000000, 0x3e000000},   // down
        {320, 0, 0x7fffffff},           // steeper than a column a pixel
        {9, 0x7fffffff, 0},
        {4, 0x30000000, 0x30a00000},
        {1, 0x30000000, 0x30000000},  // one pixel
        {2, 0x30000000, 0x30800000},  // two, the column changing at the last
        {5, 0x30000000, 0x30800000},  // odd, the column changing at the last
    };
    for (int rows : {1, 40}) {
        for (const auto& c : cases) {
            guarded_screen g(330, 44);
            const int top = 2, bottom = top + rows - 1, right = c.length - 1;
            pt a{0, top}, b{right, top}, e{right, bottom}, f{0, bottom};
            a.shade = f.shade = c.s0;
            b.shade = e.shade = c.s1;
            poly_list l(rows == 1 ? std::vector<pt>{a, b} : std::vector<pt>{a, b, e, f});
            poly_gouraud(l.head(), 0x04030403u);
            const int32_t ds = right ? (c.s1 - c.s0) / right : 0;
            for (int y = top; y <= bottom; y++)
                for (int x = 0; x <= right; x++) {
                    const int column = (c.s0 + x * ds) >> 23;
                    const int want = (x + y) & 1 ? 255 - column : column;
                    ASSERT_EQ(g.at(x, y), want) << rows << " " << c.length << " " << x << " " << y;
                }
            ASSERT_TRUE(g.guards_intact());
        }
    }
    identity_shades();
}

TEST(PolySpans, TexelAddressByWidthCode) {
    identity_shades();
    // u = 3.5, v = 2.0 reads texel 2 * width + 3 whatever the width.
    for (int code = 0; code <= 5; code++) {
        int width = 16 << code;
        std::vector<uint8_t> texels(static_cast<size_t>(width) * 4);
        for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i % 251 + 1);
        poly_texture tex{code, static_cast<int32_t>(texels.size()), texels.data()};
        guarded_screen g(8, 8);
        pt p{4, 4};
        p.u = 0x38000;
        p.v = 0x20000;
        poly_list l({p});
        poly_textured(l.head(), &tex);
        EXPECT_EQ(g.at(4, 4), (2 * width + 3) % 251 + 1) << "width code " << code;
    }
}

TEST(PolySpans, TexturedStylesTable) {
    // One row of five texels drawn over a background of 7, texel i at pixel i.
    const uint8_t row[5] = {0xfd, 0xfe, 0xff, 0x00, 0x42};
    std::vector<uint8_t> texels(16 * 2, 0);
    memcpy(texels.data(), row, 5);
    poly_texture tex{0, 32, texels.data()};
    uint8_t table_a[256], table_b[256];
    for (int i = 0; i < 256; i++) {
        table_a[i] = static_cast<uint8_t>(i + 1);
        table_b[i] = static_cast<uint8_t>(i + 2);
    }
    // The shade table adds its column to the colour.
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c + k); });
    const int32_t shade = 3 << 23;
    const struct {
        const char* name;
        std::function<void(poly_vertex*)> draw;
        int expect[5];
    } cases[] = {
        {"texture",
         [&](poly_vertex* p) { poly_textured(p, &tex); },
         {0xfd, 0xfe, 0xff, 0x00, 0x42}},
        {"holes", [&](poly_vertex* p) { poly_textured_raw(p, &tex); }, {0xfd, 0xfe, 0xff, 7, 0x42}},
        {"one shade",
         [&](poly_vertex* p) { poly_textured_flat(p, &tex, shade); },
         {0x00, 0x01, 0x02, 0x03, 0x45}},
        {"one shade with holes",
         [&](poly_vertex* p) { poly_textured_transparent(p, &tex, shade); },
         {0x00, 0x01, 0x02, 7, 0x45}},
        {"interpolated shade",
         [&](poly_vertex* p) { poly_textured_gouraud(p, &tex); },
         {0x00, 0x01, 0x02, 0x03, 0x45}},
        {"interpolated shade with holes",
         [&](poly_vertex* p) { poly_textured_gouraud_transparent(p, &tex); },
         {0x00, 0x01, 0x02, 7, 0x45}},
        {"translucent codes",
         [&](poly_vertex* p) { poly_textured_translucent(p, &tex, table_a, table_b); },
         {9, 8, 7, 0x00, 0x42}},
    };
    for (const auto& c : cases) {
        guarded_screen g(8, 3, 7);
        pt a{0, 1}, b{4, 1};
        b.u = 4 << 16;
        a.shade = b.shade = shade;
        poly_list l({a, b});
        c.draw(l.head());
        for (int x = 0; x < 5; x++) EXPECT_EQ(g.at(x, 1), c.expect[x]) << c.name << " pixel " << x;
        EXPECT_EQ(g.at(5, 1), 7) << c.name;
    }
    identity_shades();
}

TEST(PolySpans, GouraudWidthCodesSixToNineUseTheBrightnessTables) {
    identity_shades();
    std::vector<uint8_t> texels(64 * 2, 5);
    for (int t = 0; t < 4; t++) {
        for (int i = 0; i < 256 * 256; i++)
            (&colour_bright_tables[t][0][0])[i] = static_cast<uint8_t>(100 + t);
    }
    for (int code = 6; code <= 9; code++) {
        guarded_screen g(8, 8);
        poly_texture tex{code, 128, texels.data()};
        pt p{1, 1};
        p.u = 63 << 16;
        p.v = 1 << 16;
        poly_list l({p});
        poly_textured_gouraud(l.head(), &tex);
        EXPECT_EQ(g.at(1, 1), 100 + code - 6) << code;
    }
}

TEST(PolySpans, RemapReadsThePixelUnderIt) {
    guarded_screen g(8, 4);
    for (int x = 0; x < 8; x++) g.at(x, 1) = static_cast<uint8_t>(x);
    uint8_t table[256];
    for (int i = 0; i < 256; i++) table[i] = static_cast<uint8_t>(255 - i);
    poly_list l({{2, 1}, {5, 1}});
    poly_translucent(l.head(), table);
    const int want[8] = {0, 1, 253, 252, 251, 250, 6, 7};
    for (int x = 0; x < 8; x++) EXPECT_EQ(g.at(x, 1), want[x]) << x;
}

TEST(PolySpans, SmearDirectionFollowsTheFrameCounter) {
    // 'L': the row takes its right neighbours (the image moves left), 'R' its left ones.
    const struct {
        int counter;
        const char* rows;
    } cases[] = {{0, "LLRRLLRR"}, {1, "LRRLLRRL"}, {2, "RRLLRRLL"}, {3, "RLLRRLLR"}};
    for (const auto& c : cases) {
        guarded_screen g(16, 8);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 16; x++) g.at(x, y) = static_cast<uint8_t>(x + 1);
        }
        frame_clock_counter = c.counter;
        poly_list l({{2, 0}, {9, 0}, {9, 7}, {2, 7}});
        poly_smear(l.head());
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 16; x++) {
                int want = x + 1;
                if (x >= 2 && x <= 9) {
                    // The span's far end keeps its own pixel: nothing outside is read.
                    if (c.rows[y] == 'L' && x < 9) want = x + 2;
                    if (c.rows[y] == 'R' && x > 2) want = x;
                }
                ASSERT_EQ(g.at(x, y), want) << "counter " << c.counter << " at " << x << "," << y;
            }
        }
    }
    frame_clock_counter = 0;
}

namespace {
uint8_t distinct_pixel(int x, int y) {
    return static_cast<uint8_t>(x * 7 + y * 13 + 1);
}

void fill_distinct_pixels(guarded_screen& g, int w, int rows) {
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < w; x++) g.at(x, y) = distinct_pixel(x, y);
    }
}

// Columns l .. r of every row drawn by draw over a screen of distinct_pixel.
template <class Draw>
void draw_over_distinct_pixels(guarded_screen& g, int w, int rows, int l, int r, Draw draw,
                               int32_t left_shade = 0, int32_t right_shade = 0) {
    fill_distinct_pixels(g, w, rows);
    poly_list list({{l, 0, 0, 0, left_shade},
                    {r, 0, 0, 0, right_shade},
                    {r, rows - 1, 0, 0, right_shade},
                    {l, rows - 1, 0, 0, left_shade}});
    draw(list.head());
}
}  // namespace

// Rectangles of each length from x = 3, in short polygons (span tables) and tall ones (one
// pass), on the pixel loops chosen at run time and the portable ones: draw fills each over a
// screen of distinct_pixel, and want(x, y, l, r) gives each pixel after.
template <class Draw, class Want>
void check_row_lengths(std::initializer_list<int> lengths, Draw draw, Want want) {
    struct chosen_loops_after {
        ~chosen_loops_after() { poly_portable_pixels(false); }
    } restore;
    for (bool portable : {false, true}) {
        poly_portable_pixels(portable);
        for (int rows : {8, 40}) {
            for (int length : lengths) {
                const int w = length + 6, l = 3, r = 3 + length - 1;
                guarded_screen g(w, rows);
                draw_over_distinct_pixels(g, w, rows, l, r, draw);
                for (int y = 0; y < rows; y++) {
                    for (int x = 0; x < w; x++) {
                        ASSERT_EQ(g.at(x, y), want(x, y, l, r))
                            << (portable ? "portable, " : "") << rows << " rows of " << length
                            << " at " << x << "," << y;
                    }
                }
                EXPECT_TRUE(g.guards_intact()) << rows << " rows of " << length;
            }
        }
    }
}

TEST(PolySpans, SmearMovesRowsOfEveryLengthByOnePixel) {
    // Lengths on both sides of each change in how a row is moved; counter 0 moves rows 0, 1 left
    // and 2, 3 right, then again.
    check_row_lengths(
        {1,  2,  3,  4,  5,   7,   8,   9,   16,  17,  18,  32, 33,
         34, 64, 65, 66, 128, 129, 130, 131, 193, 194, 195, 300},
        [](poly_vertex* p) {
            frame_clock_counter = 0;
            poly_smear(p);
        },
        [](int x, int y, int l, int r) {
            const bool left = (y & 2) == 0;
            if (left && x >= l && x < r) return distinct_pixel(x + 1, y);
            if (!left && x > l && x <= r) return distinct_pixel(x - 1, y);
            return distinct_pixel(x, y);
        });
}

TEST(PolySpans, RemapRowsOfEveryLength) {
    // Lengths on both sides of each change in how a row is looked up.
    uint8_t table[256];
    for (int i = 0; i < 256; i++) table[i] = static_cast<uint8_t>(i * 37 + 11);
    check_row_lengths(
        {1, 2, 3, 4, 5, 15, 16, 17, 63, 64, 65, 127, 128, 129, 300},
        [&](poly_vertex* p) { poly_translucent(p, table); },
        [&](int x, int y, int l, int r) {
            return x >= l && x <= r ? table[distinct_pixel(x, y)] : distinct_pixel(x, y);
        });
}

TEST(PolySpans, SmearDirectionStepsOverOnePixelRows) {
    // A tall polygon whose top half is one pixel wide between two upright edges: those rows move
    // nothing, but each still steps the direction for the rows below.
    for (int counter = 0; counter < 4; counter++) {
        const int w = 30, rows = 40;
        guarded_screen g(w, rows);
        frame_clock_counter = counter;
        poly_list list({{3, 0}, {3, 19}, {22, rows - 1}, {3, rows - 1}});
        fill_distinct_pixels(g, w, rows);
        poly_smear(list.head());
        const char* directions[] = {"LLRRLLRR", "LRRLLRRL", "RRLLRRLL", "RLLRRLLR"};
        poly_edges(list.head());
        for (int y = 0; y < rows; y++) {
            const int l = std::min(poly_span_row(y).left_x, poly_span_row(y).right_x);
            const int r = std::max(poly_span_row(y).left_x, poly_span_row(y).right_x);
            const bool left = directions[counter][y & 7] == 'L';
            for (int x = 0; x < w; x++) {
                uint8_t want = distinct_pixel(x, y);
                if (left && x >= l && x < r) want = distinct_pixel(x + 1, y);
                if (!left && x > l && x <= r) want = distinct_pixel(x - 1, y);
                ASSERT_EQ(g.at(x, y), want) << "counter " << counter << " at " << x << "," << y;
            }
        }
    }
    frame_clock_counter = 0;
}

TEST(PolySpans, TallRectanglesDrawWhatTheirShortStripsDraw) {
    // A tall rectangle is filled in one pass; strips of 8 rows go through the span tables. Either
    // way each pixel follows only from x and y, its shade only from x.
    // Shades that differ across the row, through a table that shows them.
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c + k); });
    const int32_t left_shade = 0x01000000, right_shade = 0x7e000000;
    uint8_t table[256];
    for (int i = 0; i < 256; i++) table[i] = static_cast<uint8_t>(i * 37 + 11);
    const struct {
        const char* name;
        std::function<void(poly_vertex*)> draw;
    } styles[] = {
        {"dither", [](poly_vertex* p) { poly_flat(p, 0x0403u); }},
        {"shaded dither", [](poly_vertex* p) { poly_gouraud(p, 0x0403u); }},
        {"checker", [](poly_vertex* p) { poly_stipple_50(p, 9); }},
        {"mesh", [](poly_vertex* p) { poly_stipple_mesh(p, 9); }},
        {"quarter", [](poly_vertex* p) { poly_stipple_25(p, 9); }},
        {"remap", [&](poly_vertex* p) { poly_translucent(p, table); }},
    };
    const int w = 40, rows = 48;
    for (const auto& style : styles) {
        for (int l : {3, 4}) {
            for (int width : {1, 2, 3, 5, 17}) {
                const int r = l + width - 1;
                std::vector<uint8_t> tall;
                {
                    guarded_screen g(w, rows);
                    draw_over_distinct_pixels(g, w, rows, l, r, style.draw, left_shade,
                                              right_shade);
                    for (int y = 0; y < rows; y++) {
                        for (int x = 0; x < w; x++) tall.push_back(g.at(x, y));
                    }
                    ASSERT_TRUE(g.guards_intact()) << style.name;
                }
                guarded_screen g(w, rows);
                fill_distinct_pixels(g, w, rows);
                for (int y0 = 0; y0 < rows; y0 += 8) {
                    poly_list strip({{l, y0, 0, 0, left_shade},
                                     {r, y0, 0, 0, right_shade},
                                     {r, y0 + 7, 0, 0, right_shade},
                                     {l, y0 + 7, 0, 0, left_shade}});
                    style.draw(strip.head());
                }
                for (int y = 0; y < rows; y++) {
                    for (int x = 0; x < w; x++) {
                        ASSERT_EQ(tall[static_cast<size_t>(y * w + x)], g.at(x, y))
                            << style.name << ", columns " << l << " to " << r << " at " << x << ","
                            << y;
                    }
                }
            }
        }
    }
    identity_shades();
}

TEST(PolySpans, OnePixelTexturedColumnsTakeTheirRowsLeftEnds) {
    // A tall column one pixel wide between two upright edges whose texture points differ: each
    // row's pixel is the texel at its left end as the edge stage stores it, for either winding.
    std::vector<uint8_t> texels(16 * 64);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(1 + i * 7 % 251);
    poly_texture tex{0, static_cast<int32_t>(texels.size()), texels.data()};
    const int rows = 40, x = 5;
    const std::vector<pt> clockwise = {{x, 0, 1 << 16, 2 << 16},
                                       {x, 0, 14 << 16, 9 << 16},
                                       {x, rows - 1, 3 << 16, 60 << 16},
                                       {x, rows - 1, 11 << 16, 30 << 16}};
    for (bool portable : {false, true}) {
        poly_portable_pixels(portable);
        for (bool reversed : {false, true}) {
            std::vector<pt> corners = clockwise;
            if (reversed) std::reverse(corners.begin(), corners.end());
            guarded_screen g(12, rows);
            poly_list list(corners);
            poly_textured(list.head(), &tex);
            poly_edges(list.head());
            for (int y = 0; y < rows; y++) {
                const poly_row r = poly_span_row(y);
                const uint32_t at = (static_cast<uint32_t>(r.left_v) >> 16) * 16 +
                                    (static_cast<uint32_t>(r.left_u) >> 16);
                ASSERT_EQ(g.at(x, y), texels[at]) << (portable ? "portable, " : "")
                                                  << (reversed ? "reversed, " : "") << "row " << y;
            }
            EXPECT_EQ(g.marked().size(), static_cast<size_t>(rows));
            EXPECT_TRUE(g.guards_intact());
        }
    }
    poly_portable_pixels(false);
}

TEST(PolyDiscs, RowsOfSmallDiscs) {
    const struct {
        int radius;
        std::vector<std::pair<int, int>> rows;  // from cy - r down
    } cases[] = {
        {1, {{5, 5}, {4, 6}, {5, 5}}},
        {2, {{4, 6}, {3, 7}, {3, 7}, {3, 7}, {4, 6}}},
        {3, {{4, 6}, {3, 7}, {2, 8}, {2, 8}, {2, 8}, {3, 7}, {4, 6}}},
    };
    for (const auto& c : cases) {
        guarded_screen g(12, 12);
        disc_fill_flat(0x01010101u, c.radius, 5, 5);
        for (int y = 0; y < 12; y++) {
            int i = y - (5 - c.radius);
            auto want = (i >= 0 && i < static_cast<int>(c.rows.size())) ? c.rows[i]
                                                                        : std::make_pair(-1, -1);
            EXPECT_EQ(g.row_extent(y), want) << "radius " << c.radius << " row " << y;
        }
    }
    guarded_screen g(12, 12);
    disc_fill_flat(0x01010101u, 0, 5, 5);
    disc_fill_flat(0x01010101u, -3, 5, 5);
    EXPECT_TRUE(g.marked().empty());
}

TEST(PolyDiscs, ClippedDiscIsTheDiscInsideTheClip) {
    const struct {
        int cx, cy, radius;
    } cases[] = {{-5, 20, 12}, {45, 20, 12}, {20, -4, 9}, {20, 44, 9},  {-3, -3, 15},
                 {43, 43, 15}, {20, 20, 30}, {20, 20, 5}, {-40, 20, 12}};
    const int32_t clip[4] = {4, 6, 35, 33};
    for (const auto& c : cases) {
        guarded_screen whole(40, 40);
        // The whole disc, drawn on a screen big enough to hold it, shifted by 64.
        guarded_screen big(200, 200);
        disc_fill_flat(0x02020202u, c.radius, c.cx + 64, c.cy + 64);
        auto full = big.marked();
        guarded_screen g(40, 40);
        screen_set_clip(clip[0], clip[1], clip[2], clip[3]);
        disc_fill_flat(0x02020202u, c.radius, c.cx, c.cy);
        std::set<std::pair<int, int>> want;
        for (auto [x, y] : full) {
            x -= 64;
            y -= 64;
            if (x >= clip[0] && x <= clip[2] && y >= clip[1] && y <= clip[3]) want.insert({x, y});
        }
        EXPECT_EQ(g.marked(), want) << c.cx << "," << c.cy << " r " << c.radius;
        EXPECT_TRUE(g.guards_intact());
    }
}

TEST(PolyDiscs, OtherDiscStyles) {
    guarded_screen g(16, 16, 1);
    disc_fill_checker(9, 3, 7, 7);
    for (int y = 4; y <= 10; y++) {
        for (int x = 4; x <= 10; x++) {
            if (g.at(x, y) == 9) {
                EXPECT_EQ((x + y) & 1, 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(g.at(7, 7), 9);
    g.fill(1);
    disc_fill_quarter(9, 3, 7, 7);
    EXPECT_EQ(g.at(8, 4), 9);
    EXPECT_EQ(g.at(6, 5), 9);
    EXPECT_EQ(g.at(5, 4), 1);
    uint8_t table[256];
    for (int i = 0; i < 256; i++) table[i] = static_cast<uint8_t>(i + 10);
    g.fill(1);
    disc_fill_remap(table, 1, 7, 7);
    EXPECT_EQ(g.marked(1).size(), 5u);
    EXPECT_EQ(g.at(7, 7), 11);
}

TEST(PolyQueries, PointInPolygon) {
    auto square = [](int32_t lo, int32_t hi) {
        return std::vector<pt>{{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}};
    };
    const struct {
        const char* name;
        std::vector<pt> pts;
        int32_t x, y;
        int want;
    } cases[] = {
        {"inside", square(0, 10), 5, 5, 1},
        {"on an edge", square(0, 10), 0, 5, 1},
        {"on a corner", square(0, 10), 10, 10, 1},
        {"right of it", square(0, 10), 11, 5, 0},
        {"below it", square(0, 10), 5, -1, 0},
        {"other winding", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 5, 5, 0},
        {"world-sized, inside", square(-0x7fffffff, 0x7fffffff), 12345, -999, 1},
        {"world-sized, outside", square(-0x40000000, 0x7fffffff), -0x7fffffff, 0, 0},
    };
    for (const auto& c : cases) {
        poly_list l(c.pts);
        // point_in_polygon reads the world fields.
        for (size_t i = 0; i < c.pts.size(); i++) {
            l.v[i].x = c.pts[i].x;
            l.v[i].y = c.pts[i].y;
            l.v[i].sx = l.v[i].sy = -1;
        }
        EXPECT_EQ(point_in_polygon(l.head(), c.x, c.y), c.want) << c.name;
    }
}

// Random convex polygons in every style never write outside the screen nor outside their own
// bounding box.
TEST(PolyGuardBand, RandomConvexPolygonsStayInsideTheirBoundingBox) {
    identity_shades();
    std::mt19937 rng(12345);
    constexpr int W = 64, H = 48;
    std::vector<uint8_t> texels(512 * 64);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(1 + i % 250);
    uint8_t remap[256];
    for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(i + 1);
    for (int i = 0; i < 256 * 256; i++) (&colour_bright_tables[1][0][0])[i] = 1;

    int code = 0;
    poly_texture tex{0, static_cast<int32_t>(texels.size()), texels.data()};
    const std::function<void(poly_vertex*)> styles[] = {
        [](poly_vertex* p) { poly_flat(p, 0x03040304u); },
        [](poly_vertex* p) { poly_gouraud(p, 0x03040304u); },
        [](poly_vertex* p) { poly_stipple_50(p, 5); },
        [](poly_vertex* p) { poly_stipple_mesh(p, 5); },
        [](poly_vertex* p) { poly_stipple_25(p, 5); },
        [&](poly_vertex* p) { poly_translucent(p, remap); },
        [](poly_vertex* p) { poly_smear(p); },
        [&](poly_vertex* p) { poly_textured(p, &tex); },
        [&](poly_vertex* p) { poly_textured_raw(p, &tex); },
        [&](poly_vertex* p) { poly_textured_flat(p, &tex, 0x12345678); },
        [&](poly_vertex* p) { poly_textured_transparent(p, &tex, 0x12345678); },
        [&](poly_vertex* p) { poly_textured_gouraud(p, &tex); },
        [&](poly_vertex* p) { poly_textured_gouraud_transparent(p, &tex); },
        [&](poly_vertex* p) { poly_textured_translucent(p, &tex, remap, remap); },
        [&](poly_vertex* p) { poly_textured_perspective(p, &tex); },
    };
    guarded_screen g(W, H);
    for (size_t s = 0; s < std::size(styles); s++) {
        for (int n = 0; n < 400; n++) {
            // Points on an ellipse in angle order make a convex polygon of either winding.
            int cx = std::uniform_int_distribution<int>(0, W - 1)(rng);
            int cy = std::uniform_int_distribution<int>(0, H - 1)(rng);
            int rx = std::uniform_int_distribution<int>(0, 30)(rng);
            int ry = std::uniform_int_distribution<int>(0, 30)(rng);
            int count = std::uniform_int_distribution<int>(1, 8)(rng);
            std::vector<double> angles(count);
            for (auto& a : angles) a = std::uniform_real_distribution<double>(0, 6.283)(rng);
            std::sort(angles.begin(), angles.end());
            if (rng() & 1) std::reverse(angles.begin(), angles.end());
            // The perspective fill always reads 64-texel rows.
            code = s == std::size(styles) - 1 ? 2 : static_cast<int>(rng() % 10);
            tex.width_code = code;
            int tw = code < 6 ? 16 << code : 64;
            std::vector<pt> pts;
            int x1 = W, y1 = H, x2 = -1, y2 = -1;
            for (double a : angles) {
                pt p{std::clamp(static_cast<int>(std::lround(cx + rx * std::cos(a))), 0, W - 1),
                     std::clamp(static_cast<int>(std::lround(cy + ry * std::sin(a))), 0, H - 1)};
                p.u = static_cast<int32_t>(rng() % (static_cast<uint32_t>(tw) << 16));
                p.v =
                    static_cast<int32_t>(rng() % (static_cast<uint32_t>(texels.size() / tw) << 16));
                p.shade = static_cast<int32_t>(rng() & 0x7fffffff);
                p.depth = 1 + static_cast<int32_t>(rng() % 1000);
                x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
                y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
                pts.push_back(p);
            }
            // Clamping to the screen can break convexity; the polygon stays valid input.
            poly_list l(pts);
            g.fill(0);
            for (int y = 0; y < H; y++) {
                for (int x = 0; x < W; x++)
                    g.at(x, y) = static_cast<uint8_t>(1 + (x * 7 + y) % 200);
            }
            std::vector<uint8_t> before(g.buffer);
            styles[s](l.head());
            for (int y = 0; y < H; y++) {
                for (int x = 0; x < W; x++) {
                    bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
                    size_t at = static_cast<size_t>(y + g.GUARD) * g.pitch + x + g.GUARD;
                    if (!inside) {
                        ASSERT_EQ(g.buffer[at], before[at]) << "style " << s << " poly " << n;
                    }
                }
            }
            ASSERT_TRUE(g.guards_intact()) << "style " << s << " poly " << n;
        }
    }
}

// A disc far larger than the screen (a map zoomed right in) is drawn at once, row by row.
TEST(PolyDiscs, HugeDiscsAreDrawnRowByRow) {
    const struct {
        int32_t radius;
        int64_t cx, cy;
    } cases[] = {{1000000000, 30 - 1000000000LL, 20}, {70000, 20, 25 + 70000}, {2000000000, 0, 0}};
    for (const auto& c : cases) {
        guarded_screen g(40, 40);
        disc_fill_flat(0x03030303u, c.radius, static_cast<int32_t>(c.cx),
                       static_cast<int32_t>(c.cy));
        for (int y = 0; y < 40; y++) {
            int64_t dy = y - c.cy, r = c.radius;
            int want_hi = -1, want_lo = -1;
            if (dy * dy <= r * r) {
                int64_t half =
                    static_cast<int64_t>(std::sqrt(static_cast<long double>(r * r - dy * dy)));
                int64_t lo = std::max<int64_t>(c.cx - half, 0),
                        hi = std::min<int64_t>(c.cx + half, 39);
                if (lo <= hi) want_lo = static_cast<int>(lo), want_hi = static_cast<int>(hi);
            }
            EXPECT_EQ(g.row_extent(y), std::make_pair(want_lo, want_hi))
                << c.radius << " row " << y;
        }
        EXPECT_TRUE(g.guards_intact());
    }
}

// The per-span step is the truncated quotient, for every width and either direction.
TEST(PolySpans, SpanStepsTruncateLikeDivision) {
    shade_table_from([](int, int k) { return static_cast<uint8_t>(k); });
    std::vector<uint8_t> texels(16 * 2, 1);
    poly_texture tex{0, 32, texels.data()};
    const std::vector<int> listed = {2, 3, 7, 64, 333, 639, 1000, 1024};
    for (int w = 2; w <= 1024; w++) {
        // Differences that are whole multiples of the span ending on a column's first or last
        // shade, where a step one short or over moves the last pixel to the next column.
        const int32_t up = 0x7f800000, down = 0x007fffff, n = w - 1;
        std::vector<std::pair<int32_t, int32_t>> shades;
        for (int32_t j = 0; j < 8; j++) {
            for (int32_t k : {up / n - j, 1 + j}) shades.push_back({up - k * n, up});
            for (int32_t k : {(0x7fffffff - down) / n - j, 1 + j})
                shades.push_back({down + k * n, down});
        }
        if (std::find(listed.begin(), listed.end(), w) != listed.end()) {
            const int32_t whole = 0x7fffffff / (w - 1) * (w - 1);
            shades.insert(shades.end(), {{0, 0x7fffffff},
                                         {0x7fffffff, 0},
                                         {0x12345, 0x7654321},
                                         {0x7654321, 0x12345},
                                         {0, whole},
                                         {whole, 0},
                                         {0, w - 2},
                                         {w - 2, 0}});
        }
        for (auto [s0, s1] : shades) {
            guarded_screen g(1024, 3);
            pt a{0, 1}, b{w - 1, 1};
            a.shade = s0;
            b.shade = s1;
            poly_list l({a, b});
            poly_textured_gouraud(l.head(), &tex);
            int64_t step = (int64_t(s1) - s0) / (w - 1);
            for (int x = 0; x < w; x++) {
                ASSERT_EQ(g.at(x, 1), ((s0 + step * x) >> 23) & 0xff)
                    << "width " << w << " pixel " << x;
            }
        }
    }
    identity_shades();
}

TEST(PolyEdges, ListsThatLoopBackAreRefused) {
#ifndef NDEBUG
    GTEST_SKIP() << "asserts in a debug build";
#endif
    guarded_screen g(16, 16);
    poly_list l({{1, 1}, {8, 1}, {4, 6}});
    l.v[2].next = &l.v[0];  // a clipper fault: the list never ends
    std::vector<uint8_t> texels(64 * 8, 1);
    poly_texture tex{2, 512, texels.data()};
    poly_flat(l.head(), 0x01010101u);
    poly_textured_perspective(l.head(), &tex);
    EXPECT_EQ(point_in_polygon(l.head(), 4, 3), 0);
    EXPECT_TRUE(g.marked().empty());
}

// Steep edges: every row's x is the error term's, whatever the slope, length and direction.
TEST(PolyEdges, SteepEdgesGiveTheErrorTermsPixels) {
    guarded_screen g(640, 480);
    // The x of each row of a steep edge from (x0, y0) by (dx, dy), stepped by the error term.
    auto error_term_rows = [](int x0, int dx, int dy) {
        int adx = std::abs(dx), ady = std::abs(dy), step_x = dx < 0 ? -1 : 1;
        int err = (ady + 1) >> 1, x = x0;
        std::vector<int> xs;
        for (int i = 0;; i++) {
            xs.push_back(x);
            if (i == ady) break;
            err -= adx;
            if (err <= 0) {
                err += ady;
                x += step_x;
            }
        }
        return xs;
    };
    for (int dy = 1; dy < 480; dy += (dy < 40 ? 1 : 7)) {
        const int dxs[] = {0, 1, 2, dy / 3, dy / 2, (dy * 5) / 7, dy - 1, dy};
        for (int adx : dxs) {
            if (adx > dy) continue;
            for (int sign : {1, -1}) {
                int dx = sign * adx, x0 = sign > 0 ? 0 : 639;
                // Down from a to b fills the right side; back up from b to a the left.
                poly_list l({{x0, 0}, {x0 + dx, dy}});
                poly_edges(l.head());
                std::vector<int> down = error_term_rows(x0, dx, dy);
                std::vector<int> up = error_term_rows(x0 + dx, -dx, -dy);
                for (int y = 0; y <= dy; y++) {
                    ASSERT_EQ(poly_span_row(y).right_x, down[y]) << dx << "," << dy << " row " << y;
                    ASSERT_EQ(poly_span_row(y).left_x, up[dy - y])
                        << dx << "," << dy << " row " << y;
                }
            }
        }
    }
}

// A flat edge keeps one pixel of each row's run, stepped by the error term along x: the run's
// last where x and y rise together, else its first. Both ways, from one row to the height of the
// reciprocal tables and wider than them.
TEST(PolyEdges, FlatEdgesGiveTheErrorTermsPixels) {
    guarded_screen g(1100, 480);
    // Row j's x of a flat edge from x0 by (dx, dy), j = 0 .. |dy|.
    auto error_term_rows = [](int x0, int dx, int dy) {
        const int adx = std::abs(dx), ady = std::abs(dy), step_x = dx < 0 ? -1 : 1;
        int err = (adx + 1) >> 1, x = x0, j = 0;
        std::vector<int> xs(static_cast<size_t>(ady) + 1, -1);
        if ((dy > 0) == (dx > 0)) {
            for (; x != x0 + dx; x += step_x) {
                err -= ady;
                if (err <= 0) {
                    err += adx;
                    xs[j++] = x;
                }
            }
            xs[j] = x;
        } else {
            xs[0] = x;
            while (x != x0 + dx) {
                x += step_x;
                err -= ady;
                if (err <= 0) {
                    err += adx;
                    xs[++j] = x;
                }
            }
        }
        return xs;
    };
    struct flat_case {
        int adx, ady;
    };
    std::vector<flat_case> cases;
    for (int adx : {2, 3, 5, 8, 11, 17, 40, 101, 333, 639, 1023, 1024, 1099})
        for (int ady : {1, 2, 3, adx / 3, adx / 2, adx - 1, 477})
            if (ady >= 1 && ady < adx && ady < 480) cases.push_back({adx, ady});
    for (const flat_case& c : cases) {
        for (int sign : {1, -1}) {
            const int dx = sign * c.adx, dy = c.ady, x0 = sign > 0 ? 0 : c.adx;
            poly_list l({{x0, 0}, {x0 + dx, dy}});
            ASSERT_EQ(poly_edges(l.head()), 1);
            const std::vector<int> down = error_term_rows(x0, dx, dy);
            const std::vector<int> up = error_term_rows(x0 + dx, -dx, -dy);
            for (int y = 0; y <= dy; y++) {
                ASSERT_EQ(poly_span_row(y).right_x, down[y]) << dx << "," << dy << " row " << y;
                ASSERT_EQ(poly_span_row(y).left_x, up[dy - y]) << dx << "," << dy << " row " << y;
            }
        }
    }
}

// An edge's attributes step by the truncated quotient of their difference over its major delta,
// whatever the values (negative, past 2^31 apart) and however wide the edge: each row holds
// those reached at its pixel.
TEST(PolyEdges, EdgeAttributesStepByTheTruncatedQuotientForAnyValues) {
    struct edge_case {
        const char* name;
        pt a, b;
    };
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    const edge_case cases[] = {
        {"small values", {3, 0, 0x10000, 0x20000, 0x100}, {9, 40, 0x50000, 0x10000, 0x7fff}},
        {"negative to positive", {3, 0, -0x30000, hi, lo}, {20, 40, 0x7fff0000, -hi, hi}},
        {"top bit set", {30, 0, 0, -1, hi}, {2, 35, lo, 5, -7}},
        {"wider than the reciprocals",
         {0, 0, 0, 0x7fffffff, 0},
         {1099, 5, 0x7fffffff, 0, 0x40000000}},
        {"wide and negative", {1099, 2, lo, 0, -0x10000}, {0, 9, hi, -0x4000000, 0x7ffff}},
    };
    guarded_screen g(1100, 48);
    for (const auto& c : cases) {
        poly_list l({c.a, c.b});
        ASSERT_EQ(poly_edges(l.head()), 1) << c.name;
        const int32_t adx = std::abs(c.b.x - c.a.x), ady = std::abs(c.b.y - c.a.y);
        const int32_t major = std::max(adx, ady);
        auto step = [&](int32_t va, int32_t vb) {
            return static_cast<uint32_t>((int64_t(vb) - va) / major);
        };
        const uint32_t du = step(c.a.u, c.b.u), dv = step(c.a.v, c.b.v),
                       ds = step(c.a.shade, c.b.shade);
        // The edge from a goes down: the right side.
        for (int32_t y = std::min(c.a.y, c.b.y); y <= std::max(c.a.y, c.b.y); y++) {
            const poly_row r = poly_span_row(y);
            const uint32_t i =
                static_cast<uint32_t>(ady >= adx ? y - c.a.y : std::abs(r.right_x - c.a.x));
            EXPECT_EQ(static_cast<uint32_t>(r.right_u), uint32_t(c.a.u) + i * du)
                << c.name << " row " << y;
            EXPECT_EQ(static_cast<uint32_t>(r.right_v), uint32_t(c.a.v) + i * dv)
                << c.name << " row " << y;
            EXPECT_EQ(static_cast<uint32_t>(r.right_shade), uint32_t(c.a.shade) + i * ds)
                << c.name << " row " << y;
        }
    }
}

// A tall polygon is filled without the span tables; every pixel must still be the one the edge
// stage's rows and the span rule give, whatever vertex the list starts at and either way round:
// the start decides which edge's value a shared row keeps. The shaded dither takes that path with
// flat edges too, where a textured polygon takes the tables.
namespace {
enum fill_kind { FILL_GOURAUD, FILL_GOURAUD_HOLES, FILL_TEXTURED, FILL_SHADED_DITHER };

// What the plain loop draws over the edge stage's rows of list on a w x h screen of zeros: each
// row's steps the truncated quotients of its ends' differences, the texture 64 texels wide unless
// told.
std::vector<uint8_t> edge_stage_pixels(const poly_vertex* list, fill_kind k,
                                       const std::vector<uint8_t>& texels, const uint8_t pattern[2],
                                       int w, int h, int texture_width = 64) {
    std::vector<uint8_t> want(static_cast<size_t>(w * h), 0);
    EXPECT_EQ(poly_edges(list), 1);
    int32_t ymin, ymax;
    poly_span_range(&ymin, &ymax);
    for (int32_t y = ymin; y <= ymax; y++) {
        const poly_row row = poly_span_row(y);
        int32_t lx = row.left_x, rx = row.right_x;
        uint32_t u = row.left_u, v = row.left_v, s = row.left_shade;
        uint32_t ru = row.right_u, rv = row.right_v, rs = row.right_shade;
        if (rx < lx) {
            std::swap(lx, rx);
            std::swap(u, ru);
            std::swap(v, rv);
            std::swap(s, rs);
        }
        const int32_t n = rx - lx;
        auto step = [n](uint32_t a, uint32_t b) {
            const int64_t d = int64_t{static_cast<int32_t>(b)} - static_cast<int32_t>(a);
            return static_cast<uint32_t>(n ? d / n : 0);
        };
        const uint32_t du = step(u, ru), dv = step(v, rv), ds = step(s, rs);
        for (int32_t x = lx; x <= rx; x++, u += du, v += dv, s += ds) {
            const uint8_t t = texels.at((v >> 16) * texture_width + (u >> 16));
            const uint8_t column = static_cast<uint8_t>(s >> 23);
            uint8_t& out = want[static_cast<size_t>(y * w + x)];
            if (k == FILL_GOURAUD || (k == FILL_GOURAUD_HOLES && t))
                out = shade_table[t][column];
            else if (k == FILL_TEXTURED)
                out = t;
            else if (k == FILL_SHADED_DITHER)
                out = shade_table[pattern[(x + y) & 1]][column];
        }
    }
    return want;
}
// A 64-texel-wide texture with holes (every seventh texel 0) over a shade table whose columns
// all differ, so that a texel, column or hole out of place changes the pixel.
struct holed_texture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64);
    poly_texture tex{2, 64 * 64, texels.data()};
    holed_texture() {
        for (size_t i = 0; i < texels.size(); i++)
            texels[i] = i % 7 == 3 ? 0 : static_cast<uint8_t>(1 + i * 37 % 251);
        shade_table_from(
            [](int c, int k) { return static_cast<uint8_t>(c * 31 + k * 17 + (k >> 3)); });
    }
};
// Appends count random triangles, each within a square of up to max_size pixels on a w x h screen.
void add_random_triangles(std::vector<std::vector<pt>>& shapes, unsigned seed, int count,
                          int max_size, int w, int h) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; i++) {
        const int size = 1 + static_cast<int>(rng() % static_cast<unsigned>(max_size));
        std::vector<pt> t;
        for (int k = 0; k < 3; k++)
            t.push_back({static_cast<int32_t>(rng() % (w - size)) + static_cast<int32_t>(rng() % size),
                         static_cast<int32_t>(rng() % (h - size)) + static_cast<int32_t>(rng() % size)});
        shapes.push_back(t);
    }
}
}  // namespace

TEST(PolyEdges, OnePassFillMatchesTheEdgeStageRows) {
    constexpr int W = 320, H = 200;
    std::vector<uint8_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i * 37 + i / 64);
    const poly_texture tex{2, static_cast<int32_t>(texels.size()), texels.data()};
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c * 31 + k * 17 + (k >> 3)); });
    struct shape {
        const char* name;
        std::vector<pt> pts;
    };
    const shape shapes[] = {
        {"steep triangle", {{40, 5}, {70, 150}, {20, 120}}},
        {"flat edges both ways", {{10, 40}, {300, 5}, {250, 80}, {60, 60}}},
        {"pentagon", {{100, 10}, {180, 40}, {170, 190}, {90, 160}, {60, 50}}},
        {"two vertices", {{5, 0}, {140, 100}}},
        {"horizontal edges that widen", {{10, 0}, {60, 0}, {40, 0}, {30, 40}}},
        {"repeated vertex", {{20, 0}, {60, 50}, {60, 50}, {20, 90}, {5, 40}}},
        {"sides that cross", {{0, 0}, {100, 50}, {0, 100}, {100, 100}}},
        {"flat top and bottom", {{30, 20}, {200, 20}, {150, 120}, {50, 120}}},
    };
    const uint8_t pattern[2] = {0x21, 0x9c};
    for (const shape& sh : shapes) {
        for (bool textured : {true, false}) {
            for (int reversed = 0; reversed < 2; reversed++) {
                for (size_t start = 0; start < sh.pts.size(); start++) {
                    std::vector<pt> pts = sh.pts;
                    if (reversed) std::reverse(pts.begin(), pts.end());
                    std::rotate(pts.begin(), pts.begin() + start, pts.end());
                    for (size_t i = 0; i < pts.size(); i++) {
                        pts[i].u =
                            static_cast<int32_t>((i * 17 + 3) % 63) << 16 | int32_t(i * 0x3fff);
                        pts[i].v = static_cast<int32_t>((i * 29 + 11) % 63) << 16;
                        pts[i].shade = static_cast<int32_t>(0x7fffffffu / (i + 1));
                    }
                    guarded_screen g(W, H);
                    poly_list l(pts);
                    if (textured)
                        poly_textured_gouraud(l.head(), &tex);
                    else
                        poly_gouraud(l.head(), pattern[1] << 8 | pattern[0]);
                    ASSERT_TRUE(g.guards_intact()) << sh.name;
                    const std::vector<uint8_t> want =
                        edge_stage_pixels(l.head(), textured ? FILL_GOURAUD : FILL_SHADED_DITHER,
                                          texels, pattern, W, H);
                    for (int y = 0; y < H; y++) {
                        for (int x = 0; x < W; x++)
                            ASSERT_EQ(g.at(x, y), want[y * W + x])
                                << sh.name << (textured ? "" : " shaded dither")
                                << (reversed ? " reversed" : "") << " from vertex " << start
                                << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(PolyEdges, UprightBandsDrawWhatTheEdgeStageRowsGive) {
    // Rectangles tall enough for the one pass, their sides upright: where both sides' values
    // step alike the rows share one set of steps, where they step apart by as little as one
    // unit they do not. Either way every pixel is the plain loop's over the edge stage's rows.
    constexpr int W = 80, H = 48;
    const holed_texture ht;
    const std::vector<uint8_t>& texels = ht.texels;
    const poly_texture& tex = ht.tex;
    const uint8_t pattern[2] = {0x21, 0x9c};
    struct values {
        int32_t u, v, shade;
    };
    const struct {
        const char* name;
        values left_top, right_top, left_down, right_down;  // down: bottom minus top
    } cases[] = {
        {"alike",
         {1 << 16, 2 << 16, 0x01000000},
         {40 << 16, 9 << 16, 0x7e000000},
         {0, 50 << 16, 0x00400000},
         {0, 50 << 16, 0x00400000}},
        {"alike, falling",
         {60 << 16, 61 << 16, 0x7f000000},
         {30 << 16, 55 << 16, 0x10800000},
         {-(20 << 16), -(50 << 16), -0x10000000},
         {-(20 << 16), -(50 << 16), -0x10000000}},
        {"alike, constant down the sides",
         {0, 0, 0},
         {63 << 16, 0, 0x7fffffff},
         {0, 0, 0},
         {0, 0, 0}},
        {"shade one unit apart",
         {1 << 16, 2 << 16, 0x01000000},
         {40 << 16, 9 << 16, 0x7e000000},
         {0, 50 << 16, 0x00400000},
         {0, 50 << 16, 0x00400001}},
        {"u one unit apart",
         {1 << 16, 2 << 16, 0x01000000},
         {40 << 16, 9 << 16, 0x7e000000},
         {5 << 16, 50 << 16, 0x00400000},
         {(5 << 16) + 1, 50 << 16, 0x00400000}},
        {"v apart",
         {1 << 16, 2 << 16, 0x01000000},
         {40 << 16, 9 << 16, 0x7e000000},
         {0, 50 << 16, 0},
         {0, 20 << 16, 0}},
        {"shade apart",
         {1 << 16, 2 << 16, 0x01000000},
         {40 << 16, 9 << 16, 0x7e000000},
         {0, 50 << 16, 0x30000000},
         {0, 50 << 16, -0x30000000}},
    };
    const int top = 3, bottom = top + 39;
    for (const auto& c : cases) {
        for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 33}) {
            const int l = 6, r = l + width - 1;
            auto corner = [&](int x, int y, values at, values down) {
                pt p{x, y};
                const bool low = y == bottom;
                p.u = at.u + (low ? down.u : 0);
                p.v = at.v + (low ? down.v : 0);
                p.shade = at.shade + (low ? down.shade : 0);
                return p;
            };
            const std::vector<pt> clockwise = {corner(l, top, c.left_top, c.left_down),
                                               corner(r, top, c.right_top, c.right_down),
                                               corner(r, bottom, c.right_top, c.right_down),
                                               corner(l, bottom, c.left_top, c.left_down)};
            for (fill_kind k :
                 {FILL_GOURAUD, FILL_GOURAUD_HOLES, FILL_TEXTURED, FILL_SHADED_DITHER}) {
                for (bool portable : {false, true}) {
                    for (bool reversed : {false, true}) {
                        poly_portable_pixels(portable);
                        std::vector<pt> pts = clockwise;
                        if (reversed) std::reverse(pts.begin(), pts.end());
                        guarded_screen g(W, H);
                        poly_list list(pts);
                        if (k == FILL_GOURAUD)
                            poly_textured_gouraud(list.head(), &tex);
                        else if (k == FILL_GOURAUD_HOLES)
                            poly_textured_gouraud_transparent(list.head(), &tex);
                        else if (k == FILL_TEXTURED)
                            poly_textured(list.head(), &tex);
                        else
                            poly_gouraud(list.head(), pattern[1] << 8 | pattern[0]);
                        ASSERT_TRUE(g.guards_intact()) << c.name;
                        const std::vector<uint8_t> want =
                            edge_stage_pixels(list.head(), k, texels, pattern, W, H);
                        for (int y = 0; y < H; y++) {
                            for (int x = 0; x < W; x++)
                                ASSERT_EQ(g.at(x, y), want[y * W + x])
                                    << c.name << ", width " << width << ", kind " << k
                                    << (portable ? ", portable" : "")
                                    << (reversed ? ", reversed" : "") << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
    poly_portable_pixels(false);
    identity_shades();
}

// Textured rows, Gouraud and plain, of every length from 1 to 40 and some long ones, on each path
// that draws them: upright bands of the one pass, rows of the span tables, and rows whose shades
// have the top bit set (the wide path, whose columns are masked). Steps of either sign, u running
// past the texture's width into its next row, texels of 0 for the style with holes; every pixel
// against the plain loop, on the loops the processor chooses and on the portable ones.
TEST(PolySpans, TexturedRowsOfEveryLengthDrawThePlainLoopsPixels) {
    constexpr int W = 340, H = 40;
    std::vector<uint8_t> texels(512 * 64);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = i % 11 == 4 ? 0 : static_cast<uint8_t>(1 + i * 37 % 251);
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c * 31 + k * 17 + (k >> 3)); });
    struct values {
        int32_t u, v, shade;
    };
    // The left and right ends of the top row, in texels of the texture's width (u) and rows (v);
    // down: what the bottom row adds.
    const struct {
        const char* name;
        double left_u, right_u;
        values left, right, down;
    } cases[] = {
        {"rising",
         0,
         0.9,
         {0, 1 << 16, 0x00100000},
         {0, 3 << 16, 0x7f000000},
         {0, 20 << 16, 0x10000}},
        {"falling", 0.95, 0.02, {0, 40 << 16, 0x7fff0000}, {0, 30 << 16, 5}, {0, -(9 << 16), -7}},
        {"past the width",
         0.1,
         1.6,
         {0, 2 << 16, 0x40000000},
         {0, 2 << 16, 0x40000000},
         {0, 1 << 16, 0}},
        {"top-bit shades",
         0.9,
         0,
         {0, 50 << 16, -0x10000000},
         {0, 5 << 16, 0x7000000},
         {0, 0, -0x300000}},
    };
    std::vector<int> lengths;
    for (int n = 1; n <= 40; n++) lengths.push_back(n);
    for (int n : {47, 64, 100, 255, 320}) lengths.push_back(n);
    // Band: tall enough for the one pass; rows: the span tables.
    for (int rows : {33, 3}) {
        for (int code : {2, 0, 5}) {
            const int tw = poly_texture_width(code);
            const poly_texture tex{code, static_cast<int32_t>(texels.size()), texels.data()};
            for (const auto& c : cases) {
                for (int n : lengths) {
                    // The other widths on a few lengths: the address is the same formula.
                    if (code != 2 && n % 8 != 0 && n % 8 != 1 && n != 7) continue;
                    const int l = 3, r = l + n - 1, top = 2, bottom = top + rows;
                    auto corner = [&](int x, int y, double u, values at) {
                        pt p{x, y};
                        const bool low = y == bottom;
                        p.u = static_cast<int32_t>(u * (tw - 1) * 65536) + (low ? c.down.u : 0);
                        p.v = at.v + (low ? c.down.v : 0);
                        p.shade = at.shade + (low ? c.down.shade : 0);
                        return p;
                    };
                    const std::vector<pt> pts = {
                        corner(l, top, c.left_u, c.left), corner(r, top, c.right_u, c.right),
                        corner(r, bottom, c.right_u, c.right), corner(l, bottom, c.left_u, c.left)};
                    for (fill_kind k : {FILL_GOURAUD, FILL_GOURAUD_HOLES, FILL_TEXTURED}) {
                        for (bool portable : {false, true}) {
                            poly_portable_pixels(portable);
                            guarded_screen g(W, H);
                            poly_list list(pts);
                            if (k == FILL_GOURAUD)
                                poly_textured_gouraud(list.head(), &tex);
                            else if (k == FILL_GOURAUD_HOLES)
                                poly_textured_gouraud_transparent(list.head(), &tex);
                            else
                                poly_textured(list.head(), &tex);
                            ASSERT_TRUE(g.guards_intact()) << c.name;
                            const std::vector<uint8_t> want =
                                edge_stage_pixels(list.head(), k, texels, nullptr, W, H, tw);
                            for (int y = 0; y < H; y++) {
                                for (int x = 0; x < W; x++)
                                    ASSERT_EQ(g.at(x, y), want[y * W + x])
                                        << c.name << ", " << n << " pixels, " << rows + 1
                                        << " rows, width " << tw << ", kind " << k
                                        << (portable ? ", portable" : "") << " at " << x << ","
                                        << y;
                            }
                        }
                    }
                }
            }
        }
    }
    poly_portable_pixels(false);
    identity_shades();
}

// Triangles under 32 rows are filled from their edges row by row, without the span tables; each
// pixel must still be the one the edge stage's rows give, whatever vertex the list starts at and
// either way round (the start decides which edge keeps the middle vertex's row). Cases: one
// pixel, a single row, two vertices sharing a row (a flat top or bottom, which the horizontal
// edge widens), points on one line, slivers under a pixel wide, corners on the screen's edges,
// flat edges of either run, and the tallest and the shortest that take the path.
TEST(PolyEdges, SmallTrianglesFillTheEdgeStageRows) {
    constexpr int W = 64, H = 40;
    std::vector<std::vector<pt>> shapes = {
        {{5, 5}, {5, 5}, {5, 5}},
        {{7, 3}, {8, 3}, {7, 4}},
        {{10, 10}, {12, 11}, {11, 12}},
        {{3, 3}, {9, 6}, {15, 9}},
        {{3, 3}, {15, 9}, {9, 6}},
        {{0, 0}, {40, 1}, {1, 2}},
        {{0, 0}, {1, 20}, {0, 31}},
        {{2, 1}, {60, 3}, {30, 2}},
        {{0, 0}, {63, 5}, {20, 31}},
        {{63, 39}, {0, 30}, {50, 8}},
        {{0, 39}, {63, 38}, {0, 37}},
        {{20, 0}, {63, 31}, {0, 16}},
        {{20, 0}, {63, 32}, {0, 16}},
        {{10, 4}, {30, 4}, {18, 15}},
        {{10, 4}, {30, 15}, {18, 15}},
        {{5, 5}, {50, 6}, {6, 7}},
        {{50, 2}, {5, 9}, {49, 16}},
        {{31, 0}, {33, 30}, {32, 15}},
        {{3, 7}, {20, 7}, {9, 7}},
        {{9, 7}, {3, 7}, {20, 7}},
        {{5, 5}, {5, 5}, {9, 12}},
        {{40, 20}, {10, 9}, {60, 20}},
        {{0, 0}, {63, 0}, {62, 31}},
        {{30, 31}, {0, 0}, {1, 0}},
    };
    add_random_triangles(shapes, 42, 300, 24, W, H);
    const uint8_t pattern[2] = {0x21, 0x9c};
    for (const std::vector<pt>& sh : shapes) {
        for (int reversed = 0; reversed < 2; reversed++) {
            for (size_t start = 0; start < 3; start++) {
                std::vector<pt> pts = sh;
                if (reversed) std::reverse(pts.begin(), pts.end());
                std::rotate(pts.begin(), pts.begin() + start, pts.end());
                poly_list l(pts);
                guarded_screen g(W, H);
                ASSERT_EQ(poly_edges(l.head()), 1);
                int32_t ymin, ymax;
                poly_span_range(&ymin, &ymax);
                std::vector<poly_row> rows;
                for (int32_t y = ymin; y <= ymax; y++) rows.push_back(poly_span_row(y));
                for (bool checker : {false, true}) {
                    g.fill(0);
                    if (checker)
                        poly_stipple_50(l.head(), 0x5a);
                    else
                        poly_flat(l.head(), pattern[1] << 8 | pattern[0]);
                    ASSERT_TRUE(g.guards_intact());
                    std::vector<uint8_t> want(W * H, 0);
                    for (int32_t y = ymin; y <= ymax; y++) {
                        const poly_row& r = rows[static_cast<size_t>(y - ymin)];
                        for (int32_t x = std::min(r.left_x, r.right_x);
                             x <= std::max(r.left_x, r.right_x); x++) {
                            if (!checker)
                                want[y * W + x] = pattern[(x + y) & 1];
                            else if (!((x + y) & 1))
                                want[y * W + x] = 0x5a;
                        }
                    }
                    for (int y = 0; y < H; y++) {
                        for (int x = 0; x < W; x++)
                            ASSERT_EQ(g.at(x, y), want[y * W + x])
                                << "(" << pts[0].x << "," << pts[0].y << ") (" << pts[1].x << ","
                                << pts[1].y << ") (" << pts[2].x << "," << pts[2].y << ")"
                                << (checker ? " checker" : " dither") << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Triangles over two rows take their rows from the ends of their edges alone; each pixel must
// still be the one the edge stage's rows give. Every ordered triple of x from a set with steep
// edges (0 or 1 apart) and flat ones of odd and even runs either way, with each vertex in turn
// the apex, above or below the other two, on rows of either parity: every start vertex and both
// windings come round in the triples.
TEST(PolyEdges, TwoRowTrianglesFillTheEdgeStageRows) {
    constexpr int W = 48, H = 6;
    const int32_t xs[] = {0, 1, 2, 3, 4, 6, 9, 13, 20, 31, 47};
    const uint8_t pattern[2] = {0x21, 0x9c};
    guarded_screen g(W, H);
    std::vector<uint8_t> want(W * H);
    for (int32_t top : {1, 2})
        for (int apex = 0; apex < 3; apex++)
            for (bool apex_above : {false, true})
                for (int32_t x0 : xs)
                    for (int32_t x1 : xs)
                        for (int32_t x2 : xs) {
                            std::vector<pt> pts = {{x0, 0}, {x1, 0}, {x2, 0}};
                            for (int i = 0; i < 3; i++)
                                pts[i].y = (i == apex) == apex_above ? top : top + 1;
                            poly_list l(pts);
                            ASSERT_EQ(poly_edges(l.head()), 1);
                            int32_t ymin, ymax;
                            poly_span_range(&ymin, &ymax);
                            ASSERT_EQ(ymin, top);
                            ASSERT_EQ(ymax, top + 1);
                            std::fill(want.begin(), want.end(), 0);
                            for (int32_t y = ymin; y <= ymax; y++) {
                                const poly_row r = poly_span_row(y);
                                for (int32_t x = std::min(r.left_x, r.right_x);
                                     x <= std::max(r.left_x, r.right_x); x++)
                                    want[y * W + x] = pattern[(x + y) & 1];
                            }
                            g.fill(0);
                            poly_flat(l.head(), pattern[1] << 8 | pattern[0]);
                            int32_t got_min, got_max;
                            poly_span_range(&got_min, &got_max);
                            EXPECT_EQ(got_min, ymin);
                            EXPECT_EQ(got_max, ymax);
                            for (int y = 0; y < H; y++)
                                for (int x = 0; x < W; x++)
                                    if (g.at(x, y) != want[y * W + x]) {
                                        ADD_FAILURE() << "(" << pts[0].x << "," << pts[0].y << ") ("
                                                      << pts[1].x << "," << pts[1].y << ") ("
                                                      << pts[2].x << "," << pts[2].y << ") at " << x
                                                      << "," << y;
                                        return;
                                    }
                        }
    EXPECT_TRUE(g.guards_intact());
}

// Textured triangles whose three vertices lie on three rows walk only their three edges (the
// rows walk_edges first sets from the vertices are all walked over); each pixel must still be
// the plain loop's over the edge stage's rows, whichever vertex the list starts at and either
// way round (the walk's order decides which edge keeps the middle vertex's row and which
// values the top and bottom rows take). Values in the narrow range and shades with the top bit
// set (the wide path); triangles sharing a row between two vertices take the general walk.
TEST(PolyEdges, TexturedTrianglesDrawTheEdgeStageRows) {
    constexpr int W = 160, H = 100;
    const holed_texture ht;
    const std::vector<uint8_t>& texels = ht.texels;
    const poly_texture& tex = ht.tex;
    const uint8_t pattern[2] = {0, 0};
    std::vector<std::vector<pt>> shapes = {
        {{10, 10}, {12, 11}, {11, 12}},
        {{3, 3}, {9, 6}, {15, 9}},
        {{0, 0}, {40, 1}, {1, 2}},
        {{0, 0}, {1, 20}, {0, 31}},
        {{0, 0}, {11, 4}, {3, 11}},
        {{0, 0}, {159, 26}, {20, 99}},
        {{159, 99}, {0, 60}, {100, 8}},
        {{31, 0}, {33, 90}, {32, 45}},
        {{50, 2}, {5, 9}, {49, 16}},
        {{10, 4}, {30, 4}, {18, 15}},
        {{10, 4}, {30, 15}, {18, 15}},
        {{5, 5}, {5, 5}, {9, 12}},
        {{3, 7}, {20, 7}, {9, 7}},
    };
    add_random_triangles(shapes, 7, 150, 24, W, H);
    add_random_triangles(shapes, 8, 40, 99, W, H);
    std::mt19937 rng(5);
    struct chosen_loops_after {
        ~chosen_loops_after() { poly_portable_pixels(false); }
    } restore;
    guarded_screen g(W, H);
    for (const std::vector<pt>& sh : shapes) {
        for (bool wide : {false, true}) {
            std::vector<pt> with_values = sh;
            for (pt& p : with_values) {
                p.u = static_cast<int32_t>(rng() % (63u << 16));
                p.v = static_cast<int32_t>(rng() % (63u << 16));
                p.shade = static_cast<int32_t>(wide ? rng() | 0x80000000u : rng() >> 1);
            }
            for (int reversed = 0; reversed < 2; reversed++) {
                for (size_t start = 0; start < 3; start++) {
                    std::vector<pt> pts = with_values;
                    if (reversed) std::reverse(pts.begin(), pts.end());
                    std::rotate(pts.begin(), pts.begin() + start, pts.end());
                    poly_list l(pts);
                    for (fill_kind k : {FILL_GOURAUD, FILL_GOURAUD_HOLES, FILL_TEXTURED}) {
                        const std::vector<uint8_t> want =
                            edge_stage_pixels(l.head(), k, texels, pattern, W, H);
                        for (bool portable : {false, true}) {
                            poly_portable_pixels(portable);
                            g.fill(0);
                            if (k == FILL_GOURAUD)
                                poly_textured_gouraud(l.head(), &tex);
                            else if (k == FILL_GOURAUD_HOLES)
                                poly_textured_gouraud_transparent(l.head(), &tex);
                            else
                                poly_textured(l.head(), &tex);
                            ASSERT_TRUE(g.guards_intact());
                            for (int i = 0; i < W * H; i++) {
                                const int x = i % W, y = i / W;
                                if (g.at(x, y) == want[static_cast<size_t>(i)]) continue;
                                FAIL() << "(" << pts[0].x << "," << pts[0].y << ") (" << pts[1].x
                                       << "," << pts[1].y << ") (" << pts[2].x << "," << pts[2].y
                                       << ") kind " << k << (wide ? ", wide values" : "")
                                       << (portable ? ", portable" : "") << " at " << x << ","
                                       << y << ": " << int{g.at(x, y)} << " for "
                                       << int{want[static_cast<size_t>(i)]};
                            }
                        }
                    }
                }
            }
        }
    }
    identity_shades();
}

// Polygons on one row, in every style without attributes: the row the edge stage gives them, the
// same pixels as the span tables draw. A list of more vertices than the edge stage keeps widening
// edges for, its extremes among the first, still takes the tables and draws the reference.
TEST(PolyEdges, OneRowPolygonsFillTheEdgeStagesRow) {
    constexpr int W = 64, H = 6;
    static uint8_t remap[256];
    for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(i * 7 + 3);
    struct style_case {
        const char* name;
        void (*draw)(poly_vertex*);
    };
    const style_case styles[] = {
        {"dither", [](poly_vertex* p) { poly_flat(p, 0x9c21u); }},
        {"one colour", [](poly_vertex* p) { poly_flat(p, 0x4444u); }},
        {"checker", [](poly_vertex* p) { poly_stipple_50(p, 0x5a); }},
        {"mesh", [](poly_vertex* p) { poly_stipple_mesh(p, 0x5a); }},
        {"quarter", [](poly_vertex* p) { poly_stipple_25(p, 0x5a); }},
        {"remap", [](poly_vertex* p) { poly_translucent(p, remap); }},
        {"smear", [](poly_vertex* p) { poly_smear(p); }},
    };
    // x positions along the row: one pixel, a vertex repeated, extremes first, last or inside,
    // triangles, quads and a many-sided list.
    std::vector<std::vector<int>> rows = {
        {5},           {5, 5},        {5, 5, 5},    {3, 4},
        {4, 3, 3},     {0, 63},       {63, 0, 30},  {10, 2, 7, 9},
        {2, 7, 9, 10}, {7, 10, 2, 9}, {1, 1, 2, 2}, {20, 8, 30, 9, 25, 21},
        {62, 63, 61},
    };
    std::mt19937 rng(7);
    for (int i = 0; i < 120; i++) {
        const int n = 3 + static_cast<int>(rng() % 3);
        std::vector<int> r;
        for (int k = 0; k < n; k++) r.push_back(static_cast<int>(rng() % W));
        rows.push_back(r);
    }
    for (int len = 1; len <= 40; len++) rows.push_back({len % 2, len % 2 + len - 1, 1 + len / 2});
    // Never the dither's bytes, so that every pixel it draws shows.
    auto background = [](int x, int y) {
        return static_cast<uint8_t>(0x40 + ((x * 13 + y * 5) & 0x1f));
    };
    for (const std::vector<int>& xs : rows) {
        for (int y : {2, 3}) {
            for (int reversed = 0; reversed < 2; reversed++) {
                std::vector<pt> pts;
                for (int x : xs) pts.push_back({x, y});
                if (reversed) std::reverse(pts.begin(), pts.end());
                poly_list l(pts);
                guarded_screen g(W, H);
                ASSERT_EQ(poly_edges(l.head()), 1);
                const poly_row row = poly_span_row(y);
                const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
                ASSERT_EQ(std::min(row.left_x, row.right_x), *lo);
                ASSERT_EQ(std::max(row.left_x, row.right_x), *hi);
                std::vector<pt> padded = pts;
                padded.resize(pts.size() + 64, pt{(*lo + *hi) / 2, y});
                poly_list reference(padded);
                for (const style_case& st : styles) {
                    std::vector<uint8_t> drawn[2];
                    for (int plain = 0; plain < 2; plain++) {
                        for (int yy = 0; yy < H; yy++)
                            for (int x = 0; x < W; x++) g.at(x, yy) = background(x, yy);
                        st.draw(plain ? reference.head() : l.head());
                        ASSERT_TRUE(g.guards_intact()) << st.name;
                        for (int yy = 0; yy < H; yy++)
                            for (int x = 0; x < W; x++) drawn[plain].push_back(g.at(x, yy));
                    }
                    int changed = 0;
                    for (int x = 0; x < W; x++) changed += drawn[0][y * W + x] != background(x, y);
                    ASSERT_EQ(drawn[0], drawn[1]) << st.name << " row " << y << " from " << *lo
                                                  << " to " << *hi << " of " << xs.size();
                    // The row itself is drawn, not refused (the smear moves bytes that may
                    // match their neighbours).
                    if (std::string(st.name) == "dither") EXPECT_EQ(changed, *hi - *lo + 1);
                }
            }
        }
    }
}

// A shaded dither on one row takes the ends the span tables would hold (the first vertex's, each
// edge's end widening the row in turn) without the tables: every pixel must be what the same
// list draws through them, padded past the edge stage's count of horizontal edges with vertices
// inside the row (which widen nothing), at the first vertex's shade (which keeps the window and
// the one-shade test as they were). Shades within one window of columns, far apart, and with
// the top bit set (a polygon that is not narrow); repeated vertices, extremes first or last.
TEST(PolyEdges, OneRowShadedPolygonsDrawTheTablePathsRow) {
    constexpr int W = 64, H = 6;
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c * 31 + k * 7 + (k >> 4)); });
    std::vector<std::vector<int>> rows = {
        {5},        {5, 5},         {3, 4},         {4, 3, 3},     {0, 63},      {63, 0, 30},
        {10, 2, 7, 9}, {2, 7, 9, 10}, {7, 10, 2, 9}, {1, 1, 2, 2}, {20, 8, 30, 9, 25, 21},
    };
    std::mt19937 rng(11);
    for (int i = 0; i < 60; i++) {
        const int n = 2 + static_cast<int>(rng() % 4);
        std::vector<int> r;
        for (int k = 0; k < n; k++) r.push_back(static_cast<int>(rng() % W));
        rows.push_back(r);
    }
    const struct {
        const char* what;
        uint32_t base, spread;  // each vertex's shade: base + a multiple of spread
    } shade_cases[] = {
        {"one window", 100u << 23, 3u << 21},
        {"far apart", 10u << 23, 37u << 23},
        {"top bit", 0x80000000u, 5u << 23},
    };
    auto background = [](int x, int y) {
        return static_cast<uint8_t>(0x40 + ((x * 13 + y * 5) & 0x1f));
    };
    guarded_screen g(W, H);
    for (const auto& sc : shade_cases)
        for (const std::vector<int>& xs : rows)
            for (int y : {2, 3})
                for (int reversed = 0; reversed < 2; reversed++) {
                    std::vector<pt> pts;
                    for (size_t k = 0; k < xs.size(); k++) {
                        const uint32_t shade = sc.base + static_cast<uint32_t>((k * 5 + 2) % 7) * sc.spread;
                        pts.push_back({xs[k], y, 0, 0, static_cast<int32_t>(shade)});
                    }
                    if (reversed) std::reverse(pts.begin(), pts.end());
                    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
                    std::vector<pt> padded = pts;
                    padded.resize(pts.size() + 64, pt{(*lo + *hi) / 2, y, 0, 0, pts[0].shade});
                    poly_list l(pts), reference(padded);
                    std::vector<uint8_t> drawn[2];
                    for (int plain = 0; plain < 2; plain++) {
                        for (int yy = 0; yy < H; yy++)
                            for (int x = 0; x < W; x++) g.at(x, yy) = background(x, yy);
                        poly_gouraud(plain ? reference.head() : l.head(), 0x9c21u);
                        ASSERT_TRUE(g.guards_intact()) << sc.what;
                        for (int yy = 0; yy < H; yy++)
                            for (int x = 0; x < W; x++) drawn[plain].push_back(g.at(x, yy));
                    }
                    ASSERT_EQ(drawn[0], drawn[1]) << sc.what << " row " << y << " from " << *lo
                                                  << " to " << *hi << " of " << xs.size()
                                                  << (reversed ? " reversed" : "");
                }
    identity_shades();
}

// A shaded dither whose vertices share one shade is drawn as a flat dither: every pixel must
// still be the shaded dither's over the edge stage's rows, for small, tall and many-sided
// polygons and for shades anywhere in the column (the low bits, the last column, the top bit
// that only the mask drops). Vertices one unit apart keep the shaded path and its columns.
TEST(PolyEdges, OneShadePolygonsDrawTheShadedDithersPixels) {
    constexpr int W = 96, H = 72;
    const std::vector<uint8_t> texels(64 * 64, 0);
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c * 31 + k * 17 + (k >> 3)); });
    std::vector<std::vector<pt>> shapes = {
        {{5, 5}},                                         // one pixel
        {{3, 9}, {70, 9}},                                // one row
        {{4, 2}, {60, 5}, {6, 8}},                        // a sliver, under the small path's rows
        {{40, 0}, {95, 71}, {0, 50}},                     // tall: the one pass
        {{10, 4}, {80, 4}, {80, 60}, {10, 60}},           // upright sides
        {{30, 1}, {90, 20}, {70, 70}, {20, 66}, {0, 30}},  // five sides, touching the edges
        {{20, 0}, {60, 50}, {60, 50}, {20, 71}, {5, 40}},  // a repeated vertex
    };
    add_random_triangles(shapes, 7, 200, 40, W, H);
    const struct {
        int32_t shade, last;  // the last vertex's shade may differ
    } shades[] = {
        {0, 0},
        {0x00800000, 0x00800000},
        {0x3456789a, 0x3456789a},
        {0x7fffffff, 0x7fffffff},
        {static_cast<int32_t>(0x9abcdef0u), static_cast<int32_t>(0x9abcdef0u)},
        {0x00800000, 0x007fffff},
    };
    const uint8_t pattern[2] = {0x21, 0x9c};
    for (const std::vector<pt>& sh : shapes) {
        for (const auto& s : shades) {
            for (int reversed = 0; reversed < 2; reversed++) {
                std::vector<pt> pts = sh;
                for (pt& p : pts) p.shade = s.shade;
                pts.back().shade = s.last;
                if (reversed) std::reverse(pts.begin(), pts.end());
                poly_list l(pts);
                guarded_screen g(W, H);
                // Bytes 2 and 3 of the pattern are not the shaded dither's.
                poly_gouraud(l.head(), 0x5a5a0000u | pattern[1] << 8 | pattern[0]);
                ASSERT_TRUE(g.guards_intact());
                const std::vector<uint8_t> want =
                    edge_stage_pixels(l.head(), FILL_SHADED_DITHER, texels, pattern, W, H);
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++)
                        ASSERT_EQ(g.at(x, y), want[y * W + x])
                            << "(" << pts[0].x << "," << pts[0].y << ") of " << pts.size()
                            << std::hex << " shade " << s.shade << " last " << s.last << std::dec
                            << (reversed ? " reversed" : "") << " at " << x << "," << y;
            }
        }
    }
}

// A shaded dither polygon whose vertices' columns lie within 32 of one another takes each row's
// pixels 16 at a time from its pattern bytes' table rows over those columns. Every pixel must
// still be the plain loop's over the edge stage's rows: rows of 1 to 40 pixels and longer ones
// whose last 16 overlap, starting on either parity; the column changing every 1 to 9 pixels up
// or down, or only from row to row; windows at the table's start and end and across their
// halves; the widest spread the window takes (31 columns) and the first it does not (32); shades
// with the top bit set; tall triangles (the one pass); both windings; the portable path too.
TEST(PolyEdges, ShadedRowsWithinAWindowOfColumnsDrawThePlainLoopsPixels) {
    const std::vector<uint8_t> texels(64 * 64, 0);
    shade_table_from([](int c, int k) { return static_cast<uint8_t>(c * 31 + k * 17 + (k >> 3)); });
    // Byte 1's is the table's last row: a window may not read past its end.
    const uint8_t pattern[2] = {0x21, 0xff};
    constexpr int32_t COLUMN = 0x800000;
    // A polygon on a w x h screen, drawn both ways round on both paths against the plain loop.
    auto check = [&](std::vector<pt> pts, int w, int h, const char* what) {
        for (int reversed = 0; reversed < 2; reversed++) {
            if (reversed) std::reverse(pts.begin(), pts.end());
            for (bool portable : {false, true}) {
                poly_portable_pixels(portable);
                poly_list l(pts);
                guarded_screen g(w, h);
                poly_gouraud(l.head(), pattern[1] << 8 | pattern[0]);
                ASSERT_TRUE(g.guards_intact()) << what;
                const std::vector<uint8_t> want =
                    edge_stage_pixels(l.head(), FILL_SHADED_DITHER, texels, pattern, w, h);
                for (int y = 0; y < h; y++)
                    for (int x = 0; x < w; x++)
                        ASSERT_EQ(g.at(x, y), want[y * w + x])
                            << what << std::hex << ", shades " << pts[0].shade << " .. "
                            << pts[1].shade << std::dec << (reversed ? ", reversed" : "")
                            << (portable ? ", portable" : "") << " at " << x << "," << y;
            }
        }
    };
    // Rectangles of three rows: left shade and the step a pixel along each row, and down a row.
    const struct {
        const char* what;
        int32_t left, along, down;
    } rows[] = {
        {"a column every pixel", 0x10000123, COLUMN, 0},
        {"every 2 pixels", 0x10000000, COLUMN / 2, 0x1000},
        {"every 3", 0x0e7fffff, COLUMN / 3, 0},
        {"every 4", 0x10400000, COLUMN / 4, -0x3000},
        {"every 5", 0x11000001, COLUMN / 5, 0},
        {"every 6", 0x10000000, COLUMN / 6 + 1, 0},
        {"every 7", 0x12345678, COLUMN / 7, 0x40000},
        {"every 8", 0x0f800000, COLUMN / 8, 0},
        {"every 9", 0x10000000, COLUMN / 9 - 1, 0},
        {"down, every pixel", 0x30000000, -COLUMN, 0},
        {"down, every 3", 0x307fffff, -(COLUMN / 3), 0x2000},
        {"down, every 8", 0x30000000, -(COLUMN / 8), 0},
        {"only from row to row", 0x20000000, 0, COLUMN},
        {"the table's first columns", 0x00000000, COLUMN / 4, 0},
        {"the table's last columns", 0x7c000000, COLUMN / 8, 0},
        {"down from the last column", 0x7fffffff, -(COLUMN / 5), 0},
        {"the top bit set", static_cast<int32_t>(0x9abcdef0u), COLUMN / 3, 0},
        {"slower than a column a row", 0x40000000, 0x1234, 0x10},
    };
    for (const auto& r : rows) {
        for (int length : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                           39, 40, 47, 64, 65, 100}) {
            for (int x0 : {1, 2}) {
                const int32_t right = x0 + length - 1;
                // A row whose shades would run past the last column is no row of the table.
                const int64_t end = int64_t(r.left) + int64_t(length - 1) * r.along;
                const int64_t lowest = std::min({int64_t(r.left), end, end + 2 * r.down,
                                                 int64_t(r.left) + 2 * r.down});
                const int64_t highest = std::max({int64_t(r.left), end, end + 2 * r.down,
                                                  int64_t(r.left) + 2 * r.down});
                if (lowest < INT32_MIN || highest > INT32_MAX) continue;
                const int32_t l0 = r.left, r0 = static_cast<int32_t>(end);
                pt a{x0, 1}, b{right, 1}, c{right, 3}, d{x0, 3};
                a.shade = l0;
                b.shade = r0;
                c.shade = r0 + 2 * r.down;
                d.shade = l0 + 2 * r.down;
                check({a, b, c, d}, right + 3, 5, r.what);
            }
        }
    }
    // Triangles whose vertices' columns spread by 31 and 32, tall ones, and random ones whose
    // columns lie within 32.
    constexpr int W = 120, H = 72;
    const struct {
        const char* what;
        std::vector<pt> pts;
        int32_t shades[3];
    } triangles[] = {
        {"a spread of 31", {{2, 2}, {110, 9}, {40, 20}}, {0x08000000, 0x08000000 + 31 * COLUMN, 0x09000000}},
        {"a spread of 32", {{2, 2}, {110, 9}, {40, 20}}, {0x08000000, 0x08000000 + 32 * COLUMN, 0x09000000}},
        {"31 up to the last column", {{2, 2}, {110, 9}, {40, 20}}, {0x70800000, 0x7fffffff, 0x78000000}},
        {"tall", {{60, 0}, {119, 71}, {0, 50}}, {0x20000000, 0x2c000000, 0x21234567}},
        {"tall and thin", {{60, 0}, {64, 71}, {58, 40}}, {0x2c000000, 0x20000000, 0x24000000}},
    };
    for (const auto& t : triangles) {
        std::vector<pt> pts = t.pts;
        for (int k = 0; k < 3; k++) pts[static_cast<size_t>(k)].shade = t.shades[k];
        check(pts, W, H, t.what);
    }
    std::vector<std::vector<pt>> shapes;
    add_random_triangles(shapes, 11, 150, 60, W, H);
    std::mt19937 rng(5);
    for (std::vector<pt>& pts : shapes) {
        const uint32_t first = rng() % 225;
        for (pt& p : pts)
            p.shade = static_cast<int32_t>(((first + rng() % 32) << 23) | (rng() & (COLUMN - 1)));
        check(pts, W, H, "random");
    }
    poly_portable_pixels(false);
    identity_shades();
}

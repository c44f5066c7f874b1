#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/graphics/guarded_screen.h"
#include "library/graphics/palette.h"
#include "library/graphics/poly.h"
#include "library/graphics/poly_fill.h"
#include "library/graphics/raster_support.h"

namespace {

struct vtx {
    int32_t sx, sy, depth, u, v;
};

poly_list make_list(const std::vector<vtx>& in) {
    std::vector<pt> pts;
    for (const vtx& p : in) pts.push_back(pt{p.sx, p.sy, p.u, p.v, 0, p.depth});
    return poly_list(pts);
}

// A 64 x 64 texture whose texel names its column (or its row), so a pixel shows the texture
// coordinate it was drawn with.
struct coord_texture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64);
    poly_texture tex{2, 64 * 64, nullptr};
    explicit coord_texture(bool rows) {
        for (int v = 0; v < 64; v++) {
            for (int u = 0; u < 64; u++)
                texels[v * 64 + u] = static_cast<uint8_t>(1 + (rows ? v : u));
        }
        tex.texels = texels.data();
    }
};

int32_t rounded(double v) {
    return static_cast<int32_t>(std::round(v));
}

}  // namespace

// One span from depth d0 to d1: the pixels run linearly between corrected points every 16
// pixels, and the last run between the point reached and the span's right end, over spans of
// more blocks than are worked out at once.
TEST(PerspSpans, CorrectionPointsEverySixteenPixels) {
    identity_shades();
    coord_texture tex(false);
    // In {33, 2, 2} the first correction point lies half way between two coordinates.
    const struct {
        int n;
        int32_t d0, d1;
    } cases[] = {{2, 1, 8},   {16, 1, 8},  {17, 1, 8},   {32, 1, 8},  {33, 8, 1},
                 {40, 3, 5},  {64, 1, 1},  {48, 2, 2},   {513, 1, 8}, {529, 8, 1},
                 {530, 2, 7}, {700, 5, 3}, {1023, 1, 9}, {33, 2, 2}};
    for (const auto& c : cases) {
        guarded_screen g(std::max(100, c.n + 4), 3);
        int32_t u1 = (64 << 16) - 1;
        auto list = make_list({{0, 1, c.d0, 0, 0}, {c.n - 1, 1, c.d1, u1, 0}});
        poly_textured_perspective(list.head(), &tex.tex);
        // Expected from the stage's own definition.
        double q0 = 1.0 / c.d0, q1 = 1.0 / c.d1, uq0 = 0, uq1 = u1 * q1;
        std::vector<int> want;
        double q = q0, uq = uq0;
        int left = c.n;
        if (c.n > 16) {
            double iq = (q1 - q0) * 16 / (c.n - 1), iu = (uq1 - uq0) * 16 / (c.n - 1);
            int32_t start = rounded(uq / q);
            for (; left > 16; left -= 16) {
                q += iq;
                uq += iu;
                int32_t end = rounded(uq / q);
                for (int i = 0; i < 16; i++)
                    want.push_back((start + i * ((end - start) / 16)) >> 16);
                start = end;
            }
        }
        if (left > 0) {
            int32_t start = rounded(uq / q), end = rounded(uq1 / q1);
            int32_t step = left > 1 ? (end - start) / (left - 1) : 0;
            for (int i = 0; i < left; i++) want.push_back((start + i * step) >> 16);
        }
        ASSERT_EQ(static_cast<int>(want.size()), c.n);
        for (int x = 0; x < c.n; x++) {
            EXPECT_EQ(g.at(x, 1) - 1, want[x]) << "n " << c.n << " pixel " << x;
        }
        EXPECT_EQ(g.at(c.n, 1), 0);
        // Every span reaches both of its ends.
        EXPECT_EQ(g.at(0, 1) - 1, 0);
        EXPECT_EQ(g.at(c.n - 1, 1) - 1, 63);
    }
}

TEST(PerspSpans, EqualDepthsGiveTheAffineTexels) {
    identity_shades();
    for (bool rows : {false, true}) {
        coord_texture tex(rows);
        const std::vector<vtx> tri = {{5, 3, 40, 0, 0},
                                      {180, 20, 40, (63 << 16), (10 << 16)},
                                      {60, 110, 40, (20 << 16), (63 << 16)}};
        guarded_screen affine(200, 120);
        auto a = make_list(tri);
        poly_textured(a.head(), &tex.tex);
        guarded_screen persp(200, 120);
        auto p = make_list(tri);
        poly_textured_perspective(p.head(), &tex.tex);
        int compared = 0;
        for (int y = 0; y < 120; y++) {
            for (int x = 0; x < 200; x++) {
                ASSERT_EQ(affine.at(x, y) == 0, persp.at(x, y) == 0) << x << "," << y;
                if (!affine.at(x, y)) continue;
                EXPECT_NEAR(affine.at(x, y), persp.at(x, y), 1) << x << "," << y;
                compared++;
            }
        }
        EXPECT_GT(compared, 5000);
        EXPECT_TRUE(persp.guards_intact());
    }
}

// Against the exact perspective mapping of the triangle's plane, in doubles.
TEST(PerspSpans, WithinOneTexelOfTheExactMapping) {
    identity_shades();
    const std::vector<vtx> tri = {{10, 5, 10, 0, 0},
                                  {300, 40, 80, (63 << 16), (5 << 16)},
                                  {40, 230, 30, (8 << 16), (63 << 16)}};
    for (bool rows : {false, true}) {
        coord_texture tex(rows);
        guarded_screen g(320, 240);
        auto list = make_list(tri);
        poly_textured_perspective(list.head(), &tex.tex);
        // Screen-space barycentrics of each pixel interpolate 1/z and t/z linearly.
        auto bary = [&](double x, double y, double w[3]) {
            const vtx &a = tri[0], &b = tri[1], &c = tri[2];
            double det = double(b.sy - c.sy) * (a.sx - c.sx) + double(c.sx - b.sx) * (a.sy - c.sy);
            w[0] = ((b.sy - c.sy) * (x - c.sx) + (c.sx - b.sx) * (y - c.sy)) / det;
            w[1] = ((c.sy - a.sy) * (x - c.sx) + (a.sx - c.sx) * (y - c.sy)) / det;
            w[2] = 1 - w[0] - w[1];
        };
        int worst = 0, compared = 0;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                if (!g.at(x, y)) continue;
                double w[3];
                bary(x, y, w);
                double q = 0, t = 0;
                for (int i = 0; i < 3; i++) {
                    double qi = 1.0 / tri[i].depth;
                    q += w[i] * qi;
                    t += w[i] * (rows ? tri[i].v : tri[i].u) * qi;
                }
                int exact = static_cast<int>(std::floor(t / q / 65536.0));
                worst = std::max(worst, std::abs((g.at(x, y) - 1) - exact));
                compared++;
            }
        }
        EXPECT_GT(compared, 20000);
        EXPECT_LE(worst, 1) << (rows ? "v" : "u");
    }
}

TEST(PerspSpans, ShadeComesThroughTheShadeTable) {
    for (int c = 0; c < 256; c++) {
        for (int k = 0; k < 256; k++) shade_table[c][k] = static_cast<uint8_t>(k);
    }
    coord_texture tex(false);
    guarded_screen g(40, 3);
    auto list = make_list({{0, 1, 4, 0, 0}, {20, 1, 4, 0, 0}});
    list.v[0].shade = 10 << 23;
    list.v[1].shade = 30 << 23;
    poly_textured_perspective(list.head(), &tex.tex);
    EXPECT_EQ(g.at(0, 1), 10);
    EXPECT_EQ(g.at(20, 1), 30);
    EXPECT_NEAR(g.at(10, 1), 20, 1);
    identity_shades();
}

TEST(PerspSpans, DepthAtOrBehindTheEyeDrawsNothing) {
#ifndef NDEBUG
    GTEST_SKIP() << "asserts in a debug build";
#endif
    coord_texture tex(false);
    for (int32_t depth : {0, -5}) {
        guarded_screen g(20, 20);
        auto list = make_list({{1, 1, 4, 0, 0}, {10, 1, depth, 0, 0}, {5, 8, 4, 0, 0}});
        poly_textured_perspective(list.head(), &tex.tex);
        EXPECT_TRUE(g.marked().empty()) << depth;
    }
}

// Spans whose far end is much deeper than the near end, at lengths that are whole blocks: no
// correction point may be taken beyond the span, where 1/depth runs through zero and the
// texture coordinates leave the texture.
TEST(PerspSpans, SteepDepthsStayInsideTheTexture) {
    identity_shades();
    // The texture at the start of a larger buffer whose other bytes are a sentinel.
    std::vector<uint8_t> memory(1 << 17, 0xee);
    for (int v = 0; v < 64; v++) {
        for (int u = 0; u < 64; u++) memory[v * 64 + u] = static_cast<uint8_t>(1 + u);
    }
    poly_texture tex{2, 64 * 64, memory.data()};
    const struct {
        int n;
        int32_t d0, d1;
    } cases[] = {{32, 1, 64}, {32, 64, 1}, {48, 1, 100}, {64, 2, 1000}, {33, 1, 64}, {17, 1, 50}};
    for (const auto& c : cases) {
        guarded_screen g(100, 3);
        auto list = make_list({{0, 1, c.d0, 0, 0}, {c.n - 1, 1, c.d1, (64 << 16) - 1, 0}});
        poly_textured_perspective(list.head(), &tex);
        int last = 0;
        for (int x = 0; x < c.n; x++) {
            int t = g.at(x, 1) - 1;
            ASSERT_TRUE(t >= 0 && t < 64) << "n " << c.n << " pixel " << x << " texel " << t;
            EXPECT_GE(t, last) << "n " << c.n << " pixel " << x;
            last = t;
        }
        EXPECT_EQ(last, 63) << "n " << c.n;
    }
}

// The loops chosen for this processor against the portable ones, byte for byte: rows of many
// batches of correction points, coordinates out at both ends of int32 (where the points' values
// are held at the limits) and shades over their whole range. The texels lie in a buffer that
// every texel address reaches, so no coordinate reads outside it.
TEST(PerspSpans, TheProcessorsLoopsDrawThePortablePixels) {
    for (int c = 0; c < 256; c++) {
        for (int k = 0; k < 256; k++) shade_table[c][k] = static_cast<uint8_t>(c * 7 + k * 13);
    }
    std::vector<uint8_t> memory((size_t{1} << 22) + (1 << 16) + 64);
    for (size_t i = 0; i < memory.size(); i++) memory[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    poly_texture tex{2, 0, memory.data()};
    constexpr int32_t LO = INT32_MIN, HI = INT32_MAX;
    const struct {
        std::vector<vtx> poly;
        int32_t shade0, shade1;
    } cases[] = {
        // Long rows: more blocks than one batch, from near to far and back.
        {{{0, 0, 1, 0, 0}, {1020, 4, 900, (64 << 16) - 1, 0}, {10, 60, 40, 0, (64 << 16) - 1}}, 0, 255 << 23},
        {{{3, 0, 700, 0, 0}, {900, 30, 1, (64 << 16) - 1, 5 << 16}, {500, 90, 2, 9 << 16, (64 << 16) - 1}}, 255 << 23, 0},
        // Coordinates at the ends of int32: sums and roundings that reach past them.
        {{{0, 0, 3, LO, HI}, {800, 10, 5000, HI, LO}, {100, 50, 7, HI, HI}}, LO, HI},
        {{{0, 0, 9000, HI, 0}, {640, 20, 2, LO, HI}, {30, 70, 60, 0, LO}}, HI, LO},
        {{{5, 0, 1, HI - 3, HI - 3}, {700, 40, 1, HI, HI}, {6, 45, 1, HI - 1, HI}}, HI - 5, HI},
        // Equal depths and spans that end a batch exactly.
        {{{0, 0, 50, 0, 0}, {512, 0, 50, 40 << 16, 3 << 16}, {0, 30, 50, 0, 60 << 16}}, 1 << 23, 200 << 23},
        {{{0, 0, 4, 0, 0}, {528, 2, 400, 63 << 16, 63 << 16}, {0, 20, 4, 0, 63 << 16}}, 0, 100 << 23},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const auto& c = cases[i];
        std::vector<uint8_t> drawn[2];
        for (bool portable : {false, true}) {
            poly_portable_pixels(portable);
            guarded_screen g(1030, 100);
            auto list = make_list(c.poly);
            list.v[0].shade = c.shade0;
            list.v[1].shade = c.shade1;
            list.v[2].shade = c.shade0 / 2 + c.shade1 / 2;
            poly_textured_perspective(list.head(), &tex);
            EXPECT_TRUE(g.guards_intact()) << "case " << i;
            for (int y = 0; y < 100; y++)
                for (int x = 0; x < 1030; x++) drawn[portable].push_back(g.at(x, y));
        }
        poly_portable_pixels(false);
        size_t marked = 0;
        for (size_t k = 0; k < drawn[0].size(); k++) marked += drawn[1][k] != 0;
        EXPECT_GT(marked, 1000u) << "case " << i;
        for (size_t k = 0; k < drawn[0].size(); k++)
            ASSERT_EQ(drawn[0][k], drawn[1][k]) << "case " << i << " pixel " << k % 1030 << ","
                                                << k / 1030;
    }
    identity_shades();
}

// Rows handed to the span stage directly with values no polygon's corners give (their points lie
// between the corners'): beyond int32 either way, and 1/depth zero at one end or at a
// correction point (where a value is infinite or not a number), where a point's values are held
// at the limits. Both loops must hold them the same way.
TEST(PerspSpans, PointsPastTheLimitsAreHeldAlikeOnBothLoops) {
    identity_shades();
    std::vector<uint8_t> memory((size_t{1} << 22) + (1 << 16) + 64);
    for (size_t i = 0; i < memory.size(); i++) memory[i] = static_cast<uint8_t>(i * 2654435761u >> 11);
    poly_texture tex{2, 0, memory.data()};
    using namespace poly_fill;
    const struct {
        double left[PERSP_VALUES], right[PERSP_VALUES];
    } rows[] = {
        {{1, -3e9, 5e9, -1e10}, {1, 3e9, -5e9, 1e10}},
        {{1, 2147483647.0, -2147483648.0, 2147483647.6}, {1, 2147483700.0, -2147483700.0, 4e9}},
        {{0, 0, 1e6, -1e6}, {1, 3e6, 3e6, 3e6}},
        {{1e-9, 9, -9, 1}, {2e-9, 1e3, 4e3, -2e3}},
        {{-1, 0, 5, -5}, {1, 0, 5, 5}},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        // The last row's first correction point lies where 1/depth is zero.
        const int n = i + 1 < std::size(rows) ? 700 : 33;
        std::vector<uint8_t> drawn[2];
        for (bool portable : {false, true}) {
            poly_portable_pixels(portable);
            guarded_screen g(n + 10, 3);
            row_min = row_max = 1;
            sides[SIDE_LEFT][1].x = 2;
            sides[SIDE_RIGHT][1].x = n + 1;
            for (int k = 0; k < PERSP_VALUES; k++) {
                persp_rows[SIDE_LEFT][k][1] = rows[i].left[k];
                persp_rows[SIDE_RIGHT][k][1] = rows[i].right[k];
            }
            persp_spans(&tex);
            EXPECT_TRUE(g.guards_intact()) << "row " << i;
            for (int x = 0; x < n + 10; x++) drawn[portable].push_back(g.at(x, 1));
        }
        poly_portable_pixels(false);
        for (int x = 0; x < n + 10; x++) ASSERT_EQ(drawn[0][x], drawn[1][x]) << "row " << i << " pixel " << x;
    }
}

/*
 * Checks the two-dimensional map view, which turns world coordinates into pixels and draws lines,
 * polygons and discs cut to a window. A point first gets the origin added and is turned about the
 * middle of the world window, then is scaled to the screen window with y flipped, so larger y is
 * higher up. The settings live in the global view2d_state together with the screen clip, and the
 * fixture sets both before each test. Drawing goes to a guarded screen larger than the window, so
 * pixels that spill over can be seen.
 */
#include "library/graphics/view2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "library/graphics/guarded_screen.h"
#include "library/graphics/raster_support.h"
#include "library/maths/maths.h"
#include "support/temp_dir.h"

namespace {

// A vertex list in drawing coordinates: the x and y fields.
poly_list world_list(const std::vector<pt>& pts) {
    // The base list puts the depth in the y field, which these drawing calls read as the second
    // coordinate, so it is overwritten below. Returning the list by move keeps the vector's
    // storage, and with it the next pointers; a copy would leave them pointing into the old list.
    poly_list l(pts);
    for (size_t i = 0; i < pts.size(); i++) l.v[i].y = pts[i].y;
    return l;
}

struct View2d : ::testing::Test {
    guarded_screen g{160, 120};
    void SetUp() override {
        temp_dir dir(true);  // the trigonometry tables are written where they are made
        maths_init();
        view2d_set_origin(0, 0);
        view2d_set_heading(0);
        // The first four numbers are the left, top, width and height in pixels, the rest the world
        // limits. A width of 101 makes 100 steps over 1000 units, so one pixel is 10 units.
        view2d_set_window(0, 0, 101, 101, 0, 0, 1000, 1000);
    }
    // Takes a point through both stages, turn and then scale, without clipping, so results may lie
    // outside the window.
    std::pair<int32_t, int32_t> to_screen(int32_t x, int32_t y) {
        view2d_point p = view2d_transform(x, y);
        int32_t sx, sy;
        view2d_window_to_screen(p.x, p.y, &sx, &sy);
        return {sx, sy};
    }
};

}  // namespace

TEST_F(View2d, TransformTable) {
    const struct {
        int32_t x, y, sx, sy;
    } cases[] = {{500, 500, 50, 50}, {0, 0, 0, 100},      {1000, 1000, 100, 0},
                 {250, 750, 25, 25}, {1000, 0, 100, 100}, {510, 490, 51, 51}};
    for (const auto& c : cases) {
        EXPECT_EQ(to_screen(c.x, c.y), std::make_pair(c.sx, c.sy)) << c.x << "," << c.y;
    }
    EXPECT_EQ(view2d_state[V2D_SCREEN_X2], 100);
    EXPECT_EQ(view2d_state[V2D_PIVOT_X], 500);
    // Scales are pixels per unit as a fraction of 2^31; the y scale is negative because screen
    // rows count downwards.
    EXPECT_EQ(view2d_state[V2D_SCALE_X], static_cast<int32_t>((100LL << 31) / 1000));
    EXPECT_EQ(view2d_state[V2D_SCALE_Y], -static_cast<int32_t>((100LL << 31) / 1000));
    int32_t clip[4];
    screen_get_clip(clip);
    EXPECT_EQ(clip[2], 100);
    EXPECT_EQ(clip[3], 100);
}

TEST_F(View2d, HeadingTurnsAboutThePivot) {
    // A full turn is 2^32, so 0x40000000 is a quarter. It takes +x to +y and +y to -x, which is
    // anticlockwise with y up.
    const struct {
        uint32_t heading;
        int32_t dx, dy, u, v;
    } cases[] = {{0, 1, 0, 1, 0},
                 {0x40000000u, 1, 0, 0, 1},
                 {0x40000000u, 0, 100, -100, 0},
                 {0x80000000u, 100, 30, -100, -30},
                 {0xc0000000u, 100, 0, 0, -100}};
    for (const auto& c : cases) {
        view2d_set_heading(c.heading);
        view2d_point p = view2d_transform(500 + c.dx, 500 + c.dy);
        EXPECT_EQ(p.x - 500, c.u) << std::hex << c.heading;
        EXPECT_EQ(p.y - 500, c.v) << std::hex << c.heading;
    }
}

TEST_F(View2d, OriginShiftsTheDrawingCoordinates) {
    // One pixel is now 40 units, so 1000,2000 falls on column 25, row 50. With the origin moved
    // there, drawing at 0,0 must hit the same pixel.
    view2d_set_world_window(0, 0, 4000, 4000);
    auto world = to_screen(1000, 2000);
    view2d_set_origin(1000, 2000);
    EXPECT_EQ(to_screen(0, 0), world);
    view2d_plot(0, 0, 9);
    EXPECT_EQ(g.at(world.first, world.second), 9);
    EXPECT_EQ(g.marked().size(), 1u);
    int32_t x, y;
    view2d_screen_to_world(world.first, world.second, &x, &y);
    // The way back subtracts the origin again, and can only be as exact as one pixel, 40 units.
    EXPECT_NEAR(x, 0, 40);
    EXPECT_NEAR(y, 0, 40);
}

TEST_F(View2d, ScreenCentreIsThePivot) {
    for (uint32_t heading : {0u, 0x12345678u, 0x40000000u, 0xdeadbeefu}) {
        view2d_set_heading(heading);
        int32_t x, y;
        // The middle pixel has no offset from the pivot, so no heading can move it and the answer
        // is exact.
        view2d_screen_to_world(50, 50, &x, &y);
        EXPECT_EQ(x, 500) << std::hex << heading;
        EXPECT_EQ(y, 500) << std::hex << heading;
    }
}

TEST_F(View2d, RoundTripWithinOnePixel) {
    std::mt19937 rng(7);
    view2d_set_window(10, 5, 140, 100, 100000, 200000, 900000, 700000);
    // 140 columns make 139 steps, about 5755 units each; the 99 row steps are finer, about 5051.
    // Losing a whole pixel on both axes costs about 7657 units, still below the limit of 1.5 x
    // 5755 = 8633.
    const double units_per_pixel = 800000.0 / 139;
    for (int i = 0; i < 2000; i++) {
        view2d_set_heading(static_cast<uint32_t>(rng()));
        int32_t wx = 100000 + static_cast<int32_t>(rng() % 800000);
        int32_t wy = 200000 + static_cast<int32_t>(rng() % 500000);
        auto [sx, sy] = to_screen(wx, wy);
        int32_t x, y;
        view2d_screen_to_world(sx, sy, &x, &y);
        double d = std::hypot(double(x) - wx, double(y) - wy);
        ASSERT_LE(d, 1.5 * units_per_pixel)
            << wx << "," << wy << " heading " << view2d_state[V2D_HEADING];
    }
}

TEST_F(View2d, SaveAndRestoreCarryTheViewAndItsClip) {
    view2d_set_heading(0x1000);
    int32_t saved[VIEW2D_WORDS];
    view2d_save(saved);
    // This window moves the clip to 5..24 by 6..35, so a restore that brought back the state words
    // but not the clip would fail below.
    view2d_set_window(5, 6, 20, 30, -100, -100, 100, 100);
    view2d_restore(saved);
    auto [sx, sy] = to_screen(500, 500);
    EXPECT_EQ(sx, 50);
    EXPECT_EQ(sy, 50);
    int32_t clip[4];
    screen_get_clip(clip);
    EXPECT_EQ(clip[0], 0);
    EXPECT_EQ(clip[3], 100);
}

TEST_F(View2d, LinesAreCutToTheWorldWindow) {
    view2d_draw_line(100, 1100, 900, 1200, 3);  // both ends above
    EXPECT_TRUE(g.marked().empty());
    view2d_draw_line(500, -500, 500, 1500, 3);  // vertical, through the window
    for (int y = 0; y <= 100; y++) EXPECT_EQ(g.at(50, y), 3) << y;
    EXPECT_EQ(g.marked().size(), 101u);
    // Wipes the vertical line, so that the count of 101 below covers the diagonal alone: one pixel
    // per column.
    g.fill(0);
    view2d_draw_line(-1000, -1000, 2000, 2000, 4);  // the diagonal, corner to corner
    EXPECT_EQ(g.at(0, 100), 4);
    EXPECT_EQ(g.at(100, 0), 4);
    EXPECT_EQ(g.marked().size(), 101u);
    EXPECT_TRUE(g.guards_intact());
}

TEST_F(View2d, PolygonsAreCutWithTheirShade) {
    // Writes the shade level plus one and ignores the colour, so that level 0 still differs from
    // an untouched pixel.
    shade_table_from([](int, int k) { return static_cast<uint8_t>(k + 1); });
    // Left of the window: nothing.
    poly_list left = world_list({{-900, 100}, {-100, 100}, {-100, 900}, {-900, 900}});
    view2d_draw_poly_gouraud(left.head(), 0x01010101u);
    EXPECT_TRUE(g.marked().empty());
    // Across the right edge: shade 0 at x = 500 to 200 at x = 1500, so 100 at the cut.
    std::vector<pt> pts = {{500, 400}, {1500, 400}, {1500, 600}, {500, 600}};
    pts[0].shade = pts[3].shade = 0;
    // The level sits above 23 fraction bits. At column 75, x is 750, a quarter of the way along,
    // so the level is 50 and the pixel 51.
    pts[1].shade = pts[2].shade = 200 << 23;
    poly_list across = world_list(pts);
    view2d_draw_poly_gouraud(across.head(), 0x01010101u);
    for (int y = 40; y <= 60; y++) {
        EXPECT_EQ(g.row_extent(y), std::make_pair(50, 100)) << y;
        EXPECT_NEAR(g.at(100, y), 101, 1) << y;
        EXPECT_NEAR(g.at(75, y), 51, 1) << y;
    }
    EXPECT_TRUE(g.guards_intact());
    // The shade table is global, so later tests get a plain one back.
    identity_shades();
}

TEST_F(View2d, PolygonBiggerThanTheWindowFillsIt) {
    view2d_set_heading(0x20000000);  // turned, so every side cuts
    // The sides are 5500 units from the pivot and the window's corners only about 707, so the
    // square covers the window at any heading.
    poly_list big = world_list({{-5000, -5000}, {-5000, 6000}, {6000, 6000}, {6000, -5000}});
    view2d_draw_poly_flat(big.head(), 0x02020202u);
    for (int y = 0; y <= 100; y++) EXPECT_EQ(g.row_extent(y), std::make_pair(0, 100)) << y;
    EXPECT_EQ(g.at(101, 50), 0);
}

TEST_F(View2d, PolygonsThatNeedMoreThanThePoolAreNotDrawn) {
    std::vector<pt> many;
    // The points lie on a circle of radius 300 about the centre, wholly inside the window, so it
    // is the vertex count and not the cutting that exceeds the pool.
    for (int i = 0; i < VIEW2D_POOL + 1; i++) {
        double a = -i * 6.283 / (VIEW2D_POOL + 1);
        many.push_back({static_cast<int32_t>(500 + 300 * std::cos(a)),
                        static_cast<int32_t>(500 + 300 * std::sin(a))});
    }
    poly_list l = world_list(many);
    view2d_draw_poly_flat(l.head(), 0x02020202u);
    EXPECT_TRUE(g.marked().empty());
    many.resize(VIEW2D_POOL - 2);
    poly_list fits = world_list(many);
    view2d_draw_poly_flat(fits.head(), 0x02020202u);
    EXPECT_FALSE(g.marked().empty());
}

TEST_F(View2d, CirclesAndDiscsScaleTheirRadius) {
    view2d_draw_disc(500, 500, 100, 0x05050505u);  // 10 pixels
    EXPECT_EQ(g.row_extent(50), std::make_pair(40, 60));
    EXPECT_EQ(g.row_extent(40), std::make_pair(47, 53));
    // An empty row reports -1,-1; the disc's top row is 50 - 10 = 40.
    EXPECT_EQ(g.row_extent(39), std::make_pair(-1, -1));
    g.fill(0);
    view2d_draw_circle(500, 500, 100, 6);
    EXPECT_EQ(g.at(60, 50), 6);
    EXPECT_EQ(g.at(50, 40), 6);
    EXPECT_EQ(g.at(50, 50), 0);
    g.fill(0);
    view2d_draw_disc_quarter(0, 0, 100, 7);  // at the corner: only the window's part
    EXPECT_FALSE(g.marked().empty());
    for (auto [x, y] : g.marked()) EXPECT_TRUE(x <= 100 && y <= 100);
    EXPECT_TRUE(g.guards_intact());
}

TEST_F(View2d, DegenerateWindowsDrawSafely) {
    // A world window without width would mean dividing by zero; the scale becomes 0 instead, and
    // the calls below need only return.
    view2d_set_world_window(300, 300, 300, 300);
    EXPECT_EQ(view2d_state[V2D_SCALE_X], 0);
    view2d_draw_line(0, 0, 1000, 1000, 3);
    int32_t x, y;
    view2d_screen_to_world(10, 10, &x, &y);
    // A world window narrower than the screen window keeps the largest scale.
    view2d_set_world_window(0, 0, 10, 10);
    // 100 pixels over 10 units is a scale of 10, beyond what a fraction of 2^31 can hold, so it
    // saturates.
    EXPECT_EQ(view2d_state[V2D_SCALE_X], INT32_MAX);
    // The temporary list lives until the end of the full expression, so its head stays valid
    // during the call.
    view2d_draw_poly_flat(world_list({{2, 2}, {8, 2}, {8, 8}}).head(), 0x01010101u);
    EXPECT_TRUE(g.guards_intact());
    // A negative width wider than the coordinate range: the window's span is taken in 64 bits.
    view2d_set_screen_window(5, 5, INT32_MIN, INT32_MIN);
    EXPECT_EQ(view2d_state[V2D_SCALE_X], INT32_MIN);
    EXPECT_EQ(view2d_state[V2D_SCALE_Y], INT32_MAX);
}

TEST_F(View2d, OutcodeListAndScreenClippers) {
    const int32_t xs_in[] = {0, 500, 1000}, ys_in[] = {0, 500, 1000};
    const int32_t xs_left[] = {-1, -50}, ys_left[] = {500, 10};
    const int32_t xs_mix[] = {-1, 500}, ys_mix[] = {500, 500};
    // The result is 2 when every point is inside, limits included, 0 when all lie beyond a common
    // side, and 1 when the list is mixed.
    EXPECT_EQ(view2d_outcode_list(xs_in, ys_in, 3), 2);
    EXPECT_EQ(view2d_outcode_list(xs_left, ys_left, 2), 0);
    EXPECT_EQ(view2d_outcode_list(xs_mix, ys_mix, 2), 1);

    int32_t x1 = -500, y1 = 500, x2 = 500, y2 = 500;
    // The ends go in as world coordinates with their outcodes and come back as pixels: x = -500 is
    // cut to 0 and becomes column 0, while 500,500 becomes 50,50.
    ASSERT_EQ(view2d_clip_line_screen(&x1, &y1, V2D_LEFT, &x2, &y2, 0), 1);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 50);
    EXPECT_EQ(x2, 50);
    // y1 still holds the pixel from the first call; that does not matter, as both ends share the
    // left outcode and the line is rejected.
    x1 = -500, x2 = -100;
    EXPECT_EQ(view2d_clip_line_screen(&x1, &y1, V2D_LEFT, &x2, &y2, V2D_LEFT), 0);

    // A triangle handed over in world-window coordinates, cut at the top.
    poly_vertex* v = view2d_pool;
    // The pool keeps what earlier drawing left in it, so each vertex is cleared before its fields
    // are set.
    v[0] = poly_vertex{};
    v[1] = poly_vertex{};
    v[2] = poly_vertex{};
    v[0].x = 500, v[0].y = 1500, v[0].outcode = V2D_ABOVE;
    v[1].x = 900, v[1].y = 500;
    v[2].x = 100, v[2].y = 500;
    v[0].next = &v[1];
    v[1].next = &v[2];
    poly_vertex* out = view2d_clip_poly_screen(V2D_ABOVE, &v[0], &v[2], 3);
    ASSERT_NE(out, nullptr);
    int n = 0, top = 1000;
    for (poly_vertex* p = out; p; p = p->next, n++) top = std::min(top, p->sy);
    // The cut at y = 1000 replaces the apex with two corners, at x = 300 and 700, so three
    // vertices become four and the highest lies on row 0.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(top, 0);
}

/*
 * Drives the drawing routines with small hand-checked or modelled cases and compares the resulting
 * pixels one by one. Most tests first build a guarded_screen, which resets the screen state and
 * selects itself, because the routines draw to the selected screen and take none as an argument. A
 * clip must therefore be set after the guarded_screen it applies to. Results are read back as sets
 * of non-background pixels or single bytes, and the sentinel border shows writes that strayed
 * outside. The XOR line tests differ: they draw on a surface of their own or on the display's
 * front surface.
 */
#include "library/graphics/gfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/guarded_screen.h"
#include "support/graphics_fixture.h"

namespace {

using pixel_set = std::set<std::pair<int, int>>;

// Draws one line on a fresh screen, so no pixel of an earlier case can remain. The colour has to
// be other than 0, which marked() takes for background. A set hides the drawing order and a pixel
// drawn twice.
pixel_set line_pixels(int x1, int y1, int x2, int y2) {
    guarded_screen g(40, 40);
    gfx_line(3, x1, y1, x2, y2);
    EXPECT_TRUE(g.guards_intact());
    return g.marked();
}

}  // namespace

// Pins how ties round: a pixel exactly halfway goes towards the end point, so a line and its
// reverse may differ. From (0,0) to (4,2), x = 1 has y = 0.5 and gives 1; from (4,2) to (0,0) the
// same column gives 0. Both end points are drawn, and equal end points give one pixel.
TEST(GfxLines, PixelLists) {
    const struct {
        int x1, y1, x2, y2;
        pixel_set want;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {5, 5, 5, 5, {{5, 5}}},
        {2, 7, 5, 7, {{2, 7}, {3, 7}, {4, 7}, {5, 7}}},
        {9, 3, 9, 0, {{9, 0}, {9, 1}, {9, 2}, {9, 3}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_pixels(c.x1, c.y1, c.x2, c.y2), c.want)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

// The pattern is used from its top bit down and is left rotated by the pixels stepped over, drawn
// or not. Five pixels of 1010... draw x = 0, 2, 4, and the next line starts on a 0 bit, so it
// draws x = 1, 3.
TEST(GfxLines, DashedLinesContinueThePattern) {
    guarded_screen g(16, 4);
    gfx_dash_pattern = GFX_DASH_DEFAULT;
    gfx_line_dashed(1, 0, 0, 4, 0);
    gfx_line_dashed(1, 0, 1, 4, 1);
    EXPECT_EQ(g.marked(), (pixel_set{{0, 0}, {2, 0}, {4, 0}, {1, 1}, {3, 1}}));
    EXPECT_EQ(gfx_dash_pattern, 0xaaaaaaaau);  // ten bits on: back in phase
    gfx_dash_pattern = 0xcccccccc;
    gfx_line_dashed(2, 0, 2, 7, 2);
    for (int x = 0; x < 8; x++) EXPECT_EQ(g.at(x, 2), (x & 2) ? 0 : 2) << x;
    // The pattern is a global that outlives the screen, so the default is put back for whatever
    // draws dashes next.
    gfx_dash_pattern = GFX_DASH_DEFAULT;
}

// The colour comes first, then x1, x2, y for the horizontal line and x, y1, y2 for the vertical
// one. Column 1 lies outside 3..9, so the lines share no pixel and the total is a plain 7 + 7.
TEST(GfxLines, HorizontalAndVerticalInEitherOrder) {
    guarded_screen g(16, 16);
    gfx_hline(4, 9, 3, 2);
    gfx_vline(5, 1, 12, 6);
    EXPECT_EQ(g.row_extent(2), std::make_pair(3, 9));
    for (int y = 6; y <= 12; y++) EXPECT_EQ(g.at(1, y), 5);
    EXPECT_EQ(g.marked().size(), 7u + 7u);
}

// These unclipped calls draw nothing at all when any part lies outside, rather than drawing the
// part that fits. The last valid coordinate is 15, so the rectangle at x = 10 with width 7 fails
// by one column, ending at 16.
TEST(GfxLines, RequestsOffTheScreenAreDropped) {
#ifndef NDEBUG
    GTEST_SKIP() << "asserts in a debug build";
#endif
    guarded_screen g(16, 16);
    gfx_line(1, -1, 0, 5, 5);
    gfx_line(1, 0, 0, 16, 5);
    gfx_line_dashed(1, 0, 0, 5, 16);
    gfx_hline(1, 0, 16, 3);
    gfx_vline(1, 3, -2, 4);
    gfx_fill_rect_dither(0x01010101u, gfx_rect{10, 10, 7, 2});
    gfx_put_block(gfx_rect{-1, 0, 2, 2}, std::vector<uint8_t>(4, 1).data(), 0);
    EXPECT_TRUE(g.marked().empty());
    EXPECT_TRUE(g.guards_intact());
}

// The wanted pixels come from the same circle drawn with room to spare and then filtered, so
// clipping may not change which pixels the outline picks.
TEST(GfxCircle, ClippedCircleIsTheCircleInsideTheClip) {
    const struct {
        int cx, cy, radius;
    } cases[] = {{20, 20, 8}, {-3, 20, 10}, {20, 38, 12}, {0, 0, 25}, {42, 42, 9}, {20, 20, 40}};
    const int32_t clip[4] = {5, 3, 33, 36};
    for (const auto& c : cases) {
        guarded_screen big(200, 200);
        // Moving the centre by 64 keeps every case wholly on the 200 x 200 screen; the lowest
        // coordinate reached is 0 + 64 - 25 = 39 and the highest 20 + 64 + 40 = 124.
        gfx_circle(6, c.radius, c.cx + 64, c.cy + 64);
        pixel_set want;
        for (auto [x, y] : big.marked()) {
            x -= 64;
            y -= 64;
            // Both ends of the clip are inclusive.
            if (x >= clip[0] && x <= clip[2] && y >= clip[1] && y <= clip[3]) want.insert({x, y});
        }
        guarded_screen g(40, 40);
        screen_set_clip(clip[0], clip[1], clip[2], clip[3]);
        gfx_circle(6, c.radius, c.cx, c.cy);
        EXPECT_EQ(g.marked(), want) << c.cx << "," << c.cy << " r " << c.radius;
        EXPECT_TRUE(g.guards_intact());
    }
    // Radius 0 draws nothing, not even the centre. The second circle covers x = 95..105, wholly
    // past the last column, 39.
    guarded_screen g(40, 40);
    gfx_circle(6, 0, 10, 10);
    gfx_circle(6, 5, 100, 10);
    EXPECT_TRUE(g.marked().empty());
}

TEST(GfxCircle, RadiusOneIsFourPixels) {
    guarded_screen g(10, 10);
    gfx_circle(1, 1, 5, 5);
    EXPECT_EQ(g.marked(), (pixel_set{{5, 4}, {5, 6}, {4, 5}, {6, 5}}));
}

// The pattern's bytes are used lowest first, and the rule depends on the width: from 8 pixels up a
// row cycles through all four bytes, while a narrower one alternates between two. Widths 7 and 8
// at the same place test both sides of that limit.
TEST(GfxFill, DitherPatternByWidth) {
    const uint32_t pattern = 0x12345678;
    const uint8_t p[4] = {0x78, 0x56, 0x34, 0x12};
    const struct {
        int x, y, width, height;
    } cases[] = {{3, 2, 7, 4}, {3, 2, 8, 4}, {0, 0, 1, 1}, {4, 5, 20, 3}, {1, 1, 9, 2}};
    for (const auto& c : cases) {
        guarded_screen g(40, 12);
        gfx_fill_rect_dither(pattern, gfx_rect{c.x, c.y, c.width, c.height});
        // The starting byte depends on whether the corner's x and y are odd, so it is 0, 1 or 2.
        // At (3,2) it is 1: the first row reads 0x56, 0x34, 0x56 at width 7, but 0x56, 0x34, 0x12,
        // 0x78 at width 8.
        int k = (c.x % 2) + (c.y % 2);
        for (int py = 0; py < 12; py++) {
            for (int px = 0; px < 40; px++) {
                bool inside = px >= c.x && px < c.x + c.width && py >= c.y && py < c.y + c.height;
                int want = 0;
                if (inside) {
                    int dx = px - c.x, dy = py - c.y;
                    want = c.width >= 8 ? p[(k + dx + dy) % 4] : p[(k + dy + dx % 2) % 4];
                }
                ASSERT_EQ(g.at(px, py), want) << "width " << c.width << " at " << px << "," << py;
            }
        }
        EXPECT_TRUE(g.guards_intact());
    }
}

// With a pattern of two repeating bytes the narrow and wide rules agree, and the colour depends
// only on whether x + y is odd. At (3,1) the start is 1 + 1 = 2, which picks 0x0a, as the even sum
// 4 requires.
TEST(GfxFill, TwoColourPatternMatchesThePolygonDither) {
    guarded_screen g(30, 6);
    for (int width : {5, 17}) {
        g.fill(0);
        gfx_fill_rect_dither(0x0b0a0b0a, gfx_rect{3, 1, width, 4});
        for (int y = 1; y < 5; y++) {
            for (int x = 3; x < 3 + width; x++) EXPECT_EQ(g.at(x, y), ((x + y) & 1) ? 0x0b : 0x0a);
        }
    }
}

// Takes inclusive corners, not a width and height. The second rectangle starts one pixel past the
// clip's corner and the third lies wholly above it, so only the first leaves pixels.
TEST(GfxFill, ClippedRectangle) {
    guarded_screen g(20, 20);
    screen_set_clip(5, 5, 14, 14);
    gfx_fill_rect_clipped(0, 8, 30, 10, 0x07070707u);
    gfx_fill_rect_clipped(15, 15, 19, 19, 0x07070707u);
    gfx_fill_rect_clipped(-100, -100, 100, -50, 0x07070707u);
    pixel_set want;
    for (int y = 8; y <= 10; y++) {
        for (int x = 5; x <= 14; x++) want.insert({x, y});
    }
    EXPECT_EQ(g.marked(), want);
}

TEST(GfxBlocks, GetAndPutWithRowExtra) {
    guarded_screen g(20, 20);
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 20; x++) g.at(x, y) = static_cast<uint8_t>(y * 20 + x);
    }
    // Each row takes 5 pixels plus 3 extra bytes, a step of 8. The 0xaa filler shows whether the
    // copy writes into those extra bytes.
    std::vector<uint8_t> buf(4 * (5 + 3), 0xaa);
    gfx_get_block(gfx_rect{2, 3, 5, 4}, buf.data(), 3);
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 5; i++) EXPECT_EQ(buf[j * 8 + i], (3 + j) * 20 + 2 + i);
        for (int i = 5; i < 8; i++) EXPECT_EQ(buf[j * 8 + i], 0xaa);
    }
    g.fill(0);
    buf[8 + 1] = 0;  // a hole for the transparent copy
    // The plain copy writes the 0 as well, which is why (11,11) is checked for 0 below.
    gfx_put_block(gfx_rect{10, 10, 5, 4}, buf.data(), 3);
    EXPECT_EQ(g.at(10, 10), 3 * 20 + 2);
    EXPECT_EQ(g.at(11, 11), 0);
    EXPECT_EQ(g.at(14, 13), 6 * 20 + 6);
    g.fill(9);
    gfx_put_block_transparent(gfx_rect{0, 0, 5, 4}, buf.data(), 3);
    EXPECT_EQ(g.at(1, 1), 9);
    EXPECT_EQ(g.at(0, 1), 4 * 20 + 2);
    // The block's values run from 62 to 126 and can't be mistaken for the background 9, so of 20
    // pixels just the hole is missing.
    EXPECT_EQ(g.marked(9).size(), 19u);
    EXPECT_TRUE(g.guards_intact());
}

// Every width up to 100 at an odd place, over clear and solid runs long enough to fill whole
// blocks of the wide copy, and lone pixels of every kind (0x80 and 0x01 beside clear ones among
// them): the screen shows through the clear (0) pixels only, and nothing outside changes.
TEST(GfxBlocks, TransparentBlocksOfEveryWidthShowTheScreenThroughClearPixels) {
    const uint8_t kinds[] = {0, 0x80, 0x01, 0xff, 0x7f, 0, 0, 0x81};
    for (int width = 1; width <= 100; width++) {
        const int height = 3, extra = 5, pitch = width + extra;
        std::vector<uint8_t> src(static_cast<size_t>(pitch) * height);
        for (size_t k = 0; k < src.size(); k++) {
            // Runs are counted along the whole buffer, extra bytes included, so they fall at
            // different columns from row to row.
            const size_t run = k / (width < 40 ? 9 : 37) % 4;  // clear, solid, mixed, mixed
            // The solid bytes are 1..250, never 0. In the mixed runs the step of 5 shares no
            // factor with 8, so each of the eight kinds comes up in any eight bytes in a row.
            src[k] = run == 0 ? 0 : run == 1 ? static_cast<uint8_t>(k % 250 + 1) : kinds[k * 5 % 8];
        }
        guarded_screen g(112, 8);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 112; x++) g.at(x, y) = static_cast<uint8_t>(100 + x + y);
        gfx_put_block_transparent(gfx_rect{3, 2, width, height}, src.data(), extra);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 112; x++) {
                const bool in = x >= 3 && x < 3 + width && y >= 2 && y < 2 + height;
                const uint8_t s = in ? src[static_cast<size_t>(y - 2) * pitch + (x - 3)] : 0;
                ASSERT_EQ(g.at(x, y), s ? s : 100 + x + y) << width << " " << x << " " << y;
            }
        ASSERT_TRUE(g.guards_intact());
    }
}

// The hot spot lands on the given point, so drawing at (0,0) puts the sprite's corner at (-8,-8)
// and shows only its lower right quarter. Its pixels are 0..200, which leaves 0xff free to serve
// as background.
TEST(GfxBlocks, SpriteWithHotSpotIsClipped) {
    std::vector<uint8_t> pixels(16 * 16);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i % 200 + 1);
    pixels[15 * 16 + 15] = 0;  // transparent
    sprite s{16, 16, 8, 8, pixels.data()};
    guarded_screen g(320, 240, 0xff);
    gfx_draw_sprite(0, 0, &s);
    pixel_set want;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            if (x != 7 || y != 7) want.insert({x, y});
        }
    }
    EXPECT_EQ(g.marked(0xff), want);
    EXPECT_EQ(g.at(0, 0), pixels[8 * 16 + 8]);
    EXPECT_EQ(g.at(7, 7), 0xff);
    uint8_t remap[256];
    for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(255 - i);
    g.fill(0xff);
    screen_set_clip(100, 100, 103, 101);
    gfx_draw_sprite_remap(100, 100, &s, remap);
    // The inclusive clip is 4 x 2 pixels. Remapped values are 255 minus 1..200, so none of them
    // equals the 0xff background.
    EXPECT_EQ(g.marked(0xff).size(), 8u);
    EXPECT_EQ(g.at(100, 100), 255 - pixels[8 * 16 + 8]);
    EXPECT_TRUE(g.guards_intact());
}

// The shape's corner goes at the given point and its hot spot is not subtracted, unlike in
// gfx_draw_sprite. Sums wrap at 256: 250 + 10 gives 4.
TEST(GfxBlocks, ShadeBlitAddsAlongTheRamp) {
    guarded_screen g(8, 8);
    const uint8_t shape_px[4] = {10, 10, 0, 10};
    sprite shape{2, 2, 1, 1, shape_px};
    g.at(2, 2) = 250;
    g.at(3, 2) = 0;  // the skip colour
    g.at(2, 3) = 77;
    g.at(3, 3) = 100;
    gfx_blit_shade(0, gfx_point{2, 2}, &shape);
    EXPECT_EQ(g.at(2, 2), 4);
    EXPECT_EQ(g.at(3, 2), 0);
    EXPECT_EQ(g.at(2, 3), 77);
    EXPECT_EQ(g.at(3, 3), 110);
}

// The same over every width up to 40: the wide path adds where the shape is not 0 and the screen
// is not the skip colour, wrapping past 255, exactly as pixel by pixel.
TEST(GfxBlocks, ShadeBlitOfEveryWidthAddsWhereTheScreenIsNotTheSkipColour) {
    for (int width = 1; width <= 40; width++) {
        const int height = 2;
        std::vector<uint8_t> add(static_cast<size_t>(width) * height);
        for (size_t k = 0; k < add.size(); k++)
            add[k] = k / 17 % 3 == 0 ? 0 : static_cast<uint8_t>(k * 37 % 251);
        sprite shape{width, height, 0, 0, add.data()};
        guarded_screen g(48, 6);
        // Every background byte is either the skip colour 9 or 200 + x + y, at most 252, so the
        // background itself never wraps but many of the sums do.
        auto under = [](int x, int y) { return static_cast<uint8_t>((x * 7 + y) % 5 == 0 ? 9 : 200 + x + y); };
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 48; x++) g.at(x, y) = under(x, y);
        gfx_blit_shade(9, gfx_point{5, 3}, &shape);
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 48; x++) {
                const bool in = x >= 5 && x < 5 + width && y >= 3 && y < 3 + height;
                const uint8_t a = in ? add[static_cast<size_t>(y - 3) * width + (x - 5)] : 0;
                const uint8_t u = under(x, y);
                // The skip test looks at the screen's byte before the addition; a sum that happens
                // to come out as 9 is still written.
                ASSERT_EQ(g.at(x, y), a && u != 9 ? static_cast<uint8_t>(u + a) : u)
                    << width << " " << x << " " << y;
            }
        ASSERT_TRUE(g.guards_intact());
    }
}

// Here the colour comes last, and ends in the wrong order draw nothing, whereas gfx_hline and
// gfx_vline accept either order.
TEST(GfxClipped, PixelsAndLines) {
    guarded_screen g(20, 20);
    screen_set_clip(4, 4, 15, 15);
    gfx_put_pixel_clipped(3, 5, 1);
    gfx_put_pixel_clipped(4, 4, 1);
    gfx_hline_clipped(10, 2, 6, 1);  // x1 > x2: nothing
    gfx_hline_clipped(0, 30, 7, 1);
    gfx_hline_clipped(0, 30, 16, 1);
    gfx_vline_clipped(9, 0, 30, 2);
    gfx_vline_clipped(9, 12, 3, 2);  // y1 > y2: nothing
    pixel_set want{{4, 4}};
    for (int x = 4; x <= 15; x++) want.insert({x, 7});
    for (int y = 4; y <= 15; y++) want.insert({9, y});
    EXPECT_EQ(g.marked(), want);
    // The vertical line is drawn later, so its colour wins where the two cross.
    EXPECT_EQ(g.at(9, 7), 2);
    EXPECT_TRUE(g.guards_intact());
}

// The corners are inclusive, giving 11 pixels a side and 4 * 11 - 4 = 40 in the frame. The sunken
// form swaps the shades of opposite edges, while the top right corner, where the two meet, stays
// 248.
TEST(GfxClipped, Bevels) {
    {
        guarded_screen g(40, 40);
        gfx_bevel_raised(10, 10, 20, 20);
        EXPECT_EQ(g.at(10, 10), 251);
        EXPECT_EQ(g.at(20, 10), 248);
        EXPECT_EQ(g.at(10, 20), 248);
        EXPECT_EQ(g.at(20, 20), 246);
        EXPECT_EQ(g.at(15, 10), 250);
        EXPECT_EQ(g.at(10, 15), 250);
        EXPECT_EQ(g.at(15, 20), 247);
        EXPECT_EQ(g.at(20, 15), 247);
        EXPECT_EQ(g.marked().size(), 40u);
    }
    {
        guarded_screen g(40, 40);
        gfx_bevel_sunken(10, 10, 20, 20);
        EXPECT_EQ(g.at(10, 10), 246);
        EXPECT_EQ(g.at(20, 10), 248);
        EXPECT_EQ(g.at(20, 20), 251);
        EXPECT_EQ(g.at(15, 10), 247);
        EXPECT_EQ(g.at(20, 15), 250);
    }
    {
        guarded_screen g(40, 40);
        screen_set_clip(15, 15, 30, 30);
        gfx_bevel_raised(10, 10, 20, 20);
        // The top and left edges lie outside the clip. The rest keep their places and shades, so
        // clipping cuts the frame and doesn't draw a smaller one.
        pixel_set want;
        for (int i = 15; i <= 20; i++) {
            want.insert({i, 20});
            want.insert({20, i});
        }
        EXPECT_EQ(g.marked(), want);
        EXPECT_EQ(g.at(20, 20), 246);
        EXPECT_EQ(g.at(15, 20), 247);
    }
}

TEST(GfxClipped, BlitAndHolesMoveTheSourceWithTheCut) {
    // Source block for (2, 3)..(9, 8): 8 x 6, rows 10 bytes apart.
    std::vector<uint8_t> src(6 * 10);
    for (int j = 0; j < 6; j++) {
        for (int i = 0; i < 10; i++) src[j * 10 + i] = static_cast<uint8_t>(j * 16 + i + 1);
    }
    guarded_screen g(20, 20);
    screen_set_clip(5, 5, 19, 19);
    // The clip removes 3 columns and 2 rows, and the source start must move with it: screen (5,5)
    // reads src[2 * 10 + 3], which is 2 * 16 + 3 + 1 = 36.
    gfx_clip_blit(2, 3, 9, 8, src.data(), 2);
    pixel_set want;
    for (int y = 5; y <= 8; y++) {
        for (int x = 5; x <= 9; x++) {
            want.insert({x, y});
            EXPECT_EQ(g.at(x, y), (y - 3) * 16 + (x - 2) + 1) << x << "," << y;
        }
    }
    EXPECT_EQ(g.marked(), want);

    g.fill(0);
    src[(6 - 3) * 10 + (7 - 2)] = 0;  // screen (7, 6)
    src[(7 - 3) * 10 + (8 - 2)] = 0;  // screen (8, 7)
    src[(8 - 3) * 10 + (6 - 2)] = 0;  // screen (6, 8): a row the picture does not show
    // Only source bytes of 0 are painted, in the background colour; the others leave the cleared
    // screen alone, so the marked set is exactly the shown holes.
    gfx_fill_holes_clipped(gfx_shown_rows{10, 5}, 2, 3, 9, 8, src.data(), 2);
    EXPECT_EQ(g.marked(), (pixel_set{{7, 6}, {8, 7}}));
    EXPECT_EQ(g.at(7, 6), GFX_UI_BACKGROUND);
}

TEST(GfxFrontLine, XorLineIsClippedAndDashed) {
    std::vector<uint8_t> surface(20 * 10, 0x0f);
    const int32_t clip[4] = {0, 0, 9, 9};
    // Works on the surface and clip passed in, with no screen selected. A null dash pointer means
    // a solid line.
    gfx_xor_line(surface.data(), 20, clip, 0, 0, 12, 0, nullptr);
    for (int x = 0; x < 20; x++) EXPECT_EQ(surface[x], x <= 9 ? (0x0f ^ 0xb9) : 0x0f) << x;
    uint32_t dash = 0xaaaaaaaa;
    gfx_xor_line(surface.data(), 20, clip, 0, 1, 0, 4, &dash);
    for (int y = 1; y <= 4; y++) EXPECT_EQ(surface[y * 20], (y & 1) ? (0x0f ^ 0xb9) : 0x0f) << y;
    // Four pixels rotate the pattern by an even count, so it reads the same again.
    EXPECT_EQ(dash, 0xaaaaaaaau);
    gfx_xor_line(surface.data(), 20, clip, 0, 0, 12, 0, nullptr);
    EXPECT_EQ(surface[3], 0x0f);  // XOR twice puts the picture back
}

// The circle's right edge passes through (20,20), and over 20 rows it bends by about 400 / (2 *
// r), far less than a pixel, so it crosses as a nearly straight column.
TEST(GfxCircle, HugeCircleCrossesTheScreenAsAnOutline) {
    guarded_screen g(40, 40);
    const int64_t r = 1000000000, cx = 20 - r, cy = 20;
    gfx_circle(6, static_cast<int32_t>(r), static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    auto marked = g.marked();
    EXPECT_GE(marked.size(), 40u);  // every row crossed
    for (auto [x, y] : marked) {
        long double d =
            std::hypot(static_cast<long double>(x - cx), static_cast<long double>(y - cy));
        // Being within one pixel of the radius rules out a filled disc as well as a misplaced
        // outline.
        EXPECT_NEAR(static_cast<double>(d - r), 0.0, 1.0) << x << "," << y;
    }
    for (int y = 0; y < 40; y++) EXPECT_NE(g.row_extent(y).first, -1) << y;
}

using GfxFrontLineShown = GraphicsTest;

// Diagonal lines XORed onto the visible surface after the cut to the display clip window: the
// pixels (k, k) for k in first..last and nothing else.
TEST_F(GfxFrontLineShown, CutToTheDisplayClipWindow) {
    // The last case misses the window; its first is above its last, an empty range, so any drawn
    // pixel counts as wrong.
    const struct {
        int32_t x1, y1, x2, y2;
        int32_t clip_x1;
        int first, last;
    } cases[] = {
        {10, 10, 20, 20, 0, 10, 20},
        {-50, -50, 700, 700, 0, 0, 479},
        {700, 700, -50, -50, 30, 30, 479},
        // Ends at the far corners of the coordinate range: the cut's products need more than
        // 64 bits.
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 100, 100, 479},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 100, 100, 479},
        {-50, 600, -10, 700, 0, 1, 0},
    };
    ASSERT_EQ(video_select_mode(1), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        uint8_t* s = display_front_surface();
        // The surface keeps its pixels between cases. On zeros one XOR leaves 0xb9 itself, while a
        // pixel drawn twice returns to 0 and counts as missing.
        std::fill(s, s + size_t(display_surface_pitch()) * display_height, uint8_t(0));
        display_clip_x1 = c.clip_x1;
        gfx_front_line_clipped(c.x1, c.y1, c.x2, c.y2);
        // Mismatches are counted so that a bad case reports once, not once for each pixel.
        int wrong = 0, drawn = 0;
        for (int y = 0; y < display_height; y++) {
            for (int x = 0; x < display_width; x++) {
                bool want = x == y && x >= c.first && x <= c.last;
                bool got = s[y * display_surface_pitch() + x] == 0xb9;
                drawn += got;
                wrong += want != got;
            }
        }
        EXPECT_EQ(wrong, 0) << drawn << " drawn";
    }
}

/*
 * Checks the library's drawing surfaces: records taken from a fixed pool, selected as the drawing
 * target, cleared and destroyed. Selecting copies a record into the global scr, whose rows, pitch
 * and half sizes the tests read back, and opens the clip to the whole surface. A clip meant to
 * last is therefore set after the selection. Refused operations are recognised by their fatal
 * message.
 */
#include "library/graphics/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/display.h"
#include "support/expect_fatal.h"

namespace {

// The selection and scr outlive a test, so the reset runs on both sides: no test inherits a target
// or leaves one behind.
struct ScreenTest : ::testing::Test {
    void SetUp() override { screen_reset_for_tests(); }
    void TearDown() override { screen_reset_for_tests(); }
};

}  // namespace

TEST_F(ScreenTest, StateBeforeTheFirstSelection) {
    int32_t clip[4];
    screen_get_clip(clip);
    EXPECT_EQ(screen_current(), nullptr);
    EXPECT_EQ(scr.width, 320);
    EXPECT_EQ(scr.pitch, 320);
    // Clip edges are inclusive: 320 columns end at 319, and 240 rows end at 239.
    EXPECT_EQ(clip[2], 319);
    EXPECT_EQ(clip[3], 239);
    EXPECT_EQ(scr.half_height, 120);
}

TEST_F(ScreenTest, SelectCopiesTheRecordAndResetsTheClip) {
    std::vector<uint8_t> buf(7 * 12);
    // Nine pixels plus three bytes of padding give a pitch of 12, so row y starts at buf + 12 * y.
    screen* s = screen_create_on(9, 7, 3, buf.data());
    // Set before the selection on purpose: if selecting kept the old clip, the checks below would
    // read 2 and 4.
    screen_set_clip(2, 2, 4, 4);
    screen_select(s);
    int32_t clip[4];
    screen_get_clip(clip);
    EXPECT_EQ(clip[0], 0);
    EXPECT_EQ(clip[1], 0);
    EXPECT_EQ(clip[2], 8);
    EXPECT_EQ(clip[3], 6);
    EXPECT_EQ(scr.pitch, 12);
    EXPECT_EQ(scr.half_width, 4);
    EXPECT_EQ(scr.half_height, 3);
    EXPECT_EQ(scr.display_sized, 0);
    for (int y = 0; y < 7; y++) EXPECT_EQ(scr.rows[y], buf.data() + y * 12) << y;
    screen_destroy(s);
}

TEST_F(ScreenTest, DisplaySizedBitIsFixedAtCreation) {
    // These globals belong to the display, so the test puts them back itself.
    int saved_w = display_width, saved_h = display_height;
    display_width = 640;
    display_height = 480;
    screen* big = screen_create(640, 480);
    display_width = 320;
    display_height = 200;
    // Same size as big, but the display is now 320 x 200, so the bit stays clear. The bit of big
    // must survive that change.
    screen* later = screen_create(640, 480);
    EXPECT_TRUE(big->flags & SCREEN_DISPLAY_SIZED);
    EXPECT_FALSE(later->flags & SCREEN_DISPLAY_SIZED);
    screen_select(big);
    EXPECT_EQ(scr.display_sized, 1);
    screen_destroy(big);
    screen_destroy(later);
    display_width = saved_w;
    display_height = saved_h;
}

TEST_F(ScreenTest, DestroyingTheCurrentScreenLeavesNoTarget) {
    screen* s = screen_create(16, 8);
    screen_select(s);
    screen_destroy(s);
    EXPECT_EQ(screen_current(), nullptr);
    EXPECT_EQ(scr.rows[0], nullptr);
}

TEST_F(ScreenTest, PoolHoldsAHundredAndReusesFreedRecords) {
    std::vector<screen*> all;
    for (int i = 0; i < SCREEN_POOL_SIZE; i++) all.push_back(screen_create(2, 2));
    EXPECT_FATAL(screen_create(2, 2), "Not Enough Screens");
    screen* freed = all[37];
    screen_destroy(freed);
    // Record 37 is the only free one, so the pool must hand back that very pointer. This also
    // makes all[37] valid again for the loop below, since destroying a record twice is fatal.
    EXPECT_EQ(screen_create(2, 2), freed);
    for (screen* s : all) screen_destroy(s);
}

TEST_F(ScreenTest, FatalErrors) {
    screen stranger{};
    EXPECT_FATAL(screen_destroy(&stranger), "Too many Screens");
    std::vector<uint8_t> buf(601);
    screen* tall = screen_create_on(1, 601, 0, buf.data());
    // Creating a screen of 601 rows is accepted; the height is refused only on selection.
    EXPECT_FATAL(screen_select(tall), "Screen too big");
    EXPECT_EQ(screen_current(), nullptr);
    screen* twice = screen_create(1, 1);
    screen_destroy(twice);
    EXPECT_FATAL(screen_destroy(twice), "Too many Screens");
}

TEST_F(ScreenTest, ClearIgnoresTheClipAndKeepsThePadding) {
    // Pattern bytes p0..p3 from the top-left pixel: p[(x + y) mod 4] on screens of 8 or more
    // columns, p[(y + x mod 2) mod 4] on narrower ones, so a dither a, b, a, b is a checkerboard.
    struct row {
        const char* what;
        int width;
        uint32_t pattern;
        uint8_t (*want)(int x, int y);
    } rows[] = {
        {"one colour", 9, 0x07070707u, [](int, int) -> uint8_t { return 7; }},
        {"four colours, wide", 10, 0x04030201u,
         [](int x, int y) -> uint8_t { return static_cast<uint8_t>(1 + ((x + y) & 3)); }},
        {"four colours, narrow", 5, 0x04030201u,
         [](int x, int y) -> uint8_t { return static_cast<uint8_t>(1 + ((y + (x & 1)) & 3)); }},
        {"a dither, wide", 12, 0x02010201u,
         [](int x, int y) -> uint8_t { return static_cast<uint8_t>(1 + ((x + y) & 1)); }},
        {"a dither, narrow", 3, 0x02010201u,
         [](int x, int y) -> uint8_t { return static_cast<uint8_t>(1 + ((x + y) & 1)); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        int pitch = r.width + 1;
        // The fill value 0xee occurs in none of the patterns, so a byte that was not written stays
        // recognisable.
        std::vector<uint8_t> buf(static_cast<size_t>(4) * pitch, 0xee);
        screen* s = screen_create_on(r.width, 4, 1, buf.data());
        screen_select(s);
        screen_set_clip(1, 1, 2, 2);
        screen_clear(r.pattern);
        for (int y = 0; y < 4; y++) {
            for (int x = 0; x < r.width; x++)
                EXPECT_EQ(buf[y * pitch + x], r.want(x, y)) << x << "," << y;
            EXPECT_EQ(buf[y * pitch + r.width], 0xee);
        }
        screen_destroy(s);
    }
}

TEST_F(ScreenTest, AScreenWithoutPixelsHasNoRows) {
    screen* s = screen_create_on(8, 4, 0, nullptr);
    screen_select(s);
    // Rows must be null themselves, not offsets from a null base: row 3 would otherwise be address
    // 24.
    EXPECT_EQ(scr.rows[0], nullptr);
    EXPECT_EQ(scr.rows[3], nullptr);
    screen_clear(0x01010101u);  // nothing to fill
    screen_destroy(s);
}

TEST_F(ScreenTest, OriginGoesToRecordAndState) {
    screen* s = screen_create(4, 4);
    screen_select(s);
    screen_set_origin(-160, 100);
    EXPECT_EQ(s->origin_x, -160);
    EXPECT_EQ(scr.origin_y, 100);
    screen_destroy(s);
}

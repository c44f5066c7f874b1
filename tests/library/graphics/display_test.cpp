/*
 * Drives the display from mode selection to the visible frame on a headless platform. A test
 * selects a mode, fills the current screen, copies it with screen_to_video and presents it with
 * video_present, or does both through screen_show, then reads the result with shown() and frame().
 * Modes 0 and 3 have two surfaces and show a copy only at the flip; modes 1 and 2 have one, where
 * the copy itself is visible. Palette changes and front lines reach the visible picture by their
 * own paths. The mode, the current screen, the palette and the dash pattern are shared state, so
 * the order of these calls matters.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/frame_clock.h"
#include "library/graphics/gfx.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/window.h"
#include "support/expect_fatal.h"
#include "support/graphics_fixture.h"

namespace {

using DisplayTest = GraphicsTest;

int sleeps = 0;
// Takes the place of the retry sleep, so a lost display is tested without waiting; it checks that
// each pause asked for is one second.
void count_sleep(int32_t ms) {
    EXPECT_EQ(ms, 1000);
    sleeps++;
}

// A screen of the display's size filled with one colour, current.
screen* full_screen(uint8_t colour) {
    // The caller owns the screen and destroys it. It is selected before the clear because
    // screen_clear works on the current screen.
    screen* s = screen_create(display_width, display_height);
    screen_select(s);
    // The multiplication repeats the colour in all four bytes of the word: 7 becomes 0x07070707.
    screen_clear(colour * 0x01010101u);
    return s;
}

}  // namespace

TEST_F(DisplayTest, ModeTable) {
    // Modes 0 and 3 answer a missing size with 0 and no fatal error, while modes 1 and 2 end in
    // one. Only the size the mode itself needs counts: mode 1 succeeds with 800 x 600 missing.
    struct row {
        int mode;
        int missing_w, missing_h;  // 0: every size present
        int result;
        const char* fatal;
        int width, height, double_buffered;
    } rows[] = {
        {0, 0, 0, 1, "", 320, 240, 1},
        {1, 0, 0, 1, "", 640, 480, 0},
        {2, 0, 0, 1, "", 800, 600, 0},
        {3, 0, 0, 1, "", 320, 200, 1},
        {0, 320, 240, 0, "", 320, 240, 0},
        {3, 320, 200, 0, "", 320, 240, 0},
        {1, 640, 480, 0, "Video mode not supported", 320, 240, 0},
        {2, 800, 600, 0, "Video mode not supported", 320, 240, 0},
        {1, 800, 600, 1, "", 640, 480, 0},
        {4, 0, 0, 0, "Video mode unknown", 320, 240, 0},
        {-1, 0, 0, 0, "Video mode unknown", 320, 240, 0},
    };
    for (const row& r : rows) {
        // Each row starts from a fresh fixture, so the 320 x 240 expected after a failure cannot
        // be left over from the row before, and a size marked missing does not carry on.
        TearDown();
        SetUp();
        if (r.missing_w) platform::headless_set_mode_present(r.missing_w, r.missing_h, false);
        // The result is compared only in rows without a fatal error; in the others the text alone
        // decides.
        int result = -1;
        std::string text = fatal_text_of([&] { result = video_set_mode(r.mode); });
        SCOPED_TRACE(r.mode);
        if (*r.fatal) {
            EXPECT_NE(text.find(r.fatal), std::string::npos) << text;
            EXPECT_NE(text.find("library\\graphics\\ddraw"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
            EXPECT_EQ(result, r.result);
        }
        EXPECT_EQ(display_width, r.width);
        EXPECT_EQ(display_height, r.height);
        EXPECT_EQ(video_double_buffered, r.double_buffered);
    }
}

TEST_F(DisplayTest, NoDeviceNoMode) {
    // Without a device both calls report failure through their result, with no frame buffer
    // pointer left behind.
    display_release();
    EXPECT_EQ(video_set_mode(1), 0);
    EXPECT_EQ(video_select_mode(1), 0);
    EXPECT_EQ(video_direct_pointer, 0);
}

TEST_F(DisplayTest, PresentingShowsThePixelsThroughThePalette) {
    struct row {
        int mode, width, height;
        bool frame_on_copy;  // single-buffered: the copy is visible at once
    } rows[] = {
        {0, 320, 240, false}, {1, 640, 480, true}, {2, 800, 600, true}, {3, 320, 200, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        ASSERT_EQ(video_select_mode(r.mode), 1);
        // Two colours for entries 7 and 8. Entry 7 starts at byte 21 of the palette, where the six
        // bytes are compared below.
        const uint8_t rgb[6] = {10, 20, 30, 200, 100, 50};
        pal_set_colours(rgb, 7, 2, 1);
        screen* s = full_screen(7);
        // Column 5 of row 3 tells rows from columns, and the last pixel shows that the copy
        // reaches the far corner.
        s->pixels[3 * r.width + 5] = 8;
        s->pixels[(r.height - 1) * r.width + r.width - 1] = 8;
        int before = presented();
        screen_to_video();
        EXPECT_EQ(presented() - before, r.frame_on_copy ? 1 : 0);
        video_present();
        EXPECT_EQ(presented() - before, 1) << "a flip shows the frame, a single buffer already did";
        ASSERT_EQ(frame().width, r.width);
        ASSERT_EQ(frame().height, r.height);
        EXPECT_EQ(shown(0, 0), 7);
        EXPECT_EQ(shown(5, 3), 8);
        EXPECT_EQ(shown(r.width - 1, r.height - 1), 8);
        EXPECT_EQ(0, memcmp(frame().palette + 7 * 3, rgb, 6));
        // Each pass presents one frame and the rows run through modes 0 to 3 in order, so the
        // counter is one ahead of the mode. It wraps at 4: after mode 3 it is back at 0.
        EXPECT_EQ(frame_clock_counter, (r.mode + 1) & 3);
        screen_destroy(s);
    }
}

// The flip is the window thread's work only where there are two surfaces: with one, the copy
// showed the frame and the present hands nothing over.
TEST_F(DisplayTest, APresentHandsTheFlipOverOnlyWithTwoSurfaces) {
    // Static, so the handler below can count without capturing anything.
    static int flips = 0;
    window_register_request(WM_PRESENT, [](const wm_request& r) {
        flips++;
        display_present(r.value != 0);  // as the display's own handler does
    });
    const struct {
        int mode;
        int flips;
    } rows[] = {{0, 2}, {1, 0}, {2, 0}, {3, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        ASSERT_EQ(video_select_mode(r.mode), 1);
        screen* s = full_screen(6);
        flips = 0;
        int before = presented();
        uint32_t clock = frame_clock_counter;
        screen_show();
        // A change between the two shows proves that the second frame carries new pixels in the
        // modes without a flip too.
        s->pixels[0] = 9;
        screen_show();
        EXPECT_EQ(flips, r.flips);
        EXPECT_EQ(presented() - before, 2);
        EXPECT_EQ(shown(0, 0), 9);
        // The frame clock moves on once per show, whether or not a flip was handed over.
        EXPECT_EQ(frame_clock_counter, (clock + 2) & 3);
        screen_destroy(s);
    }
}

TEST_F(DisplayTest, APaletteChangeAloneRepresents) {
    ASSERT_EQ(video_select_mode(1), 1);
    screen* s = full_screen(3);
    screen_show();
    int before = presented();
    const uint8_t red[3] = {255, 0, 0};
    // With a last argument of 1 the colours apply at once. One surface is already visible, so it
    // is shown again without a new copy of the pixels.
    pal_set_colours(red, 3, 1, 1);
    EXPECT_EQ(presented(), before + 1);
    EXPECT_EQ(shown(10, 10), 3);
    EXPECT_EQ(frame().palette[9], 255);
    screen_destroy(s);
}

TEST_F(DisplayTest, InAFlippedModeThePaletteTravelsWithTheFlip) {
    ASSERT_EQ(video_select_mode(0), 1);
    screen* s = full_screen(4);
    screen_show();
    screen_clear(5 * 0x01010101u);
    // With two surfaces this fills the hidden one; colour 5 is not visible until the present.
    screen_to_video();
    const uint8_t green[3] = {0, 255, 0};
    pal_set_colours(green, 5, 1, 0);  // applied by the present
    int before = presented();
    video_present();
    EXPECT_EQ(presented(), before + 1) << "one frame: new pixels with the new palette";
    EXPECT_EQ(shown(0, 0), 5);
    EXPECT_EQ(frame().palette[5 * 3 + 1], 255);
    screen_destroy(s);
}

TEST_F(DisplayTest, ScreensAtAnOrigin) {
    // A display pixel is the screen pixel plus the origin. At x -160, screen column 160 lands on
    // display column 0 and column 799 on 639; at y -100, screen row 199 lands on display row 99
    // and row 100 stays blank.
    struct row {
        const char* what;
        int mode, width, height, origin_x, origin_y;
        int display_row, display_col;  // a display pixel the copy fills
        int screen_row, screen_col;    // from this screen pixel
        int untouched_row;             // a display row the copy leaves alone (-1: none)
    } rows[] = {
        {"800 wide at x -160 on 640", 1, 800, 480, -160, 0, 0, 0, 0, 160, -1},
        {"800 wide at x -160, last column", 1, 800, 480, -160, 0, 479, 639, 479, 799, -1},
        {"200 rows at y -100 on 240", 0, 320, 200, 0, -100, 99, 7, 199, 7, 100},
        {"200 rows at y -100, first row", 0, 320, 200, 0, -100, 0, 0, 100, 0, 239},
        {"an 800 x 40 band at y 100", 2, 800, 40, 0, 100, 139, 799, 39, 799, 140},
        {"an 800 x 40 band, first row", 2, 800, 40, 0, 100, 100, 0, 0, 0, 99},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(video_select_mode(r.mode), 1);
        std::vector<uint8_t> px(static_cast<size_t>(r.width) * r.height);
        // The values run from 1 to 251, so a copied pixel differs from the blank 0. 251 does not
        // divide the row widths, so a copy that is one row off shows a different value.
        for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint8_t>(1 + i % 251);
        // The screen draws on the memory of px, which has to live until screen_destroy.
        screen* s = screen_create_on(r.width, r.height, 0, px.data());
        screen_select(s);
        screen_set_origin(r.origin_x, r.origin_y);
        screen_show();
        EXPECT_EQ(shown(r.display_col, r.display_row),
                  px[static_cast<size_t>(r.screen_row) * r.width + r.screen_col]);
        if (r.untouched_row >= 0) {
            EXPECT_EQ(shown(0, r.untouched_row), 0);
        }
        screen_destroy(s);
    }
}

TEST_F(DisplayTest, ACopyStaysInsideTheScreenAndTheLiveDisplay) {
    // A narrow screen: only its own columns are copied (no read past its rows).
    ASSERT_EQ(video_select_mode(1), 1);
    std::vector<uint8_t> narrow(100 * 10, 9);
    screen* s = screen_create_on(100, 10, 0, narrow.data());
    screen_select(s);
    screen_show();
    // (99, 9) is the last pixel of the screen; the next column and the next row must stay blank.
    EXPECT_EQ(shown(99, 9), 9);
    EXPECT_EQ(shown(100, 9), 0);
    EXPECT_EQ(shown(0, 10), 0);
    screen_destroy(s);

    // A display-sized screen from 800 x 600, copied after the change to 640 x 480.
    ASSERT_EQ(video_select_mode(2), 1);
    screen* big = full_screen(6);
    ASSERT_TRUE(big->flags & SCREEN_DISPLAY_SIZED);
    ASSERT_EQ(video_select_mode(1), 1);
    // The screen keeps its 800 x 600 pixels after the mode change, and the copy takes only the
    // part that the live 640 x 480 can hold.
    screen_select(big);
    screen_show();
    EXPECT_EQ(frame().width, 640);
    EXPECT_EQ(shown(639, 479), 6);
    screen_destroy(big);
}

TEST_F(DisplayTest, ALostDisplayIsRetriedEverySecond) {
    ASSERT_EQ(video_select_mode(1), 1);
    screen* s = full_screen(2);
    sleeps = 0;
    video_set_retry_sleep(count_sleep);
    // Three failed attempts, each followed by one sleep; the fourth gets the frame through.
    display_inject_lost(3);
    int before = presented();
    screen_to_video();
    EXPECT_EQ(sleeps, 3);
    EXPECT_EQ(presented(), before + 1) << "the frame is not dropped";
    screen_destroy(s);
}

TEST_F(DisplayTest, FrontLinesXorTheVisibleSurface) {
    ASSERT_EQ(video_select_mode(1), 1);
    screen* s = full_screen(0x10);
    screen_show();
    // The line goes straight to the visible surface, with no copy or present after it. Both ends
    // belong to it: columns 2 to 6 change, column 7 does not.
    video_front_line(2, 5, 6, 5);
    for (int x = 2; x <= 6; x++) EXPECT_EQ(shown(x, 5), 0x10 ^ 0xb9) << x;
    EXPECT_EQ(shown(7, 5), 0x10);
    video_front_line(2, 5, 6, 5);  // twice restores
    EXPECT_EQ(shown(4, 5), 0x10);

    // One bit per pixel, highest bit first: 0xaaaaaaaa draws columns 0, 2 and 4.
    gfx_dash_pattern = 0xaaaaaaaau;
    video_front_line_dashed(0, 8, 5, 8);
    const bool drawn[6] = {true, false, true, false, true, false};
    for (int x = 0; x < 6; x++) EXPECT_EQ(shown(x, 8), drawn[x] ? (0x10 ^ 0xb9) : 0x10) << x;
    gfx_dash_pattern = GFX_DASH_DEFAULT;

    // Outside the display clip window nothing changes, even off the display.
    display_clip_x2 = 3;
    video_front_line(0, 9, 700, 9);
    // The clip edge is inclusive, so column 3 is still drawn and column 4 is not.
    EXPECT_EQ(shown(3, 9), 0x10 ^ 0xb9);
    EXPECT_EQ(shown(4, 9), 0x10);
    screen_destroy(s);
}

TEST_F(DisplayTest, PaletteRequests) {
    ASSERT_EQ(video_select_mode(1), 1);
    const uint8_t six[6] = {63, 0, 1, 2, 3, 4};
    // Six-bit values are multiplied by 4, so 63 becomes 252. Of the five entries asked for only
    // 254 and 255 exist, and the source holds just those two: reading on for the dropped ones
    // would leave the array.
    pal_set_hardware_6bit(six, 254, 5);  // entries past 255 are dropped
    uint8_t back[9] = {};
    pal_get_colours(back, 253, 3);
    const uint8_t want[9] = {0, 0, 0, 252, 0, 4, 8, 12, 16};
    EXPECT_EQ(0, memcmp(back, want, 9));

    // Two runs: 1 entry at 5, 3 entries from 254 of which 2 fit.
    const uint8_t list[] = {2, 5, 1, 1, 2, 3, 254, 3, 10, 10, 10, 20, 20, 20, 30, 30, 30, 0xEE};
    // The result points behind the last run, here at the 0xEE. The bytes of the entry that did not
    // fit must be stepped over as well, or a caller reading on from there would start inside a
    // run.
    EXPECT_EQ(pal_set_hardware_runs(list), list + sizeof list - 1);
    uint8_t got[3];
    pal_get_colours(got, 5, 1);
    EXPECT_EQ(got[2], 12);
    pal_get_colours(got, 255, 1);
    EXPECT_EQ(got[0], 80);
}

TEST_F(DisplayTest, PaletteWritesWaitForTheVerticalBlankWhenAsked) {
    ASSERT_EQ(video_select_mode(1), 1);
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    const uint8_t runs[] = {1, 9, 2, 1, 2, 3, 4, 5, 6};
    // The lambdas give the three writers one signature, so each is tested with the flag clear and
    // set.
    struct row {
        const char* what;
        void (*write)(const uint8_t* rgb, const uint8_t* runs);
    } rows[] = {
        {"8-bit", [](const uint8_t* c, const uint8_t*) { pal_set_hardware(c, 3, 2); }},
        {"6-bit", [](const uint8_t* c, const uint8_t*) { pal_set_hardware_6bit(c, 3, 2); }},
        {"run list", [](const uint8_t*, const uint8_t* l) { pal_set_hardware_runs(l); }},
    };
    for (const row& r : rows) {
        for (int flag : {0, 1}) {
            SCOPED_TRACE(std::string(r.what) + (flag ? ", flag set" : ", flag clear"));
            video_vblank_palette = flag;
            int before = platform::headless_vblank_waits();
            r.write(rgb, runs);
            // One wait for each write with the flag set, none without; the two-entry run list does
            // not wait per entry.
            EXPECT_EQ(platform::headless_vblank_waits() - before, flag);
        }
    }
    video_vblank_palette = 0;
}

TEST_F(DisplayTest, AFrontLineCoversThePixelsOfADrawnLine) {
    ASSERT_EQ(video_select_mode(1), 1);
    // Shallow, steep, level, reversed and single-point lines. The coordinates stay below 50, so
    // the 50 x 50 block compared below holds each line whole.
    struct row {
        int x1, y1, x2, y2;
    } rows[] = {
        {0, 0, 2, 1}, {10, 10, 3, 7}, {5, 0, 6, 9},  {20, 20, 0, 25},
        {7, 7, 7, 7}, {0, 30, 30, 0}, {40, 3, 1, 4}, {2, 2, 9, 30},
    };
    std::vector<uint8_t> drawn(static_cast<size_t>(display_width) * display_height);
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.x1 << "," << r.y1 << " to " << r.x2 << "," << r.y2);
        // On a display of zeros, XOR with 0xb9 leaves exactly 0xb9, which can be compared with the
        // plain line drawn in that colour. Showing a blank screen also wipes the line of the row
        // before.
        screen* blank = full_screen(0);
        screen_show();
        video_front_line(r.x1, r.y1, r.x2, r.y2);
        std::fill(drawn.begin(), drawn.end(), 0);
        screen* target = screen_create_on(display_width, display_height, 0, drawn.data());
        screen_select(target);
        gfx_line(0xb9, r.x1, r.y1, r.x2, r.y2);
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 50; x++)
                ASSERT_EQ(shown(x, y), drawn[static_cast<size_t>(y) * display_width + x])
                    << x << "," << y;
        screen_destroy(target);
        screen_destroy(blank);
    }
}

TEST_F(DisplayTest, DashedFrontLinesShareTheDashPatternOfTheLines) {
    ASSERT_EQ(video_select_mode(1), 1);
    screen* s = full_screen(0);
    screen_show();
    gfx_dash_pattern = 0xc0000000u;
    video_front_line_dashed(0, 2, 3, 2);
    const bool drawn[4] = {true, true, false, false};
    for (int x = 0; x < 4; x++) EXPECT_EQ(shown(x, 2), drawn[x] ? 0xb9 : 0) << x;
    // The pattern turns left by one bit per pixel, so after four pixels the top 1100 sits in the
    // lowest four bits. The next dashed line goes on from there.
    EXPECT_EQ(gfx_dash_pattern, 0x0000000cu) << "the rotated word is stored back";
    gfx_dash_pattern = GFX_DASH_DEFAULT;
    screen_destroy(s);
}

// A display-sized screen reaches the display row for row, whether its rows lie back to back
// (a screen of the mode's size) or farther apart (one from 800 x 600 after the change to 640 x 480).
TEST_F(DisplayTest, EveryRowOfADisplaySizedScreenReachesItsOwnRow) {
    for (int made_in : {1, 2}) {
        SCOPED_TRACE(made_in);
        ASSERT_EQ(video_select_mode(made_in), 1);
        screen* s = full_screen(0);
        // Pixels are addressed by the distance between rows, width plus extra, since rows need not
        // lie back to back.
        const int32_t pitch = s->width + s->extra;
        for (int32_t y = 0; y < s->height; y++)
            for (int32_t x = 0; x < s->width; x++)
                s->pixels[y * pitch + x] = static_cast<uint8_t>(1 + (y * 7 + x / 64) % 250);
        // For the screen made in mode 2 this is the change of size; for the other the mode stays
        // the same.
        ASSERT_EQ(video_select_mode(1), 1);
        screen_select(s);
        screen_show();
        // First, middle and last rows. Neighbouring rows differ by 7 in value, and columns 63 and
        // 64 lie on either side of a step, so a shift of one row or column shows.
        for (int y : {0, 1, 2, 239, 478, 479})
            for (int x : {0, 63, 64, 639})
                EXPECT_EQ(shown(x, y), 1 + (y * 7 + x / 64) % 250) << x << "," << y;
        screen_destroy(s);
    }
}

// A screen made to fill the display is shown whole in every mode, each display pixel the screen
// pixel under it; made in one mode and shown in another, as the flight's screen is.
TEST_F(DisplayTest, AScreenThatFillsTheDisplayIsShownWholeInEveryMode) {
    ASSERT_EQ(video_select_mode(1), 1);
    screen* s = full_screen(0);
    // The flag makes the copy scale the screen to the display instead of cutting it to size.
    s->flags |= SCREEN_FILLS_DISPLAY;
    for (int32_t y = 0; y < 480; y++)
        for (int32_t x = 0; x < 640; x++)
            s->pixels[y * 640 + x] = static_cast<uint8_t>(1 + (y * 3 + x * 5) % 251);
    auto under = [](int32_t x, int32_t y) { return 1 + (y * 3 + x * 5) % 251; };
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(video_select_mode(mode), 1);
        screen_select(s);
        screen_show();
        int32_t w = display_width, h = display_height;
        ASSERT_EQ(frame().width, w);
        int wrong = 0;
        // Each display pixel takes the screen pixel at the same fraction, rounded down. At 320
        // wide, x 10 shows column 20; at 800 wide, x 799 shows column 639. Misses are counted, so
        // a wrong scale gives one message per mode and not one per pixel.
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                if (shown(x, y) != under(x * 640 / w, y * 480 / h)) wrong++;
        EXPECT_EQ(wrong, 0);
    }
    screen_destroy(s);
}

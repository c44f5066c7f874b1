#include "library/graphics/mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"
#include "library/system/event.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/temp_dir.h"

namespace {

// The pointer drawing, faked: what is on the display and how often it was drawn.
struct fake_display {
    int shown = 0;
    int draws = 0;
    int restores = 0;
} display;

void fake_save(int) {}
void fake_restore(int) {
    display.shown = 0;
    display.restores++;
}
void fake_draw(int) {
    display.shown = 1;
    display.draws++;
}
const mouse_draw_ops fake_ops = {fake_save, fake_restore, fake_draw};

struct MouseTest : ::testing::Test {
    uint8_t pixels[4] = {0, 0xFD, 0xFE, 0};
    pointer_image image{2, 2, 0, 0, nullptr, pixels};

    void SetUp() override {
        display = {};
        mouse_set_draw_ops(&fake_ops);
        mouse_pointer = &image;
        while (mouse_on_count > 0) mouse_hide();
        while (mouse_on_count < 0) mouse_show();
        display = {};
        mouse_set_limits();
        drain();
    }
    void TearDown() override {
        while (mouse_on_count > 0) mouse_hide();
        mouse_pointer = nullptr;
        mouse_set_limits();
        mouse_set_draw_ops(nullptr);
        scr.pointer_hold = 0;
        drain();
    }
    static void drain() {
        event ev;
        while (event_get(&ev)) {
        }
    }
    static uint32_t at(int x, int y) { return static_cast<uint32_t>(x | (y << 16)); }
    // The next event, which the caller expects to be of the given type.
    static event next(int32_t type) {
        event ev{};
        EXPECT_TRUE(event_get(&ev));
        EXPECT_EQ(ev.type, type);
        return ev;
    }
};

}  // namespace

TEST_F(MouseTest, ShowCountDecidesWhetherThePointerIsDrawn) {
    struct step {
        const char* op;
        int count;
        int shown;
    } steps[] = {
        {"show", 1, 1},  {"show", 2, 1}, {"hide", 1, 1}, {"hide", 0, 0},
        {"hide", -1, 0}, {"show", 0, 0}, {"show", 1, 1},
    };
    for (const step& s : steps) {
        if (std::string(s.op) == "show")
            mouse_show();
        else
            mouse_hide();
        EXPECT_EQ(mouse_on_count, s.count) << s.op;
        EXPECT_EQ(display.shown, s.shown) << s.op << " to " << s.count;
    }
}

TEST_F(MouseTest, WhileDrawingIsHeldOnlyTheCountChanges) {
    scr.pointer_hold = 1;
    mouse_show();
    mouse_show();
    mouse_hide();
    EXPECT_EQ(mouse_on_count, 1);
    EXPECT_EQ(display.draws, 0);
    mouse_move_message(0, at(40, 50));
    mouse_pointer_update();
    EXPECT_EQ(display.draws, 0);

    // The next update after the hold draws as the count then says, at the newest position.
    scr.pointer_hold = 0;
    mouse_pointer_update();
    EXPECT_EQ(display.shown, 1);
    EXPECT_EQ(mouse_drawn_x, 40);
    EXPECT_EQ(mouse_drawn_y, 50);
}

TEST_F(MouseTest, SelectingAPointerRedrawsOnlyWhenShown) {
    uint8_t other_pixels[1] = {0xFD};
    pointer_image other{1, 1, 0, 0, nullptr, other_pixels};
    mouse_set_pointer(&other);
    EXPECT_EQ(mouse_get_pointer(), &other);
    EXPECT_EQ(display.draws, 0);

    mouse_show();
    int draws = display.draws;
    mouse_set_pointer(&other);  // already current: nothing
    EXPECT_EQ(display.draws, draws);
    mouse_set_pointer(&image);
    EXPECT_EQ(display.draws, draws + 1);
    EXPECT_EQ(display.restores, 1);
    EXPECT_EQ(display.shown, 1);
}

TEST_F(MouseTest, UpdateMovesTheDrawnPointerOncePerMove) {
    mouse_show();
    int draws = display.draws;
    mouse_move_message(0, at(10, 20));
    mouse_move_message(0, at(11, 22));
    mouse_pointer_update();
    EXPECT_EQ(mouse_drawn_x, 11);
    EXPECT_EQ(mouse_drawn_y, 22);
    EXPECT_EQ(display.draws, draws + 1);
    mouse_pointer_update();  // nothing new
    EXPECT_EQ(display.draws, draws + 1);
}

TEST_F(MouseTest, CuttingKeepsTwoColoursAndMakesTheRestTransparent) {
    // A 4 x 2 cell at x = 4 of an 8 x 2 picture: colours 0 and 1, then 5, 7 and a third one, 9.
    const uint8_t picture[16] = {
        3, 3, 3, 3, 0, 1, 5, 7,  //
        3, 3, 3, 3, 9, 7, 5, 0,  //
    };
    uint8_t palette[768] = {};
    for (int i = 0; i < 256; i++) {
        palette[i * 3] = static_cast<uint8_t>(i);
        palette[i * 3 + 1] = static_cast<uint8_t>(i * 2);
        palette[i * 3 + 2] = 200;
    }
    uint8_t cell[8];
    pointer_image im{4, 2, 1, 1, nullptr, cell};
    mouse_cut_image(&im, picture, 8, 2, palette, 4, 0);
    const uint8_t expected[8] = {0, 0, 0xFD, 0xFE, 0, 0xFE, 0xFD, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(cell[i], expected[i]) << i;
    ASSERT_NE(im.palette, nullptr);
    const uint8_t colours[6] = {5, 10, 200, 7, 14, 200};
    for (int i = 0; i < 6; i++) EXPECT_EQ(im.palette[i], colours[i]) << i;

    // A cell reaching past the picture's edge reads transparent there.
    mouse_cut_image(&im, picture, 8, 2, palette, 6, 1);
    const uint8_t edge[8] = {0xFD, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(cell[i], edge[i]) << i;
}

TEST_F(MouseTest, RelativeModeWithLimits) {
    mouse_set_limits();
    mouse_move_message(0, at(300, 300));
    next(EV_MOUSE_MOVE);

    mouse_set_limits_rect(100, 100, 200, 200);
    struct row {
        int x, y;              // where the mouse goes
        int event_x, event_y;  // what the events report
    } rows[] = {{310, 305, 100, 100},
                {320, 305, 110, 100},
                {300, 300, 100, 100},
                {600, 500, 200, 200},
                {590, 495, 190, 195}};
    for (const row& r : rows) {
        mouse_move_message(1, at(r.x, r.y));
        event ev = next(EV_MOUSE_MOVE);
        EXPECT_EQ(ev.a, 1);
        EXPECT_EQ(ev.b, r.event_x) << r.x << "," << r.y;
        EXPECT_EQ(ev.c, r.event_y) << r.x << "," << r.y;
        mouse_pointer_update();
        // The drawn pointer follows the absolute position.
        EXPECT_EQ(mouse_drawn_x, r.x);
        EXPECT_EQ(mouse_drawn_y, r.y);
    }

    // Clicks report the confined position and the buttons after the change.
    mouse_button_message(1, 1, 2, at(590, 495));
    event click = next(EV_MOUSE_CLICK);
    EXPECT_EQ(click.a, 2);
    EXPECT_EQ(click.b, 190);
    EXPECT_EQ(click.c, 195);

    // A position set in relative mode moves the event position by that much.
    mouse_set_position(5, 3);
    mouse_move_message(0, at(590, 495));
    event moved = next(EV_MOUSE_MOVE);
    EXPECT_EQ(moved.b, 195);
    EXPECT_EQ(moved.c, 198);

    mouse_set_limits();
    mouse_move_message(0, at(50, 60));
    event absolute = next(EV_MOUSE_MOVE);
    EXPECT_EQ(absolute.b, 50);
    EXPECT_EQ(absolute.c, 60);
}

TEST_F(MouseTest, LimitsEqualToTheDisplayAreAbsolute) {
    int32_t saved[4] = {display_clip_x1, display_clip_y1, display_clip_x2, display_clip_y2};
    display_clip_x1 = display_clip_y1 = 0;
    display_clip_x2 = 319;
    display_clip_y2 = 199;
    mouse_move_message(0, at(300, 150));
    next(EV_MOUSE_MOVE);
    mouse_set_limits_rect(0, 0, 319, 199);
    mouse_move_message(0, at(310, 160));
    event ev = next(EV_MOUSE_MOVE);
    EXPECT_EQ(ev.b, 310);
    EXPECT_EQ(ev.c, 160);
    display_clip_x1 = saved[0];
    display_clip_y1 = saved[1];
    display_clip_x2 = saved[2];
    display_clip_y2 = saved[3];
}

TEST_F(MouseTest, SetPositionInAbsoluteModeMovesTheCursor) {
    // The platform's cursor moves and reports the move as its own.
    mouse_set_position(123, 45);
    event ev = next(EV_MOUSE_MOVE);
    EXPECT_EQ(ev.b, 123);
    EXPECT_EQ(ev.c, 45);
    mouse_pointer_update();
    EXPECT_EQ(mouse_drawn_x, 123);
    EXPECT_EQ(mouse_drawn_y, 45);
}

TEST_F(MouseTest, SelectingLoadsThePointersColoursUnlessHeld) {
    uint8_t colours[6] = {1, 2, 3, 4, 5, 6};
    uint8_t other_pixels[1] = {0xFD};
    pointer_image other{1, 1, 0, 0, colours, other_pixels};
    memset(pal_master + 0xFD * 3, 0, 6);
    mouse_palette_hold = 1;
    mouse_set_pointer(&other);
    EXPECT_EQ(pal_master[0xFD * 3], 0);

    mouse_set_pointer(&image);
    mouse_palette_hold = 0;
    mouse_set_pointer(&other);
    EXPECT_EQ(memcmp(pal_master + 0xFD * 3, colours, 6), 0);
    // An image without colours of its own leaves the palette as it is.
    mouse_set_pointer(&image);
    EXPECT_EQ(memcmp(pal_master + 0xFD * 3, colours, 6), 0);
}

namespace {
// The hand's end comes from the trigonometry tables, computed once in a scratch folder.
struct WaitPointer : ::testing::Test {
    static void SetUpTestSuite() {
        temp_dir dir(true);
        trig_init();
    }
};
}  // namespace

TEST_F(WaitPointer, DiscRimAndAHandThatTurns) {
    struct row {
        uint32_t angle;
        int hand_x, hand_y;  // a pixel on the hand
        int disc_x, disc_y;  // a pixel of the disc off the hand
    } rows[] = {
        {0, 18, 15, 15, 18},            // pointing right
        {0x40000000u, 15, 18, 18, 15},  // a quarter turn on: down the screen
        {0x80000000u, 12, 15, 18, 15},
    };
    for (const row& r : rows) {
        std::vector<uint8_t> pixels(32 * 32, 0x55);
        screen* s = screen_create_on(32, 32, 0, pixels.data());
        screen_select(s);
        mouse_draw_wait_image(r.angle);
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 32 + x]; };
        EXPECT_EQ(at(0, 0), 0) << r.angle;    // cleared, transparent
        EXPECT_EQ(at(28, 28), 0) << r.angle;  // outside the rim
        EXPECT_EQ(at(23, 15), 0xFD) << r.angle;
        EXPECT_EQ(at(15, 7), 0xFD) << r.angle;
        EXPECT_EQ(at(r.hand_x, r.hand_y), 0xFD) << r.angle;
        EXPECT_EQ(at(r.disc_x, r.disc_y), 0xFE) << r.angle;
        screen_select(nullptr);
        screen_destroy(s);
    }
}

namespace {
// The library's own "Wait Pointer" thread on the virtual clock, the pointer drawing faked.
struct WaitPointerThread : ::testing::Test {
    temp_dir dir{true};  // no "uidata\mouse.lbm" here: the cells stay transparent
    void SetUp() override {
        thread_reset_for_tests();
        debug_reset_for_tests();
        debug_init();
        event_reset_for_tests();
        global_app_active = 1;
        timer_set_virtual(true, nullptr);
        timer_start();
        thread_system_init();
        display = {};
        mouse_set_draw_ops(&fake_ops);
        mouse_init();
    }
    void TearDown() override {
        while (mouse_on_count > 0) mouse_hide();
        scr.pointer_hold = 0;
        mouse_pointer = nullptr;
        mouse_set_draw_ops(nullptr);
        thread_reset_for_tests();
        timer_stop();
        timer_set_virtual(false, nullptr);
        debug_reset_for_tests();
        event_reset_for_tests();
    }
};
}  // namespace

TEST_F(WaitPointerThread, RedrawsEverySixtyMillisecondsOnlyWhileCurrent) {
    pointer_image* wait = mouse_images[MOUSE_WAIT];
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(mouse_get_pointer(), mouse_images[MOUSE_ARROW]);
    mouse_show();
    memset(wait->pixels, 0x55, 32 * 32);
    mouse_set_pointer(wait);
    EXPECT_EQ(memcmp(wait->palette, "\x56\x56\x56\xe0\xe0\xe0", 6), 0);

    struct phase {
        const char* name;
        bool wait_current;
        int hold;
        int min_draws, max_draws;  // display draws over 60 units (300 ms)
    } phases[] = {
        {"wait pointer shown", true, 0, 4, 6},
        {"drawing held", true, 1, 0, 0},
        {"arrow current", false, 0, 0, 0},
    };
    for (const phase& p : phases) {
        mouse_set_pointer(p.wait_current ? wait : mouse_images[MOUSE_ARROW]);
        scr.pointer_hold = p.hold;
        memset(wait->pixels, 0x55, 32 * 32);
        int draws = display.draws;
        thread_sleep(60);
        int made = display.draws - draws;
        EXPECT_GE(made, p.min_draws) << p.name;
        EXPECT_LE(made, p.max_draws) << p.name;
        // The picture turns whenever the wait pointer is current, held or not.
        uint8_t corner = wait->pixels[0], rim = wait->pixels[15 * 32 + 23];
        EXPECT_EQ(corner, p.wait_current ? 0 : 0x55) << p.name;
        EXPECT_EQ(rim, p.wait_current ? 0xFD : 0x55) << p.name;
    }
}

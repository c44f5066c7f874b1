/*
 * Drives the UI library's repaint chain by hand and checks each stage: a change adds rectangles to
 * the pending list, repaint() draws until that list is empty, and ui_present_pass() copies the
 * changed rows to the front surface. The stages share global state (the area list, the dirty box,
 * the palette), so the order of calls decides what a check sees. A test of one change therefore
 * repaints first, to get rid of the areas left by creating its objects. Screen changes,
 * screenshots and the pointer overlay are tested on the same display.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/memory.h"
#include "library/ui/ui.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"
#include "tests/library/ui/ui_fixture.h"

namespace {

// Both corners are inclusive, so {0, 0, 3, 3} holds 16 pixels. The defaulted == lets whole lists
// be compared.
struct rect {
    int32_t x1, y1, x2, y2;
    bool operator==(const rect&) const = default;
};

// Copies the linked list in list order, head first, so comparisons with it depend on order as well
// as content.
std::vector<rect> pending() {
    std::vector<rect> out;
    for (ui_area* a = ui_area_head; a; a = a->next) out.push_back({a->x1, a->y1, a->x2, a->y2});
    return out;
}

// As corners are inclusive, areas sharing a single edge column do overlap: 0..50 and 50..60 meet
// at 50, while 0..50 and 51..60 do not.
bool overlap(const rect& a, const rect& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Whether every pixel of r is covered by the list.
bool covered(const std::vector<rect>& rs, const rect& r) {
    // Tested pixel by pixel because several areas may cover r between them without any one
    // containing it.
    for (int32_t y = r.y1; y <= r.y2; y++)
        for (int32_t x = r.x1; x <= r.x2; x++) {
            bool in = false;
            for (const rect& a : rs) in |= x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2;
            if (!in) return false;
        }
    return true;
}

}  // namespace

using UiRepaint = UiTest;

TEST_F(UiRepaint, AChangeMarksExactlyItsVisibleRectangle) {
    ui_object* w = ui_object_create(UI_WINDOW, root, "W", {{A_RECT, {600, 100, 700, 150}}});
    ui_object* b = ui_object_create(UI_PUSH_BUTTON, w, "B", {{A_RECT, {10, 10, 60, 30}}});
    // Creating the two objects leaves areas pending; without this pass they would mix with the one
    // from ui_set_on.
    repaint();
    ASSERT_TRUE(pending().empty());
    ui_set_on(b, 1);
    // The button's rectangle is relative to its window: 600 + 10 = 610 to 600 + 60 = 660, and the
    // right edge is then cut to 639, the last column.
    EXPECT_EQ(pending(), (std::vector<rect>{{610, 110, 639, 130}})) << "cut to the display";
    repaint();
    ui_set_on(b, 1);
    EXPECT_TRUE(pending().empty()) << "an unchanged value marks nothing";
}

TEST_F(UiRepaint, PendingAreasNeverOverlap) {
    struct row {
        const char* name;
        std::vector<rect> before;
        rect added;
        int keep_whole;
        // The exact number of areas expected, or 0 where only overlap and coverage are checked.
        // The hole row gives 5: the old area plus four pieces around it.
        size_t count;
    } rows[] = {
        {"inside a pending area", {{0, 0, 100, 100}}, {10, 10, 20, 20}, 0, 1},
        {"apart", {{0, 0, 10, 10}}, {20, 20, 30, 30}, 0, 2},
        {"across two areas", {{0, 0, 50, 50}, {60, 0, 110, 50}}, {40, 20, 70, 80}, 0, 0},
        {"kept whole", {{0, 0, 50, 50}, {60, 0, 110, 50}}, {40, 20, 70, 80}, 1, 0},
        {"around a hole", {{40, 40, 60, 60}}, {0, 0, 100, 100}, 0, 5},
    };
    for (const row& r : rows) {
        // Each row must start from an empty list, or areas of the previous row would change how
        // the new one is cut.
        ui_repaint_free_all();
        for (const rect& b : r.before) ui_repaint_rect(b.x1, b.y1, b.x2, b.y2);
        ui_repaint_rect(r.added.x1, r.added.y1, r.added.x2, r.added.y2, r.keep_whole);
        std::vector<rect> now = pending();
        if (r.count) {
            EXPECT_EQ(now.size(), r.count) << r.name;
        }
        for (size_t i = 0; i < now.size(); i++)
            for (size_t j = i + 1; j < now.size(); j++)
                EXPECT_FALSE(overlap(now[i], now[j])) << r.name;
        std::vector<rect> all = r.before;
        all.push_back(r.added);
        for (const rect& b : all) EXPECT_TRUE(covered(now, b)) << r.name;
        if (r.keep_whole) {
            EXPECT_EQ(now.front(), r.added) << r.name << ": the new area comes first, uncut";
        }
        // The counter has to stay in step with the list through every cut and removal.
        EXPECT_EQ(ui_update_required, static_cast<int32_t>(now.size())) << r.name;
    }
}

TEST_F(UiRepaint, MoreThanSixtyFourPendingAreasCollapseIntoOneBox) {
    ui_repaint_free_all();
    // The areas are 4 pixels wide with 4-pixel gaps, so none can be merged or cut and each call
    // adds exactly one.
    for (int i = 0; i < 65; i++) ui_repaint_rect(i * 8, 0, i * 8 + 3, 3);
    EXPECT_EQ(pending().size(), 65u);
    // With 65 already pending, this one triggers the collapse. The box must enclose the old areas
    // and the new one: right edge 64 * 8 + 3 = 515, bottom 103.
    ui_repaint_rect(0, 100, 3, 103);
    EXPECT_EQ(pending(), (std::vector<rect>{{0, 0, 64 * 8 + 3, 103}}));
}

TEST_F(UiRepaint, TheDirtyBoxGrowsAndOnlyChangedRowsArePresented) {
    ui_object_create(UI_AREA, root, "Band",
                     {{A_RECT, {100, 200, 200, 220}}, {A_COLOURS, {0x11111111u}}});
    ui_redisplay_on();
    repaint();
    ui_present_pass();
    ui_present_pass();  // the previous box too: nothing pending afterwards
    uint8_t* front = display_front_surface();
    // Fills the visible image with a value that no object here uses, so any row still holding it
    // was not copied.
    memset(front, 0x77, static_cast<size_t>(640) * 480);
    ui_object* spot = ui_object_create(UI_AREA, root, "Spot",
                                       {{A_RECT, {300, 50, 310, 60}}, {A_COLOURS, {0x22222222u}}});
    ui_object* low = ui_object_create(UI_AREA, root, "Low",
                                      {{A_RECT, {10, 300, 20, 310}}, {A_COLOURS, {0x33333333u}}});
    repaint();
    // The box is the union of both areas: left 10 and bottom 310 come from Low, top 50 and right
    // 310 from Spot.
    EXPECT_EQ(ui_dirty[0], 10);
    EXPECT_EQ(ui_dirty[1], 50);
    EXPECT_EQ(ui_dirty[2], 310);
    EXPECT_EQ(ui_dirty[3], 310);
    EXPECT_EQ(ui_redisplay_semaphore, 1);
    int before = presented();
    ui_present_pass();
    EXPECT_EQ(presented(), before + 1);
    EXPECT_EQ(ui_redisplay_semaphore, 0);
    auto row_is = [&](int32_t y, uint8_t v) {
        for (int32_t x = 0; x < 640; x++)
            if (front[y * 640 + x] != v) return false;
        return true;
    };
    EXPECT_TRUE(row_is(49, 0x77)) << "rows above the box are not copied";
    EXPECT_TRUE(row_is(311, 0x77)) << "nor rows below it";
    EXPECT_EQ(front[55 * 640 + 305], 0x22);
    EXPECT_EQ(front[305 * 640 + 15], 0x33);
    EXPECT_EQ(front[210 * 640 + 150], 0x11) << "the whole width of each changed row";
    // The next present takes the previous box's rows again.
    memset(front, 0x77, static_cast<size_t>(640) * 480);
    // Only rows 50 to 60 change now. Low's pixel at row 305 can come back only because the
    // previous box, rows 50 to 310, is copied as well.
    ui_set_colours(spot, 0x44444444u);
    repaint();
    ui_present_pass();
    EXPECT_EQ(front[55 * 640 + 305], 0x44);
    EXPECT_EQ(front[305 * 640 + 15], 0x33);
    EXPECT_TRUE(row_is(311, 0x77));
    (void)low;
}

TEST_F(UiRepaint, TheScreenStackPushesUnwindsAndGoesBack) {
    std::vector<ui_object*> s;
    for (int i = 0; i < 34; i++)
        s.push_back(ui_object_create(UI_AREA, root, ("S" + std::to_string(i)).c_str(),
                                     {{A_RECT, {0, 0, 639, 479}}}));
    ui_screen_show(s[0]);
    ui_screen_show(s[1]);
    ui_screen_show(s[2]);
    EXPECT_EQ(ui_screen_count, 3);
    EXPECT_TRUE(ui_get_visible(s[2]));
    EXPECT_FALSE(ui_get_visible(s[1]));
    ui_screen_show(s[1]);
    EXPECT_EQ(ui_screen_count, 2) << "showing a screen on the stack removes those above it";
    ui_screen_back();
    EXPECT_EQ(ui_screen_count, 1);
    EXPECT_TRUE(ui_get_visible(s[0]));
    EXPECT_FALSE(ui_get_visible(s[1]));
    ui_screen_back();
    EXPECT_EQ(ui_screen_count, 1) << "nothing below the last screen";
    EXPECT_TRUE(ui_get_visible(s[0]));
    // s[0] is already on the stack, so s[1] to s[31] fill its 32 places and s[32] finds it full.
    for (int i = 1; i < 33; i++) ui_screen_show(s[i]);
    EXPECT_EQ(ui_screen_count, 32);
    EXPECT_EQ(ui_screen_stack[31], s[31]);
    EXPECT_TRUE(ui_get_visible(s[32])) << "a 33rd screen is shown, not recorded";
    // The top entry is s[31], although s[32] is on display. Going back drops that entry and shows
    // the one beneath it, s[30].
    ui_screen_back();
    EXPECT_TRUE(ui_get_visible(s[30])) << "back skips the unrecorded screen";
}

TEST_F(UiRepaint, AShowFadesToBlackInTenStepsAndBack) {
    ui_object* a = ui_object_create(UI_AREA, root, "A", {{A_RECT, {0, 0, 639, 479}}});
    uint8_t white[3] = {255, 255, 255};
    pal_set_colours(white, 10, 1, 1);
    // The counter runs on from earlier work, so only differences from this value count. It is not
    // taken again before the no-fade change, which must leave the difference at 10.
    int waits = platform::headless_vblank_waits();
    ui_screen_show(a);
    EXPECT_EQ(platform::headless_vblank_waits() - waits, 10);
    // Byte 30 is the red of colour 10, three bytes per colour.
    EXPECT_EQ(pal_working[30], 255) << "faded in again";
    ui_screen_show_no_fade(a);
    EXPECT_EQ(platform::headless_vblank_waits() - waits, 10)
        << "the no-fade change waits for nothing";
}

TEST_F(UiRepaint, TheScreenshotIsA640By480PictureOfTheDisplay) {
    temp_dir dir(true);
    ui_object_create(UI_AREA, root, "Mark", {{A_RECT, {5, 7, 9, 8}}, {A_COLOURS, {0x5a5a5a5au}}});
    repaint();
    uint8_t rgb[3] = {0x10, 0x20, 0x30};
    pal_set_colours(rgb, 0x5a, 1, 1);
    ui_screenshot(0x101f);
    // The same call again must go to the next file number, not overwrite the first picture.
    ui_screenshot(0x101f);
    for (const char* name : {"shot0000.lbm", "shot0001.lbm"}) {
        std::ifstream in(dir.path / name, std::ios::binary);
        std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // 640 * 480 pixels and a 768-byte palette make 307968 bytes, leaving 56 for the headers,
        // so the pixels are stored uncompressed. The assertion also guards the fixed offsets read
        // below.
        ASSERT_EQ(d.size(), 308024u) << name;
        // 308016, the file size less the 8 bytes of the outermost chunk header.
        EXPECT_EQ(get_be32(&d[4]), 0x0004b330u);
        EXPECT_EQ(memcmp(&d[8], "PBM BMHD", 8), 0);
        EXPECT_EQ(get_be16(&d[20]), 640);
        EXPECT_EQ(get_be16(&d[22]), 480);
        EXPECT_EQ(get_be16(&d[32]), 80) << "transparent colour";
        uint8_t* pixels = nullptr;
        int32_t w = 0, h = 0;
        uint8_t palette[768];
        ASSERT_EQ(picture_decode(d.data(), d.size(), &pixels, 0, 0, 0, palette, &w, &h), 1);
        EXPECT_EQ(pixels[7 * 640 + 5], 0x5a);
        EXPECT_EQ(pixels[8 * 640 + 9], 0x5a);
        // Row 9 lies just below the mark, whose last row is 8, and shows the root's colour 0.
        EXPECT_EQ(pixels[9 * 640 + 9], 0);
        EXPECT_EQ(palette[0x5a * 3 + 2], 0x30);
        mem_free(pixels, __FILE__, __LINE__);
    }
}

TEST_F(UiRepaint, TheAreaPoolAndTheOverlayLines) {
    // The pointer overlay XORs straight onto the visible image: twice is nothing.
    uint8_t* front = display_front_surface();
    memset(front, 0x10, static_cast<size_t>(640) * 480);
    ui_overlay_set(3, 10, 10, 100, 10);
    EXPECT_EQ(front[10 * 640 + 50], 0x10 ^ 0xb9);
    ui_overlay_box(200, 200, 150, 150);
    // A corner belongs to two edges but must be inverted once: 0x10 ^ 0xb9 is 0xa9, and a second
    // XOR would restore 0x10.
    EXPECT_EQ(front[150 * 640 + 150], 0x10 ^ 0xb9) << "corners ordered";
    EXPECT_EQ(front[175 * 640 + 200], 0x10 ^ 0xb9);
    ui_overlay_box(160, 160, 170, 170);
    EXPECT_EQ(front[150 * 640 + 150], 0x10) << "the old box is taken off";
    ui_overlay_clear();
    EXPECT_EQ(front[10 * 640 + 50], 0x10);
    EXPECT_EQ(front[160 * 640 + 165], 0x10 ^ 0xb9) << "clearing the lines keeps the box";
    ui_overlay_hide();
    EXPECT_EQ(front[160 * 640 + 165], 0x10);
}

TEST_F(UiRepaint, EveryPresentPutsTheUiColoursBack) {
    ui_redisplay_on();
    repaint();
    ui_present_pass();
    EXPECT_EQ(memcmp(pal_master + 246 * 3, ui_palette, sizeof ui_palette), 0);
    EXPECT_EQ(pal_master[251 * 3], 0xff) << "the library's white";
    // Overwrites colours 246 to 252 with black, so the later match can come only from the present.
    uint8_t picture[7 * 3] = {};
    pal_set_colours(picture, 246, 7, 1);  // a picture took them over
    uint8_t own[7 * 3];
    for (int i = 0; i < 21; i++) own[i] = static_cast<uint8_t>(10 * i);
    ui_set_palette(own);
    ui_repaint_rect(0, 0, 9, 9);
    repaint();
    ui_present_pass();
    EXPECT_EQ(memcmp(pal_master + 246 * 3, own, sizeof own), 0);
    ui_redisplay_off();
    // Gives the present pass something to show, so that the switch, not an empty list, is what
    // holds it back.
    ui_repaint_rect(0, 0, 9, 9);
    repaint();
    int before = presented();
    ui_present_pass();
    EXPECT_EQ(presented(), before) << "nothing is presented while redisplay is off";
}

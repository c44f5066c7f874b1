/*
 * These tests check how the mouse pointer is put on a surface and taken off again without leaving
 * a trace. The cycle under test is save, draw, restore, and each step takes its position, image
 * and clip window from globals, so the tests steer it by changing those globals between calls. The
 * Pointer fixture paints both surfaces with known pictures and compares whole surface copies
 * before and after a cycle. PointerShown runs the same calls on a headless display and counts
 * presentations, to see when an erase becomes visible.
 */
#include "library/graphics/pointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "support/graphics_fixture.h"

namespace {

struct Pointer : ::testing::Test {
    std::vector<uint8_t> pixels;
    // Holds a raw pointer into pixels, and mouse_pointer in turn points here, so set_image
    // rebuilds both links after each resize.
    pointer_image image{};
    pointer_image* saved_pointer = nullptr;

    void SetUp() override {
        display_reset_for_tests();
        video_direct_pointer = 0;
        video_double_buffered = 1;
        // Must come before set_image, which overwrites mouse_pointer. TearDown puts the old value
        // back so that the global does not outlive the fixture's image.
        saved_pointer = mouse_pointer;
        set_image(16, 16, 8, 8);
        paint(display_front_surface(), 1);
        paint(display_draw_surface(), 2);
    }
    void TearDown() override {
        mouse_pointer = saved_pointer;
        display_reset_for_tests();
    }
    // Image pixels 0x40 + index, with transparent pixels where (x + y) % 5 == 0.
    void set_image(int w, int h, int hx, int hy) {
        pixels.assign(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; y++) {
            // Opaque values stay within 0x40 to 0x7f, while paint sets the top bit of each surface
            // byte. An opaque image pixel therefore changes the surface wherever it lands.
            for (int x = 0; x < w; x++)
                pixels[y * w + x] = (x + y) % 5 ? 0x40 + (y * w + x) % 64 : 0;
        }
        image = pointer_image{w, h, hx, hy, nullptr, pixels.data()};
        mouse_pointer = &image;
    }
    // A picture whose every pixel differs from its neighbours.
    static void paint(uint8_t* s, int salt) {
        for (int y = 0; y < display_height; y++) {
            for (int x = 0; x < display_width; x++)
                s[y * display_surface_pitch() + x] =
                    static_cast<uint8_t>((x * 3 + y * 7 + salt) | 0x80);
        }
    }
    // Copies whole rows by pitch, so bytes beyond the display width are compared too.
    static std::vector<uint8_t> copy(const uint8_t* s) {
        return std::vector<uint8_t>(s, s + display_surface_pitch() * display_height);
    }
    // Counts differing pixels and gives the largest column and row among them, or -1 for both when
    // nothing differs.
    static int changed(const std::vector<uint8_t>& a, const uint8_t* b, int* max_x, int* max_y) {
        int n = 0;
        *max_x = *max_y = -1;
        for (int y = 0; y < display_height; y++) {
            for (int x = 0; x < display_width; x++) {
                int i = y * display_surface_pitch() + x;
                if (a[i] != b[i]) {
                    n++;
                    *max_x = std::max(*max_x, x);
                    *max_y = std::max(*max_y, y);
                }
            }
        }
        return n;
    }
};

}  // namespace

TEST_F(Pointer, QuarterAtTheTopLeftCorner) {
    // With the hot spot at 8, 8 the image starts at -8, -8, so image pixel (x + 8, y + 8) lands on
    // screen pixel (x, y) and only columns and rows 0 to 7 show.
    mouse_drawn_x = mouse_drawn_y = 0;
    for (int area : {0, 1}) {
        uint8_t* s = area ? display_front_surface() : display_draw_surface();
        auto before = copy(s);
        gfx_pointer_save_under(area);
        gfx_pointer_draw(area);
        int mx, my;
        int n = changed(before, s, &mx, &my);
        EXPECT_LE(mx, 7) << area;
        EXPECT_LE(my, 7) << area;
        // The bottom-right quarter of the image, its transparent pixels left alone.
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                uint8_t want = pixels[(y + 8) * 16 + x + 8];
                EXPECT_EQ(s[y * display_surface_pitch() + x],
                          want ? want : before[y * display_surface_pitch() + x]);
            }
        }
        // Of the 64 visible pixels 12 are transparent, where x + y is 4, 9 or 14, which leaves 52
        // to change.
        EXPECT_GT(n, 40);
        gfx_pointer_restore_under(area);
        EXPECT_EQ(copy(s), before) << area;
    }
}

TEST_F(Pointer, RestorePutsThePixelsBackWhereTheyWereSaved) {
    uint8_t* s = display_front_surface();
    auto before = copy(s);
    mouse_drawn_x = 100;
    mouse_drawn_y = 60;
    gfx_pointer_save_under(1);
    gfx_pointer_draw(1);
    // Moving the position between draw and restore shows that the restore uses the place
    // remembered by the save.
    mouse_drawn_x = 200;
    mouse_drawn_y = 150;
    gfx_pointer_restore_under(1);
    EXPECT_EQ(copy(s), before);
    // Near the far edges, cut by the display clip window.
    mouse_drawn_x = display_width - 2;
    // The image now starts 10 columns and 11 rows before the far edges, so 10 of its 16 columns
    // and 11 of its 16 rows fit.
    mouse_drawn_y = display_height - 3;
    gfx_pointer_save_under(1);
    gfx_pointer_draw(1);
    EXPECT_NE(copy(s), before);
    gfx_pointer_restore_under(1);
    EXPECT_EQ(copy(s), before);
}

TEST_F(Pointer, SingleBufferedAreasAreTheVisibleSurface) {
    // Without double buffering, area 0 must act on the front surface too.
    video_double_buffered = 0;
    uint8_t* s = display_front_surface();
    auto before = copy(s);
    mouse_drawn_x = mouse_drawn_y = 50;
    gfx_pointer_save_under(0);
    gfx_pointer_draw(0);
    EXPECT_NE(copy(s), before);
    gfx_pointer_restore_under(0);
    EXPECT_EQ(copy(s), before);
}

TEST_F(Pointer, NothingBeforeAModeOrWithAnOversizedImage) {
    mouse_drawn_x = mouse_drawn_y = 50;
    auto before = copy(display_front_surface());
    video_direct_pointer = 1;
    gfx_pointer_save_under(1);
    gfx_pointer_draw(1);
    EXPECT_EQ(copy(display_front_surface()), before);
#ifdef NDEBUG
    video_direct_pointer = 0;
    // Restore is called as well, since a refused save must leave nothing that it could write back.
    set_image(33, 32, 0, 0);
    gfx_pointer_save_under(1);
    gfx_pointer_draw(1);
    gfx_pointer_restore_under(1);
    EXPECT_EQ(copy(display_front_surface()), before);
#endif
}

TEST_F(Pointer, ASkippedSaveLeavesNothingToRestore) {
    uint8_t* s = display_front_surface();
    mouse_drawn_x = mouse_drawn_y = 50;
    gfx_pointer_save_under(1);
    gfx_pointer_draw(1);
    gfx_pointer_restore_under(1);
    // The picture changes; the next save finds the pointer wholly outside the clip window.
    paint(s, 9);
    auto before = copy(s);
    // The image would start 32 columns past the right edge. The save has no pixels to keep, yet it
    // must still cancel the previous one.
    mouse_drawn_x = display_width + 40;
    gfx_pointer_save_under(1);
    gfx_pointer_restore_under(1);
    EXPECT_EQ(copy(s), before) << "the earlier save put back over the new picture";
}

TEST_F(Pointer, RestoreKeepsToTheWindowItSavedIn) {
    uint8_t* s = display_front_surface();
    mouse_drawn_x = mouse_drawn_y = 50;
    // A whole save of another picture first fills the area.
    paint(s, 3);
    gfx_pointer_save_under(1);
    gfx_pointer_restore_under(1);
    // Saved under a narrow clip window, then the window grows before the restore.
    paint(s, 5);
    auto before = copy(s);
    // The image covers 42 to 57 both ways, so this window lets only the 6 by 6 block from 52 be
    // saved. A restore using the reopened window would also write the other 220 pixels, left from
    // the first picture.
    display_clip_x1 = display_clip_y1 = 52;
    gfx_pointer_save_under(1);
    gfx_pointer_draw(1);
    display_clip_x1 = display_clip_y1 = 0;
    gfx_pointer_restore_under(1);
    EXPECT_EQ(copy(s), before) << "pixels never saved were written back";
}

namespace {

// The pointer on a real headless display, to see what is presented.
struct PointerShown : GraphicsTest {
    std::vector<uint8_t> pixels;
    pointer_image image{};
    pointer_image* saved_pointer = nullptr;
    int32_t saved_count = 0;

    void SetUp() override {
        GraphicsTest::SetUp();
        // A mode has to be selected before the front surface is filled below.
        ASSERT_EQ(video_select_mode(1), 1);
        saved_pointer = mouse_pointer;
        saved_count = mouse_on_count;
        pixels.assign(8 * 8, 0xfd);
        // Fully opaque with its hot spot at 0, 0, so at position 20, 20 it covers 20 to 27 and
        // includes the probed pixel 22, 22.
        image = pointer_image{8, 8, 0, 0, nullptr, pixels.data()};
        mouse_pointer = &image;
        mouse_drawn_x = mouse_drawn_y = 20;
        std::memset(display_front_surface(), 7, size_t(display_surface_pitch()) * display_height);
    }
    void TearDown() override {
        mouse_pointer = saved_pointer;
        mouse_on_count = saved_count;
        GraphicsTest::TearDown();
    }
};

}  // namespace

TEST_F(PointerShown, ErasingShowsTheVisibleSurfaceUnlessADrawFollows) {
    struct row {
        int32_t on_count;  // the mouse module's show count at the erase
        bool presents;     // the erase shows the display at once
    } rows[] = {{0, true}, {-2, true}, {1, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.on_count);
        gfx_pointer_save_under(1);
        gfx_pointer_draw(1);
        ASSERT_EQ(shown(22, 22), 0xfd);
        // Taken after the draw, which presents by itself, so that the difference counts only what
        // the restore presents.
        int before = presented();
        // A count of zero or less means no draw will follow, so the erase must present. With a
        // positive count it leaves that to the next draw.
        mouse_on_count = r.on_count;
        gfx_pointer_restore_under(1);
        EXPECT_EQ(presented() - before, r.presents ? 1 : 0);
        if (r.presents) {
            EXPECT_EQ(shown(22, 22), 7) << "the hidden pointer still shown";
        }
    }
}

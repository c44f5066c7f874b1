/*
 * Writes animation files to disk, plays them with anim_play() on a headless display and checks
 * what reached the screen. While a test runs, record() is hooked into presentation and appends
 * pixels, palette and virtual time to presents; images() then folds that list into the distinct
 * pictures a viewer would have seen. Tests that check the pictures of several files clear presents
 * before each one, or earlier pictures would leak into the next check. The expected result is 0
 * for a file played to its end or found unusable, and 1 when the display mode is missing or input
 * stops playback.
 */
#include "library/animplay/anim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/event.h"
#include "library/system/timer.h"
#include "platform/headless/headless_backend.h"
#include "support/anim_display.h"
#include "support/anim_file.h"
#include "support/temp_dir.h"

namespace {

struct shown {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    int32_t time;
};
// At namespace scope because record() is a plain function with no fixture to reach.
std::vector<shown> presents;

// Copies the pixels and all 768 palette bytes (256 entries of 3), so a stored present does not
// change with later frames. The time comes from the clock the player itself runs on, which lets
// tests measure the distance between frames.
void record(const platform::headless_frame& f) {
    presents.push_back({f.pixels, std::vector<uint8_t>(f.palette, f.palette + 768), time_now()});
}

// A headless display with every mode, the virtual clock, and every present written down.
struct AnimPlayer : ::testing::Test {
    temp_dir dir{true};
    void SetUp() override {
        ASSERT_EQ(anim_display_start(), 1);
        drain();
        // Cleared before the hook goes in, so each test starts with an empty list and nothing from
        // starting the display is in it.
        presents.clear();
        platform::headless_set_present_hook(record);
    }
    void TearDown() override {
        platform::headless_set_present_hook(nullptr);
        // One test takes the 320 x 200 mode away; putting it back here keeps that from reaching
        // the tests that follow.
        platform::headless_set_mode_present(320, 200, true);
        // The timer is stopped while the virtual clock is still in force, and only then is the
        // clock switched back.
        timer_stop();
        timer_set_virtual(false, nullptr);
        drain();
    }
    static void drain() {
        event ev;
        while (event_get(&ev)) {
        }
    }
    // Distinct images in the order they were first shown, each with the palette it was last
    // shown with and the time it was first shown.
    static std::vector<shown> images() {
        std::vector<shown> out;
        for (const shown& s : presents) {
            if (s.pixels == std::vector<uint8_t>(s.pixels.size(), 0))
                continue;  // the cleared screen
            // Compares with the last kept image only. Repeated presents of one picture merge into
            // one entry, and so would two neighbouring frames with equal pixels, which is why the
            // tests give successive frames different contents. An image that returns after another
            // one counts again.
            if (out.empty() || out.back().pixels != s.pixels)
                out.push_back(s);
            else
                out.back().palette = s.palette;
        }
        return out;
    }
};

// An image of one colour. The width is widened to size_t before the multiplication, so the product
// is not computed in int. Colour 0 would be dropped by images() as a cleared screen.
std::vector<uint8_t> flat(uint8_t colour, int w = 320, int h = 200) {
    return std::vector<uint8_t>(static_cast<size_t>(w) * h, colour);
}

}  // namespace

TEST_F(AnimPlayer, WithoutA320By200ModeNothingPlays) {
    // The file itself is valid, so the missing mode is the only reason for the result of 1 and for
    // the absence of presents.
    anim_file(1, 320, 200).frame(0x01, anim_grey_palette(1), flat(3)).write("a.q3");
    platform::headless_set_mode_present(320, 200, false);
    EXPECT_EQ(anim_play("a.q3"), 1);
    EXPECT_TRUE(presents.empty());
}

// Each row breaks one header rule and keeps the others: 312 is too narrow but still a multiple of
// 8 (39 x 8), while 324 is wide enough but is not. These files give 0, unlike the missing display
// mode, which gives 1.
TEST_F(AnimPlayer, FilesThatAreNoAnimationShowNothing) {
    struct row {
        const char* what;
        anim_file file;
    } rows[] = {
        {"wrong magic", anim_file(1, 320, 200, "MINA")},
        {"narrower than the display", anim_file(1, 312, 200)},
        {"width not a multiple of 8", anim_file(1, 324, 200)},
        {"no rows", anim_file(1, 320, 0)},
        {"wider than any mode", anim_file(1, 1024, 200)},
        {"taller than any mode", anim_file(1, 320, 608)},
    };
    for (row& r : rows) {
        // The frame is a complete 320 x 200 image whatever the header says, so the refusal has to
        // come from the header.
        r.file.frame(0x01, anim_grey_palette(1), flat(3, 320, 200)).write("a.q3");
        presents.clear();
        EXPECT_EQ(anim_play("a.q3"), 0) << r.what;
        EXPECT_TRUE(presents.empty()) << r.what;
    }
    EXPECT_EQ(anim_play("missing.q3"), 0);
    anim_file f(1, 320, 200);
    f.bytes.resize(8);  // a header cut short
    f.write("short.q3");
    EXPECT_EQ(anim_play("short.q3"), 0);
}

TEST_F(AnimPlayer, BadFramesEndTheAnimationAfterTheGoodOnes) {
    struct row {
        const char* what;
        // Appends the faulty second frame to a file that already holds a good one. Some rows write
        // the frame header by hand: a flags byte, a 32-bit data size and, with flag 0x20, a second
        // 32-bit value for the palette size.
        void (*add)(anim_file&);
    } rows[] = {
        {"image cut short",
         [](anim_file& f) { f.frame(0x01, anim_grey_palette(2), flat(4, 320, 199)); }},
        {"larger than the buffer",
         [](anim_file& f) { f.bytes.push_back(0x01), f.put32(ANIM_BUFFER_SIZE + 1); }},
        {"palette past the data",
         [](anim_file& f) { f.bytes.push_back(0x21), f.put32(10), f.put32(11); }},
        {"run list past its bytes",
         [](anim_file& f) {
             // The list announces 1 run starting at entry 0 with 2 entries. That needs 6 colour
             // bytes, but only 3 follow.
             f.frame(0x21, {1, 0, 2, 5, 5, 5}, flat(4));
         }},
        {"run past entry 255",
         [](anim_file& f) {
             // A run of 2 entries from 255 would reach entry 256, one past the end of the palette.
             // Its 6 colour bytes are all there, so the range is the only thing wrong.
             f.frame(0x21, {1, 255, 2, 5, 5, 5, 5, 5, 5}, flat(4));
         }},
        {"file ends inside a frame",
         [](anim_file& f) {
             f.frame(0x01, anim_grey_palette(2), flat(4));
             f.bytes.resize(f.bytes.size() - 100);
         }},
        {"file ends before the last frame", [](anim_file&) {}},
        {"mask pixels missing",
         [](anim_file& f) { f.frame(0x22, {0}, std::vector<uint8_t>(40 * 200 + 1, 0xFF)); }},
    };
    for (const row& r : rows) {
        // The header promises 2 frames. The row that adds nothing therefore leaves a file that
        // ends one frame early.
        anim_file f(2, 320, 200);
        f.frame(0x01, anim_grey_palette(1), flat(3));
        r.add(f);
        f.write("a.q3");
        presents.clear();
        EXPECT_EQ(anim_play("a.q3"), 0) << r.what;
        std::vector<shown> seen = images();
        ASSERT_FALSE(seen.empty()) << r.what;
        // Colour 3 belongs to the good frame and colour 4 to the bad ones, so the last image
        // proves that no part of a bad frame was shown.
        EXPECT_EQ(seen.back().pixels, flat(3)) << r.what;
    }
}

TEST_F(AnimPlayer, FrameNShowsWithPaletteNAt80Milliseconds) {
    anim_file f(3, 320, 200);
    for (int i = 0; i < 3; i++)
        f.frame(0x01, anim_grey_palette(static_cast<uint8_t>(10 + i)),
                flat(static_cast<uint8_t>(i + 1)));
    f.write("a.q3");
    EXPECT_EQ(anim_play("a.q3"), 0);
    std::vector<shown> seen = images();
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(seen[i].pixels, flat(static_cast<uint8_t>(i + 1)));
        // Palette components in the file are 6-bit and reach the display multiplied by 4: 10 in
        // the file becomes 40 on screen.
        EXPECT_EQ(seen[i].palette[0], 4 * (10 + i)) << i;
        if (i > 0) {
            // A frame may come up to 2 ticks late but never early.
            EXPECT_GE(seen[i].time - seen[i - 1].time, ANIM_FRAME_TICKS) << i;
            EXPECT_LE(seen[i].time - seen[i - 1].time, ANIM_FRAME_TICKS + 2) << i;
        }
    }
}

TEST_F(AnimPlayer, ALongFileWrapsTheBufferWithIntactFrames) {
    // 40 frames of 64768 bytes: the 1 MB buffer holds 16 at a time.
    anim_file f(40, 320, 200);
    // The pattern depends on both position and frame number, so a frame overwritten in the buffer
    // before it was shown, or shown from the wrong place, does not match.
    auto image_of = [](int i) {
        std::vector<uint8_t> img(320 * 200);
        for (size_t p = 0; p < img.size(); p++)
            img[p] = static_cast<uint8_t>((p * 7 + static_cast<size_t>(i) * 13) >> 3);
        return img;
    };
    for (int i = 0; i < 40; i++) {
        std::vector<uint8_t> pal = anim_grey_palette(0);
        // Stores the frame number in the first palette component, which ties each palette to its
        // image: frame 39 must show 156.
        pal[0] = static_cast<uint8_t>(i);
        f.frame(0x01, pal, image_of(i));
    }
    f.write("long.q3");
    EXPECT_EQ(anim_play("long.q3"), 0);
    std::vector<shown> seen = images();
    ASSERT_EQ(seen.size(), 40u);
    for (int i = 0; i < 40; i++) {
        EXPECT_TRUE(seen[i].pixels == image_of(i)) << "frame " << i;
        EXPECT_EQ(seen[i].palette[0], 4 * i) << "frame " << i;
    }
}

TEST_F(AnimPlayer, AWrappedFrameWaitsForEveryFrameNotYetShown) {
    // Frames that wrap to the start of the buffer one after another: the second wrapped frame
    // would land on the first while it still waits its turn.
    struct row {
        const char* what;
        int width, height;
        uint8_t flags;
        std::vector<uint32_t> sizes;  // each frame's data, palette included
    } rows[] = {
        {"raw, 320 x 200", 320, 200, 0x01, {300000, 300000, 300000, 500000, 550000}},
        {"mask, 800 x 600", 800, 600, 0x02, {300000, 300000, 300000, 520000, 540000, 300000}},
    };
    for (const row& r : rows) {
        anim_file f(static_cast<int>(r.sizes.size()), r.width, r.height);
        for (size_t i = 0; i < r.sizes.size(); i++) {
            uint8_t colour = static_cast<uint8_t>(i + 1);
            // A frame with flag 0x01 or 0x02 begins with a full palette of 768 bytes, which counts
            // towards its size.
            uint32_t image_size = r.sizes[i] - 768;
            std::vector<uint8_t> image;
            if (r.flags == 0x01) {
                image = std::vector<uint8_t>(image_size, colour);  // the image, then padding
            } else {
                // The first pixels set, row by row, as many as the frame's size leaves room for:
                // every visible one among them.
                uint32_t masks = static_cast<uint32_t>(r.width / 8 * r.height);
                // Each mask byte covers 8 pixels, and one byte sits between mask and pixels. For
                // 300000 bytes at 800 x 600: 299232 - 60000 - 1 = 239231, so 29903 groups. The
                // visible 200 rows need 200 x 100 = 20000 of them.
                uint32_t groups = (image_size - masks - 1) / 8;
                image.assign(masks, 0);
                for (uint32_t g = 0; g < groups; g++) image[g] = 0xFF;
                image.push_back(0);
                image.resize(image_size, colour);  // the pixels, then padding
            }
            f.frame(r.flags, anim_grey_palette(static_cast<uint8_t>(10 + i)), image);
        }
        ASSERT_TRUE(f.write("big.q3"));
        presents.clear();
        EXPECT_EQ(anim_play("big.q3"), 0) << r.what;
        std::vector<shown> seen = images();
        EXPECT_EQ(seen.size(), r.sizes.size()) << r.what;
        // The size check above does not end the test, so the loop stops at the shorter of the two
        // lists.
        for (size_t i = 0; i < std::min(seen.size(), r.sizes.size()); i++) {
            EXPECT_TRUE(seen[i].pixels == flat(static_cast<uint8_t>(i + 1))) << r.what << ", frame " << i;
            EXPECT_EQ(seen[i].palette[0], 4 * (10 + i)) << r.what << ", frame " << i;
        }
    }
}

TEST_F(AnimPlayer, ManyMoreFramesThanRingEntriesStayInOrder) {
    // 700 small frames: the 300-entry ring wraps twice while the buffer holds them all.
    constexpr int frames = 700, every = 25;
    // Values run from 1 to 250, never 0, so images() cannot take a picture for a cleared screen.
    // The step of 11 per image makes neighbours differ.
    auto image_of = [](int k) {
        std::vector<uint8_t> img(320 * 8);
        for (size_t p = 0; p < img.size(); p++)
            img[p] = static_cast<uint8_t>(1 + (p * 3 + static_cast<size_t>(k) * 11) % 250);
        return img;
    };
    anim_file f(frames, 320, 8);
    for (int i = 0; i < frames; i++) {
        // Every 25th frame carries an image, which gives 700 / 25 = 28 pictures. The rest change
        // only palette entry 200, so the first palette component checked below stays that of the
        // image.
        if (i % every == 0)
            f.frame(0x01, anim_grey_palette(static_cast<uint8_t>(i / every + 1)),
                    image_of(i / every));
        else
            f.frame(0x20, {1, 200, 1, 1, 2, 3}, {});
    }
    f.write("many.q3");
    EXPECT_EQ(anim_play("many.q3"), 0);
    std::vector<shown> seen = images();
    ASSERT_EQ(seen.size(), static_cast<size_t>(frames / every));
    for (int k = 0; k < frames / every; k++) {
        // The animation is 8 rows high on a 200-row display, so only the first 2560 pixels belong
        // to it.
        std::vector<uint8_t> top(seen[k].pixels.begin(), seen[k].pixels.begin() + 320 * 8);
        EXPECT_TRUE(top == image_of(k)) << "image " << k;
        EXPECT_EQ(seen[k].palette[0], 4 * (k + 1)) << "image " << k;
    }
}

TEST_F(AnimPlayer, APaletteOnlyFrameIsNeitherShownNorPaced) {
    anim_file f(3, 320, 200);
    f.frame(0x01, anim_grey_palette(10), flat(1));
    // Sets entry 0 to red 63, which would appear as 252. The next frame brings a full palette, so
    // that red is seen only if this frame is presented by itself.
    f.frame(0x20, {1, 0, 1, 63, 0, 0}, {});
    f.frame(0x01, anim_grey_palette(12), flat(2));
    f.write("a.q3");
    EXPECT_EQ(anim_play("a.q3"), 0);
    std::vector<shown> seen = images();
    ASSERT_EQ(seen.size(), 2u);
    for (const shown& s : presents)
        EXPECT_NE(s.palette[0], 252) << "the red of the palette-only frame";
    // One frame time, not two: the palette-only frame takes no slot of its own.
    EXPECT_LE(seen[1].time - seen[0].time, ANIM_FRAME_TICKS + 2);
}

TEST_F(AnimPlayer, APressOrClickStopsAfterTheCurrentFrameAndAReleaseDoesNot) {
    struct row {
        const char* what;
        event ev;
        int result;
        size_t frames;
    } rows[] = {
        {"key press", {EV_KEY, 0x39, 0, 0, 0}, 1, 1},
        {"key release", {EV_KEY, 0xB9, 0, 0, 0}, 0, 3},
        {"click", {EV_MOUSE_CLICK, 1, 0, 0, 0}, 1, 1},
        {"mouse move", {EV_MOUSE_MOVE, 3, 3, 0, 0}, 0, 3},
    };
    anim_file f(3, 320, 200);
    for (int i = 0; i < 3; i++)
        f.frame(0x01, anim_grey_palette(9), flat(static_cast<uint8_t>(i + 1)));
    f.write("a.q3");
    for (const row& r : rows) {
        presents.clear();
        // Posted before playback starts, so the player finds it while showing the first frame.
        event_post(&r.ev);
        event later{EV_KEY, 0x1C, 0, 0, 0};  // dropped with the stop
        // Posted only where a stop is expected; in the other rows this press would itself stop the
        // animation.
        if (r.result) event_post(&later);
        EXPECT_EQ(anim_play("a.q3"), r.result) << r.what;
        EXPECT_EQ(images().size(), r.frames) << r.what;
        event ev;
        while (event_get(&ev)) EXPECT_NE(ev.type, EV_KEY) << r.what;
    }
}

// The caller's selected screen must be current again afterwards.
TEST_F(AnimPlayer, ScreenIsTheAnimationsSizeAndTheCallersComesBack) {
    screen* mine = screen_create(320, 200);
    screen_select(mine);
    // 400 x 96: a wide, short animation; the display shows its left 320 columns.
    std::vector<uint8_t> img(400 * 96);
    // Columns from 320 on hold 6, so a display row that reached past the visible part would show a
    // 6.
    for (int y = 0; y < 96; y++)
        for (int x = 0; x < 400; x++) img[y * 400 + x] = static_cast<uint8_t>(x < 320 ? 5 : 6);
    anim_file(1, 400, 96).frame(0x01, anim_grey_palette(20), img).write("a.q3");
    EXPECT_EQ(anim_play("a.q3"), 0);
    EXPECT_EQ(screen_current(), mine);
    std::vector<shown> seen = images();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pixels[0], 5);
    EXPECT_EQ(seen[0].pixels[319], 5);
    EXPECT_EQ(seen[0].pixels[96 * 320], 0);  // below the animation: cleared
    screen_destroy(mine);
}

// Rows are checked at the lower edge of the image or of the display, where a height rounded the
// wrong way would show.
TEST_F(AnimPlayer, HeightsThatAreNoMultipleOf8Play) {
    // Block rows filled with their own number; the last block row is only partly in the image.
    auto block_rows = [](int h) {
        std::vector<uint8_t> data;
        // Rounds up: 196 rows need 25 block rows and 100 rows need 13. Each row has 40 blocks of 8
        // pixels, and a block of kind 0 is followed by its single fill colour.
        for (int by = 0; by < (h + 7) / 8; by++)
            for (int bx = 0; bx < 40; bx++) data.insert(data.end(), {0, uint8_t(by + 1)});
        return data;
    };
    struct row {
        const char* what;
        int height;
        uint8_t flags;
        std::vector<uint8_t> image;
        int probe_row;  // a visible row and the colour it shows
        uint8_t colour;
    } rows[] = {
        {"raw, 196 rows", 196, 0x01, flat(3, 320, 196), 195, 3},
        {"raw, 196 rows: below it", 196, 0x01, flat(3, 320, 196), 196, 0},
        {"blocks, 196 rows", 196, 0x10, block_rows(196), 195, 25},
        {"blocks, 204 rows", 204, 0x10, block_rows(204), 199, 25},
        {"blocks, 100 rows", 100, 0x10, block_rows(100), 99, 13},
        {"mask, 100 rows", 100, 0x02, std::vector<uint8_t>(40 * 100 + 1 + 320 * 100, 0xFF), 99,
         0xFF},
    };
    for (const row& r : rows) {
        anim_file(1, 320, r.height).frame(r.flags, anim_grey_palette(9), r.image).write("a.q3");
        presents.clear();
        EXPECT_EQ(anim_play("a.q3"), 0) << r.what;
        ASSERT_FALSE(presents.empty()) << r.what;
        EXPECT_EQ(presents.back().pixels[static_cast<size_t>(r.probe_row) * 320 + 17], r.colour)
            << r.what;
    }
}

TEST_F(AnimPlayer, DamagedFilesNeverReadOrWritePastTheirBounds) {
    // A 320 x 8 animation with every frame kind, small enough that damage lands everywhere.
    anim_file good(4, 320, 8);
    good.frame(0x01, anim_grey_palette(7), flat(3, 320, 8));
    std::vector<uint8_t> mask(40 * 8, 0);
    // Two bits set, so exactly two pixels follow the mask and its extra byte.
    mask[5] = 0x81;
    mask.insert(mask.end(), {0, 9, 9});
    good.frame(0x22, {0}, mask);
    std::vector<uint8_t> blocks;
    // At 320 x 8 there is one row of 40 blocks. They cycle through six samples, each starting with
    // its kind byte.
    for (int b = 0; b < 40; b++) {
        const std::vector<uint8_t> kinds[] = {{0, 4},
                                              {1, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8},
                                              {5},
                                              {6, 0x03, 0x01, 0x80, 7, 8},
                                              {7, 1, 0, 0, 0, 0, 0, 0, 0x80, 5, 6},
                                              {9, 0}};
        const std::vector<uint8_t>& k = kinds[b % 6];
        blocks.insert(blocks.end(), k.begin(), k.end());
    }
    good.frame(0x30, {1, 0, 1, 10, 20, 30}, blocks);
    good.frame(0x20, {1, 250, 2, 1, 2, 3, 4, 5, 6}, {});
    ASSERT_TRUE(good.write("good.q3"));
    ASSERT_EQ(anim_play("good.q3"), 0);
    // The undamaged file must play completely first, or the damage would test little. Its fourth
    // frame is palette-only and adds no picture.
    ASSERT_EQ(images().size(), 3u);

    // A fixed seed makes each run damage the same bytes, so a failing round can be repeated. The
    // unsigned arithmetic wraps, and the shift drops the low bits, which repeat soonest.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; round++) {
        anim_file bad = good;
        int changes = 1 + static_cast<int>(next() % 4);
        for (int c = 0; c < changes; c++)
            bad.bytes[next() % bad.bytes.size()] = static_cast<uint8_t>(next());
        // Every fifth round also cuts the file at a random length, possibly to nothing.
        if (round % 5 == 0) bad.bytes.resize(next() % bad.bytes.size());
        ASSERT_TRUE(bad.write("bad.q3"));
        int result = anim_play("bad.q3");
        // Damage may leave the file playable, so just a normal return value is required here, not
        // particular pictures.
        EXPECT_TRUE(result == 0 || result == 1) << "round " << round;
        drain();
    }
}

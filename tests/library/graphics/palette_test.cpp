/*
 * Checks the palette by what reaches the display: a test writes entries, lays effects over them
 * and reads back the bytes last presented. The colours set stay in a master table, and live
 * effects are worked out on top of it when a change is applied, so a test destroys its effects
 * before it writes entries for the next case. The rest covers tables indexed by colour, namely
 * shade ramps and what colour_init puts in them, and the loading of raw colour files.
 */
#include "library/graphics/palette.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support/graphics_fixture.h"
#include "support/temp_dir.h"

namespace {

struct PaletteTest : GraphicsTest {
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(video_select_mode(1), 1);
    }
    // The last argument applies the change at once, so device() shows the entry on return, with
    // the live effects already on it.
    static void set_entry(int i, uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t rgb[3] = {r, g, b};
        pal_set_colours(rgb, i, 1, 1);
    }
    static const uint8_t* device(int i) { return frame().palette + i * 3; }
};

}  // namespace

TEST_F(PaletteTest, BlendLevelsAndRounding) {
    // Targets go in shifted up by 16 bits, and level 0x40000000 is half way. A half is cut down
    // whichever way the blend runs: 100 toward 201 and 201 toward 100 both come to 150.5 and give
    // 150.
    struct row {
        uint8_t c, target;
        int32_t level;
        uint8_t want;
    } rows[] = {
        {200, 0, 0, 200},
        {200, 0, 0x40000000, 100},
        {200, 0, PAL_LEVEL_FULL, 0},
        {255, 0, PAL_LEVEL_FULL, 0},
        {0, 255, PAL_LEVEL_FULL, 255},
        {100, 201, 0x40000000, 150},
        {201, 100, 0x40000000, 150},
        {3, 0, 0x40000000, 1},
        {10, 11, 0x40000000, 10},
    };
    for (const row& r : rows)
        EXPECT_EQ(pal_blend_component(r.c, r.target << 16, r.level), r.want)
            << int(r.c) << " toward " << int(r.target) << " at " << r.level;
}

TEST_F(PaletteTest, ABlendCoversItsEntriesOnly) {
    for (int i = 0; i < 4; i++) set_entry(i, 200, 100, 50);
    // Covers entries 1 and 2, which leaves 0 and 3 as untouched neighbours on either side.
    pal_effect* e = pal_effect_create(0, 0, 1, 2, PAL_LEVEL_FULL, 0, 0, 0);
    EXPECT_EQ(device(0)[0], 200);
    EXPECT_EQ(device(1)[0], 0);
    EXPECT_EQ(device(2)[1], 0);
    EXPECT_EQ(device(3)[2], 50);
    // The new level works from the master colours, not from the black now shown: 200 gives 100 and
    // 50 gives 25.
    pal_effect_set_level(e, 0x40000000, 1);
    EXPECT_EQ(device(1)[0], 100);
    EXPECT_EQ(device(1)[2], 25);
    pal_effect_destroy(e);
    EXPECT_EQ(device(1)[0], 200);
    EXPECT_EQ(pal_master[3], 200) << "effects never change the master palette";
}

TEST_F(PaletteTest, EffectsComposeInOrder) {
    set_entry(0, 200, 200, 200);
    // Created in reverse: order 2 toward white, then order 1 toward black, both half way.
    pal_effect* second = pal_effect_create(0, 2, 0, 1, 0x40000000, 255, 255, 255);
    // If creation order counted, 200 would go to 227 first and then to 113.
    pal_effect* first = pal_effect_create(0, 1, 0, 1, 0x40000000, 0, 0, 0);
    // 200 -> 100 (black first), then half way to 255: 177.
    EXPECT_EQ(device(0)[0], 177);
    pal_effect_destroy(first);
    pal_effect_destroy(second);

    // Equal orders keep their creation order: grey, then a blend toward red.
    set_entry(0, 255, 255, 255);
    pal_effect* grey = pal_effect_create(1, 5, 0, 1, 1, 0, 1, 0);
    // Grey first leaves (0, 255, 0), and half way to red that is (127, 127, 0). With grey last,
    // the red channel would be 0.
    pal_effect* red = pal_effect_create(0, 5, 0, 1, 0x40000000, 255, 0, 0);
    EXPECT_EQ(device(0)[0], 127);
    EXPECT_EQ(device(0)[1], 127);
    EXPECT_EQ(device(0)[2], 0);
    pal_effect_destroy(red);
    pal_effect_destroy(grey);
}

TEST_F(PaletteTest, GreyKeepsTheEnabledChannels) {
    // Grey is a weighted sum: 100, 50, 200 gives 81, where a plain mean would be 116. Channels
    // that are not enabled become 0.
    struct row {
        uint8_t r, g, b;
        int32_t er, eg, eb;
        uint8_t want[3];
    } rows[] = {
        {255, 255, 255, 0, 1, 0, {0, 255, 0}},
        {100, 50, 200, 1, 1, 1, {81, 81, 81}},
        {10, 0, 0, 1, 0, 7, {3, 0, 3}},
        {10, 0, 0, 0x100, -1, 0, {3, 3, 0}},  // any non-zero enable keeps its channel
    };
    for (const row& r : rows) {
        set_entry(9, r.r, r.g, r.b);
        // A level of 5 would hardly move a blend, yet here the grey replaces the colour
        // completely.
        pal_effect* e = pal_effect_create(1, 0, 9, 1, 5, r.er, r.eg, r.eb);
        EXPECT_EQ(0, memcmp(device(9), r.want, 3))
            << int(r.r) << "," << int(r.g) << "," << int(r.b);
        pal_effect_destroy(e);
    }
}

TEST_F(PaletteTest, AnUnchangedEffectWritesNothing) {
    pal_effect* e = pal_effect_create(0, 0, 0, 256, 0x20000000, 0, 0, 0);
    int before = presented();
    pal_effect_set_level(e, 0x20000000, 1);
    pal_effect_set_colour(e, 0, 0, 0, 1);
    pal_apply();
    EXPECT_EQ(presented(), before);
    EXPECT_FALSE(pal_is_dirty());
    pal_effect_set_colour(e, 0, 0, 1, 1);
    EXPECT_EQ(presented(), before + 1);
    pal_effect_destroy(e);
}

TEST_F(PaletteTest, SuspendKeepsTheFadedColoursUntilTheNextApply) {
    set_entry(4, 200, 0, 0);
    pal_effect* e = pal_effect_create(0, 0, 0, 256, PAL_LEVEL_FULL, 0, 0, 0);
    pal_effects_suspend();
    EXPECT_EQ(device(4)[0], 0);
    EXPECT_FALSE(pal_is_dirty());
    // Writing an unrelated entry serves as the apply that brings entry 4 back to its master
    // colour.
    set_entry(5, 1, 1, 1);
    EXPECT_EQ(device(4)[0], 200) << "the next change that applies sees the suspended level";
    pal_effects_resume();
    set_entry(5, 1, 1, 1);
    EXPECT_EQ(device(4)[0], 0);
    pal_effect_destroy(e);
}

TEST_F(PaletteTest, Ramps) {
    // Steps count in 1/256 of a shade: 0x80 from 16 runs 16, 16.5, 17, 17.5, 18, and the fractions
    // are dropped.
    struct row {
        int32_t start, step;
        uint8_t want[5];
    } rows[] = {
        {16, 0x80, {16, 16, 17, 17, 18}},
        {40, 0, {40, 40, 40, 40, 40}},
        {20, -0x100, {20, 19, 18, 17, 16}},
        {254, 0x100, {254, 255, 0, 1, 2}},  // past 255 the low byte is kept
    };
    for (const row& r : rows) {
        colour_set_ramp(33, r.start, r.step);
        EXPECT_EQ(0, memcmp(shade_table[33], r.want, 5)) << r.start << " step " << r.step;
    }
    colour_set_ramp(0, 1, 0x7fffffff);  // the sum of steps goes far past 32 bits
    EXPECT_EQ(shade_table[0][0], 1);
    // (256 + 3 * 0x7fffffff) >> 8 is 0x1800000, whose low byte is 0.
    EXPECT_EQ(shade_table[0][3], 0);
    colour_alt_table = 2;
    colour_set_ramp_alt(71, 16, 0x80);
    EXPECT_EQ(colour_bright_tables[2][71][3], 17);
    EXPECT_EQ(colour_bright_tables[1][71][3], 0);
}

TEST_F(PaletteTest, RangesAreKeptInsideThePalette) {
    uint8_t rgb[30];
    for (int i = 0; i < 30; i++) rgb[i] = static_cast<uint8_t>(i + 1);
    // Only six of the ten triples fit, so entry 255 takes the sixth, 16, 17, 18.
    pal_set_colours(rgb, 250, 10, 1);
    EXPECT_EQ(device(255)[2], 18);
    // The triples for entries -2 and -1 are skipped, not shifted up: entry 0 takes the third,
    // which starts with 7.
    pal_set_colours(rgb, -2, 3, 1);
    EXPECT_EQ(device(0)[0], 7);
    pal_effect* e = pal_effect_create(0, 0, 200, 1000, PAL_LEVEL_FULL, 0, 0, 0);
    EXPECT_EQ(device(255)[2], 0);
    pal_effect_destroy(e);
}

TEST_F(PaletteTest, ColourInitSetsTheModeAndTheTables) {
    set_entry(12, 1, 2, 3);
    // A stale shade that colour_init must overwrite with the colour's own index.
    shade_table[12][40] = 99;
    EXPECT_EQ(colour_init(3, 0), 1);
    EXPECT_EQ(display_width, 320);
    EXPECT_EQ(colour_driver, 3);
    EXPECT_EQ(shade_table[12][40], 12);
    EXPECT_EQ(colour_replicate[0xab], 0xabababab);
    EXPECT_EQ(pal_master[12 * 3 + 2], 3) << "the master palette is read back from the device";
    platform::headless_set_mode_present(320, 200, false);
    display_reset_for_tests();
    ASSERT_EQ(ddraw_create(), 1);
    EXPECT_EQ(colour_init(0, 3), 0);
}

TEST_F(PaletteTest, LoadReadsRawTriples) {
    temp_dir dir;
    auto path = dir.path / "pal.rgb";
    FILE* f = fopen(path.c_str(), "wb");
    const uint8_t raw[6] = {9, 8, 7, 6, 5, 4};
    fwrite(raw, 1, 6, f);
    fclose(f);
    pal_load(path.c_str(), 20, 2, 1);
    EXPECT_EQ(device(21)[0], 6);
    EXPECT_EQ(device(20)[2], 7);
}

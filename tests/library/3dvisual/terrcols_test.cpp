/*
 * Checks the colours of distant ground and the tables built when the terrain colours are loaded.
 * The haze tests call terrain_haze_colour with a distance and a colour code and compare the
 * four-pixel pattern it returns, after pal3d_remap has been applied. The loading tests write a set
 * of files into a temporary directory, call terrain_load_colours and read the global palette,
 * shade and brightness tables. The fixture resets the palette around each test because those
 * tables are shared.
 */
#include "library/3dvisual/terrcols.h"

#include <gtest/gtest.h>

#include "library/3dvisual/pal3d.h"
#include "library/graphics/palette.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"
#include "support/terrain_files.h"

namespace {

// Five tiles of 2^22 units each, the distance at which the fade starts.
constexpr uint32_t TILES5 = 5u << 22;

// Repeats one colour in all four bytes: 100 gives 0x64646464.
uint32_t solid(int c) {
    return static_cast<uint32_t>(c) * 0x01010101u;
}
// Puts first in bytes 0 and 2 and second in bytes 1 and 3, so dither(144, 143) is 0x8f908f90. The
// second colour is widened before the shift by 24, since a colour of 128 or more would run into
// the sign bit of an int.
uint32_t dither(int first, int second) {
    return static_cast<uint32_t>(first) | second << 8 | first << 16 |
           static_cast<uint32_t>(second) << 24;
}

struct TerrainColours : ::testing::Test {
    void SetUp() override {
        pal_reset_for_tests();
        // An identity remap lets the haze tests state plain colour codes.
        for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(i);
    }
    void TearDown() override { pal_reset_for_tests(); }
};

TEST_F(TerrainColours, HazeGoesFromTheColourThroughItsFadeGroupToTheFarHaze) {
    // In the fade, v is the distance past five tiles divided by 2^20. An even v gives the solid
    // colour first + v / 2, an odd v dithers that colour with the next one up. Code 110 lies in
    // the ramp whose fade starts at 143, so v = 3 mixes 145 and 144, and v = 6 is solid 146. One
    // unit later the far haze takes over, counting from 135 for every ramp and stopping at v = 5.
    const struct {
        uint32_t distance;
        int code;
        uint32_t pattern;
    } cases[] = {
        {TILES5 - 1, 100, solid(100)},
        {0, 0xff, solid(0x4f)},
        {TILES5 + 0x100000, 100, dither(144, 143)},  // v = 1
        {TILES5 + 0xfffff, 100, solid(143)},         // v = 0
        {TILES5 + 0x100000, 83, dither(140, 139)},
        {TILES5 + 0x100000, 98, dither(140, 139)},
        {TILES5 + 0x100000, 115, dither(148, 147)},
        {TILES5 + 0x100000, 126, dither(148, 147)},
        {TILES5 + 0x100000, 82, dither(152, 151)},   // ramp A
        {TILES5 + 0x100000, 130, dither(152, 151)},  // ramp E
        {TILES5 + 0x100000, 0xff, dither(152, 151)},
        {TILES5 + 0x300000, 110, dither(145, 144)},  // v = 3
        {TILES5 + 0x600000, 100, solid(146)},        // the fourth fade colour
        {TILES5 + 0x600000, 0xff, solid(154)},
        {TILES5 + 0x600001, 100, solid(135)},                 // far haze begins
        {TILES5 + 0x6fffff, 120, solid(136)},                 // v = 2
        {TILES5 + 0x8ccccc, 100, dither(138, 137)},           // v = 5 and no further
        {TILES5 + 6291456 + 1957340, 100, dither(137, 136)},  // v = 3.99999
        {0xffffffffu, 100, dither(138, 137)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terrain_haze_colour(c.distance, static_cast<uint8_t>(c.code)), c.pattern)
            << std::hex << c.distance << " " << std::dec << c.code;
    // Code 0xff is 0x4f at every distance.
    for (uint32_t d = 0; d < 0x2000000; d += 0x10001)
        ASSERT_EQ(terrain_haze_colour(d, 0xff), terrain_haze_colour(d, 0x4f)) << d;
}

TEST_F(TerrainColours, HazeGoesThroughTheActiveRemap) {
    // The remap acts on the finished colours, not on the code that chooses the ramp: 100 becomes
    // 155, and the pair 144 and 143 becomes 111 and 112.
    for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(255 - i);
    EXPECT_EQ(terrain_haze_colour(0, 100), solid(155));
    EXPECT_EQ(terrain_haze_colour(TILES5 + 0x100000, 100), dither(255 - 144, 255 - 143));
    for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(i);
}

TEST_F(TerrainColours, LoadSetsColoursRampsFadeRowsAndBrightnessRows) {
    temp_dir dir(true);
    terrain_files().write("z.wz", "3d");
    terrain_load_colours("Z.WZ\\");
    EXPECT_EQ(terrain_ground_colour, 166);
    EXPECT_EQ(pal_master[71 * 3 + 1], 1);  // the file's first colour, not yet applied
    // The file holds 64 colours for entries 71 to 134, and channel c of its colour n has the value
    // 4 * n + c. The last one checked is therefore n = 63, c = 2.
    EXPECT_EQ(pal_master[134 * 3 + 2], 63 * 4 + 2);
    // A ramp colour keeps itself at full light and falls to its ramp's first colour.
    const struct {
        // Light moves a colour along its own ramp in proportion: row 90 is 7 above its ramp's
        // start at 83, and light 128 keeps about half of that, 3.5, rounded to 4, which gives 87.
        int row, light, colour;
    } shades[] = {{71, 0, 71},     {82, 255, 82},   {82, 0, 71},    {90, 128, 87},
                  {134, 255, 134}, {127, 255, 127}, {170, 255, 87}, {177, 255, 83 + 6},
                  {207, 255, 112}, {237, 0, 127},   {230, 40, 129}};
    for (const auto& s : shades)
        EXPECT_EQ(shade_table[s.row][s.light], s.colour) << s.row << " " << s.light;
    // Factor 1.0 flattens every ramp to one colour; other rows stay 0.
    const struct {
        // The single colour sits a quarter of the way up its ramp: 71 + 12 / 4 = 74, 83 + 16 / 4 =
        // 87, 127 + 8 / 4 = 129.
        int first, last, colour;
    } flat[] = {{71, 82, 74}, {83, 98, 87}, {99, 114, 103}, {115, 126, 118}, {127, 134, 129}};
    for (const auto& f : flat)
        for (int row = f.first; row <= f.last; row++)
            for (int l : {0, 100, 255}) ASSERT_EQ(colour_bright_tables[3][row][l], f.colour) << row;
    EXPECT_EQ(colour_bright_tables[3][70][255], 0);
    EXPECT_EQ(colour_bright_tables[3][135][255], 0);
    // Factor 0.15 starts every ramp at its first colour and keeps the steps.
    EXPECT_EQ(colour_bright_tables[0][82][255], 71 + 10);
    EXPECT_EQ(colour_bright_tables[0][71][255], 71);
    // Factor 0.7: A starts 2 up and steps a third of the way (single precision: i = 3 gives 1).
    EXPECT_EQ(colour_bright_tables[2][74][255], 73 + 0);
    EXPECT_EQ(colour_bright_tables[2][71 + 11][255], 73 + 3 - 1);
}

TEST_F(TerrainColours, AColourFileOfTheWrongSizeIsFatal) {
    temp_dir dir(true);
    terrain_files().write("z.wz", "3d");
    // One byte short of 64 colours at three bytes each.
    terrain_files::write_bytes("z.wz/TERRAIN.RGB", std::vector<uint8_t>(191));
    EXPECT_FATAL(terrain_load_colours("Z.WZ\\"),
                 "File Z.WZ\\TERRAIN.RGB is 191 bytes long, not 192");
    // Writes the whole set again so that the colour file passes its check and the load gets as far
    // as TERRCOLS.BIN.
    terrain_files().write("z.wz", "3d");
    terrain_files::write_bytes("z.wz/TERRCOLS.BIN", std::vector<uint8_t>(3));
    EXPECT_FATAL(terrain_load_colours("Z.WZ\\"), "File Z.WZ\\TERRCOLS.BIN is 3 bytes long, not 2");
}

}  // namespace

/*
 * Checks text drawing from the glyph tables up to whole strings, by reading pixels straight from
 * the memory under a 40 x 20 screen. The selected screen, the selected font and text_cursor are
 * globals that each draw call uses, and drawing moves the cursor on. The fixture therefore sets
 * all three before a test and puts the screen and font back afterwards. Fonts with their own glyph
 * routine and text drawn into a plain buffer are covered at the end.
 */
#include "library/graphics/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/screen.h"

namespace {

struct FontTest : ::testing::Test {
    std::vector<uint8_t> px = std::vector<uint8_t>(40 * 20, 0);
    screen* s = nullptr;
    void SetUp() override {
        screen_reset_for_tests();
        s = screen_create_on(40, 20, 0, px.data());
        screen_select(s);
        font_select(&font_3x5);
        text_cursor = {0, 0, 15};
    }
    void TearDown() override {
        // The screen goes first: its pixels are in px, which lives until the fixture is destroyed.
        screen_destroy(s);
        screen_reset_for_tests();
        font_select(&font_3x5);
    }
    // Rows of '#' and '.' of the w x h pixels at (x, y).
    std::string art(int x, int y, int w, int h) {
        std::string out;
        for (int r = 0; r < h; r++) {
            if (r) out += ' ';
            for (int c = 0; c < w; c++) out += px[(y + r) * 40 + x + c] ? '#' : '.';
        }
        return out;
    }
};

// One byte per glyph row, with the top bit as the leftmost pixel; a space separates the rows.
std::string glyph_art(const uint8_t* rows, int n, int cols) {
    std::string out;
    for (int r = 0; r < n; r++) {
        if (r) out += ' ';
        for (int c = 0; c < cols; c++) out += (rows[r] & (0x80 >> c)) ? '#' : '.';
    }
    return out;
}

}  // namespace

TEST_F(FontTest, TheGlyphsThatAreFixed) {
    struct row {
        bool large;
        int code;
        const char* art;
    } rows[] = {
        {false, '0', "### #.# #.# #.# ###"},
        {false, '1', ".#. ##. .#. .#. ###"},
        {false, 127, "### ### ### ### ###"},
        {true, '?', ".###. #...# ....# ...#. ..#.. ..... ..#.. ..... ....."},
        {true, 127, "...#. ..##. .###. ####. .###. ..##. ...#. ..... ....."},
        {false, ' ', "... ... ... ... ..."},
    };
    for (const row& r : rows) {
        // Glyphs lie one after another by code, 9 or 5 bytes each: '0' is code 48, so its small
        // glyph starts at byte 240.
        const uint8_t* g = r.large ? &font_5x9_glyphs[r.code * 9] : &font_3x5_glyphs[r.code * 5];
        EXPECT_EQ(glyph_art(g, r.large ? 9 : 5, r.large ? 5 : 3), r.art) << r.code;
    }
}

TEST_F(FontTest, EveryPrintableCodeHasAGlyph) {
    for (int c = 0; c < 128; c++) {
        bool small = false, large = false;
        for (int r = 0; r < 5; r++) small |= font_3x5_glyphs[c * 5 + r] != 0;
        for (int r = 0; r < 9; r++) large |= font_5x9_glyphs[c * 9 + r] != 0;
        // Codes 0 to 32, the space among them, must be blank, and 33 to 127 must have at least one
        // pixel.
        bool printable = c >= 33;
        EXPECT_EQ(small, printable) << c;
        EXPECT_EQ(large, printable) << c;
    }
    // Bits outside the cell would draw into the next character.
    for (int i = 0; i < 128 * 5; i++) EXPECT_EQ(font_3x5_glyphs[i] & 0x1f, 0) << i / 5;
    for (int i = 0; i < 128 * 9; i++) EXPECT_EQ(font_5x9_glyphs[i] & 0x07, 0) << i / 9;
}

TEST_F(FontTest, WidthsAndTheCursor) {
    // Each character advances by its cell and one column of space, 4 or 6 pixels. The code 0x80
    // has no glyph but still advances, so three characters of the large font make 18.
    struct row {
        const font* f;
        const char* text;
        int width;
    } rows[] = {
        {&font_3x5, "AB", 8}, {&font_3x5, "", 0}, {&font_5x9, "AB", 12}, {&font_5x9, "x\x80y", 18}};
    for (const row& r : rows) {
        font_select(r.f);
        EXPECT_EQ(font_string_width(r.text), r.width) << r.text;
        text_cursor.x = 10;
        font_draw_string(r.text);
        EXPECT_EQ(text_cursor.x, 10 + r.width) << r.text;
    }
    font_select(&font_5x9);
    EXPECT_EQ(font_height(), 10);
    font_select(&font_3x5);
    EXPECT_EQ(font_height(), 6);
}

TEST_F(FontTest, DrawsInTheCursorColourAtTheCursor) {
    text_cursor = {2, 3, 9};
    font_draw_string("10");
    EXPECT_EQ(art(2, 3, 8, 5), ".#..###. ##..#.#. .#..#.#. .#..#.#. ###.###.");
    EXPECT_EQ(px[3 * 40 + 3], 9);
    EXPECT_EQ(art(0, 0, 40, 3),
              std::string(40, '.') + " " + std::string(40, '.') + " " + std::string(40, '.'));
}

TEST_F(FontTest, AGlyphAcrossTheClipDrawsOnlyInside) {
    screen_set_clip(3, 2, 39, 3);
    text_cursor = {2, 1, 1};
    // The clip edges are inclusive. Row 2 holds #.# from x 2: the first pixel is cut off and the
    // one at x 4 remains.
    font_draw_char('0');
    // Column x = 2 and rows y = 1, 4, 5 are outside.
    EXPECT_EQ(art(2, 1, 3, 5), "... ..# ..# ... ...");
}

TEST_F(FontTest, HighCodesAreBlank) {
    text_cursor = {0, 0, 1};
    // Where char is signed these codes are negative, and used as an index unconverted they would
    // point before the glyph table.
    font_draw_string("\xC1\xFF");
    EXPECT_EQ(text_cursor.x, 8);
    for (uint8_t p : px) ASSERT_EQ(p, 0);
}

namespace {
int glyph_calls = 0;
int last_colour = -1;
void counting_glyph(int32_t, int32_t, int32_t, int32_t colour) {
    glyph_calls++;
    last_colour = colour;
    text_cursor.x += 100;  // a routine may move the cursor itself
}
}  // namespace

TEST_F(FontTest, ProportionalFontsAndTheirOwnColours) {
    uint8_t widths[256] = {};
    widths['i'] = 2;
    widths['m'] = 6;
    font f = {counting_glyph, 7, 11, FONT_PROPORTIONAL | FONT_OWN_COLOURS, widths};
    font_select(&f);
    text_cursor = {0, 0, 9};
    glyph_calls = 0;
    font_draw_string("im");
    EXPECT_EQ(glyph_calls, 2);
    EXPECT_EQ(last_colour, 0) << "glyphs with their own colours get none";
    // The routine adds 100 per call, and font_draw_string adds the table width and one column on
    // top: 2 + 1 for i and 6 + 1 for m. The fixed width 7 is not used.
    EXPECT_EQ(text_cursor.x, 200 + 3 + 7);
    EXPECT_EQ(font_string_width("i"), 3);
    EXPECT_EQ(font_height(), 12);
}

TEST_F(FontTest, TextIntoAPlainBufferIsClipped) {
    // The eight bytes behind the 12 x 8 pixels are a guard that must stay zero.
    std::vector<uint8_t> buf(12 * 8 + 8, 0);
    font_5x9_text_into(buf.data(), 12, 8, 12, 8, -2, "??", 3);
    for (size_t i = 12 * 8; i < buf.size(); i++) EXPECT_EQ(buf[i], 0);
    // "?" from y -2: its rows 2, 3, 4 (....#, ...#., ..#..) land on rows 0, 1, 2.
    EXPECT_EQ(buf[0 * 12 + 11], 0) << "column 12 is past the buffer";
    // Glyph row 3 has its pixel in column 3, so from x 8 it lands on column 11, the last one. The
    // second character starts at x 14, wholly outside.
    EXPECT_EQ(buf[1 * 12 + 11], 3);
    EXPECT_EQ(buf[2 * 12 + 10], 3);
}

// Fonts and text: the current font, the text cursor and the two built-in bitmap fonts.
#include "library/graphics/font.h"

#include <array>
#include <cstddef>

#include "library/graphics/screen.h"
#include "library/system/window.h"

namespace {

// Glyph art: rows separated by blanks, '#' a set pixel; missing rows at the bottom are blank.
template <int Rows, int Cols>
constexpr std::array<uint8_t, 128 * Rows> build_glyphs(const char* const (&art)[128]) {
    // Starts zero-filled, so codes without art and rows the art leaves out end up as 0, which the
    // drawing loops skip as blank rows.
    std::array<uint8_t, 128 * Rows> out{};
    for (int c = 0; c < 128; c++) {
        const char* p = art[c];
        // A null entry is a blank glyph; its bytes keep the 0 they started with.
        if (!p) continue;
        int row = 0, col = 0;
        // The limit on row matters as much as the end of the string: a string with too many rows
        // would otherwise run on into the bytes of the next glyph.
        for (; *p && row < Rows; p++) {
            // One blank closes one row, so two blanks together would leave an empty row between
            // them.
            if (*p == ' ') {
                row++;
                col = 0;
                continue;
            }
            // Column 0 goes to the top bit: ".#." becomes 0x40 and "#.#" becomes 0x80 | 0x20 =
            // 0xa0. Marks beyond the last column are ignored, and since a row is a single byte a
            // glyph can be at most 8 columns wide.
            if (*p == '#' && col < Cols) out[c * Rows + row] |= static_cast<uint8_t>(0x80 >> col);
            col++;
        }
    }
    return out;
}

// Indexed by character code, so an entry's place in the list is its meaning: 33 nulls cover codes
// 0 to 32 and '!' follows at 33. Adding or removing a line shifts the glyphs after it. An entry
// holds five rows of three columns.
constexpr const char* small_art[128] = {
    // 0..31: control codes are blank; 32: space
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    ".#. .#. .#. ... .#.",  // !
    "#.# #.# ... ... ...",  // "
    "#.# ### #.# ### #.#",  // #
    ".## ##. ### .## ##.",  // $
    "#.# ..# .#. #.. #.#",  // %
    ".#. #.# .#. #.# .##",  // &
    ".#. .#. ... ... ...",  // '
    "..# .#. .#. .#. ..#",  // (
    "#.. .#. .#. .#. #..",  // )
    "... #.# .#. #.# ...",  // *
    "... .#. ### .#. ...",  // +
    "... ... ... .#. #..",  // ,
    "... ... ### ... ...",  // -
    "... ... ... ... .#.",  // .
    "..# ..# .#. #.. #..",  // /
    "### #.# #.# #.# ###",  // 0
    ".#. ##. .#. .#. ###",  // 1
    "### ..# ### #.. ###",  // 2
    "### ..# .## ..# ###",  // 3
    "#.# #.# ### ..# ..#",  // 4
    "### #.. ### ..# ###",  // 5
    "### #.. ### #.# ###",  // 6
    "### ..# ..# .#. .#.",  // 7
    "### #.# ### #.# ###",  // 8
    "### #.# ### ..# ###",  // 9
    "... .#. ... .#. ...",  // :
    "... .#. ... .#. #..",  // ;
    "..# .#. #.. .#. ..#",  // <
    "... ### ... ### ...",  // =
    "#.. .#. ..# .#. #..",  // >
    "### ..# .## ... .#.",  // ?
    "### #.# ### #.. .##",  // @
    ".#. #.# ### #.# #.#",  // A
    "##. #.# ##. #.# ##.",  // B
    ".## #.. #.. #.. .##",  // C
    "##. #.# #.# #.# ##.",  // D
    "### #.. ##. #.. ###",  // E
    "### #.. ##. #.. #..",  // F
    ".## #.. #.# #.# .##",  // G
    "#.# #.# ### #.# #.#",  // H
    "### .#. .#. .#. ###",  // I
    "..# ..# ..# #.# .#.",  // J
    "#.# #.# ##. #.# #.#",  // K
    "#.. #.. #.. #.. ###",  // L
    "#.# ### ### #.# #.#",  // M
    "##. #.# #.# #.# #.#",  // N
    ".#. #.# #.# #.# .#.",  // O
    "##. #.# ##. #.. #..",  // P
    ".#. #.# #.# ##. .##",  // Q
    "##. #.# ##. #.# #.#",  // R
    ".## #.. .#. ..# ##.",  // S
    "### .#. .#. .#. .#.",  // T
    "#.# #.# #.# #.# ###",  // U
    "#.# #.# #.# #.# .#.",  // V
    "#.# #.# ### ### #.#",  // W
    "#.# #.# .#. #.# #.#",  // X
    "#.# #.# .#. .#. .#.",  // Y
    "### ..# .#. #.. ###",  // Z
    "##. #.. #.. #.. ##.",  // [
    "#.. #.. .#. ..# ..#",  // backslash
    ".## ..# ..# ..# .##",  // ]
    ".#. #.# ... ... ...",  // ^
    "... ... ... ... ###",  // _
    "#.. .#. ... ... ...",  // `
    "... .## #.# #.# .##",  // a
    "#.. ##. #.# #.# ##.",  // b
    "... .## #.. #.. .##",  // c
    "..# .## #.# #.# .##",  // d
    "... .#. ### #.. .##",  // e
    "..# .#. ### .#. .#.",  // f
    "... .## #.# .## ##.",  // g
    "#.. ##. #.# #.# #.#",  // h
    ".#. ... .#. .#. .#.",  // i
    "..# ... ..# #.# .#.",  // j
    "#.. #.# ##. #.# #.#",  // k
    "##. .#. .#. .#. ###",  // l
    "... ### ### #.# #.#",  // m
    "... ##. #.# #.# #.#",  // n
    "... .#. #.# #.# .#.",  // o
    "... ##. #.# ##. #..",  // p
    "... .## #.# .## ..#",  // q
    "... .## #.. #.. #..",  // r
    "... .## ##. ..# ##.",  // s
    ".#. ### .#. .#. ..#",  // t
    "... #.# #.# #.# .##",  // u
    "... #.# #.# #.# .#.",  // v
    "... #.# #.# ### ###",  // w
    "... #.# .#. .#. #.#",  // x
    "#.# #.# .## ..# ##.",  // y
    "... ### .## #.. ###",  // z
    ".## .#. ##. .#. .##",  // {
    ".#. .#. .#. .#. .#.",  // |
    "##. .#. .## .#. ##.",  // }
    "... .## ##. ... ...",  // ~
    "### ### ### ### ###",  // 127: a filled block
};

// Same indexing as small_art, with rows five columns wide. Capitals and digits use seven rows and
// leave the last two of the nine blank; g, j, p, q and y use all nine for their tails. Marks such
// as the quotes stop after three rows and rely on the zero fill for the remainder.
constexpr const char* large_art[128] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#..",              // !
    ".#.#. .#.#. .#.#.",                                      // "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.",              // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#..",              // $
    "##... ##..# ...#. ..#.. .#... #..## ...##",              // %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#",              // &
    "..#.. ..#.. .#...",                                      // '
    "...#. ..#.. .#... .#... .#... ..#.. ...#.",              // (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#...",              // )
    "..... ..#.. #.#.# .###. #.#.# ..#.. .....",              // *
    "..... ..#.. ..#.. ##### ..#.. ..#.. .....",              // +
    "..... ..... ..... ..... .##.. ..#.. .#...",              // ,
    "..... ..... ..... ##### ..... ..... .....",              // -
    "..... ..... ..... ..... ..... .##.. .##..",              // .
    "..... ....# ...#. ..#.. .#... #.... .....",              // /
    ".###. #...# #..## #.#.# ##..# #...# .###.",              // 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",              // 1
    ".###. #...# ....# ...#. ..#.. .#... #####",              // 2
    "##### ...#. ..#.. ...#. ....# #...# .###.",              // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#.",              // 4
    "##### #.... ####. ....# ....# #...# .###.",              // 5
    "..##. .#... #.... ####. #...# #...# .###.",              // 6
    "##### ....# ...#. ..#.. .#... .#... .#...",              // 7
    ".###. #...# #...# .###. #...# #...# .###.",              // 8
    ".###. #...# #...# .#### ....# ...#. .##..",              // 9
    "..... .##.. .##.. ..... .##.. .##.. .....",              // :
    "..... .##.. .##.. ..... .##.. ..#.. .#...",              // ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#.",              // <
    "..... ..... ##### ..... ##### ..... .....",              // =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#...",              // >
    ".###. #...# ....# ...#. ..#.. ..... ..#..",              // ?
    ".###. #...# ....# .##.# #.#.# #.#.# .###.",              // @
    ".###. #...# #...# ##### #...# #...# #...#",              // A
    "####. #...# #...# ####. #...# #...# ####.",              // B
    ".###. #...# #.... #.... #.... #...# .###.",              // C
    "###.. #..#. #...# #...# #...# #..#. ###..",              // D
    "##### #.... #.... ####. #.... #.... #####",              // E
    "##### #.... #.... ####. #.... #.... #....",              // F
    ".###. #...# #.... #.### #...# #...# .####",              // G
    "#...# #...# #...# ##### #...# #...# #...#",              // H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",              // I
    "..### ...#. ...#. ...#. ...#. #..#. .##..",              // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...#",              // K
    "#.... #.... #.... #.... #.... #.... #####",              // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...#",              // M
    "#...# #...# ##..# #.#.# #..## #...# #...#",              // N
    ".###. #...# #...# #...# #...# #...# .###.",              // O
    "####. #...# #...# ####. #.... #.... #....",              // P
    ".###. #...# #...# #...# #.#.# #..#. .##.#",              // Q
    "####. #...# #...# ####. #.#.. #..#. #...#",              // R
    ".#### #.... #.... .###. ....# ....# ####.",              // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",              // T
    "#...# #...# #...# #...# #...# #...# .###.",              // U
    "#...# #...# #...# #...# #...# .#.#. ..#..",              // V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",              // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...#",              // X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",              // Y
    "##### ....# ...#. ..#.. .#... #.... #####",              // Z
    ".###. .#... .#... .#... .#... .#... .###.",              // [
    "..... #.... .#... ..#.. ...#. ....# .....",              // backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###.",              // ]
    "..#.. .#.#. #...#",                                      // ^
    "..... ..... ..... ..... ..... ..... #####",              // _
    ".#... ..#.. ...#.",                                      // `
    "..... ..... .###. ....# .#### #...# .####",              // a
    "#.... #.... #.##. ##..# #...# #...# ####.",              // b
    "..... ..... .###. #.... #.... #...# .###.",              // c
    "....# ....# .##.# #..## #...# #...# .####",              // d
    "..... ..... .###. #...# ##### #.... .###.",              // e
    "..##. .#..# .#... ###.. .#... .#... .#...",              // f
    "..... ..... .#### #...# #...# .#### ....# ....# .###.",  // g
    "#.... #.... #.##. ##..# #...# #...# #...#",              // h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###.",              // i
    "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##..",  // j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#.",              // k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",              // l
    "..... ..... ##.#. #.#.# #.#.# #...# #...#",              // m
    "..... ..... #.##. ##..# #...# #...# #...#",              // n
    "..... ..... .###. #...# #...# #...# .###.",              // o
    "..... ..... ####. #...# #...# ####. #.... #.... #....",  // p
    "..... ..... .#### #...# #...# .#### ....# ....# ....#",  // q
    "..... ..... #.##. ##..# #.... #.... #....",              // r
    "..... ..... .###. #.... .###. ....# ####.",              // s
    ".#... .#... ###.. .#... .#... .#..# ..##.",              // t
    "..... ..... #...# #...# #...# #..## .##.#",              // u
    "..... ..... #...# #...# #...# .#.#. ..#..",              // v
    "..... ..... #...# #...# #.#.# #.#.# .#.#.",              // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...#",              // x
    "..... ..... #...# #...# #...# .#### ....# ....# .###.",  // y
    "..... ..... ##### ...#. ..#.. .#... #####",              // z
    "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#.",              // {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",              // |
    ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#...",              // }
    "..... ..... .#... #.#.# ...#. ..... .....",              // ~
    "...#. ..##. .###. ####. .###. ..##. ...#.",              // 127: a left-pointing triangle
};

}  // namespace

// The template takes rows before columns, so the 3 x 5 font is <5, 3>. Builder and art are both
// constexpr, so the tables are filled before start-up code with side effects, such as the painter
// registration further down, can run.
const std::array<uint8_t, 128 * 5> font_3x5_glyphs = build_glyphs<5, 3>(small_art);
const std::array<uint8_t, 128 * 9> font_5x9_glyphs = build_glyphs<9, 5>(large_art);

const font font_3x5 = {gfx_draw_glyph_small, 3, 5, 0, nullptr};
// By the same rule these cells are 6 pixels wide and 10 high around a 5 x 9 glyph.
const font font_5x9 = {gfx_draw_glyph_large, 5, 9, 0, nullptr};
// Shared by the string routines: the caller sets position and colour, and font_draw_char moves x
// along.
text_cursor_state text_cursor = {0, 0, 15};
// A copy of the record, not a pointer to it, so later changes to font_current leave font_3x5 as it
// is. It has to stay below font_3x5, which it is copied from.
font font_current = font_3x5;

namespace {

// Codes of 128 and above (chat and network text) have no glyph: they draw as blanks.
template <int Rows, int Cols>
void draw_glyph(const std::array<uint8_t, 128 * Rows>& glyphs, int32_t code, int32_t x, int32_t y,
                int32_t colour) {
    // Keeps the index inside the 128 glyphs. font_draw_char passes codes up to 255, so the upper
    // test is met in ordinary use.
    if (code < 0 || code > 127) return;
    // Glyphs lie one after another, Rows bytes apart: 'A' is code 65, so its five small rows start
    // at byte 325.
    const uint8_t* g = &glyphs[static_cast<size_t>(code) * Rows];
    uint8_t c = static_cast<uint8_t>(colour);
    // One test for the whole cell saves the tests on rows and pixels when nothing needs cutting.
    // Clip edges are inclusive, hence the - 1: a 3-column glyph at x = 10 covers 10 to 12 and fits
    // if clip_x2 is 12. The clip is the sole bound used here, so it must itself lie within the
    // screen.
    bool inside = x >= scr.clip_x1 && y >= scr.clip_y1 && x + Cols - 1 <= scr.clip_x2 &&
                  y + Rows - 1 <= scr.clip_y2;
    for (int r = 0; r < Rows; r++) {
        uint8_t bits = g[r];
        if (!bits) continue;
        int32_t py = y + r;
        // Must come before scr.rows is indexed, as py can be negative or below the last row when
        // the glyph is partly outside.
        if (!inside && (py < scr.clip_y1 || py > scr.clip_y2)) continue;
        uint8_t* row = scr.rows[py];
        for (int k = 0; k < Cols; k++) {
            // Bits are read in the order build_glyphs set them: 0xa0 draws columns 0 and 2. Clear
            // bits leave the screen as it was, so text has no background.
            if (!(bits & (0x80 >> k))) continue;
            int32_t px = x + k;
            if (!inside && (px < scr.clip_x1 || px > scr.clip_x2)) continue;
            row[px] = c;
        }
    }
}

// The start-up window's lines are drawn in the built-in font.
struct painter_registered {
    // Runs while the program's static objects are being built, so the painter is in place without
    // a call from elsewhere. The one object of this type exists for that side effect.
    painter_registered() {
        window_set_text_painter([](uint8_t* image, int w, int h, int x, int y, const char* text) {
            // The width is passed as the pitch too, so the image must have no padding between its
            // rows. Set pixels get the value 1.
            font_5x9_text_into(image, w, h, w, x, y, text, 1);
        });
    }
} painter_registered_entry;

}  // namespace

// Gives the template the signature of font_glyph_fn so that a font record can point to it. It
// draws from its own table whatever font_current holds, and does not move the cursor.
void gfx_draw_glyph_small(int32_t code, int32_t x, int32_t y, int32_t colour) {
    draw_glyph<5, 3>(font_3x5_glyphs, code, x, y, colour);
}

// The 5 x 9 counterpart, held by font_5x9.
void gfx_draw_glyph_large(int32_t code, int32_t x, int32_t y, int32_t colour) {
    draw_glyph<9, 5>(font_5x9_glyphs, code, x, y, colour);
}

// Null keeps the font in use. The record is copied but a width table is not, so the array behind
// widths must outlive the selection.
void font_select(const font* f) {
    if (f) font_current = *f;
}

int32_t font_char_width(int32_t code) {
    // Both the flag and a table are needed; otherwise the fixed advance applies. The mask keeps
    // the index within the table's 256 entries, even for a negative code. An entry of 5 means 6
    // pixels.
    if ((font_current.flags & FONT_PROPORTIONAL) && font_current.widths)
        return font_current.widths[code & 0xff] + 1;
    return font_current.advance_m1 + 1;
}

// The distance from one text line to the next, blank row included: 6 for font_3x5 and 10 for
// font_5x9. Callers add it to text_cursor.y themselves, as nothing here changes y.
int32_t font_height() {
    return font_current.height_m1 + 1;
}

void font_draw_char(int32_t code) {
    // Brings the code to 0..255 before both uses, so the glyph routine and the width lookup see
    // the same character: -1 becomes 255.
    code &= 0xff;
    if (font_current.glyph) {
        // Fonts whose glyphs carry their own colours get 0 in place of the cursor's colour.
        int32_t colour = (font_current.flags & FONT_OWN_COLOURS) ? 0 : text_cursor.colour;
        font_current.glyph(code, text_cursor.x, text_cursor.y, colour);
    }
    // Moves on even if nothing was drawn, so a code without a glyph still takes up its cell. There
    // is no wrapping at the right edge.
    text_cursor.x += font_char_width(code);
}

// Leaves the cursor after the last character, so a second call continues the same line. Control
// codes get no special treatment: with the built-in fonts a newline is one blank cell.
void font_draw_string(const char* text) {
    if (!text) return;
    // Plain char may be signed, so the cast turns bytes of 128 and above into 128..255 instead of
    // negative numbers.
    for (const char* p = text; *p; p++) font_draw_char(static_cast<uint8_t>(*p));
}

// Adds up the same widths font_draw_string moves the cursor by, so the result can be used to
// centre or right-align text before drawing. It includes the blank column after the last
// character: "ABC" in font_3x5 gives 12, not 11. Null gives 0.
int32_t font_string_width(const char* text) {
    int32_t w = 0;
    if (!text) return 0;
    for (const char* p = text; *p; p++) w += font_char_width(static_cast<uint8_t>(*p));
    return w;
}

// Tests rows and columns against the buffer one by one, so x and y may be negative and the text
// may run past an edge. The pitch is the distance in bytes between rows and may exceed the width.
void font_5x9_text_into(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x,
                        int32_t y, const char* text, uint8_t colour) {
    if (!pixels || !text) return;
    // x moves in the loop header so that the continue for codes above 127 still leaves a 6-pixel
    // gap.
    for (const char* p = text; *p; p++, x += font_5x9.advance_m1 + 1) {
        auto code = static_cast<uint8_t>(*p);
        if (code > 127) continue;
        for (int r = 0; r < 9; r++) {
            // The same layout draw_glyph reads, with nine bytes to a glyph.
            uint8_t bits = font_5x9_glyphs[code * 9u + r];
            int32_t py = y + r;
            if (!bits || py < 0 || py >= height) continue;
            for (int k = 0; k < 5; k++) {
                int32_t px = x + k;
                // Tested against the width, not the pitch, so padding bytes stay untouched. The
                // offset is multiplied in pointer size to keep large buffers from overflowing 32
                // bits.
                if ((bits & (0x80 >> k)) && px >= 0 && px < width)
                    pixels[static_cast<intptr_t>(py) * pitch + px] = colour;
            }
        }
    }
}

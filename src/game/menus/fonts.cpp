// The front-end fonts: 256 glyphs cut from a 640 x 480 sheet, 32 to a row on a 17-pixel pitch.
#include "game/menus/fonts.h"

#include <cstring>

#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/picture.h"
#include "library/os/file.h"
#include "library/system/memory.h"

namespace {

// Cuts 256 glyphs out of one picture into static sprites, measures their widths, and draws them in
// a requested ink colour through a remap table. font_load has to run before drawing or width
// lookups, because the sprites and width tables are all zero until then. Both fonts share the same
// sprites.
constexpr int GLYPH = 16, PITCH = 17;

uint8_t glyph_pixels[256][GLYPH * GLYPH];
sprite glyph_sprites[256];
uint8_t menu_widths[256];
uint8_t list_widths[256];

void draw(int32_t code, int32_t x, int32_t y, int32_t colour) {
    uint8_t remap[256];
    // Stored value 1 is the ink; the others are the sheet's own shading colours.
    for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(i);
    remap[0] = 0;
    remap[1] = static_cast<uint8_t>(colour);
    // The mask keeps the index within 0 to 255, even for a negative code from a signed char.
    gfx_draw_sprite_remap(x, y, &glyph_sprites[code & 0xff], remap);
}

}  // namespace

const font front_menu_font = {font_draw_glyph, 11, 15, FONT_PROPORTIONAL, menu_widths};
const font front_list_font = {font_draw_glyph_low, 11, 19, FONT_PROPORTIONAL, list_widths};

void font_draw_glyph(int32_t code, int32_t x, int32_t y, int32_t colour) {
    draw(code, x, y, colour);
}

void font_draw_glyph_low(int32_t code, int32_t x, int32_t y, int32_t colour) {
    draw(code, x, y + 1, colour);
}

int32_t font_glyph_width(int32_t code) {
    return menu_widths[code & 0xff];
}

void font_load() {
    memset(glyph_pixels, 0, sizeof glyph_pixels);
    for (int c = 0; c < 256; c++) glyph_sprites[c] = {GLYPH, GLYPH, 0, 0, glyph_pixels[c]};
    uint8_t* sheet = nullptr;
    int32_t w = 0, h = 0;
    bool loaded = file_exists("fonts\\11x15.lbm") &&
                  load_picture("fonts\\11x15.lbm", &sheet, &w, &h, 0, nullptr) && sheet;
    for (int c = 0; c < 256; c++) {
        // 544 is 32 columns of 17 pixels: code 65 gives gx = 1105 % 544 = 17 and gy = 34.
        int gx = (PITCH * c) % 544, gy = PITCH * (c / 32);
        int widest = -1;
        for (int y = 0; loaded && y < GLYPH; y++)
            for (int x = 0; x < GLYPH; x++) {
                int sx = gx + x, sy = gy + y;
                // A sheet smaller than the grid leaves the missing pixels at 0.
                if (sx >= w || sy >= h) continue;
                uint8_t v = sheet[static_cast<size_t>(sy) * w + sx];
                // Sheet values 0 and 1 are background; the rest drop by one, so 2 becomes the ink
                // value 1.
                if (v <= 1) continue;
                glyph_pixels[c][y * GLYPH + x] = static_cast<uint8_t>(v - 1);
                if (x > widest) widest = x;
            }
        // The rightmost inked column is the width, so ink up to column 9 gives 9.
        menu_widths[c] = static_cast<uint8_t>(widest < 0 ? 4 : widest);
    }
    // Digits share the widest digit's width, so that columns of numbers line up.
    uint8_t digit = 0;
    for (int c = '0'; c <= '9'; c++) digit = menu_widths[c] > digit ? menu_widths[c] : digit;
    for (int c = '0'; c <= '9'; c++) menu_widths[c] = digit;
    // Copied after the digits are evened out, so both fonts align numbers.
    memcpy(list_widths, menu_widths, sizeof list_widths);
    if (sheet) MEM_FREE(sheet);
}

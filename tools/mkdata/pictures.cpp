// The pictures that start-up shows, written with the program's own picture writer.
#include <cstring>

#include "library/graphics/font.h"
#include "library/graphics/picture.h"
#include "tools/mkdata/mkdata.h"

namespace {

constexpr int W = 640, H = 480;

void big_text(std::vector<uint8_t>& px, int x, int y, int scale, const char* text, uint8_t colour) {
    mkdata_text(px, W, x, y, scale, text, colour);
}

// Each character takes a cell of 6 * scale pixels, the blank column after it included, matching
// the step in mkdata_text. "VYR" at scale 16 is 3 * 96 = 288 wide, so it starts at (640 - 288) / 2
// = 176.
int centred(const char* text, int scale) {
    return (W - static_cast<int>(strlen(text)) * 6 * scale) / 2;
}

// Entries 0..127 a ramp from `from` to `to`, 200..255 fixed colours for text.
void ramp_palette(uint8_t* pal, const uint8_t from[3], const uint8_t to[3]) {
    // Entries that neither loop sets, 128..199 and 204..255, stay black.
    memset(pal, 0, 768);
    // Dividing by 127 makes entry 0 exactly `from` and entry 127 exactly `to`; the signed
    // difference lets a channel fall as well as rise.
    for (int i = 0; i < 128; i++)
        for (int c = 0; c < 3; c++)
            pal[i * 3 + c] = static_cast<uint8_t>(from[c] + (to[c] - from[c]) * i / 127);
    const uint8_t text[][3] = {{255, 255, 255}, {255, 200, 40}, {0, 0, 0}, {200, 30, 30}};
    for (int i = 0; i < 4; i++) memcpy(pal + (200 + i) * 3, text[i], 3);
}

bool write_picture(const fs::path& dir, const char* name, const std::vector<uint8_t>& px,
                   const uint8_t* pal) {
    std::vector<uint8_t> file = picture_encode(px.data(), W, H, W, pal, true);
    // Readers must skip chunks they do not know, odd lengths included.
    const uint8_t note[] = {'A', 'N', 'N', 'O', 0, 0, 0, 5, 'd', 'e', 'm', 'o', '!', 0};
    // Offset 12 is just past the FORM tag, its size and the form type, so the note becomes the
    // first chunk. Its length field says 5, and the final zero is the pad byte that keeps the next
    // chunk on an even offset.
    file.insert(file.begin() + 12, note, note + sizeof note);
    // The insertion makes the encoder's size field stale. It counts what follows the first 8
    // bytes, high byte first: a 1014-byte file stores 1006, as 0, 0, 3, 238.
    uint32_t form = static_cast<uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; i++) file[4 + i] = static_cast<uint8_t>(form >> (24 - 8 * i));
    return mkdata_write(dir, name, file);
}

}  // namespace

void mkdata_text(std::vector<uint8_t>& px, int width, int x, int y, int scale, const char* text,
                 uint8_t colour) {
    int height = static_cast<int>(px.size()) / width;
    for (; *text; text++, x += 6 * scale) {
        auto code = static_cast<uint8_t>(*text);
        // The loop header still advances x, so a code outside the font leaves a blank cell.
        if (code > 127) continue;
        for (int r = 0; r < 9; r++)
            for (int k = 0; k < 5; k++) {
                // A glyph is nine bytes, one per row, with its leftmost column in the top bit.
                if (!(font_5x9_glyphs[code * 9u + r] & (0x80 >> k))) continue;
                for (int dy = 0; dy < scale; dy++)
                    for (int dx = 0; dx < scale; dx++) {
                        int px_x = x + k * scale + dx, px_y = y + r * scale + dy;
                        // Clipping is per pixel, so text may run off any edge without wrapping
                        // into the next row.
                        if (px_x >= 0 && px_x < width && px_y >= 0 && px_y < height)
                            px[static_cast<size_t>(px_y) * width + px_x] = colour;
                    }
            }
    }
}

bool mkdata_pictures(const fs::path& dir) {
    std::vector<uint8_t> px(static_cast<size_t>(W) * H);
    uint8_t pal[768];

    // Loader: a dusk sky gradient with the name and a loading line.
    const uint8_t dusk_top[3] = {10, 20, 60}, dusk_bottom[3] = {230, 120, 60};
    ramp_palette(pal, dusk_top, dusk_bottom);
    for (int y = 0; y < H; y++) memset(&px[static_cast<size_t>(y) * W], y * 127 / (H - 1), W);
    big_text(px, centred("VYR", 16), 120, 16, "VYR", 200);
    big_text(px, centred("Loading...", 3), 330, 3, "Loading...", 201);
    big_text(px, centred("Space goes on", 2), 400, 2, "Space goes on", 200);
    if (!write_picture(dir, "menuscrn/loader.lbm", px, pal)) return false;

    // Maker's logo: a red disc on black.
    const uint8_t black[3] = {0, 0, 0}, grey[3] = {60, 60, 60};
    ramp_palette(pal, black, grey);
    memset(px.data(), 0, px.size());
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int dx = x - W / 2, dy = y - 200;
            // The disc covers rows 91..309 about row 200, the middle of the 90-row "QZ" starting
            // at 155.
            if (dx * dx + dy * dy < 110 * 110) px[static_cast<size_t>(y) * W + x] = 203;
        }
    big_text(px, centred("QZ", 10), 155, 10, "QZ", 200);
    big_text(px, centred("presents", 3), 360, 3, "presents", 200);
    if (!write_picture(dir, "menuscrn/qz.lbm", px, pal)) return false;

    // Title: the name over a horizon.
    const uint8_t sky[3] = {40, 90, 200}, ground[3] = {30, 110, 40};
    ramp_palette(pal, sky, ground);
    // Rows 0..299 use entries 0..63 and the rest 64..127, so the colours meet smoothly at the
    // horizon.
    for (int y = 0; y < H; y++)
        memset(&px[static_cast<size_t>(y) * W], y < 300 ? y * 63 / 299 : 64 + (y - 300) * 63 / 179,
               W);
    big_text(px, centred("VYR", 20), 60, 20, "VYR", 201);
    big_text(px, centred("combat flight simulator", 3), 330, 3, "combat flight simulator", 200);
    return write_picture(dir, "menuscrn/title.lbm", px, pal);
}

// The campaign animations under "anims\": a title card for each war zone and level 3 to 10
// naming both, held for about three seconds.
#include <cstdio>
#include <string>

#include "game/menus/campaign.h"
#include "tools/mkdata/mkdata.h"

namespace {

// Both sides must divide by 8, since the held frames count whole 8 x 8 blocks: 40 across by 25
// down gives 1000.
constexpr int CARD_W = 320, CARD_H = 200, HOLD_FRAMES = 40;

// Appends the low byte first; bytes must not exceed 4, as shifting a 32-bit value by 32 or more is
// undefined.
void le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A night-blue fade with an amber title: one raw frame, then frames that change no block.
std::vector<uint8_t> title_card(const char* zone, int level) {
    std::vector<uint8_t> out = {'A', 'N', 'I', 'M'};
    // The count takes in the raw first frame, so it is 41 here.
    le(out, 1 + HOLD_FRAMES, 2);
    le(out, CARD_W, 2);
    le(out, CARD_H, 2);
    le(out, 0, 2);
    std::vector<uint8_t> palette(768, 0);
    // Entries 16 to 79 form the fade, and their components stay below 64 like the title colours.
    for (int i = 0; i < 64; i++) {
        palette[3 * (16 + i)] = static_cast<uint8_t>(2 + i / 8);
        palette[3 * (16 + i) + 1] = static_cast<uint8_t>(4 + i / 6);
        palette[3 * (16 + i) + 2] = static_cast<uint8_t>(12 + i / 3);
    }
    const uint8_t amber[3] = {63, 48, 16}, shade[3] = {6, 6, 10};
    for (int c = 0; c < 3; c++) {
        palette[3 * 200 + c] = amber[c];
        palette[3 * 201 + c] = shade[c];
    }
    std::vector<uint8_t> image(CARD_W * CARD_H);
    // The last row, 199, gets 16 + 62 = 78, so the image stays inside the fade's entries.
    for (int y = 0; y < CARD_H; y++)
        for (int x = 0; x < CARD_W; x++)
            image[static_cast<size_t>(y) * CARD_W + x] = static_cast<uint8_t>(16 + y * 63 / CARD_H);
    char line[32];
    std::snprintf(line, sizeof line, "LEVEL %d", level);
    // A letter takes 18 pixels at scale 3 and 12 at scale 2: ISRAEL needs 108, so it starts at
    // column 106.
    const int zx = (CARD_W - 18 * static_cast<int>(std::string(zone).size())) / 2;
    const int lx = (CARD_W - 12 * static_cast<int>(std::string(line).size())) / 2;
    // The shadow goes first so that the amber letters cover it where they overlap.
    mkdata_text(image, CARD_W, zx + 2, 62, 3, zone, 201);
    mkdata_text(image, CARD_W, zx, 60, 3, zone, 200);
    mkdata_text(image, CARD_W, lx + 1, 121, 2, line, 201);
    mkdata_text(image, CARD_W, lx, 120, 2, line, 200);
    out.push_back(0x01);
    le(out, static_cast<uint32_t>(palette.size() + image.size()), 4);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), image.begin(), image.end());
    // Block frames with an empty palette run list, every block kept (type 5).
    const size_t blocks = (CARD_W / 8) * (CARD_H / 8);
    for (int f = 0; f < HOLD_FRAMES; f++) {
        out.push_back(0x10 | 0x20);
        // The length is 1001: the zero byte and the blocks, without the 4-byte word written next.
        le(out, static_cast<uint32_t>(1 + blocks), 4);
        le(out, 1, 4);
        out.push_back(0);
        out.insert(out.end(), blocks, 5);
    }
    return out;
}

}  // namespace

bool mkdata_campaign_cards(const fs::path& dir) {
    static const char* const zones[3] = {"ISRAEL", "KOREA", "CYPRUS"};
    bool ok = true;
    for (int z = 0; z < 3; z++)
        for (int level = 3; level <= 10; level++) {
            const char* name = campaign_anims[z][level - 3];
            // After one failed write the remaining cards are neither built nor written.
            ok = ok && mkdata_write(dir, std::string("anims/") + name + ".q3",
                                    title_card(zones[z], level));
        }
    return ok;
}

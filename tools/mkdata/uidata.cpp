// "uidata\closeon.bm", "closeoff.bm", "resizing.bm", "resize.bm": the 16 x 16 box images of the
// UI library, raw bytes 4 below the UI colours they show; and "menuscrn\deskscrn.lbm" with the
// pressed look of its button, "menuscrn\deskgo.bbm", a small front-end screen.
#include <cstring>

#include "library/graphics/picture.h"
#include "tools/mkdata/mkdata.h"

namespace {

constexpr int BOX = 16;
// The UI colours 246..251 as stored (the reader adds 4).
constexpr uint8_t DEEP = 242, DARK = 243, MID = 245, LIGHT = 246, INK = 247;

struct box_image {
    uint8_t px[BOX * BOX];
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && x < BOX && y >= 0 && y < BOX) px[y * BOX + x] = c;
    }
    // A bevelled square, raised or pressed in.
    void bevel(bool pressed) {
        memset(px, MID, sizeof px);
        for (int i = 0; i < BOX; i++) {
            set(i, 0, pressed ? DARK : LIGHT);
            set(0, i, pressed ? DARK : LIGHT);
            set(i, BOX - 1, pressed ? LIGHT : DARK);
            set(BOX - 1, i, pressed ? LIGHT : DARK);
        }
        set(BOX - 1, BOX - 1, pressed ? INK : DEEP);
    }
};

std::vector<uint8_t> close_box(bool pressed) {
    box_image b;
    b.bevel(pressed);
    int shift = pressed ? 1 : 0;
    for (int i = 4; i <= 11; i++) {
        b.set(i + shift, i + shift, INK);
        b.set(15 - i + shift, i + shift, INK);
    }
    return {b.px, b.px + sizeof b.px};
}

std::vector<uint8_t> resize_box(bool pressed) {
    box_image b;
    b.bevel(pressed);
    int shift = pressed ? 1 : 0;
    // Three grip lines across the corner, each with a light line beside it.
    for (int d : {5, 8, 11})
        for (int i = 0; i <= d; i++) {
            b.set(14 - d + i + shift, 14 - i + shift, INK);
            b.set(15 - d + i + shift, 14 - i + shift, LIGHT);
        }
    return {b.px, b.px + sizeof b.px};
}

constexpr int W = 640, H = 480;

void text(std::vector<uint8_t>& px, int width, int x, int y, int scale, const char* s,
          uint8_t colour) {
    mkdata_text(px, width, x, y, scale, s, colour);
}

void fill(std::vector<uint8_t>& px, int width, int x1, int y1, int x2, int y2, uint8_t c) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) px[static_cast<size_t>(y) * width + x] = c;
}

// Sky ramp 0..99, ground ramp 100..159, metal greys 160..199, text and lamps 200..210.
void desk_palette(uint8_t* pal) {
    memset(pal, 0, 768);
    for (int i = 0; i < 100; i++) {
        pal[i * 3] = static_cast<uint8_t>(20 + i * 60 / 99);
        pal[i * 3 + 1] = static_cast<uint8_t>(40 + i * 100 / 99);
        pal[i * 3 + 2] = static_cast<uint8_t>(90 + i * 140 / 99);
    }
    for (int i = 0; i < 60; i++) {
        pal[(100 + i) * 3] = static_cast<uint8_t>(60 + i);
        pal[(100 + i) * 3 + 1] = static_cast<uint8_t>(70 + i);
        pal[(100 + i) * 3 + 2] = static_cast<uint8_t>(40 + i / 2);
    }
    for (int i = 0; i < 40; i++)
        for (int c = 0; c < 3; c++)
            pal[(160 + i) * 3 + c] = static_cast<uint8_t>(50 + i * 4 + c * 3);
    const uint8_t fixed[][3] = {
        {255, 255, 255}, {255, 200, 40}, {0, 0, 0}, {200, 30, 30}, {40, 200, 60}};
    for (int i = 0; i < 5; i++) memcpy(pal + (200 + i) * 3, fixed[i], 3);
}

std::vector<uint8_t> desk_screen() {
    std::vector<uint8_t> px(static_cast<size_t>(W) * H);
    // Dusk over an airfield: the sky, the far hills, the field, then the desk across the bottom.
    for (int y = 0; y < 300; y++)
        fill(px, W, 0, y, W - 1, y, static_cast<uint8_t>(99 - y * 99 / 299));
    for (int x = 0; x < W; x++) {
        int top = 270 + static_cast<int>(12 * ((x * 7919 / 97) % 5) / 4) -
                  (x % 160 < 80 ? x % 80 : 80 - x % 80) / 4;
        fill(px, W, x, top, x, 299, 105);
    }
    for (int y = 300; y < 380; y++)
        fill(px, W, 0, y, W - 1, y, static_cast<uint8_t>(110 + (y - 300) * 49 / 79));
    fill(px, W, 0, 335, W - 1, 343, 165);  // the runway
    for (int x = 10; x < W; x += 40) fill(px, W, x, 338, x + 19, 339, 200);
    fill(px, W, 0, 380, W - 1, H - 1, 170);
    fill(px, W, 0, 380, W - 1, 382, 195);
    text(px, W, 20, 14, 3, "FLIGHT DESK", 201);
    text(px, W, 22, 46, 1, "Squadron duty board", 200);
    // The launch button's place on the desk, lit when pressed (its own picture).
    fill(px, W, 500, 410, 619, 449, 180);
    fill(px, W, 502, 412, 617, 447, 175);
    text(px, W, 524, 424, 2, "LAUNCH", 202);
    return px;
}

std::vector<uint8_t> desk_button() {
    constexpr int BW = 120, BH = 40;
    std::vector<uint8_t> px(static_cast<size_t>(BW) * BH, 180);
    fill(px, BW, 2, 2, BW - 3, BH - 3, 204);
    text(px, BW, 24, 14, 2, "LAUNCH", 200);
    return px;
}

}  // namespace

bool mkdata_uidata(const fs::path& dir) {
    bool ok = mkdata_write(dir, "uidata/closeon.bm", close_box(true));
    ok = ok && mkdata_write(dir, "uidata/closeoff.bm", close_box(false));
    ok = ok && mkdata_write(dir, "uidata/resizing.bm", resize_box(true));
    ok = ok && mkdata_write(dir, "uidata/resize.bm", resize_box(false));
    uint8_t pal[768];
    desk_palette(pal);
    std::vector<uint8_t> screen = desk_screen();
    ok = ok && mkdata_write(dir, "menuscrn/deskscrn.lbm",
                            picture_encode(screen.data(), W, H, W, pal, true));
    std::vector<uint8_t> button = desk_button();
    ok = ok && mkdata_write(dir, "menuscrn/deskgo.bbm",
                            picture_encode(button.data(), 120, 40, 120, pal, true));
    return ok;
}

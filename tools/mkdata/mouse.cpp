// "uidata\mouse.lbm": the pointer pictures, nine cells of 32 pixels across the top row of a
// 640 x 480 picture, each drawn in two colours on a background of colour 0.
#include <cstdlib>
#include <cstring>

#include "library/graphics/picture.h"
#include "tools/mkdata/mkdata.h"

namespace {

constexpr int W = 640, H = 480, CELL = 32;
constexpr uint8_t EDGE = 2, FILL = 3;  // colours 0 and 1 are the background

struct cell_painter {
    std::vector<uint8_t>& pixels;
    int x0;
    void set(int x, int y, uint8_t c) const {
        if (x >= 0 && x < CELL && y >= 0 && y < CELL)
            pixels[static_cast<size_t>(y) * W + x0 + x] = c;
    }
    void rect(int x1, int y1, int x2, int y2, uint8_t c) const {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) set(x, y, c);
    }
    // A filled shape with a one-pixel edge: every FILL pixel next to the background becomes EDGE.
    void outline() const {
        std::vector<uint8_t> copy = pixels;
        for (int y = 0; y < CELL; y++)
            for (int x = 0; x < CELL; x++) {
                if (copy[static_cast<size_t>(y) * W + x0 + x] != FILL) continue;
                for (int d = 0; d < 4; d++) {
                    int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                    bool outside = nx < 0 || ny < 0 || nx >= CELL || ny >= CELL ||
                                   copy[static_cast<size_t>(ny) * W + x0 + nx] < EDGE;
                    if (outside) set(x, y, EDGE);
                }
            }
    }
};

void arrow(const cell_painter& p) {
    for (int y = 0; y < 16; y++) p.rect(0, y, y * 2 / 3, y, FILL);
    p.rect(4, 12, 6, 20, FILL);  // the tail
    p.outline();
}

void cross(const cell_painter& p, int arm, int width) {
    p.rect(15 - arm, 15 - width, 15 + arm, 15 + width, FILL);
    p.rect(15 - width, 15 - arm, 15 + width, 15 + arm, FILL);
    p.outline();
}

void diagonal_cross(const cell_painter& p) {
    for (int i = -9; i <= 9; i++) {
        p.rect(15 + i - 1, 15 + i - 1, 15 + i + 1, 15 + i + 1, FILL);
        p.rect(15 + i - 1, 15 - i - 1, 15 + i + 1, 15 - i + 1, FILL);
    }
    p.outline();
}

void ring(const cell_painter& p, int r_out, int r_in) {
    for (int y = 0; y < CELL; y++)
        for (int x = 0; x < CELL; x++) {
            int d2 = (x - 15) * (x - 15) + (y - 15) * (y - 15);
            if (d2 <= r_out * r_out && d2 >= r_in * r_in) p.set(x, y, FILL);
        }
    p.outline();
}

void hourglass(const cell_painter& p) {
    for (int y = 4; y <= 26; y++) {
        int half = std::abs(y - 15) * 9 / 11 + 1;
        p.rect(15 - half, y, 15 + half, y, FILL);
    }
    p.outline();
}

std::vector<uint8_t> mouse_pixels() {
    std::vector<uint8_t> px(static_cast<size_t>(W) * H, 0);
    auto cell = [&](int n) { return cell_painter{px, n * CELL}; };
    arrow(cell(0));
    cross(cell(1), 12, 2);    // move
    diagonal_cross(cell(2));  // close
    cross(cell(3), 10, 1);    // resize
    ring(cell(4), 9, 6);      // zoom
    ring(cell(5), 5, 0);      // waypoint
    ring(cell(6), 12, 10);    // rotate
    hourglass(cell(7));       // wait
    // Cell 8 is cut 18 x 12: the planner's 3D camera, a box with its lens to the right.
    cell_painter camera = cell(8);
    camera.rect(0, 2, 12, 11, FILL);
    camera.rect(13, 0, 17, 11, FILL);
    camera.rect(3, 5, 9, 8, 0);
    camera.outline();
    return px;
}

std::vector<uint8_t> mouse_palette() {
    std::vector<uint8_t> pal(768, 0);
    for (int i = 0; i < 256; i++) {
        pal[i * 3] = static_cast<uint8_t>(i);
        pal[i * 3 + 1] = static_cast<uint8_t>(i);
        pal[i * 3 + 2] = static_cast<uint8_t>(i);
    }
    const uint8_t edge[3] = {16, 16, 24}, fill[3] = {250, 250, 210};
    memcpy(&pal[EDGE * 3], edge, 3);
    memcpy(&pal[FILL * 3], fill, 3);
    return pal;
}

}  // namespace

bool mkdata_mouse(const fs::path& dir) {
    std::vector<uint8_t> px = mouse_pixels(), pal = mouse_palette();
    return mkdata_write(dir, "uidata/mouse.lbm",
                        picture_encode(px.data(), W, H, W, pal.data(), true));
}

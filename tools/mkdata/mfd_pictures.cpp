// The stores page's pictures under "cockpits\": the aircraft seen from above with its pylons
// ("MFDWEAP.BBM", 140 x 140), and every store seen from above in three strips of cells by size
// ("SMLWEAPS.BBM" 8 x 24, "MEDWEAPS.BBM" 9 x 32, "LGEWEAPS.BBM" 11 x 45).
#include <algorithm>
#include <cmath>

#include "library/graphics/picture.h"
#include "tools/mkdata/mkdata.h"

namespace {

// The displays' greens of the 3D palette: 208 is the screen's dark, 223 the brightest.
constexpr uint8_t SCREEN = 0xD0, DIM = 0xD3, DIM_EDGE = 0xD5, PYLON = 0xD6;
constexpr uint8_t BRIGHT = 0xDD, BRIGHT_EDGE = 0xDF, BRIGHT_DARK = 0xDA;

struct picture {
    int w, h;
    std::vector<uint8_t> px;
    picture(int width, int height, uint8_t c) : w(width), h(height), px(static_cast<size_t>(width) * height, c) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    void rect(int x, int y, int rw, int rh, uint8_t c) {
        for (int j = y; j < y + rh; j++)
            for (int i = x; i < x + rw; i++) set(i, j, c);
    }
    // A polygon filled by rows (even-odd), its points in pixels.
    void poly(const std::vector<std::pair<double, double>>& p, uint8_t c) {
        for (int y = 0; y < h; y++) {
            double yc = y + 0.5;
            std::vector<double> xs;
            for (size_t i = 0; i < p.size(); i++) {
                auto [x1, y1] = p[i];
                auto [x2, y2] = p[(i + 1) % p.size()];
                if ((y1 <= yc) != (y2 <= yc)) xs.push_back(x1 + (yc - y1) * (x2 - x1) / (y2 - y1));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int x = static_cast<int>(std::ceil(xs[k] - 0.5)); x <= static_cast<int>(std::floor(xs[k + 1] - 0.5)); x++)
                    set(x, y, c);
        }
    }
    // Pixels of colour `inside` next to another colour become `edge`.
    void outline(uint8_t inside, uint8_t edge) {
        std::vector<uint8_t> was = px;
        auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : was[static_cast<size_t>(y) * w + x]; };
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (at(x, y) == inside && (at(x - 1, y) != inside || at(x + 1, y) != inside ||
                                           at(x, y - 1) != inside || at(x, y + 1) != inside))
                    set(x, y, edge);
    }
};

// One store, nose up, in a cell of the strip: the cell's own picture.
struct cell {
    picture& p;
    int top, w, h;
    void rect(int x, int y, int rw, int rh, uint8_t c) {
        for (int j = std::max(0, y); j < std::min(h, y + rh); j++)
            for (int i = std::max(0, x); i < std::min(w, x + rw); i++) p.set(i, top + j, c);
    }
    // A slender missile: body, nose, mid fins and tail fins.
    void missile(int length, int fin, bool mid_fins) {
        int cx = w / 2, y0 = (h - length) / 2;
        rect(cx - 1, y0 + 2, 2 + (w % 2), length - 2, BRIGHT);
        rect(cx - (w % 2 ? 0 : 0), y0, 1 + (w % 2), 2, BRIGHT_EDGE);
        rect(cx - fin, y0 + length - 4, 2 * fin + (w % 2), 2, BRIGHT_EDGE);
        rect(cx - fin + 1, y0 + length - 2, 2 * fin - 2 + (w % 2), 1, BRIGHT_DARK);
        if (mid_fins) rect(cx - fin + 1, y0 + length / 3, 2 * fin - 2 + (w % 2), 2, BRIGHT_EDGE);
    }
    // A fat bomb: rounded body and a cross of tail fins; a seeker or a retarder on request.
    void bomb(int length, int body, bool seeker, bool retarder) {
        int cx = w / 2, y0 = (h - length) / 2;
        int half = body / 2;
        rect(cx - half + 1, y0, body - 2 + (w % 2), 2, BRIGHT);
        rect(cx - half, y0 + 2, body + (w % 2), length * 2 / 3, BRIGHT);
        rect(cx - half + 1, y0 + 2 + length * 2 / 3, body - 2 + (w % 2), length / 3 - 4, BRIGHT_DARK);
        rect(cx - half - 1, y0 + length - 3, body + 2 + (w % 2), 3, BRIGHT_EDGE);
        rect(cx, y0 + 2, 1, length * 2 / 3, BRIGHT_EDGE);
        if (seeker) {
            rect(cx, y0 - 3, 1 + (w % 2), 3, BRIGHT_EDGE);
            rect(cx - half - 1, y0 + 3, body + 2 + (w % 2), 1, BRIGHT_EDGE);
        }
        if (retarder) rect(cx - half - 1, y0 + length - 6, body + 2 + (w % 2), 2, BRIGHT_DARK);
    }
    // A blunt tube: a rocket pod or a dispenser, its tubes' ends at the front.
    void pod(int length, int body, bool tubes) {
        int cx = w / 2, y0 = (h - length) / 2, half = body / 2;
        rect(cx - half, y0, body + (w % 2), length, BRIGHT);
        rect(cx - half, y0, body + (w % 2), 1, BRIGHT_EDGE);
        rect(cx - half, y0 + length - 1, body + (w % 2), 1, BRIGHT_EDGE);
        if (tubes)
            for (int x = cx - half + 1; x < cx + half + (w % 2); x += 2) rect(x, y0 + 1, 1, 2, BRIGHT_DARK);
    }
    // An empty pylon: a short wedge with its rail.
    void pylon(int length, int body) {
        int cx = w / 2, y0 = (h - length) / 2, half = body / 2;
        rect(cx - half, y0, body + (w % 2), length, PYLON);
        rect(cx, y0 + 1, 1, length - 2, BRIGHT_DARK);
    }
    // A fuel tank on its pylon: long, round-ended, with its pylon's shadow on top.
    void tank(int length, int body) {
        int cx = w / 2, y0 = (h - length) / 2, half = body / 2;
        rect(cx - half + 2, y0, body - 4 + (w % 2), 3, BRIGHT);
        rect(cx - half, y0 + 3, body + (w % 2), length - 6, BRIGHT);
        rect(cx - half + 2, y0 + length - 3, body - 4 + (w % 2), 3, BRIGHT);
        rect(cx, y0 + length / 3, 1, length / 3, BRIGHT_DARK);
        rect(cx - half, y0 + length / 2, body + (w % 2), 1, BRIGHT_EDGE);
    }
};

picture small_strip() {
    picture p(8, 24 * 11, 0);
    auto c = [&](int i) { return cell{p, 24 * i, 8, 24}; };
    c(0).missile(20, 3, true);          // AGM-65E
    c(1).missile(20, 3, true);          // AGM-65G
    c(1).rect(3, 9, 2, 2, BRIGHT_DARK);  // its seeker band
    c(2).pod(18, 6, true);              // M151 HE rocket pod
    c(3).pod(18, 6, true);              // M247 AT rocket pod
    c(3).rect(1, 10, 6, 1, BRIGHT_DARK);
    c(4).bomb(16, 5, true, false);      // GBU-12
    c(5).bomb(16, 5, false, false);     // MK-82
    c(6).bomb(16, 5, false, true);      // BSU-49B
    c(7).pod(18, 6, false);             // CBU-89B
    c(7).rect(1, 19, 6, 2, BRIGHT_EDGE);
    c(8).pod(18, 6, false);             // CBU-87B
    c(8).rect(1, 5, 6, 1, BRIGHT_DARK);
    c(8).rect(1, 19, 6, 2, BRIGHT_EDGE);
    c(9).missile(20, 2, false);         // Durandal
    c(10).pylon(10, 4);                 // pylon type 1
    return p;
}

picture medium_strip() {
    picture p(9, 32 * 6, 0);
    auto c = [&](int i) { return cell{p, 32 * i, 9, 32}; };
    c(0).missile(28, 3, true);       // AIM120
    c(1).pylon(14, 5);               // pylon type 3
    c(2).bomb(22, 7, true, false);   // GBU-16
    c(3).missile(26, 3, true);       // AIM-9M
    c(3).rect(4, 4, 1, 2, BRIGHT_DARK);
    c(4).bomb(22, 7, false, false);  // MK-83
    c(5).pod(24, 7, false);          // MAU-91A/B
    return p;
}

picture large_strip() {
    picture p(11, 45 * 7, 0);
    auto c = [&](int i) { return cell{p, 45 * i, 11, 45}; };
    c(0).tank(40, 9);                // pylon type 5: the centre tank's
    c(1).tank(38, 9);                // pylon type 4: a wing tank's
    c(2).pod(34, 9, false);          // GEPOD gun pod
    c(2).rect(5, 2, 1, 4, BRIGHT_EDGE);
    c(3).bomb(34, 9, false, true);   // BSU-50B
    c(4).bomb(34, 9, false, false);  // MK-84
    c(5).bomb(34, 9, true, false);   // GBU-10
    c(6).missile(40, 4, true);       // AGM-88A
    return p;
}

// The aircraft from above, nose up, in the upper half, where the stations hang; the counts'
// and labels' rows below it stay clear.
picture stores_background() {
    picture p(140, 140, SCREEN);
    // Fuselage, wings, intakes and tailplanes.
    p.poly({{70, 2}, {74, 10}, {76, 20}, {77, 70}, {74, 76}, {66, 76}, {63, 70}, {64, 20}, {66, 10}}, DIM);
    p.poly({{64, 24}, {2, 40}, {2, 46}, {64, 42}}, DIM);
    p.poly({{76, 24}, {138, 40}, {138, 46}, {76, 42}}, DIM);
    p.poly({{64, 58}, {44, 70}, {44, 74}, {64, 70}}, DIM);
    p.poly({{76, 58}, {96, 70}, {96, 74}, {76, 70}}, DIM);
    p.outline(DIM, DIM_EDGE);
    p.rect(69, 8, 2, 6, DIM_EDGE);  // the canopy's frame
    // The stations' pylons, where the store pictures' tops hang: slot x, y and picture width.
    const int pylons[10][3] = {{1, 44, 8},   {15, 44, 9}, {31, 38, 9}, {45, 30, 9}, {64, 22, 11},
                               {83, 30, 9},  {98, 38, 9}, {112, 44, 9}, {127, 44, 8}, {67, 36, 11}};
    for (int i = 0; i < 9; i++) p.rect(pylons[i][0] + pylons[i][2] / 2 - 1, pylons[i][1] - 3, 2 + pylons[i][2] % 2, 3, PYLON);
    // The gun's muzzle beside the nose.
    p.rect(73, 12, 1, 6, PYLON);
    return p;
}

bool write(const fs::path& dir, const char* name, const picture& p) {
    std::vector<uint8_t> pal(768, 0);
    for (int k = 0; k < 16; k++) {
        int r, g, b;
        mkdata_phosphor_green(k, r, g, b);
        pal[(208 + k) * 3] = static_cast<uint8_t>(r), pal[(208 + k) * 3 + 1] = static_cast<uint8_t>(g),
                        pal[(208 + k) * 3 + 2] = static_cast<uint8_t>(b);
    }
    return mkdata_write(dir, std::string("COCKPITS/") + name, picture_encode(p.px.data(), p.w, p.h, p.w, pal.data(), false));
}

}  // namespace

bool mkdata_mfd_pictures(const fs::path& dir) {
    return write(dir, "MFDWEAP.BBM", stores_background()) && write(dir, "SMLWEAPS.BBM", small_strip()) &&
           write(dir, "MEDWEAPS.BBM", medium_strip()) && write(dir, "LGEWEAPS.BBM", large_strip());
}

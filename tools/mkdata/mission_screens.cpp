// The pictures of the mission screens the demo set lacked: the result marks of the mission
// list in the font sheet, the medal ribbons of the log screen, the five promotion screens and
// the Missions Select screen's first background.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/mkdata/menus.h"
#include "tools/mkdata/mkdata.h"

namespace menus {

// Glyphs 1, 2 and 3 of the sheet: the outstanding star, the success tick and the failure cross,
// in the ink value the fonts recolour.
void mission_marks(canvas& sheet) {
    const int ink = 2;
    auto cell = [](int ch, int& gx, int& gy) {
        gx = (17 * ch) % 544;
        gy = 17 * (ch / 32);
    };
    int gx, gy;
    // A five-pointed star, filled, about 10 x 11.
    cell(1, gx, gy);
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 11; x++) {
            double px = x - 5.0, py = y - 7.5;
            double r = std::sqrt(px * px + py * py), a = std::atan2(py, px) + M_PI / 2;
            double arm = std::fabs(std::fmod(a * 5 / (2 * M_PI) + 10.5, 1.0) - 0.5) * 2;
            if (r <= 2.2 + 3.3 * (1 - arm)) sheet.set(gx + x, gy + y, ink);
        }
    // A tick: a short stroke down to the right, then a long one up to the right.
    cell(2, gx, gy);
    for (int i = 0; i <= 3; i++)
        for (int t = 0; t < 2; t++) sheet.set(gx + 1 + i + t, gy + 8 + i, ink);
    for (int i = 0; i <= 7; i++)
        for (int t = 0; t < 2; t++) sheet.set(gx + 4 + i + t, gy + 11 - i - (i + 1) / 2, ink);
    // A cross of two strokes two pixels wide.
    cell(3, gx, gy);
    for (int i = 0; i < 9; i++)
        for (int t = 0; t < 2; t++) {
            sheet.set(gx + 1 + i + t, gy + 3 + i, ink);
            sheet.set(gx + 9 - i + t, gy + 3 + i, ink);
        }
}

}  // namespace menus

namespace {

using menus::canvas;

// A ribbon of three stripes over a medal hanging from it.
canvas medal(uint8_t outer, uint8_t middle, int shape, uint8_t metal) {
    canvas c(32, 39);
    for (int y = 0; y < 13; y++) {
        c.fill(6, y, 25, y, outer);
        c.fill(12, y, 19, y, middle);
    }
    c.fill(15, 13, 16, 15, menus::STEEL + 90);
    for (int y = 16; y < 39; y++)
        for (int x = 0; x < 32; x++) {
            double px = x - 15.5, py = y - 27.0;
            bool on = false;
            if (shape == 0) {  // star
                double r = std::sqrt(px * px + py * py), a = std::atan2(py, px) + M_PI / 2;
                double arm = std::fabs(std::fmod(a * 5 / (2 * M_PI) + 10.5, 1.0) - 0.5) * 2;
                on = r <= 4.5 + 6.5 * (1 - arm);
            } else if (shape == 1) {  // cross
                on = (std::fabs(px) <= 3 && std::fabs(py) <= 10) ||
                     (std::fabs(py) <= 3 && std::fabs(px) <= 10);
            } else {  // disc with a star struck in it
                double r = std::sqrt(px * px + py * py);
                on = r <= 10.5;
                double a = std::atan2(py, px) + M_PI / 2;
                double arm = std::fabs(std::fmod(a * 5 / (2 * M_PI) + 10.5, 1.0) - 0.5) * 2;
                if (r <= 2.5 + 4.5 * (1 - arm)) {
                    c.set(x, y, menus::WHITE);
                    continue;
                }
            }
            if (on) c.set(x, y, static_cast<uint8_t>(metal + (y < 27 ? 12 : 0)));
        }
    return c;
}

}  // namespace

bool mkdata_mission_screens(const fs::path& dir) {
    bool ok = true;
    // Medal 3 the bronze star, medal 2 the flying cross, medal 1 the medal of honour.
    ok = ok && menus::write(dir, "menuscrn/bstar.bbm",
                            medal(menus::RED, menus::WHITE, 0, menus::AMBER + 10));
    ok = ok && menus::write(dir, "menuscrn/fcross.bbm",
                            medal(menus::STEEL + 40, menus::RED, 1, menus::STEEL + 80));
    ok = ok && menus::write(dir, "menuscrn/honor.bbm",
                            medal(menus::STEEL + 100, menus::STEEL + 30, 2, menus::AMBER + 30));
    // Promotion to ranks 3 to 7.
    static const char* const ranks[5] = {"1st Lieutenant", "Captain", "Major", "Lt Colonel",
                                         "Colonel"};
    for (int i = 0; i < 5; i++) {
        canvas bg(640, 480);
        menus::background(bg, false);
        menus::title(bg, "PROMOTION", "", false);
        menus::text(bg, 60, 190, 2, "You have been promoted to the rank of", menus::LIGHT);
        menus::text(bg, 62, 242, 4, ranks[i], menus::INK);
        menus::text(bg, 60, 240, 4, ranks[i], menus::TEXT);
        char name[40];
        std::snprintf(name, sizeof name, "menuscrn/promo%03d.lbm", i + 1);
        ok = ok && menus::write(dir, name, bg);
    }
    // The Missions Select screen before any war zone restyles it; network games show it so, in
    // any zone, so it names none.
    canvas select(640, 480);
    menus::background(select, false);
    menus::title(select, "MISSIONS", "", false);
    menus::frame(select, {330, 70, 625, 370}, false);
    menus::bar_strip(select, false);
    static const char* const bar[6] = {"HELP", "PREFS", "LOG", "RECOG", "BACK", "QUIT"};
    static const int xs[6][2] = {{0, 111}, {106, 217}, {212, 323}, {320, 431}, {425, 536},
                                 {526, 637}};
    for (int i = 0; i < 6; i++)
        menus::draw_button(select, xs[i][0], 445, xs[i][1], 476, bar[i], false, false);
    menus::draw_button(select, 528, 395, 639, 426, "LOAD", false, false);
    ok = ok && menus::write(dir, "menuscrn/cyprus.lbm", select);
    return ok;
}

// The payload window's pictures: the aircraft seen from above with its eleven hardpoints, the
// highlight ring, the Accept and Clear buttons, and the 26 stores, each drawn from above, nose up,
// on colour 0.
#include <algorithm>
#include <cmath>

#include "tools/mkdata/menus.h"
#include "tools/mkdata/mkdata.h"

namespace {

using menus::canvas;

// A ramp shade across a round body: bright along its middle, dark at its sides.
uint8_t shade(uint8_t first, int span, double t) {
    double k = std::clamp(1.0 - t * t, 0.0, 1.0);
    return static_cast<uint8_t>(first + static_cast<int>(k * (span - 1)));
}

// The body's half-width at each row from 0 to h - 1: a profile function of v in 0..1.
template <typename Profile>
void body(canvas& c, int cx, int y0, int h, double half, uint8_t ramp, int span, Profile p) {
    for (int y = 0; y < h; y++) {
        double v = (y + 0.5) / h;
        double hw = half * p(v);
        if (hw < 0.5) continue;
        for (int x = static_cast<int>(std::floor(cx - hw)); x <= static_cast<int>(std::ceil(cx + hw)); x++) {
            double t = (x + 0.5 - cx) / hw;
            if (std::fabs(t) <= 1.0) c.set(x, y0 + y, shade(ramp, span, t));
        }
    }
}

// A pointed nose over a straight body with a squared tail.
double ogive(double v, double nose) {
    return v < nose ? std::sqrt(v / nose) : 1.0;
}
// A body rounded at both ends.
double capsule(double v, double end) {
    if (v < end) return std::sqrt(1 - (1 - v / end) * (1 - v / end));
    if (v > 1 - end) return std::sqrt(1 - (1 - (1 - v) / end) * (1 - (1 - v) / end));
    return 1.0;
}

// A pair of fins, one each side, as triangles swept back from the body at rows y1..y2.
void fins(canvas& c, int cx, int y1, int y2, int reach, int body_half, uint8_t colour) {
    for (int y = y1; y <= y2; y++) {
        double v = static_cast<double>(y - y1) / std::max(1, y2 - y1);
        int out = body_half + static_cast<int>(v * (reach - body_half));
        for (int x = body_half; x <= out; x++) {
            c.set(cx - x, y, colour);
            c.set(cx + x, y, colour);
        }
    }
}

void band(canvas& c, int cx, int y, int half, uint8_t colour) {
    for (int x = -half; x <= half; x++) c.set(cx + x, y, colour);
}

enum kind { MISSILE, BOMB, RETARDED, GUIDED, DISPENSER, ROCKETS, POD, TANK };

struct store {
    const char* file;
    int w, h;
    kind k;
};
const store stores[] = {
    {"gepod", 51, 112, POD},        {"aim-9l", 34, 71, MISSILE},     {"amraam", 39, 95, MISSILE},
    {"lau-3a", 26, 42, ROCKETS},    {"mav_tv", 33, 68, MISSILE},     {"mav_ir", 33, 67, MISSILE},
    {"durandal", 27, 63, RETARDED}, {"harm", 41, 107, MISSILE},      {"mk_82", 22, 55, BOMB},
    {"mk_82ret", 22, 56, RETARDED}, {"mk_82pv", 34, 81, GUIDED},     {"mk_83", 30, 74, BOMB},
    {"mk_83ret", 32, 77, RETARDED}, {"mk_83pv", 43, 98, GUIDED},     {"mk_84", 36, 92, BOMB},
    {"mk_84ret", 40, 96, RETARDED}, {"mk_84pv", 53, 113, GUIDED},    {"cbu-87", 26, 56, DISPENSER},
    {"cbu-89", 26, 56, DISPENSER},  {"alq-131", 26, 61, POD},        {"lant_l", 29, 67, POD},
    {"lant_r", 24, 59, POD},        {"orpheus", 41, 90, POD},        {"fuel_1", 50, 95, TANK},
    {"fuel_2", 64, 130, TANK},
};

canvas draw_store(const store& s) {
    using namespace menus;
    canvas c(s.w, s.h);
    const int cx = s.w / 2;
    const int m = 1;  // colour 0 all round
    const int h = s.h - 2 * m;
    switch (s.k) {
        case MISSILE: {
            const double half = std::max(2.0, s.w * 0.09);
            // Canards a fifth down, the tail fins spanning the picture at the bottom.
            fins(c, cx, m + h / 6, m + h / 4, s.w / 3, static_cast<int>(half), GREY);
            fins(c, cx, m + h * 4 / 5, s.h - m - 2, s.w / 2 - m, static_cast<int>(half), GREY);
            body(c, cx, m, h, half, STEEL + 60, 67, [](double v) { return ogive(v, 0.12); });
            band(c, cx, m + h / 8, static_cast<int>(half), RED);
            break;
        }
        case BOMB:
        case RETARDED:
        case GUIDED: {
            const bool guided = s.k == GUIDED;
            const double half = (guided ? 0.22 : 0.3) * s.w;
            const int top = m + (guided ? h / 5 : 0);
            const int len = h - (top - m) - h / 6;
            // The tail: a cross of fins seen from above, wider for a retarded or guided bomb.
            const int reach = s.k == BOMB ? static_cast<int>(half * 1.6) : s.w / 2 - m;
            fins(c, cx, top + len - len / 6, s.h - m - 1, reach, 1, s.k == RETARDED ? AMBER + 30 : GREY);
            if (guided) {
                // The seeker's nose and its canards ahead of the bomb.
                fins(c, cx, m + h / 8, m + h / 6, s.w / 4, 1, GREY);
                body(c, cx, m, top - m + 2, 2.5, STEEL + 80, 40, [](double v) { return ogive(v, 0.4); });
            }
            body(c, cx, top, len, half, GREEN + 4, 26, [](double v) {
                return v < 0.3 ? std::sqrt(v / 0.3) : v > 0.75 ? 1 - (v - 0.75) / 0.25 * 0.55 : 1.0;
            });
            band(c, cx, top + len / 4, static_cast<int>(half * 0.8), AMBER + 50);
            break;
        }
        case DISPENSER: {
            const double half = 0.3 * s.w;
            fins(c, cx, m + h * 5 / 6, s.h - m - 1, s.w / 2 - m, 1, GREY);
            body(c, cx, m, h * 9 / 10, half, GREEN + 6, 24, [](double v) { return capsule(v, 0.15); });
            for (int k = 1; k <= 3; k++) band(c, cx, m + h * k / 4, static_cast<int>(half * 0.9), INK);
            break;
        }
        case ROCKETS: {
            const double half = s.w / 2.0 - m;
            body(c, cx, m, h, half, STEEL + 30, 70, [](double v) { return capsule(v, 0.12); });
            // The tubes' mouths along the nose.
            for (int x = -static_cast<int>(half) + 3; x <= static_cast<int>(half) - 3; x += 4)
                c.fill(cx + x, m + 2, cx + x + 1, m + 3, INK);
            band(c, cx, m + h / 3, static_cast<int>(half) - 1, AMBER + 40);
            break;
        }
        case POD: {
            const double half = s.w * 0.32;
            fins(c, cx, m + h * 3 / 4, m + h * 7 / 8, static_cast<int>(half) + 3, static_cast<int>(half), GREY);
            body(c, cx, m, h, half, STEEL + 40, 80, [](double v) { return capsule(v, 0.18); });
            // The window of the sensor near its nose.
            c.fill(cx - 2, m + h / 8, cx + 2, m + h / 8 + 4, INK);
            band(c, cx, m + h / 2, static_cast<int>(half) - 1, GREY);
            break;
        }
        case TANK: {
            const double half = s.w * 0.4;
            fins(c, cx, m + h * 5 / 6, s.h - m - 1, s.w / 2 - m, 1, GREY);
            body(c, cx, m, h * 11 / 12, half, STEEL + 55, 70, [](double v) {
                return v < 0.3 ? std::sqrt(v / 0.3) : v > 0.7 ? std::sqrt((1 - v) / 0.3) : 1.0;
            });
            band(c, cx, m + h * 11 / 24, static_cast<int>(half) - 1, GREY);
            break;
        }
    }
    return c;
}

// The hardpoints' centres on the screen, the aircraft's centre line and the wing tips.
const int hardpoints[11][2] = {{47, 261},  {84, 271},  {123, 265}, {173, 263},
                               {243, 215}, {424, 299}, {394, 298}, {360, 287},
                               {315, 277}, {285, 222}, {245, 285}};
constexpr int CENTRE = 242;

void fill_poly(canvas& c, const int (*pts)[2], int n, uint8_t colour) {
    int y1 = 10000, y2 = -1;
    for (int i = 0; i < n; i++) y1 = std::min(y1, pts[i][1]), y2 = std::max(y2, pts[i][1]);
    for (int y = y1; y <= y2; y++) {
        std::vector<double> xs;
        for (int i = 0; i < n; i++) {
            const int* a = pts[i];
            const int* b = pts[(i + 1) % n];
            if ((a[1] <= y && b[1] > y) || (b[1] <= y && a[1] > y))
                xs.push_back(a[0] + (y - a[1]) * static_cast<double>(b[0] - a[0]) / (b[1] - a[1]));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            c.fill(static_cast<int>(xs[k]), y, static_cast<int>(xs[k + 1]), y, colour);
    }
}

canvas backdrop() {
    using namespace menus;
    canvas c(640, 480);
    // A hangar floor, dark steel, with the painted lines of the parking place.
    for (int y = 0; y < 480; y++) c.fill(0, y, 639, y, static_cast<uint8_t>(STEEL + 6 + y * 10 / 480));
    for (int x = 0; x < 640; x += 80) c.fill(x, 0, x, 479, STEEL + 20);
    c.fill(CENTRE, 0, CENTRE, 479, AMBER + 20);
    // Wings, tail planes and fuselage, each side mirrored about the centre line.
    const int wing[6][2] = {{CENTRE - 22, 215}, {30, 252}, {30, 306},
                            {CENTRE - 22, 320}, {CENTRE + 22, 320}, {CENTRE + 22, 215}};
    fill_poly(c, wing, 6, STEEL + 48);
    const int wing_r[4][2] = {{CENTRE + 22, 215}, {454, 252}, {454, 306}, {CENTRE + 22, 320}};
    fill_poly(c, wing_r, 4, STEEL + 48);
    for (int s : {-1, 1}) {
        const int tail[4][2] = {{CENTRE + s * 18, 372}, {CENTRE + s * 92, 398},
                                {CENTRE + s * 92, 414}, {CENTRE + s * 18, 418}};
        fill_poly(c, tail, 4, STEEL + 44);
    }
    body(c, CENTRE, 95, 340, 26, STEEL + 40, 60, [](double v) {
        return v < 0.18 ? std::sqrt(v / 0.18) : v > 0.92 ? 1 - (v - 0.92) * 4 : 1.0;
    });
    // The canopy and the fin's root along the back.
    body(c, CENTRE, 140, 70, 9, STEEL + 90, 36, [](double v) { return capsule(v, 0.4); });
    c.fill(CENTRE - 1, 350, CENTRE + 1, 430, STEEL + 70);
    // The leading edges in light, the hardpoints as pylons.
    for (int x = 30; x <= 454; x++) {
        const int y = 215 + static_cast<int>(37.0 * std::abs(x - CENTRE) / (CENTRE - 30));
        if (std::abs(x - CENTRE) > 22) c.set(x, y, LIGHT);
    }
    for (const auto& p : hardpoints) {
        c.fill(p[0] - 3, p[1] - 12, p[0] + 3, p[1] + 12, INK);
        c.fill(p[0] - 2, p[1] - 11, p[0] + 2, p[1] + 11, GREY);
    }
    // The two information boxes and the buttons' faces.
    frame(c, {462, 302, 627, 414}, false);
    frame(c, {462, 415, 627, 440}, false);
    draw_button(c, 534, 446, 636, 475, "ACCEPT", false, false);
    draw_button(c, 427, 446, 530, 475, "CLEAR", false, false);
    text(c, 470, 250, 2, "PAYLOAD", TEXT);
    text(c, 470, 276, 1, "Click a hardpoint", LIGHT);
    return c;
}

canvas highlight() {
    canvas c(35, 70);
    for (int y = 0; y < 70; y++)
        for (int x = 0; x < 35; x++) {
            const double dx = (x + 0.5 - 17.5) / 16.5, dy = (y + 0.5 - 35.0) / 33.5;
            const double r = dx * dx + dy * dy;
            // The whole oval answers the mouse: a bright rim round a glowing face.
            if (r <= 1.0)
                c.set(x, y,
                      r >= 0.78
                          ? static_cast<uint8_t>(menus::TEXT)
                          : static_cast<uint8_t>(menus::AMBER + 20 + static_cast<int>(20 * r)));
        }
    return c;
}

canvas pressed_button(int w, int h, const char* label) {
    canvas c(w, h);
    menus::draw_button(c, 0, 0, w - 1, h - 1, label, true, false);
    return c;
}

}  // namespace

bool mkdata_payload_art(const fs::path& dir) {
    bool ok = menus::write(dir, "menuscrn/pay_off.lbm", backdrop());
    ok = ok && menus::write(dir, "menuscrn/select.bbm", highlight());
    ok = ok && menus::write(dir, "menuscrn/accept.bbm", pressed_button(103, 30, "ACCEPT"));
    ok = ok && menus::write(dir, "menuscrn/clear.bbm", pressed_button(104, 30, "CLEAR"));
    for (const store& s : stores)
        ok = ok && menus::write(dir, std::string("menuscrn/") + s.file + ".bbm", draw_store(s));
    return ok;
}

// The cockpit a player sits in: the 1280 x 580 panorama of a 1990s jet fighter's cockpit (canopy
// bow, head-up display, glare shield, instrument panel, side consoles), its 32 panel colours,
// and the instrument pictures laid on it. Dial faces carry their scales where the needles read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "library/graphics/picture.h"
#include "tools/mkdata/menus.h"
#include "tools/mkdata/mkdata.h"

namespace {

// Panel colours (224..255 of the cockpit palette).
enum : uint8_t {
    // Black has its own index because 0 means see-through in these canvases: blit_opaque skips 0,
    // so a face drawn in 0 would let the panel show through.
    BLACK = 224,
    SHADOW = 225,
    BALL_SKY = 226,
    DARK = 227,
    PANEL = 228,
    PANEL_MID = 229,
    BALL_GROUND = 230,
    PANEL_LIGHT = 231,
    RIM = 233,
    RIM_LIGHT = 236,
    GREY_TEXT = 238,
    WHITE = 240,
    NEEDLE = 241,
    STANDBY_SKY = 242,
    RED_DARK = 243,
    RED = 244,
    AMBER_DARK = 245,
    AMBER = 246,
    GREEN_DARK = 247,
    GREEN = 248,
    SCREEN_GREEN = 249,
    FRAME_DARK = 253,
    FRAME = 254,
    FRAME_LIGHT = 255,
};

// The menus' canvas with the shapes a panel needs.
struct canvas : menus::canvas {
    // The default fill of 0 starts a canvas see-through; pictures that must cover their whole
    // rectangle, such as the tapes, pass BLACK instead.
    canvas(int width, int height, uint8_t fill = 0) : menus::canvas(width, height) {
        std::fill(px.begin(), px.end(), fill);
    }
    // Reads outside the canvas give 0, the see-through value, instead of touching memory past the
    // pixels.
    uint8_t get(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h ? px[static_cast<size_t>(y) * w + x] : 0;
    }
    void rect(int x, int y, int rw, int rh, uint8_t c) {
        for (int j = y; j < y + rh; j++)
            for (int i = x; i < x + rw; i++) set(i, j, c);
    }
    // The sides are drawn after the top and bottom, so they decide the shared corners: the top
    // right ends up dark and the bottom left light.
    void frame(int x, int y, int rw, int rh, uint8_t light, uint8_t dark) {
        for (int i = x; i < x + rw; i++) set(i, y, light), set(i, y + rh - 1, dark);
        for (int j = y; j < y + rh; j++) set(x, j, light), set(x + rw - 1, j, dark);
    }
    // Tests each pixel's centre against the circle, so a centre at half an even size gives a
    // symmetrical disc. For a 6-pixel hub with radius 2.7, the two middle rows reach columns 0 and
    // 5 while the corners stay empty.
    void disc(double cx, double cy, double r, uint8_t c) {
        for (int j = static_cast<int>(cy - r - 1); j <= cy + r + 1; j++)
            for (int i = static_cast<int>(cx - r - 1); i <= cx + r + 1; i++)
                if ((i + 0.5 - cx) * (i + 0.5 - cx) + (j + 0.5 - cy) * (j + 0.5 - cy) <= r * r)
                    set(i, j, c);
    }
    // A round bezel: a light outer edge, the rim, and its inside in `inside`.
    void bezel(double cx, double cy, double r, double rim, double inner, uint8_t inside) {
        // Each smaller disc paints over the one before, so the radii must fall from r to rim to
        // inner. An inside of 0 cuts a see-through hole, through which a ball or card can show.
        disc(cx, cy, r, RIM_LIGHT);
        disc(cx, cy, rim, RIM);
        disc(cx, cy, inner, inside);
    }
    // Takes at least one step per pixel of the longer side, which leaves no gaps, and includes
    // both ends; a line of no length still sets its one pixel. floor keeps rounding in the same
    // direction for negative coordinates, where a plain cast would turn toward zero.
    void line(double x1, double y1, double x2, double y2, uint8_t c) {
        int n = static_cast<int>(std::max(std::abs(x2 - x1), std::abs(y2 - y1))) + 1;
        for (int k = 0; k <= n; k++)
            set(static_cast<int>(std::floor(x1 + (x2 - x1) * k / n)),
                static_cast<int>(std::floor(y1 + (y2 - y1) * k / n)), c);
    }
    // Copies zeros too, so a see-through source pixel erases what lies under it. Use blit_opaque
    // for round pictures, whose corners are 0.
    void blit(const canvas& from, int x, int y) {
        for (int j = 0; j < from.h; j++)
            for (int i = 0; i < from.w; i++) set(x + i, y + j, from.px[static_cast<size_t>(j) * from.w + i]);
    }
    void blit_opaque(const canvas& from, int x, int y) {
        for (int j = 0; j < from.h; j++)
            for (int i = 0; i < from.w; i++)
                if (uint8_t c = from.px[static_cast<size_t>(j) * from.w + i]) set(x + i, y + j, c);
    }
};

// A 3 x 5 engraving font for the small labels.
const char* glyph3x5(char ch) {
    // Each glyph is 15 characters, five rows of three from the top, with 1 for ink. There is no J,
    // Q, space or lower case here.
    static const struct {
        char c;
        const char* rows;
    } font[] = {
        {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},
        {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
        {'6', "111100111101111"}, {'7', "111001001010010"}, {'8', "111101111101111"},
        {'9', "111101111001111"}, {'A', "010101111101101"}, {'B', "110101110101110"},
        {'C', "011100100100011"}, {'D', "110101101101110"}, {'E', "111100110100111"},
        {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
        {'I', "111010010010111"}, {'K', "101101110101101"}, {'L', "100100100100111"},
        {'M', "101111111101101"}, {'N', "110101101101101"}, {'O', "010101101101010"},
        {'P', "110101110100100"}, {'R', "110101110101101"}, {'S', "011100010001110"},
        {'T', "111010010010010"}, {'U', "101101101101111"}, {'V', "101101101101010"},
        {'W', "101101111111101"}, {'Y', "101101010010010"}, {'Z', "111001010100111"},
        {'/', "001001010100100"}, {'-', "000000111000000"}, {'.', "000000000000010"},
        {'X', "101101010101101"},
    };
    for (const auto& g : font)
        if (g.c == ch) return g.rows;
    // Null tells text3 to draw nothing and still move on by 4 pixels, which is how the space in
    // "FUEL LBS" comes out.
    return nullptr;
}

// Four pixels a character, less the gap after the last: "ALT" is 11 wide. An empty string gives
// -1.
int text3_width(const char* s) {
    return static_cast<int>(std::strlen(s)) * 4 - 1;
}

void text3(canvas& c, int x, int y, const char* s, uint8_t colour) {
    for (; *s; s++, x += 4) {
        const char* g = glyph3x5(*s);
        if (!g) continue;
        for (int j = 0; j < 5; j++)
            for (int i = 0; i < 3; i++)
                if (g[j * 3 + i] == '1') c.set(x + i, y + j, colour);
    }
}

// For a single letter the width is 3 and half of it rounds to 1, so the letter's middle column
// falls on cx.
void text3_centred(canvas& c, int cx, int y, const char* s, uint8_t colour) {
    text3(c, cx - text3_width(s) / 2, y, s, colour);
}

// The 5 x 9 font, for the bigger legends and the totaliser's digits.
void text5(canvas& c, int x, int y, const char* s, uint8_t colour) {
    mkdata_text(c.px, c.w, x, y, 1, s, colour);
}

// Clockwise angle from 12 o'clock (binary angle) to a unit step on the screen.
void direction(uint32_t angle, double& dx, double& dy) {
    // A full turn is 2^32, so 0x40000000 is a quarter turn and gives dx = 1 and dy = 0, three
    // o'clock. The cosine is negated because screen rows grow downward.
    double a = angle * (2.0 * M_PI / 4294967296.0);
    dx = std::sin(a);
    dy = -std::cos(a);
}

// A round dial face: black, a light rim, scale marks at the given clockwise angles.
struct mark {
    uint32_t angle;
    const char* label;  // null: a minor mark
};

canvas dial_face(int w, int h, const std::vector<mark>& marks, const char* legend) {
    canvas c(w, h, 0);
    // The radius follows the shorter side: the 34 x 32 airspeed dial gets 15.5. Whatever lies
    // outside the rim stays 0, and those corners are filled later from the panorama.
    double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 0.5;
    c.bezel(cx, cy, r, r - 1, r - 2, BLACK);
    for (const mark& m : marks) {
        double dx, dy;
        direction(m.angle, dx, dy);
        // Labelled marks run 3.5 pixels inward from just inside the rim, minor ones 1.5.
        double inner = m.label ? r - 6 : r - 4;
        c.line(cx + dx * (r - 2.5), cy + dy * (r - 2.5), cx + dx * inner, cy + dy * inner, WHITE);
        // Below this radius there would be no room for numbers. With a radius of 21.5 they are
        // centred 11.5 pixels from the middle.
        if (m.label && r > 14) {
            double lr = r - 10;
            int tw = text3_width(m.label);
            // Takes off half the text's width and half its five rows, so the number's middle, not
            // its corner, lies on the mark's radius.
            text3(c, static_cast<int>(std::lround(cx + dx * lr - tw / 2.0)),
                  static_cast<int>(std::lround(cy + dy * lr - 2.5)), m.label, WHITE);
        }
    }
    if (legend) text3_centred(c, static_cast<int>(cx), static_cast<int>(cy + r / 3), legend, GREY_TEXT);
    return c;
}

// The needle tables' angles, exactly as the instruments compute them (unsigned, modulo 2^32).
uint32_t mul_div(uint64_t i, uint64_t m, uint64_t d) {
    // The product is formed in 64 bits before the division and only the quotient is cut to 32.
    // Arguments must not be negative, since a negative int would turn into a huge unsigned value.
    return static_cast<uint32_t>(i * m / d);
}
uint32_t airspeed_angle(int kt) {
    // The needle moves at a different rate in each range. The divisor is 99, not 100, so the last
    // knot of a range reaches its full sweep and the next range starts from its own offset. At 150
    // kt this gives 45 degrees plus 50/99 of 90, about 90.5.
    if (kt < 100) return mul_div(kt, 0x1F49F49F, 99);
    if (kt < 200) return mul_div(kt - 100, 0x40000000, 99) + 0x20000000u;
    if (kt < 300) return mul_div(kt - 200, 0x25B05B06, 99) + 0x60000000u;
    // Subtracting wraps modulo 2^32: minus 0x7A4FA4FA is 0x85B05B06, exactly where the range below
    // ends at 299 kt.
    if (kt < 400) return mul_div(kt - 300, 0x1DDDDDDD, 99) - 0x7A4FA4FAu;
    if (kt < 850) return mul_div(kt - 400, 0x549F49F4, 449) - 0x5C71C71Du;
    return 0xF8E38E39u;
}
// The upper part of the scale is stretched: 60 percent stands at 120 degrees, and the remaining 40
// take the needle on to 320.
uint32_t rpm_angle(int p) {
    if (p < 60) return mul_div(p, 0x549F49F4, 59);
    if (p < 100) return mul_div(p - 60, 0x8D82D82D, 40) + 0x55555555u;
    return 0xE38E38E4u;
}
uint32_t ftit_angle(int t) {
    uint32_t e;
    if (t < 700) e = mul_div(t, 0x4E38E38E, 699);
    else if (t < 900) e = mul_div(t - 700, 0x58E38E39, 199) + 0x4E38E38Eu;
    else if (t < 1100) e = mul_div(t - 900 + 700, 0x271C71C8, 199) - 0x58E38E39u;
    else e = 0xDC71C71Cu;
    // e is turned into a counter-clockwise heading, and the return negates it to get the clockwise
    // angle dial_face expects. At 700, e is 110 degrees, the heading is 270 - 110 = 160, and the
    // result is 200 clockwise.
    uint32_t heading = (t >= 900 && t < 1100 ? 0x40000000u : 0xC0000000u) - e;
    return 0u - heading;
}
uint32_t nozzle_angle(int v) {
    if (v >= 100) return 0xE71C71C7u;
    // Closed stands at 30 degrees and each unit adds 3, so 50 lies at 180, the bottom of the dial;
    // the separate case above puts 100 at 325.
    return 0x15555555u + mul_div(v, 0xD5555555, 100);
}
uint32_t fuel_angle(int v) {
    // The heading falls as fuel rises, so the negated angle runs clockwise through the top: 0 at
    // 233 degrees, 3750 at 0 and 7500 at 127. The wrap past 2^32 in between is intended.
    uint32_t heading = v >= 7500 ? 0xA5B05B06u : 0x5A4FA4FAu - mul_div(v, 0xB49F49F5, 7500);
    return 0u - heading;
}
// The needle's clockwise angle at i twenties of feet: a turn per 1000 ft.
uint32_t altimeter_angle(int i) {
    // The numerator needs 64 bits, since 2^32 itself does not fit in 32. Five twenties, 100 ft,
    // give a tenth of a turn, 36 degrees.
    return static_cast<uint32_t>(static_cast<uint64_t>(i) * 0x100000000ull / 50);
}

canvas airspeed_dial() {
    std::vector<mark> m;
    static const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    // Only whole hundreds look up a label, so the start at 50 does not index before the array; 100
    // takes entry 0 and 800 entry 7.
    for (int kt = 50; kt <= 800; kt += 50) m.push_back({airspeed_angle(kt), kt % 100 ? nullptr : labels[kt / 100 - 1]});
    return dial_face(34, 32, m, nullptr);
}
canvas altimeter_dial() {
    std::vector<mark> m;
    static const char* labels[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // One turn per 1000 ft: a mark every 20 ft, a number every hundred.
    for (int i = 0; i < 50; i++)
        m.push_back({altimeter_angle(i), i % 5 ? nullptr : labels[i / 5]});
    return dial_face(44, 44, m, "ALT");
}
canvas rpm_dial() {
    std::vector<mark> m;
    static const char* labels[] = {"0", "2", "4", "6", "8", "10"};
    for (int p = 0; p <= 100; p += 10) m.push_back({rpm_angle(p), p % 20 ? nullptr : labels[p / 20]});
    return dial_face(42, 42, m, "RPM");
}
canvas nozzle_dial() {
    std::vector<mark> m;
    static const char* labels[] = {"0", "5", "10"};
    for (int v = 0; v <= 100; v += 10) m.push_back({nozzle_angle(v), v % 50 ? nullptr : labels[v / 50]});
    return dial_face(40, 40, m, "NOZ");
}
canvas ftit_dial() {
    std::vector<mark> m;
    static const char* labels[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    // Even hundreds carry a number: 200 takes entry 0 and 1000 entry 8, while the odd hundreds get
    // minor marks.
    for (int t = 200; t <= 1100; t += 100) m.push_back({ftit_angle(t), t % 200 ? nullptr : labels[t / 100 - 2]});
    return dial_face(44, 46, m, "FTIT");
}
canvas fuel_dial() {
    std::vector<mark> m;
    static const char* labels[] = {"0", "25", "50", "75"};
    // The numbers are in hundreds of pounds, so the mark at 2500 reads 25.
    for (int v = 0; v <= 7500; v += 500) m.push_back({fuel_angle(v), v % 2500 ? nullptr : labels[v / 2500]});
    return dial_face(42, 42, m, "FUEL");
}

canvas hub(int size) {
    canvas c(size, size, 0);
    c.disc(size / 2.0, size / 2.0, size / 2.0 - 0.3, SHADOW);
    // One light pixel up and left of the middle makes the hub look raised.
    c.set(size / 2 - 1, size / 2 - 1, RIM_LIGHT);
    return c;
}

// Added onto the screen byte below: the upper rim a little brighter.
canvas shade(int w, int h, bool round) {
    canvas c(w, h, 0);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            // The values 1 and 2 are steps to add to a colour index, not colours, and 0 leaves the
            // screen as it is. In the panel's grey ramp a step is 11 levels, so 2 brightens a grey
            // by 22.
            double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
            double d = std::hypot(i + 0.5 - cx, j + 0.5 - cy);
            // A round shade lights a 3-pixel ring in the upper half only, stronger in the top
            // quarter; a flat one lights its first two rows.
            bool rim = round ? d > r - 3 && d <= r && j < h / 2 : j < 2;
            if (rim) c.set(i, j, j < h / 4 || !round ? 2 : 1);
        }
    return c;
}

// Ten digits and a repeated 0, white on black, `rows` rows a digit.
canvas digit_strip(int w, int rows, bool big) {
    // Eleven cells make the strip: the extra 0 after 9 lets a window slide from 9 to 0 without
    // jumping back to the top. At 11 rows a digit the strip is 121 rows tall, and digit d starts
    // at row 11 * d.
    canvas c(w, rows * 11, BLACK);
    for (int d = 0; d <= 10; d++) {
        char s[2] = {static_cast<char>('0' + d % 10), 0};
        if (big)
            text5(c, (w - 5) / 2, d * rows + (rows - 9) / 2, s, WHITE);
        else
            text3(c, (w - 3) / 2, d * rows + (rows - 5) / 2, s, WHITE);
    }
    return c;
}

canvas hsi_labels() {
    static const char* labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    // Seven pixels hold two digits and their gap exactly. Heading label i starts at row 5 * i,
    // with no spare row between labels.
    canvas c(7, 60, 0);
    for (int i = 0; i < 12; i++) text3_centred(c, 3, i * 5, labels[i], WHITE);
    return c;
}

// The vertical-speed tape: v ft/min under the index line at strip row 124 - v / 50.
canvas vvi_tape() {
    canvas c(14, 300, BLACK);
    for (int v = -8000; v <= 8000; v += 500) {
        // Climb lies toward the top: +1000 is at row 104, zero at 124 and -1000 at 144. Values
        // above 6200 would need a negative row, so the marks from 6500 up are left out.
        int row = 124 - v / 50;
        if (row < 0 || row >= 300) continue;
        bool label = v % 1000 == 0;
        c.rect(0, row, label ? 5 : 3, 1, WHITE);
        if (label) {
            char s[4];
            std::snprintf(s, sizeof s, "%d", std::abs(v) / 1000);
            // The label drops the sign, so descent is told from climb by its grey ink.
            text3(c, 7, row - 2, s, v < 0 ? GREY_TEXT : WHITE);
        }
    }
    return c;
}

// The AOA tape: a degrees at strip row 113 - 3a, the on-speed band shaded.
canvas aoa_tape() {
    canvas c(14, 300, BLACK);
    // The band starts at 113 - 42.75, cut to row 70, and is 7 rows tall, which covers roughly 12.3
    // to 14.3 degrees. It is painted before the scale so that the marks stay visible on it.
    c.rect(0, static_cast<int>(113 - 3 * 14.25), 14, static_cast<int>(3 * 2.0) + 1, GREEN_DARK);
    for (int a = -60; a <= 37; a++) {
        int row = 113 - 3 * a;
        if (row < 0 || row >= 300) continue;
        bool label = a % 5 == 0;
        c.rect(0, row, label ? 5 : 2, 1, WHITE);
        // Negative angles keep their long marks but get no number.
        if (label && a >= 0) {
            char s[4];
            std::snprintf(s, sizeof s, "%d", a);
            text3(c, 6, row - 2, s, WHITE);
        }
    }
    return c;
}

// A strip of lamp cells, dark then lit for each lamp, with its legend in both.
void lamp_cell(canvas& c, int y, int h, uint8_t face, uint8_t ink, const char* l1, const char* l2) {
    c.rect(0, y, c.w, h, face);
    c.frame(0, y, c.w, h, DARK, SHADOW);
    int lines = l2 ? 2 : 1;
    // Centres the block of text: one line takes 5 rows and two take 11. In a 12-row cell a single
    // line starts 3 rows down, and two lines start at the cell's very top.
    int top = y + (h - (lines * 6 - 1)) / 2;
    text3_centred(c, c.w / 2, top, l1, ink);
    if (l2) text3_centred(c, c.w / 2, top + 6, l2, ink);
}

struct legend {
    const char* l1;
    const char* l2;
    // The two face colours; lamp_strip writes the legend in SHADOW on the dark one and in BLACK on
    // the lit one.
    uint8_t dark, lit;
};

canvas lamp_strip(int w, int h, const std::vector<legend>& lamps) {
    // Lamp k has its dark cell at row 2 * k * h and its lit cell h rows below. The panorama code
    // relies on this order when it cuts out the dark cells.
    canvas c(w, h * 2 * static_cast<int>(lamps.size()), 0);
    for (size_t k = 0; k < lamps.size(); k++) {
        const legend& l = lamps[k];
        lamp_cell(c, static_cast<int>(2 * k) * h, h, l.dark, SHADOW, l.l1, l.l2);
        lamp_cell(c, static_cast<int>(2 * k + 1) * h, h, l.lit, BLACK, l.l1, l.l2);
    }
    return c;
}

canvas gear_lights() {
    canvas c(14, 24, 0);
    // The dark light fills rows 0 to 11 and the lit one rows 12 to 23, the same dark-first order
    // as the lamp strips.
    for (int k = 0; k < 2; k++) {
        uint8_t face = k ? GREEN : GREEN_DARK;
        c.disc(7, 12 * k + 6, 5.5, SHADOW);
        c.disc(7, 12 * k + 6, 4.5, face);
        c.disc(7, 12 * k + 6, 2, k ? BLACK : SHADOW);
    }
    return c;
}

// The AOA indexer: a chevron down (too high), a donut (on speed), a chevron up (too low).
canvas aoa_lamps() {
    const int h = 8, w = 7;
    canvas c(w, 6 * h, 0);
    for (int k = 0; k < 3; k++)
        for (int lit = 0; lit < 2; lit++) {
            // Six cells of 8 rows: each of the three symbols dark, then lit.
            int y = (2 * k + lit) * h;
            uint8_t col = k == 1 ? (lit ? GREEN : GREEN_DARK) : (lit ? AMBER : AMBER_DARK);
            if (k == 1) {
                c.disc(3.5, y + 4, 3.4, col);
                // Painting 0 over the middle turns the disc into a ring that the panel shows
                // through.
                c.disc(3.5, y + 4, 1.4, 0);
            } else {
                for (int i = 0; i < 4; i++) {
                    // i walks outward from the middle column 3 to columns 0 and 6, moving one row
                    // each time. The second pair of pixels makes the arms two rows thick, so
                    // either chevron fills rows 2 to 6 of its cell.
                    int row = k == 0 ? y + 2 + i : y + 5 - i;
                    c.set(3 - i, row, col), c.set(3 + i, row, col);
                    c.set(3 - i, row + 1, col), c.set(3 + i, row + 1, col);
                }
            }
        }
    return c;
}

canvas attitude_bezel() {
    canvas c(70, 70, 0);
    // The hole has radius 30 and the ball 30.5, so the bezel laid over the ball leaves no ring of
    // bare panel between them.
    c.bezel(35, 35, 34.5, 33, 30, 0);
    // The aircraft marker and the bank scale at the top.
    for (int a : {-60, -30, -20, -10, 10, 20, 30, 60}) {
        // Angles are counted from the top, and the marks lie between radius 30 and 33, on the rim
        // itself, clear of the moving ball.
        double dx = std::sin(a * M_PI / 180), dy = -std::cos(a * M_PI / 180);
        c.line(35 + dx * 30, 35 + dy * 30, 35 + dx * 33, 35 + dy * 33, WHITE);
    }
    text3_centred(c, 35, 64, "ADI", GREY_TEXT);
    return c;
}

canvas attitude_ball() {
    canvas c(70, 70, 0);
    for (int j = 0; j < 70; j++)
        for (int i = 0; i < 70; i++)
            if (std::hypot(i - 34.5, j - 34.5) < 30.5) c.set(i, j, j < 35 ? BALL_SKY : BALL_GROUND);
    c.rect(5, 35, 60, 1, WHITE);
    for (int p = -20; p <= 20; p += 10)
        if (p) c.rect(27, 35 - p, 16, 1, WHITE);
    c.rect(20, 35, 10, 2, AMBER);
    c.rect(40, 35, 10, 2, AMBER);
    c.rect(34, 34, 2, 3, AMBER);
    return c;
}

canvas standby_attitude() {
    canvas c(36, 36, 0);
    c.bezel(18, 18, 17.5, 16, 14, 0);
    text3_centred(c, 18, 30, "SBY", GREY_TEXT);
    return c;
}

canvas hsi_bezel() {
    canvas c(70, 70, 0);
    c.bezel(35, 35, 34.5, 33, 31, 0);
    // The lubber line and the aircraft symbol.
    c.rect(34, 3, 2, 4, AMBER);
    c.rect(30, 35, 10, 1, WHITE);
    c.rect(34, 31, 2, 10, WHITE);
    return c;
}

canvas hsi_face() {
    canvas c(70, 70, 0);
    c.disc(35, 35, 31, BLACK);
    static const char* labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    for (int i = 0; i < 36; i++) {
        double a = i * 10 * M_PI / 180, dx = std::sin(a), dy = -std::cos(a);
        // Every third tick is a heading with a label and reaches in to radius 26; the others stop
        // at 28.
        c.line(35 + dx * 30, 35 + dy * 30, 35 + dx * (i % 3 ? 28 : 26), 35 + dy * (i % 3 ? 28 : 26), WHITE);
        if (i % 3 == 0) {
            int tw = text3_width(labels[i / 3]);
            text3(c, static_cast<int>(35 + dx * 20 - tw / 2.0), static_cast<int>(35 + dy * 20 - 2), labels[i / 3], WHITE);
        }
    }
    c.rect(30, 35, 10, 1, WHITE);
    c.rect(34, 31, 2, 10, WHITE);
    text3_centred(c, 35, 45, "HSI", GREY_TEXT);
    return c;
}

canvas compass_bezel() {
    canvas c(43, 32, 0);
    c.rect(0, 0, 43, 32, RIM);
    c.frame(0, 0, 43, 32, RIM_LIGHT, SHADOW);
    // A 39 x 17 see-through window, the exact size of compass_face, which is laid in at the same
    // offset of 2 and 13.
    c.rect(2, 13, 39, 17, 0);
    text3_centred(c, 21, 4, "COMPASS", WHITE);
    c.rect(21, 11, 1, 3, AMBER);
    return c;
}

canvas compass_face() {
    canvas c(39, 17, BLACK);
    for (int m = -4; m <= 4; m++) {
        int x = 19 + m * 4;
        c.rect(x, 10, 1, 4, WHITE);
    }
    text3(c, 17, 3, "N", WHITE);
    return c;
}

canvas threat_scope(bool failed) {
    canvas c(56, 56, 0);
    c.bezel(28, 28, 27.5, 26, 24, BLACK);
    for (double r : {8.0, 16.0}) {
        // Sixty-four points a ring: enough to look nearly solid at radius 8, but dotted at 16,
        // where the circle is about 100 pixels round.
        for (int k = 0; k < 64; k++) {
            double a = k * 2 * M_PI / 64;
            c.set(static_cast<int>(28 + std::sin(a) * r), static_cast<int>(28 - std::cos(a) * r), SCREEN_GREEN);
        }
    }
    c.rect(27, 6, 1, 44, SCREEN_GREEN);
    c.rect(6, 27, 44, 1, SCREEN_GREEN);
    // The failed scope blanks the middle before its text, as the cross lines would otherwise run
    // through the letters.
    if (failed) {
        c.rect(12, 22, 32, 11, BLACK);
        text5(c, 19, 23, "OFF", AMBER);
    }
    return c;
}

canvas data_display() {
    canvas c(102, 31, SCREEN_GREEN);
    c.frame(0, 0, 102, 31, RIM_LIGHT, SHADOW);
    return c;
}

// A display screen in its frame with five push buttons a side.
void display_screen(canvas& c, int x, int y, const char* label) {
    // x and y are the corner of the 140 x 140 glass, not of the frame. The frame reaches 14 pixels
    // out at the sides and 10 above and below, which leaves room for the buttons and the label.
    c.rect(x - 14, y - 10, 168, 160, PANEL_MID);
    c.frame(x - 14, y - 10, 168, 160, PANEL_LIGHT, SHADOW);
    c.rect(x - 2, y - 2, 144, 144, SHADOW);
    c.rect(x, y, 140, 140, BLACK);
    for (int k = 0; k < 5; k++) {
        int by = y + 14 + k * 26;
        for (int bx : {x - 11, x + 143}) {
            c.rect(bx, by, 8, 10, DARK);
            c.frame(bx, by, 8, 10, RIM_LIGHT, SHADOW);
        }
    }
    text3_centred(c, x + 70, y + 143, label, GREY_TEXT);
}

// A black housing with a light rim and an engraved label under it.
void housing(canvas& c, int x, int y, int w, int h, const char* label, bool round = true) {
    // Takes the instrument's own rectangle and draws up to 3 pixels beyond it. Each smaller disc
    // covers the last, leaving one-pixel rings of shadow and light around black.
    if (round) {
        c.disc(x + w / 2.0, y + h / 2.0, std::min(w, h) / 2.0 + 3, SHADOW);
        c.disc(x + w / 2.0, y + h / 2.0, std::min(w, h) / 2.0 + 2, RIM_LIGHT);
        c.disc(x + w / 2.0, y + h / 2.0, std::min(w, h) / 2.0 + 1, BLACK);
    } else {
        c.rect(x - 2, y - 2, w + 4, h + 4, BLACK);
        c.frame(x - 2, y - 2, w + 4, h + 4, RIM_LIGHT, SHADOW);
    }
    // A null label leaves the name to the caller, which can then put it elsewhere, as ATTITUDE
    // stands above its dial.
    if (label) text3_centred(c, x + w / 2, y + h + 4, label, WHITE);
}

void screws(canvas& c, int x, int y, int w, int h) {
    for (int sx : {x + 3, x + w - 4})
        for (int sy : {y + 3, y + h - 4}) {
            c.set(sx, sy, RIM_LIGHT);
            c.set(sx + 1, sy + 1, SHADOW);
        }
}

// Brushed panel texture: rows a shade apart now and then.
void panel_fill(canvas& c, int x, int y, int w, int h) {
    // 7 and 23 share no factor, so each column gets one lighter row in every 23. After 61 columns
    // the pattern moves by 13 rows, which breaks the streaks up.
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) c.set(i, j, (j * 7 + i / 61) % 23 == 0 ? PANEL_MID : PANEL);
}

struct art {
    canvas pano{1280, 580, 0};
    // Each entry is a file name and its own copy of the canvas, so later drawing on the panorama
    // leaves it alone. Adding an entry may move the vector's storage: do not hold a reference to a
    // picture across add.
    std::vector<std::pair<std::string, canvas>> pictures;
    void add(const char* name, const canvas& c, int x, int y, bool onto_panel = true,
             bool opaque = true) {
        pictures.emplace_back(name, c);
        // With onto_panel false the picture is only kept for its file and x and y have no effect;
        // the caller then draws what the panorama should show at rest.
        if (!onto_panel) return;
        if (opaque)
            pano.blit_opaque(c, x, y);
        else
            pano.blit(c, x, y);
    }
};

void draw_canopy_and_hud(canvas& p) {
    // The canopy's front bow across the top of the glass, a frame rail down each side.
    for (int x = 485; x < 794; x++) {
        // t runs from -1 at column 485 to nearly 1 at column 793, so the bow hangs 14 rows deep in
        // the middle and 8 at its ends.
        double t = (x - 639.5) / 154.5;
        int bottom = static_cast<int>(14 - 6 * t * t);
        for (int y = 0; y < bottom; y++) p.set(x, y, y < 2 ? FRAME_LIGHT : y > bottom - 3 ? FRAME_DARK : FRAME);
    }
    // The HUD: side posts, top and bottom bars around the combiner glass (colour 0).
    p.rect(508, 18, 20, 186, FRAME_DARK);
    p.rect(751, 18, 20, 186, FRAME_DARK);
    for (int y = 18; y < 204; y++) {
        p.set(509, y, FRAME_LIGHT), p.set(752, y, FRAME_LIGHT);
        p.set(526, y, SHADOW), p.set(769, y, SHADOW);
    }
    // Nothing is painted between the posts, so the glass keeps the panorama's initial 0.
    p.rect(528, 18, 223, 5, FRAME);
    p.rect(533, 203, 213, 4, FRAME);
    // Glare shield and the up-front controls below the glass.
    for (int x = 485; x < 794; x++) {
        double t = (x - 639.5) / 154.5;
        // Below the glass's bottom bar, so the HUD's lowest lines stay in sight.
        int top = static_cast<int>(207 - 3 * (1 - t * t));
        top = std::min(top, 207);
        for (int y = top; y < 226; y++) p.set(x, y, y == top ? RIM : SHADOW);
    }
    p.rect(560, 207, 160, 19, DARK);
    p.frame(560, 207, 160, 19, RIM, SHADOW);
    for (int k = 0; k < 10; k++) {
        int bx = 566 + k * 15;
        p.rect(bx, 211, 11, 9, PANEL_MID);
        p.frame(bx, 211, 11, 9, RIM_LIGHT, SHADOW);
        char s[3];
        // The remainder puts 0 after 9, the order of a keypad.
        std::snprintf(s, sizeof s, "%d", (k + 1) % 10);
        text3(p, bx + 4, 213, s, WHITE);
    }
    // Small panels beside the posts for the AOA indexer and the three lamps.
    p.rect(494, 176, 14, 50, DARK);
    p.frame(494, 176, 14, 50, RIM, SHADOW);
    p.rect(771, 180, 23, 46, DARK);
    p.frame(771, 180, 23, 46, RIM, SHADOW);
}

void draw_centre_panel(canvas& p) {
    panel_fill(p, 485, 226, 309, 354);
    p.rect(485, 226, 309, 2, PANEL_LIGHT);
    screws(p, 485, 226, 309, 354);
    // These rectangles repeat the places at which mkdata_cockpit_art lays the pictures. Moving an
    // instrument means changing both, along with its hub and resting digits.
    housing(p, 573, 348, 34, 32, "AIRSPEED");
    housing(p, 652, 348, 44, 44, nullptr);
    text3_centred(p, 674, 396, "ALT", WHITE);
    housing(p, 618, 418, 70, 70, nullptr);
    text3_centred(p, 653, 404, "ATTITUDE", WHITE);
    housing(p, 615, 489, 70, 70, nullptr);
    text3_centred(p, 650, 563, "HSI", WHITE);
    housing(p, 575, 422, 14, 39, "AOA", false);
    housing(p, 692, 421, 14, 39, "VVI", false);
    housing(p, 746, 270, 36, 36, nullptr);
    housing(p, 737, 233, 102, 31, nullptr, false);
    housing(p, 479, 241, 56, 56, nullptr);
    text3_centred(p, 507, 301, "THREAT", WHITE);
    // The master arm and the landing gear handle area.
    p.rect(710, 480, 60, 60, PANEL_MID);
    p.frame(710, 480, 60, 60, PANEL_LIGHT, SHADOW);
    text3_centred(p, 740, 484, "MASTER ARM", WHITE);
    p.rect(733, 495, 14, 26, SHADOW);
    p.rect(736, 498, 8, 10, RED);
    text3_centred(p, 740, 526, "ARM", WHITE);
    // A clock below the AOA tape.
    housing(p, 558, 500, 30, 30, "CLOCK");
    p.disc(573, 515, 14, BLACK);
    for (int h = 0; h < 12; h++) {
        double a = h * M_PI / 6;
        p.line(573 + std::sin(a) * 12, 515 - std::cos(a) * 12, 573 + std::sin(a) * 14, 515 - std::cos(a) * 14, WHITE);
    }
    p.line(573, 515, 573, 505, NEEDLE);
    p.line(573, 515, 580, 518, NEEDLE);
}

// A side panel with its top line falling away toward the canopy sill at its outer edge.
void draw_side_panel(canvas& p, int x0, int x1, bool left) {
    for (int x = x0; x < x1; x++) {
        // out is the distance from the centre panel, so the top line falls one row every ten
        // columns on either side: the left panel starts at row 226 by the centre and reaches 245
        // at column 290.
        int out = left ? x1 - x : x - x0;
        int top = 226 + out / 10;
        for (int y = top; y < 580; y++)
            p.set(x, y, y == top ? PANEL_LIGHT : (y * 7 + x / 61) % 23 == 0 ? PANEL_MID : PANEL);
    }
    // The canopy sill and the frame rail at the outer edge.
    int edge = left ? x0 : x1 - 1;
    for (int y = 226; y < 580; y++) {
        // The rail leans inward by one column every 30 rows, 11 columns by the bottom.
        int shift = (y - 226) / 30;
        for (int k = 0; k < 12; k++) {
            int x = left ? edge + shift + k : edge - shift - k;
            p.set(x, y, k < 2 ? FRAME_LIGHT : k > 9 ? FRAME_DARK : FRAME);
        }
    }
    screws(p, x0 + 16, 260, x1 - x0 - 32, 300);
}

void draw_consoles(canvas& p) {
    // Left console: throttle quadrant and grip; right console: the side stick.
    for (int side = 0; side < 2; side++) {
        int x0 = side ? 990 : 0, x1 = side ? 1280 : 290, top0 = side ? 443 : 442;
        for (int x = x0; x < x1; x++) {
            int out = side ? x - x0 : x1 - x;
            // The console also falls away outward, one row in eight columns, from about row 443 to
            // 479 at the screen's edge.
            int top = top0 + out / 8;
            for (int y = top; y < 580; y++)
                p.set(x, y, y < top + 2 ? FRAME_LIGHT : (x + y) % 37 == 0 ? FRAME_DARK : FRAME);
        }
        for (int k = 0; k < 4; k++) {
            // The boxes step down at the same one-in-eight slope as the console: the outermost
            // sits 20 rows below the innermost, and the left side counts k backwards to mirror the
            // right.
            int px = side ? 1030 + k * 55 : 30 + k * 55, py = 500 + (side ? (k * 55) / 8 : ((3 - k) * 55) / 8);
            p.rect(px, py, 44, 24, FRAME_DARK);
            p.frame(px, py, 44, 24, FRAME_LIGHT, SHADOW);
            p.disc(px + 12, py + 12, 5, RIM);
            p.rect(px + 24, py + 8, 14, 7, BLACK);
        }
    }
    // Throttle: a slotted quadrant and the grip rising from it.
    p.rect(150, 470, 14, 100, SHADOW);
    p.rect(140, 455, 34, 40, FRAME_DARK);
    p.frame(140, 455, 34, 40, FRAME_LIGHT, SHADOW);
    p.rect(146, 460, 6, 6, RED);
    p.rect(160, 462, 8, 4, RIM_LIGHT);
    text3_centred(p, 157, 500, "THR", WHITE);
    // Side stick: a grip on its base, trigger and hat.
    p.disc(1140, 545, 22, FRAME_DARK);
    p.disc(1140, 545, 18, SHADOW);
    for (int y = 470; y < 545; y++) {
        // The grip narrows downward: 24 pixels wide at row 470 and 18 where it meets the base.
        int half = 9 + (545 - y) / 25;
        p.rect(1140 - half, y, 2 * half, 1, y < 480 ? FRAME_LIGHT : FRAME_DARK);
    }
    p.rect(1133, 474, 8, 5, RIM_LIGHT);
    p.rect(1148, 490, 4, 10, RED);
}

}  // namespace

std::vector<uint8_t> mkdata_cockpit_palette() {
    // Entries below 224 stay black here; only the 32 panel colours are set.
    std::vector<uint8_t> pal(768, 0);
    auto set = [&](int i, int r, int g, int b) {
        pal[i * 3] = static_cast<uint8_t>(r), pal[i * 3 + 1] = static_cast<uint8_t>(g),
        pal[i * 3 + 2] = static_cast<uint8_t>(b);
    };
    set(224, 0, 0, 0);
    // The grey ramp must come first: entries 226 and 230 lie inside it and are then replaced by
    // the ball's sky and ground. It climbs from 18 at 225 to 172 at 239.
    for (int i = 225; i <= 239; i++) {
        int v = 18 + (i - 225) * 11;
        set(i, v, v, v);
    }
    set(226, 150, 162, 176);  // the attitude ball's sky
    set(230, 92, 62, 34);     // and its ground
    set(240, 236, 236, 236);
    set(241, 255, 240, 200);
    set(242, 168, 166, 150);  // the standby ball's sky
    set(243, 70, 14, 12), set(244, 255, 48, 32);
    set(245, 78, 56, 10), set(246, 255, 184, 40);
    set(247, 14, 52, 16), set(248, 70, 255, 70);
    set(249, 8, 40, 14), set(250, 255, 96, 60);
    set(251, 44, 44, 20), set(252, 255, 250, 130);
    set(253, 34, 36, 40), set(254, 58, 61, 66), set(255, 92, 96, 102);
    return pal;
}

// The display greens of the 3D palette (208..223): 208 the displays' background, then rising.
void mkdata_phosphor_green(int k, int& r, int& g, int& b) {
    // k must lie in 0 to 15. The ramp gives (10, 70, 20) at 0 and (122, 238, 104) at 14; one more
    // step would make green 250, so the brightest entry is set by hand to reach 255.
    if (k == 15) {
        r = 120, g = 255, b = 120;
        return;
    }
    r = 10 + k * 8;
    g = 70 + k * 12;
    b = 20 + k * 6;
}

std::vector<uint8_t> mkdata_end_yn_picture() {
    // The plain numbers match PANEL, RIM_LIGHT, SHADOW and WHITE above. Only the pixels are
    // returned, without the 96 x 22 size, so whoever reads them has to know it.
    canvas c(96, 22, 228);
    c.frame(0, 0, 96, 22, 236, 225);
    mkdata_text(c.px, 96, 12, 7, 1, "Y=YES N=NO", 240);
    return c.px;
}

bool mkdata_cockpit_art(const fs::path& dir) {
    art a;
    canvas& p = a.pano;
    // The order matters. The centre panel follows the side panels because its threat scope and
    // data display housings reach across the seams at 485 and 794, and the two display screens
    // cover both, so they come after every panel fill.
    draw_consoles(p);
    draw_side_panel(p, 290, 485, true);
    draw_side_panel(p, 794, 990, false);
    draw_centre_panel(p);
    draw_canopy_and_hud(p);
    display_screen(p, 395, 330, "LEFT MFD");
    display_screen(p, 745, 330, "RIGHT MFD");
    // Housings of the side-panel instruments.
    housing(p, 912, 371, 40, 40, nullptr);
    housing(p, 914, 419, 42, 42, nullptr);
    housing(p, 917, 466, 44, 46, nullptr);
    housing(p, 986, 530, 42, 42, nullptr);
    housing(p, 813, 282, 55, 22, "FUEL LBS", false);

    // The pictures, at their places, each also drawn onto the panorama.
    a.add("HOZBEZEL.BBM", attitude_bezel(), 618, 418, false);
    // The ball goes down before its bezel, so the rim hides the ball's edge.
    p.blit_opaque(attitude_ball(), 618, 418);
    p.blit_opaque(attitude_bezel(), 618, 418);
    a.add("HOZSHADE.BBM", shade(70, 70, true), 618, 418, false);
    a.add("THREAT.BBM",
          lamp_strip(22, 12,
                     {{"RDR", "ON", RED_DARK, RED}, {"ECM", nullptr, AMBER_DARK, AMBER},
                      {"SAM", nullptr, RED_DARK, RED}, {"RDR", "MSL", RED_DARK, RED},
                      {"IR", "MSL", RED_DARK, RED}, {"AIR", nullptr, AMBER_DARK, AMBER}}),
          0, 0, false);
    {
        // This reference holds only until the next add, which is why it is kept inside its own
        // block.
        const canvas& t = a.pictures.back().second;
        const int at[6][2] = {{411, 286}, {434, 286}, {457, 286}, {434, 270}, {457, 270}, {457, 254}};
        for (int k = 0; k < 6; k++) {
            canvas cell(22, 12);
            // Row 2 * k * 12 is the dark cell of lamp k, so lamp 3 is copied from row 72 and the
            // panorama shows the lamps off.
            for (int j = 0; j < 12; j++)
                for (int i = 0; i < 22; i++) cell.set(i, j, t.get(i, 2 * k * 12 + j));
            p.blit(cell, at[k][0], at[k][1]);
        }
    }
    {
        canvas g = gear_lights();
        a.add("UCLIGHTS.BBM", g, 0, 0, false);
        canvas dark(14, 12);
        // Only the first 12 rows are taken, the dark light, and all three lights are placed from
        // that one cell.
        for (int j = 0; j < 12; j++)
            for (int i = 0; i < 14; i++) dark.set(i, j, g.get(i, j));
        for (auto xy : {std::pair{285, 545}, std::pair{268, 559}, std::pair{293, 559}})
            p.blit_opaque(dark, xy.first, xy.second);
        text3(p, 270, 574, "GEAR", WHITE);
    }
    auto lamp2 = [&](const char* file, int x, int y, int w, const char* l1, const char* l2,
                     uint8_t dark, uint8_t lit) {
        // The file holds both states; the panorama gets only the dark first half, so a lamp looks
        // unlit until its other cell is drawn over it.
        canvas c = lamp_strip(w, 12, {{l1, l2, dark, lit}});
        a.add(file, c, x, y, false);
        canvas cell(w, 12);
        for (int j = 0; j < 12; j++)
            for (int i = 0; i < w; i++) cell.set(i, j, c.get(i, j));
        p.blit(cell, x, y);
    };
    lamp2("AUTOPLT.BBM", 336, 407, 40, "AUTO", "PILOT", GREEN_DARK, GREEN);
    lamp2("CAUTION.BBM", 391, 239, 40, "CAUTION", nullptr, AMBER_DARK, AMBER);
    {
        canvas c = aoa_lamps();
        a.add("AOA.BBM", c, 0, 0, false);
        for (int k = 0; k < 3; k++) {
            canvas cell(7, 8);
            for (int j = 0; j < 8; j++)
                for (int i = 0; i < 7; i++) cell.set(i, j, c.get(i, 2 * k * 8 + j));
            // The symbols are 8 rows tall with a gap of 2, so they start at rows 184, 194 and 204.
            p.blit_opaque(cell, 501, 184 + k * (2 + 8));
        }
    }
    lamp2("FIREWARN.BBM", 869, 254, 30, "FIRE", nullptr, RED_DARK, RED);
    lamp2("HYDOIL.BBM", 884, 268, 30, "HYD/OIL", nullptr, AMBER_DARK, AMBER);
    {
        // The lamps beside the right post are 10 rows tall.
        auto small = [&](const char* file, int y, const char* l1) {
            canvas c(24, 20);
            lamp_cell(c, 0, 10, AMBER_DARK, SHADOW, l1, nullptr);
            lamp_cell(c, 10, 10, AMBER, BLACK, l1, nullptr);
            a.add(file, c, 769, y, false);
            canvas cell(24, 10);
            for (int j = 0; j < 10; j++)
                for (int i = 0; i < 24; i++) cell.set(i, j, c.get(i, j));
            p.blit(cell, 769, y);
        };
        small("BRK.BBM", 184, "BRAKE");
        small("ARNWS.BBM", 195, "NWS");
        small("DISC.BBM", 206, "SPD BRK");
    }
    lamp2("TOLDG.BBM", 912, 296, 24, "LDG", nullptr, GREEN_DARK, GREEN);
    a.add("AOAINDIC.BBM", aoa_tape(), 575, 422, false);
    {
        canvas t = aoa_tape();
        canvas win(14, 39);
        // Row 95 of the tape comes to the window's top, which brings row 113, zero degrees, 18
        // rows down, right under the white index line drawn next.
        for (int j = 0; j < 39; j++)
            for (int i = 0; i < 14; i++) win.set(i, j, t.get(i, 95 + j));
        p.blit(win, 575, 422);
        p.rect(575, 422 + 18, 14, 1, WHITE);
    }
    a.add("STNDATT.BBM", standby_attitude(), 746, 270, false);
    {
        canvas ball(36, 36, 0);
        for (int j = 0; j < 36; j++)
            for (int i = 0; i < 36; i++)
                if (std::hypot(i - 17.5, j - 17.5) < 14.5) ball.set(i, j, j < 18 ? STANDBY_SKY : BLACK);
        ball.rect(6, 18, 24, 1, WHITE);
        p.blit_opaque(ball, 746, 270);
        p.blit_opaque(standby_attitude(), 746, 270);
    }
    canvas fuel_digits = digit_strip(7, 11, true);
    a.add("DIGITS.BBM", fuel_digits, 857, 288, false);
    for (int d = 0; d < 5; d++) {
        canvas zero(7, 11);
        for (int j = 0; j < 11; j++)
            for (int i = 0; i < 7; i++) zero.set(i, j, fuel_digits.get(i, j));
        // Digits stand 11 pixels apart from right to left, and the fifth lands at 813, the left
        // edge of the FUEL LBS housing.
        p.blit(zero, 857 - 11 * d, 288);
    }
    a.add("DIGSHADE.BBM", shade(55, 22, false), 813, 282, false);
    canvas small_digits = digit_strip(5, 7, false);
    a.add("ALTDIG.BBM", small_digits, 674, 371, false);
    a.add("ALTSHADE.BBM", shade(20, 8, false), 665, 372, false);
    a.add("ALTBGRND.BBM", altimeter_dial(), 652, 348);
    a.add("ABURNBG.BBM", nozzle_dial(), 912, 371);
    a.add("DIALCNTR.BBM", hub(6), 929, 388);
    a.add("RPMBGRND.BBM", rpm_dial(), 914, 419);
    a.add("RPMCNTR.BBM", hub(6), 914 + 18, 419 + 18);
    lamp2("ALTLOW.BBM", 369, 273, 34, "ALT LOW", nullptr, RED_DARK, RED);
    {
        canvas t = vvi_tape();
        a.add("VVI.BBM", t, 692, 421, false);
        canvas win(14, 39);
        for (int j = 0; j < 39; j++)
            for (int i = 0; i < 14; i++) win.set(i, j, t.get(i, 105 + j));
        p.blit(win, 692, 421);
        p.rect(692, 421 + 19, 14, 1, WHITE);
    }
    a.add("AIRBGRND.BBM", airspeed_dial(), 573, 348);
    a.add("AIRCNTR.BBM", hub(6), 587, 361);
    a.add("AIRDIG.BBM", small_digits, 602, 371, false);
    a.add("AIRSHADE.BBM", shade(14, 8, false), 595, 372, false);
    // Two zeros for the airspeed and three for the altimeter. They must follow both dial faces,
    // whose black insides would otherwise paint over them.
    for (int x : {596, 602, 662, 668, 674}) {
        canvas zero(5, 7);
        for (int j = 0; j < 7; j++)
            for (int i = 0; i < 5; i++) zero.set(i, j, small_digits.get(i, j));
        p.blit(zero, x, x < 650 ? 371 : 371);
    }
    a.add("COMPBEZ.BBM", compass_bezel(), 940, 527);
    p.blit(compass_face(), 942, 540);
    a.add("COMPSHDE.BBM", shade(39, 17, false), 942, 540, false);
    lamp2("OBSWARN.BBM", 357, 288, 34, "OBST", nullptr, AMBER_DARK, AMBER);
    a.add("DATADISP.BBM", data_display(), 737, 233);
    a.add("HSIBEZEL.BBM", hsi_bezel(), 615, 489, false);
    // The card goes under the bezel, as with the attitude ball.
    p.blit_opaque(hsi_face(), 615, 489);
    p.blit_opaque(hsi_bezel(), 615, 489);
    a.add("HSIDDIGS.BBM", hsi_labels(), 615, 489, false);
    a.add("HSIDIG.BBM", small_digits, 615, 489, false);
    a.add("FUELDIAL.BBM", fuel_dial(), 986, 530);
    a.add("FUELCNTR.BBM", hub(6), 986 + 18, 530 + 18);
    a.add("THRTDISP.BBM", threat_scope(true), 479, 241, false);
    // The file keeps the scope marked OFF, while the panorama shows the working one.
    p.blit_opaque(threat_scope(false), 479, 241);
    a.add("FTITDIAL.BBM", ftit_dial(), 917, 466);
    a.add("FTITCNTR.BBM", hub(6), 917 + 19, 466 + 20);
    // Hubs and the needles at rest on the panorama's dials.
    for (auto c : {std::pair{932, 391}, std::pair{935, 440}, std::pair{939, 489}, std::pair{1007, 551},
                   std::pair{590, 364}, std::pair{674, 370}})
        p.disc(c.first, c.second, 2.5, SHADOW);

    // The round bezels' and dials' corners take the panel behind them, so the squares the balls,
    // the HSI card and the needle dials are drawn in never show past the rim.
    for (auto [name, x, y] : {std::tuple{"HOZBEZEL.BBM", 618, 418}, std::tuple{"STNDATT.BBM", 746, 270},
                              std::tuple{"HSIBEZEL.BBM", 615, 489}, std::tuple{"AIRBGRND.BBM", 573, 348},
                              std::tuple{"ALTBGRND.BBM", 652, 348}, std::tuple{"ABURNBG.BBM", 912, 371},
                              std::tuple{"RPMBGRND.BBM", 914, 419}, std::tuple{"FTITDIAL.BBM", 917, 466},
                              std::tuple{"FUELDIAL.BBM", 986, 530}})
        for (auto& [n, c] : a.pictures) {
            if (n != name) continue;
            // Only pixels that are both 0 and outside the rim change; the see-through hole inside
            // a bezel lies within the radius and survives. This has to run after all drawing and
            // before the files are written, since it copies the finished panorama into the
            // pictures.
            for (int j = 0; j < c.h; j++)
                for (int i = 0; i < c.w; i++)
                    if (c.get(i, j) == 0 && std::hypot(i + 0.5 - c.w / 2.0, j + 0.5 - c.h / 2.0) > std::min(c.w, c.h) / 2.0 - 1)
                        c.set(i, j, p.get(x + i, y + j));
        }
    std::vector<uint8_t> pal = mkdata_cockpit_palette();
    bool ok = mkdata_write(dir, "COCKPITS/A-1280.LBM", picture_encode(p.px.data(), p.w, p.h, p.w, pal.data(), true));
    // The && stops at the first failed write, so a false result can leave earlier files in place.
    for (const auto& [name, c] : a.pictures)
        ok = ok && mkdata_write(dir, "COCKPITS/" + name, picture_encode(c.px.data(), c.w, c.h, c.w, pal.data(), false));
    ok = ok && mkdata_write(dir, "COCKPITS/COCKPITS.RGB", pal);
    ok = ok && mkdata_write(dir, "COCKPITS/END_YN.640", mkdata_end_yn_picture());
    return ok;
}

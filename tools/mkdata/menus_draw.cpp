// Drawing helpers of the front-end pictures and the smaller pictures of the screens.
#include <cstring>

#include "library/graphics/font.h"
#include "library/graphics/picture.h"
#include "tools/mkdata/menus.h"

namespace menus {

namespace {

// Blends from one colour to another, with both ends met exactly. It divides by count - 1, so count
// must be at least 2. In the steel ramp of 127 steps, red at i = 63 is 6 + 164 * 63 / 126 = 88.
void ramp(uint8_t* pal, int first, int count, const int from[3], const int to[3]) {
    for (int i = 0; i < count; i++)
        for (int c = 0; c < 3; c++)
            pal[(first + i) * 3 + c] =
                static_cast<uint8_t>(from[c] + (to[c] - from[c]) * i / (count - 1));
}

// Double size needs 12 pixels a letter plus 4 for the edges, and 24 pixels of height for letters
// 18 high. "QUICK START" needs 136 of its 240 and gets 2; "INVINCIBLE" needs 124 but has 112 and
// gets 1.
int label_scale(const char* s, int w, int h) {
    int len = static_cast<int>(strlen(s));
    if (len * 12 + 4 <= w && h >= 24) return 2;
    return 1;
}

}  // namespace

// The five ramps and the six fixed colours fill entries 1..245 without a gap. Entry 0 and entries
// 246..255 stay black from the memset. A count changed here has to agree with the first values in
// the enum.
void palette(uint8_t* pal) {
    memset(pal, 0, 768);
    const int steel0[3] = {6, 10, 26}, steel1[3] = {170, 190, 222};
    const int amber0[3] = {40, 24, 6}, amber1[3] = {255, 204, 96};
    const int green0[3] = {12, 34, 14}, green1[3] = {120, 190, 100};
    ramp(pal, STEEL, 127, steel0, steel1);
    ramp(pal, AMBER, 64, amber0, amber1);
    ramp(pal, GREEN, 32, green0, green1);
    ramp(pal, LOW_STEEL, 12, steel0, steel1);
    const int lamber0[3] = {110, 70, 16}, lamber1[3] = {255, 204, 96};
    ramp(pal, LOW_AMBER, 4, lamber0, lamber1);
    const uint8_t fixed[6][3] = {{255, 255, 255}, {255, 214, 70},  {12, 12, 18},
                                 {210, 44, 32},   {196, 196, 200}, {108, 110, 122}};
    for (int i = 0; i < 6; i++) memcpy(pal + (WHITE + i) * 3, fixed[i], 3);
}

// Each picture carries the same palette, built afresh for the call.
bool write(const fs::path& dir, const std::string& name, const canvas& c) {
    uint8_t pal[768];
    palette(pal);
    return mkdata_write(dir, name, picture_encode(c.px.data(), c.w, c.h, c.w, pal, true));
}

void text(canvas& c, int x, int y, int scale, const char* s, uint8_t colour) {
    mkdata_text(c.px, c.w, x, y, scale, s, colour);
}

// The low form is a plain ramp and returns early, because the scenery uses colours below 224. The
// scenery is painted from far to near, so each part covers the one behind it; its heights are laid
// out for a canvas 480 high.
void background(canvas& c, bool low) {
    if (low) {
        // y * 4 / c.h runs from 0 to 3, which gives four bands of colours 225..228.
        for (int y = 0; y < c.h; y++)
            c.fill(0, y, c.w - 1, y, static_cast<uint8_t>(LOW_STEEL + 1 + y * 4 / c.h));
        return;
    }
    // Dusk sky over a distant ridge and the airfield's grass.
    for (int y = 0; y < 320; y++)
        c.fill(0, y, c.w - 1, y, static_cast<uint8_t>(STEEL + 8 + y * 60 / 320));
    for (int x = 0; x < c.w; x++) {
        // The ridge is a jagged part of 0..7 pixels plus a slope that rises and falls by 20 over
        // every 200 columns. At x = 100 that is 300 - 6 - 20 = 274; at x = 0 it is 300.
        int top = 300 - ((x * 37) % 23) / 3 - (x % 200 < 100 ? x % 100 : 100 - x % 100) / 5;
        c.fill(x, top, x, 319, static_cast<uint8_t>(STEEL + 20));
    }
    for (int y = 320; y < c.h; y++)
        c.fill(0, y, c.w - 1, y, static_cast<uint8_t>(GREEN + 4 + (y - 320) * 20 / 160));
    // The runway, seen along its length.
    for (int y = 330; y < 440; y++) {
        // The half width grows from 4 at the far end to 93 at the near one, which makes the runway
        // look as if it runs away from the viewer.
        int half = 4 + (y - 330) * 90 / 110;
        c.fill(190 - half, y, 190 + half, y, GREY);
        // Odd groups of 8 rows get a white stroke and even ones are left grey, which makes the
        // broken centre line.
        if ((y / 8) % 2) c.fill(189, y, 191, y, WHITE);
    }
}

void title(canvas& c, const char* t, const char* subtitle, bool low) {
    // The dark copy goes first, two pixels right and down, and serves as a shadow; in the other
    // order it would cover the bright letters.
    text(c, 22, 12, 3, t, INK);
    text(c, 20, 10, 3, t, low ? LOW_TEXT : TEXT);
    if (subtitle && *subtitle) text(c, 22, 44, 2, subtitle, low ? LIGHT : LIGHT);
}

// The inside is filled with INK and hides what was there, so anything meant to show in the box is
// drawn afterwards. The flag is ignored because LIGHT and INK both lie within 224..245.
void frame(canvas& c, const box& b, bool) {
    c.fill(b.x1, b.y1, b.x2, b.y1, LIGHT);
    c.fill(b.x1, b.y2, b.x2, b.y2, LIGHT);
    c.fill(b.x1, b.y1, b.x1, b.y2, LIGHT);
    c.fill(b.x2, b.y1, b.x2, b.y2, LIGHT);
    c.fill(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, INK);
}

void bar_strip(canvas& c, bool) {
    c.fill(0, 440, c.w - 1, c.h - 1, INK);
    c.fill(0, 440, c.w - 1, 441, GREY);
}

// Draws face, bevel and centred label. The size alone decides the letter scale, so the raised and
// the pressed look of a button agree as long as the caller gives both the same width and height.
void draw_button(canvas& c, int x1, int y1, int x2, int y2, const char* lbl, bool pressed,
                 bool low) {
    uint8_t face =
        low ? (pressed ? LOW_AMBER + 3 : LOW_AMBER + 1) : (pressed ? AMBER + 56 : AMBER + 36);
    uint8_t hi = low ? LOW_AMBER + 3 : AMBER + 60, lo = low ? LOW_AMBER : AMBER + 14;
    c.fill(x1, y1, x2, y2, face);
    // Light from above makes a raised button; swapping the bright and dark edges makes it look
    // pushed in.
    uint8_t top = pressed ? lo : hi, bottom = pressed ? hi : lo;
    // Two rings, the second one pixel further in, form the bevel. Bottom and right are drawn after
    // top and left, so they take the corners they share with them.
    for (int i = 0; i < 2; i++) {
        c.fill(x1 + i, y1 + i, x2 - i, y1 + i, top);
        c.fill(x1 + i, y1 + i, x1 + i, y2 - i, top);
        c.fill(x1 + i, y2 - i, x2 - i, y2 - i, bottom);
        c.fill(x2 - i, y1 + i, x2 - i, y2 - i, bottom);
    }
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    int s = label_scale(lbl, w, h);
    // A letter takes 6 * s pixels including its gap, and the gap after the last one is taken off.
    // "HELP" at scale 2 is 4 * 12 - 2 = 46 wide and starts 33 pixels into a button of 112.
    int tw = static_cast<int>(strlen(lbl)) * 6 * s - s, th = 9 * s;
    // A pressed label moves one pixel right and down, along with the swapped edges.
    int tx = x1 + (w - tw) / 2 + (pressed ? 1 : 0), ty = y1 + (h - th) / 2 + (pressed ? 1 : 0);
    text(c, tx, ty, s, lbl, pressed ? WHITE : INK);
}

// Draws with the low colours throughout. Each button is painted twice, raised on the background
// and pressed on a canvas of its own, and the two sizes are written out separately, so they must
// be changed together.
bool visual_prefs(const fs::path& dir) {
    canvas bg(640, 480);
    background(bg, true);
    title(bg, "VISUAL DETAIL", "", true);
    frame(bg, {15, 77, 303, 377}, true);
    struct row {
        int y;
        const char* name;
        std::vector<std::pair<const char*, const char*>> radios;
    };
    const row rows[] = {
        {96, "TERRAIN", {{"LOW", "vp_shadl"}, {"MED", "vp_shadm"}, {"HIGH", "vp_shadh"}}},
        {130, "SHADOWS", {{"ON", "vp_shdon"}, {"OFF", "vp_shdof"}}},
        {191, "TEXTURES", {{"ON", "vp_oton"}, {"OFF", "vp_otoff"}}},
        {224, "OBJECTS", {{"NEAR", "vp_ovrmi"}, {"FAR", "vp_ovrma"}}},
        {295, "CLOUDS", {{"ON", "vp_clon"}, {"OFF", "vp_cloff"}}},
        {329, "SMOKE LIFE", {{"SHORT", "vp_slsho"}, {"LONG", "vp_sllon"}}},
        {362, "SMOKE", {{"MIN", "vp_sdmin"}, {"MED", "vp_sdmed"}, {"MAX", "vp_sdmax"}}},
    };
    bool ok = true;
    text(bg, 330, 73, 1, "RANGE", LOW_TEXT);
    // The offsets count from the middle of the screen: + covers 604..628 and - covers 579..603,
    // each 25 x 21 like the canvas below.
    for (auto [x, file, lbl] : {std::tuple{284, "vp_vranp", "+"}, {259, "vp_vranm", "-"}}) {
        draw_button(bg, 320 + x, 68, 320 + x + 24, 88, lbl, false, true);
        canvas d(25, 21);
        draw_button(d, 0, 0, 24, 20, lbl, true, true);
        ok = ok && write(dir, std::string("menuscrn/") + file + ".bbm", d);
    }
    for (const row& r : rows) {
        text(bg, 330, r.y + 11, 1, r.name, LOW_TEXT);
        for (size_t i = 0; i < r.radios.size(); i++) {
            // Buttons start at 470 and stand 50 apart at 46 wide, which leaves gaps of 4 pixels. A
            // third one covers 570..615.
            int x1 = 320 + 150 + 50 * static_cast<int>(i);
            draw_button(bg, x1, r.y + 5, x1 + 45, r.y + 25, r.radios[i].first, false, true);
            canvas d(46, 21);
            draw_button(d, 0, 0, 45, 20, r.radios[i].first, true, true);
            ok = ok && write(dir, std::string("menuscrn/") + r.radios[i].second + ".bbm", d);
        }
    }
    const char* labels[6] = {"HELP", "MAIN", "LOG", "RECOG", "BACK", "QUIT"};
    const char* files[6] = {"help", "main", "logs", "recog", "back", "quit"};
    // The same places as BAR_X in menus.cpp. Each is 112 pixels wide, so one canvas size serves
    // the six pressed pictures.
    const int xs[6][2] = {{0, 111}, {106, 217}, {212, 323}, {320, 431}, {425, 536}, {526, 637}};
    bar_strip(bg, true);
    for (int i = 0; i < 6; i++) {
        draw_button(bg, xs[i][0], 445, xs[i][1], 476, labels[i], false, true);
        canvas d(112, 32);
        draw_button(d, 0, 0, 111, 31, labels[i], true, true);
        ok = ok && write(dir, std::string("menuscrn/vp_") + files[i] + ".bbm", d);
    }
    return ok && write(dir, "menuscrn/vis_off.lbm", bg);
}

bool sound_buttons(const fs::path& dir) {
    // The sizes follow the sound screen's table in mkdata_menus: 604..637 is 34 wide, 577..603 is
    // 27, and both are 21 high.
    canvas plus(34, 21), minus(27, 21);
    draw_button(plus, 0, 0, 33, 20, "+", true, false);
    draw_button(minus, 0, 0, 26, 20, "-", true, false);
    return write(dir, "menuscrn/sp_plus.bbm", plus) && write(dir, "menuscrn/sp_minus.bbm", minus);
}

bool training_toggles(const fs::path& dir) {
    canvas a(112, 32), b(112, 32);
    draw_button(a, 0, 0, 111, 31, "NO CRASH", true, false);
    draw_button(b, 0, 0, 111, 31, "FREE ARMS", true, false);
    return write(dir, "menuscrn/tr_nocr1.bbm", a) && write(dir, "menuscrn/tr_free1.bbm", b);
}

bool font_sheet(const fs::path& dir) {
    // Each glyph of the 5 x 9 font, rows stretched to 15 and set one pixel in from the left edge;
    // the widths follow from the ink, so the screens' text boxes hold their labels. Value 2 is
    // the ink.
    canvas sheet(640, 480);
    for (int ch = 32; ch < 128; ch++) {
        // 544 is 32 * 17, so this puts the character in column ch % 32 and row ch / 32 of a grid
        // with 17-pixel cells. 'A', 65, lands at x 17, y 34. The top row stays free for codes
        // below 32.
        int gx = (17 * ch) % 544, gy = 17 * (ch / 32);
        const uint8_t* rows = &font_5x9_glyphs[static_cast<size_t>(ch) * 9];
        // "i" and "l" without their serifs: the stem alone, as a screen font draws them.
        uint8_t keep = (ch == 'i' || ch == 'l') ? 0x20 : 0xff;
        uint8_t used = 0;
        // Collects the columns that have ink in any row, the leftmost one in bit 0x80.
        for (int r = 0; r < 9; r++) used |= rows[r] & keep;
        // The first inked column becomes the left edge of the glyph; for the bare stem of "l", bit
        // 0x20, that is 2. A blank such as the space has no ink and keeps 0.
        int first = 0;
        while (first < 4 && used && !(used & (0x80 >> first))) first++;
        for (int y = 0; y < 15; y++) {
            // y * 9 / 15 stretches nine rows to fifteen: source rows 2, 5 and 8 are used once and
            // the other six twice.
            uint8_t bits = rows[y * 9 / 15] & keep;
            for (int k = first; k < 5; k++)
                if (bits & (0x80 >> k)) sheet.set(gx + 1 + k - first, gy + y, 2);
        }
    }
    mission_marks(sheet);
    return write(dir, "fonts/11x15.lbm", sheet);
}

bool joystick_pictures(const fs::path& dir) {
    struct pic {
        const char* file;
        int w, h;
    };
    const pic pics[7] = {{"coolie-b", 16, 8}, {"coolie-t", 16, 8}, {"coolie-l", 8, 16},
                         {"coolie-r", 8, 16}, {"coolie-c", 8, 8},  {"throt-hz", 16, 8},
                         {"throt-vt", 8, 18}};
    bool ok = true;
    for (const pic& p : pics) {
        canvas c(p.w, p.h);
        // The first letter of the file name picks the colour: "throt" pictures are white, "coolie"
        // ones amber. The red rows that follow close the top and bottom, and the outer columns
        // between them stay colour 0.
        c.fill(1, 1, p.w - 2, p.h - 2, p.file[0] == 't' ? WHITE : TEXT);
        c.fill(0, 0, p.w - 1, 0, RED);
        c.fill(0, p.h - 1, p.w - 1, p.h - 1, RED);
        ok = ok && write(dir, std::string("menuscrn/") + p.file + ".bbm", c);
    }
    return ok;
}

bool score_digits(const fs::path& dir) {
    // Ten cells of 50 rows, one for each digit, so digit d starts at row d * 50. At scale 5 a
    // digit is 45 high and begins 2 rows down, which leaves 3 rows free below it.
    canvas strip(44, 500);
    for (int d = 0; d < 10; d++) {
        char s[2] = {static_cast<char>('0' + d), 0};
        text(strip, 7, d * 50 + 2, 5, s, TEXT);
    }
    return write(dir, "menuscrn/tv_score.bbm", strip);
}

}  // namespace menus

// The DeathMatch screen's pictures: the background with the player list and the option pairs,
// each option's pressed look, the team bars, the server, taken-off and flag marks, and the
// name field. The screen's palette is the front end's with blue and red ramps in place of the
// greens, which this screen does not use.
#include <cstring>
#include <string>

#include "library/graphics/picture.h"
#include "tools/mkdata/menus.h"
#include "tools/mkdata/mkdata.h"

namespace {

using menus::canvas;

// Each ramp runs from dark to bright over 16 entries: blue fills 192 to 207 and red 208 to 223.
// The drawing functions take one of these bases and add at most 15.
enum : uint8_t { BLUE = 192, RED_RAMP = 208 };  // 16 entries each

// `pal` must hold 768 bytes. The menu palette is laid down first because the two ramps then
// replace entries 192 to 223 of it. The largest component is 80 + 15 * 11 = 245, so nothing wraps
// in a byte.
void net_palette(uint8_t* pal) {
    menus::palette(pal);
    for (int i = 0; i < 16; i++) {
        uint8_t* b = pal + (BLUE + i) * 3;
        b[0] = static_cast<uint8_t>(10 + i * 5);
        b[1] = static_cast<uint8_t>(24 + i * 8);
        b[2] = static_cast<uint8_t>(80 + i * 11);
        uint8_t* r = pal + (RED_RAMP + i) * 3;
        r[0] = static_cast<uint8_t>(80 + i * 11);
        r[1] = static_cast<uint8_t>(12 + i * 4);
        r[2] = static_cast<uint8_t>(10 + i * 3);
    }
}

// Every picture of this screen is written through here, so the background and the pieces shown
// over it carry the same palette and their colour indices agree.
bool write(const fs::path& dir, const char* name, const canvas& c) {
    uint8_t pal[768];
    net_palette(pal);
    return mkdata_write(dir, std::string("menuscrn/") + name, picture_encode(c.px.data(), c.w, c.h, c.w, pal, true));
}

struct option_pair {
    const char* heading;
    int y;
    const char* left;
    const char* left_file;
    const char* right;
    const char* right_file;
};
// Rows are 48 pixels apart: a button row starting at 130 ends at 157, and the next heading sits at
// 178 - 12 = 166. Captions are shared by the background and the pressed pictures, so both looks
// keep the same text.
const option_pair OPTIONS[5] = {
    {"WEAPONS", 130, "LIMITED", "nw_weapl.bbm", "UNLIMITED", "nw_weapi.bbm"},
    {"FUEL", 178, "INFINITE", "nw_fueli.bbm", "LIMITED", "nw_fuell.bbm"},
    {"COLLISIONS", 226, "NO COLLISIONS", "nw_colof.bbm", "COLLISIONS", "nw_colon.bbm"},
    {"GAME", 274, "DEATHMATCH", "nw_death.bbm", "CAPTURE FLAG", "nw_captu.bbm"},
    {"TEAM", 322, "BLUE TEAM", "nw_bluet.bbm", "RED TEAM", "nw_redt.bbm"},
};
constexpr int OPTIONS_X = 400;
const char* const BAR_LABELS[6] = {"HELP", "PREFS", "LOG", "RECOG", "BACK", "QUIT"};
// Left and right edges, both inclusive, each button 112 pixels wide. Neighbours overlap by a few
// pixels, so a later button covers the edge of the one before it.
const int BAR_X[6][2] = {{0, 111}, {106, 217}, {212, 323}, {320, 431}, {425, 536}, {526, 637}};

// The border is what remains of the first fill after the second covers all but two pixels on each
// side. Only the border colour tells the editing look from the idle one.
void name_field(canvas& c, int x1, int y1, int x2, int y2, bool editing) {
    c.fill(x1, y1, x2, y2, editing ? menus::TEXT : menus::LIGHT);
    c.fill(x1 + 2, y1 + 2, x2 - 2, y2 - 2, menus::INK);
}

bool background(const fs::path& dir) {
    canvas bg(640, 480);
    // The shade climbs one entry every 12 rows, from STEEL + 6 at the top to STEEL + 45 at row
    // 479.
    for (int y = 0; y < bg.h; y++) bg.fill(0, y, bg.w - 1, y, static_cast<uint8_t>(menus::STEEL + 6 + y * 40 / bg.h));
    menus::title(bg, "NETWORK GAME", "", false);
    // The player list: 16 rows of 18 pixels.
    menus::frame(bg, {12, 74, 387, 370}, false);
    menus::text(bg, 40, 62, 1, "PLAYER", menus::TEXT);
    menus::text(bg, 144, 62, 1, "STATUS", menus::TEXT);
    // Fifteen lines part the sixteen rows, the first at y = 95 and the last at y = 347.
    for (int k = 1; k < 16; k++) bg.fill(16, 77 + 18 * k, 383, 77 + 18 * k, menus::GREY);
    menus::text(bg, OPTIONS_X, 66, 1, "YOUR NAME", menus::TEXT);
    name_field(bg, OPTIONS_X, 78, OPTIONS_X + 235, 105, false);
    for (const option_pair& o : OPTIONS) {
        menus::text(bg, OPTIONS_X, o.y - 12, 1, o.heading, menus::TEXT);
        // Both buttons span 116 by 28 pixels with inclusive corners, the size
        // mkdata_network_screen gives their pressed pictures. Change one and the other must
        // follow, or the pressed look no longer covers its button.
        menus::draw_button(bg, OPTIONS_X, o.y, OPTIONS_X + 115, o.y + 27, o.left, false, false);
        menus::draw_button(bg, OPTIONS_X + 120, o.y, OPTIONS_X + 235, o.y + 27, o.right, false, false);
    }
    // This is 116 by 32 pixels, the size of nw_commi.bbm.
    menus::draw_button(bg, 520, 390, 635, 421, "TAKE OFF", false, false);
    menus::bar_strip(bg, false);
    for (int i = 0; i < 6; i++) menus::draw_button(bg, BAR_X[i][0], 445, BAR_X[i][1], 476, BAR_LABELS[i], false, false);
    return write(dir, "net_off.lbm", bg);
}

// The button fills the whole canvas, so `w` and `h` must equal its size on the background.
bool pressed(const fs::path& dir, const char* file, const char* label, int w, int h) {
    canvas c(w, h);
    menus::draw_button(c, 0, 0, w - 1, h - 1, label, true, false);
    return write(dir, file, c);
}

// The shade goes from ramp + 3 at the left to ramp + 11 at the right, between a bright top row and
// a dark bottom row. All of it stays inside the 16 entries as long as `ramp` is the base of a
// ramp.
bool team_bar(const fs::path& dir, const char* file, uint8_t ramp) {
    canvas c(368, 17);
    for (int x = 0; x < c.w; x++) c.fill(x, 0, x, c.h - 1, static_cast<uint8_t>(ramp + 3 + (x * 9) / c.w));
    c.fill(0, 0, c.w - 1, 0, static_cast<uint8_t>(ramp + 15));
    c.fill(0, c.h - 1, c.w - 1, c.h - 1, static_cast<uint8_t>(ramp + 1));
    return write(dir, file, c);
}

// The server's mark: a gold star.
bool server_mark(const fs::path& dir) {
    canvas c(16, 17);
    const char* rows[17] = {"", "       #", "       #", "      ###", "      ###", " #############",
                            "  ###########", "   #########", "    #######", "    #######", "   #### ####",
                            "   ###   ###", "  ##       ##", "  #         #", "", "", ""};
    // Rows differ in length and each is read up to its terminator, so an empty string leaves its
    // row untouched. The pattern is moved one column right; its longest row then ends at column 14
    // of 16.
    for (int y = 0; y < 17; y++)
        for (int x = 0; rows[y][x]; x++)
            if (rows[y][x] == '#') c.set(x + 1, y, menus::TEXT);
    return write(dir, "nw_serve.bbm", c);
}

// The taken-off mark: a small jet seen from above, nose to the right.
bool taken_mark(const fs::path& dir) {
    canvas c(32, 17);
    c.fill(4, 7, 28, 9, menus::WHITE);         // fuselage
    c.fill(29, 8, 30, 8, menus::WHITE);        // nose
    // The two wings mirror each other about row 8: they start on the fuselage's edge rows 7 and 9
    // and end at rows 1 and 15, inside the 17 rows.
    for (int i = 0; i < 7; i++) {              // swept wings
        c.fill(12 + i, 7 - i, 14 + i, 7 - i, menus::WHITE);
        c.fill(12 + i, 9 + i, 14 + i, 9 + i, menus::WHITE);
    }
    for (int i = 0; i < 3; i++) {              // tailplanes
        c.fill(3 + i, 6 - i, 5 + i, 6 - i, menus::WHITE);
        c.fill(3 + i, 10 + i, 5 + i, 10 + i, menus::WHITE);
    }
    return write(dir, "nw_taken.bbm", c);
}

bool flag(const fs::path& dir, const char* file, uint8_t ramp) {
    canvas c(16, 17);
    c.fill(2, 1, 3, 16, menus::LIGHT);  // the pole
    // Rows 3, 6 and 9 stop one pixel short, which makes the free edge ragged. The shade cycles
    // through ramp + 8 to ramp + 11 by row to suggest folds.
    for (int y = 2; y < 10; y++) c.fill(4, y, 14 - (y % 3 == 0 ? 1 : 0), y, static_cast<uint8_t>(ramp + 8 + (y % 4)));
    return write(dir, file, c);
}

}  // namespace

bool mkdata_network_screen(const fs::path& dir) {
    // The first failed write stops all later ones through `ok`; files written before it stay on
    // disk.
    bool ok = background(dir);
    for (const option_pair& o : OPTIONS) {
        ok = ok && pressed(dir, o.left_file, o.left, 116, 28);
        ok = ok && pressed(dir, o.right_file, o.right, 116, 28);
    }
    ok = ok && pressed(dir, "nw_commi.bbm", "TAKE OFF", 116, 32);
    // The same 236 by 28 pixels as the idle field on the background, so this picture covers it
    // exactly.
    canvas editing(236, 28);
    name_field(editing, 0, 0, 235, 27, true);
    ok = ok && write(dir, "dummy.bbm", editing);
    ok = ok && team_bar(dir, "nw_b-bar.bbm", BLUE) && team_bar(dir, "nw_r-bar.bbm", RED_RAMP);
    ok = ok && server_mark(dir) && taken_mark(dir);
    ok = ok && flag(dir, "nw_r-flg.bbm", RED_RAMP) && flag(dir, "nw_b-flg.bbm", BLUE);
    return ok;
}

// The two-player screen: its background with the rows always shown, each area's picture (the
// background there with the area's rows drawn on it, so an area shows or hides as a whole), and
// the pressed looks of its buttons.
#include <cstdio>
#include <string>

#include "game/menus/modemprf/pairlayout.h"
#include "tools/mkdata/menus.h"
#include "tools/mkdata/mkdata.h"

namespace {

using menus::canvas;
using pairlayout::rect;

// Rectangles kept relative to an area's corner are moved onto the canvas by dx and dy; rectangles
// already in screen coordinates leave both at 0.
void raised(canvas& c, const rect& r, const char* label, int dx = 0, int dy = 0) {
    menus::draw_button(c, r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy, label, false, false);
}

bool pressed(const fs::path& dir, const char* file, const rect& r, const char* label) {
    // Rectangles include both corners, hence the plus one: HELP at 0..111 by 445..476 makes a
    // picture of 112 x 32. The button is drawn at the canvas origin, so only the size of r counts
    // here, not its place.
    canvas down(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
    menus::draw_button(down, 0, 0, down.w - 1, down.h - 1, label, true, false);
    return menus::write(dir, std::string("menuscrn/") + file + ".bbm", down);
}

// A row at its place: the label, the raised minus and plus and the value's frame.
void row(canvas& c, int dx, int dy, int y, const char* label) {
    menus::text(c, dx + 12, dy + y + 6, 1, label, menus::TEXT);
    raised(c, pairlayout::row_minus(y), "-", dx, dy);
    raised(c, pairlayout::row_plus(y), "+", dx, dy);
    rect t = pairlayout::row_text(y);
    // The frame stands clear of the value's rectangle by 2 pixels at each side and 3 above, but
    // shares its bottom line.
    menus::frame(c, {dx + t.x1 - 2, dy + t.y1 - 3, dx + t.x2 + 2, dy + t.y2}, false);
}

// Row 0 serves for any row, since pressed() takes only the size from the rectangle. If the minus
// fails to write, the plus is not tried.
bool row_buttons(const fs::path& dir, const char* minus, const char* plus) {
    return pressed(dir, minus, pairlayout::row_minus(0), "-") && pressed(dir, plus, pairlayout::row_plus(0), "+");
}

// The area's picture: the background under it with what `draw` puts there.
template <typename fn>
bool area(const fs::path& dir, const canvas& base, const char* file, const rect& r, fn draw) {
    // Drawing goes to a full-size copy, so `base` stays unchanged and no area's rows turn up in
    // the picture of another.
    canvas full = base;
    menus::frame(full, {r.x1 + 2, r.y1 + 1, r.x2 - 2, r.y2 - 1}, false);
    // The callback gets the area's top left corner as its offset, because the positions inside an
    // area count from there.
    draw(full, r.x1, r.y1);
    canvas cut(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
    // Pixel (0, 0) of the cut comes from (r.x1, r.y1) of the full canvas. The index is computed
    // directly, so r must lie wholly inside the canvas.
    for (int y = 0; y < cut.h; y++)
        for (int x = 0; x < cut.w; x++) cut.set(x, y, full.px[static_cast<size_t>(r.y1 + y) * full.w + r.x1 + x]);
    return menus::write(dir, std::string("menuscrn/") + file + ".bbm", cut);
}

}  // namespace

// Returns true only if every picture was written. After the first failure the `ok &&` chain skips
// the remaining writes, and files already written stay.
bool mkdata_two_player(const fs::path& dir) {
    using namespace pairlayout;
    canvas base(640, 480);
    menus::background(base, false);
    menus::title(base, "TWO PLAYER", "Cable, modem or network", false);
    menus::bar_strip(base, false);

    bool ok = true;
    const char* bar_labels[6] = {"HELP", "PREFS", "LOG", "RECOG", "BACK", "QUIT"};
    const char* bar_files[6] = {"2p_help", "2p_prefs", "2p_logs", "2p_recog", "2p_back", "2p_quit"};
    // Each button is 112 wide and neighbours overlap: HELP ends at 111 and PREFS starts at 106.
    // The loop draws from left to right, so the later button lies over the shared columns.
    const int bar_x[6][2] = {{0, 111}, {106, 217}, {212, 323}, {320, 431}, {425, 536}, {526, 637}};
    for (int i = 0; i < 6; i++) {
        rect r = {bar_x[i][0], 445, bar_x[i][1], 476};
        // The raised look must go into `base` before `screen` is copied from it, or the bar would
        // lack its buttons there and in the area pictures.
        raised(base, r, bar_labels[i]);
        ok = ok && pressed(dir, bar_files[i], r, bar_labels[i]);
    }

    // The screen itself: the connection choice, the two rows always shown, the message lines
    // and the start box.
    canvas screen = base;
    menus::text(screen, 12, 62, 1, "CONNECT TYPE", menus::LIGHT);
    const char* connect_labels[3] = {"DIRECT", "MODEM", "NETWORK"};
    const char* connect_files[3] = {"2p_direc", "2p_modem", "2p_netwo"};
    for (int i = 0; i < 3; i++) {
        raised(screen, CONNECT[i], connect_labels[i]);
        ok = ok && pressed(dir, connect_files[i], CONNECT[i], connect_labels[i]);
    }
    row(screen, 0, 0, GAME_MODE_Y, "GAME MODE");
    row(screen, 0, 0, POSITION_Y, "POSITION");
    menus::text(screen, MESSAGES.x1, MESSAGES.y1 - 10, 1, "MODEM MESSAGES", menus::LIGHT);
    menus::frame(screen, {MESSAGES.x1 - 2, MESSAGES.y1 - 1, MESSAGES.x2 + 2, MESSAGES.y2 + 1}, false);
    menus::frame(screen, {START_BOX.x1, START_BOX.y1, START_BOX.x2, START_BOX.y2}, false);
    raised(screen, START_BUTTON, "START GAME");
    ok = ok && pressed(dir, "2p_commi", START_BUTTON, "START GAME");
    ok = ok && menus::write(dir, "menuscrn/2ply_off.lbm", screen);

    // These pairs differ only in file name: n = 1 gives 2p_r1mi and 2p_r1pl.
    for (int n = 1; n <= 9; n++) {
        char minus[16], plus[16];
        std::snprintf(minus, sizeof minus, "2p_r%dmi", n);
        std::snprintf(plus, sizeof plus, "2p_r%dpl", n);
        ok = ok && row_buttons(dir, minus, plus);
    }
    ok = ok && row_buttons(dir, "2p_chanm", "2p_chanp");

    ok = ok && area(dir, screen, "2p_comba", COMBAT_AREA, [](canvas& c, int dx, int dy) {
        row(c, dx, dy, WEATHER_Y, "WEATHER");
        row(c, dx, dy, START_TIME_Y, "START TIME");
        row(c, dx, dy, DIFFICULTY_Y, "DIFFICULTY");
    });
    ok = ok && area(dir, screen, "2p_direa", DIRECT_AREA, [](canvas& c, int dx, int dy) {
        row(c, dx, dy, COM_PORT_Y, "COM PORT");
        row(c, dx, dy, IRQ_Y, "IRQ");
        row(c, dx, dy, BAUD_Y, "BAUD RATE");
        row(c, dx, dy, MODEM_TYPE_Y, "MODEM TYPE");
    });
    ok = ok && area(dir, screen, "2p_modea", MODEM_AREA, [](canvas& c, int dx, int dy) {
        raised(c, PHONE_BUTTON, "NUMBER", dx, dy);
        menus::frame(c, {dx + PHONE_TEXT.x1 - 2, dy + PHONE_TEXT.y1 - 3, dx + PHONE_TEXT.x2, dy + PHONE_TEXT.y2}, false);
        row(c, dx, dy, PHONE_TYPE_Y, "PHONE TYPE");
        row(c, dx, dy, ANSWER_Y, "ANSWER");
        // The dial buttons are placed relative to DIAL_AREA, which itself is relative to the modem
        // area, so both offsets are added.
        raised(c, DIAL_BUTTON, "DIAL", dx + DIAL_AREA.x1, dy + DIAL_AREA.y1);
        raised(c, HANG_UP_BUTTON, "HANG UP", dx + DIAL_AREA.x1, dy + DIAL_AREA.y1);
        raised(c, COMMAND_BUTTON, "COMMAND", dx, dy);
        menus::frame(c, {dx + COMMAND_TEXT.x1 - 2, dy + COMMAND_TEXT.y1 - 3, dx + COMMAND_TEXT.x2, dy + COMMAND_TEXT.y2},
                     false);
    });
    ok = ok && pressed(dir, "2p_phone", PHONE_BUTTON, "NUMBER");
    ok = ok && pressed(dir, "2p_dialn", DIAL_BUTTON, "DIAL");
    ok = ok && pressed(dir, "2p_hangu", HANG_UP_BUTTON, "HANG UP");
    ok = ok && pressed(dir, "2p_cmd", COMMAND_BUTTON, "COMMAND");
    ok = ok && area(dir, screen, "2p_booka", BOOK_AREA, [](canvas& c, int dx, int dy) {
        menus::text(c, dx + 44, dy + 4, 1, "PHONE BOOK", menus::LIGHT);
        // The six entries run down one column and then the next: n = 4 takes BOOK_X[1] and
        // BOOK_Y[1].
        for (int n = 0; n < 6; n++)
            menus::frame(c, {dx + BOOK_X[n / 3] - 1, dy + BOOK_Y[n % 3], dx + BOOK_X[n / 3] + BOOK_WIDTH,
                             dy + BOOK_Y[n % 3] + BOOK_HEIGHT - 1},
                         false);
    });
    // The whole area as a button, moved to the origin. There is no plus one, since these are
    // inclusive corners: an area from 10 to 49 becomes 0 to 39, still 40 pixels. The raised and
    // pressed pictures therefore have the same size.
    rect set_local = {0, 0, SET_AREA.x2 - SET_AREA.x1, SET_AREA.y2 - SET_AREA.y1};
    ok = ok && area(dir, screen, "2p_setof", SET_AREA, [&](canvas& c, int dx, int dy) { raised(c, set_local, "SET", dx, dy); });
    ok = ok && pressed(dir, "2p_seton", set_local, "SET");
    ok = ok && area(dir, screen, "2p_chana", CHANNEL_AREA,
                    [](canvas& c, int dx, int dy) { row(c, dx, dy, CHANNEL_Y, "CHANNEL"); });
    return ok;
}

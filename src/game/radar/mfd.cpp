// The two multi-function displays: their pages, the keys that step them and switch them off,
// which display the other avionics keys act on, the flicker of an electric failure, and every
// page's drawing into its rectangle of the cockpit panorama.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/avionics/display_settings.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/sound/sound.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/planmap.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "library/os/file.h"
#include "library/system/key.h"
#include "library/system/memory.h"

// Position and size in pixels. Stores, credits and radar overlay are laid out in 140 units across,
// one per pixel at this size. is_selected and page_radar tell the displays apart by the address of
// these objects, so pass them by reference and not as copies.
mfd_screen mfd_left_screen = {395, 330, 140, 140};
mfd_screen mfd_right_screen = {745, 330, 140, 140};
// The selected display is 1 for left and 2 for right, while the two-element arrays in here are
// indexed 0 and 1.
mfd_state mfd = {};

namespace {

constexpr int32_t PAGE_END = 14;
// The order in which the keys step through the pages. Pages missing here, such as the off page,
// can't be reached by stepping; PAGE_END ends the list and must not equal a page number.
const int32_t page_cycle[] = {2, 3, 8, 5, 6, 10, 11, 12, 13, PAGE_END};
// The order in which pages give way to the radar in mfd_show_radar, the first to go listed first.
const int32_t radar_priority[] = {3, 13, 8, 10, 2, 5, 6, PAGE_END};
constexpr int32_t ONE = 0x100000;  // 1.0 in the -1..+1 windows
constexpr int32_t UNIT = 0x10000;  // a pixel in the +-70 overlay window
constexpr int32_t BACK = 0xD0, TEXT = 0xDE;

// The four store pictures, each a vertical strip of cells.
struct strip {
    // Owned here: load_pictures fills it and free_pictures gives it back through mem_free.
    uint8_t* pixels;
    int32_t width, height;
};
strip background{}, strips[3]{};
// Width and height of a cell for store sizes 1 to 3, indexed by size - 1. Cells are stacked
// downwards, so cell 4 of size 2 begins at row 4 * 32 = 128.
const int32_t cell_size[3][2] = {{8, 24}, {9, 32}, {11, 45}};
const char* const picture_files[4] = {"MFDWEAP.BBM", "SMLWEAPS.BBM", "MEDWEAPS.BBM", "LGEWEAPS.BBM"};

// Size picks the strip and cell the place in it. A null label marks an entry that can be drawn but
// not named as the selected weapon.
struct store_picture {
    int32_t weapon, size, cell;
    const char* label;
};
// Weapon types 1 and 3..5 are the empty pylons.
const store_picture store_pictures[] = {
    {27, 1, 0, "AGM-65E"}, {28, 1, 1, "AIM-65G"}, {25, 1, 2, "M151 HE"}, {26, 1, 3, "M247 AT"},
    {36, 1, 4, "GBU-12"},  {30, 1, 5, "MK-82"},   {33, 1, 6, "BSU-49B"}, {40, 1, 7, "CBU-89B"},
    {39, 1, 8, "CBU-87B"}, {29, 1, 9, "DUR"},     {1, 1, 10, nullptr},   {24, 2, 0, "AIM120"},
    {3, 2, 1, nullptr},    {37, 2, 2, "GBU-16"},  {23, 2, 3, "AIM-9M"},  {31, 2, 4, "MK-83"},
    {34, 2, 5, "MAU-91A/B"}, {5, 3, 0, nullptr},  {4, 3, 1, nullptr},    {22, 3, 2, "GEPOD"},
    {35, 3, 3, "BSU-50B"}, {32, 3, 4, "MK-84"},   {38, 3, 5, "GBU-10"},  {41, 3, 6, "AGM-88A"},
};

struct store_slot_place {
    int32_t px, py;  // picture, pixels from the top-left
    // Used just to nudge the count sideways; the size of the picture comes from store_pictures.
    int32_t size;
    int32_t cx, cy;  // count, 0..140 with y up
};
const store_slot_place slots[10] = {
    {1, 44, 1, 5, 56},   {15, 44, 2, 18, 56},  {31, 38, 2, 33, 56}, {45, 30, 2, 49, 56},
    {64, 22, 3, 65, 56}, {83, 30, 2, 87, 56},  {98, 38, 2, 102, 56}, {112, 44, 2, 116, 56},
    {127, 44, 1, 133, 56}, {67, 36, 3, 81, 130},
};
// Slots run from left to right, stations outwards from the middle: station 0 is slot 4 at x 64,
// station 1 slot 3 at x 45, station 2 slot 5 at x 83.
const int32_t station_slot[STATION_COUNT] = {4, 3, 5, 2, 6, 1, 7, 0, 8, 9};

// The credits: the program's parts and the demo data's makers, by role.
const char* const credits_a[21] = {
    "VYR",          "Flight model",  "Drones",      "War model",    "Weapons",
    "Avionics",     "Radar",         "Threat warn", "Displays",     "Cockpit",
    "Head-up disp", "Renderer",      "Terrain",     "Design",       "Programming",
    "Programming",  "Programming",   "Programming", "Programming",  "Programming",
    "Programming",
};
const char* const credits_b[21] = {
    "DEMO WORLD",   "Theatres",      "Terrain",     "Airfields",    "Ground war",
    "Vehicles",     "Aircraft",      "Cockpit art", "Displays",     "Sounds",
    "Music",        "Missions",      "Fonts",       "Pictures",     "Maps",
    "Data tools",   "Data tools",    "Data tools",  "Testing",      "Testing",
    "Testing",
};

// A small generator of the displays' own, giving 0 to 32767. It takes no draws from lib_rand,
// whose sequence the machines of a lock-step game share. From the starting seed 1 the first value
// is 16838.
uint32_t mfd_random() {
    mfd.seed = mfd.seed * 1103515245u + 12345u;
    return (mfd.seed >> 16) & 0x7fff;
}

void free_pictures() {
    for (strip* s : {&background, &strips[0], &strips[1], &strips[2]}) {
        // Resetting the strip after the release makes a second call harmless and lets page_stores
        // see that there is no picture.
        if (s->pixels) mem_free(s->pixels, __FILE__, __LINE__);
        *s = {};
    }
}

void load_pictures() {
    // mfd_init can run again for a later flight, so the earlier pictures are released before new
    // ones are loaded.
    free_pictures();
    strip* into[4] = {&background, &strips[0], &strips[1], &strips[2]};
    for (int i = 0; i < 4; i++) {
        char path[64];
        std::snprintf(path, sizeof path, "cockpits\\%s", picture_files[i]);
        // Loaded into a local first: a picture that fails leaves its strip empty.
        strip p{};
        if (!file_exists(path) || !load_picture(path, &p.pixels, &p.width, &p.height, 0, nullptr) || !p.pixels) {
            fatal_error("Couldn't find %s", __FILE__, __LINE__, picture_files[i]);
            return;
        }
        *into[i] = p;
    }
}

bool pod_fitted() {
    return wpn_targeting_pod_fitted();
}

bool maverick_loaded() {
    // Just the station's weapon type is looked at, not its rounds, and type 28 is the one that
    // counts.
    for (int32_t s = 0; s < STATION_COUNT; s++)
        if (hardpoints[s].weapon_type == 28) return true;
    return false;
}

bool available(int32_t page) {
    switch (page) {
        case MFD_POD: return pod_fitted();
        // The Maverick page gives way to the pod page, so at most one of the two is offered.
        case MFD_MAVERICK: return maverick_loaded() && !pod_fitted();
        case MFD_CREDITS_A: return mfd.credits_available != 0;
        case MFD_CREDITS_B: return mfd.credits_b_available != 0;
        default: return true;
    }
}

int32_t cycle_index(int32_t page) {
    for (int32_t i = 0; page_cycle[i] != PAGE_END; i++)
        if (page_cycle[i] == page) return i;
    // -1 for a page outside the cycle; mfd_step_page then starts from the first entry.
    return -1;
}

int32_t priority_rank(int32_t page) {
    int32_t i = 0;
    for (; radar_priority[i] != PAGE_END; i++)
        if (radar_priority[i] == page) return i;
    // An unlisted page gets the terminator's index, 7, and so ranks behind every listed one.
    return i;
}

// Whether a display showing this page can be the selected one. A radar page without power doesn't
// qualify, so switching the radar off can move the selection at the next resolve.
bool actionable(int32_t page) {
    return page == MFD_MAP || page == MFD_POD || (page == MFD_RADAR && radar_power);
}

// Returns a reference, so toggle and flicker change the page through it. Any number but 2 means
// the left display.
int32_t& page_of(int32_t display) {
    return display == 2 ? mfd.right : mfd.left;
}

// One step with the other display's page skipped.
int32_t step_for(int32_t display, int32_t page) {
    int32_t other = display == 2 ? mfd.left : mfd.right;
    int32_t next = mfd_step_page(page, mfd.direction);
    // A second step is enough, as the cycle lists each page once. With all pages offered, the left
    // on 2 and the right on 3, a forward step lands on 3, is repeated and gives 8.
    if (next == other) next = mfd_step_page(next, mfd.direction);
    return next;
}

// A credits page that was shown and has left its display is no longer offered.
void drop_shown_credits() {
    // The callers run this before they step, so the key press that moves the credits away still
    // finds them on display; the offer ends at the next step.
    if (mfd.credits_shown && mfd.left != MFD_CREDITS_A && mfd.right != MFD_CREDITS_A) {
        mfd.credits_available = 0;
        mfd.credits_shown = 0;
    }
}

// ---- Drawing helpers ----

void window(const mfd_screen& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    view2d_set_window(s.x, s.y, s.width, s.height, x1, y1, x2, y2);
    // Heading and origin are cleared each time so that no page inherits a turned or shifted view
    // from earlier drawing.
    view2d_set_heading(0);
    view2d_set_origin(0, 0);
}

void unit_window(const mfd_screen& s) {
    window(s, -ONE, -ONE, ONE, ONE);
}

void overlay_window(const mfd_screen& s) {
    window(s, -70 * UNIT, -70 * UNIT, 70 * UNIT, 70 * UNIT);
}

void fill(const mfd_screen& s, int32_t colour) {
    // The clip stays set after the fill and keeps the rest of the page inside the display;
    // mfd_draw resets it at the end.
    screen_set_clip(s.x, s.y, s.x + s.width - 1, s.y + s.height - 1);
    // The multiplication repeats the colour in all four bytes: 0xD0 becomes 0xD0D0D0D0.
    gfx_fill_rect_clipped(s.x, s.y, s.x + s.width - 1, s.y + s.height - 1, static_cast<uint32_t>(colour) * 0x01010101u);
}

void text(int32_t x, int32_t y, const char* t, int32_t colour) {
    view2d_move_to(x, y);
    text_cursor.colour = static_cast<uint8_t>(colour);
    font_draw_string(t);
}

// Text centred on x at y, in the current window.
void text_centred(int32_t x, int32_t y, const char* t, int32_t colour) {
    view2d_move_to(x, y);
    // view2d_move_to converts to screen pixels, so the shift by half the string's width is made on
    // the cursor afterwards.
    text_cursor.x -= font_string_width(t) / 2;
    text_cursor.colour = static_cast<uint8_t>(colour);
    font_draw_string(t);
}

void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    view2d_draw_line(x1, y1, x2, y2, colour);
}

// The overlay's units: pixels of the +-70 window.
void oline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour = TEXT) {
    line(x1 * UNIT, y1 * UNIT, x2 * UNIT, y2 * UNIT, colour);
}
void otext(int32_t x, int32_t y, const char* t, int32_t colour = TEXT) {
    text(x * UNIT, y * UNIT, t, colour);
}

// Rounds towards zero: 0.05 gives 52428.
int32_t fixed(double v) {
    return static_cast<int32_t>(v * ONE);
}

bool selected_shows(int32_t page) {
    return (mfd.selected == 2 ? mfd.right : mfd.left) == page;
}

bool is_selected(const mfd_screen& s) {
    return (mfd.selected == 2) == (&s == &mfd_right_screen);
}

// The angle is read as signed, so the result runs from -180 to just under 180: 0xC0000000 is -90.
double degrees(binary_angle a) {
    return static_cast<int32_t>(a) * (180.0 / 2147483648.0);
}

// ---- Pages ----

void page_off(const mfd_screen& s) {
    fill(s, BACK);
    unit_window(s);
    text_centred(0, fixed(0.05), "MFD Off", TEXT);
}

void page_noise(const mfd_screen& s) {
    uint32_t word = 0;
    for (int32_t row = 0; row < s.height; row++) {
        // One word colours 32 rows, a bit for each. The two draws have 15 bits each, which leaves
        // bits 15 and 31 zero, so those two rows of each group keep the background colour.
        if (row % 32 == 0) word = (mfd_random() << 16) | mfd_random();
        int32_t colour = (word >> (row % 32)) & 1 ? 0xD7 : BACK;
        gfx_hline_clipped(s.x, s.x + s.width - 1, s.y + row, colour);
    }
}

void page_map(const mfd_screen& s) {
    fill(s, BACK);
    const viewpoint* vp = flight_model.vp;
    // Half the width of the map in world units; the aircraft is in the centre, or the world origin
    // without a viewpoint.
    int32_t ox = vp ? vp->x : 0, oy = vp ? vp->y : 0, r = situation_map_range;
    window(s, ox - r, oy - r, ox + r, oy + r);
    map_set_params({500, MAP_FLAGS_COCKPIT});
    map_draw();
    const waypoint* first = user_drone ? user_drone->first_waypoint : nullptr;
    // The legs are drawn before the letters, so that the letters stay readable on top of them.
    for (const waypoint* w = first; w && w->next; w = w->next) line(w->x, w->y, w->next->x, w->next->y, 0xD9);
    for (const waypoint* w = first; w; w = w->next) {
        char letter[2] = {static_cast<char>(w->letter ? w->letter : '?'), 0};
        view2d_move_to(w->x, w->y);
        // Centres the letter on the waypoint in pixels, with one pixel to the right as correction.
        text_cursor.x -= font_string_width(letter) / 2 - 1;
        text_cursor.y -= 3;
        text_cursor.colour = TEXT;
        font_draw_string(letter);
    }
    unit_window(s);
    // The label belongs to the highest threshold that r reaches: 0x600000 lies between 0x400000
    // and 0x800000 and shows 2.5.
    const char* label = r >= 0x1000000 ? "10" : r >= 0x800000 ? "5" : r >= 0x400000 ? "2.5"
                      : r >= 0x200000 ? "1.3" : r >= 0x100000 ? "0.7" : "0.3";
    text(fixed(-0.9), fixed(-0.8), label, 0xE0);
    if (is_selected(s)) text(fixed(-0.875), fixed(0.875), "CUR", TEXT);
    // The own aircraft's outline, nose towards +y, in fractions of half the display, so its size
    // doesn't change with the map's range.
    static const double outline[][2] = {
        {0, 0.15},       {0.03, 0},      {0.125, -0.075}, {0.02, -0.075}, {0.02, -0.1},
        {0.05, -0.125},  {0.05, -0.15},  {-0.05, -0.15},  {-0.05, -0.125}, {-0.02, -0.1},
        {-0.02, -0.075}, {-0.125, -0.075}, {-0.03, 0},
    };
    constexpr int N = sizeof outline / sizeof outline[0];
    // The map isn't turned, so the symbol is. At a heading of 90 degrees sn is 1 and cs 0, and the
    // nose point (0, 0.15) becomes (0.15, 0), pointing right.
    double h = flight_model.heading * (2 * M_PI / 4294967296.0), sn = std::sin(h), cs = std::cos(h);
    int32_t px[N], py[N];
    for (int i = 0; i < N; i++) {
        px[i] = fixed(outline[i][0] * cs + outline[i][1] * sn);
        py[i] = fixed(-outline[i][0] * sn + outline[i][1] * cs);
    }
    // The remainder joins the last point to the first and closes the outline.
    for (int i = 0; i < N; i++) line(px[i], py[i], px[(i + 1) % N], py[(i + 1) % N], 0xE0);
}

// The attitude bars in a window of height 2h whose bottom is at y0, centred on x.
void attitude_bars(int32_t x, int32_t y0, int32_t h) {
    double pitch = degrees(cockpit_data.pitch), roll = cockpit_data.roll * (2 * M_PI / 4294967296.0);
    // 50 degrees of pitch move the bars from the middle to the edge. Nose up lowers them: at 25
    // degrees they stand at y0 + h / 2.
    double cy = y0 + h - pitch * h / 50.0;
    double sn = std::sin(roll), cs = std::cos(roll);
    // Turns a point by the roll around the bars' centre; a positive roll lowers the right end. The
    // clamp is needed because converting a double beyond the int32_t range is undefined.
    auto point = [&](double px, double py, int32_t* ox, int32_t* oy) {
        *ox = static_cast<int32_t>(std::clamp(x + px * cs + py * sn, -2e9, 2e9));
        *oy = static_cast<int32_t>(std::clamp(cy - px * sn + py * cs, -2e9, 2e9));
    };
    // Each side is a bar from 0.1 h to 0.45 h with a short tick hanging from its outer end,
    // leaving a gap of 0.2 h in the middle.
    for (int side : {-1, 1}) {
        int32_t ax, ay, bx, by, tx, ty;
        point(side * 0.1 * h, 0, &ax, &ay);
        point(side * 0.45 * h, 0, &bx, &by);
        point(side * 0.45 * h, -0.04 * h, &tx, &ty);
        line(ax, ay, bx, by, TEXT);
        line(bx, by, tx, ty, TEXT);
    }
}

void radar_overlay(const char* submode, int32_t range_nm) {
    // Two small triangles, one pointing up and one down, with the range number written between
    // them.
    oline(-69, 39, -63, 39);
    oline(-63, 39, -66, 42);
    oline(-66, 42, -69, 39);
    oline(-69, 31, -63, 31);
    oline(-63, 31, -66, 28);
    oline(-66, 28, -69, 31);
    char t[16];
    std::snprintf(t, sizeof t, "%d", static_cast<int>(range_nm));
    otext(-69, 37, t);
    otext(-68, 68, submode);
    // One loop draws both scales, down the left edge and along the bottom. The marks at 30 and -30
    // are the figure 3 instead of a tick, and the one at 0 is longer.
    for (int32_t v = 50; v >= -50; v -= 10) {
        if (v == 30 || v == -30) {
            otext(-60, v, "3");
            otext(v, -64, "3");
            continue;
        }
        oline(v == 0 ? -62 : -60, v, -57, v);
        oline(v, v == 0 ? -69 : -67, v, -64);
    }
}

int32_t antenna_mark(int32_t offset, binary_angle slew) {
    int32_t deg = static_cast<int32_t>(degrees(static_cast<binary_angle>(offset)));
    int32_t slew_deg = static_cast<int32_t>(degrees(slew));
    // Stretches the offset so that the slew limit lies near 60 on the scale. With slew_deg 30 the
    // factor is 2, so deg 15 is marked at 30. A slew_deg of 0 skips the scaling and with it a
    // division by zero.
    return slew_deg ? deg * (60 / slew_deg) : deg;
}

void radar_air(const mfd_screen& s) {
    int32_t R = radar.working_range;
    // The own aircraft is at the bottom centre, and the working range reaches to the top edge.
    window(s, -R / 2, 0, R / 2, R);
    fill(s, BACK);
    attitude_bars(0, 0, R / 2);
    // The window changes after the bars are drawn, so these keep the size they have in the other
    // modes while the contacts use the square box.
    if (radar.air_submode == AIR_RCR) window(s, -radar.rcr_box, -radar.rcr_box, radar.rcr_box, radar.rcr_box);
    airradar_draw_page();
    // The radar drawing needed world units; from here on positions are the overlay's pixels.
    overlay_window(s);
    static const char* const names[3] = {"TWS", "ACM", "RCR"};
    // The clamp keeps an unexpected submode from reading outside the names.
    radar_overlay(names[std::clamp(radar.air_submode, 0, 2)], radar.range_nm);
    if (selected_shows(MFD_RADAR)) otext(-68, 60, "CUR");
    char t[48];
    // The figures below need a drone's speed and attitude, so a target that is gone or not in the
    // air skips them all.
    if (designated_target.kind == TARGET_MOBILE && !target_object_gone(&designated_target) &&
        target_get_domain(&designated_target) == DOMAIN_AIR) {
        const auto* inst = static_cast<const object_instance*>(designated_target.object);
        // The owner is read as a drone for user type 1 alone; for others the pointer may be
        // something else.
        const auto* d = inst->user_type == 1 ? static_cast<const drone*>(inst->owner) : nullptr;
        if (!d) {
            fatal_error("Drone is NULL", __FILE__, __LINE__);
            return;
        }
        int32_t p[3];
        radar_handle_position(&designated_target, p);
        const viewpoint* vp = flight_model.vp;
        int32_t own[3] = {vp ? vp->x : 0, vp ? vp->y : 0, vp ? vp->z : 0};
        // Heights have 256 units to the foot, so this shows hundreds of feet: 6400000 gives 25000
        // ft and is shown as 250.
        std::snprintf(t, sizeof t, "%d", static_cast<int>(p[2] / 256 / 100));
        otext(-46, 68, t);
        std::snprintf(t, sizeof t, "TGT: %s", target_get_name(&designated_target, 0));
        otext(-30, 68, t);
        // The differences are taken unsigned because two far apart positions could overflow a
        // signed subtraction.
        binary_angle b = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(p[0]) - static_cast<uint32_t>(own[0])),
                                   static_cast<int32_t>(static_cast<uint32_t>(p[1]) - static_cast<uint32_t>(own[1])));
        // A binary angle turned into 0 to 359 degrees, multiplied in 64 bits: 0x40000000 gives 90.
        std::snprintf(t, sizeof t, "%d", static_cast<int>(static_cast<uint64_t>(b) * 360 / 4294967296ull));
        otext(50, 68, t);
        // Doubles, as the squares of world distances would not fit into 32 bits.
        double rel[3] = {double(p[0]) - own[0], double(p[1]) - own[1], double(p[2]) - own[2]};
        double len = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
        int32_t v[3];
        models_body_to_world(v);
        double ch = std::cos(d->pitch * (2 * M_PI / 4294967296.0));
        // The target's velocity rebuilt from heading, pitch and speed. The cosine of the pitch
        // shortens the level part, so a vertical climb has none.
        double dv[3] = {std::sin(d->heading * (2 * M_PI / 4294967296.0)) * ch * d->speed,
                        std::cos(d->heading * (2 * M_PI / 4294967296.0)) * ch * d->speed,
                        std::sin(d->pitch * (2 * M_PI / 4294967296.0)) * d->speed};
        double closing = 0;
        // The closing speed is the difference of the velocities along the line to the target,
        // positive while the gap shrinks: 400 behind a target flying away at 300 gives 100,
        // head-on it would be 700. With both at one place there is no direction and it stays 0.
        if (len > 0)
            for (int k = 0; k < 3; k++) closing += (v[k] - dv[k]) * rel[k] / len;
        // Divided by 432 like the target's own speed below, so the two numbers can be compared.
        std::snprintf(t, sizeof t, "%d", static_cast<int>(closing / 432));
        otext(50, -37, t);
        std::snprintf(t, sizeof t, "%d", static_cast<int>(d->speed / 432));
        otext(50, -45, t);
    }
    // In RCR the azimuth mark stays in the middle.
    int32_t A = radar.air_submode == AIR_RCR ? 0 : antenna_mark(radar.azimuth_offset, radar.azimuth_slew);
    int32_t E = antenna_mark(radar.elevation_offset, radar.elevation_slew);
    oline(A - 2, -61, A + 2, -61);
    oline(A, -61, A, -64);
    oline(-54, E - 2, -54, E + 2);
    oline(-54, E, -57, E);
    std::snprintf(t, sizeof t, "%d", static_cast<int>(2 * radar.azimuth_deg));
    otext(-67, 7, t);
    std::snprintf(t, sizeof t, "%d", static_cast<int>(radar.elevation_number));
    otext(-67, -2, t);
    for (int32_t y : {35, 0, -35}) oline(60, y, 68, y);
}

bool names_ground_target(int32_t object) {
    // Asked for targets of side 2 while ground names are off; with them on, radar_ground doesn't
    // consult the list.
    static const int32_t named[] = {46, 77, 84, 87, 99, 100, 111, 211, 328, 450, 469, 526};
    for (int32_t n : named)
        if (n == object) return true;
    return false;
}

void radar_ground(const mfd_screen& s) {
    int32_t R = radar.ground_range;
    if (radar.zoom == 0) {
        // Unzoomed, the own aircraft is at the bottom centre as in the air modes; zoomed, the
        // window is a square of zoom_window above the origin that the ground radar reports.
        window(s, -R / 2, 0, R / 2, R);
    } else {
        int32_t ox, oy, Z = radar.zoom_window;
        gndradar_page_origin(&ox, &oy);
        window(s, ox - Z / 2, oy, ox + Z / 2, oy + Z);
    }
    fill(s, BACK);
    // The bars take their place and size from the window just set, so they fill the display alike
    // at every zoom. This has to follow the window call.
    attitude_bars(radar.zoom == 0 ? 0 : view2d_state[V2D_PIVOT_X], view2d_state[V2D_WORLD_Y1],
                  (view2d_state[V2D_WORLD_Y2] - view2d_state[V2D_WORLD_Y1]) / 2);
    // 0.7071 is the sine and cosine of 45 degrees, so both edge lines end at distance R from the
    // own position: with R = 1000 at 707 across and 707 up.
    int32_t d = static_cast<int32_t>(R * 0.70710678);
    line(0, 0, -d, d, 0xD3);
    line(0, 0, d, d, 0xD3);
    gndradar_draw_page();
    if (radar_frozen) gndradar_draw_track();
    overlay_window(s);
    static const char* const names[3] = {"GVT", "FTT", "FRZ"};
    static const char* const zooms[4] = {"1:1", "4:1", "8:1", "64:1"};
    radar_overlay(names[std::clamp(radar.ground_submode, 0, 2)], radar.ground_nm);
    if (selected_shows(MFD_RADAR)) otext(-49, 68, "CUR");
    otext(-69, 7, zooms[std::clamp(radar.zoom, 0, 3)]);
    // Without a target the page is complete; what follows describes the designated one.
    if (designated_target.kind == TARGET_NONE) return;
    if (designated_target.kind < TARGET_STATIC || designated_target.kind > TARGET_POINT) {
        fatal_error("Unknown type : %d", __FILE__, __LINE__, designated_target.kind);
        return;
    }
    char t[48];
    // The listed enemy emitters are always named; every other target while ground names are on.
    bool named = designated_target.kind != TARGET_POINT &&
                 (mfd_ground_names || (target_get_side(&designated_target) == 2 &&
                                       names_ground_target(target_get_object_type(&designated_target))));
    if (named) {
        std::snprintf(t, sizeof t, "TGT: %s", target_get_name(&designated_target, 0));
        otext(-30, 68, t);
    }
    int32_t p[3];
    radar_handle_position(&designated_target, p);
    const viewpoint* vp = flight_model.vp;
    // Slant range: the height difference counts as well as the distance over the ground.
    double dx = double(p[0]) - (vp ? vp->x : 0), dy = double(p[1]) - (vp ? vp->y : 0),
           dz = double(p[2]) - (vp ? vp->z : 0);
    std::snprintf(t, sizeof t, "%.2f", std::sqrt(dx * dx + dy * dy + dz * dz) / RADAR_NM);
    otext(50, -37, t);
}

// The radar page keeps its picture between scans: these are the scans each display drew last.
int32_t drawn_scan[2] = {-1, -1};

void page_radar(const mfd_screen& s) {
    int32_t which = &s == &mfd_right_screen ? 1 : 0;
    if (!radar_power || (failure_flags[2] & FAIL2_RADAR)) {
        fill(s, BACK);
        unit_window(s);
        text_centred(0, fixed(0.05), radar_power ? "FAILED" : "RADAR INACTIVE", TEXT);
        // Forgets the last scan, so the first pass after power or repair draws again even if the
        // scan count hasn't moved.
        drawn_scan[which] = -1;
        return;
    }
    bool ran = radar_ground_mode ? ground_radar_ran : air_radar_ran;
    // Returning without drawing leaves the old picture in the panorama. So a display just switched
    // to the radar page keeps its former contents until a new scan is there to draw.
    if (!ran || drawn_scan[which] == radar_scan_count) return;
    drawn_scan[which] = radar_scan_count;
    if (radar_ground_mode)
        radar_ground(s);
    else
        radar_air(s);
}

void page_title(const mfd_screen& s, const char* title) {
    fill(s, BACK);
    unit_window(s);
    text_centred(0, fixed(0.8), title, TEXT);
}

void page_stores(const mfd_screen& s) {
    fill(s, BACK);
    if (background.pixels)
        gfx_put_block({s.x, s.y, std::min(background.width, s.width), std::min(background.height, s.height)},
                      background.pixels, background.width - std::min(background.width, s.width));
    // One unit is one pixel, with y upwards from the bottom, as the count positions in slots
    // expect.
    window(s, 0, 0, 140 * UNIT, 140 * UNIT);
    char t[32];
    for (int32_t st = 0; st < STATION_COUNT; st++) {
        const store_slot_place& slot = slots[station_slot[st]];
        const hardpoint& h = hardpoints[st];
        int32_t type = h.weapon_type;
        int32_t total = h.slots ? wpn_station_total(st) : 0;
        // An empty station shows its pylon. A loaded one shows its store while any is left, and
        // types 25 and 26 also at a count of zero. Otherwise the picture stays 0 and nothing is
        // drawn.
        int32_t picture = 0;
        if (type == 0)
            picture = h.pylon_type;
        else if (total > 0 || type == 25 || type == 26)
            picture = type;
        int32_t size = 0, cell = 0;
        if (picture && picture != WEAPON_GUN) {
            // A store without a picture shows only its count: never an end to the flight.
            if (!mfd_store_picture(picture, &size, &cell)) size = 0;
        }
        if (size) {
            const strip& p = strips[size - 1];
            int32_t w = cell_size[size - 1][0], ch = cell_size[size - 1][1];
            // The cell must lie wholly within the loaded strip: cell 2 of size 3 takes rows 90 to
            // 134, so the strip has to be at least 135 high. A missing or smaller picture is
            // passed over.
            if (p.pixels && p.width >= w && (cell + 1) * ch <= p.height)
                gfx_put_block_transparent({s.x + slot.px, s.y + slot.py, w, ch}, p.pixels + cell * ch * p.width, p.width - w);
        }
        if (type == 0) continue;
        int32_t dx = 0;
        // Shorter numbers are moved right to stay centred: in a size 3 slot one digit moves by 9,
        // two digits by 4 and three not at all.
        if (slot.size == 2 && total < 10) dx = 4;
        if (slot.size == 3) dx = total < 10 ? 9 : total < 100 ? 4 : 0;
        std::snprintf(t, sizeof t, "%d", static_cast<int>(total));
        // Type and station must both match, since the same weapon can hang on several stations.
        int32_t colour = selected_weapon == type && selected_station == st ? TEXT : 0xD9;
        text((slot.cx + dx) * UNIT, slot.cy * UNIT, t, colour);
    }
    std::snprintf(t, sizeof t, "%d", static_cast<int>(wpn_get_selected_count()));
    text(31 * UNIT, 14 * UNIT, t, TEXT);
    std::snprintf(t, sizeof t, "%d", static_cast<int>(player_stores.rounds_left[WEAPON_FLARE]));
    text(122 * UNIT, 34 * UNIT, t, TEXT);
    std::snprintf(t, sizeof t, "%d", static_cast<int>(player_stores.rounds_left[WEAPON_CHAFF]));
    text(122 * UNIT, 14 * UNIT, t, TEXT);
    const char* label = nullptr;
    if (selected_weapon == 0)
        label = "None Selected";
    else if (selected_weapon == WEAPON_GUN)
        label = "Gun";
    else
        for (const store_picture& p : store_pictures)
            if (p.weapon == selected_weapon && p.label) label = p.label;
    // Reached for a type not in the table and also for the pylon entries, whose label is null.
    if (!label) {
        fatal_error("unknown weapon type %d in mfd weapon display", __FILE__, __LINE__, selected_weapon);
        return;
    }
    text(36 * UNIT, 34 * UNIT, label, TEXT);
}

void page_caution(const mfd_screen& s) {
    fill(s, BACK);
    unit_window(s);
    static const char* const grid[8][3] = {
        {"BRAKE", "GUN", "ELEC"}, {"FLAPS", "PYLON", "HUD"},   {"GEAR", "FUEL", "AUTO"},
        {"ENG", "ECM", "TF"},     {"FIRE", "OXY", "HUD F"},    {"BURN", "TWAS", "TGT F"},
        {"PRES", "RADAR", "LASER"}, {"HYD", "RADIO", "RECON"},
    };
    for (int32_t k = 0; k < 8; k++)
        for (int32_t c = -1; c <= 1; c++) {
            const char* label = grid[k][c + 1];
            bool lit = false;
            // Labels are matched by their text, so a caution lights up if its spelling here equals
            // the one in failure_labels; one without an entry there stays unlit.
            for (const failure_label& f : failure_labels)
                if (std::strcmp(f.label, label) == 0) lit = (failure_flags[f.byte] & f.bit) != 0;
            int32_t colour = lit ? 0xCC : TEXT;
            double cx = 2.0 * c / 3, cy = 0.875 - k / 8.0;
            text_centred(fixed(cx), fixed(cy + 0.04), label, colour);
            // Columns are 2/3 apart and each box stops 0.03 short of its third, leaving a gap of
            // 0.06 between neighbours.
            int32_t x1 = fixed(cx - 1.0 / 3 + 0.03), x2 = fixed(cx + 1.0 / 3 - 0.03);
            int32_t y1 = fixed(cy - 0.095), y2 = fixed(cy + 0.095);
            line(x1, y1, x2, y1, colour);
            line(x2, y1, x2, y2, colour);
            line(x2, y2, x1, y2, colour);
            line(x1, y2, x1, y1, colour);
        }
}

void page_credits(const mfd_screen& s, const char* const lines[21], bool first) {
    // Marks the first page as seen, which lets drop_shown_credits withdraw it once it has left the
    // displays.
    if (first) mfd.credits_shown = 1;
    fill(s, BACK);
    window(s, 0, 0, 140 * UNIT, 140 * UNIT);
    // One more line for each 7 counts, limited to 21 so that the tables aren't read past their
    // end.
    int32_t shown = std::min(21, mfd.credits_counter / 7 + 1);
    for (int32_t i = 0; i < shown; i++) {
        int32_t y = 140 - 7 * i;
        if (i == 0)
            text_centred(70 * UNIT, y * UNIT, lines[i], TEXT);
        else
            text((i < 13 ? 5 : 70) * UNIT, (i < 13 ? y : y + 12 * 7) * UNIT, lines[i], TEXT);
    }
}

void page_flight_data(const mfd_screen& s) {
    fill(s, BACK);
    unit_window(s);
    const cockpit_record& c = cockpit_data;
    char t[48];
    text(fixed(-0.9), fixed(0.9), "FLT - Cruise", 1);
    // The indicated speed stops at 0, while the row below shows the same value unlimited, so the
    // two differ when it is negative.
    std::snprintf(t, sizeof t, "Airspeed (I):  %d", static_cast<int>(std::max(0, c.airspeed)));
    text(fixed(-0.9), fixed(0.6), t, 0xDB);
    std::snprintf(t, sizeof t, "Airspeed (G):  %d", static_cast<int>(c.airspeed));
    text(fixed(-0.9), fixed(0.4), t, 0xDB);
    int32_t above_ft = c.height_above_ground / 256;
    // Up to 1000 ft above the ground the height over it is shown, beyond that the altitude. The
    // colour below changes under 500 ft to the one a lit caution has.
    if (above_ft <= 1000)
        std::snprintf(t, sizeof t, "Altitude (R):  %d", static_cast<int>(above_ft));
    else
        std::snprintf(t, sizeof t, "Altitude (B):  %d", static_cast<int>(c.altitude / 256));
    text(fixed(-0.9), fixed(0.2), t, above_ft < 500 ? 0xCC : 0xDB);
    text(fixed(-0.9), 0, "Endurance:     0", 0xDB);
    std::snprintf(t, sizeof t, "Fuel:          %d", static_cast<int>(c.fuel_word / 10));
    text(fixed(-0.9), fixed(-0.2), t, 0xDB);
    std::snprintf(t, sizeof t, "Heading:       %d",
                  static_cast<int>(static_cast<uint64_t>(c.heading) * 360 / 4294967296ull));
    text(fixed(-0.9), fixed(-0.4), t, 0xDB);
}

// The electric failure's flicker of one display (0 left, 1 right).
void flicker(int32_t which, bool gate) {
    int32_t& page = page_of(which + 1);
    // The page before the failure, kept apart from flicker_page because that can itself become the
    // noise page; mfd_draw restores from this one.
    if (!mfd.saved[which]) mfd.saved[which] = page;
    if (page == MFD_OFF) return;
    // The left display is gated and goes on in about one draw of three, so the two don't flicker
    // in step.
    if (gate && mfd_random() % 3 != 0) return;
    if (global_time >= mfd.flicker_until[which]) {
        // The next burst of noise is due 200, 400, 600 or 800 ticks from now.
        mfd.flicker_until[which] = global_time + 200 + static_cast<int32_t>(mfd_random() % 4) * 200;
        mfd.flicker_page[which] = page;
        page = MFD_NOISE;
    } else if (mfd_random() % 2 == 0) {
        page = mfd.flicker_page[which];
    }
}

}  // namespace

// When false is returned, size and cell are left as they were.
bool mfd_store_picture(int32_t weapon_type, int32_t* size, int32_t* cell) {
    for (const store_picture& p : store_pictures)
        if (p.weapon == weapon_type) {
            *size = p.size;
            *cell = p.cell;
            return true;
        }
    return false;
}

void mfd_init() {
    mfd.pod_zoom = 1;
    lantirn_init();
    mfd.saved[0] = mfd.saved[1] = 0;
    mfd.flicker_until[0] = mfd.flicker_until[1] = 0;
    mfd.flicker_page[0] = mfd.flicker_page[1] = 0;
    mfd.direction = 1;
    mfd.credits_available = mfd.credits_b_available = mfd.credits_shown = 0;
    mfd.credits_counter = mfd.credits_ticks = 0;
    // A fixed seed, so the noise and flicker run through the same values after each start.
    mfd.seed = 1;
    // Makes both displays draw the radar at its next scan, whatever was drawn in an earlier
    // flight.
    drawn_scan[0] = drawn_scan[1] = -1;
    if (int32_t quick = flight_quickstart_kind(); quick == 1 || quick == 2) {
        mfd.left = MFD_RADAR;
        mfd.right = MFD_STORES;
    } else if (game_mode == 4 || game_mode == 1) {
        mfd.left = mfd.right = MFD_OFF;
    } else {
        mfd.left = MFD_STORES;
        mfd.right = MFD_MAP;
    }
    // Left is just a starting point. With stores on the left and the map on the right, the call
    // below moves the selection to 2.
    mfd.selected = 1;
    mfd_resolve_selection();
    load_pictures();
}

void mfd_bind_keys() {
    key_add_handler(0x1A, mfd_key_left);
    // Bound to the same handler as the plain key: mfd_key_left takes the direction from the shift
    // bit of the code.
    key_add_handler(0x401A, mfd_key_left);
    key_add_handler(0x201A, mfd_toggle_left);
    key_add_handler(0x1B, mfd_key_right);
    key_add_handler(0x401B, mfd_key_right);
    key_add_handler(0x201B, mfd_toggle_right);
    key_add_handler(0x1E, mfd_swap_selected);
}

int32_t mfd_get_selected() {
    return mfd.selected;
}
int32_t mfd_get_left_page() {
    return mfd.left;
}
int32_t mfd_get_right_page() {
    return mfd.right;
}

int32_t mfd_step_page(int32_t page, int32_t direction) {
    int32_t n = 0;
    while (page_cycle[n] != PAGE_END) n++;
    int32_t i = cycle_index(page);
    // A page outside the cycle counts as the first entry: with everything offered, stepping
    // forward gives page 3 and back gives page 13.
    if (i < 0) i = 0;
    // At most one full round. The last try comes back to the starting entry, and if nothing is
    // offered the page stays as it is.
    for (int32_t tries = 0; tries < n; tries++) {
        // Adding n before the remainder keeps a step back from entry 0 from going negative; it
        // leads to the last entry.
        i = direction >= 0 ? (i + 1) % n : (i + n - 1) % n;
        if (available(page_cycle[i])) return page_cycle[i];
    }
    return page;
}

void mfd_next_left_page() {
    drop_shown_credits();
    mfd.left = step_for(1, mfd.left);
}

void mfd_next_right_page() {
    drop_shown_credits();
    mfd.right = step_for(2, mfd.right);
}

int32_t mfd_key_left(int32_t code) {
    // Set before the step, which reads it, and kept afterwards for toggle to use.
    mfd.direction = (code & KEY_SHIFT) ? -1 : 1;
    mfd_next_left_page();
    // The new page may be one that can't be acted on, so the selection is settled after the step.
    mfd_resolve_selection();
    sound_play_click();
    return 1;
}

int32_t mfd_key_right(int32_t code) {
    mfd.direction = (code & KEY_SHIFT) ? -1 : 1;
    mfd_next_right_page();
    mfd_resolve_selection();
    sound_play_click();
    return 1;
}

namespace {
void toggle(int32_t display) {
    int32_t& page = page_of(display);
    if (page != MFD_OFF)
        page = MFD_OFF;
    else
        page = step_for(display, MFD_MAP);
    mfd_resolve_selection();
    sound_play_click();
}
}  // namespace

int32_t mfd_toggle_left(int32_t) {
    toggle(1);
    return 1;
}

int32_t mfd_toggle_right(int32_t) {
    toggle(2);
    return 1;
}

void mfd_resolve_selection() {
    int32_t other = mfd.selected == 2 ? 1 : 2;
    // A selected display that can still be acted on keeps the selection, even if the other one
    // could take it.
    if (actionable(page_of(mfd.selected == 2 ? 2 : 1))) return;
    mfd.selected = actionable(page_of(other)) ? other : 1;
}

int32_t mfd_swap_selected(int32_t) {
    sound_play_click();
    if (mfd.selected != 1 && mfd.selected != 2) {
        fatal_error("Which mfd are we talking about here, like????", __FILE__, __LINE__);
        return 1;
    }
    int32_t other = mfd.selected == 1 ? 2 : 1;
    int32_t page = page_of(other);
    // The click has sounded, but the selection stays where the keys have something to act on.
    if (!actionable(page)) return 1;
    mfd.selected = other;
    // Moving to the pod's display while the pod is active drops the current target.
    if (page == MFD_POD && lantirn_get_active()) designated_target.kind = TARGET_NONE;
    return 1;
}

void mfd_show_radar() {
    if (mfd.left == MFD_RADAR || mfd.right == MFD_RADAR) return;
    // The page with the lower rank gives way, and a tie goes to the left. With page 2 on the left
    // (rank 4) and page 13 on the right (rank 1), the radar replaces the right one and takes the
    // selection.
    if (priority_rank(mfd.right) < priority_rank(mfd.left)) {
        mfd.right = MFD_RADAR;
        mfd.selected = 2;
    } else {
        mfd.left = MFD_RADAR;
        mfd.selected = 1;
    }
}

void mfd_show_credits() {
    mfd.credits_available = 1;
    mfd.left = MFD_CREDITS_A;
    mfd.right = MFD_CREDITS_B;
    // Starts the credits again from their first line.
    mfd.credits_counter = mfd.credits_ticks = 0;
}

void mfd_draw_page(int32_t page, const mfd_screen& s) {
    switch (page) {
        case MFD_OFF: page_off(s); break;
        case MFD_NOISE: page_noise(s); break;
        case MFD_MAP: page_map(s); break;
        case MFD_RADAR: page_radar(s); break;
        case MFD_TACTICAL: page_title(s, "Tactical"); break;
        case MFD_POD: lantirn_draw_page(s.x, s.y, s.width, s.height); break;
        case MFD_MAVERICK: lantirn_draw_mav_page(s.x, s.y, s.width, s.height); break;
        case MFD_FLIGHT_PLAN: page_title(s, "Flight Plan"); break;
        case MFD_STORES: page_stores(s); break;
        case MFD_ENGINES: page_title(s, "Engines"); break;
        case MFD_CAUTION: page_caution(s); break;
        case MFD_CREDITS_A: page_credits(s, credits_a, true); break;
        case MFD_CREDITS_B: page_credits(s, credits_b, false); break;
        case MFD_FLIGHT_DATA: page_flight_data(s); break;
        // An unknown page number is shown as switched off.
        default: page_off(s); break;
    }
}

void mfd_draw() {
    font_select(&font_3x5);
    if (failure_flags[0] & FAIL_ELECTRIC) {
        int32_t since = global_time - electric_fail_time[0];
        // The displays flicker for the first 2000 ticks of the failure and again after 120000. In
        // between they are steady, and a display caught on noise gets its saved page back.
        if (since < 2000 || since > 120000) {
            flicker(0, true);
            flicker(1, false);
        } else {
            for (int32_t which = 0; which < 2; which++)
                if (page_of(which + 1) == MFD_NOISE && mfd.saved[which]) page_of(which + 1) = mfd.saved[which];
        }
    }
    // The credits come up a line every 140 ticks.
    mfd.credits_ticks += std::max<int32_t>(1, static_cast<int32_t>(delta_time / (0x7FFFFFFF / 200)));
    // A long frame can be worth several counts: 50 ticks give two and leave 10 for the next draw.
    while (mfd.credits_ticks >= 20) {
        mfd.credits_ticks -= 20;
        mfd.credits_counter++;
    }
    int32_t saved_view[VIEW2D_WORDS];
    // The pages set view windows of their own, so the caller's view is put aside here and restored
    // after both are drawn.
    view2d_save(saved_view);
    mfd_draw_page(mfd.left, mfd_left_screen);
    mfd_draw_page(mfd.right, mfd_right_screen);
    view2d_restore(saved_view);
    screen_reset_clip();
}

// The head-up display: its frame each cockpit frame (damage, mode, flight path, the glass's
// window and tint), the flight symbols and the drawing helpers the cues share.
#include "game/avionics/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/hud_cues.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"

// In panorama pixels as x, y, width, height; the right edge, 528 + 223 = 751, is where the right
// frame strip begins.
const hud_rect hud_glass = {528, 23, 223, 180};
const hud_rect hud_frame_rects[4] = {
    {508, 18, 20, 180}, {751, 18, 20, 180}, {528, 18, 223, 5}, {533, 203, 213, 4}};

int32_t hud_mode = HUD_NAV;
uint8_t hud_colour = HUD_COLOUR_DAY;
int32_t hud_visible = 0;
// State 0 is working, 1 is dark and 2 flickers; phase 1 means lit, and next_toggle is the time of
// the next change of phase.
hud_damage_state hud_damage{0, 1, 0}, hud_flir_damage{0, 1, 0};
int32_t hud_blink = 0, hud_counter = 0;

namespace {

int32_t hud_loft = 0;
int32_t hud_gun_auto = 1;
// Direction in which hud_draw moves hud_counter, 1 or -1.
int32_t counter_step = 1;
int32_t blink_time = 0;
// Flight path marker in HUD units with 16 fraction bits, set by hud_update_flight_path and read
// when the marker is drawn.
int32_t fpm_x = 0, fpm_y = HUD_NOSE_Y;
// The symbol origin and heading of hud_line and friends.
int32_t origin_x = 0, origin_y = 0;
// Stays in force until it is set again, so whoever turns it has to put it back to 0 for the
// symbols that follow.
binary_angle origin_heading = 0;

constexpr int32_t WINDOW_W = 640, WINDOW_H = 480;
// 0x17BC00 is 6076 * 256: distances count 256 to the foot, 6076 feet to the mile.
constexpr int32_t NAUTICAL_MILE = 0x17BC00;
constexpr int32_t FEET = 256;
// Pixels per HUD unit across and up the glass: half the glass over half the range.
constexpr double PIXELS_X = 111.0 / 16.0, PIXELS_Y = 90.0 / 12.8;

// Sums in 64 bits and clamps, so a point far off the glass stays far off instead of wrapping round
// to the other side.
int32_t add(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// Reading the angle as signed gives -180 up to just under 180: 0xC0000000 is -90, not 270.
double degrees_of(binary_angle a) {
    return static_cast<int32_t>(a) * (180.0 / 2147483648.0);
}

// Turns about the symbol's own zero first and then moves to the origin; the other way round the
// symbol would swing about the glass's centre.
void place(int32_t& x, int32_t& y) {
    if (origin_heading) hud_rotate_point(&x, &y, 0, 0, origin_heading);
    x = add(x, origin_x);
    y = add(y, origin_y);
}

bool gun(int32_t weapon) {
    return weapon == 21 || weapon == 22;
}

// x and y are HUD units, while the shift by half the text's width is in pixels, which is why it
// goes in as dx.
void draw_text_centred(int32_t x, int32_t y, int32_t dy, const char* text) {
    hud_text(x, y, -font_string_width(text) / 2, dy, text);
}
void draw_text_right(int32_t x, int32_t y, int32_t dx, int32_t dy, const char* text) {
    hud_text(x, y, dx - font_string_width(text), dy, text);
}

}  // namespace

// ---- Mode table ---------------------------------------------------------------------------

hud_mode_choice hud_choose_mode(const hud_mode_inputs& in) {
    int32_t g = in.gear_state;
    // The gear is checked before any weapon, so lowering it brings up the landing display whatever
    // is selected.
    if (g == GEAR_LOWERING || g == GEAR_LEGS_LOWERING || g == GEAR_DOWN) return {HUD_ILS, 0};
    int32_t w = in.weapon;
    // The air sight needs the air radar on and the ground radar off; with both on the gun gets the
    // strafing sight.
    if (gun(w)) return {in.air_radar && !in.ground_radar ? HUD_EEGS : HUD_STRF, 0};
    if (w == 25 || w == 26) return {HUD_STRF, 0};
    if (w == 23) return {HUD_SRM, 0};
    if (w == 24) return {HUD_MRM, 0};
    if (w == 27 || w == 28) return {HUD_EO, 0};
    if (w == 41) return {HUD_ARM, 0};
    if (w == 29 || w == 39 || w == 40) return {HUD_CCIP, 0};
    if (w >= 30 && w <= 35) {
        // Loft holds only while a target is designated. Without one the second value asks the
        // caller to switch loft off, so designating later does not bring it back by itself.
        if (in.loft && in.designated) return {HUD_LOFT, 0};
        return {HUD_CCIP, 1};
    }
    if (w >= 36 && w <= 38) return {in.designated ? HUD_EO : HUD_CCIP, 0};
    // Selection 0 and any number not listed above end here.
    return {HUD_NAV, 0};
}

const char* hud_mode_label(int32_t mode, int32_t weapon, int32_t designated, int32_t gun_auto) {
    switch (mode) {
        case HUD_NAV: return "NAV";
        case HUD_ILS: return "ILS";
        case HUD_STRF: return gun(weapon) ? "STRF" : "RCKT";
        // Follows draw_mode, which shows the lay cue once a target is designated, except for
        // weapon 29, which keeps the impact cue.
        case HUD_CCIP: return !designated || weapon == 29 ? "CCIP" : "LAY";
        case HUD_LOFT: return designated ? "LOFT" : "CCIP";
        case HUD_SRM: return "SRM";
        case HUD_MRM: return "MRM";
        case HUD_EO: return "EO";
        case HUD_ARM: return "ARM";
        case HUD_EEGS: return gun_auto ? "EEGS AUTO" : "EEGS MAN";
        case HUD_LCOS: return "LCOS";
        case HUD_SNAP: return "SNAP";
        case HUD_DGFT: return "DGFT";
        default: break;
    }
    // A new mode needs a case here as well as in draw_mode, since hud_draw_mode_label asks for a
    // label on every drawn frame.
    fatal_error("Unknown HUD mode.", "source\\avionics\\hud", __LINE__);
    return "";
}

void hud_select_mode() {
    // Filled by position, so the order must match the fields of hud_mode_inputs.
    hud_mode_inputs in{userdr_get_gear_state(), selected_weapon, radar_air_mode,
                       radar_ground_mode, hud_loft, designated_target.kind != TARGET_NONE};
    hud_mode_choice c = hud_choose_mode(in);
    hud_mode = c.mode;
    // hud_choose_mode only reports that loft should drop; the switch itself is changed here.
    if (c.clear_loft) hud_loft = 0;
}

// ---- Switches -----------------------------------------------------------------------------

void hud_init() {
    hud_mode = HUD_NAV;
    hud_loft = 0;
    hud_gun_auto = 1;
    // Light level 0 picks the day colour even with night vision on.
    if (game_view_params.light_level == 0)
        hud_colour = HUD_COLOUR_DAY;
    else
        hud_colour = night_vision_active ? HUD_COLOUR_NIGHT_VISION : HUD_COLOUR_NIGHT;
    hud_damage = {0, 1, 0};
    hud_flir_damage = {0, 1, 0};
    hud_blink = 0;
    hud_counter = 0;
    counter_step = 1;
    // Starting from now makes the first blink come a full interval after the start.
    blink_time = global_time;
    fpm_x = 0;
    fpm_y = HUD_NOSE_Y;
}

void hud_cycle_colour() {
    switch (hud_colour) {
        case HUD_COLOUR_DAY: hud_colour = HUD_COLOUR_NIGHT; break;
        case HUD_COLOUR_NIGHT: hud_colour = HUD_COLOUR_NIGHT_VISION; break;
        case HUD_COLOUR_NIGHT_VISION: hud_colour = HUD_COLOUR_DAY; break;
        // A colour outside the cycle is kept, though the click still sounds.
        default: break;
    }
    sound_play_click();
}

int32_t hud_get_loft() {
    return hud_loft;
}
void hud_set_loft(int32_t on) {
    // Any non-zero value is stored as 1, so readers can compare or pass it on as a plain flag.
    hud_loft = on ? 1 : 0;
}
int32_t hud_get_gun_auto() {
    return hud_gun_auto;
}
void hud_set_gun_auto(int32_t on) {
    hud_gun_auto = on ? 1 : 0;
}
int32_t hud_get_localiser_cue_flag() {
    return ils_localiser_flag ? 1 : 0;
}
int32_t hud_get_glideslope_cue_flag() {
    return ils_glideslope_flag ? 1 : 0;
}

// ---- Damage -------------------------------------------------------------------------------

namespace {

void decide(hud_damage_state& s) {
    // Remainders 4 to 9 make it dark and 0 to 3 make it flicker: six chances in ten against four.
    s.state = lib_looks_rand() % 10 > 3 ? 1 : 2;
}

// Acts only on state 2; a dark or working display keeps its phase.
void flicker(hud_damage_state& s) {
    if (s.state != 2 || global_time < s.next_toggle) return;
    s.phase ^= 1;
    // The next change comes 400 to 1199 ticks later; the sum is made in 64 bits so that a large
    // global_time cannot overflow it.
    s.next_toggle = static_cast<int64_t>(global_time) + 400 + lib_looks_rand() % 800;
}

}  // namespace

void hud_update_damage() {
    bool hud_failed = failure_flags[3] & FAIL3_HUD;
    bool flir_failed = failure_flags[3] & FAIL3_HUD_FLIR;
    bool electric = failure_flags[0] & FAIL_ELECTRIC;
    int64_t since = static_cast<int64_t>(global_time) - electric_fail_time[0];
    // Same two spells as the comms panel's flicker: the first 2000 ticks after the failure and
    // everything past 120000.
    bool electric_bad = electric && (since < 2000 || since > 120000);
    // A failed HUD is rolled once, while its state is 0, and keeps the result. During a bad
    // electric spell the roll is repeated each frame, so the glass jumps between dark and
    // flickering.
    if ((hud_failed && hud_damage.state == 0) || electric_bad) decide(hud_damage);
    if (flir_failed && hud_flir_damage.state == 0) decide(hud_flir_damage);
    flicker(hud_damage);
    flicker(hud_flir_damage);
    // Comes last so that it overrides the rolls above: between the two bad spells the glass is
    // steadily lit. The toggle time is carried over.
    if (electric && !electric_bad) hud_damage = {0, 1, hud_damage.next_toggle};
}

// ---- Placement ----------------------------------------------------------------------------

void hud_project_direction(const vector3& direction, int32_t* x, int32_t* y) {
    int32_t sx = 0, sy = 0;
    vcockpit_direction_to_screen(direction, &sx, &sy);
    // 111 pixels from the centre make 16 units and 90 make 12.8, so a point 111 pixels to the
    // right gives 16 * 65536 = 1048576. Screen rows grow downwards, hence the minus on y.
    double dx = static_cast<double>(sx) - vcockpit.centre_x;
    double dy = static_cast<double>(sy) - vcockpit.centre_y;
    *x = saturate_int32(dx * 16 / 111 * 65536.0);
    *y = saturate_int32(-dy * 12.8 / 90 * 65536.0);
}

void hud_conformal(binary_angle heading, binary_angle pitch, int32_t* x, int32_t* y) {
    matrix3 m;
    // Roll is left at 0 because only the forward axis, the three values from m[3] on, is used, and
    // roll does not change it. HUD_NOSE_Y then shifts the result up or down the glass.
    matrix_from_angles(heading, pitch, 0, m);
    hud_project_direction({m.m[3], m.m[4], m.m[5]}, x, y);
    *y = add(*y, HUD_NOSE_Y);
}

void hud_rotate_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, binary_angle angle) {
    double a = static_cast<double>(angle) * (M_PI / 2147483648.0);
    // A unit across and a unit up are not the same number of pixels, so x is brought to y's scale
    // for the turn and back afterwards; without it a turned symbol would be skewed. A quarter turn
    // takes a point above the centre to its right.
    double px = (static_cast<double>(*x) - cx) * PIXELS_X / PIXELS_Y;
    double py = static_cast<double>(*y) - cy;
    double c = std::cos(a), s = std::sin(a);
    // Clockwise on the glass, as headings turn.
    double rx = px * c + py * s, ry = -px * s + py * c;
    *x = saturate_int32(rx * PIXELS_Y / PIXELS_X + cx);
    *y = saturate_int32(ry + cy);
}

void hud_update_flight_path() {
    const cockpit_record& c = cockpit_data;
    // Without airspeed there is no direction of motion to show, so the marker goes where the nose
    // points.
    if (c.airspeed > 0) {
        int32_t v[3];
        models_body_to_world(v);
        matrix3 m;
        matrix_from_angles(c.heading, c.pitch, 0, m);
        // As a unit vector: the angles are taken from the top bits of each component.
        vector3 velocity{v[0], v[1], v[2]};
        vector_normalise(velocity);
        binary_angle dh = 0, dp = 0;
        // Yields how far the motion differs from the nose in pitch and heading; added to the
        // aircraft's own angles, this gives the direction to project.
        vector_angle_difference(velocity, &dp, {m.m[3], m.m[4], m.m[5]}, &dh);
        hud_conformal(c.heading + dh, c.pitch + dp, &fpm_x, &fpm_y);
        // Held inside the glass, at 12.8 across and 9.6 up or down, so a steep slip or sink parks
        // the marker near the edge instead of losing it.
        fpm_x = std::clamp(fpm_x, -hud_u(12.8), hud_u(12.8));
        fpm_y = std::clamp(fpm_y, -hud_u(9.6), hud_u(9.6));
    } else {
        hud_conformal(c.heading, c.pitch, &fpm_x, &fpm_y);
    }
}

void hud_get_flight_path_position(int32_t* x, int32_t* y) {
    *x = fpm_x;
    *y = fpm_y;
}

// ---- Window -------------------------------------------------------------------------------

namespace {

// The visible part of a panorama rectangle as the 2D view's window, with its share of the HUD
// range; false when none of it is in the window.
bool set_window(const hud_rect& r) {
    // The view is a 640 by 480 window whose corner lies at hud_x, hud_y in the panorama; only the
    // overlap with r can be drawn.
    int32_t left = vcockpit.hud_x, top = vcockpit.hud_y;
    int32_t x1 = std::max(r.x, left), x2 = std::min(r.x + r.width, left + WINDOW_W);
    int32_t y1 = std::max(r.y, top), y2 = std::min(r.y + r.height, top + WINDOW_H);
    if (x1 >= x2 || y1 >= y2) return false;
    // Maps the visible pixels to their own part of the range. With 100 of the glass's 223 columns
    // off to the left, the window starts 100/223 of the way through, so symbols keep their size
    // and slide with the glass instead of being squeezed.
    auto cut = [](double lo, double hi, int32_t from, int32_t to, int32_t start, int32_t size) {
        double k = (hi - lo) / size;
        return std::pair{saturate_int32(lo + (from - start) * k),
                         saturate_int32(lo + (to - start) * k)};
    };
    auto [wx1, wx2] = cut(-HUD_X_LIMIT, HUD_X_LIMIT, x1, x2, r.x, r.width);
    // Screen rows run down while the range runs up.
    auto [wy2, wy1] = cut(HUD_Y_LIMIT, -HUD_Y_LIMIT, y1, y2, r.y, r.height);
    view2d_set_window(x1 - left, y1 - top, x2 - x1, y2 - y1, wx1, wy1, wx2, wy2);
    // The HUD does its own turning and shifting in place, so the 2D view's must be neutral or both
    // would apply.
    view2d_set_heading(0);
    view2d_set_origin(0, 0);
    return true;
}

// Covers the window set_window has just set, read back from view2d_state, so it may only follow a
// call that returned true.
void tint_window() {
    // The tint goes out with the FLIR: when it is dark, and in the unlit phase of its flicker.
    if (!night_vision_active || hud_flir_damage.state == 1 || !hud_flir_damage.phase) return;
    const int32_t* s = view2d_state;
    poly_vertex v[4] = {};
    // The corners run round the rectangle; taken in another order the outline would cross itself.
    int32_t xs[4] = {s[V2D_WORLD_X1], s[V2D_WORLD_X2], s[V2D_WORLD_X2], s[V2D_WORLD_X1]};
    int32_t ys[4] = {s[V2D_WORLD_Y2], s[V2D_WORLD_Y2], s[V2D_WORLD_Y1], s[V2D_WORLD_Y1]};
    for (int i = 0; i < 4; i++) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        // The polygon is a linked list of vertices ended by null.
        v[i].next = i < 3 ? &v[i + 1] : nullptr;
    }
    view2d_draw_poly_translucent(v, pal3d_glass);
}

}  // namespace

void hud_set_window_cockpit() {
    for (const hud_rect& r : hud_frame_rects)
        if (set_window(r)) tint_window();
    // The glass goes last so that its window is the one left in force for the symbols. When it is
    // out of view hud_visible is 0 and hud_draw skips them.
    hud_visible = set_window(hud_glass) ? 1 : 0;
    if (hud_visible) tint_window();
}

// ---- Drawing helpers ----------------------------------------------------------------------

void hud_set_centre(int32_t x, int32_t y) {
    origin_x = x;
    origin_y = y;
}
void hud_set_heading(binary_angle a) {
    origin_heading = a;
}

// Ends are relative to the current centre and turned by the current heading; both must be set
// beforehand, as they carry over from the previous symbol.
void hud_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    place(x1, y1);
    place(x2, y2);
    view2d_draw_line(x1, y1, x2, y2, hud_colour);
}

void hud_line_dashed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    place(x1, y1);
    place(x2, y2);
    view2d_draw_line_dashed(x1, y1, x2, y2, hud_colour);
}

void hud_circle(int32_t x, int32_t y, int32_t radius) {
    // Only the centre needs placing, as a circle looks the same at any heading.
    place(x, y);
    view2d_draw_circle(x, y, radius, hud_colour);
}

// The anchor x, y follows the symbol's centre and heading, but dx and dy are screen pixels added
// afterwards and the letters themselves stay upright.
void hud_text(int32_t x, int32_t y, int32_t dx, int32_t dy, const char* text) {
    place(x, y);
    view2d_move_to(x, y);
    text_cursor.x += dx;
    text_cursor.y += dy;
    text_cursor.colour = hud_colour;
    font_draw_string(text);
}

void hud_text_pieces(int32_t x, int32_t y, int32_t dx, int32_t dy, const char* const* pieces,
                     int32_t count, int32_t closer) {
    place(x, y);
    view2d_move_to(x, y);
    text_cursor.x += dx;
    text_cursor.y += dy;
    text_cursor.colour = hud_colour;
    for (int32_t i = 0; i < count; i++) {
        // Each piece after the first is pulled back by closer pixels, which tightens the gap
        // around a decimal point.
        if (i) text_cursor.x -= closer;
        font_draw_string(pieces[i]);
    }
}

void hud_show_closure(int32_t knots) {
    char text[24];
    // The plus has to be written out, a minus comes with the number, and zero gets no sign.
    std::snprintf(text, sizeof text, knots > 0 ? "+%dK" : "%dK", knots);
    hud_set_centre(0, 0);
    hud_text(hud_u(8.8), hud_u(-10.4), 0, -4, text);
}

void hud_draw_warning_text(const char* text) {
    // hud_blink changes in hud_draw, so a warning asked for on every frame flashes.
    if (!hud_blink) return;
    hud_set_centre(0, 0);
    draw_text_centred(0, hud_u(-1.12), -4, text);
}

// ---- Texts --------------------------------------------------------------------------------

namespace {
void put(hud_pieces& p, const char* fmt, int32_t v) {
    // A fifth piece is dropped rather than written past the array; a text too long for its slot is
    // cut.
    if (p.count >= 4) return;
    std::snprintf(p.piece[p.count++], sizeof p.piece[0], fmt, v);
}
void put_text(hud_pieces& p, const char* text) {
    if (p.count >= 4) return;
    std::snprintf(p.piece[p.count++], sizeof p.piece[0], "%s", text);
}
}  // namespace

hud_pieces hud_format_g(int32_t g_x100) {
    // Adding 5 hundredths rounds a positive load to the nearest tenth: 347 becomes 352 and reads
    // G3.5.
    int64_t g = static_cast<int64_t>(g_x100) + 5;
    auto whole = static_cast<int32_t>(g / 100);
    auto tenths = static_cast<int32_t>(g % 100 / 10);
    hud_pieces p{};
    // Division truncates towards zero, so between 0 and -1 the whole part is a plain 0 and the
    // minus has to come from the format.
    if (whole == 0 && tenths < 0)
        put(p, "G-%d", 0);
    else
        put(p, "G%d", whole);
    put_text(p, ".");
    put(p, "%d", std::abs(tenths));
    return p;
}

hud_pieces hud_format_mach(int32_t mach_x1000) {
    // Negative input reads as zero, and digits past the second decimal are cut, not rounded: 1239
    // gives 1.23.
    int32_t m = std::max(mach_x1000, 0);
    hud_pieces p{};
    put(p, "%d", m / 1000 % 10);
    put_text(p, ".");
    // The two decimals together: drawn closer still, this font's digits would touch.
    put(p, "%02d", m / 10 % 100);
    return p;
}

hud_pieces hud_format_radar_altitude(int32_t feet) {
    hud_pieces p{};
    if (feet < 1000) {
        put(p, "%3d", feet);
        return p;
    }
    // Three pieces, with the last padded by zeros: 12045 feet gives 12, the comma and 045. Below
    // 1000 there is a single piece, so callers must go by count.
    put(p, "%d", feet / 1000);
    put_text(p, ",");
    put(p, "%03d", feet % 1000);
    return p;
}

void hud_format_time(int32_t ticks, char* out) {
    // Zero or less means there is no time to show.
    if (ticks <= 0) {
        std::strcpy(out, "--:--");
        return;
    }
    // 12000 ticks make a minute: 30500 is 2 minutes with 6500 left over, and 6500 * 60 / 12000 =
    // 32, so 02:32. The buffer must hold 16 bytes.
    std::snprintf(out, 16, "%02d:%02d", ticks / 12000, ticks % 12000 * 60 / 12000);
}

void hud_format_range(int32_t distance, char* out) {
    // A negative distance reads 0.0, and tenths are cut off: 3888640 is two miles and 777728 over,
    // which gives 2.5. The buffer must hold 24 bytes.
    int64_t d = std::max(distance, 0);
    std::snprintf(out, 24, "%d.%d", static_cast<int32_t>(d / NAUTICAL_MILE),
                  static_cast<int32_t>(d % NAUTICAL_MILE * 10 / NAUTICAL_MILE));
}

// ---- Flight symbols -----------------------------------------------------------------------

void hud_draw_boresight() {
    hud_set_centre(0, hud_u(-1.44));
    // The four arms run from 0.32 to 1.28 units, leaving the middle open.
    const int32_t a = hud_u(0.32), b = hud_u(1.28);
    hud_line(a, 0, b, 0);
    hud_line(-a, 0, -b, 0);
    hud_line(0, a, 0, b);
    hud_line(0, -a, 0, -b);
}

void hud_draw_flight_path_marker() {
    // The centre is the stored position, so hud_update_flight_path has to run earlier in the same
    // frame.
    hud_set_centre(fpm_x, fpm_y);
    hud_set_heading(0);
    const int32_t r = hud_u(0.32);
    hud_circle(0, 0, r);
    hud_line(r, 0, hud_u(0.96), 0);
    hud_line(-r, 0, -hud_u(0.96), 0);
    hud_line(0, r, 0, hud_u(0.8));
}

void hud_ladder_rungs(binary_angle pitch, binary_angle out[3]) {
    constexpr uint32_t TEN = 0x071C71C7;  // ten degrees
    // The angle is unsigned, so the division rounds down the circle: 14 degrees gives rungs 0, 10
    // and 20, while -4, held as 356, gives -20, -10 and 0. Sums past either end wrap to the right
    // angle.
    binary_angle base = pitch / TEN * TEN;
    out[0] = base - TEN;
    out[1] = base;
    out[2] = base + TEN;
}

int32_t hud_rung_number(binary_angle rung) {
    // TEN is a fraction under ten degrees, so the 20 degree rung truncates to 19: tens 1,
    // remainder 9, corrected to 2. The same happens below the horizon with -9.
    auto d = static_cast<int32_t>(degrees_of(rung));
    int32_t n = d / 10, r = d % 10;
    if (r == 9) n++;
    if (r == -9) n--;
    // Past the vertical the numbers count back down: a rung at 100 degrees gives 10 and becomes 8,
    // labelled 80.
    if (n > 9) n = 18 - n;
    if (n < -9) n = -18 - n;
    return n;
}

namespace {

void draw_rung(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d0", std::abs(n));
    const int32_t inner = hud_u(1.6), end = hud_u(4.4);
    // The horizon is longer than the other rungs and has neither end ticks nor a number.
    if (n == 0) {
        hud_line(inner, 0, hud_u(6.24), 0);
        hud_line(-inner, 0, -hud_u(6.24), 0);
        return;
    }
    if (n > 0) {
        hud_line(inner, 0, end, 0);
        hud_line(-inner, 0, -end, 0);
        // The rungs straight up and straight down stay bare.
        if (n == 9) return;
        // End ticks point to the horizon: down on climb rungs, up on the dive rungs further on.
        hud_line(end, 0, end, -hud_u(0.48));
        hud_line(-end, 0, -end, -hud_u(0.48));
        draw_text_centred(hud_u(5.44), -hud_u(0.24), -4, text);
        draw_text_centred(-hud_u(5.44), -hud_u(0.24), -4, text);
        return;
    }
    // Dive rungs are four dashes of 0.4 units a side with gaps as wide, ending at 4.4 like the
    // solid ones.
    for (double a : {1.6, 2.4, 3.2, 4.0}) {
        hud_line(hud_u(a), 0, hud_u(a + 0.4), 0);
        hud_line(-hud_u(a), 0, -hud_u(a + 0.4), 0);
    }
    if (n == -9) return;
    hud_line(end, 0, end, hud_u(0.48));
    hud_line(-end, 0, -end, hud_u(0.48));
    draw_text_centred(hud_u(5.44), hud_u(0.24), -4, text);
    draw_text_centred(-hud_u(5.44), hud_u(0.24), -4, text);
}

}  // namespace

binary_angle hud_bank_heading() {
    // The horizon turns against the aircraft's roll; unsigned negation wraps, so every roll has
    // its opposite.
    return 0u - cockpit_data.roll;
}

void hud_draw_pitch_ladder() {
    const cockpit_record& c = cockpit_data;
    binary_angle rungs[3];
    hud_ladder_rungs(c.pitch, rungs);
    // The projection through the cockpit eye already holds the bank, so the rung's centre is
    // where its direction shows; the rung itself turns with the horizon.
    for (binary_angle rung : rungs) {
        int32_t x = 0, y = 0;
        hud_conformal(c.heading, rung, &x, &y);
        // A rung far outside the glass is skipped, before large coordinates reach the drawing. The
        // 64-bit values keep abs defined for the lowest 32-bit number.
        if (std::abs(int64_t(x)) > 4 * int64_t(HUD_X_LIMIT) ||
            std::abs(int64_t(y)) > 4 * int64_t(HUD_Y_LIMIT))
            continue;
        hud_set_centre(x, y);
        hud_set_heading(hud_bank_heading());
        draw_rung(hud_rung_number(rung));
    }
    // The rung's turn must not leak into the symbols drawn next, several of which set only their
    // centre.
    hud_set_heading(0);
}

void hud_heading_ticks(binary_angle heading, hud_heading_tick out[6]) {
    // In hundredths of a degree, so that the binary angle nearest a whole degree reads as it.
    int64_t centi = std::llround(static_cast<double>(heading) * (36000.0 / 4294967296.0)) % 36000;
    auto whole = static_cast<int32_t>(centi / 100);
    // Six marks start ten degrees below the last multiple of five. For 123.5 the base is 120 and
    // the rest 3.5, so the marks are 110 to 135, with 120 at -1.68 and 125 at 0.72.
    int32_t base = whole - whole % 5;
    double rest = (centi - base * 100) / 100.0;
    for (int i = 0; i < 6; i++) {
        // Brings marks on either side of north into 0 to 359: a base of 0 makes the first one 350.
        out[i].degrees = ((base - 10 + 5 * i) % 360 + 360) % 360;
        out[i].x = saturate_int32((-4.8 - rest * 2.4 / 5 + 2.4 * i) * 65536.0);
    }
}

namespace {
// The caret uses this too, so the scale and its pointer move together when the mode changes.
int32_t scale_origin_y() {
    if (hud_mode == HUD_NAV || hud_mode == HUD_SRM) return hud_u(-4);
    if (hud_mode == HUD_MRM) return hud_u(-8);
    return hud_u(6.08);
}
bool scale_hangs() {
    return hud_mode == HUD_NAV || hud_mode == HUD_SRM;
}
}  // namespace

void hud_draw_heading_scale() {
    hud_set_centre(0, scale_origin_y());
    bool below = scale_hangs();
    // One set of lengths serves both forms: the sign flips the marks below the line or above it.
    int32_t sign = below ? -1 : 1;
    if (below)
        hud_line(0, 0, 0, hud_u(0.16));
    else
        hud_line(0, -hud_u(0.16), 0, hud_u(0.64));
    hud_heading_tick ticks[6];
    hud_heading_ticks(cockpit_data.heading, ticks);
    for (const hud_heading_tick& t : ticks) {
        bool ten = t.degrees % 10 == 0;
        int32_t end = sign * (ten ? hud_u(1.92) : hud_u(1.6));
        hud_line(t.x, sign * hud_u(1.28), t.x, end);
        if (!ten) continue;
        char text[16];
        // Tens of degrees in two digits, so 90 reads 09 and north reads 00.
        std::snprintf(text, sizeof text, "%02d", t.degrees / 10 % 100);
        hud_text(t.x, end, -5, below ? 5 : -10, text);
    }
}

void hud_draw_waypoint_caret() {
    hud_set_centre(0, scale_origin_y());
    // The unsigned difference wraps and is then read as signed, which gives the shorter way round:
    // bearing 10 with heading 350 is 20 to the right.
    double d = degrees_of(cockpit_data.waypoint_bearing - cockpit_data.heading);
    // 0.48 units a degree is the heading scale's own spacing, 2.4 for five degrees, so the caret
    // lines up with its marks. Past 15 degrees it waits at the end, 7.2 units out.
    int32_t x = std::clamp(saturate_int32(d * 0.48 * 65536.0), -hud_u(7.2), hud_u(7.2));
    const int32_t w = hud_u(0.4);
    // The tip points towards the marks, down or up with the scale.
    if (scale_hangs()) {
        hud_line(x - w, hud_u(0.16), x, -hud_u(0.64));
        hud_line(x + w, hud_u(0.16), x, -hud_u(0.64));
    } else {
        hud_line(x - w, -hud_u(0.16), x, hud_u(0.64));
        hud_line(x + w, -hud_u(0.16), x, hud_u(0.64));
    }
}

namespace {
bool boxed_mode() {
    return hud_mode == HUD_EEGS || hud_mode == HUD_SNAP;
}
// Corners are in HUD units and go through hud_line, so the centre must be 0, 0 for them to be
// places on the glass.
void box(double x1, double y1, double x2, double y2) {
    hud_line(hud_u(x1), hud_u(y1), hud_u(x2), hud_u(y1));
    hud_line(hud_u(x2), hud_u(y1), hud_u(x2), hud_u(y2));
    hud_line(hud_u(x2), hud_u(y2), hud_u(x1), hud_u(y2));
    hud_line(hud_u(x1), hud_u(y2), hud_u(x1), hud_u(y1));
}
}  // namespace

void hud_draw_speed() {
    int32_t speed = std::max(cockpit_data.airspeed, 0);
    char text[16];
    hud_set_centre(0, 0);
    if (boxed_mode()) {
        box(-16, 0.64, -10.24, 2.24);
        std::snprintf(text, sizeof text, "%d", speed);
        draw_text_centred(hud_u(-13.12), hud_u(1.92), 0, text);
        return;
    }
    hud_set_centre(hud_u(-11.2), hud_u(1.6));
    hud_line(hud_u(0.32), 0, hud_u(1.12), 0);
    // Starts on a multiple of ten at or just under the bottom of the scale: at 347 the first mark
    // is 240 and, with 0.064 units a knot, the last one drawn before 6.4 is 440. Marks below zero
    // are left out.
    int32_t v = speed - 100 - speed % 10;
    while (v < 0) v += 10;
    for (;; v += 10) {
        double y = (v - speed) * 0.064;
        if (y >= 6.4) break;
        int32_t yu = saturate_int32(y * 65536.0);
        if (v % 50 == 0) {
            hud_line(0, yu, -hud_u(0.8), yu);
            // Every fifth mark is long and numbered in tens, so 350 reads 35.
            std::snprintf(text, sizeof text, "%d", std::min(v / 10, 10000));
            draw_text_right(-hud_u(0.8), yu, -6, -4, text);
        } else {
            hud_line(0, yu, -hud_u(0.4), yu);
        }
    }
}

void hud_draw_altitude() {
    int32_t feet = std::max(cockpit_data.altitude / FEET, 0);
    char text[16];
    hud_set_centre(0, 0);
    if (boxed_mode()) {
        box(9.6, 0.8, 16, 2.4);
        // The box shows height above the ground, whereas the scale below uses altitude.
        std::snprintf(text, sizeof text, "%d", cockpit_data.height_above_ground / FEET);
        draw_text_centred(hud_u(12.8), hud_u(2.08), 0, text);
        return;
    }
    hud_set_centre(hud_u(11.2), hud_u(1.6));
    hud_line(-hud_u(0.32), 0, -hud_u(1.12), 0);
    bool ils = hud_mode == HUD_ILS;
    // In the landing mode the marks stand for 20 feet instead of 100. Both spacings are 0.64 units
    // a mark, so the scale looks the same but reads five times finer.
    int32_t step = ils ? 20 : 100, long_every = ils ? 100 : 500;
    int32_t v = feet - 10 * step;
    // Rounds to a whole step, so the marks sit at fixed altitudes and slide past the index as the
    // aircraft climbs.
    v -= v % step;
    while (v < 0) v += step;
    for (;; v += step) {
        double y = (v - feet) * 0.64 / step;
        if (y >= 6.4) break;
        int32_t yu = saturate_int32(y * 65536.0);
        if (v % long_every != 0) {
            hud_line(0, yu, hud_u(0.4), yu);
            continue;
        }
        hud_line(0, yu, hud_u(0.8), yu);
        // A long mark reads as thousands, a point and the hundreds: 12500 is 12 and .5. Under 1000
        // feet the thousands are left out and only .5 shows.
        if (v >= 1000) {
            std::snprintf(text, sizeof text, "%d", ils ? v / 1000 : v / 1000 % 100);
            draw_text_right(0, yu, 20, -4, text);
        }
        char hundreds[4];
        std::snprintf(hundreds, sizeof hundreds, "%d", v / 100 % 10);
        // The point starts 18 pixels along, 2 short of where the thousands end, so the two parts
        // read as one number.
        const char* pieces[2] = {".", hundreds};
        hud_text_pieces(0, yu, 18, -4, pieces, 2, 2);
    }
}

void hud_draw_radar_altitude() {
    hud_set_centre(0, 0);
    box(10.08, 8.8, 15.52, 10.72);
    hud_pieces p = hud_format_radar_altitude(cockpit_data.height_above_ground / FEET);
    char text[32] = {};
    // Joined into one string, because right alignment needs the width of the whole number.
    for (int32_t i = 0; i < p.count; i++) std::strcat(text, p.piece[i]);
    draw_text_right(hud_u(15.52), hud_u(9.6), -7, -4, text);
    hud_text(hud_u(10.08), hud_u(9.6), -6 - font_string_width("R"), -4, "R");
}

void hud_draw_g() {
    hud_pieces p = hud_format_g(cockpit_data.g_force_x100);
    const char* pieces[3] = {p.piece[0], p.piece[1], p.piece[2]};
    hud_set_centre(0, 0);
    hud_text_pieces(hud_u(-13.6), hud_u(9.6), 0, -4, pieces, 3, 2);
}

void hud_draw_mach() {
    hud_pieces p = hud_format_mach(cockpit_data.mach_x1000);
    const char* pieces[3] = {p.piece[0], p.piece[1], p.piece[2]};
    hud_set_centre(0, 0);
    hud_text_pieces(hud_u(-12), hud_u(-10.4), 0, -4, pieces, 3, 2);
}

namespace {
void draw_range(int32_t distance, char letter) {
    char text[32];
    hud_format_range(distance, text);
    if (letter) {
        size_t n = std::strlen(text);
        // Appends within what is left of the buffer; a letter of 0 means the range stands alone.
        std::snprintf(text + n, sizeof text - n, " %c", letter);
    }
    hud_set_centre(0, 0);
    hud_text(hud_u(8.8), hud_u(-12), 0, -4, text);
}
void draw_time(int32_t ticks) {
    char text[16];
    // Zero or negative time reaches the glass as dashes.
    hud_format_time(ticks, text);
    hud_set_centre(0, 0);
    hud_text(hud_u(8.8), hud_u(-10.4), 0, -4, text);
}
}  // namespace

void hud_draw_waypoint_range() {
    // With no letter a blank takes its place, since 0 would end the text.
    auto letter = static_cast<char>(avionics_steering.letter ? avionics_steering.letter : ' ');
    draw_range(cockpit_data.waypoint_distance, letter);
}
void hud_draw_ils_range() {
    draw_range(cockpit_data.ils_range, 0);
}
void hud_draw_waypoint_time() {
    draw_time(avionics_steering.time_to_go);
}
void hud_draw_ils_time() {
    draw_time(cockpit_data.ils_time_to_go);
}

void hud_draw_weapon_status() {
    char text[48];
    int32_t w = selected_weapon;
    // The navigation display reads as unarmed even with a weapon number still selected.
    if (hud_mode == HUD_NAV || w <= 0)
        std::snprintf(text, sizeof text, "Unarmed");
    else
        std::snprintf(text, sizeof text, "%d %s", wpn_get_selected_count(),
                      w < WEAPON_NAMES && weapon_names[w] ? weapon_names[w] : "");
    hud_set_centre(0, 0);
    hud_text(hud_u(-12), hud_u(-8.8), 0, -4, text);
}

void hud_check_altitude_warning() {
    const cockpit_record& c = cockpit_data;
    if (c.climb_rate >= 0) return;
    // Having no waypoint counts as height 0 and so selects the lower limit of 100 feet.
    int32_t waypoint = 0;
    if (user_drone && user_drone->current_waypoint) waypoint = user_drone->current_waypoint->height;
    int32_t h = c.height_above_ground;
    // The limit is 200 feet, or 100 when the waypoint itself is at 200 or lower: bound for one at
    // 150, the warning waits until 100. Only a descent gets this far.
    if ((h <= 200 * FEET && waypoint > 200 * FEET) || (h <= 100 * FEET && waypoint <= 200 * FEET))
        hud_draw_warning_text("ALTITUDE WARNING");
}

void hud_draw_mode_label() {
    const char* label = hud_mode_label(hud_mode, selected_weapon,
                                       designated_target.kind != TARGET_NONE, hud_gun_auto);
    hud_set_centre(0, 0);
    // Drawn in two pieces set 2 pixels closer; the label fetched above is not used for this mode.
    if (hud_mode == HUD_EEGS) {
        const char* pieces[2] = {"EEGS ", hud_gun_auto ? "AUTO" : "MAN"};
        hud_text_pieces(hud_u(-12), hud_u(-12), 0, -4, pieces, 2, 2);
        return;
    }
    hud_text(hud_u(-12), hud_u(-12), 0, -4, label);
}

// ---- The frame ----------------------------------------------------------------------------

namespace {

// Symbols share one centre and heading, so each sets what it needs and the order within a case
// decides what is drawn over what.
void draw_mode() {
    bool designated = designated_target.kind != TARGET_NONE;
    switch (hud_mode) {
        case HUD_NAV:
            hud_draw_waypoint_range();
            hud_draw_radar_altitude();
            hud_draw_pitch_ladder();
            hud_draw_heading_scale();
            hud_draw_boresight();
            hud_draw_waypoint_caret();
            hud_check_altitude_warning();
            hud_draw_waypoint_time();
            hud_draw_flight_path_marker();
            break;
        case HUD_ILS:
            hud_draw_ils_range();
            hud_draw_radar_altitude();
            hud_draw_ils_time();
            hud_draw_waypoint_caret();
            hud_draw_boresight();
            hud_draw_pitch_ladder();
            hud_draw_heading_scale();
            hud_draw_flight_path_marker();
            hud_draw_aoa_bracket();
            hud_draw_climb_scale();
            hud_draw_localiser_bar();
            hud_draw_glideslope_bar();
            hud_draw_ils_steering();
            break;
        case HUD_STRF:
        case HUD_CCIP:
        case HUD_LOFT:
            hud_draw_waypoint_range();
            hud_draw_radar_altitude();
            hud_draw_waypoint_caret();
            hud_draw_boresight();
            hud_draw_pitch_ladder();
            hud_draw_heading_scale();
            hud_draw_weapon_status();
            if (hud_mode == HUD_STRF) {
                hud_draw_target_box();
                hud_draw_gun_pipper();
                // Only the rockets get the range scale and time here, and only with a target; the
                // gun has just its pipper.
                if (!gun(selected_weapon) && designated) {
                    hud_draw_range_scale();
                    hud_draw_time_to_impact();
                }
            } else if (hud_mode == HUD_CCIP) {
                // The same test that makes the label LAY, so cue and label change together; keep
                // the two in step.
                if (designated && selected_weapon != 29) {
                    hud_draw_target_box();
                    hud_draw_bomb_lay();
                    hud_draw_target_range();
                } else {
                    hud_draw_bomb_ccip();
                }
            } else {
                hud_draw_flight_path_marker();
                hud_draw_target_box();
                hud_draw_bomb_lay();
                if (designated) hud_draw_target_range();
            }
            break;
        case HUD_SRM:
        case HUD_MRM:
            hud_draw_waypoint_range();
            hud_draw_radar_altitude();
            hud_draw_boresight();
            hud_draw_heading_scale();
            hud_draw_target_locator();
            hud_draw_missile_reticle();
            hud_draw_weapon_status();
            if (selected_weapon > 0) hud_draw_seeker_cross();
            if (designated) {
                hud_draw_range_scale();
                hud_draw_time_to_impact();
            }
            break;
        case HUD_EO:
        case HUD_ARM:
            hud_draw_waypoint_range();
            hud_draw_radar_altitude();
            hud_draw_waypoint_caret();
            hud_draw_boresight();
            // The two modes share their symbols except for the ladder and the cue at the end.
            if (hud_mode == HUD_EO) hud_draw_pitch_ladder();
            hud_draw_heading_scale();
            hud_draw_weapon_status();
            hud_draw_waypoint_time();
            hud_draw_flight_path_marker();
            hud_draw_target_locator();
            if (hud_mode == HUD_EO)
                hud_draw_eo_cue();
            else
                hud_draw_arm_cue();
            hud_draw_range_scale();
            hud_draw_time_to_impact();
            hud_draw_target_range();
            break;
        case HUD_EEGS:
            hud_draw_waypoint_range();
            hud_draw_boresight();
            hud_draw_weapon_status();
            hud_draw_gun_circle();
            hud_draw_lead_sight();
            break;
        case HUD_LCOS:
            hud_draw_waypoint_range();
            hud_draw_waypoint_caret();
            hud_draw_boresight();
            hud_draw_pitch_ladder();
            hud_draw_flight_path_marker();
            hud_draw_weapon_status();
            break;
        case HUD_SNAP:
            hud_draw_waypoint_range();
            hud_draw_boresight();
            hud_draw_pitch_ladder();
            hud_draw_flight_path_marker();
            hud_draw_weapon_status();
            break;
        case HUD_DGFT:
            hud_draw_waypoint_range();
            hud_draw_heading_scale();
            hud_draw_weapon_status();
            break;
        default: break;
    }
}

}  // namespace

void hud_draw() {
    // Runs even when the glass is out of view, so flicker and failures keep their time while the
    // pilot looks elsewhere.
    hud_update_damage();
    // The counter swings back and forth, one step a frame: at 601 it turns down, at -1 it turns up
    // again.
    if (hud_counter > 600) counter_step = -1;
    if (hud_counter < 0) counter_step = 1;
    // The mode is settled before anything is drawn, so label, scales and cues of one frame agree.
    hud_select_mode();
    hud_update_flight_path();
    // The blink changes after more than 100 ticks, measured by time and so independent of the
    // frame rate.
    if (global_time - blink_time > 100) {
        hud_blink ^= 1;
        blink_time = global_time;
    }
    hud_counter += counter_step;
    // Must come before the drawing: it sets the window the symbols use and decides hud_visible.
    hud_set_window_cockpit();
    hud_set_centre(0, 0);
    hud_set_heading(0);
    font_select(&font_5x9);
    text_cursor.colour = hud_colour;
    // A dark glass, or the unlit phase of a flickering one, shows no symbols at all.
    if (hud_visible && hud_damage.state != 1 && hud_damage.phase) {
        hud_draw_mach();
        hud_draw_g();
        hud_draw_mode_label();
        hud_draw_speed();
        hud_draw_altitude();
        draw_mode();
    }
    // Leaves no turn or clip behind for whatever is drawn after the HUD.
    hud_set_heading(0);
    screen_reset_clip();
}

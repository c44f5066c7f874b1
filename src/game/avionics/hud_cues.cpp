// The HUD's cues: where the designated target is, the missile reticles and range scale, the gun
// and bomb pippers from the release computer, the gun's ranging circle and lead, the seeker cues
// and the landing cues.
#include "game/avionics/hud_cues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/hud.h"
#include "game/core/state.h"
#include "game/models/convert.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/ccwr.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/view2d.h"

namespace {

constexpr const char* SOURCE = "source\\avionics\\hudtarg";
// 6076 feet in the 1/256 ft units used for positions: 6076 * 256 = 1555456.
constexpr int32_t NAUTICAL_MILE = 0x17BC00;
// A full turn is 2^32 in binary angles, so one degree is 2^32 / 360, rounded to 11930465. Casting
// an angle to int32_t before dividing by this gives signed degrees, from -180 up to just under
// 180.
constexpr binary_angle ONE_DEGREE = 0xB60B61;

bool designated() {
    return designated_target.kind != TARGET_NONE;
}

bool ground_target() {
    return designated() && target_get_domain(&designated_target) == DOMAIN_SURFACE;
}

// An out-of-range weapon number falls back to entry 0, so the reference is valid even with nothing
// selected. Callers that must not use entry 0's figures test selected_weapon > 0 themselves.
const weapon_info& selected_info() {
    int32_t t = selected_weapon;
    return weapon_table[t >= 0 && t < WEAPON_TYPES ? t : 0];
}

vector3 aircraft() {
    const viewpoint* vp = flight_model.vp;
    return vp ? vector3{vp->x, vp->y, vp->z} : vector3{};
}

// A mobile target is asked for its position on each call; other kinds use the coordinates held in
// the handle. Callers check designated() first, because this gives a point even when the kind is
// TARGET_NONE.
vector3 target_point() {
    const target_handle& t = designated_target;
    vector3 p{t.x, t.y, t.z};
    if (t.kind == TARGET_MOBILE) target_get_position(&t, &p.x, &p.y, &p.z);
    return p;
}

// A world point's direction from the aircraft on the glass, the nose shift included.
void project_point(const vector3& p, int32_t* x, int32_t* y) {
    vector3 a = aircraft();
    // The subtraction is done in double and then saturated, since the difference of two far-apart
    // int32 coordinates can overflow.
    vector3 d{saturate_int32(double(p.x) - a.x), saturate_int32(double(p.y) - a.y),
              saturate_int32(double(p.z) - a.z)};
    vector_normalise(d);
    hud_project_direction(d, x, y);
    *y = saturate_int32(double(*y) + HUD_NOSE_Y);
}

// The result is in 1/256 ft, like the coordinates. Squares of such differences would overflow
// integers, hence double throughout.
double distance_to(const vector3& p) {
    vector3 a = aircraft();
    double dx = double(p.x) - a.x, dy = double(p.y) - a.y, dz = double(p.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The designated target on the glass (nose shift included), clipped when clip is set.
void target_on_glass(int32_t* x, int32_t* y, bool clip) {
    hud_target_position(x, y);
    *y = saturate_int32(double(*y) + HUD_NOSE_Y);
    if (clip) hud_clip_to_edge(x, y);
}

void square(int32_t x, int32_t y, double half) {
    int32_t h = hud_u(half);
    hud_line(x - h, y - h, x + h, y - h);
    hud_line(x + h, y - h, x + h, y + h);
    hud_line(x + h, y + h, x - h, y + h);
    hud_line(x - h, y + h, x - h, y - h);
}

void cross(int32_t x, int32_t y, double half) {
    int32_t h = hud_u(half);
    hud_line(x - h, y - h, x + h, y + h);
    hud_line(x - h, y + h, x + h, y - h);
}

void dot(int32_t x, int32_t y) {
    int32_t sx = x, sy = y;
    hud_circle(sx, sy, hud_u(0.08));
}

// A point at a radius and a clockwise angle from straight up about (cx, cy).
void polar(int32_t cx, int32_t cy, double radius, double degrees, int32_t* x, int32_t* y) {
    // Sine drives x and cosine drives y, so 0 degrees is up and 90 is right. The radius is in
    // plain HUD units while cx and cy are 16.16: radius 0.64 at 90 degrees about (0, 0) gives x =
    // 0.64 * 65536 and y = 0.
    double a = degrees * M_PI / 180;
    *x = saturate_int32(cx + radius * std::sin(a) * 65536.0);
    *y = saturate_int32(cy + radius * std::cos(a) * 65536.0);
}

// The corners are relative to the nose. The polygon goes straight to view2d instead of through
// hud_line, so the nose shift is added here by hand, after the turn about (cx, cy).
void filled_triangle(const int32_t* xs, const int32_t* ys, binary_angle turn, int32_t cx,
                     int32_t cy) {
    poly_vertex v[3] = {};
    for (int i = 0; i < 3; i++) {
        int32_t x = xs[i], y = ys[i];
        hud_rotate_point(&x, &y, cx, cy, turn);
        // The symbol origin is (0, -2.08) for every reticle.
        v[i].x = x;
        v[i].y = saturate_int32(double(y) + HUD_NOSE_Y);
        v[i].next = i < 2 ? &v[i + 1] : nullptr;
    }
    // The multiplication repeats the palette index in all four bytes: 208 (0xD0) becomes
    // 0xD0D0D0D0.
    view2d_draw_poly_flat(v, hud_colour * 0x01010101u);
}

// Fractions are dropped, so 125.7 shows as 02:05 and anything under one second shows dashes.
// Callers pass 0 to mean that there is no time to show. Minutes wrap at 100.
void draw_seconds(int32_t x, int32_t y, double seconds) {
    char text[16];
    auto s = static_cast<int32_t>(seconds);
    if (s > 0)
        std::snprintf(text, sizeof text, "%02d:%02d", s / 60 % 100, s % 60);
    else
        std::snprintf(text, sizeof text, "--:--");
    hud_set_centre(0, 0);
    hud_text(x, y, 0, -4, text);
}

bool retarded(int32_t w) {
    return w == 39 || w == 40;
}

// The scale, its label and the time to impact all take their x from here, so they move together
// when MRM mode brings them nearer the middle.
int32_t scale_origin_x() {
    if (hud_mode == HUD_MRM) return hud_u(5.6);
    return hud_u(8);
}

}  // namespace

// ---- Placement ----------------------------------------------------------------------------

void hud_target_position(int32_t* x, int32_t* y) {
    // The nose shift is left out here; target_on_glass adds it. Code that draws this position
    // directly must add HUD_NOSE_Y itself.
    vector3 p = target_point();
    vector3 a = aircraft();
    vector3 d{saturate_int32(double(p.x) - a.x), saturate_int32(double(p.y) - a.y),
              saturate_int32(double(p.z) - a.z)};
    vector_normalise(d);
    hud_project_direction(d, x, y);
}

bool hud_outside(int32_t x, int32_t y) {
    // Widened to 64 bits because saturated coordinates can be INT32_MIN, whose absolute value does
    // not fit an int32. A point exactly on the limit counts as inside, so a clipped point passes
    // this test.
    return std::abs(int64_t(x)) > HUD_X_LIMIT || std::abs(int64_t(y)) > HUD_Y_LIMIT;
}

// Pulls an outside point back along the straight line to the nose, so the cue on the edge still
// shows the true direction. t is the largest share of that line that stays on the glass: (32,
// -2.08) has dx = 32, so t = 16 / 32 = 0.5 and the point lands on (16, -2.08). Points already
// inside are left alone.
void hud_clip_to_edge(int32_t* x, int32_t* y) {
    if (!hud_outside(*x, *y)) return;
    double dx = *x, dy = double(*y) - HUD_NOSE_Y;
    double t = 1.0;
    if (dx != 0) t = std::min(t, HUD_X_LIMIT / std::fabs(dx));
    // The nose sits below the middle of the glass, so there are 14.88 units of room above it and
    // 10.72 below. In the downward case both numerator and dy are negative, which keeps t
    // positive.
    if (dy > 0) t = std::min(t, (HUD_Y_LIMIT - double(HUD_NOSE_Y)) / dy);
    if (dy < 0) t = std::min(t, (-HUD_Y_LIMIT - double(HUD_NOSE_Y)) / dy);
    *x = std::clamp(saturate_int32(dx * t), -HUD_X_LIMIT, HUD_X_LIMIT);
    *y = std::clamp(saturate_int32(HUD_NOSE_Y + dy * t), -HUD_Y_LIMIT, HUD_Y_LIMIT);
}

// ---- Ranges -------------------------------------------------------------------------------

hud_ranges hud_weapon_ranges() {
    const weapon_info& w = selected_info();
    // 432 turns knots into 1/256 ft per second: 1555456 / 3600 is about 432. The near range r1 is
    // therefore the weapon's minimum plus one second of the aircraft's own flight, which adds 675
    // ft at 400 knots.
    double s = double(cockpit_data.airspeed) * 432;
    double flight_seconds = w.burn_time / 200.0;
    hud_ranges r{};
    r.r1 = saturate_int32((w.min_range + s) / 256);
    r.r2_exact = (w.max_range + std::trunc(s / 256) * flight_seconds) / 256;
    r.r2 = saturate_int32(r.r2_exact);
    // Zero stands for no target, which a plain comparison could take for a very close one. Code
    // testing the range must also check designated().
    r.target = designated() ? saturate_int32(distance_to(target_point()) / 256) : 0;
    return r;
}

// Maps the target range to degrees round the SRM ring: 0 at r1 and 90 at 0.67 of r2. With r1 =
// 1000 and r2 = 10000 the far end is 6700, so a target at 3850 gives 2850 / 5700 * 90 = 45. Nearer
// than r1 stays at 0; farther than the far end runs on past 90, up to 359.
int32_t hud_srm_arc(const hud_ranges& r) {
    double far = 0.67 * r.r2_exact;
    // Without a span between the two ranges there is no arc to draw.
    if (!(far > r.r1)) return 0;
    double a = (r.target - r.r1) / (far - r.r1) * 90;
    return std::clamp(saturate_int32(a), 0, 359);
}

// Picks the smallest scale that holds both the target and r2. The target must be strictly inside:
// at exactly 60760 ft it moves on from the 10 mile scale to 20. The 80 mile scale takes whatever
// is left, however far. Without a target feet is 0, which callers must test before dividing by it.
hud_range_scale hud_choose_range_scale(const hud_ranges& r, bool has_target) {
    if (!has_target) return {0, 0};
    for (int32_t nm : {10, 20, 40}) {
        int32_t feet = nm * 6076;
        if (r.target < feet && r.r2 <= feet) return {feet, nm};
    }
    return {80 * 6076, 80};
}

int32_t hud_time_to_impact() {
    if (selected_weapon <= 0) return 0;
    const weapon_round* last = weapons_last_round;
    // Once a round of the selected type has been fired, the figure is taken from
    // wpn_time_to_target. Before that it is an estimate for a launch now: the distance flown at
    // the weapon's top speed.
    if (last && last->type == selected_weapon && designated()) return wpn_time_to_target();
    if (!designated()) return 0;
    int32_t speed = selected_info().max_speed;
    if (speed <= 0) return 0;
    return saturate_int32(distance_to(target_point()) / speed);
}

// Projects the target's velocity minus the aircraft's onto the line of sight, then flips the sign.
// Flying at 400 knots straight behind a target that leaves at 300 gives along = -100 * 432, so the
// result is 100. The target's direction is a unit vector scaled to 2^31.
int32_t hud_closure_knots() {
    if (!designated()) return 0;
    vector3 p = target_point(), a = aircraft();
    double l[3] = {double(p.x) - a.x, double(p.y) - a.y, double(p.z) - a.z};
    double len = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    // A target at the aircraft's own position has no line of sight, and the division by len below
    // would fail.
    if (len <= 0) return 0;
    int32_t dir[3] = {0, 0, 0}, own[3];
    target_get_direction(&designated_target, dir);
    double speed = target_get_speed(&designated_target);
    models_body_to_world(own);
    double along = 0;
    for (int i = 0; i < 3; i++) along += (dir[i] / 2147483648.0 * speed - own[i]) * l[i] / len;
    // Positive while the range shrinks.
    return saturate_int32(-along / 432);
}

// ---- Target cues --------------------------------------------------------------------------

void hud_draw_target_box() {
    if (!designated()) return;
    int32_t x, y;
    target_on_glass(&x, &y, true);
    hud_set_centre(0, 0);
    square(x, y, 1.2);
}

void hud_draw_target_locator() {
    if (!designated()) return;
    int32_t x, y;
    target_on_glass(&x, &y, false);
    hud_set_centre(0, 0);
    if (!hud_outside(x, y)) {
        square(x, y, 1.2);
        return;
    }
    hud_clip_to_edge(&x, &y);
    // The line starts 1.28 units from (0, -1.44), in the direction of the cue, and runs out to the
    // clipped point. An off-glass target thus differs from one in view by this line, a larger box
    // and the cross through it.
    double dx = x, dy = double(y) - hud_u(-1.44), len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
        double k = hud_u(1.28) / len;
        hud_line(saturate_int32(dx * k), saturate_int32(hud_u(-1.44) + dy * k), x, y);
    }
    square(x, y, 1.8);
    cross(x, y, 1.8);
}

void hud_draw_seeker_cross() {
    // Without a target the cross rests on the nose. With one it follows the target, held at the
    // edge of the glass, and LOCK is shown.
    int32_t x = 0, y = HUD_NOSE_Y;
    hud_set_centre(0, 0);
    if (designated()) {
        target_on_glass(&x, &y, true);
        hud_text(hud_u(-13.6), hud_u(11.2), 0, -4, "LOCK");
    }
    const int32_t d = hud_u(1.6);
    hud_line(x, y, x + d, y + d);
    hud_line(x, y, x - d, y + d);
    hud_line(x, y, x + d, y - d);
    hud_line(x, y, x - d, y - d);
}

void hud_draw_missile_reticle() {
    bool srm = hud_mode == HUD_SRM;
    if (hud_mode != HUD_SRM && hud_mode != HUD_MRM) {
        fatal_error("None-missile hud mode attempting to use missile reticle", SOURCE, __LINE__);
        return;
    }
    // From here on the y values are relative to the nose. The SRM ring is centred 4.32 above it
    // with radius 3.2, so its top is at 7.52 and its bottom at 1.12, where the outer ticks begin.
    hud_set_centre(0, HUD_NOSE_Y);
    int32_t cy = srm ? hud_u(4.32) : hud_u(-0.48);
    if (srm) {
        hud_circle(0, cy, hud_u(3.2));
        hud_line(hud_u(3.2), cy, hud_u(3.68), cy);
        hud_line(-hud_u(3.2), cy, -hud_u(3.68), cy);
        hud_line(0, hud_u(7.52), 0, hud_u(8.0));
        hud_line(0, hud_u(0.64), 0, hud_u(1.12));
        if (selected_weapon > 0) {
            int32_t arc = hud_srm_arc(hud_weapon_ranges());
            if (arc > 0) {
                hud_line(0, hud_u(7.52), 0, hud_u(7.04));
                // Dots are 3 degrees apart just inside the ring, starting at 3 degrees. An arc of
                // 45 gives 16 dots, the last at 48; the longest arc, 359, gives 120 and closes the
                // circle. x and y keep the last dot after the loop, and the closing mark is drawn
                // from there out to the ring.
                int32_t x = 0, y = 0, dots = arc / 3 + 1;
                for (int32_t i = 1; i <= dots; i++) {
                    polar(0, cy, 2.72, 3.0 * i, &x, &y);
                    dot(x, y);
                }
                int32_t ox, oy;
                polar(0, cy, 3.2, 3.0 * dots, &ox, &oy);
                hud_line(x, y, ox, oy);
            }
        }
    } else {
        hud_circle(0, cy, hud_u(9.6));
    }
    // The aspect triangle turns with the target's heading against the aircraft's.
    binary_angle turn = 0;
    // The object is read only after the check that it is not gone. For other targets turn stays 0
    // and the triangle sits below the ring with its tip touching it.
    if (designated_target.kind == TARGET_MOBILE && !target_object_gone(&designated_target)) {
        auto* inst = static_cast<const object_instance*>(designated_target.object);
        if (inst && inst->vp)
            turn = cockpit_data.heading - fix_atan2(inst->vp->m.m[3], inst->vp->m.m[4]);
    }
    double tip = srm ? -3.2 : -9.6, base = srm ? -4.0 : -10.4;
    int32_t xs[3] = {0, hud_u(0.48), -hud_u(0.48)};
    int32_t ys[3] = {saturate_int32(cy + tip * 65536), saturate_int32(cy + base * 65536),
                     saturate_int32(cy + base * 65536)};
    filled_triangle(xs, ys, turn, 0, cy);
    hud_draw_flight_path_marker();
    hud_draw_target_range();
    hud_show_closure(hud_closure_knots());
}

void hud_draw_range_label(int32_t label) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", label);
    hud_set_centre(0, 0);
    hud_text(scale_origin_x(), hud_u(4.8), 0, -4, text);
}

void hud_draw_range_scale() {
    if (hud_mode != HUD_STRF && hud_mode != HUD_SRM && hud_mode != HUD_MRM && hud_mode != HUD_EO &&
        hud_mode != HUD_ARM) {
        fatal_error("None-missile hud mode attempting to use missile range scale", SOURCE,
                    __LINE__);
        return;
    }
    hud_ranges r = hud_weapon_ranges();
    bool has_target = designated();
    hud_range_scale s = hud_choose_range_scale(r, has_target);
    hud_draw_range_label(s.label);
    hud_set_centre(scale_origin_x(), hud_u(-1.6));
    const int32_t mark = hud_u(1.44);
    hud_line(0, hud_u(5.6), mark, hud_u(5.6));
    hud_line(0, -hud_u(0.8), mark, -hud_u(0.8));
    // Without a target the scale has no range to divide by: only its top mark.
    auto at = [&](double feet) { return saturate_int32(feet / s.feet * 4.8 * 65536.0); };
    int32_t y2 = s.feet ? at(double(r.r2) - r.r1) : hud_u(4.8);
    hud_line(0, y2, mark, y2);
    hud_line(0, y2, 0, 0);
    hud_line(0, 0, mark, 0);
    if (!s.feet) return;
    if (hud_mode == HUD_SRM || hud_mode == HUD_MRM) {
        int32_t b = hud_u(1.12);
        hud_line(b, at(r.r2 / 2.0 - r.r1), b, at(r.r1));
    }
    if (has_target) {
        // The caret is held at the ends of the scale, so a target nearer than r1 sits at the
        // bottom mark instead of dropping off.
        int32_t y = std::clamp(at(double(r.target) - r.r1), 0, hud_u(4.8));
        hud_line(-hud_u(1.12), y, 0, y + hud_u(0.48));
        hud_line(-hud_u(1.12), y, 0, y - hud_u(0.48));
    }
}

void hud_draw_time_to_impact() {
    if (hud_mode != HUD_STRF && hud_mode != HUD_SRM && hud_mode != HUD_MRM && hud_mode != HUD_EO &&
        hud_mode != HUD_ARM) {
        fatal_error("Unknown missile type for time to impact", SOURCE, __LINE__);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", hud_time_to_impact());
    hud_set_centre(0, 0);
    hud_text(scale_origin_x(), hud_u(-2.72), 0, -4, text);
}

void hud_draw_target_range() {
    // The distance can exceed an int32, hence 64 bits. Tenths are cut, not rounded: 4000000 is 2
    // miles with 889088 left over, and 8890880 / 1555456 gives 5, shown as 2.5.
    int64_t d = designated() ? static_cast<int64_t>(distance_to(target_point())) : 0;
    char whole[16], tenths[8];
    std::snprintf(whole, sizeof whole, "%d", static_cast<int32_t>(d / NAUTICAL_MILE));
    std::snprintf(tenths, sizeof tenths, "%d", static_cast<int32_t>(d % NAUTICAL_MILE * 10 /
                                                                    NAUTICAL_MILE));
    const char* pieces[3] = {whole, ".", tenths};
    hud_set_centre(0, 0);
    hud_text_pieces(hud_u(8.8), hud_u(-8.8), 0, -4, pieces, 3, 2);
}

// ---- Gun and bombs ------------------------------------------------------------------------

void hud_draw_in_range_cue(int32_t x, int32_t y) {
    hud_ranges r = hud_weapon_ranges();
    if (!designated() || r.target < r.r1 || r.target > r.r2) return;
    // Four marks outside the ring.
    for (double deg : {0.0, 90.0, 180.0, 270.0}) {
        int32_t x1, y1, x2, y2;
        polar(x, y, 0.64, deg, &x1, &y1);
        polar(x, y, 0.96, deg, &x2, &y2);
        hud_line(x1, y1, x2, y2);
    }
}

namespace {

// The pipper at (x, y) with the flight path marker and the line between them, or a cross at the
// edge when it lies off the glass.
bool pipper(int32_t x, int32_t y) {
    hud_set_centre(0, 0);
    if (hud_outside(x, y)) {
        // x and y are copies, so the caller's point stays unclipped. False tells the caller that
        // no ring was drawn, and the CCIP and gun pippers then leave out the fall line.
        hud_clip_to_edge(&x, &y);
        cross(x, y, 0.48);
        return false;
    }
    hud_circle(x, y, hud_u(0.48));
    return true;
}

void fall_line_to(int32_t x, int32_t y) {
    hud_draw_flight_path_marker();
    hud_draw_bomb_fall_line(x, y);
}

bool bomb_point(int32_t* p) {
    int32_t w = selected_weapon;
    if (retarded(w)) return ccwr_retarded_fall(p);
    if (w == 29) return ccwr_cbu15_fall(p);
    return ccwr_bomb_fall(p);
}

}  // namespace

void hud_draw_gun_pipper() {
    if (designated()) hud_draw_target_range();
    int32_t v[3];
    models_body_to_world(v);
    vector3 a = aircraft();
    int32_t x = 0, y = -HUD_Y_LIMIT;
    double speed = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    bool hit = false;
    if (cockpit_data.airspeed > 0 && speed > 0) {
        // Lengthens the aircraft's velocity so that its size becomes own speed plus launch speed,
        // keeping the flight path's direction. With a speed of 200000 and a launch speed of
        // 800000, k is 5. The test for speed > 0 above protects this division.
        double k = (speed + selected_info().launch_speed) / speed;
        int32_t origin[3] = {a.x, a.y, a.z}, dir[3], point[3];
        for (int i = 0; i < 3; i++) dir[i] = saturate_int32(v[i] * k);
        // Only a round that descends meets the ground ahead.
        if (dir[2] < 0 && ray_ground_intersection(origin, dir, point)) {
            project_point({point[0], point[1], point[2]}, &x, &y);
            hit = true;
        }
    }
    // Without a ground hit the point is put at y = -14.88, below the glass, so pipper draws its
    // cross at the middle of the bottom edge and the function returns.
    if (!hit) y = saturate_int32(double(-HUD_Y_LIMIT) + HUD_NOSE_Y);
    if (!pipper(x, y)) return;
    hud_draw_in_range_cue(x, y);
    fall_line_to(x, y);
}

bool hud_bomb_impact_position(int32_t* x, int32_t* y) {
    int32_t p[3];
    bool ok = bomb_point(p);
    vector3 a = aircraft();
    // An impact directly beneath the aircraft is treated like a failed solution. Even then x and y
    // are set, to a point below the glass, so hud_draw_bomb_ccip can ignore the result and still
    // get the edge cross.
    if (!ok || (p[0] == a.x && p[1] == a.y)) {
        *x = 0;
        *y = saturate_int32(double(-HUD_Y_LIMIT) + HUD_NOSE_Y);
        return false;
    }
    project_point({p[0], p[1], p[2]}, x, y);
    return true;
}

void hud_draw_bomb_ccip() {
    int32_t x, y;
    hud_bomb_impact_position(&x, &y);
    if (pipper(x, y)) fall_line_to(x, y);
}

void hud_draw_bomb_fall_line(int32_t x, int32_t y) {
    int32_t fx, fy;
    hud_get_flight_path_position(&fx, &fy);
    hud_set_centre(0, 0);
    hud_line(fx, fy, x, y);
}

void hud_draw_release_time() {
    // Zero remains when the target is absent or not on the surface, and draw_seconds shows it as
    // dashes.
    double t = 0;
    int32_t ticks = 0;
    if (ground_target())
        t = retarded(selected_weapon) ? ccwr_time_to_release_alt(&ticks)
                                      : ccwr_time_to_release(&ticks);
    draw_seconds(hud_u(8.8), hud_u(-10.4), t);
}

void hud_draw_loft_cue() {
    int32_t ticks = 0;
    double t = ground_target() ? ccwr_toss_time_to_release(&ticks) : 0;
    draw_seconds(hud_u(8.8), hud_u(-10.4), t);
}

void hud_draw_bomb_lay() {
    if (hud_mode == HUD_CCIP) {
        int32_t x, y;
        int32_t p[3];
        bool ok = retarded(selected_weapon) ? ccwr_retarded_fall(p) : ccwr_bomb_fall(p);
        if (ok)
            project_point({p[0], p[1], p[2]}, &x, &y);
        else
            x = 0, y = saturate_int32(double(-HUD_Y_LIMIT) + HUD_NOSE_Y);
        // The pipper must get the unclipped point to tell whether it is off the glass. Clipping
        // comes afterwards so that the fall line is still drawn, ending at the edge;
        // hud_draw_bomb_ccip drops the line in that case.
        pipper(x, y);
        hud_draw_release_time();
        hud_clip_to_edge(&x, &y);
        fall_line_to(x, y);
        return;
    }
    if (!ground_target()) return;
    // Steering: the target's bearing and elevation against the flight path, about the marker.
    int32_t v[3];
    models_body_to_world(v);
    vector3 p = target_point(), a = aircraft();
    vector3 to{saturate_int32(double(p.x) - a.x), saturate_int32(double(p.y) - a.y),
               saturate_int32(double(p.z) - a.z)};
    binary_angle dh = 0, dp = 0;
    vector_angle_difference(to, &dp, {v[0], v[1], v[2]}, &dh);
    int32_t fx, fy;
    hud_get_flight_path_position(&fx, &fy);
    double across = static_cast<int32_t>(dh) / double(ONE_DEGREE) * 0.48;
    int32_t x = std::clamp(saturate_int32(fx + across * 65536), -HUD_X_LIMIT, HUD_X_LIMIT);
    hud_set_centre(0, 0);
    hud_line(x, std::max(fy - hud_u(6.4), -HUD_Y_LIMIT), x, std::min(fy + hud_u(6.4), HUD_Y_LIMIT));
    hud_draw_loft_cue();
}

// ---- Seekers ------------------------------------------------------------------------------

void hud_draw_eo_cue() {
    int32_t left = mfd_get_left_page(), right = mfd_get_right_page();
    bool pod_page = left == MFD_POD || left == MFD_MAVERICK || right == MFD_POD ||
                    right == MFD_MAVERICK;
    int32_t x, y;
    // An open pod or Maverick page takes precedence and shows the pod's aim point. Otherwise a
    // fitted pod and a designated target are both needed, and with neither case met nothing is
    // drawn.
    if (pod_page && (lantirn_get_track() || designated())) {
        int32_t aim[3];
        lantirn_get_aim_point(aim);
        project_point({aim[0], aim[1], aim[2]}, &x, &y);
    } else if (designated() && wpn_targeting_pod_fitted()) {
        vector3 p = target_point();
        // For a target that is not mobile the ground height at its x and y replaces the stored z.
        if (designated_target.kind != TARGET_MOBILE) p.z = terrain_height(p.x, p.y);
        project_point(p, &x, &y);
    } else {
        return;
    }
    hud_clip_to_edge(&x, &y);
    hud_set_centre(0, 0);
    // A diamond round the seeker's point.
    const int32_t d = hud_u(1.2);
    hud_line(x, y + d, x + d, y);
    hud_line(x + d, y, x, y - d);
    hud_line(x, y - d, x - d, y);
    hud_line(x - d, y, x, y + d);
    dot(x, y);
}

void hud_draw_arm_cue() {
    int32_t x = 0, y = HUD_NOSE_Y;
    if (designated()) target_on_glass(&x, &y, true);
    // The arms are drawn relative to the cue's point, leaving a gap of 0.48 round it. The centre
    // is put back to (0, 0) at the end because it is shared drawing state and would shift later
    // symbols.
    hud_set_centre(x, y);
    const int32_t a = hud_u(0.48), b = hud_u(3.2);
    hud_line(a, 0, b, 0);
    hud_line(-a, 0, -b, 0);
    hud_line(0, a, 0, b);
    hud_line(0, -a, 0, -b);
    hud_set_centre(0, 0);
}

// ---- Gun sight ----------------------------------------------------------------------------

void hud_draw_gun_circle() {
    if (!designated()) return;
    int32_t x, y;
    target_on_glass(&x, &y, false);
    x = std::clamp(x, -HUD_X_LIMIT, HUD_X_LIMIT);
    // The vertical limit is tighter than the glass: the range tick reaches 1.92 from the centre,
    // so at 9.6 it extends to 11.52, still inside 12.8.
    y = std::clamp(y, -hud_u(9.6), hud_u(9.6));
    hud_set_centre(0, 0);
    hud_ranges r = hud_weapon_ranges();
    // r.target is in feet, and 0x2ee000 is 12000 ft in 1/256 ft units. At 6000 ft the share is
    // 0.5, so dots run from 0 to 180 degrees in steps of 5 and the tick stands at 180. From 12000
    // ft outward the circle is full.
    double share = std::clamp(r.target * 256.0 / 0x2ee000, 0.0, 1.0);
    double end = 360 * share;
    if (selected_weapon > 0)
        for (double deg = 0; deg <= end; deg += 5) {
            int32_t px, py;
            polar(x, y, 1.6, deg, &px, &py);
            dot(px, py);
        }
    int32_t x1, y1, x2, y2;
    polar(x, y, 1.28, end, &x1, &y1);
    polar(x, y, 1.92, end, &x2, &y2);
    hud_line(x1, y1, x2, y2);
    hud_circle(x, y, hud_u(0.16));
    hud_show_closure(hud_closure_knots());
    hud_draw_target_range();
}

bool hud_lead_position(int32_t* x, int32_t* y) {
    // Without a live mobile target x and y are left untouched, so callers must check the result
    // before using them.
    if (designated_target.kind != TARGET_MOBILE || target_object_gone(&designated_target))
        return false;
    viewpoint gun = wpn_get_launch_viewpoint(selected_weapon);
    vector3 p = target_point(), dir{};
    // Passes the address of x as an array of three, which relies on vector3 holding x, y and z as
    // consecutive int32 values.
    target_get_direction(&designated_target, &dir.x);
    int32_t speed = target_get_speed(&designated_target);
    // The rounds leave the gun at its launch speed on top of the aircraft's own, as fired.
    int64_t rounds = int64_t{selected_info().launch_speed} + int64_t{flight_model.knots} * 432;
    // The sum is formed in 64 bits and held between 256, which is 1 ft per second, and just under
    // the int32 maximum, so the intercept gets a positive speed that fits.
    auto muzzle = static_cast<int32_t>(std::clamp<int64_t>(rounds, 256, 0x7ffffffe));
    vector3 meet;
    compute_intercept_point({gun.x, gun.y, gun.z}, muzzle, p, dir, speed, -1, meet);
    project_point(meet, x, y);
    return true;
}

void hud_draw_lead_sight() {
    int32_t x, y;
    if (!hud_lead_position(&x, &y)) return;
    if (hud_outside(x, y)) return;
    hud_set_centre(0, 0);
    hud_circle(x, y, hud_u(0.64));
    dot(x, y);
}

// ---- Landing ------------------------------------------------------------------------------

void hud_draw_aoa_bracket() {
    int32_t fx, fy;
    hud_get_flight_path_position(&fx, &fy);
    double aoa = static_cast<int32_t>(cockpit_data.angle_of_attack) / double(ONE_DEGREE);
    // The bracket is level with the flight path marker at 11 degrees and moves 1.2 units per
    // degree, stopping at 4.8 units, that is at 7 and 15 degrees. At 13 degrees it is 2.4 units
    // up, which puts its lower end level with the marker.
    double shift = std::clamp((aoa - 11) * 4.8 / 4, -4.8, 4.8);
    hud_set_centre(saturate_int32(fx - hud_u(1.6)), saturate_int32(fy + shift * 65536));
    const int32_t h = hud_u(2.4), w = hud_u(0.4);
    hud_line(0, -h, 0, h);
    hud_line(0, h, w, h);
    hud_line(0, -h, w, -h);
    hud_set_centre(0, 0);
}

void hud_draw_climb_scale() {
    hud_set_centre(hud_u(9.6), hud_u(1.6));
    hud_line(0, hud_u(6.4), 0, -hud_u(6.4));
    // 21 ticks 0.64 apart cover 6.4 down to -6.4, with a longer one at every fifth, so the middle
    // tick at 0 is long.
    for (int i = 0; i <= 20; i++) {
        int32_t y = hud_u(6.4 - 0.64 * i);
        hud_line(0, y, i % 5 == 0 ? -hud_u(0.48) : -hud_u(0.24), y);
    }
    // A climb_rate of 512000 reaches the end of the scale; 256000 puts the pointer at 3.2. Steeper
    // rates hold it at the end.
    double rate = std::clamp(cockpit_data.climb_rate / 512000.0 * 6.4, -6.4, 6.4);
    int32_t y = saturate_int32(rate * 65536);
    hud_line(hud_u(0.16), y, hud_u(0.8), y + hud_u(0.32));
    hud_line(hud_u(0.16), y, hud_u(0.8), y - hud_u(0.32));
    hud_set_centre(0, 0);
}

hud_ils_bars hud_ils_bar_positions() {
    hud_ils_bars b{};
    const double full = 2147483648.0;
    // A set cue flag parks the bar at the left stop and dashes it. Otherwise a full deviation of
    // 2^31 maps to 3.84 units, so 2^30 gives 1.92.
    b.localiser_dashed = hud_get_localiser_cue_flag();
    b.localiser_x = b.localiser_dashed
                        ? -hud_u(3.84)
                        : std::clamp(saturate_int32(ils_localiser_deviation / full * 3.84 * 65536),
                                     -hud_u(3.84), hud_u(3.84));
    bool parked = hud_get_glideslope_cue_flag();
    // The glide slope bar is also dashed while intercepting, though it still moves then. It is
    // centred 6.4 below the nose and travels 3.84 either way, from -10.24 to -2.56; parked, it
    // rests at the lower stop.
    b.glideslope_dashed = parked || ils_intercept_flag;
    b.glideslope_y =
        parked ? -hud_u(10.24)
               : std::clamp(saturate_int32((ils_glideslope_deviation / full * 3.84 - 6.4) * 65536),
                            -hud_u(10.24), -hud_u(2.56));
    return b;
}

void hud_draw_localiser_bar() {
    hud_ils_bars b = hud_ils_bar_positions();
    hud_set_centre(0, HUD_NOSE_Y);
    // The bar turns with the horizon. The heading is shared drawing state, so it is set back to 0
    // before returning, or later symbols would be turned as well.
    hud_set_heading(hud_bank_heading());
    if (b.localiser_dashed)
        hud_line_dashed(b.localiser_x, -hud_u(4), b.localiser_x, hud_u(4));
    else
        hud_line(b.localiser_x, -hud_u(4), b.localiser_x, hud_u(4));
    hud_set_heading(0);
    hud_set_centre(0, 0);
}

void hud_draw_glideslope_bar() {
    hud_ils_bars b = hud_ils_bar_positions();
    hud_set_centre(0, HUD_NOSE_Y);
    hud_set_heading(hud_bank_heading());
    if (b.glideslope_dashed)
        hud_line_dashed(-hud_u(4), b.glideslope_y, hud_u(4), b.glideslope_y);
    else
        hud_line(-hud_u(4), b.glideslope_y, hud_u(4), b.glideslope_y);
    hud_set_heading(0);
    hud_set_centre(0, 0);
}

void hud_draw_ils_steering() {
    const runway_beacon* beacon = ils_get_runway_beacon();
    if (!beacon) return;
    binary_angle course = beacon->heading;
    // While intercepting, steer 45 degrees across toward the localiser.
    if (ils_intercept_flag) course += ils_localiser_side > 0 ? 0u - 0x20000000u : 0x20000000u;
    // The wrapping subtraction followed by the signed cast gives the shorter way round: course 5
    // with heading 355 is +10 degrees. At 0.48 units per degree the diamond reaches its 3.84 stop
    // at 8 degrees of error.
    double error = static_cast<int32_t>(course - cockpit_data.heading) / double(ONE_DEGREE);
    int32_t x = std::clamp(saturate_int32(error * 0.48 * 65536), -hud_u(3.84), hud_u(3.84));
    hud_set_centre(x, HUD_NOSE_Y);
    const int32_t d = hud_u(0.48);
    hud_line(0, d, d, 0);
    hud_line(d, 0, 0, -d);
    hud_line(0, -d, -d, 0);
    hud_line(-d, 0, 0, d);
    hud_set_centre(0, 0);
}

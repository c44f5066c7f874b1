// The weapon-release computer: where a bomb released now would land, how long until the
// release point over the designated ground target, whether a gun burst meets the designated
// aircraft, and two small aiming aids. Floating point over the integer world units.
#include "game/weapons/ccwr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/avionics/avionics.h"
#include "game/models/convert.h"
#include "game/models/models.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

namespace {

// Speeds here are world units per second with 256 units to the foot, so 32 * 256 = 8192 = 0x2000.
// The constants below share that scale: 400 ft is 102400, and half a second's drop is 4 ft, 1024.
constexpr int64_t GRAVITY = 0x2000;         // 32 ft/s/s
constexpr int64_t RETARD_HEIGHT = 102400;   // 400 ft: the retarding fins open
constexpr int64_t HALF_SECOND_SINK = 1024;  // half g times a quarter second squared
constexpr double RELEASE_FACTOR = 0.9;      // speed kept at release
constexpr double OPENED_FACTOR = 0.6;       // speed kept once a dispenser opens
constexpr double TOSS_ANGLE = 0.7853981633975;

// Kept between calls: release_time sets it only when it has an answer, and
// ccwr_toss_time_to_release clears it.
int32_t release_cue = 0;

const weapon_info& selected_info() {
    // An index outside the table falls back to entry 0, so the reference is valid whatever is
    // selected.
    int32_t t = selected_weapon;
    return weapon_table[t >= 0 && t < WEAPON_TYPES ? t : 0];
}

bool selected_is_dispenser() {
    return selected_info().wclass == WCLASS_DISPENSER;
}

vector3 aircraft_position() {
    const viewpoint* vp = flight_model.vp;
    return vp ? vector3{vp->x, vp->y, vp->z} : vector3{};
}

// Output only: the callers pass an uninitialised array and read the world velocity back from it.
void aircraft_velocity(int32_t* v) {
    models_body_to_world(v);
}

void scaled(const int32_t* v, double f, int32_t* out) {
    for (int i = 0; i < 3; i++) out[i] = saturate_int32(v[i] * f);
}

// trunc(sqrt((vx/256)^2 + (vy/256)^2)) << 8.
int64_t horizontal_speed(const int32_t* v) {
    // Both parts are cut to whole feet per second before squaring, and the root is cut again, so
    // the result is a multiple of 256. For (76800, 102400) that is 300 and 400, giving 500 and
    // then 128000.
    int64_t a = v[0] / 256, b = v[1] / 256;
    return static_cast<int64_t>(std::sqrt(static_cast<double>(a * a + b * b))) << 8;
}

// Ticks are 1/200 s, distance is in world units, and ground_speed is positive downwards, the
// opposite of the w that fall_step takes. A failed fall_step leaves the result incomplete, so it
// must not be read then.
struct fall_result {
    int64_t ticks;
    int64_t distance;
    int64_t ground_speed;  // the downward speed where the fall ends
};

// The common fall from height h with vertical speed w (up positive) and horizontal speed u.
// A negative square root has no solution, unless negative_as_zero takes it as 0.
bool fall_step(int64_t h, int64_t w, int64_t u, fall_result& f, bool negative_as_zero = false) {
    // A climbing bomb is timed in two parts: up to the apex, then a drop from rest. With h = 86016
    // (336 ft) and w = 16384 (64 ft/s), up is 400 ticks, apex is 336 + 64 = 400 ft, q is 400 / 16
    // = 25, and its root gives 5 s or 1000 ticks. The total is 1400 ticks, ending at 160 ft/s.
    if (w > 0) {
        int64_t up = std::llabs(w * 200 / GRAVITY);
        int64_t apex = h / 256 + (w / 256) * (w / 256) / 64;
        int64_t q = (apex << 8) >> 12;
        if (q < 0) return false;
        f.ticks = up + static_cast<int64_t>(std::sqrt(static_cast<double>(q)) * 200);
        f.ground_speed = static_cast<int64_t>(std::sqrt(64.0 * static_cast<double>(apex))) << 8;
    } else {
        // Level or descending: the end speed squared is w squared plus 2gh, in feet. With w =
        // -24576 (-96 ft/s) and h = 65536 (256 ft) the sum is 9216 + 16384 = 25600, so the end
        // speed is 160 ft/s.
        int64_t sum = (w / 256) * (w / 256) + 64 * (h / 256);
        if (sum < 0) {
            if (!negative_as_zero) return false;
            sum = 0;
        }
        f.ground_speed = static_cast<int64_t>(std::sqrt(static_cast<double>(sum))) << 8;
        // w is zero or negative here, so the addition leaves only the speed gained by falling:
        // 40960 - 24576 = 16384, which gravity takes 400 ticks to add. If h is below zero the
        // ticks can come out negative, and the distance with them.
        f.ticks = (f.ground_speed + w) * 200 / GRAVITY;
    }
    f.distance = u * f.ticks / 200;
    return true;
}

// The point at a distance along the aircraft's ground track, on the ground below it.
void place(const int32_t* velocity, int64_t distance, int32_t* point) {
    // The vertical part is dropped before normalising, so only the heading of the velocity counts
    // and callers may pass it unscaled.
    vector3 track{velocity[0], velocity[1], 0};
    vector_normalise(track);
    vector3 a = aircraft_position();
    int32_t d = saturate_int32(distance);
    // The sum is made in double and then saturated, so a far point stops at the int32 limit
    // instead of wrapping.
    point[0] = saturate_int32(double(a.x) + fix_mul(track.x, d));
    point[1] = saturate_int32(double(a.y) + fix_mul(track.y, d));
    // The terrain is read under the new point, so x and y must be stored first. An aircraft at or
    // below the ground gives the point its own z.
    point[2] = a.z > terrain_height(a.x, a.y) ? terrain_height(point[0], point[1]) : a.z;
}

// Distance 0 puts the point under the aircraft; the false return lets a fall function leave in one
// statement.
bool no_fall(const int32_t* velocity, int32_t* point) {
    place(velocity, 0, point);
    return false;
}

// -a/b seconds until the impact point P passes abeam the target, with the cue.
double release_time(const int32_t* p, double factor, int32_t* ticks) {
    int32_t v[3], vf[3];
    aircraft_velocity(v);
    scaled(v, factor, vf);
    int32_t tx, ty, tz;
    target_get_position(&designated_target, &tx, &ty, &tz);
    // The impact point is taken to move at vf, and t solves (d + vf * t) . d = 0, where d is its
    // offset from the target. Heading straight in, that is distance over speed: d = (-128000, 0)
    // and vf = (25600, 0) give t = 5.
    double dx = double(p[0]) - tx, dy = double(p[1]) - ty;
    double a = dx * dx + dy * dy;
    double b = vf[0] * dx + vf[1] * dy;
    // Zero when the track is square to the offset, when there is no ground speed, or when the
    // point is exactly on the target. There is nothing to divide by, so the cue keeps its old
    // value.
    if (b == 0) {
        *ticks = -1;
        return 0;
    }
    // A negative t means the point is moving away from the target. The clamp also keeps the cast
    // below in range. Ticks advance in whole seconds: t = 5.7 gives 1000, while the returned
    // double keeps the fraction.
    double t = std::clamp(-a / b, -100.0, 3600.0);
    *ticks = static_cast<int32_t>(t) * 200;
    release_cue = t <= 0 ? 1 : 0;
    return t;
}

// The callers ask only while a ground target is designated; anything else is a fault.
bool surface_target(int line) {
    if (designated_target.kind != TARGET_NONE &&
        target_get_domain(&designated_target) == DOMAIN_SURFACE)
        return true;
    // The line argument is a fixed number from each caller and serves only to tell the callers
    // apart in the report.
    fatal_error("Incorrect target type for bomb time to release (CCWR)", "ccwrcalc", line);
    return false;
}

// Shared path of the three ground-target timers: check the target, let fall predict the impact
// point, then time that point's run to the target at factor times the aircraft's velocity. Ticks
// are set to -1 first so that both early returns report no answer.
double time_to_release(bool (*fall)(int32_t*), double factor, int line, int32_t* ticks) {
    *ticks = -1;
    if (!surface_target(line)) return 0;
    int32_t p[3];
    if (!fall(p)) return 0;
    return release_time(p, factor, ticks);
}

}  // namespace

bool ccwr_bomb_fall(int32_t* point) {
    int32_t v[3], v9[3];
    aircraft_velocity(v);
    scaled(v, RELEASE_FACTOR, v9);
    // The height is the aircraft's z, measured from height 0, whereas ccwr_retarded_fall starts
    // from the height above ground.
    int64_t h = aircraft_position().z, w = v9[2], u = horizontal_speed(v9), opening = 0;
    if (selected_is_dispenser()) {
        // Half a second at the release speed before it opens, then the slower fall.
        opening = static_cast<int64_t>(double(horizontal_speed(v9)) * 0.5);
        int32_t v6[3];
        scaled(v, OPENED_FACTOR, v6);
        u = horizontal_speed(v6);
        w = v6[2];
        // Half a second of the release's vertical speed plus the gravity drop. The second fall
        // must start from this lower height, and its distance is added to opening in the final
        // place call.
        h += static_cast<int64_t>(0.5 * v9[2]) - HALF_SECOND_SINK;
    }
    fall_result f;
    if (!fall_step(h, w, u, f)) return no_fall(v, point);
    place(v, opening + f.distance, point);
    return true;
}

bool ccwr_retarded_fall(int32_t* point) {
    int32_t v[3], v9[3];
    aircraft_velocity(v);
    scaled(v, RELEASE_FACTOR, v9);
    int64_t u = horizontal_speed(v9), w = v9[2];
    int64_t a = cockpit_data.height_above_ground;
    int64_t total;
    fall_result f;
    // Above 400 ft there are three legs: free fall down to 400 ft, the half-second transition,
    // then the retarded fall. Their distances are summed along one track.
    if (a > RETARD_HEIGHT) {
        fall_result first;
        if (!fall_step(a - RETARD_HEIGHT, w, u, first)) return no_fall(v, point);
        int64_t spread = static_cast<int64_t>(0.45 * double(u));
        int64_t sink = static_cast<int64_t>(0.45 * double(w) - HALF_SECOND_SINK);
        // 4096 is the speed gravity adds in the half-second. The minus sign turns the downward
        // ground_speed into fall_step's up-positive w: 40960 gives -0.6 * 45056, cut to -27033.
        int64_t w_b = static_cast<int64_t>(-0.6 * double(first.ground_speed + 4096));
        int64_t u_b = static_cast<int64_t>(0.6 * double(u));
        if (!fall_step(RETARD_HEIGHT + sink, w_b, u_b, f)) return no_fall(v, point);
        total = first.distance + spread + f.distance;
    } else {
        // One second of free fall, the half-second transition, then the retarded fall.
        int64_t w1 = w - GRAVITY;
        // One second costs w - 4096 of height, since half of g is 4096; the rest is the
        // half-second at the speed reached by then.
        int64_t h_b =
            static_cast<int64_t>(double(a + w - 4096) + 0.45 * double(w1) - HALF_SECOND_SINK);
        // A full second at u plus the 0.45 share of the transition.
        int64_t s = static_cast<int64_t>(1.45 * double(u));
        int64_t w_b = static_cast<int64_t>(0.6 * double(w1));
        int64_t u_b = static_cast<int64_t>(0.6 * double(u));
        // Very low releases can use up the height before this leg, so a negative root must not
        // fail here. Level at 5120 (20 ft), h_b is -3686 and the sum is 361 - 896, taken as 0; the
        // ticks become -119 and the negative distance takes back part of s.
        if (!fall_step(h_b, w_b, u_b, f, true)) return no_fall(v, point);
        total = s + f.distance;
    }
    place(v, total, point);
    return true;
}

double ccwr_toss_time_to_release(int32_t* ticks) {
    int32_t v[3];
    aircraft_velocity(v);
    int64_t s = vector_length(v[0], v[1], v[2]);
    // The radius of a pull-up at 2.5 g, then two seconds of climb at 45 degrees.
    int64_t radius = std::llabs((s / 256) * (s / 256) / 80) << 8;
    double sn = std::sin(TOSS_ANGLE), cs = std::cos(TOSS_ANGLE);
    // The arc turns through 45 degrees, covering r * sin forward and r * (1 - cos) upward. At 800
    // ft/s the radius is 640000 / 80 = 8000 ft, so about 5657 ft forward and 2343 ft up; the climb
    // adds about 1131 ft to each.
    int64_t x_arc = static_cast<int64_t>(double(radius) * sn);
    int64_t z_arc = static_cast<int64_t>(double(radius) - double(radius) * cs);
    int64_t x_climb = static_cast<int64_t>(2.0 * double(s) * cs);
    int64_t z_climb = static_cast<int64_t>(2.0 * double(s) * sn);
    double factor = selected_is_dispenser() ? OPENED_FACTOR : RELEASE_FACTOR;
    int32_t vf[3];
    scaled(v, factor, vf);
    // At 45 degrees the upward and forward speeds are equal, so one value serves as both w and u
    // of the fall.
    int64_t wu = static_cast<int64_t>(double(vector_length(vf[0], vf[1], vf[2])) / std::sqrt(2.0));
    *ticks = -1;
    double t = 0;
    fall_result f;
    // No target check here, but a handle of no kind has no position to ask.
    if (fall_step(aircraft_position().z + z_arc + z_climb, wu, wu, f) &&
        designated_target.kind != TARGET_NONE) {
        int32_t p[3];
        place(v, x_arc + x_climb + f.distance, p);
        t = release_time(p, factor, ticks);
    }
    // This must follow release_time, which may just have set the cue; after a toss query the cue
    // reads 0 whatever the answer.
    release_cue = 0;
    return t;
}

bool ccwr_cbu15_fall(int32_t* point) {
    int32_t v[3];
    aircraft_velocity(v);
    int64_t x = v[0] / 256, y = v[1] / 256;
    // Ground speed stays in whole feet per second; the factors 230.4, 153.6 and 76.8 are 0.9, 0.6
    // and 0.3 times 256, back to world units.
    double ground = std::trunc(std::sqrt(static_cast<double>(x * x + y * y)));
    double vz = v[2];
    // Stages 1 and 2: half a second each at 0.9 and 0.6 of the speed.
    double w1 = std::trunc(vz * 0.9), u1 = std::trunc(ground * 230.4);
    double dz1 = std::trunc(0.5 * w1 - 1024), dx1 = std::trunc(0.5 * u1);
    double w2 = std::trunc(vz * 0.6), u2 = std::trunc(ground * 153.6);
    double dz2 = std::trunc(0.5 * w2 - 1024), dx2 = std::trunc(0.5 * u2);
    // Stage 3: at 0.3 until the path is 23 degrees below the horizon.
    double w3 = std::trunc(vz * 0.3), u3 = std::trunc(ground * 76.8);
    // wt is the vertical speed at which u3 gives the 23-degree slope, and t3 is the time gravity
    // needs to reach it, the constant being -1/8192. Level at 1000 ft/s, u3 is 76800, wt about
    // -32600 and t3 about 3.98 s.
    double wt = std::trunc(u3 * std::tan(-0.4014257279587222));
    double t3 = (wt - w3) * -0.0001220703125;
    double dz3 = std::trunc(w3 * t3 - 4096 * t3 * t3), dx3 = std::trunc(u3 * t3);
    // Stage 4: the motor along the 23-degree path, no gravity.
    double az = std::trunc(1100 * std::sin(-0.4014257279587222));
    double ax = std::trunc(1100 * std::cos(-0.4014257279587222));
    double h4 = std::trunc((cockpit_data.altitude + dz1 + dz2 + dz3) / 256);
    double w3ft = std::trunc(w3 / 256);
    double d = w3ft * w3ft + h4 * 2 * az;
    double v4 = std::trunc(std::sqrt(std::fabs(d)) * 256);
    if (d < 0) v4 = -v4;
    double t4 = (v4 - w3) / (az * 256);
    double dx4 = std::trunc(u3 * t4 + ax * t4 * t4 * 0.5 * 256);
    place(v, saturate_int32(dx1 + dx2 + dx3 + dx4), point);
    return true;
}

double ccwr_time_to_release(int32_t* ticks) {
    double f = selected_is_dispenser() ? OPENED_FACTOR : RELEASE_FACTOR;
    return time_to_release(ccwr_bomb_fall, f, 222, ticks);
}

double ccwr_time_to_release_b(int32_t* ticks) {
    // Type 29 is timed at the release factor even when it is a dispenser; ccwr_bomb_fall makes its
    // own test and does not look at this exception.
    bool opened = selected_is_dispenser() && selected_weapon != 29;
    return time_to_release(ccwr_bomb_fall, opened ? OPENED_FACTOR : RELEASE_FACTOR, 602, ticks);
}

double ccwr_time_to_release_alt(int32_t* ticks) {
    double f = selected_is_dispenser() ? OPENED_FACTOR : RELEASE_FACTOR;
    return time_to_release(ccwr_retarded_fall, f, 1219, ticks);
}

int32_t ccwr_release_cue() {
    return release_cue;
}

bool ccwr_gun_solution() {
    // Tested before the target, so with this flag set the answer is true even when nothing is
    // designated.
    if (failure_flags[3] & FAIL3_HUD) return true;
    if (designated_target.kind == TARGET_NONE ||
        target_get_domain(&designated_target) != DOMAIN_AIR)
        return false;
    vector3 a = aircraft_position();
    vector3 p, f;
    target_get_position(&designated_target, &p.x, &p.y, &p.z);
    // Three consecutive integers are written from f.x on, so this relies on the layout of vector3.
    target_get_direction(&designated_target, &f.x);
    int32_t speed = target_get_speed(&designated_target);
    int32_t v[3];
    aircraft_velocity(v);
    vector3 line{saturate_int32(double(p.x) - a.x), saturate_int32(double(p.y) - a.y),
                 saturate_int32(double(p.z) - a.z)};
    vector_normalise(line);
    vector3 relative{saturate_int32(double(v[0]) - fix_mul(f.x, speed)),
                     saturate_int32(double(v[1]) - fix_mul(f.y, speed)),
                     saturate_int32(double(v[2]) - fix_mul(f.z, speed))};
    // Closing speed is the part of the relative velocity that lies along the line of sight, plus
    // the selected weapon's max_speed. Own motion towards the target raises it; a target running
    // away lowers it.
    int32_t closing =
        saturate_int32(double(vector_dot(line, relative)) + selected_info().max_speed);
    vector3 meet;
    compute_intercept_point(a, closing, p, f, speed, -1, meet);
    vector3 rel{saturate_int32(double(meet.x) - a.x), saturate_int32(double(meet.y) - a.y),
                saturate_int32(double(meet.z) - a.z)};
    int32_t range = approx_dist3d(rel.x, rel.y, rel.z);
    // Where the bullets are after that range straight along the nose.
    const int32_t* forward = flight_model.vp ? &flight_model.vp->m.m[3] : nullptr;
    // Without a viewpoint there is no nose direction, and the bullets stay at the aircraft's
    // position.
    vector3 bullets = a;
    if (forward) {
        bullets.x = saturate_int32(double(a.x) + fix_mul(forward[0], range));
        bullets.y = saturate_int32(double(a.y) + fix_mul(forward[1], range));
        bullets.z = saturate_int32(double(a.z) + fix_mul(forward[2], range));
    }
    int32_t miss = vector_length(saturate_int32(double(meet.x) - bullets.x),
                                 saturate_int32(double(meet.y) - bullets.y),
                                 saturate_int32(double(meet.z) - bullets.z));
    const object_3d* o = objects3d_get(target_get_object_type(&designated_target));
    // The burst counts as a hit within three times the larger dimension: a size of 5120 (20 ft)
    // allows a miss of 15360. With no object record the size is 0 and only an exact meeting
    // passes.
    int64_t size = o ? std::max(o->radius, o->height) : 0;
    return miss <= 3 * size;
}

bool ray_ground_intersection(const int32_t* origin, const int32_t* direction, int32_t* point) {
    bool meets = direction[2] != 0;
    // k is how many direction steps reach height 0: origin z 25600 and direction z -256 give 100.
    // A ray pointing away from height 0 gives a negative k, so the point lies behind the origin
    // and the result is still true.
    double k = meets ? -double(origin[2]) / double(direction[2]) : -1.0;
    for (int i = 0; i < 3; i++) point[i] = saturate_int32(origin[i] + direction[i] * k);
    return meets;
}

int32_t wpn_time_to_target() {
    const weapon_round* r = weapons_last_round;
    if (!r || r->type == 0 || designated_target.kind == TARGET_NONE) return 0;
    // The speed is that of the weapon selected now, not looked up from the round's own type. It is
    // also the divisor, hence the test for zero or less.
    int32_t speed = selected_info().max_speed;
    if (speed <= 0) return 0;
    const target_handle& t = designated_target;
    return vector_length(saturate_int32(double(r->vp.x) - t.x),
                         saturate_int32(double(r->vp.y) - t.y),
                         saturate_int32(double(r->vp.z) - t.z)) /
           speed;
}

// Whole seconds, rounded down by the integer division. The target's kind is not tested here;
// wpn_lead_point does that before calling.
int32_t wpn_time_to_target_from_aircraft() {
    int32_t speed = selected_info().max_speed;
    if (speed <= 0) return 0;
    vector3 a = aircraft_position();
    const int32_t* o = designated_target.offset;
    return vector_length(saturate_int32(double(a.x) - o[0]), saturate_int32(double(a.y) - o[1]),
                         saturate_int32(double(a.z) - o[2])) /
           speed;
}

void wpn_lead_point(int32_t* point) {
    target_handle& t = designated_target;
    if (t.kind == TARGET_NONE) {
        point[0] = point[1] = point[2] = 0;
        return;
    }
    // Only mobile targets in the air are led, along their own direction of flight. The current
    // position must be in point before the loop adds the lead to it.
    if (t.kind == TARGET_MOBILE && target_get_domain(&t) == DOMAIN_AIR) {
        int32_t dir[3];
        target_get_position(&t, &point[0], &point[1], &point[2]);
        target_get_direction(&t, dir);
        int32_t lead = saturate_int32(double(target_get_speed(&t)) *
                                      wpn_time_to_target_from_aircraft() * 0.005);
        for (int i = 0; i < 3; i++)
            point[i] = saturate_int32(double(point[i]) + fix_mul(dir[i], lead));
        return;
    }
    // Everything else is aimed at where the handle's stored position lies, with no lead.
    point[0] = t.x;
    point[1] = t.y;
    point[2] = t.z;
}

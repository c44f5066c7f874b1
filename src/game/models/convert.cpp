/*
 * Works out where a shot must be aimed to meet a moving target, and carries positions, angles and
 * rotation matrices between fixed point and doubles. The aim point is solved either from a
 * quadratic in double precision or by repeated integer refinement, and falls back to the target's
 * own position when no usable lead exists. The conversions swap x and y and negate z, and those
 * back to integers saturate through model_to_int32. No state is kept between calls.
 */
#include "game/models/convert.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr int32_t WORLD_MAX = 0x0FFFFFFF;
constexpr int32_t WORLD_CEILING = 25600000;  // 100000 ft

// Rounded to the nearest and held to lo..hi before the conversion, so that no value is too big
// for it (a far meeting time gives huge or infinite coordinates).
int32_t round_clamped(double v, int32_t lo, int32_t hi) {
    // The negated test also sends NaN to lo.
    if (!(v > lo)) return lo;
    if (v >= hi) return hi;
    return static_cast<int32_t>(std::lround(v));
}

// World index of a model axis: x and y swap, z stays; the z axis changes sign.
constexpr int MODEL_AXIS[3] = {1, 0, 2};
}  // namespace

int32_t model_to_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t compute_intercept_point(const vector3& shooter, int32_t projectile_speed,
                                const vector3& target, const vector3& direction,
                                int32_t target_speed, int32_t iterations, vector3& result) {
    result = target;
    if (iterations < 0) {
        double vt[3] = {static_cast<double>(fix_mul(direction.x, target_speed)),
                        static_cast<double>(fix_mul(direction.y, target_speed)),
                        static_cast<double>(fix_mul(direction.z, target_speed))};
        double d[3] = {static_cast<double>(target.x) - shooter.x,
                       static_cast<double>(target.y) - shooter.y,
                       static_cast<double>(target.z) - shooter.z};
        double s = projectile_speed;
        // The meeting time t solves |d + vt * t| = s * t, squared into a * t^2 + b * t + c = 0; a
        // is negative when the projectile is the faster.
        double a = vt[0] * vt[0] + vt[1] * vt[1] + vt[2] * vt[2] - s * s;
        double b = 2.0 * (vt[0] * d[0] + vt[1] * d[1] + vt[2] * d[2]);
        double c = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        double disc = b * b - 4.0 * a * c;
        double t = -1.0;
        if (disc >= 0) {
            // With a negative a this root is the positive one; with a positive a it is the earlier
            // of the two. At equal speeds the equation is linear, and t is positive only while the
            // target closes (b < 0).
            if (a != 0)
                t = (-std::sqrt(disc) - b) / (2.0 * a);
            else if (b != 0)
                t = -c / b;
        }
        // A negative or NaN time means no meeting, so result stays at the target.
        if (!(t >= 0)) return result.z;
        result.x = round_clamped(target.x + vt[0] * t, 0, WORLD_MAX);
        result.y = round_clamped(target.y + vt[1] * t, 0, WORLD_MAX);
        result.z = round_clamped(target.z + vt[2] * t, 0, WORLD_CEILING);
        return result.z;
    }
    if (projectile_speed == 0) return result.z;
    int64_t ts = std::llabs(static_cast<int64_t>(target_speed));
    int64_t ps = std::llabs(static_cast<int64_t>(projectile_speed));
    vector3 p = target;
    for (int32_t i = 0; i < iterations; i++) {
        int64_t dist = vector_length(p.x - shooter.x, p.y - shooter.y, p.z - shooter.z);
        // The distance the target covers during the projectile's flight: 1000 units away at half
        // the projectile's speed gives a lead of 500. Each pass measures the distance again to the
        // improved point.
        int64_t lead = dist * ts / ps;
        // A lead beyond int32 cannot be passed to fix_mul, so the whole refinement is dropped for
        // the plain target position.
        if (lead > INT32_MAX) {
            p = target;
            break;
        }
        auto l = static_cast<int32_t>(lead);
        p.x = target.x + fix_mul(direction.x, l);
        p.y = target.y + fix_mul(direction.y, l);
        p.z = target.z + fix_mul(direction.z, l);
    }
    result = p;
    return result.z;
}

void world_to_model_position(const vector3& w, double* m) {
    m[0] = w.y / 256.0;
    m[1] = w.x / 256.0;
    m[2] = -w.z / 256.0;
}

void model_to_world_position(const double* m, vector3& w) {
    w.x = model_to_int32(m[1] * 256.0);
    w.y = model_to_int32(m[0] * 256.0);
    w.z = model_to_int32(-m[2] * 256.0);
}

void model_to_world_position_clamped(const double* m, vector3& w) {
    auto clampd = [](double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; };
    w.x = model_to_int32(clampd(m[1] * 256.0, 0.0, 268435455.0));
    w.y = model_to_int32(clampd(m[0] * 256.0, 0.0, 268435455.0));
    w.z = model_to_int32(clampd(-m[2] * 256.0, 0.0, 25600000.0));
}

binary_angle model_angle_to_binary(double radians) {
    // Pi maps to 2147483647, and angles beyond a half turn saturate there rather than wrap, so
    // callers bring them into -pi..pi first.
    return static_cast<binary_angle>(model_to_int32(radians * 2147483647.0 / PI));
}

double binary_angle_to_model(binary_angle a) {
    // Read as signed, so 0xC0000000 becomes -pi / 2, not 3 * pi / 2.
    return static_cast<int32_t>(a) * PI * (1.0 / 2147483648.0);
}

void matrix_to_model(const matrix3& m, double dcm[3][3]) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            double v = m.m[MODEL_AXIS[r] * 3 + MODEL_AXIS[c]] * (1.0 / 2147483648.0);
            // An element changes sign when exactly one of its two axes is z; in the z-z element
            // the two changes cancel.
            dcm[r][c] = ((r == 2) != (c == 2)) ? -v : v;
        }
}

void model_to_matrix(const double dcm[3][3], matrix3& m) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            double v = dcm[r][c] * 2147483647.0;
            m.m[MODEL_AXIS[r] * 3 + MODEL_AXIS[c]] =
                model_to_int32(((r == 2) != (c == 2)) ? -v : v);
        }
}

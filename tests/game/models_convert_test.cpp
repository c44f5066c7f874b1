// The intercept point and the conversions between world fixed point and the model's doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/models/convert.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// World coordinates are whole numbers with 256 units to the foot, so this scales feet into them.
constexpr int32_t FT = 256;

// Fractions are cut toward zero on both sides, and values out of range stop at the nearest limit.
// NaN has no nearest limit and gives 0. A plain C++ cast is undefined for NaN, infinity or -3e9,
// which is why these rows exist.
TEST(ModelConvert, DoublesBecomeIntegersBySaturatingTruncation) {
    struct row {
        double v;
        int32_t want;
    } rows[] = {{1.9, 1},
                {-1.9, -1},
                {(1.0 + 1e-12) * 2147483647.0, INT32_MAX},  // a matrix element just over 1
                {-3e9, INT32_MIN},
                {std::numeric_limits<double>::quiet_NaN(), 0},
                {std::numeric_limits<double>::infinity(), INT32_MAX}};
    for (const row& r : rows) EXPECT_EQ(model_to_int32(r.v), r.want) << r.v;
}

TEST(ModelConvert, PositionsSwapXAndYAndTurnHeightIntoDepth) {
    // The extra 128 units are half a foot, so y is 2000.5 ft. Multiples of 1/256 are exact in a
    // double, which is why the checks, there and back, allow no tolerance.
    vector3 w = {1000 * FT, 2000 * FT + 128, 300 * FT};
    double m[3];
    world_to_model_position(w, m);
    EXPECT_EQ(m[0], 2000.5);
    EXPECT_EQ(m[1], 1000.0);
    EXPECT_EQ(m[2], -300.0);
    vector3 back;
    model_to_world_position(m, back);
    EXPECT_EQ(back.x, w.x);
    EXPECT_EQ(back.y, w.y);
    EXPECT_EQ(back.z, w.z);

    // Each axis leaves the world in its own way. Model x of -5 ft is world y below 0 and becomes
    // 0. Model y of 2,000,000 ft would be 512,000,000 units and stops at 268435455. Model z of
    // -200,000 ft is a height, held at 25600000 units, which is 100,000 ft.
    double outside[3] = {-5.0, 2e6, -2e5};
    model_to_world_position_clamped(outside, back);
    EXPECT_EQ(back.x, 268435455);
    EXPECT_EQ(back.y, 0);
    EXPECT_EQ(back.z, 25600000);
}

TEST(ModelConvert, AnglesAndMatricesRoundTrip) {
    // A full turn is 2^32 units. Truncation toward zero leaves both quarter turns one unit short
    // of 0x40000000 and 0xC0000000, symmetrically about 0.
    EXPECT_EQ(model_angle_to_binary(PI / 2), 0x3FFFFFFFu);
    EXPECT_EQ(model_angle_to_binary(-PI / 2), 0xC0000001u);
    // Binary angles are read as signed, so three quarters of a turn comes back as -90 degrees and
    // not 270.
    EXPECT_NEAR(binary_angle_to_model(0xC0000000u), -PI / 2, 1e-15);
    EXPECT_NEAR(binary_angle_to_model(0x40000000u), PI / 2, 1e-15);

    // Heading 90 degrees (east), pitched up 30: forward points east and up.
    trig_init();
    matrix3 m;
    // 0x15555555 is a twelfth of 2^32, or 30 degrees.
    matrix_from_angles(0x40000000u, 0x15555555u, 0, m);
    double dcm[3][3];
    matrix_to_model(m, dcm);
    // Model row 0 is the body's forward axis in north, east, down.
    EXPECT_NEAR(dcm[0][0], 0.0, 1e-6);
    // The forward axis has cos 30 = 0.866 to the east and -0.5 down, which is half a unit up.
    EXPECT_NEAR(dcm[0][1], std::cos(PI / 6), 1e-3);
    EXPECT_NEAR(dcm[0][2], -std::sin(PI / 6), 1e-3);
    matrix3 back;
    model_to_matrix(dcm, back);
    // Both directions work on fixed-point elements, so the round trip may lose a unit or two.
    for (int i = 0; i < 9; i++) EXPECT_NEAR(back.m[i], m.m[i], 2) << i;

    // A level identity in the model is north-facing: the world's forward row is +y.
    double level[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    model_to_matrix(level, back);
    // Swapping x with y and negating z applies to the body's axes as well as the world's, so the
    // two changes cancel and identity stays identity.
    const int32_t want[9] = {FIX_ONE, 0, 0, 0, FIX_ONE, 0, 0, 0, FIX_ONE};
    for (int i = 0; i < 9; i++) EXPECT_EQ(back.m[i], want[i]) << i;
    level[2][2] = 1.0 + 1e-12;
    model_to_matrix(level, back);
    // An element that scales past the largest int32 has to stop there; if it wrapped, the up axis
    // would point down.
    EXPECT_EQ(back.m[8], FIX_ONE) << "just over one never wraps to -1";
}

// Runs both ways of finding the aim point over one table of cases. Where no meeting point can be
// found, the aim falls back to the target itself: a projectile at 500 ft/s never catches a target
// leaving at 800, and one of speed 0 reaches nothing.
TEST(Intercept, AimPointsOfTheClosedAndIterativeForms) {
    const vector3 shooter = {100000 * FT, 100000 * FT, 1000 * FT};
    const vector3 east = {FIX_ONE, 0, 0}, north = {0, FIX_ONE, 0}, up = {0, 0, FIX_ONE};
    vector3 out;
    struct row {
        const char* what;
        vector3 target, direction;
        // An iteration count of -1 selects the closed form. From 0 upward it is the number of
        // times the flight time is estimated anew, so 0 gives no lead at all.
        int32_t projectile, target_speed, iterations;
        vector3 want;
        // In world units, 1/256 ft. A value of -1 marks the case whose height is only compared
        // with the target's.
        int32_t tolerance;
    } rows[] = {
        {"still target, closed",
         {101000 * FT, 100000 * FT, 1000 * FT},
         east,
         3000 * FT,
         0,
         -1,
         {101000 * FT, 100000 * FT, 1000 * FT},
         0},
        {"still target, iterated",
         {101000 * FT, 100000 * FT, 1000 * FT},
         east,
         3000 * FT,
         0,
         3,
         {101000 * FT, 100000 * FT, 1000 * FT},
         0},
        {"faster and flying away",
         {101000 * FT, 100000 * FT, 1000 * FT},
         east,
         500 * FT,
         800 * FT,
         -1,
         {101000 * FT, 100000 * FT, 1000 * FT},
         0},
        // 1000 ft ahead, crossing at a quarter of the projectile's speed: led by 250 ft.
        {"one iteration",
         {100000 * FT, 101000 * FT, 1000 * FT},
         east,
         2000 * FT,
         500 * FT,
         1,
         {100250 * FT, 101000 * FT, 1000 * FT},
         1},
        {"no iterations",
         {100000 * FT, 101000 * FT, 1000 * FT},
         east,
         2000 * FT,
         500 * FT,
         0,
         {100000 * FT, 101000 * FT, 1000 * FT},
         0},
        {"projectile speed 0",
         {100000 * FT, 101000 * FT, 1000 * FT},
         east,
         0,
         500 * FT,
         4,
         {100000 * FT, 101000 * FT, 1000 * FT},
         0},
        // Closed form, head-on: meets after 1000 / (800 + 200) s, 200 ft short of the target.
        {"head-on",
         {100000 * FT, 101000 * FT, 1000 * FT},
         {0, -FIX_ONE, 0},
         800 * FT,
         200 * FT,
         -1,
         {100000 * FT, 100800 * FT, 1000 * FT},
         2},
        {"past the world's edge",
         {100000 * FT, 1048000 * FT, 1000 * FT},
         north,
         1000 * FT,
         900 * FT,
         -1,
         {100000 * FT, 0x0FFFFFFF, 1000 * FT},
         0},
        // Climbing above 10000 ft: aimed high, only the ceiling stops it.
        {"climbing target",
         {100000 * FT, 101000 * FT, 20000 * FT},
         up,
         2000 * FT,
         500 * FT,
         -1,
         {100000 * FT, 101000 * FT, 0},
         -1},
        {"at the ceiling",
         {100000 * FT, 101000 * FT, 99990 * FT},
         up,
         2000 * FT,
         1000 * FT,
         -1,
         {100000 * FT, 101000 * FT, 25600000},
         0},
    };
    // The edge case shows why the result is limited: 948,000 ft closed at 100 ft/s takes 9480 s,
    // in which the target would fly over 8 million ft, so y stops at 0x0FFFFFFF.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        int32_t z = compute_intercept_point(shooter, r.projectile, r.target, r.direction,
                                            r.target_speed, r.iterations, out);
        // The function also returns the height it stores in out, and the two must agree.
        EXPECT_EQ(z, out.z);
        // The marker -1 can't serve as a tolerance, so it is raised to 0 here; that target climbs
        // straight up, so x and y must match exactly.
        EXPECT_NEAR(out.x, r.want.x, std::max(r.tolerance, 0));
        EXPECT_NEAR(out.y, r.want.y, std::max(r.tolerance, 0));
        if (r.tolerance >= 0)
            EXPECT_NEAR(out.z, r.want.z, r.tolerance);
        else
            EXPECT_GT(out.z, r.target.z) << "led upward, above 10000 ft";
    }
}

}  // namespace

#include "library/maths/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "library/os/file.h"
#include "support/temp_dir.h"

namespace {

constexpr double TURN = 4294967296.0;

binary_angle degrees(double d) {
    return static_cast<binary_angle>(static_cast<int64_t>(std::llround(d / 360.0 * TURN)));
}
double to_double(int32_t v) {
    return v / 2147483648.0;
}
// Signed difference of two angles, in binary-angle units.
int64_t angle_diff(binary_angle a, binary_angle b) {
    return static_cast<int32_t>(a - b);
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The tables are computed once per process in a scratch folder.
struct MathsTest : ::testing::Test {
    static void SetUpTestSuite() {
        temp_dir dir(true);
        trig_init();
    }
};

void expect_orthonormal(const matrix3& m, int tolerance) {
    for (int r = 0; r < 3; r++)
        for (int s = r; s < 3; s++) {
            vector3 a = {m.m[r * 3], m.m[r * 3 + 1], m.m[r * 3 + 2]};
            vector3 b = {m.m[s * 3], m.m[s * 3 + 1], m.m[s * 3 + 2]};
            EXPECT_NEAR(vector_dot(a, b), r == s ? FIX_ONE : 0, tolerance)
                << "rows " << r << "," << s;
        }
}

void expect_matrix_near(const matrix3& m, const double want[9], double tolerance) {
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(to_double(m.m[i]), want[i], tolerance) << "element " << i;
}

}  // namespace

TEST_F(MathsTest, FixedProductRoundsByBit30) {
    struct {
        int32_t a, b, want;
    } cases[] = {
        {FIX_ONE, FIX_ONE, 0x7FFFFFFE},
        {3, 0x40000000, 2},    // 1.5 rounds up
        {-3, 0x40000000, -1},  // -1.5 rounds toward +infinity, like the add of bit 30
        {-5, 0x40000000, -2},  // -2.5
        {-7, 0x40000000, -3},  // -3.5
        {-1, 0x20000000, 0},   // -0.25
        {1000, -FIX_ONE, -1000},
        {0, INT32_MIN, 0},
        {INT32_MIN, INT32_MIN, INT32_MIN},  // 2^31 does not fit: the 32-bit result wraps
    };
    for (const auto& c : cases) EXPECT_EQ(fix_mul(c.a, c.b), c.want) << c.a << " x " << c.b;
    // Three extreme products overflow a signed 64-bit sum; the result still wraps cleanly.
    EXPECT_EQ(fix_mul_sum3(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN),
              INT32_MIN);
    // One rounding of the sum, not one per term.
    EXPECT_EQ(fix_mul_sum2(1, 0x40000000, 1, 0x40000000), 1);
    EXPECT_EQ(fix_mul(1, 0x40000000) + fix_mul(1, 0x40000000), 2);
}

TEST_F(MathsTest, Atan2AxesAndOctantBoundaries) {
    struct {
        int32_t x, y;
        binary_angle want;
    } cases[] = {
        {0, 5, 0},           {5, 0, 0x40000000u},  {0, -5, 0x80000000u}, {-5, 0, 0xC0000000u},
        {3, 3, 0x20000000u}, {-3, 3, 0xE0000000u}, {3, -3, 0x60000000u}, {-3, -3, 0xA0000000u},
        {0, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(fix_atan2(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(MathsTest, Atan2AgreesWithLibmInEveryOctant) {
    // One step of the arctangent table is at most its first entry.
    int64_t step = arctan_table[1] + 1;
    for (int k = 0; k < 720; k++) {
        double a = (k + 0.37) * M_PI / 360.0;
        for (double r : {1000.0, 1.0e9}) {
            int32_t x = static_cast<int32_t>(r * std::sin(a)),
                    y = static_cast<int32_t>(r * std::cos(a));
            double want = std::atan2(static_cast<double>(x), static_cast<double>(y));
            if (want < 0) want += 2 * M_PI;
            binary_angle w =
                static_cast<binary_angle>(static_cast<uint64_t>(want / (2 * M_PI) * TURN));
            EXPECT_LE(std::llabs(angle_diff(fix_atan2(x, y), w)), step) << x << "," << y;
        }
    }
}

TEST_F(MathsTest, TableIndexRoundsAndReachesTheLastEntry) {
    EXPECT_EQ(trig_index(0xFFFC0000u), 8192u);
    EXPECT_EQ(fix_sin(0xFFFC0000u), 0);
    EXPECT_EQ(fix_cos(0), 2147483647);
    EXPECT_EQ(fix_sin(0x40000000u), 2147483647);
    EXPECT_EQ(fix_sin(0xFFFFFFFFu), sin_table[8192]);
    EXPECT_EQ(trig_index(0x3FFFF), 0u);  // below half a step
    EXPECT_EQ(trig_index(0x40000), 1u);  // half a step rounds up
    EXPECT_EQ(fix_asin(FIX_ONE), 0x3FFFFFFFu);
    EXPECT_EQ(fix_asin(-FIX_ONE), 0u - 0x3FFFFFFFu);
    EXPECT_EQ(fix_asin(INT32_MIN), 0u - 0x3FFFFFFFu);
    EXPECT_EQ(fix_acos(FIX_ONE), 0u);
    EXPECT_NEAR(static_cast<double>(fix_acos(-FIX_ONE)), 2147483648.0, 2.0);
}

TEST_F(MathsTest, SquareRoots) {
    struct {
        uint32_t v, want;
    } small[] = {{0, 0},
                 {1, 1},
                 {3, 1},
                 {4, 2},
                 {15, 3},
                 {16, 4},
                 {17, 4},
                 {0xFFFE0000u, 65534},
                 {0xFFFE0001u, 65535},
                 {0xFFFFFFFFu, 65535}};
    for (const auto& c : small) EXPECT_EQ(isqrt(c.v), c.want) << c.v;
    struct {
        uint64_t v;
        uint32_t want;
    } wide[] = {{0, 0},
                {1ull << 62, 1u << 31},
                {(1ull << 62) - 1, (1u << 31) - 1},
                {0xFFFFFFFE00000001ull, 0xFFFFFFFFu},
                {0xFFFFFFFE00000000ull, 0xFFFFFFFEu},
                {~0ull, 0xFFFFFFFFu}};
    for (const auto& c : wide) EXPECT_EQ(isqrt64(c.v), c.want) << c.v;
    uint32_t s = 12345;
    for (int i = 0; i < 2000; i++) {
        s = s * 1103515245u + 12345u;
        uint64_t v = static_cast<uint64_t>(s) * (s | 1u);
        uint64_t r = isqrt64(v);
        EXPECT_TRUE(r * r <= v && (r + 1) * (r + 1) > v) << v;
        uint32_t r32 = isqrt(s);
        EXPECT_TRUE(uint64_t{r32} * r32 <= s && uint64_t{r32 + 1} * (r32 + 1) > s) << s;
    }
}

TEST_F(MathsTest, Distances) {
    EXPECT_EQ(approx_dist2d(-400, 100), 425);
    EXPECT_EQ(approx_dist2d(100, -400), 425);
    EXPECT_EQ(approx_dist2d(INT32_MIN, INT32_MIN), INT32_MAX);  // saturates instead of wrapping
    EXPECT_EQ(approx_dist3d(8, -400, 100), 400 + 2 + 25);
    EXPECT_EQ(approx_dist3d(-400, 8, 100), 427);
    EXPECT_EQ(approx_dist3d(8, 100, -400), 427);
    // The largest magnitude whole and a quarter (rounded down) of each other one, whichever
    // place the largest holds, ties and the extremes included.
    const struct {
        int32_t x, y, z, want;
    } approx[] = {
        {0, 0, 0, 0},
        {3, 3, 3, 3},
        {-3, 7, 5, 8},
        {7, -5, 3, 8},
        {5, 3, -7, 8},
        {4, 4, 1, 5},
        {INT32_MIN, 0, 0, INT32_MAX},
        {INT32_MAX, 3, 3, INT32_MAX},
        {INT32_MIN / 2, INT32_MIN / 2, 0, (1 << 30) + (1 << 28)},
        {1 << 30, 1 << 30, 1 << 30, (1 << 30) + (1 << 29)},
        {-(1 << 29), 1 << 28, 1 << 28, (1 << 29) + (1 << 27)},
    };
    for (const auto& c : approx)
        EXPECT_EQ(approx_dist3d(c.x, c.y, c.z), c.want) << c.x << " " << c.y << " " << c.z;
    // Differences held to 32 bits: exact inside, the nearest end outside, never wrapped.
    const struct {
        int32_t a, b, want;
    } held[] = {
        {5, 3, 2},
        {-5, 3, -8},
        {INT32_MAX, INT32_MAX, 0},
        {INT32_MAX, -1, INT32_MAX},
        {INT32_MAX - 1, -1, INT32_MAX},
        {INT32_MAX, INT32_MIN, INT32_MAX},
        {INT32_MIN, 1, INT32_MIN},
        {INT32_MIN + 1, 1, INT32_MIN},
        {INT32_MIN, INT32_MAX, INT32_MIN},
        {-1, INT32_MAX, INT32_MIN},
        {-2, INT32_MAX, INT32_MIN},
        {0, INT32_MAX, -INT32_MAX},
        {0, INT32_MIN, INT32_MAX},
        {-1, INT32_MIN, INT32_MAX},
    };
    for (const auto& c : held) EXPECT_EQ(saturate_sub(c.a, c.b), c.want) << c.a << " " << c.b;
    EXPECT_EQ(vector_length(3, 4, 12), 13);
    EXPECT_EQ(vector_length(INT32_MIN, 0, 0), INT32_MAX);
    EXPECT_EQ(vector_length(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF), INT32_MAX);
}

TEST_F(MathsTest, Normalise) {
    vector3 v = {0, 0, 5};
    EXPECT_EQ(vector_normalise(v), 6);
    EXPECT_EQ(v.z, 1789569706);
    EXPECT_EQ(v.x, 0);
    vector3 zero = {0, 0, 0};
    EXPECT_EQ(vector_normalise(zero), 1);
    EXPECT_EQ(zero.x | zero.y | zero.z, 0);
    // Large components are halved first; the most negative one must not overflow.
    vector3 big = {INT32_MIN, 0, 0};
    EXPECT_EQ(vector_normalise(big), (1 << 30) + 1);
    EXPECT_NEAR(big.x, -FIX_ONE, 4);
    vector3 diag = {1 << 20, -(1 << 20), 1 << 20};
    vector_normalise(diag);
    EXPECT_NEAR(to_double(diag.x), 1 / std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(to_double(diag.y), -1 / std::sqrt(3.0), 1e-6);
}

// The normalisation by plain integer division, the way the fast one must answer.
vector3 normalised_by_division(vector3 v, int32_t* length) {
    int64_t c[3] = {v.x, v.y, v.z};
    auto mag = [](int64_t x) { return x < 0 ? -x : x; };
    if (mag(c[0]) > 0x3FFFFFFF || mag(c[1]) > 0x3FFFFFFF || mag(c[2]) > 0x3FFFFFFF)
        for (int64_t& e : c) e /= 2;
    int64_t len = int64_t(vector_length(int32_t(c[0]), int32_t(c[1]), int32_t(c[2]))) + 1;
    int32_t out[3];
    for (int i = 0; i < 3; i++)
        out[i] = mag(c[i]) >= len ? (c[i] > 0 ? 0x7FFFFFFF : -0x7FFFFFFF)
                                  : int32_t(c[i] * (int64_t{1} << 31) / len);
    *length = int32_t(len);
    return {out[0], out[1], out[2]};
}

TEST_F(MathsTest, NormaliseGivesTheQuotientsOfPlainDivision) {
    std::vector<vector3> cases = {
        {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 5}, {3, 4, 0}, {-3, -4, 0}, {0, 0, 7},
        {0x3FFFFFFF, 0, 0}, {0x40000000, 0, 0}, {-0x40000000, 0, 0}, {INT32_MIN, 0, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN},
        {INT32_MIN, INT32_MAX, 1}, {0x3FFFFFFF, 0x3FFFFFFF, -0x3FFFFFFF}, {1, 1, 1},
        {(1 << 20) - 1, 0, 0}, {0, (1 << 30) - 1, 0}, {1, 2, 3}, {-7, 0, 1 << 29},
        {2, 0, 1}};  // each of the last: one component within one of the length
    // Quotients that lie within a unit of 2^-31 of a whole number, where an estimate would be
    // most likely to fall on the wrong side: m x 2^31 = +-1 modulo an odd length L, and b
    // making the length L.
    auto mulmod = [](int64_t a, int64_t b, int64_t m) {
        return int64_t((unsigned __int128)(a) * (unsigned __int128)(b) % (unsigned __int128)(m));
    };
    for (int64_t L : {int64_t(1001), int64_t(65537), int64_t(1234567), int64_t(99999989),
                      int64_t(536870909), int64_t(1073741823), int64_t(1860000001)}) {
        int64_t p = 1, base = 2, e = 31;  // 2^31 modulo L
        for (; e; e >>= 1, base = mulmod(base, base, L))
            if (e & 1) p = mulmod(p, base, L);
        // The inverse of p modulo L by the extended Euclidean steps.
        int64_t r0 = L, r1 = p, s0 = 0, s1 = 1;
        while (r1) {
            int64_t q = r0 / r1, t = r0 - q * r1;
            r0 = r1, r1 = t;
            t = s0 - q * s1, s0 = s1, s1 = t;
        }
        ASSERT_EQ(r0, 1);
        int64_t inv = ((s0 % L) + L) % L;
        for (int64_t rest : {int64_t(1), L - 1, int64_t(2), L - 2}) {
            int64_t m = mulmod(rest, inv, L);
            if (m >= L - 1 || m > 0x3FFFFFFF) continue;
            // b^2 in [(L-1)^2 - m^2, L^2 - m^2): the truncated length is then L - 1.
            double want = std::sqrt(double((L - 1) * (L - 1) - m * m));
            for (int64_t b = std::max<int64_t>(0, int64_t(want) - 2); b <= int64_t(want) + 2;
                 b++) {
                if (b > 0x3FFFFFFF) break;
                if (vector_length(int32_t(m), int32_t(b), 0) + 1 == L) {
                    cases.push_back({int32_t(m), int32_t(b), 0});
                    cases.push_back({int32_t(-m), 0, int32_t(-b)});
                    break;
                }
            }
        }
    }
    ASSERT_GT(cases.size(), 40u);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 100000; i++) {
        int shift = int(next() % 32);
        auto draw = [&] { return int32_t(next()) >> shift; };
        cases.push_back({draw(), draw(), draw()});
    }
    for (const vector3& v : cases) {
        int32_t want_length;
        vector3 want = normalised_by_division(v, &want_length);
        vector3 got = v;
        int32_t length = vector_normalise(got);
        ASSERT_EQ(length, want_length) << v.x << " " << v.y << " " << v.z;
        ASSERT_EQ(got.x, want.x) << v.x << " " << v.y << " " << v.z;
        ASSERT_EQ(got.y, want.y) << v.x << " " << v.y << " " << v.z;
        ASSERT_EQ(got.z, want.z) << v.x << " " << v.y << " " << v.z;
    }
}

TEST_F(MathsTest, MatrixFromAnglesMatchesTheFormulas) {
    matrix3 m;
    matrix_from_angles(0, 0, 0, m);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(m.m[i], i % 4 == 0 ? FIX_ONE : 0, 1) << i;
    matrix_from_angles(0x40000000u, 0, 0, m);
    EXPECT_NEAR(m.m[3], FIX_ONE, 1);
    EXPECT_NEAR(m.m[4], 0, 1);
    EXPECT_EQ(m.m[5], 0);

    struct {
        double h, p, r;
    } cases[] = {{30, 10, 5}, {200, -45, 90}, {359, 80, -170}, {90, 90, 0}, {-10, -30, 45}};
    for (const auto& c : cases) {
        double h = c.h * M_PI / 180, p = c.p * M_PI / 180, r = c.r * M_PI / 180;
        double sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::cos(p),
               sr = std::sin(r), cr = std::cos(r);
        double want[9] = {cr * ch + sh * sr * sp,
                          -cr * sh + ch * sr * sp,
                          -sr * cp,  //
                          cp * sh,
                          cp * ch,
                          sp,  //
                          sr * ch - sh * cr * sp,
                          -sr * sh - ch * cr * sp,
                          cr * cp};
        matrix_from_angles(degrees(c.h), degrees(c.p), degrees(c.r), m);
        SCOPED_TRACE(testing::Message() << c.h << "," << c.p << "," << c.r);
        expect_matrix_near(m, want, 1e-3);  // tables of 8192 steps a turn
        expect_orthonormal(m, 8);
        matrix3 hp, h0;
        matrix_rotation_heading_pitch(degrees(c.h), degrees(c.p), hp);
        matrix_from_angles(degrees(c.h), degrees(c.p), 0, h0);
        for (int i = 0; i < 9; i++) EXPECT_NEAR(hp.m[i], h0.m[i], 2) << i;
    }
}

TEST_F(MathsTest, SingleAxisRotationsAndProducts) {
    binary_angle a = degrees(35), b = degrees(-70);
    double sa = std::sin(35 * M_PI / 180), ca = std::cos(35 * M_PI / 180);
    double sb = std::sin(-70 * M_PI / 180), cb = std::cos(-70 * M_PI / 180);
    matrix3 m;
    matrix_rotation_heading(a, m);
    const double heading[9] = {ca, -sa, 0, sa, ca, 0, 0, 0, 1};
    expect_matrix_near(m, heading, 1e-3);
    matrix_rotation_pitch(a, m);
    const double pitch[9] = {1, 0, 0, 0, ca, sa, 0, -sa, ca};
    expect_matrix_near(m, pitch, 1e-3);
    matrix_rotation_a(a, b, m);
    const double ra[9] = {cb, -ca * sb, -sa * sb, sb, ca * cb, sa * cb, 0, -sa, ca};
    expect_matrix_near(m, ra, 1e-3);
    matrix_rotation_c(a, b, m);
    const double rc[9] = {cb, -sa * sb, ca * sb, 0, ca, sa, -sb, -sa * cb, ca * cb};
    expect_matrix_near(m, rc, 1e-3);
    // The heading alone turns about the vertical axis of the object frames (row 1 stays put).
    heading_to_matrix(a, m);
    const double door[9] = {ca, 0, sa, 0, 1, 0, -sa, 0, ca};
    expect_matrix_near(m, door, 1e-3);
    EXPECT_EQ(m.m[0], fix_cos(a));
    EXPECT_EQ(m.m[2], fix_sin(a));
    EXPECT_EQ(m.m[4], FIX_ONE);

    // Rotating the identity gives the rotation; rotations compose in place (out aliases an input).
    matrix3 r, id;
    matrix_identity(id);
    matrix3 acc = id;
    matrix_rotate_heading(acc, a);
    matrix_rotation_heading(a, r);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(acc.m[i], r.m[i], 2) << i;
    matrix_rotate_heading(acc, 0u - a);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(acc.m[i], id.m[i], 8) << i;
    acc = id;
    matrix_rotate_pitch(acc, b);
    matrix_rotation_pitch(b, r);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(acc.m[i], r.m[i], 2) << i;
    acc = id;
    matrix_rotate_angles(acc, a, b, degrees(12));
    matrix_from_angles(a, b, degrees(12), r);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(acc.m[i], r.m[i], 3) << i;

    // transpose(m) x (m x v) returns v.
    matrix_from_angles(degrees(123), degrees(-17), degrees(61), m);
    vector3 v = {1000000, -250000, 77777}, body, back;
    matrix_mul_vector(m, v, body);
    matrix_transpose_mul_vector(m, body, back);
    EXPECT_NEAR(back.x, v.x, 4);
    EXPECT_NEAR(back.y, v.y, 4);
    EXPECT_NEAR(back.z, v.z, 4);
    matrix3 t, tt;
    matrix_transpose(t, m);
    matrix_multiply(m, t, tt);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(tt.m[i], id.m[i], 8) << i;
    matrix_transpose(t, t);
    for (int i = 0; i < 9; i++) EXPECT_EQ(t.m[i], m.m[i]);
}

TEST_F(MathsTest, AxisRotation) {
    struct {
        vector3 axis;
        double degrees;
        double want[9];
        double tolerance;  // 35 degrees lies between table steps
    } cases[] = {
        {{0, 0, FIX_ONE},
         35,
         {std::cos(35 * M_PI / 180), -std::sin(35 * M_PI / 180), 0, std::sin(35 * M_PI / 180),
          std::cos(35 * M_PI / 180), 0, 0, 0, 1},
         1e-3},
        // Half a turn: 1 - cos is 2.0, which must not wrap.
        {{FIX_ONE, 0, 0}, 180, {1, 0, 0, 0, -1, 0, 0, 0, -1}, 1e-6},
        {{0, FIX_ONE, 0}, 90, {0, 0, 1, 0, 1, 0, -1, 0, 0}, 1e-6},
    };
    for (const auto& c : cases) {
        matrix3 m;
        matrix_axis_rotation(c.axis, degrees(c.degrees), m);
        SCOPED_TRACE(c.degrees);
        expect_matrix_near(m, c.want, c.tolerance);
    }
    vector3 u = {1 << 20, 1 << 20, 1 << 20};
    vector_normalise(u);
    matrix3 m;
    matrix_axis_rotation(u, degrees(120),
                         m);  // a third of a turn about the diagonal cycles the axes
    const double cycle[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    expect_matrix_near(m, cycle, 1e-3);
}

TEST_F(MathsTest, LookAtAndDirection) {
    matrix3 m;
    matrix_look_at({0, FIX_ONE, 0}, m);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(m.m[i], i % 4 == 0 ? FIX_ONE : 0, 2) << i;

    vector3 d = {1 << 28, 2 << 28,
                 -(1 << 28)};  // long enough that the +1 of the length does not show
    vector_normalise(d);
    matrix_look_at(d, m);
    EXPECT_EQ(m.m[3], d.x);
    EXPECT_EQ(m.m[4], d.y);
    EXPECT_EQ(m.m[5], d.z);
    EXPECT_EQ(m.m[2], 0);
    EXPECT_GT(m.m[8], 0);  // up points up
    expect_orthonormal(m, 8);

    matrix_from_direction(d, m);
    EXPECT_NEAR(to_double(m.m[3]), to_double(d.x), 1e-3);
    EXPECT_NEAR(to_double(m.m[4]), to_double(d.y), 1e-3);
    EXPECT_NEAR(to_double(m.m[5]), to_double(d.z), 1e-3);
    expect_orthonormal(m, 8);
}

TEST_F(MathsTest, HeadingAndPitchOfVectors) {
    struct {
        vector3 v;
        binary_angle heading, pitch;
    } cases[] = {
        {{0, 0, 0}, 0, 0},
        {{0, 0, 100}, 0, 0x40000000u},
        {{100, 100, 0}, 0x20000000u, 0},
        {{0, -100, 100}, 0x80000000u, 0x20000000u},
        {{-100, 0, -100}, 0xC0000000u, 0xE0000000u},
    };
    for (const auto& c : cases) {
        binary_angle h = 1, p = 1;
        vector_heading_pitch(c.v, &h, &p);
        EXPECT_EQ(h, c.heading) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(p, c.pitch) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
    // The horizontal length exceeds 32 bits here; the pitch is still atan(1 / sqrt 2).
    binary_angle h, p;
    vector_heading_pitch({INT32_MAX, INT32_MAX, INT32_MAX}, &h, &p);
    EXPECT_EQ(h, 0x20000000u);
    EXPECT_LE(std::llabs(angle_diff(p, degrees(35.2643897))), arctan_table[1] + 1);

    binary_angle dh, dp;
    binary_angle r =
        vector_angle_difference({100 << 16, 100 << 16, 0}, &dp, {0, 100 << 16, 0}, &dh);
    EXPECT_EQ(dh, 0x20000000u);
    EXPECT_EQ(dp, 0u);
    EXPECT_EQ(r, dp);
    vector_angle_difference({0, 100 << 16, 100 << 16}, &dp, {100 << 16, 0, 0}, &dh);
    EXPECT_EQ(dh, 0u - 0x40000000u);
    EXPECT_LE(std::llabs(angle_diff(dp, 0x20000000u)),
              1 << 22);  // pitch over the approximate distance
}

TEST_F(MathsTest, SegmentDistanceAndClosestPoint) {
    struct {
        vector3 a, b, c;
        int32_t distance;  // SEGMENT_OUTSIDE when the foot is off the segment
        vector3 closest;
        int tolerance;
    } cases[] = {
        {{0, 0, 0}, {1000000, 0, 0}, {500000, 300000, 0}, 300000, {500000, 0, 0}, 300},
        // Short segments show the +1 of the normalised lengths.
        {{0, 0, 0}, {1000, 0, 0}, {500, 300, 0}, 303, {498, 0, 0}, 1},
        {{0, 0, 0}, {1000, 0, 0}, {-10, 300, 0}, SEGMENT_OUTSIDE, {1000, 0, 0}, 0},
        {{0, 0, 0}, {1000, 0, 0}, {1200, 300, 0}, SEGMENT_OUTSIDE, {1000, 0, 0}, 0},
        {{1 << 26, 1 << 26, 0},
         {(1 << 26) + (1 << 22), 1 << 26, 1 << 20},
         {(1 << 26) + (1 << 21), 1 << 26, 0},
         0,
         {0, 0, 0},
         0},
        // On the line itself the distance is 0.
        {{100, 100, 100}, {100, 100, 100100}, {100, 100, 50100}, 0, {100, 100, 50100}, 40},
    };
    for (const auto& c : cases) {
        vector3 out = {-1, -1, -1};
        int32_t d = segment_closest_point(c.a, c.b, c.c, out);
        EXPECT_EQ(point_segment_distance(c.a, c.b, c.c), d);
        if (c.distance == SEGMENT_OUTSIDE) {
            EXPECT_EQ(d, SEGMENT_OUTSIDE);
            EXPECT_EQ(out.x, c.b.x);
            EXPECT_EQ(out.y, c.b.y);
            EXPECT_EQ(out.z, c.b.z);
            continue;
        }
        if (c.distance == 0 && c.tolerance == 0) {
            // Checked against a floating-point projection.
            double ab[3] = {double(c.b.x) - c.a.x, double(c.b.y) - c.a.y, double(c.b.z) - c.a.z};
            double ac[3] = {double(c.c.x) - c.a.x, double(c.c.y) - c.a.y, double(c.c.z) - c.a.z};
            double l = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
            double t = (ab[0] * ac[0] + ab[1] * ac[1] + ab[2] * ac[2]) / l;
            double dist = std::sqrt(ac[0] * ac[0] + ac[1] * ac[1] + ac[2] * ac[2] - t * t);
            EXPECT_NEAR(d, dist, dist * 2e-3 + 2);
            EXPECT_NEAR(out.x, c.a.x + ab[0] * t / l, l * 2e-3);
            EXPECT_NEAR(out.z, c.a.z + ab[2] * t / l, l * 2e-3);
            continue;
        }
        EXPECT_NEAR(d, c.distance, c.tolerance);
        EXPECT_NEAR(out.x, c.closest.x, c.tolerance);
        EXPECT_NEAR(out.y, c.closest.y, c.tolerance);
        EXPECT_NEAR(out.z, c.closest.z, c.tolerance);
    }
}

TEST_F(MathsTest, TablesOfMultiples) {
    int32_t t17[17];
    mul_table_17(0x7FFFFFFF, t17);
    EXPECT_EQ(t17[16], 0x1FFFFFFF);
    EXPECT_EQ(t17[0], -0x1FFFFFFF);
    EXPECT_EQ(t17[8], 0);

    struct {
        void (*fill)(int32_t, int32_t*);
        int entries, centre, shift;
    } kinds[] = {{mul_table_17, 17, 8, 5},
                 {mul_table_257, 257, 128, 13},
                 {mul_table_65a, 65, 32, 19},
                 {mul_table_65b, 65, 32, 25}};
    for (const auto& k : kinds)
        for (int32_t m : {0, 1, -1, 0x7FFFFFFF, -0x7FFFFFFF, INT32_MIN, 123456789, -987654321}) {
            std::vector<int32_t> t(static_cast<size_t>(k.entries), 99);
            k.fill(m, t.data());
            for (int j = 0; j <= k.centre; j++) {
                int64_t want = (int64_t{j} * m) >> k.shift;
                EXPECT_EQ(t[static_cast<size_t>(k.centre + j)], want)
                    << k.entries << " m=" << m << " j=" << j;
                EXPECT_EQ(t[static_cast<size_t>(k.centre - j)], -want)
                    << k.entries << " m=" << m << " j=" << j;
            }
        }
    int32_t z[33];
    mul_table_257_z(-0x7FFFFFFF, z);
    for (int i = 0; i <= 32; i++) EXPECT_EQ(z[i], (int64_t{i} * -0x7FFFFFFF) >> 13) << i;
}

TEST_F(MathsTest, NonLocalExit) {
    ctx_buffer outer, inner;
    std::vector<int> trail;
    struct guard {
        std::vector<int>& t;
        ~guard() { t.push_back(9); }
    };
    EXPECT_EQ(ctx_save(outer, [&] { trail.push_back(1); }), 0);
    std::function<void(int)> dive = [&](int depth) {
        guard g{trail};
        if (depth == 0) ctx_restore(outer, 7);
        dive(depth - 1);
    };
    EXPECT_EQ(ctx_save(outer, [&] { dive(3); }), 7);
    EXPECT_EQ(trail,
              (std::vector<int>{1, 9, 9, 9, 9}));  // every frame on the way out was destroyed
    EXPECT_EQ(ctx_save(outer, [&] { ctx_restore(outer, 0); }), 1);
    // A restore aimed at the outer buffer passes through an inner save.
    int got_inner = -1;
    int got_outer =
        ctx_save(outer, [&] { got_inner = ctx_save(inner, [&] { ctx_restore(outer, 5); }); });
    EXPECT_EQ(got_outer, 5);
    EXPECT_EQ(got_inner, -1);
}

TEST_F(MathsTest, RandomGenerators) {
    lib_srand(1);
    EXPECT_EQ(lib_rand(), 41);
    EXPECT_EQ(lib_rand(), 18467);
    EXPECT_EQ(lib_rand(), 6334);
    lib_srand(0);
    EXPECT_EQ(lib_rand(), 38);
    lib_random_seed = 0xFFFFFFFFu;
    EXPECT_EQ(lib_random_step(), 0xFFFFFFFFu * 1103515245u + 12345u);
    EXPECT_EQ(lib_random_seed, 0xFFFFFFFFu * 1103515245u + 12345u);
}

TEST_F(MathsTest, LooksDrawTheSharedNumbersUntilSetApart) {
    // Alone the looks' draws are rand's and the shared seed's own, as they always were; set
    // apart they give the same kind of numbers and leave both generators where they stand.
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart);
        lib_looks_apart(apart);
        lib_srand(1);
        lib_random_seed = 5;
        int looks = lib_looks_rand();
        uint32_t step = lib_looks_random_step();
        EXPECT_GE(looks, 0);
        EXPECT_LE(looks, 0x7fff);
        if (!apart) {
            EXPECT_EQ(looks, 41);
            EXPECT_EQ(step, 5u * 1103515245u + 12345u);
            EXPECT_EQ(lib_rand(), 18467) << "the draw moved rand on";
        } else {
            EXPECT_EQ(lib_rand_state(), 1u);
            EXPECT_EQ(lib_random_seed, 5u);
            EXPECT_NE(lib_looks_rand(), lib_looks_rand()) << "a generator, not a constant";
        }
    }
    lib_looks_apart(false);
}

namespace {

struct table_file {
    const char* name;
    size_t bytes;
    const int32_t* table;
    int32_t (*formula)(int);
};

const table_file table_files[] = {
    {"SINCOS.TBL", 40964, sin_table, trig_compute_sin},
    {"ARCSIN.TBL", 32772, arcsin_table, trig_compute_arcsin},
    {"ARCCOS.TBL", 32772, arccos_table, trig_compute_arccos},
    {"ARCTAN.TBL", 16388, arctan_table, trig_compute_arctan},
};

}  // namespace

TEST(TrigTables, WrittenWhenMissingWithExactSizesAndFormulas) {
    temp_dir dir(true);
    trig_init();
    for (const auto& f : table_files) {
        std::vector<uint8_t> bytes = read_bytes(dir.path / f.name);
        ASSERT_EQ(bytes.size(), f.bytes) << f.name;
        for (size_t i = 0; i < f.bytes / 4; i++) {
            int32_t v = static_cast<int32_t>(get_le32(&bytes[i * 4]));
            ASSERT_EQ(v, f.table[i]) << f.name << " entry " << i;
            // libm may differ in the last unit between machines.
            ASSERT_NEAR(v, f.formula(static_cast<int>(i)), 1) << f.name << " entry " << i;
        }
    }
    // Independent checks of the formulas at known points.
    EXPECT_EQ(sin_table[0], 0);
    EXPECT_EQ(sin_table[2048], 2147483647);
    EXPECT_EQ(sin_table[6144], -2147483647);
    EXPECT_EQ(arcsin_table[0], 0);
    EXPECT_EQ(arcsin_table[8192], 0x3FFFFFFF);
    EXPECT_EQ(arccos_table[0], 0x3FFFFFFF);
    EXPECT_EQ(arccos_table[8192], 0);
    EXPECT_EQ(arctan_table[4096], 0x1FFFFFFF);
    EXPECT_NEAR(arcsin_table[4096], 4294967295.0 / 12, 1);  // asin(1/2) = 30 degrees
}

TEST(TrigTables, ReadFromFilesOfTheRightSizeOnly) {
    temp_dir dir(true);
    trig_init();
    // A file of the right size is taken as it is (mark one entry to see it was read).
    std::vector<uint8_t> sin_bytes = read_bytes(dir.path / "SINCOS.TBL");
    put_le32(&sin_bytes[4 * 10], 0x12345678u);
    std::ofstream(dir.path / "SINCOS.TBL", std::ios::binary)
        .write(reinterpret_cast<char*>(sin_bytes.data()),
               static_cast<std::streamsize>(sin_bytes.size()));
    // A short file and a long one are ignored, recomputed and rewritten.
    std::filesystem::resize_file(dir.path / "ARCTAN.TBL", 100);
    std::filesystem::resize_file(dir.path / "ARCSIN.TBL", 32776);
    arctan_table[50] = 0;
    arcsin_table[50] = 0;
    trig_init();
    EXPECT_EQ(sin_table[10], 0x12345678);
    EXPECT_EQ(arctan_table[50], trig_compute_arctan(50));
    EXPECT_EQ(arcsin_table[50], trig_compute_arcsin(50));
    EXPECT_EQ(std::filesystem::file_size(dir.path / "ARCTAN.TBL"), 16388u);
    EXPECT_EQ(std::filesystem::file_size(dir.path / "ARCSIN.TBL"), 32772u);
    // Leave the true tables behind for later tests in this process.
    std::filesystem::remove(dir.path / "SINCOS.TBL");
    trig_init();
    EXPECT_EQ(sin_table[10], trig_compute_sin(10));
}

TEST(TrigTables, MathsInitSeedsBothGenerators) {
    temp_dir dir(true);
    lib_random_seed = 77;
    lib_srand(5);
    maths_init();
    EXPECT_EQ(lib_random_seed, 0u);
    EXPECT_EQ(lib_rand(), 38);
}

// A segment of the given length from a along dir, with two unit directions across it, its bound
// and its probe.
struct test_segment {
    vector3 a, b;
    double u[3], p[3], q[3];
    segment_bound s;
    segment_probe probe;
    test_segment(vector3 from, const double* dir, double length) : a(from) {
        double n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (int i = 0; i < 3; i++) u[i] = dir[i] / n;
        p[0] = u[1] - u[2], p[1] = u[2] - u[0], p[2] = u[0] - u[1];
        if (std::abs(p[0]) + std::abs(p[1]) + std::abs(p[2]) < 1e-9) p[0] = 1, p[1] = -1;
        double pn = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (double& v : p) v /= pn;
        q[0] = u[1] * p[2] - u[2] * p[1], q[1] = u[2] * p[0] - u[0] * p[2],
        q[2] = u[0] * p[1] - u[1] * p[0];
        b = {a.x + static_cast<int32_t>(std::lround(u[0] * length)),
             a.y + static_cast<int32_t>(std::lround(u[1] * length)),
             a.z + static_cast<int32_t>(std::lround(u[2] * length))};
        s = segment_bound_of(a, b);
        probe = segment_probe_of(a, b);
    }
};

// The floating-point bound may pass over a point only when the tables' distance is outside the
// segment or at least the radius, and every point the tables find within the radius lies within
// the bound's reach of the line. Swept around the radius plus the arc cosine table's shortfall,
// where the tables' answer falls furthest below the true distance.
TEST_F(MathsTest, SegmentBoundPassesOverOnlyWhatTheTablesMiss) {
    const double lengths[] = {256, 300, 7680, 262144, 4.0e6, 1.0e8, 5.3e8};
    const double dirs[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {3, -7, 2}, {-1, 2, 9}};
    const double along[] = {-0.01, 0, 0.001, 0.37, 0.999, 1, 1.00002};
    const int32_t radii[] = {0, 1, 256, 7680, 262144};
    uint32_t seed = 12345;
    auto unit = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    double worst_shortfall = 0;  // of the tables' distance under the line's, per unit of w
    for (double length : lengths)
        for (const auto& dir : dirs) {
            test_segment seg({1 << 27, 1 << 27, 1 << 26}, dir, length);
            const vector3 &a = seg.a, &b = seg.b;
            const double *u = seg.u, *p = seg.p, *q = seg.q;
            const segment_bound& s = seg.s;
            const segment_probe& probe = seg.probe;
            double real = std::sqrt(s.length_sq);
            for (double t : along)
                for (int32_t r : radii)
                    for (int step = 0; step <= 80; step++) {
                        double angle = unit() * 6.283185307179586;
                        double w_along = t * real;
                        double f = step * 0.0004;  // 0 to 3.2% of the distance from a
                        double off = r + f * std::abs(w_along) + (step % 3) * 2.0;
                        double c3[3];
                        for (int i = 0; i < 3; i++)
                            c3[i] = (&a.x)[i] + u[i] * w_along +
                                    off * (std::cos(angle) * p[i] + std::sin(angle) * q[i]);
                        vector3 c{static_cast<int32_t>(std::lround(c3[0])),
                                  static_cast<int32_t>(std::lround(c3[1])),
                                  static_cast<int32_t>(std::lround(c3[2]))};
                        int32_t d = point_segment_distance(probe, c);
                        double wx = c.x - s.ax, wy = c.y - s.ay, wz = c.z - s.az;
                        double cx = wy * s.dz - wz * s.dy, cy = wz * s.dx - wx * s.dz,
                               cz = wx * s.dy - wy * s.dx;
                        double line = std::sqrt(cx * cx + cy * cy + cz * cz) / real;
                        double w = std::sqrt(wx * wx + wy * wy + wz * wz);
                        if (d != SEGMENT_OUTSIDE && w > 1e5)
                            worst_shortfall = std::max(worst_shortfall, (line - d) / w);
                        if (segment_bound_beyond(s, c, r)) {
                            ASSERT_TRUE(d == SEGMENT_OUTSIDE || d >= r)
                                << "length " << length << " t " << t << " r " << r << " f " << f
                                << " d " << d;
                        } else if (s.usable && line > 1.1 * (r + w / 64 + 4)) {
                            ADD_FAILURE() << "a far point not passed over: length " << length
                                          << " r " << r << " f " << f;
                        }
                        if (d != SEGMENT_OUTSIDE && d < r) {
                            ASSERT_LT(line, segment_bound_reach(s, r))
                                << "length " << length << " t " << t << " r " << r << " f " << f;
                        }
                    }
        }
    // The sweep reaches where the tables fall short the most (sqrt(2 x 0.5 / 8192) = 1.1%).
    EXPECT_GT(worst_shortfall, 0.0105);
    // Unusable: under a foot, or a side of 2^29; a point 2^29 or more from the start.
    vector3 a{1000, 1000, 0};
    EXPECT_FALSE(segment_bound_of(a, {1255, 1000, 0}).usable);
    EXPECT_TRUE(segment_bound_of(a, {1256, 1000, 0}).usable);
    EXPECT_FALSE(segment_bound_of(a, {1000, 1000, 1000 + (1 << 29)}).usable);
    segment_bound far = segment_bound_of(a, {200000, 1000, 0});
    EXPECT_TRUE(segment_bound_beyond(far, {100000, 100000, 0}, 256));
    EXPECT_FALSE(segment_bound_beyond(far, {100000, 100000, 1000 + (1 << 29)}, 256));
}

// The distance worked out from the bound is the probe's to the unit, or says it cannot tell: at
// the end of the segment (the victim of a line of sight), at its start, a few units either side
// of its end (where the foot's distance along is close to the length) and at random around the
// line, where the cosines fall on every side of the arc cosine table's half steps. Where it
// passes a point over, the probe's answer is outside or at least the radius.
TEST_F(MathsTest, SegmentBoundDistanceIsTheProbesAnswer) {
    const double lengths[] = {256, 257, 7680, 262144, 4.0e6, 1.0e8, 5.3e8};
    const double dirs[][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 1, 0}, {3, -7, 2}, {-1, 2, 9}};
    const int32_t radii[] = {1, 7680, 262144};
    uint32_t seed = 4242;
    auto unit = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    int64_t asked = 0, told = 0, ends_told = 0, ends = 0, around = 0, around_told = 0;
    auto check = [&](const segment_bound& s, const segment_probe& probe, const vector3& c,
                     int32_t r) {
        int32_t quick = segment_bound_distance(s, c, r);
        int32_t plain = point_segment_distance(probe, c);
        asked++;
        if (quick < 0) return false;
        told++;
        if (quick == SEGMENT_OUTSIDE)
            EXPECT_TRUE(plain == SEGMENT_OUTSIDE || plain >= r)
                << c.x << " " << c.y << " " << c.z << " plain " << plain;
        else
            EXPECT_EQ(quick, plain) << c.x << " " << c.y << " " << c.z << " r " << r;
        return true;
    };
    for (double length : lengths)
        for (const auto& dir : dirs) {
            test_segment seg({1 << 28, 1 << 28, 1 << 28}, dir, length);
            if (!seg.s.usable) continue;
            ASSERT_EQ(seg.s.length, seg.probe.length);
            auto ask = [&](const vector3& c, int32_t r) { return check(seg.s, seg.probe, c, r); };
            const vector3 &a = seg.a, &b = seg.b;
            for (int32_t r : radii) {
                // Far ends lie so near the line's direction that the rounded cosine
                // could wrap: those are left to the probe.
                bool told_end = ask(b, r);
                if (length <= 4.0e6) ends++, ends_told += told_end;
                ask(a, r);
                for (int i = -3; i <= 3; i++)
                    for (int j = -3; j <= 3; j++)
                        for (int k = -3; k <= 3; k++)
                            ask({b.x + i, b.y + j, b.z + k}, r);
            }
            for (int i = 0; i < 40000; i++) {
                int32_t r = radii[i % 3];
                double along = (unit() * 1.1 - 0.05) * length;
                double off = unit() * (3.0 * r + 0.03 * std::abs(along));
                double angle = unit() * 6.283185307179586;
                vector3 c{};
                for (int e = 0; e < 3; e++)
                    (&c.x)[e] = static_cast<int32_t>(std::lround(
                        (&a.x)[e] + seg.u[e] * along +
                        off * (std::cos(angle) * seg.p[e] + std::sin(angle) * seg.q[e])));
                around++;
                around_told += ask(c, r);
            }
        }
    // It tells nearly always, and at the end of every segment but the longest.
    EXPECT_GT(around_told, around * 97 / 100) << around_told << " of " << around;
    EXPECT_EQ(ends_told, ends);
    EXPECT_GT(told, asked / 2);
    // Unusable bounds and points 2^29 or more from the start leave it to the probe.
    vector3 a{1000, 1000, 0};
    EXPECT_EQ(segment_bound_distance(segment_bound_of(a, {1255, 1000, 0}), a, 256), -1);
    EXPECT_EQ(segment_bound_distance(segment_bound_of(a, {200000, 1000, 0}),
                                     {100000, 1000, 1000 + (1 << 29)}, 256),
              -1);
}

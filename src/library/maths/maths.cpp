// Fixed-point maths: every 1.31 product is one 32 x 32 to 64-bit multiplication, rounded by bit 30.
// Sums and negations wrap in unsigned arithmetic, as the 32-bit originals of these formulas do.
#include "library/maths/maths.h"

#include <cmath>
#include <vector>

#include "library/os/file.h"

int32_t sin_table[SIN_TABLE_ENTRIES];
int32_t* const cos_table = sin_table + 2048;
int32_t arcsin_table[ARCSIN_TABLE_ENTRIES];
int32_t arccos_table[ARCCOS_TABLE_ENTRIES];
int32_t arctan_table[ARCTAN_TABLE_ENTRIES];

uint32_t lib_random_seed = 0;

namespace {

uint32_t rand_seed = 1;

constexpr auto prod = fix_prod;
constexpr auto round31 = fix_round31;

int32_t wadd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wsub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wneg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

int64_t mag(int64_t v) {
    return v < 0 ? -v : v;
}

// Index into the arcsine and arccosine tables: |v| rounded to 1/8192 (0..8192).
uint32_t arc_index(int32_t v) {
    uint64_t m = static_cast<uint64_t>(mag(v));
    return static_cast<uint32_t>((m >> 18) + ((m >> 17) & 1u));
}

// fix_atan2 over magnitudes wider than 32 bits (a horizontal length may reach 2^31.5).
binary_angle atan2_wide(int64_t x, int64_t y) {
    if (x == 0) return y < 0 ? ANGLE_180 : 0u;
    if (y == 0) return x > 0 ? ANGLE_90 : ANGLE_270;
    uint64_t ax = static_cast<uint64_t>(mag(x));
    uint64_t ay = static_cast<uint64_t>(mag(y));
    if (ax == ay) {
        if (x > 0) return y > 0 ? 0x20000000u : 0x60000000u;
        return y < 0 ? 0xA0000000u : 0xE0000000u;
    }
    uint64_t small = ax < ay ? ax : ay;
    uint64_t large = ax < ay ? ay : ax;
    uint64_t q = (small << 31) / large;  // small < 2^33, so no overflow; q < 2^31
    binary_angle a = static_cast<uint32_t>(arctan_table[(q >> 19) + ((q >> 18) & 1u)]);
    bool y_larger = ax < ay;
    if (x > 0 && y > 0) return y_larger ? a : ANGLE_90 - a;
    if (x > 0) return y_larger ? ANGLE_180 - a : ANGLE_90 + a;
    if (y > 0) return y_larger ? 0u - a : a - ANGLE_90;
    return y_larger ? ANGLE_180 + a : ANGLE_270 - a;
}

void set_rows(matrix3& out, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
              int32_t g, int32_t h, int32_t i) {
    out = matrix3{{a, b, c, d, e, f, g, h, i}};
}

}  // namespace

binary_angle fix_asin(int32_t v) {
    binary_angle a = static_cast<uint32_t>(arcsin_table[arc_index(v)]);
    return v < 0 ? 0u - a : a;
}

binary_angle fix_acos(int32_t v) {
    binary_angle a = static_cast<uint32_t>(arccos_table[arc_index(v)]);
    return v < 0 ? ANGLE_180 - a : a;
}

uint32_t isqrt(uint32_t v) {
    if (v == 0) return 0;
    uint32_t bit = 0x8000;
    for (uint32_t mask = 0xC0000000u; (v & mask) == 0; mask >>= 2) bit >>= 1;
    uint32_t result = 0;
    for (; bit; bit >>= 1) {
        uint32_t r = result + bit;
        uint32_t sq = r * r;  // r < 2^16: no wrap
        if (sq == v) return r;
        if (sq < v) result = r;
    }
    return result;
}

uint32_t isqrt64(uint64_t v) {
    if (v == 0) return 0;
    uint64_t bit = 0x80000000u;
    for (uint64_t mask = 0xC000000000000000ull; (v & mask) == 0; mask >>= 2) bit >>= 1;
    uint64_t result = 0;
    for (; bit; bit >>= 1) {
        uint64_t r = result + bit;
        uint64_t sq = r * r;  // r < 2^32: no wrap
        if (sq == v) return static_cast<uint32_t>(r);
        if (sq < v) result = r;
    }
    return static_cast<uint32_t>(result);
}

int32_t vector_length(int32_t x, int32_t y, int32_t z) {
    double dx = x, dy = y, dz = z;
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    return len >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(len);
}

int32_t vector_normalise(vector3& v) {
    int64_t c[3] = {v.x, v.y, v.z};
    if (mag(c[0]) > 0x3FFFFFFF || mag(c[1]) > 0x3FFFFFFF || mag(c[2]) > 0x3FFFFFFF)
        for (int64_t& e : c) e /= 2;
    int64_t len =
        static_cast<int64_t>(vector_length(static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]),
                                           static_cast<int32_t>(c[2]))) +
        1;
    // c x 2^31 / len truncated, from a floating-point estimate put right by its remainder: the
    // estimate is within one of the quotient, and three integer divisions cost far more.
    double scale = 2147483648.0 / static_cast<double>(len);
    int32_t out[3];
    for (int i = 0; i < 3; i++) {
        int64_t m = mag(c[i]);
        if (m >= len) {
            out[i] = c[i] > 0 ? 0x7FFFFFFF : -0x7FFFFFFF;
            continue;
        }
        int64_t q = static_cast<int64_t>(static_cast<double>(m) * scale);
        int64_t rest = (m << 31) - q * len;
        if (rest < 0)
            q--;
        else if (rest >= len)
            q++;
        out[i] = static_cast<int32_t>(c[i] < 0 ? -q : q);
    }
    v = {out[0], out[1], out[2]};
    return static_cast<int32_t>(len);
}

void vector_sub(const vector3& a, const vector3& b, vector3& out) {
    out = {wsub(a.x, b.x), wsub(a.y, b.y), wsub(a.z, b.z)};
}

binary_angle vector_angle_difference(const vector3& a, binary_angle* pitch_out, const vector3& b,
                                     binary_angle* heading_out) {
    auto heading = [](const vector3& v) { return fix_atan2(v.x >> 16, v.y >> 16); };
    auto pitch = [](const vector3& v) {
        return fix_atan2(v.z >> 16, approx_dist2d(v.x >> 16, v.y >> 16));
    };
    binary_angle dh = heading(a) - heading(b);
    binary_angle dp = pitch(a) - pitch(b);
    if (heading_out) *heading_out = dh;
    if (pitch_out) *pitch_out = dp;
    return dp;
}

void vector_heading_pitch(const vector3& v, binary_angle* heading, binary_angle* pitch) {
    uint64_t sq = prod(v.x, v.x) + prod(v.y, v.y);  // at most 2^63: fits unsigned
    int64_t horizontal = isqrt64(sq);
    if (heading) *heading = horizontal == 0 ? 0u : atan2_wide(v.x, v.y);
    if (pitch) *pitch = v.z == 0 ? 0u : atan2_wide(v.z, horizontal);
}

binary_angle fix_atan2(int32_t x, int32_t y) {
    return atan2_wide(x, y);
}

segment_probe segment_probe_of(const vector3& a, const vector3& b) {
    segment_probe s{a, {}, 0};
    vector_sub(b, a, s.u);
    s.length = vector_normalise(s.u);
    return s;
}

int32_t point_segment_distance(const segment_probe& s, const vector3& c) {
    vector3 w;
    vector_sub(c, s.a, w);
    int32_t l2 = vector_normalise(w);
    int32_t k = vector_dot(s.u, w);
    if (k < 0) return SEGMENT_OUTSIDE;
    if (fix_mul(l2, k) > s.length) return SEGMENT_OUTSIDE;
    return fix_mul(l2, fix_sin(fix_acos(k)));
}

namespace {

// Sides from here on might be halved by vector_normalise or wrap in vector_sub.
constexpr double BOUND_SIDE_LIMIT = 536870912.0;  // 2^29
// The arc cosine of the rounded cosine can make the sine up to 0.0111 + 0.0004 short of the true
// one, times the length (which is at least the true one); 1/64 covers it with room to spare.
constexpr double TABLE_SHORTFALL = 1.0 / 64;
// Rounding of the products and the lengths' + 1, in units.
constexpr double ROUNDING_SLACK = 4;

bool bound_side_ok(double v) {
    return v > -BOUND_SIDE_LIMIT && v < BOUND_SIDE_LIMIT;
}

}  // namespace

segment_bound segment_bound_of(const vector3& a, const vector3& b) {
    segment_bound s{};
    s.ax = a.x, s.ay = a.y, s.az = a.z;
    s.dx = double(b.x) - a.x, s.dy = double(b.y) - a.y, s.dz = double(b.z) - a.z;
    s.length_sq = s.dx * s.dx + s.dy * s.dy + s.dz * s.dz;
    s.usable = bound_side_ok(s.dx) && bound_side_ok(s.dy) && bound_side_ok(s.dz) &&
               s.length_sq >= 256.0 * 256.0;
    // As vector_length: the same sum in the same order, truncated (sides under 2^29, so neither
    // halved by the normalising nor near the saturation).
    if (s.usable) {
        s.length = static_cast<int32_t>(std::sqrt(s.length_sq)) + 1;
        s.inverse_length_sq = 1 / s.length_sq;
    }
    return s;
}

bool segment_bound_beyond(const segment_bound& s, const vector3& c, int32_t r) {
    if (!s.usable) return false;
    double wx = c.x - s.ax, wy = c.y - s.ay, wz = c.z - s.az;
    if (!bound_side_ok(wx) || !bound_side_ok(wy) || !bound_side_ok(wz)) return false;
    double w_sq = wx * wx + wy * wy + wz * wz;
    // The distance from the line, squared: |w x d|^2 / |d|^2.
    double cx = wy * s.dz - wz * s.dy, cy = wz * s.dx - wx * s.dz, cz = wx * s.dy - wy * s.dx;
    double line_sq = (cx * cx + cy * cy + cz * cz) / s.length_sq;
    double need = double(r) + std::sqrt(w_sq) * TABLE_SHORTFALL + ROUNDING_SLACK;
    return line_sq >= need * need;
}

int32_t segment_bound_distance(const segment_bound& s, const vector3& c, int32_t r) {
    if (!s.usable) return -1;
    double wx = c.x - s.ax, wy = c.y - s.ay, wz = c.z - s.az;
    // Sides under 2^29: c - a neither wraps nor is halved by the normalising.
    if (!bound_side_ok(wx) || !bound_side_ok(wy) || !bound_side_ok(wz)) return -1;
    double w_sq = wx * wx + wy * wy + wz * wz;
    double w_length = std::sqrt(w_sq);
    double cx = wy * s.dz - wz * s.dy, cy = wz * s.dx - wx * s.dz, cz = wx * s.dy - wy * s.dx;
    // Multiplied by the inverse: a rounding far inside the slack.
    double line_sq = (cx * cx + cy * cy + cz * cz) * s.inverse_length_sq;
    double need = double(r) + w_length * TABLE_SHORTFALL + ROUNDING_SLACK;
    if (line_sq >= need * need) return SEGMENT_OUTSIDE;
    // The probe's cosine k is the dot product of the two truncated unit vectors, rounded: within
    // 2 sqrt(3) + 1/2 of cosine, the exact dot product over both lengths + 1, in 1.31 units.
    constexpr double UNSURE = 16, ONE = 2147483648.0, TABLE_STEP = 262144.0;
    int64_t w_len = static_cast<int64_t>(w_length) + 1;  // vector_length(w) + 1
    int64_t dot = static_cast<int64_t>(s.dx) * static_cast<int64_t>(wx) +
                  static_cast<int64_t>(s.dy) * static_cast<int64_t>(wy) +
                  static_cast<int64_t>(s.dz) * static_cast<int64_t>(wz);
    double cosine = double(dot) * ONE / (double(s.length) * double(w_len));
    if (cosine < UNSURE) return cosine < -UNSURE ? SEGMENT_OUTSIDE : -1;
    // Near 1 the rounded k could wrap.
    if (cosine > ONE - UNSURE) return -1;
    // The foot's distance along, fix_mul(w_len, k) within 4.5 of this. At b itself it never
    // passes the length: k is under 1, so w_len x k is under the length before rounding.
    if (wx != s.dx || wy != s.dy || wz != s.dz) {
        double along = double(w_len) * cosine / ONE;
        if (along > s.length + UNSURE) return SEGMENT_OUTSIDE;
        if (along > s.length - UNSURE) return -1;
    }
    // The arc cosine table's entry: k / 2^18 rounded half up.
    double steps = cosine / TABLE_STEP;
    double half = std::floor(steps) + 0.5;
    if (std::abs(steps - half) * TABLE_STEP < UNSURE) return -1;
    uint32_t entry = static_cast<uint32_t>(steps + 0.5);
    return fix_mul(static_cast<int32_t>(w_len), fix_sin(static_cast<uint32_t>(arccos_table[entry])));
}

double segment_bound_reach(const segment_bound& s, int32_t r) {
    // A point within r by the tables lies at most the shortfall of its distance from a beyond
    // r, and its foot at most a few units past b, so that distance is under length + 2 reach.
    double length = std::sqrt(s.length_sq);
    return (double(r) + ROUNDING_SLACK) * 1.05 + (length + 8) * TABLE_SHORTFALL * 1.05;
}

int32_t point_segment_distance(const vector3& a, const vector3& b, const vector3& c) {
    return point_segment_distance(segment_probe_of(a, b), c);
}

int32_t segment_closest_point(const vector3& a, const vector3& b, const vector3& c, vector3& out) {
    int32_t d = point_segment_distance(a, b, c);
    if (d == SEGMENT_OUTSIDE) {
        out = b;
        return d;
    }
    vector3 ab, ac;
    vector_sub(a, b, ab);
    vector_sub(a, c, ac);
    int64_t l1 = vector_length(ab.x, ab.y, ab.z);
    int64_t l2 = vector_length(ac.x, ac.y, ac.z);
    // Rounding can put d a little above l2: the foot is then at a, not at an imaginary distance.
    int64_t along = l2 * l2 - static_cast<int64_t>(d) * d;
    int64_t t = isqrt64(static_cast<uint64_t>(along < 0 ? 0 : along));
    if (l1 == 0 || t >= l1) {
        out = b;
        return d;
    }
    int32_t f = static_cast<int32_t>((t << 31) / l1);
    vector3 ba;
    vector_sub(b, a, ba);
    out = {wadd(a.x, fix_mul(f, ba.x)), wadd(a.y, fix_mul(f, ba.y)), wadd(a.z, fix_mul(f, ba.z))};
    return d;
}

void matrix_identity(matrix3& m) {
    set_rows(m, FIX_ONE, 0, 0, 0, FIX_ONE, 0, 0, 0, FIX_ONE);
}

void matrix_transpose(matrix3& dst, const matrix3& src) {
    matrix3 t;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) t.m[c * 3 + r] = src.m[r * 3 + c];
    dst = t;
}

void matrix_multiply(const matrix3& a, const matrix3& b, matrix3& out) {
    matrix3 t;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            t.m[r * 3 + c] = fix_mul_sum3(a.m[r * 3], b.m[c], a.m[r * 3 + 1], b.m[3 + c],
                                          a.m[r * 3 + 2], b.m[6 + c]);
    out = t;
}

void matrix_mul_vector(const matrix3& m, const vector3& v, vector3& out) {
    const int32_t* e = m.m;
    out = {fix_mul_sum3(e[0], v.x, e[1], v.y, e[2], v.z),
           fix_mul_sum3(e[3], v.x, e[4], v.y, e[5], v.z),
           fix_mul_sum3(e[6], v.x, e[7], v.y, e[8], v.z)};
}

void matrix_transpose_mul_vector(const matrix3& m, const vector3& v, vector3& out) {
    const int32_t* e = m.m;
    out = {fix_mul_sum3(e[0], v.x, e[3], v.y, e[6], v.z),
           fix_mul_sum3(e[1], v.x, e[4], v.y, e[7], v.z),
           fix_mul_sum3(e[2], v.x, e[5], v.y, e[8], v.z)};
}

void matrix_from_angles(binary_angle heading, binary_angle pitch, binary_angle roll, matrix3& out) {
    int32_t sh = fix_sin(heading), ch = fix_cos(heading);
    int32_t sp = fix_sin(pitch), cp = fix_cos(pitch);
    int32_t sr = fix_sin(roll), cr = fix_cos(roll);
    int32_t srsp = fix_mul(sr, sp), crsp = fix_mul(cr, sp);
    set_rows(out,  //
             round31(prod(cr, ch) + prod(sh, srsp)), round31(prod(ch, srsp) - prod(cr, sh)),
             wneg(fix_mul(sr, cp)), fix_mul(cp, sh), fix_mul(cp, ch), sp,  //
             round31(prod(sr, ch) - prod(sh, crsp)), round31(0 - prod(sr, sh) - prod(ch, crsp)),
             fix_mul(cr, cp));
}

void matrix_rotate_angles(matrix3& m, binary_angle heading, binary_angle pitch, binary_angle roll) {
    matrix3 r;
    matrix_from_angles(heading, pitch, roll, r);
    matrix_multiply(r, m, m);
}

void matrix_rotate_heading(matrix3& m, binary_angle a) {
    matrix3 r;
    matrix_rotation_heading(a, r);
    matrix_multiply(r, m, m);
}

void matrix_rotate_pitch(matrix3& m, binary_angle a) {
    matrix3 r;
    matrix_rotation_pitch(a, r);
    matrix_multiply(r, m, m);
}

void matrix_rotation_heading(binary_angle a, matrix3& out) {
    int32_t s = fix_sin(a), c = fix_cos(a);
    set_rows(out, c, wneg(s), 0, s, c, 0, 0, 0, FIX_ONE);
}

void matrix_rotation_pitch(binary_angle a, matrix3& out) {
    int32_t s = fix_sin(a), c = fix_cos(a);
    set_rows(out, FIX_ONE, 0, 0, 0, c, s, 0, wneg(s), c);
}

void matrix_rotation_heading_pitch(binary_angle h, binary_angle p, matrix3& out) {
    int32_t sh = fix_sin(h), ch = fix_cos(h), sp = fix_sin(p), cp = fix_cos(p);
    set_rows(out, ch, wneg(sh), 0,                  //
             fix_mul(sh, cp), fix_mul(ch, cp), sp,  //
             wneg(fix_mul(sh, sp)), wneg(fix_mul(ch, sp)), cp);
}

void matrix_rotation_a(binary_angle a, binary_angle b, matrix3& out) {
    int32_t sa = fix_sin(a), ca = fix_cos(a), sb = fix_sin(b), cb = fix_cos(b);
    set_rows(out, cb, wneg(fix_mul(ca, sb)), wneg(fix_mul(sa, sb)),  //
             sb, fix_mul(ca, cb), fix_mul(sa, cb),                   //
             0, wneg(sa), ca);
}

void matrix_rotation_c(binary_angle a, binary_angle b, matrix3& out) {
    int32_t sa = fix_sin(a), ca = fix_cos(a), sb = fix_sin(b), cb = fix_cos(b);
    set_rows(out, cb, wneg(fix_mul(sa, sb)), fix_mul(ca, sb),  //
             0, ca, sa,                                        //
             wneg(sb), wneg(fix_mul(sa, cb)), fix_mul(ca, cb));
}

void matrix_look_at(const vector3& d, matrix3& out) {
    vector3 right = {d.y, wneg(d.x), 0};
    vector_normalise(right);
    const vector3& f = d;
    vector3 up = {round31(prod(right.y, f.z) - prod(right.z, f.y)),
                  round31(prod(right.z, f.x) - prod(right.x, f.z)),
                  round31(prod(right.x, f.y) - prod(right.y, f.x))};
    vector_normalise(up);
    set_rows(out, right.x, right.y, right.z, d.x, d.y, d.z, up.x, up.y, up.z);
}

void matrix_from_direction(const vector3& d, matrix3& out) {
    matrix_from_angles(fix_atan2(d.x, d.y), fix_asin(d.z), 0, out);
}

void matrix_axis_rotation(const vector3& u, binary_angle a, matrix3& out) {
    int32_t c = fix_cos(a), s = fix_sin(a);
    int32_t x = u.x, y = u.y, z = u.z;
    int32_t xx = fix_mul(x, x), yy = fix_mul(y, y), zz = fix_mul(z, z);
    int32_t xy = fix_mul(x, y), xz = fix_mul(x, z), yz = fix_mul(y, z);
    // p x (1 - c) is formed as p x 1 - p x c: 1 - c reaches 2.0, which no 1.31 value holds.
    auto omc = [c](int32_t p) { return prod(p, FIX_ONE) - prod(p, c); };
    set_rows(out,  //
             wadd(xx, fix_mul(wsub(FIX_ONE, xx), c)), round31(omc(xy) - prod(z, s)),
             round31(omc(xz) + prod(y, s)), round31(omc(xy) + prod(z, s)),
             wadd(yy, fix_mul(wsub(FIX_ONE, yy), c)), round31(omc(yz) - prod(x, s)),
             round31(omc(xz) - prod(y, s)), round31(omc(yz) + prod(x, s)),
             wadd(zz, fix_mul(wsub(FIX_ONE, zz), c)));
}

void heading_to_matrix(binary_angle heading, matrix3& out) {
    int32_t s = fix_sin(heading), c = fix_cos(heading);
    set_rows(out, c, 0, s, 0, FIX_ONE, 0, wneg(s), 0, c);
}

namespace {
// t[centre + k] = (k x m) >> shift for k = 0..half, mirrored below the centre.
void mul_table(int32_t m, int32_t* t, int half, int shift) {
    for (int k = 0; k <= half; k++) {
        int32_t v = static_cast<int32_t>((static_cast<int64_t>(k) * m) >> shift);
        t[half + k] = v;
        t[half - k] = wneg(v);
    }
}
}  // namespace

void mul_table_17(int32_t m, int32_t t[17]) {
    mul_table(m, t, 8, 5);
}
void mul_table_257(int32_t m, int32_t t[257]) {
    mul_table(m, t, 128, 13);
}
void mul_table_65a(int32_t m, int32_t t[65]) {
    mul_table(m, t, 32, 19);
}
void mul_table_65b(int32_t m, int32_t t[65]) {
    mul_table(m, t, 32, 25);
}
void mul_table_257_z(int32_t m, int32_t t[33]) {
    for (int i = 0; i <= 32; i++) t[i] = static_cast<int32_t>((static_cast<int64_t>(i) * m) >> 13);
}

void ctx_restore(const ctx_buffer& buffer, int value) {
    throw ctx_unwind{&buffer, value ? value : 1};
}

namespace {
// The two generators' steps: the shared seed's, and rand's 15-bit draw.
uint32_t shared_step(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed;
}
int rand_step(uint32_t& seed) {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7fff);
}

bool looks_apart = false;
uint32_t looks_rand_seed = 1, looks_shared_seed = 1;
}  // namespace

uint32_t lib_random_step() {
    return shared_step(lib_random_seed);
}

int lib_rand() {
    return rand_step(rand_seed);
}

int lib_looks_rand() {
    return looks_apart ? rand_step(looks_rand_seed) : lib_rand();
}

uint32_t lib_looks_random_step() {
    return looks_apart ? shared_step(looks_shared_seed) : lib_random_step();
}

void lib_looks_apart(bool apart) {
    looks_apart = apart;
}

void lib_srand(uint32_t seed) {
    rand_seed = seed;
}

uint32_t lib_rand_state() {
    return rand_seed;
}

int32_t trig_compute_sin(int i) {
    return static_cast<int32_t>(2147483647.0 * std::sin(i * 6.28318530718 / 8192));
}
int32_t trig_compute_arcsin(int i) {
    return static_cast<int32_t>(std::asin(i / 8192.0) * 0.15915494309188485 * 4294967295.0);
}
int32_t trig_compute_arccos(int i) {
    return static_cast<int32_t>(std::acos(i / 8192.0) * 0.15915494309188485 * 4294967295.0);
}
int32_t trig_compute_arctan(int i) {
    return static_cast<int32_t>(std::atan(i / 4096.0) * 0.15915494309188485 * 4294967295.0);
}

namespace {
struct trig_table {
    const char* file;
    int32_t* entries;
    int count;
    int32_t (*compute)(int);
};

const trig_table trig_tables[] = {
    {"SINCOS.TBL", sin_table, SIN_TABLE_ENTRIES, trig_compute_sin},
    {"ARCSIN.TBL", arcsin_table, ARCSIN_TABLE_ENTRIES, trig_compute_arcsin},
    {"ARCCOS.TBL", arccos_table, ARCCOS_TABLE_ENTRIES, trig_compute_arccos},
    {"ARCTAN.TBL", arctan_table, ARCTAN_TABLE_ENTRIES, trig_compute_arctan},
};
}  // namespace

void trig_init() {
    std::vector<uint8_t> bytes;
    for (const trig_table& t : trig_tables) {
        int32_t size = t.count * 4;
        bytes.assign(static_cast<size_t>(size), 0);
        // A file of any other size is not this table (a short one would leave stale entries).
        if (file_exists(t.file) && file_size_by_name(t.file) == size &&
            load_file(t.file, bytes.data(), size, __FILE__, __LINE__)) {
            for (int i = 0; i < t.count; i++)
                t.entries[i] = static_cast<int32_t>(get_le32(&bytes[i * 4u]));
            continue;
        }
        for (int i = 0; i < t.count; i++) {
            t.entries[i] = t.compute(i);
            put_le32(&bytes[i * 4u], static_cast<uint32_t>(t.entries[i]));
        }
        // A read-only folder just recomputes at every start.
        save_file(t.file, bytes.data(), size, __FILE__, __LINE__);
    }
}

void maths_init() {
    trig_init();
    lib_random_seed = 0;
    lib_srand(0);
}

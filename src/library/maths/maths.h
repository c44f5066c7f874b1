// Fixed-point maths, angles, matrices and the trigonometry tables.
//
// Angles are binary angles (a full turn is 2^32, 0x40000000 = 90 degrees); headings are bearings
// from +y toward +x. Directions and rotation elements are 1.31 fractions (0x7FFFFFFF = 1.0).
#pragma once
#include <cstdint>
#include <utility>

using binary_angle = uint32_t;

// Three int32 components: a world position, an offset, or a 1.31 unit direction.
struct vector3 {
    int32_t x, y, z;
};

// Nine 1.31 values, row-major. An orientation holds the body's axes in world coordinates:
// row 0 right, row 1 forward, row 2 up; m x (world vector) gives body components.
struct matrix3 {
    int32_t m[9];
};

constexpr int32_t FIX_ONE = 0x7FFFFFFF;
constexpr binary_angle ANGLE_90 = 0x40000000u;
constexpr binary_angle ANGLE_180 = 0x80000000u;
constexpr binary_angle ANGLE_270 = 0xC0000000u;
// Returned by the segment distances when the point's foot lies outside the segment.
constexpr int32_t SEGMENT_OUTSIDE = 0x7FFFFFFF;

// Trigonometry tables, filled once by maths_init and read directly by other modules.
constexpr int SIN_TABLE_ENTRIES = 8192 + 2048 + 1;
constexpr int ARCSIN_TABLE_ENTRIES = 8193;
constexpr int ARCCOS_TABLE_ENTRIES = 8193;
constexpr int ARCTAN_TABLE_ENTRIES = 4097;
extern int32_t sin_table[SIN_TABLE_ENTRIES];
extern int32_t* const cos_table;  // sin_table + 2048
extern int32_t arcsin_table[ARCSIN_TABLE_ENTRIES];
extern int32_t arccos_table[ARCCOS_TABLE_ENTRIES];
extern int32_t arctan_table[ARCTAN_TABLE_ENTRIES];

// Table index of an angle: rounded to the nearest 1/8192 turn (0..8192).
inline uint32_t trig_index(binary_angle a) {
    return (a >> 19) + ((a >> 18) & 1u);
}
inline int32_t fix_sin(binary_angle a) {
    return sin_table[trig_index(a)];
}
inline int32_t fix_cos(binary_angle a) {
    return cos_table[trig_index(a)];
}
// Arcsine and arccosine of a 1.31 value, from the tables.
binary_angle fix_asin(int32_t v);
binary_angle fix_acos(int32_t v);

// The exact product, kept as the low 64 bits so that sums of products wrap instead of overflowing.
inline uint64_t fix_prod(int32_t a, int32_t b) {
    return static_cast<uint64_t>(static_cast<int64_t>(a) * b);
}
// Bits 31..62 of p plus bit 30: the rounded 1.31 result in 32-bit arithmetic.
inline int32_t fix_round31(uint64_t p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p >> 31) +
                                static_cast<uint32_t>((p >> 30) & 1u));
}
// a x b / 2^31 from the exact 64-bit product, rounded by bit 30 (the 1.31 product).
inline int32_t fix_mul(int32_t a, int32_t b) {
    return fix_round31(fix_prod(a, b));
}
// The exact sums a x b + c x d (+ e x f), rounded once like fix_mul.
inline int32_t fix_mul_sum2(int32_t a, int32_t b, int32_t c, int32_t d) {
    return fix_round31(fix_prod(a, b) + fix_prod(c, d));
}
inline int32_t fix_mul_sum3(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
    return fix_round31(fix_prod(a, b) + fix_prod(c, d) + fix_prod(e, f));
}
// Dot product of two vectors, rounded once.
inline int32_t vector_dot(const vector3& a, const vector3& b) {
    return fix_mul_sum3(a.x, b.x, a.y, b.y, a.z, b.z);
}

uint32_t isqrt(uint32_t v);
uint32_t isqrt64(uint64_t v);
// a - b held to the 32-bit range, without the wrap of vector_sub.
inline int32_t saturate_sub(int32_t a, int32_t b) {
    int64_t d = int64_t{a} - b;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}
// max + min / 4 of the magnitudes (the 3D form adds a quarter of each smaller one); saturates.
inline int32_t approx_dist2d(int32_t a, int32_t b) {
    int64_t x = a < 0 ? -int64_t(a) : a, y = b < 0 ? -int64_t(b) : b;
    int64_t hi = x > y ? x : y, lo = x > y ? y : x;
    int64_t d = hi + (lo >> 2);  // (4 max + min) >> 2
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}
// In line: the 3D view takes it for every cell, post and cloud tile of a frame. The largest
// magnitude is taken whole and its quarter taken back from the sum of all three quarters, without
// branches: which one is largest is a coin toss for a round's step, and a missed guess dear.
inline int32_t approx_dist3d(int32_t x, int32_t y, int32_t z) {
    auto mag = [](int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; };
    int64_t m = mag(x), p = mag(y), q = mag(z);
    int64_t hi = p > q ? p : q;
    hi = m > hi ? m : hi;
    const int64_t d = hi - (hi >> 2) + (m >> 2) + (p >> 2) + (q >> 2);
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}
// sqrt(x^2 + y^2 + z^2) truncated; saturates at 0x7FFFFFFF.
int32_t vector_length(int32_t x, int32_t y, int32_t z);
// Scales v to 1.31 unit length in place; returns the length used + 1 (1 for a zero vector).
int32_t vector_normalise(vector3& v);
// out = a - b, wrapping.
void vector_sub(const vector3& a, const vector3& b, vector3& out);
// Heading of a minus heading of b and pitch of a minus pitch of b; returns the pitch difference.
binary_angle vector_angle_difference(const vector3& a, binary_angle* pitch_out, const vector3& b,
                                     binary_angle* heading_out);
// Heading of the horizontal part and pitch above it (each 0 when undefined).
void vector_heading_pitch(const vector3& v, binary_angle* heading, binary_angle* pitch);
// Bearing of (x, y): 0 along +y, 0x40000000 along +x.
binary_angle fix_atan2(int32_t x, int32_t y);
// Distance of c from the segment a-b, or SEGMENT_OUTSIDE when c projects before a or beyond b.
int32_t point_segment_distance(const vector3& a, const vector3& b, const vector3& c);
// The segment a-b made ready for many point_segment_distance tests: the same answers.
struct segment_probe {
    vector3 a, u;  // start, unit direction
    int32_t length;
};
segment_probe segment_probe_of(const vector3& a, const vector3& b);
int32_t point_segment_distance(const segment_probe& s, const vector3& c);
// A quick bound for point_segment_distance in floating point, for passing over points far from a
// segment: beyond is true only when that distance is SEGMENT_OUTSIDE or at least r, allowing for
// the arc cosine table's rounding (up to about 1.2% of the point's distance from a); false when
// unsure. Unusable (always unsure) for segments under a foot or with sides of 2^29 or more.
struct segment_bound {
    double ax, ay, az;  // start
    double dx, dy, dz;  // b - a
    double length_sq;
    double inverse_length_sq;  // when usable
    int32_t length;            // the probe's: vector_length(b - a) + 1, when usable
    bool usable;
};
segment_bound segment_bound_of(const vector3& a, const vector3& b);
bool segment_bound_beyond(const segment_bound& s, const vector3& c, int32_t r);
// point_segment_distance(segment_probe_of(a, b), c) without either unit vector, or
// SEGMENT_OUTSIDE where segment_bound_beyond passes c over: worked out from the exact dot product
// where the unit vectors' rounding (a few units of the cosine) cannot change the table entries
// or the outside tests it picks; -1 where it could, and for unusable bounds.
int32_t segment_bound_distance(const segment_bound& s, const vector3& c, int32_t r);
// The most the distance from the line of a-b of a point that point_segment_distance finds
// within r of the segment can be: r plus the table's rounding over the segment's length.
double segment_bound_reach(const segment_bound& s, int32_t r);
// As point_segment_distance; out = the point of the segment nearest to c (b when outside).
int32_t segment_closest_point(const vector3& a, const vector3& b, const vector3& c, vector3& out);

void matrix_identity(matrix3& m);
void matrix_transpose(matrix3& dst, const matrix3& src);
// out = a x b; out may be a or b.
void matrix_multiply(const matrix3& a, const matrix3& b, matrix3& out);
// out = m x v and out = transpose(m) x v; out may be v.
void matrix_mul_vector(const matrix3& m, const vector3& v, vector3& out);
void matrix_transpose_mul_vector(const matrix3& m, const vector3& v, vector3& out);
void matrix_from_angles(binary_angle heading, binary_angle pitch, binary_angle roll, matrix3& out);
// m = R x m for the rotation given.
void matrix_rotate_angles(matrix3& m, binary_angle heading, binary_angle pitch, binary_angle roll);
void matrix_rotate_heading(matrix3& m, binary_angle a);
void matrix_rotate_pitch(matrix3& m, binary_angle a);
void matrix_rotation_heading(binary_angle a, matrix3& out);
void matrix_rotation_pitch(binary_angle a, matrix3& out);
void matrix_rotation_heading_pitch(binary_angle h, binary_angle p, matrix3& out);
void matrix_rotation_a(binary_angle a, binary_angle b, matrix3& out);
void matrix_rotation_c(binary_angle a, binary_angle b, matrix3& out);
// Forward row = d (a unit direction); right and up rows built from it.
void matrix_look_at(const vector3& d, matrix3& out);
void matrix_from_direction(const vector3& d, matrix3& out);
// Rotation by a about the unit axis u.
void matrix_axis_rotation(const vector3& u, binary_angle a, matrix3& out);
// The rotation of a heading alone, about the vertical axis of the object frames: rows
// (c, 0, s), (0, 1, 0), (-s, 0, c).
void heading_to_matrix(binary_angle heading, matrix3& out);

// Tables of multiples of m: t[centre + k] = (k x m) >> s, antisymmetric about the centre.
void mul_table_17(int32_t m, int32_t t[17]);     // centre 8, s 5
void mul_table_257(int32_t m, int32_t t[257]);   // centre 128, s 13
void mul_table_257_z(int32_t m, int32_t t[33]);  // one-sided: t[i] = (i x m) >> 13, i = 0..32
void mul_table_65a(int32_t m, int32_t t[65]);    // centre 32, s 19
void mul_table_65b(int32_t m, int32_t t[65]);    // centre 32, s 25

// Non-local exit out of deep recursion (the clippers abandon a polygon). ctx_save runs body and
// returns 0 when it finishes, or the value that ctx_restore passed from somewhere inside it.
// Built on an exception rather than a stack jump so destructors on the way out still run.
struct ctx_buffer {};
struct ctx_unwind {
    const ctx_buffer* buffer;
    int value;
};
template <class F>
int ctx_save(ctx_buffer& buffer, F&& body) {
    try {
        body();
        return 0;
    } catch (const ctx_unwind& u) {
        if (u.buffer != &buffer) throw;
        return u.value;
    }
}
// Leaves the ctx_save of buffer with value (0 becomes 1).
[[noreturn]] void ctx_restore(const ctx_buffer& buffer, int value);

// The library's shared seed, stepped in place as seed x 1103515245 + 12345.
extern uint32_t lib_random_seed;
uint32_t lib_random_step();

// The program's own rand and srand: the classic 15-bit generator, never the C library's,
// because linked peers must draw the same sequence.
int lib_rand();
void lib_srand(uint32_t seed);
// Its state, which linked machines compare to find the frame they went apart.
uint32_t lib_rand_state();
// Draws that only change what one player sees or hears (an explosion's look, a sound's pitch),
// as rand and the shared seed would give them. Set apart (lock-step play, where every machine
// must draw the same numbers for the world while each sees and hears its own), they come from
// generators of their own that nothing else reads.
int lib_looks_rand();
uint32_t lib_looks_random_step();
void lib_looks_apart(bool apart);

// Loads or computes the tables, then seeds both generators with 0.
void maths_init();
// Loads each table from its file when that has the exact size, else computes and writes it.
void trig_init();
// The entry formulas, truncated toward zero.
int32_t trig_compute_sin(int i);
int32_t trig_compute_arcsin(int i);
int32_t trig_compute_arccos(int i);
int32_t trig_compute_arctan(int i);

/*
 * Reads the joystick and turns its raw axes into calibrated positions, button bits and a hat
 * direction. Each calibration or read starts with joy_driver_read, which refills the raw axes and
 * the fire word; the later steps scale those against the minimum, middle and maximum of each axis.
 * The results stay in globals, so joy_axis reports the state left by the last read instead of
 * polling the device. joy_init must come first: it takes the resting position as the centre,
 * enables joy_read and builds the response table.
 */
#include "library/system/joystick.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "library/debug/debug.h"
#include "platform/backend.h"

int32_t joy_timeout = 100000;

// -1 marks an axis that gave no reading.
int32_t joy_raw[JOY_AXES] = {-1, -1, -1, -1};
int32_t joy_fire = static_cast<int32_t>(0xFFFFFF0Fu);
int32_t joy_coolie = 0;
int32_t joy_scaled[JOY_AXES] = {128, 128, 128, 128};
int32_t joy_calibration[JOY_AXES][3] = {};
int32_t joy_read_timeout = 0;
int32_t joy_hat_type = 3;
int32_t joy_enabled = 0;
int32_t joy_response[256] = {};

namespace {

// Buttons live in bits 4..7; every other bit of the fire word reads as set.
constexpr uint32_t FIRE_IDLE = 0xFFFFFF0Fu;
constexpr int64_t FULL = 0x7FFFFFFF;
constexpr int32_t POV_CENTRED = 0xFFFF;

// When set, this replaces the platform device entirely, even if a backend exists.
joy_source_fn source = nullptr;

// The hat's positions as button combinations (hat type 2) and as codes on B-y (hat type 3).
struct hat_code {
    int32_t pov;
    uint32_t fire_bits;
    int32_t axis_code;
};
// The order matters: joy_read reports a match among the first four entries as its index plus one,
// so the centred entry has to stay last.
const hat_code hat_codes[] = {
    {0, 0xF0, 8}, {9000, 0xB0, 32}, {18000, 0x70, 63}, {27000, 0x30, 95}, {POV_CENTRED, 0, 122},
};

platform::joystick_snapshot device_read() {
    if (source) return source();
    if (!platform::backend_exists()) return {};
    return platform::backend().joystick_read();
}

// The platform reports the hat as 0..4; the driver interface gives hundredths of a degree.
int32_t pov_of(int32_t hat) {
    static const int32_t pov[5] = {POV_CENTRED, 0, 9000, 18000, 27000};
    return hat >= 0 && hat <= 4 ? pov[hat] : POV_CENTRED;
}

// num / den of `full`, kept within 0..full. Calibrations come from the prefs file and from a
// missing device: a side of no width counts as the centre instead of dividing by it.
int64_t part(int64_t num, int64_t den, int64_t full) {
    if (den <= 0) return full;
    return std::clamp(num * full / den, int64_t{0}, full);
}

// The lower side maps to 0..127 and the upper to 128..255. With a range of 50, 100, 150, a reading
// of 50 gives 0, 100 gives 127, 125 gives 255 - 63 = 192 and 150 gives 255. The result is always a
// valid index into joy_response.
int32_t scale(int64_t r, int64_t lo, int64_t c, int64_t hi) {
    if (r > c) return static_cast<int32_t>(255 - part(hi - r, hi - c, 127));
    return static_cast<int32_t>(part(r - lo, c - lo, 127));
}

// Follows the same two sides as scale but is signed. With a range of 50, 100, 150, a reading of 50
// gives 0, 100 gives FULL, 125 gives -1073741823 and 150 gives 0 again, so the sign flips just
// above the centre.
int32_t linear(int64_t r, int64_t lo, int64_t c, int64_t hi) {
    if (r > c) return static_cast<int32_t>(-part(hi - r, hi - c, FULL));
    return static_cast<int32_t>(part(r - lo, c - lo, FULL));
}

// Takes the largest of m and three times each raw axis, then caps it at joy_timeout: a top reading
// of 1000 asks for 3000. With every axis at -1 and no larger m, the -3 becomes 3. The maximum is
// taken before std::abs, so even the smallest int64 can be passed in.
void widen_timeout(int64_t m) {
    for (int32_t r : joy_raw) m = std::max(m, 3 * static_cast<int64_t>(r));
    joy_read_timeout =
        static_cast<int32_t>(std::min(std::abs(m), static_cast<int64_t>(joy_timeout)));
}

int64_t mid_of_range(int axis) {
    // Widened to 64 bits so that the sum of two large limits cannot overflow.
    return (static_cast<int64_t>(joy_calibration[axis][JOY_MIN]) + joy_calibration[axis][JOY_MAX]) /
           2;
}

void scale_axes() {
    // B-y can carry hat codes, whose resting value 122 lies at the top of their range, so its
    // middle comes from the limits and not from the rest position.
    joy_calibration[JOY_BY][JOY_MID] = static_cast<int32_t>(mid_of_range(JOY_BY));
    for (int a = 0; a < JOY_AXES; a++) {
        const int32_t* cal = joy_calibration[a];
        joy_scaled[a] = scale(joy_raw[a], cal[JOY_MIN], cal[JOY_MID], cal[JOY_MAX]);
    }
}

void empty_exit_handler() {}

}  // namespace

void joy_set_source(joy_source_fn fn) {
    source = fn;
}

void joy_driver_read() {
    // Cleared first, so a missing device or axis leaves -1 and not the previous reading.
    for (int32_t& r : joy_raw) r = -1;
    platform::joystick_snapshot s = device_read();
    uint32_t fire = FIRE_IDLE;
    if (!s.present) {
        joy_fire = static_cast<int32_t>(fire);
        return;
    }
    // The four buttons move up to bits 4..7: buttons 0x5 turn the idle word into 0xFFFFFF5F.
    fire |= (s.buttons & 0xFu) << 4;
    // An axis that reads 0 gives nothing, as the driver reports a missing one.
    for (int a = 0; a < JOY_AXES; a++)
        if (s.axes[a] != 0) joy_raw[a] = s.axes[a];
    int32_t pov = pov_of(s.hat);
    for (const hat_code& h : hat_codes) {
        if (h.pov != pov) continue;
        // Combined with OR: adding would carry into the other bits while a button is held.
        if (joy_hat_type == 2) fire |= h.fire_bits;
        // The hat code overwrites any real B-y reading, and a centred hat still writes 122.
        if (joy_hat_type == 3) joy_raw[JOY_BY] = h.axis_code;
    }
    joy_fire = static_cast<int32_t>(fire);
}

// The stick must be at rest, since the current reading becomes the centre. A reading of 400 gives
// a first range of 200 to 600. B-y starts only one unit wide on each side and relies on
// joy_calibrate to widen it.
void joy_calibrate_centre() {
    joy_driver_read();
    for (int a = 0; a < JOY_AXES; a++) {
        int64_t r = joy_raw[a];
        int32_t* cal = joy_calibration[a];
        if (a == JOY_BY) {
            cal[JOY_MIN] = static_cast<int32_t>(r - 1);
            cal[JOY_MAX] = static_cast<int32_t>(r + 1);
        } else {
            cal[JOY_MIN] = static_cast<int32_t>(r / 2);
            cal[JOY_MAX] = static_cast<int32_t>(r * 3 / 2);
        }
        cal[JOY_MID] = static_cast<int32_t>(r);
    }
    joy_scaled[JOY_AX] = 128;
    joy_scaled[JOY_BX] = 128;
    // Starting from the smallest value discards the earlier timeout; the other callers pass it in,
    // so there it takes part in the maximum.
    widen_timeout(std::numeric_limits<int64_t>::min());
}

// Meant to be repeated while the stick is moved: limits only grow, to one unit beyond each
// extreme. Apart from B-y the middles are left alone, so joy_calibrate_centre has to run before
// it.
void joy_calibrate() {
    joy_driver_read();
    widen_timeout(joy_read_timeout);
    for (int a = 0; a < JOY_AXES; a++) {
        int64_t r = joy_raw[a];
        int32_t* cal = joy_calibration[a];
        cal[JOY_MIN] = static_cast<int32_t>(std::min<int64_t>(cal[JOY_MIN], r - 1));
        cal[JOY_MAX] = static_cast<int32_t>(std::max<int64_t>(cal[JOY_MAX], r + 1));
    }
    scale_axes();
}

void joy_read() {
    if (!joy_enabled) return;
    joy_driver_read();
    widen_timeout(joy_read_timeout);
    for (int a = 0; a < JOY_AXES; a++) {
        // The maximum first, then the minimum: a reversed calibration ends on its minimum.
        int32_t r = std::min(joy_raw[a], joy_calibration[a][JOY_MAX]);
        joy_raw[a] = std::max(r, joy_calibration[a][JOY_MIN]);
    }
    scale_axes();
    if (joy_hat_type < 2) {
        joy_coolie = 0;
    } else if (joy_hat_type == 2) {
        joy_coolie = 0;
        for (int k = 0; k < 4; k++)
            if ((static_cast<uint32_t>(joy_fire) & 0xF0u) == hat_codes[k].fire_bits)
                joy_coolie = k + 1;
    } else if (joy_hat_type == 3) {
        int32_t w = joy_scaled[JOY_BY] * 100 / 127;
        joy_coolie = w <= 12 ? 1 : w <= 37 ? 2 : w <= 62 ? 3 : w <= 87 ? 4 : 0;
    }
}

void joy_build_response(int dead_zone) {
    // The upper limit of 126 keeps the divisor below at 1 or more.
    int d = std::clamp(dead_zone, 0, 126);
    std::fill(std::begin(joy_response), std::end(joy_response), 0);
    // 46340 is the largest integer whose square fits in 32 signed bits. With a dead zone of 5 the
    // step is 46340 / 122 = 379, so index 255 holds 46238 squared, 2137952644, and index 0 its
    // negative; 122 to 133 stay 0.
    int64_t step = 46340 / (127 - d);
    for (int k = 0; 128 + d + k <= 255; k++) {
        int64_t v = (k * step) * (k * step);
        joy_response[128 + d + k] = static_cast<int32_t>(v);
        joy_response[127 - d - k] = static_cast<int32_t>(-v);
    }
}

// Modes 1 and 2 use the calibrated centre, 3 and 4 the midpoint of the limits. Odd modes return
// the linear value, even ones go through joy_response. Unknown modes and axes give 0.
int32_t joy_axis(int mode, int axis) {
    if (axis == JOY_HAT) return joy_coolie;
    if (axis < 0 || axis >= JOY_AXES || mode < 1 || mode > 4) return 0;
    int64_t r = joy_raw[axis];
    int64_t lo = joy_calibration[axis][JOY_MIN];
    int64_t hi = joy_calibration[axis][JOY_MAX];
    int64_t c = mode <= 2 ? joy_calibration[axis][JOY_MID] : (lo + hi) / 2;
    if (mode == 1 || mode == 3) return linear(r, lo, c, hi);
    return joy_response[scale(r, lo, c, hi)];
}

void joy_init() {
    joy_calibrate_centre();
    joy_enabled = 1;
    exit_add_handler(empty_exit_handler);
    // Set before the read below, which uses the type to decide where the hat goes.
    joy_hat_type = 3;
    joy_driver_read();
    joy_build_response(5);
    static const char* const names[] = {"Joystick Raw Ax", "Joystick Raw Ay", "Joystick Raw Bx",
                                        "Joystick Raw By", "Joystick Fire",   "Joystick Coolie",
                                        "Joystick Ax",     "Joystick Ay",     "Joystick Bx",
                                        "Joystick By",     "Joystick Timeout"};
    for (const char* n : names) monitor_add(n, 0, nullptr);
}

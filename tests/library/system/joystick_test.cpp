/*
 * A snapshot of a joystick, held in one global, is fed to the library, and the results are checked
 * at each stage: raw readings and fire bits, limiting and scaling to 0 to 255, then the axis value
 * or the hat direction. A test changes the snapshot or the calibration, calls joy_driver_read for
 * the first stage alone or joy_read for all of them, and looks at the library's global arrays.
 * Calibration, timeout and hat type are shared state too, so the fixture starts from a centred
 * stick and restores the settings that tests change.
 */
#include "library/system/joystick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

namespace {

platform::joystick_snapshot device;
platform::joystick_snapshot read_device() {
    return device;
}

struct JoystickTest : ::testing::Test {
    // The snapshot is filled in before joy_init, because that call takes the readings it finds as
    // the centre.
    void SetUp() override {
        device = {};
        device.present = true;
        for (int32_t& a : device.axes) a = 32768;
        joy_set_source(read_device);
        joy_init();
    }
    void TearDown() override {
        joy_set_source(nullptr);
        joy_hat_type = 3;
        joy_timeout = 100000;
    }
    // Writes the limits straight into the table, without the ordering that a real calibration
    // would give, so tests can also set reversed or equal ones.
    static void calibrate(int axis, int32_t lo, int32_t mid, int32_t hi) {
        joy_calibration[axis][JOY_MIN] = lo;
        joy_calibration[axis][JOY_MID] = mid;
        joy_calibration[axis][JOY_MAX] = hi;
    }
};

}  // namespace

// The 122 steps on either side of the dead zone are squared, and 46340 is the largest integer
// whose square fits in a signed 32-bit int. At 255 the value is (122 * 379) squared, 2137952644,
// still below 2147483647. Index 134 is one step out, 121 one step the other way.
TEST_F(JoystickTest, ResponseTableWithTheDefaultDeadZone) {
    constexpr int64_t step = 46340 / 122;  // 379
    ASSERT_EQ(step, 379);
    for (int i = 122; i <= 133; i++) EXPECT_EQ(joy_response[i], 0) << i;
    EXPECT_EQ(joy_response[134], 379 * 379);
    EXPECT_EQ(joy_response[121], -379 * 379);
    EXPECT_EQ(joy_response[255], (122 * 379) * (122 * 379));
    EXPECT_EQ(joy_response[0], -(122 * 379) * (122 * 379));
}

// The table has no single middle entry: 127 and 128 form the central pair, so index i mirrors 255
// - i.
TEST_F(JoystickTest, ResponseTableStaysSymmetricForEveryDeadZone) {
    // 127 and beyond would divide by zero or index outside the table.
    for (int d : {-5, 0, 1, 63, 126, 127, 500}) {
        joy_build_response(d);
        for (int i = 0; i < 128; i++) ASSERT_EQ(joy_response[i], -joy_response[255 - i]) << d;
        EXPECT_EQ(joy_response[128], 0) << d;
        EXPECT_GT(joy_response[255], 0) << d;
    }
}

// The two sides are scaled separately. Below the centre 1500 gives 500 * 127 / 1000 = 63; above it
// the rows fit counting down from 255, so 3000 gives 255 - 1000 * 127 / 2000 = 192. That is why
// one unit past the centre is already 129.
TEST_F(JoystickTest, ScalesAroundTheCentreAndClampsToTheRange) {
    struct row {
        int32_t raw;
        int32_t scaled;
    } rows[] = {
        {500, 0},                               // below the minimum: limited to it
        {1000, 0},   {1500, 63},  {2000, 127},  // the centre itself is the low side's end
        {2001, 129}, {3000, 192}, {4000, 255}, {9000, 255},  // above the maximum
    };
    for (const row& r : rows) {
        calibrate(JOY_AX, 1000, 2000, 4000);
        device.axes[JOY_AX] = r.raw;
        joy_read();
        EXPECT_EQ(joy_scaled[JOY_AX], r.scaled) << r.raw;
        // The limited value is written back to the raw reading, so later stages do not see one
        // outside the calibration.
        EXPECT_GE(joy_raw[JOY_AX], 1000);
        EXPECT_LE(joy_raw[JOY_AX], 4000);
    }
}

// Modes 1 and 3 are linear with the largest magnitude at the centre and 0 at both ends; the sign
// tells the side. Raw 3500 is 1500 short of the upper end on a side 3000 long, so it gives minus
// half of the maximum. Modes 2 and 4 look the scaled position up in the response table.
TEST_F(JoystickTest, AxisModes) {
    calibrate(JOY_AY, 1000, 2000, 5000);
    struct row {
        int mode;
        int32_t raw;
        int32_t value;
    } rows[] = {
        {1, 1000, 0},
        {1, 2000, 0x7FFFFFFF},
        {1, 5000, 0},
        {1, 3500, -(1500 * int64_t{0x7FFFFFFF} / 3000)},
        {2, 2000, 0},  // the centre lies in the dead zone
        {2, 1000, joy_response[0]},
        {2, 5000, joy_response[255]},
        // Modes 3 and 4 take the middle of the range, 3000, as the centre.
        {3, 3000, 0x7FFFFFFF},
        {3, 2000, 1000 * int64_t{0x7FFFFFFF} / 2000},
        {4, 3000, 0},
        {4, 5000, joy_response[255]},
    };
    for (const row& r : rows) {
        device.axes[JOY_AY] = r.raw;
        joy_read();
        EXPECT_EQ(joy_axis(r.mode, JOY_AY), r.value) << "mode " << r.mode << " raw " << r.raw;
    }
    // Unknown modes and axes give 0 instead of reading outside the arrays.
    EXPECT_EQ(joy_axis(0, JOY_AY), 0);
    EXPECT_EQ(joy_axis(5, JOY_AY), 0);
    EXPECT_EQ(joy_axis(2, 7), 0);
}

TEST_F(JoystickTest, HatOnTheThrottleAxis) {
    // With the centre at 127 of 0 to 255 the scaling leaves these codes unchanged, so the hat is
    // decoded from the same number the driver put there; 122 means it is not pressed.
    calibrate(JOY_BY, 0, 127, 255);
    struct row {
        int32_t hat;  // as the platform reports it
        int32_t raw;  // the code that stands in for B-y
        int32_t coolie;
    } rows[] = {{1, 8, 1}, {2, 32, 2}, {3, 63, 3}, {4, 95, 4}, {0, 122, 0}};
    for (const row& r : rows) {
        device.hat = r.hat;
        joy_driver_read();
        EXPECT_EQ(joy_raw[JOY_BY], r.raw) << r.hat;
        joy_read();
        EXPECT_EQ(joy_scaled[JOY_BY], r.raw) << r.hat;
        EXPECT_EQ(joy_coolie, r.coolie) << r.hat;
        EXPECT_EQ(joy_axis(1, JOY_HAT), r.coolie);
    }
}

// The hat shares the four fire bits with the buttons. With all four buttons held the pattern is
// 0xF0, the one for hat 1, so the last row reads 1 whatever the hat says.
TEST_F(JoystickTest, HatAsButtonCombinationsLeavesTheOtherBitsAlone) {
    joy_hat_type = 2;
    struct row {
        uint32_t buttons;
        int32_t hat;
        int32_t coolie;
    } rows[] = {
        {0, 1, 1},
        {0, 2, 2},
        {0, 3, 3},
        {0, 4, 4},
        {0, 0, 0},
        // A held button must not carry into the bits above the fire nibble.
        {1, 2, 2},
        {1, 1, 1},
        {0xF, 4, 1},
    };
    for (const row& r : rows) {
        device.buttons = r.buttons;
        device.hat = r.hat;
        joy_read();
        EXPECT_EQ(joy_coolie, r.coolie) << r.buttons << "/" << r.hat;
        // Adding instead of combining the bits would turn 0x10 and 0xF0 into 0x100 and spoil the
        // bits above.
        EXPECT_EQ(static_cast<uint32_t>(joy_fire) & ~0xF0u, 0xFFFFFF0Fu)
            << r.buttons << "/" << r.hat;
    }
}

// Button bits move up by four, so 0x5 becomes 0x50. A raw reading of 0 means the axis is absent
// and is reported as -1.
TEST_F(JoystickTest, ButtonsAndAbsentAxes) {
    device.buttons = 0x5;  // buttons 1 and 3
    device.axes[JOY_BX] = 0;
    joy_driver_read();
    EXPECT_EQ(static_cast<uint32_t>(joy_fire), 0xFFFFFF0Fu | 0x50u);
    EXPECT_EQ(joy_raw[JOY_BX], -1);
    EXPECT_EQ(joy_raw[JOY_AX], 32768);

    joy_hat_type = 0;
    joy_read();
    EXPECT_EQ(joy_coolie, 0);
}

// An ordinary axis gets half and one and a half times its centre as limits. B-y starts with just
// one unit on either side of its reading and is widened as it moves: 400 raises the maximum to 401
// and puts the centre at (99 + 401) / 2 = 250, and 50 then lowers the minimum to 49 without
// touching the maximum.
TEST_F(JoystickTest, CentreCalibrationAndWideningPasses) {
    device.axes[JOY_AX] = 30000;
    device.axes[JOY_BY] = 100;
    joy_hat_type = 0;  // keep the throttle axis as read
    joy_calibrate_centre();
    EXPECT_EQ(joy_calibration[JOY_AX][JOY_MIN], 15000);
    EXPECT_EQ(joy_calibration[JOY_AX][JOY_MID], 30000);
    EXPECT_EQ(joy_calibration[JOY_AX][JOY_MAX], 45000);
    EXPECT_EQ(joy_calibration[JOY_BY][JOY_MIN], 99);
    EXPECT_EQ(joy_calibration[JOY_BY][JOY_MAX], 101);
    EXPECT_EQ(joy_scaled[JOY_AX], 128);
    // Three times the largest reading, which comes from the axes still at 32768 and not from the
    // 30000.
    EXPECT_EQ(joy_read_timeout, 3 * 32768);

    device.axes[JOY_BY] = 400;
    joy_calibrate();
    EXPECT_EQ(joy_calibration[JOY_BY][JOY_MIN], 99);
    EXPECT_EQ(joy_calibration[JOY_BY][JOY_MAX], 401);
    EXPECT_EQ(joy_calibration[JOY_BY][JOY_MID], 250);
    EXPECT_EQ(joy_scaled[JOY_BY], 255);
    device.axes[JOY_BY] = 50;
    joy_calibrate();
    EXPECT_EQ(joy_calibration[JOY_BY][JOY_MIN], 49);
    EXPECT_EQ(joy_calibration[JOY_BY][JOY_MAX], 401);

    // The timeout keeps the largest reading seen, within joy_timeout.
    device.axes[JOY_AY] = 60000;
    joy_read();
    // Three times 60000 is 180000, which is held at joy_timeout.
    EXPECT_EQ(joy_read_timeout, 100000);
    joy_timeout = 500;
    joy_read();
    EXPECT_EQ(joy_read_timeout, 500);
}

namespace {
platform::joystick_snapshot no_device() {
    return {};
}
}  // namespace

// An absent joystick must behave like one at rest, so that a program reading it anyway sees no
// movement.
TEST_F(JoystickTest, NoDeviceGivesCentredAxes) {
    joy_set_source(no_device);
    joy_init();  // centres on readings of -1: minimum 0, centre -1, maximum -1
    for (int a = 0; a < JOY_AXES; a++) EXPECT_EQ(joy_raw[a], -1) << a;
    EXPECT_EQ(static_cast<uint32_t>(joy_fire), 0xFFFFFF0Fu);
    joy_read();
    for (int a = 0; a < JOY_AXES; a++) {
        EXPECT_GE(joy_scaled[a], 127) << a;
        EXPECT_LE(joy_scaled[a], 128) << a;
        EXPECT_EQ(joy_axis(2, a), 0) << a;
        // The linear forms at the centre: 2^31 - 1 from below, -(2^31 - 1) from above, never an
        // end of the range.
        for (int mode : {1, 3}) EXPECT_EQ(std::abs(int64_t{joy_axis(mode, a)}), 0x7FFFFFFF) << a;
        EXPECT_EQ(joy_axis(4, a), 0) << a;
    }
    EXPECT_EQ(joy_coolie, 0);
}

// Limits from a file can be equal, reversed or as far apart as 32 bits allow. Equal ones would
// make a zero divisor and the extreme ones a difference that overflows an int, so the results only
// have to stay in range.
TEST_F(JoystickTest, DegenerateCalibrationsFromThePrefsFile) {
    struct row {
        int32_t lo, mid, hi, raw;
    } rows[] = {
        {0, 0, 0, 32768},
        {500, 500, 500, 10},
        {100, 100, 900, 50},
        {100, 900, 900, 2000},
        {900, 500, 100, 500},  // reversed
        {-2147483647 - 1, 0, 2147483647, 65535},
        {2147483647, 0, -2147483647 - 1, 1},
    };
    for (const row& r : rows) {
        for (int mode = 1; mode <= 4; mode++) {
            calibrate(JOY_AX, r.lo, r.mid, r.hi);
            device.axes[JOY_AX] = r.raw;
            joy_read();
            EXPECT_GE(joy_scaled[JOY_AX], 0);
            EXPECT_LE(joy_scaled[JOY_AX], 255);
            int32_t v = joy_axis(mode, JOY_AX);
            // The lower bound leaves out the most negative int, so a caller can negate the result
            // without overflow.
            EXPECT_GE(v, -0x7FFFFFFF);
        }
    }
    // Equal values read as the centre.
    calibrate(JOY_AX, 700, 700, 700);
    device.axes[JOY_AX] = 700;
    joy_read();
    EXPECT_EQ(joy_axis(2, JOY_AX), 0);
    EXPECT_EQ(joy_axis(1, JOY_AX), 0x7FFFFFFF);
}

// The marker 77 must survive although the device offers 1234: a disabled joystick is not even
// polled into the raw readings.
TEST_F(JoystickTest, ReadDoesNothingBeforeInit) {
    joy_enabled = 0;
    device.axes[JOY_AX] = 1234;
    joy_raw[JOY_AX] = 77;
    joy_read();
    EXPECT_EQ(joy_raw[JOY_AX], 77);
    joy_enabled = 1;
}

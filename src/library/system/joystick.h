// Joystick: a classic two-stick game-port joystick (stick A-x, A-y, rudder B-x, throttle B-y), a
// fire byte with four buttons and a five-position coolie hat, calibrated and scaled.
#pragma once
#include <cstdint>

namespace platform {
struct joystick_snapshot;
}

enum : int { JOY_AX = 0, JOY_AY = 1, JOY_BX = 2, JOY_BY = 3, JOY_AXES = 4, JOY_HAT = 4 };
enum : int { JOY_MIN = 0, JOY_MID = 1, JOY_MAX = 2 };

// Bounds the read timeout; the command-line option J sets it.
extern int32_t joy_timeout;

extern int32_t joy_raw[JOY_AXES];     // raw readings, -1 when the axis gives nothing
extern int32_t joy_fire;              // bits 4..7 buttons 1..4 (1 = pressed), every other bit set
extern int32_t joy_coolie;            // 0 centred, 1 forward, 2 right, 3 back, 4 left
extern int32_t joy_scaled[JOY_AXES];  // 0..255, 128 at the centre
// Calibration of Ax, Ay, Bx, By: minimum, centre, maximum ("Joystick Ax Min" ... in the prefs).
extern int32_t joy_calibration[JOY_AXES][3];
extern int32_t joy_read_timeout;  // three times the largest raw reading, at most joy_timeout
// 2: hat reported as button combinations; 3: on axis B-y; anything else: no hat.
extern int32_t joy_hat_type;
extern int32_t joy_enabled;
extern int32_t joy_response[256];

void joy_init();
void joy_driver_read();
void joy_calibrate_centre();
void joy_calibrate();
void joy_read();
void joy_build_response(int dead_zone);
// Mode 1 linear, 2 through the response table; 3 and 4 the same about the middle of the range.
// Axis 0..3 as above, 4 the hat.
int32_t joy_axis(int mode, int axis);

// Tests replace the device; null goes back to the platform's joystick.
using joy_source_fn = platform::joystick_snapshot (*)();
void joy_set_source(joy_source_fn source);

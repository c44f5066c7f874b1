// Flight controls: the keyboard, the joystick with its buttons and hat, a throttle device and
// rudder pedals become the axes of the flight model and of the external cameras. Axes are int32
// with full deflection at +-2^31.
#pragma once
#include <cstdint>

// Settings of the start-up and the control preferences.
extern int32_t throttle_reversal;
extern int32_t collective_control;
extern int32_t cyclic_control;
extern int32_t tailrotor_control;

// 1 keyboard stick, 2..4 joystick stick (the joystick's axis form); toggled with Ctrl+\.
// Written by the device preferences.
// "Control Deadband Size".
extern int32_t control_deadband_size;
extern int32_t control_button_mode;      // 0 plain stick, 1 and 2 the programmable sticks
extern int32_t control_rudder_pedals;    // "Tailrotor control" 5
extern int32_t control_hat_axis;         // "Cyclic control" 2: the hat is the stick's fourth axis

extern int32_t key_throttle, key_heading, key_pitch, key_roll;
extern int32_t extrn_throttle, extrn_heading, extrn_pitch, extrn_roll;
// The stick after keyboard and joystick are merged: X rolls, Y pitches.
extern int32_t stick_x, stick_y;
// Set for the current step when the hat moves the view.
extern int32_t hat_pan;

enum : int32_t { CONTROL_FULL = 0x7FFFFFFF, CONTROL_FULL_NEGATIVE = -0x7FFFFFFF };
// Ticks of global_time between two repeat-limited button actions.
enum : int32_t { CONTROL_REPEAT_TICKS = 60 };

// The stick, throttle and rudder settings ("Cyclic", "Collective" and "Tailrotor control") become
// the control type, the button mode, the hat axis and the devices; unknown values fall back.
void prefscrn_apply_devices();
void control_init();
// One simulation step.
void control_update();
// Key handler of Ctrl+\: "Control Type" 1 becomes 2, anything else 1.
int32_t control_toggle_type(int32_t code);
// The game loop skips the joystick read when this is true.
bool control_keyboard_only();
// Hold counts of F1, F4, F2 and F3 of the last update in the cockpit views.
void control_get_view_keys(int32_t* f1, int32_t* f4, int32_t* f2, int32_t* f3);
void control_get_view_keys_2(int32_t* f1, int32_t* f4, int32_t* f2, int32_t* f3);
void control_get_stick_xy(int32_t* y, int32_t* x);
void control_get_aux_xy(int32_t* y, int32_t* x);
void control_post_key(int32_t code);
// True at most once every CONTROL_REPEAT_TICKS of global_time.
bool control_repeat_ready();
void control_joystick_buttons();
void control_clear_axes();

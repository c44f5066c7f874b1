/*
 * Turns keyboard and joystick input into the axis values that fly the aircraft or move an outside
 * camera. In each step the keys' hold times build up keyboard axes, these are merged with the
 * stick, the buttons act, and the result is handed over according to the view mode. That order
 * matters, because the buttons may overwrite the merged stick and flag it as a pan. The device
 * choices are turned into a control type and flags beforehand, and invalid combinations fall back
 * to the keyboard.
 */
#include "game/flight/control.h"

#include <algorithm>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/flight/gameloop.h"
#include "library/debug/debug.h"
#include "library/system/event.h"
#include "library/system/joystick.h"
#include "library/system/key.h"
#include "library/system/timer.h"

// The device numbers accepted by prefscrn_apply_devices are 0 and 6 for collective_control, 0 to 4
// for cyclic_control, and 0 and 5 for tailrotor_control; 0 is the keyboard.
int32_t throttle_reversal = 0;
int32_t collective_control = 0;
int32_t cyclic_control = 0;
int32_t tailrotor_control = 0;

int32_t control_deadband_size = 0;
int32_t control_button_mode = 0;
int32_t control_rudder_pedals = 0;
int32_t control_hat_axis = 0;

int32_t key_throttle = 0, key_heading = 0, key_pitch = 0, key_roll = 0;
// Camera axes, set to zero at each handover and filled only in view modes 1 to 7.
int32_t extrn_throttle = 0, extrn_heading = 0, extrn_pitch = 0, extrn_roll = 0;
int32_t stick_x = 0, stick_y = 0;
// Nonzero while a button or hat pans the view; worked out anew in every step by
// control_joystick_buttons.
int32_t hat_pan = 0;

namespace {

enum : uint8_t {
    SC_ENTER = 0x1C,
    SC_MINUS = 0x0C,
    SC_EQUALS = 0x0D,
    SC_F = 0x21,
    SC_BACKSLASH = 0x2B,
    SC_Z = 0x2C,
    SC_X = 0x2D,
    SC_C = 0x2E,
    SC_COMMA = 0x33,
    SC_PERIOD = 0x34,
    SC_SPACE = 0x39,
    SC_F1 = 0x3B,
    SC_F2 = 0x3C,
    SC_F3 = 0x3D,
    SC_F4 = 0x3E,
    SC_F5 = 0x3F,
    SC_F6 = 0x40,
    SC_F7 = 0x41,
    SC_F8 = 0x42,
    SC_UP = 0x48,  // keypad 8
    SC_PAD_MINUS = 0x4A,
    SC_LEFT = 0x4B,   // keypad 4
    SC_RIGHT = 0x4D,  // keypad 6
    SC_PAD_PLUS = 0x4E,
    SC_DOWN = 0x50,  // keypad 2
    SC_PAD_0 = 0x52,
    SC_PAD_DOT = 0x53,
    SC_F12 = 0x58,
};

// Ticks of 10 ms to full deflection: 64.
constexpr int HOLD_SHIFT = 25;
// Equals 1 << 30, the deflection a key reaches after 32 ticks, half the way to full.
constexpr int32_t HAT_PAN_DEFLECTION = 0x40000000;

// The F2/F3, F1/F4 and comma/period axes: the keyboard's view-pan axes.
int32_t pan_f2_f3 = 0;
int32_t pan_f1_f4 = 0;
int32_t pan_comma_period = 0;
// Hold times and not axes, refreshed in view modes 0, 3 and 4; in the others the last values stay.
int32_t view_keys[4] = {};  // F1, F4, F2, F3
// The global_time from which control_repeat_ready says yes again.
int32_t repeat_due = 0;
// Kept across steps: the control types that set neither leave them as they were.
int32_t throttle = 0;
int32_t heading = 0;
// The hat-axis band the device rests in at the flight's start; -1 until it is seen.
int hat_rest_band = -1;

struct key_side {
    uint8_t scan[2];  // 0: no second key
};
struct key_axis {
    int32_t* axis;
    key_side positive, negative;
};
// Positions in key_axes; read_key_axes compares its index with them, so both must keep the same
// order.
enum { AXIS_THROTTLE, AXIS_HEADING, AXIS_PITCH, AXIS_ROLL, AXIS_F2_F3, AXIS_F1_F4, AXIS_COMMA };
const key_axis key_axes[] = {
    {&key_throttle, {{SC_EQUALS, SC_PAD_PLUS}}, {{SC_MINUS, SC_PAD_MINUS}}},
    {&key_heading, {{SC_Z, SC_PAD_0}}, {{SC_X, SC_PAD_DOT}}},
    {&key_pitch, {{SC_DOWN, 0}}, {{SC_UP, 0}}},
    {&key_roll, {{SC_RIGHT, 0}}, {{SC_LEFT, 0}}},
    {&pan_f2_f3, {{SC_F3, 0}}, {{SC_F2, 0}}},
    {&pan_f1_f4, {{SC_F4, 0}}, {{SC_F1, 0}}},
    {&pan_comma_period, {{SC_PERIOD, 0}}, {{SC_COMMA, 0}}},
};

struct side_state {
    bool down;
    int32_t hold;  // the longer-held key's ticks since the last step
};

// Merges the two keys of one side. The longer hold counts and not the sum, so pressing both is no
// faster: holds of 5 and 8 give 8.
side_state take(const key_side& side) {
    side_state s{false, 0};
    for (uint8_t scan : side.scan) {
        if (!scan) continue;
        s.down = s.down || key_is_down(scan);
        s.hold = std::max(s.hold, key_take_hold_time(scan));
    }
    return s;
}

// Moves an axis by the time its keys were held. A tap that ended before this step still counts
// through its hold, and the positive side wins when both are pressed.
void drive(int32_t& axis, const side_state& positive, const side_state& negative) {
    int64_t a = axis;
    if (positive.down || positive.hold) {
        // A reversal starts from the centre and not from the old deflection: an axis at -10 ticks'
        // worth with the positive key held for 3 goes straight to +3 ticks' worth, 100663296. The
        // sum is 64 bits wide so that it can pass the limit before it is clamped.
        a = std::max<int64_t>(a, 0) + (int64_t{positive.hold} << HOLD_SHIFT);
    } else if (negative.down || negative.hold) {
        a = std::min<int64_t>(a, 0) - (int64_t{negative.hold} << HOLD_SHIFT);
    } else {
        // With no key held the axis springs back to the centre at once.
        a = 0;
    }
    axis = static_cast<int32_t>(std::clamp<int64_t>(a, CONTROL_FULL_NEGATIVE, CONTROL_FULL));
}

void read_key_axes(int32_t holds[4]) {
    bool ctrl = key_is_down(SCAN_CTRL);
    for (int i = 0; i < static_cast<int>(std::size(key_axes)); i++) {
        const key_axis& k = key_axes[i];
        side_state positive = take(k.positive);
        side_state negative = take(k.negative);
        // Stored as F1, F4, F2, F3, the order of view_keys, which puts the negative key of each
        // pair first.
        if (i == AXIS_F1_F4) holds[0] = negative.hold, holds[1] = positive.hold;
        if (i == AXIS_F2_F3) holds[2] = negative.hold, holds[3] = positive.hold;
        // Ctrl with the throttle keys is another command.
        if (i == AXIS_THROTTLE && ctrl) continue;
        drive(*k.axis, positive, negative);
    }
}

// Negating the lowest 32-bit value overflows, so the sign is changed in 64 bits and the result
// clamped.
int32_t negated(int32_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(-int64_t{v}, CONTROL_FULL_NEGATIVE, CONTROL_FULL));
}

// Chooses the source of each axis by control type: 1 is keyboard only, 2 to 4 read that joystick
// type.
void merge() {
    if (control_type == 1) {
        stick_y = key_pitch;
        stick_x = key_roll;
        throttle = key_throttle;
        heading = key_heading;
    } else if (control_type >= 2 && control_type <= 4) {
        // An arrow key overrides the stick on its own axis.
        stick_y = key_pitch ? key_pitch : joy_axis(control_type, JOY_AY);
        stick_x = key_roll ? key_roll : joy_axis(control_type, JOY_AX);
        // Throttle and heading come from the keys unless a lever or pedals are fitted; the
        // device's direction is opposite to the keys', hence the negation.
        throttle = control_throttle_device ? negated(joy_axis(control_type, JOY_BY)) : key_throttle;
        heading = control_rudder_pedals && tailrotor_control != 0
                      ? negated(joy_axis(control_type, JOY_BX))
                      : key_heading;
    }
}

bool held(uint8_t scan) {
    return key_is_down(scan) != 0;
}

// Sends the merged axes to the aircraft, the camera or both.
void hand_over(const int32_t holds[4]) {
    bool alt = held(SCAN_ALT);
    // With Ctrl down, or Alt in view mode 0, nothing is handed over and the aircraft keeps the
    // previous step's values.
    if (held(SCAN_CTRL)) return;
    if (alt && view_mode == 0) return;
    if (view_mode == 0 || view_mode == 3 || view_mode == 4) std::copy(holds, holds + 4, view_keys);
    model_throttle = throttle;
    model_heading = heading;
    model_pitch = stick_y;
    model_roll = stick_x;
    extrn_throttle = extrn_heading = extrn_pitch = extrn_roll = 0;
    if (view_mode < 1 || view_mode > 7) return;
    bool f1_f4 = held(SC_F1) || held(SC_F4);
    bool f2_f3 = held(SC_F2) || held(SC_F3);
    // The pan keys move the camera while the aircraft still follows the stick. With Alt held they
    // are passed over and the stick takes the camera below.
    if ((f1_f4 || f2_f3) && !alt) {
        if (f1_f4) extrn_roll = pan_f1_f4;
        if (f2_f3) extrn_pitch = pan_f2_f3;
        extrn_throttle = throttle;
        extrn_heading = heading;
        return;
    }
    if (alt || hat_pan) {
        // The stick moves the camera; the aircraft flies on with the stick centred.
        extrn_roll = stick_x;
        extrn_pitch = stick_y;
        extrn_throttle = throttle;
        extrn_heading = heading;
        model_heading = model_pitch = model_roll = 0;
        // A throttle lever keeps its setting for the aircraft; a throttle driven by keys moves the
        // camera instead and counts as released here.
        if (!control_throttle_device) model_throttle = 0;
    }
}

// KEYS posts its keys in every step the buttons are held, KEYS_REPEAT no faster than
// control_repeat_ready allows.
enum button_action : uint8_t { NONE, KEYS, KEYS_REPEAT, PAN_LEFT, PAN_RIGHT, PAN_FLAG };
// The whole nibble must match, so a combination is a code of its own: 3 is not button 1 plus
// button 2. A 0 in keys means no key.
struct button_entry {
    int32_t mode;
    uint32_t h;  // the button nibble
    button_action action;
    uint8_t keys[2];
};
// The programmable sticks' layouts.
const button_entry programmed[] = {
    {1, 1, KEYS, {SC_SPACE, 0}},
    {1, 3, PAN_LEFT, {}},
    {1, 11, PAN_RIGHT, {}},
    {1, 7, KEYS, {SC_F5, 0}},
    {1, 8, KEYS_REPEAT, {SC_ENTER, 0}},
    {1, 15, KEYS, {SC_F3, 0}},
    {2, 2, KEYS, {SC_SPACE, 0}},
    {2, 3, PAN_LEFT, {}},
    {2, 11, PAN_RIGHT, {}},
    {2, 5, PAN_FLAG, {}},
    {2, 6, KEYS, {SC_F7, 0}},
    {2, 7, KEYS, {SC_F5, 0}},
    {2, 8, KEYS_REPEAT, {SC_ENTER, 0}},
    {2, 9, KEYS, {SC_C, SC_F}},
    {2, 10, KEYS, {SC_F6, 0}},
    {2, 12, KEYS, {SC_F8, 0}},
    {2, 14, KEYS, {SC_F12, 0}},
    {2, 15, KEYS, {SC_F3, 0}},
};

// Replaces the merged stick_x, so it has to run after merge and before hand_over.
void pan(int32_t x) {
    hat_pan = 1;
    stick_x = x;
}

void run(const button_entry& e) {
    switch (e.action) {
        case NONE:
            break;
        case KEYS_REPEAT:
            if (!control_repeat_ready()) break;
            [[fallthrough]];
        case KEYS:
            for (uint8_t k : e.keys)
                if (k) control_post_key(k);
            break;
        case PAN_LEFT:
            pan(-HAT_PAN_DEFLECTION);
            break;
        case PAN_RIGHT:
            pan(HAT_PAN_DEFLECTION);
            break;
        case PAN_FLAG:
            hat_pan = 1;
            break;
    }
}

// The hat as the stick's fourth axis: 0 none, else the key its position posts.
uint8_t hat_axis_key() {
    // Scales the axis to a percentage of 256: a reading of 12 gives 4 and posts F3, 128 gives 50
    // and posts F5, and 64 gives 25, which lies between the bands and posts nothing.
    int32_t p = joy_scaled[JOY_BY] * 100 / 256;
    if (p <= 5) return SC_F3;
    if (p > 30 && p <= 55) return SC_F5;
    return 0;
}

int32_t recentre(int32_t) {
    joy_calibrate_centre();
    return 1;
}

// Hands over the addresses of the live variables, not their values at this moment.
void register_watches() {
    static const struct {
        const char* name;
        int32_t* value;
    } watches[] = {
        {"Control Type", &control_type},   {"Key Throttle", &key_throttle},
        {"Key Heading", &key_heading},     {"Key Pitch", &key_pitch},
        {"Key Roll", &key_roll},           {"Model Throttle", &model_throttle},
        {"Model Heading", &model_heading}, {"Model Pitch", &model_pitch},
        {"Model Roll", &model_roll},       {"Extrn Throttle", &extrn_throttle},
        {"Extrn Heading", &extrn_heading}, {"Extrn Pitch", &extrn_pitch},
        {"Extrn Roll", &extrn_roll},       {"%%%%%%%%%% X:", &stick_x},
        {"%%%%%%%%%% Y:", &stick_y},
    };
    for (const auto& w : watches) monitor_add(w.name, 0, w.value);
}

}  // namespace

// Checks the chosen devices and repeats from the start after each correction, since one choice can
// rule out another. It ends because a correction sets a choice to 0, which is accepted. With
// cyclic 2 and collective 6, the first pass resets the collective and the second finds nothing to
// change.
void prefscrn_apply_devices() {
    for (;;) {
        bool fell_back = false;
        control_type = 2;
        control_hat_axis = 0;
        control_button_mode = 0;
        switch (cyclic_control) {
            case 0:
                control_type = 1;
                break;
            case 1:
                break;
            case 2:
                control_hat_axis = 1;
                // That stick's fourth axis is its hat, so it cannot be a throttle as well.
                if (collective_control == 6) {
                    collective_control = 0;
                    fell_back = true;
                }
                break;
            case 3:
                control_button_mode = 1;
                break;
            case 4:
                control_button_mode = 2;
                break;
            default:
                cyclic_control = 0;
                fell_back = true;
        }
        if (tailrotor_control != 0 && tailrotor_control != 5) {
            tailrotor_control = 0;
            fell_back = true;
        }
        if (collective_control != 0 && collective_control != 6) {
            collective_control = 0;
            fell_back = true;
        }
        if (!fell_back) break;
    }
    // Set after the loop, when the choices are final.
    control_rudder_pedals = tailrotor_control == 5;
    control_throttle_device = collective_control == 6;
    // The programmable sticks report the hat as button combinations, the others on B-y; but
    // B-y is the throttle lever when one is fitted, and a hat code there would hold it still.
    joy_hat_type = control_button_mode ? 2 : control_throttle_device ? 0 : 3;
}

// Clears the keyboard state before a flight and applies the device choices, so these must be set
// first.
void control_init() {
    key_throttle = key_heading = key_pitch = key_roll = 0;
    pan_f2_f3 = pan_f1_f4 = pan_comma_period = 0;
    repeat_due = 0;
    prefscrn_apply_devices();
    hat_pan = 0;
    hat_rest_band = -1;
    // Ctrl with backslash switches between keyboard and stick, Alt with backslash takes a new
    // stick centre.
    key_add_handler(static_cast<int32_t>(KEY_CTRL | uint32_t{SC_BACKSLASH}), control_toggle_type);
    key_add_handler(static_cast<int32_t>(KEY_ALT | uint32_t{SC_BACKSLASH}), recentre);
    register_watches();
}

void control_update() {
    // While keys are restricted the aircraft gets centred controls and no input is read.
    if (gameloop_keys_restricted()) {
        model_throttle = model_heading = model_pitch = model_roll = 0;
        return;
    }
    int32_t holds[4] = {};
    read_key_axes(holds);
    merge();
    control_joystick_buttons();
    hand_over(holds);
}

void control_joystick_buttons() {
    hat_pan = 0;
    // The buttons sit in bits 4 to 7: a joy_fire of 0x30 gives 3.
    uint32_t h = (static_cast<uint32_t>(joy_fire) >> 4) & 0xFu;
    if (control_button_mode == 0) {
        // In mode 0 each bit acts by itself, so 3 posts both space and Enter; the other modes look
        // the nibble up as one code.
        if (h & 1) control_post_key(SC_SPACE);
        // The button is tested first because asking control_repeat_ready uses up the interval.
        if ((h & 2) && control_repeat_ready()) control_post_key(SC_ENTER);
        if (cyclic_control == 2) {
            if (joy_coolie == 2) pan(HAT_PAN_DEFLECTION);
            if (joy_coolie == 4) pan(-HAT_PAN_DEFLECTION);
        }
    } else if (control_button_mode == 1 || control_button_mode == 2) {
        for (const button_entry& e : programmed)
            if (e.mode == control_button_mode && e.h == h) run(e);
    } else {
        fatal_error("Unknown joystick button mode.", __FILE__, __LINE__);
        return;
    }
    if (!control_hat_axis) return;
    // Where the device rests counts as centred: a hat resting in a band would post its key
    // every step and flood the event queue.
    int band = hat_axis_key();
    // The first reading of the flight sets the rest band. If that is the F5 band, F5 is not posted
    // from the hat, but F3 still is.
    if (hat_rest_band < 0) hat_rest_band = band;
    if (band && band != hat_rest_band) control_post_key(band);
}

// Any type other than 1 goes to 1, so a type 3 comes back as 2 after two presses.
int32_t control_toggle_type(int32_t) {
    control_type = control_type == 1 ? 2 : 1;
    return 1;
}

bool control_keyboard_only() {
    return control_type == 1 && !control_throttle_device && !control_rudder_pedals;
}

// Returns what hand_over last stored, so the values can be older than the current step.
void control_get_view_keys(int32_t* f1, int32_t* f4, int32_t* f2, int32_t* f3) {
    *f1 = view_keys[0];
    *f4 = view_keys[1];
    *f2 = view_keys[2];
    *f3 = view_keys[3];
}

void control_get_view_keys_2(int32_t* f1, int32_t* f4, int32_t* f2, int32_t* f3) {
    control_get_view_keys(f1, f4, f2, f3);
}

// Y comes first in the parameters. X includes a pan made by a button or the hat.
void control_get_stick_xy(int32_t* y, int32_t* x) {
    *y = stick_y;
    *x = stick_x;
}

void control_get_aux_xy(int32_t* y, int32_t* x) {
    *y = 0;
    *x = 0;
}

void control_post_key(int32_t code) {
    event ev{EV_KEY, code, 0, 0, timer_ticks.load()};
    event_post(&ev);
}

// A yes starts the next waiting time, so ask only when ready to act on it. All callers share this
// one timer.
bool control_repeat_ready() {
    if (global_time < repeat_due) return false;
    repeat_due = global_time + CONTROL_REPEAT_TICKS;
    return true;
}

// Centres the keyboard and aircraft axes; the camera axes, the merged stick and the view-pan axes
// keep their values.
void control_clear_axes() {
    key_throttle = key_heading = key_pitch = key_roll = 0;
    model_throttle = model_heading = model_pitch = model_roll = 0;
}

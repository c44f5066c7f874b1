/*
 * Feeds the flight controls by hand and reads the axes they produce. Scan codes enter through
 * key_post_code, time through key_age_held and the stick through the joy_ arrays; one
 * control_update then turns them into the key_, model_ and extrn_ axes. A key's deflection depends
 * on the ticks it was held, so press, tick and update must come in that order. The device settings
 * decide whether a stick, pedals or lever replaces the keys, and the view and modifiers decide
 * whether aircraft or camera gets the result. This state is global, so rows that need a clean
 * start call SetUp themselves.
 */
#include "game/flight/control.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/flight/gameloop.h"
#include "game/menus/frontend.h"
#include "library/system/event.h"
#include "library/system/joystick.h"
#include "library/system/key.h"
#include "platform/backend.h"
#include "support/expect_fatal.h"

namespace {

// Scan codes as sent on a press; the release is the same code with 0x80 added.
enum : uint8_t {
    ENTER = 0x1C,
    MINUS = 0x0C,
    EQUALS = 0x0D,
    F_KEY = 0x21,
    BACKSLASH = 0x2B,
    Z = 0x2C,
    X = 0x2D,
    C = 0x2E,
    SPACE = 0x39,
    F1 = 0x3B,
    F2 = 0x3C,
    F3 = 0x3D,
    F4 = 0x3E,
    F5 = 0x3F,
    F6 = 0x40,
    F7 = 0x41,
    F8 = 0x42,
    UP = 0x48,
    PAD_MINUS = 0x4A,
    LEFT = 0x4B,
    RIGHT = 0x4D,
    PAD_PLUS = 0x4E,
    DOWN = 0x50,
    PAD_0 = 0x52,
    PAD_DOT = 0x53,
    F12 = 0x58,
};
constexpr int32_t FULL = 0x7FFFFFFF;
// The negative end mirrors the positive one, so the axes do not reach INT32_MIN.
constexpr int32_t FULL_NEGATIVE = -0x7FFFFFFF;  // 0x80000001
// Written into an axis before a step to tell "left alone" from "set to 0". It is not a multiple of
// one tick, so no key hold can produce it.
constexpr int32_t SENTINEL = 0x1234567;

// 32 ticks give 0x40000000, half deflection. n has to stay below 64, since 64 << 25 no longer fits
// in 32 signed bits.
int32_t ticks(int n) {
    return n << 25;  // 64 ticks of 10 ms make full deflection
}

struct Controls : ::testing::Test {
    void SetUp() override {
        key_reset_for_tests();
        event_reset_for_tests();
        global_time = 0;
        view_mode = 0;
        failure_flags[0] = 0;
        cyclic_control = tailrotor_control = collective_control = 0;
        // Each axis rests at its calibrated middle, raw and scaled, so a test only has to set the
        // axes it moves.
        for (int a = 0; a < JOY_AXES; a++) {
            joy_raw[a] = 32768;
            joy_calibration[a][JOY_MIN] = 1;
            joy_calibration[a][JOY_MID] = 32768;
            joy_calibration[a][JOY_MAX] = 65535;
            joy_scaled[a] = 128;
        }
        // The buttons are bits 4 to 7, where a set bit means pressed. This value has them all up.
        joy_fire = static_cast<int32_t>(0xFFFFFF0Fu);
        joy_coolie = 0;
        joy_build_response(5);
        control_init();
        model_throttle = model_heading = model_pitch = model_roll = 0;
        throttle_step();  // leaves nothing behind from an earlier test's throttle
    }
    void TearDown() override {
        key_reset_for_tests();
        event_reset_for_tests();
        joy_hat_type = 3;
    }
    static void throttle_step() { control_update(); }
    // Writes the three preferences and applies them. Applying also sets control_type and may put a
    // preference back to 0, so a test that wants another control_type has to set it after this
    // call.
    static void devices(int32_t cyclic, int32_t tailrotor, int32_t collective) {
        cyclic_control = cyclic;
        tailrotor_control = tailrotor;
        collective_control = collective;
        prefscrn_apply_devices();
    }
    static void down(uint8_t scan) { key_post_code(scan); }
    static void up(uint8_t scan) { key_post_code(scan | 0x80u); }
    // Each call stands for one timer tick of 10 ms and ages the keys that are down at that moment.
    static void tick(int n) {
        for (int i = 0; i < n; i++) key_age_held();
    }
    // Held for n ticks of the timer, then a step.
    static void hold(uint8_t scan, int n) {
        down(scan);
        tick(n);
        control_update();
    }
    // Empties the queue and keeps presses only. Releases, Ctrl and Alt are left out, so the lists
    // the tests compare hold just the command keys.
    static std::vector<int32_t> posted() {
        std::vector<int32_t> out;
        event ev;
        while (event_get(&ev))
            if (ev.type == EV_KEY && (ev.a & 0x7F) != SCAN_CTRL && (ev.a & 0x7F) != SCAN_ALT &&
                (ev.a & 0x80) == 0 && ev.a != 0xE0)
                out.push_back(ev.a);
        return out;
    }
    // Only the keys the controls posted, not those the test pressed.
    static std::vector<int32_t> buttons_post() {
        event_reset_for_tests();
        control_joystick_buttons();
        return posted();
    }
};

// Each direction has two keys that do the same. Pitch and roll have only one, listed twice so that
// the loop needs no special case.
struct key_axis_case {
    const char* name;
    int32_t* axis;
    uint8_t positive[2];
    uint8_t negative[2];
};
const key_axis_case key_axes[] = {
    {"Key Throttle", &key_throttle, {EQUALS, PAD_PLUS}, {MINUS, PAD_MINUS}},
    {"Key Heading", &key_heading, {Z, PAD_0}, {X, PAD_DOT}},
    {"Key Pitch", &key_pitch, {DOWN, DOWN}, {UP, UP}},
    {"Key Roll", &key_roll, {RIGHT, RIGHT}, {LEFT, LEFT}},
};

}  // namespace

TEST_F(Controls, KeyHoldsDriveEveryKeyAxis) {
    for (const key_axis_case& a : key_axes) {
        for (int k = 0; k < 2; k++) {
            SCOPED_TRACE(std::string(a.name) + (k ? " second key" : " first key"));
            SetUp();
            uint8_t plus = a.positive[k], minus = a.negative[k];
            hold(plus, 32);  // 0.32 s
            EXPECT_EQ(*a.axis, 0x40000000);
            control_update();  // held, no tick since: stays
            EXPECT_EQ(*a.axis, 0x40000000);
            // 32 and 31 ticks make 63, one below saturation, so a single lost or doubled tick
            // would show.
            tick(31);
            up(plus);
            control_update();  // the ticks held before the release still count
            EXPECT_EQ(*a.axis, ticks(63));
            // The release took effect in the step before, which still used up the unread ticks.
            // Only now does the axis drop to 0.
            control_update();
            EXPECT_EQ(*a.axis, 0) << "released: back to 0 at once";

            hold(plus, 40);
            // 80 ticks in all, beyond the 64 for full deflection; an unclamped sum would overflow
            // into negative numbers.
            tick(40);
            control_update();
            EXPECT_EQ(*a.axis, FULL) << "saturates";
            up(plus);
            // The result is 8 ticks negative and not full deflection less 8, so changing direction
            // does not have to unwind the old value first.
            hold(minus, 8);  // reversal: zeroed first, then negative
            EXPECT_EQ(*a.axis, -ticks(8));
            // With the 8 before, 108 ticks, enough to saturate the negative side as well.
            tick(100);
            control_update();
            EXPECT_EQ(*a.axis, FULL_NEGATIVE);
            up(minus);
            hold(plus, 3);
            EXPECT_EQ(*a.axis, ticks(3));
            up(plus);
        }
    }
}

TEST_F(Controls, TheLongerHeldOfTwoKeysCounts) {
    down(EQUALS);
    tick(10);
    down(PAD_PLUS);
    // EQUALS has now been down for 30 ticks and PAD_PLUS for 20. The larger count is used, not the
    // sum of 50.
    tick(20);
    control_update();
    EXPECT_EQ(key_throttle, ticks(30));
    up(EQUALS);
    // Only PAD_PLUS gains ticks here. Its own total is 25, yet the axis goes from 30 to 35: a step
    // adds the ticks since the last step to the deflection already reached and does not start over
    // from one key's total.
    tick(5);
    control_update();
    EXPECT_EQ(key_throttle, ticks(35));
}

TEST_F(Controls, ThrottleKeysDoNothingWithCtrl) {
    struct row {
        uint8_t key;
    } rows[] = {{MINUS}, {PAD_MINUS}, {EQUALS}, {PAD_PLUS}};
    for (const row& r : rows) {
        SetUp();
        hold(EQUALS, 16);
        up(EQUALS);
        control_update();
        ASSERT_EQ(key_throttle, 0);
        // Marks the model axis, so the check below shows that the step with Ctrl did not write it
        // at all, not even a 0.
        model_throttle = SENTINEL;
        down(SCAN_CTRL);
        hold(r.key, 30);
        EXPECT_EQ(key_throttle, 0) << int(r.key);
        EXPECT_EQ(model_throttle, SENTINEL) << int(r.key);
        up(SCAN_CTRL);
        up(r.key);
        // Ticks not yet read would still count in the step after a release. The 0 here shows that
        // the step with Ctrl had already discarded them.
        control_update();
        EXPECT_EQ(key_throttle, 0) << "the ticks held with Ctrl are not kept";
    }
}

TEST_F(Controls, PanKeysAndTheirCounts) {
    struct row {
        int32_t view;
        bool counted;
    } rows[] = {{0, true}, {3, true}, {4, true}, {1, false}, {8, false}};
    for (const row& r : rows) {
        SetUp();
        view_mode = r.view;
        down(F1);
        down(F3);
        // F1 and F3 collect 12 and 4 ticks, 16 in all, while F2 comes down later and gets only the
        // last 4.
        tick(12);
        down(F2);  // after F3: F3 wins, being held
        tick(4);
        control_update();
        int32_t f1, f4, f2, f3;
        // The counts come back in the order F1, F4, F2, F3, not by key number; expect follows the
        // same order.
        control_get_view_keys(&f1, &f4, &f2, &f3);
        int32_t expect[4] = {16, 0, 4, 16};
        if (!r.counted) expect[0] = expect[2] = expect[3] = 0;
        EXPECT_EQ(f1, expect[0]) << r.view;
        EXPECT_EQ(f4, expect[1]) << r.view;
        EXPECT_EQ(f2, expect[2]) << r.view;
        EXPECT_EQ(f3, expect[3]) << r.view;
        control_get_view_keys_2(&f1, &f4, &f2, &f3);
        EXPECT_EQ(f3, expect[3]) << r.view;
    }
}

TEST_F(Controls, HandOverByViewAndModifiers) {
    // Throttle key held 48 ticks, Right arrow 32, F4 16; what reaches the aircraft and the
    // external camera.
    constexpr int32_t T = 48 << 25, R = 32 << 25, S = SENTINEL;
    // model_ is what the aircraft gets and extrn_ what the external camera gets. S marks an axis
    // that the step must not write. With Alt in the chase view both key axes move to the camera
    // and the aircraft reads 0, except that a fitted throttle device leaves the throttle with the
    // aircraft too. F4 alone lends the camera its own 16 ticks as roll, but with Alt the Right
    // arrow's 32 take that place.
    struct row {
        const char* what;
        int32_t view;
        bool alt, ctrl, f4, throttle_device;
        int32_t model_throttle, model_roll, extrn_throttle, extrn_roll;
    } rows[] = {
        {"cockpit", 0, false, false, false, false, T, R, 0, 0},
        {"cockpit, F4 pans only the view", 0, false, false, true, false, T, R, 0, 0},
        {"cockpit, Alt freezes", 0, true, false, false, false, S, S, S, S},
        {"chase view, Ctrl freezes", 1, false, true, false, false, S, S, S, S},
        {"chase view", 1, false, false, false, false, T, R, 0, 0},
        {"chase view, Alt: the stick pans", 1, true, false, false, false, 0, 0, T, R},
        {"chase view, Alt, throttle device", 1, true, false, false, true, T, 0, T, R},
        {"chase view, F4 rolls the camera", 1, false, false, true, false, T, R, T, ticks(16)},
        {"chase view, Alt and F4", 1, true, false, true, false, 0, 0, T, R},
        {"view 7, Alt", 7, true, false, false, false, 0, 0, T, R},
        {"view 8 has no camera control", 8, true, false, false, false, T, R, 0, 0},
    };
    for (const row& r : rows) {
        SetUp();
        // devices would select the joystick, so control_type is set back to 1 afterwards. Only the
        // fitted throttle device remains from the call.
        if (r.throttle_device) devices(1, 0, 6);
        control_type = 1;  // the keyboard flies; a throttle device still counts as fitted
        view_mode = r.view;
        down(EQUALS);
        tick(16);
        down(RIGHT);
        tick(16);
        if (r.f4) down(F4);
        tick(16);
        // This step turns the held keys into axes before any modifier is down. The next one finds
        // no new ticks and therefore only hands the axes over, which is the part under test.
        control_update();
        model_throttle = model_roll = extrn_throttle = extrn_roll = SENTINEL;
        if (r.alt) down(SCAN_ALT);
        if (r.ctrl) down(SCAN_CTRL);
        control_update();  // the keys still held, no tick since
        EXPECT_EQ(model_throttle, r.model_throttle) << r.what;
        EXPECT_EQ(model_roll, r.model_roll) << r.what;
        EXPECT_EQ(extrn_throttle, r.extrn_throttle) << r.what;
        EXPECT_EQ(extrn_roll, r.extrn_roll) << r.what;
        // A roll of 0 means that the camera took the stick, and then pitch must have gone with it.
        if (r.model_roll == 0) {
            EXPECT_EQ(model_pitch, 0) << r.what;
        }
    }
}

TEST_F(Controls, JoystickStickWithTheKeyboardOverride) {
    // Response-table ends: the stick at full travel.
    const int32_t stick_full = joy_response[255];
    // The keyboard overrides the stick on each axis separately. In the last row the stick is full
    // right and pushed; Down holds only pitch, so pitch becomes 32 ticks while roll keeps the
    // stick's full travel. Raw values of 1 and 65535 are the calibrated ends, and a larger raw y
    // means pulled back, which is positive pitch.
    struct row {
        const char* what;
        int32_t raw_x, raw_y;
        uint8_t key;
        int32_t roll, pitch;
    } rows[] = {
        {"centred", 32768, 32768, 0, 0, 0},
        {"centred, Right arrow still rolls", 32768, 32768, RIGHT, ticks(32), 0},
        {"centred, Down arrow still pitches", 32768, 32768, DOWN, 0, ticks(32)},
        {"full right", 65535, 32768, 0, stick_full, 0},
        {"full left, Right arrow wins", 1, 32768, RIGHT, ticks(32), 0},
        {"pulled back", 32768, 65535, 0, 0, stick_full},
        {"pushed, Down arrow wins on pitch only", 65535, 1, DOWN, stick_full, ticks(32)},
    };
    for (const row& r : rows) {
        SetUp();
        devices(1, 0, 0);
        ASSERT_EQ(control_type, 2);
        joy_raw[JOY_AX] = r.raw_x;
        joy_raw[JOY_AY] = r.raw_y;
        if (r.key)
            hold(r.key, 32);
        else
            control_update();
        EXPECT_EQ(model_roll, r.roll) << r.what;
        EXPECT_EQ(model_pitch, r.pitch) << r.what;
        // The getter takes y before x. In the cockpit it has to return the same merged stick that
        // the aircraft gets.
        int32_t y, x;
        control_get_stick_xy(&y, &x);
        EXPECT_EQ(x, r.roll) << r.what;
        EXPECT_EQ(y, r.pitch) << r.what;
    }
}

TEST_F(Controls, ThrottleDeviceAndRudderPedals) {
    const int32_t full = joy_response[255];
    // EQUALS and Z are held in every row, so their 20 and 8 ticks show up wherever no device is
    // fitted. A fitted lever or pedal replaces its key outright, unlike the stick, which yields to
    // a key: in the last row the centred lever gives 0 although EQUALS is down. Raw 1 is forward
    // on the lever and left on the pedals, and both of these read as positive.
    struct row {
        const char* what;
        int32_t tailrotor, collective, control_type;
        int32_t raw_rudder, raw_throttle;
        int32_t throttle, heading;
    } rows[] = {
        {"keys only", 0, 0, 2, 65535, 1, ticks(20), ticks(8)},
        {"throttle forward", 0, 6, 2, 65535, 1, full, ticks(8)},
        {"throttle back", 0, 6, 2, 65535, 65535, -full, ticks(8)},
        {"pedals right", 5, 0, 2, 65535, 1, ticks(20), -full},
        {"pedals left, throttle centred", 5, 6, 2, 1, 32768, 0, full},
    };
    for (const row& r : rows) {
        SetUp();
        devices(1, r.tailrotor, r.collective);
        control_type = r.control_type;
        joy_raw[JOY_BX] = r.raw_rudder;
        joy_raw[JOY_BY] = r.raw_throttle;
        model_throttle = model_heading = SENTINEL;
        down(EQUALS);
        down(Z);
        tick(8);
        // Z is let go before any step has read it. Its 8 ticks still count, and the 12 that follow
        // do not add to them.
        up(Z);
        tick(12);
        control_update();
        EXPECT_EQ(model_throttle, r.throttle) << r.what;
        EXPECT_EQ(model_heading, r.heading) << r.what;
    }
}

TEST_F(Controls, OtherControlTypesKeepThrottleAndHeading) {
    for (int32_t type : {0, 5, -1}) {
        SetUp();
        // Two steps under the normal type give the model axes values worth keeping: 30 ticks of
        // throttle and 10 of roll. A model axis still at 0 could not show whether it was kept.
        hold(EQUALS, 20);
        hold(RIGHT, 10);  // the throttle key still held: 30 ticks
        control_type = type;
        up(EQUALS);
        up(RIGHT);
        // The key axis follows the new key to -10 ticks, so the keys are still read. Only the
        // merge into the model axes is left out for these types.
        hold(MINUS, 10);
        EXPECT_EQ(key_throttle, -ticks(10)) << type;
        EXPECT_EQ(model_throttle, ticks(30)) << type;
        EXPECT_EQ(model_roll, ticks(10)) << type << ": the stick is not merged either";
    }
}

TEST_F(Controls, DeviceSettingsFromThePreferences) {
    // The first three are the settings asked for, the kept_ ones what remains of them. A kept
    // cyclic of 0 gives type 1 and any other type 2; button mode is 1 for cyclic 3, 2 for cyclic 4
    // and otherwise 0. keyboard_only holds when all three kept values are 0, so pedals alone are
    // enough to end it.
    struct row {
        int32_t cyclic, tailrotor, collective;
        int32_t kept_cyclic, kept_tailrotor, kept_collective;
        int32_t type, button_mode, hat_axis, hat_type, pedals, throttle_device;
        bool keyboard_only;
    } rows[] = {
        {0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, true},
        {1, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, false},
        {2, 5, 6, 2, 5, 0, 2, 0, 1, 3, 1, 0, false},  // that stick's hat is no throttle
        {3, 0, 6, 3, 0, 6, 2, 1, 0, 2, 0, 1, false},
        {4, 5, 0, 4, 5, 0, 2, 2, 0, 2, 1, 0, false},
        {0, 5, 0, 0, 5, 0, 1, 0, 0, 3, 1, 0, false},  // pedals with the keyboard stick
        {0, 0, 6, 0, 0, 6, 1, 0, 0, 0, 0, 1, false},  // the lever, not the hat, on B-y
        {1, 5, 6, 1, 5, 6, 2, 0, 0, 0, 1, 1, false},
        {5, 4, 7, 0, 0, 0, 1, 0, 0, 3, 0, 0, true},  // unknown values back to 0
        {-1, -5, -6, 0, 0, 0, 1, 0, 0, 3, 0, 0, true},
    };
    // No SetUp between the rows: applying the settings has to overwrite everything the previous
    // row left.
    for (const row& r : rows) {
        devices(r.cyclic, r.tailrotor, r.collective);
        SCOPED_TRACE(testing::Message() << r.cyclic << " " << r.tailrotor << " " << r.collective);
        EXPECT_EQ(cyclic_control, r.kept_cyclic);
        EXPECT_EQ(tailrotor_control, r.kept_tailrotor);
        EXPECT_EQ(collective_control, r.kept_collective);
        EXPECT_EQ(control_type, r.type);
        EXPECT_EQ(control_button_mode, r.button_mode);
        EXPECT_EQ(control_hat_axis, r.hat_axis);
        EXPECT_EQ(joy_hat_type, r.hat_type);
        EXPECT_EQ(control_rudder_pedals, r.pedals);
        EXPECT_EQ(control_throttle_device, r.throttle_device);
        EXPECT_EQ(control_keyboard_only(), r.keyboard_only);
    }
}

TEST_F(Controls, ButtonsAndHatPostKeys) {
    using keys = std::vector<int32_t>;
    constexpr int32_t L = -0x40000000, R = 0x40000000, NO = SENTINEL;
    // With cyclic 1 and 2 the nibble is a set of separate bits, so 3 posts both Space and Enter.
    // With 3 and 4 it is a code for one action: 3 pans left, 11 pans right and 7 posts F5, without
    // the keys of the single bits.
    struct row {
        int32_t cyclic;  // 0 plain, 2 with the hat on its fourth axis, 3 and 4 programmable
        uint32_t h;      // the button nibble
        int32_t coolie;
        keys expect;
        int32_t pan;  // stick X after a hat pan, NO when it is left alone
        int32_t pan_flag;
    } rows[] = {
        {1, 0, 0, {}, NO, 0},      {1, 1, 0, {SPACE}, NO, 0},
        {1, 2, 0, {ENTER}, NO, 0}, {1, 3, 0, {SPACE, ENTER}, NO, 0},
        {1, 0, 2, {}, NO, 0},  // the hat pans only that stick
        {2, 0, 2, {}, R, 1},       {2, 0, 4, {}, L, 1},
        {2, 1, 3, {SPACE}, NO, 0}, {3, 1, 0, {SPACE}, NO, 0},
        {3, 2, 0, {}, NO, 0},      {3, 3, 0, {}, L, 1},
        {3, 11, 0, {}, R, 1},      {3, 7, 0, {F5}, NO, 0},
        {3, 8, 0, {ENTER}, NO, 0}, {3, 15, 0, {F3}, NO, 0},
        {3, 5, 0, {}, NO, 0},      {4, 1, 0, {}, NO, 0},
        {4, 2, 0, {SPACE}, NO, 0}, {4, 3, 0, {}, L, 1},
        {4, 11, 0, {}, R, 1},      {4, 5, 0, {}, NO, 1},
        {4, 6, 0, {F7}, NO, 0},    {4, 7, 0, {F5}, NO, 0},
        {4, 8, 0, {ENTER}, NO, 0}, {4, 9, 0, {C, F_KEY}, NO, 0},
        {4, 10, 0, {F6}, NO, 0},   {4, 12, 0, {F8}, NO, 0},
        {4, 13, 0, {}, NO, 0},     {4, 14, 0, {F12}, NO, 0},
        {4, 15, 0, {F3}, NO, 0},
    };
    for (const row& r : rows) {
        SetUp();
        devices(r.cyclic, 0, 0);
        SCOPED_TRACE(testing::Message() << "cyclic " << r.cyclic << " h " << r.h);
        // The nibble goes into bits 4 to 7: 11 gives 0xFFFFFFBF.
        joy_fire = static_cast<int32_t>(0xFFFFFF0Fu | (r.h << 4));
        joy_coolie = r.coolie;
        // The hat-axis stick rests with its fourth axis out of both bands.
        joy_scaled[JOY_BY] = 255;
        stick_x = NO;
        // Starts at 1, so a row that expects 0 shows that the call clears the flag and does not
        // just leave it.
        hat_pan = 1;
        EXPECT_EQ(buttons_post(), r.expect);
        EXPECT_EQ(stick_x, r.pan);
        EXPECT_EQ(hat_pan, r.pan_flag);
    }
}

TEST_F(Controls, ButtonsPanTheCameraInTheChaseView) {
    devices(4, 0, 0);
    view_mode = 1;
    hold(UP, 16);
    // Set after the hold, whose own step therefore ran with no button down. Code 3 in this button
    // mode is a pan to the left by half deflection.
    joy_fire = static_cast<int32_t>(0xFFFFFF0Fu | (3u << 4));
    control_update();
    // Without Alt, the button pan alone moves the stick to the camera. Roll comes from the button,
    // pitch from the Up arrow, and the aircraft gets neither.
    EXPECT_EQ(extrn_roll, -0x40000000);
    EXPECT_EQ(extrn_pitch, -ticks(16));
    EXPECT_EQ(model_roll, 0);
    EXPECT_EQ(model_pitch, 0);
}

TEST_F(Controls, AnUnknownButtonModeIsFatal) {
    // The device settings produce only modes 0 to 2, so 3 is the first one outside them.
    control_button_mode = 3;
    EXPECT_FATAL(control_joystick_buttons(), "Unknown joystick button mode.");
}

TEST_F(Controls, RepeatLimitedButtonFiresOnceEverySixtyTicks) {
    devices(1, 0, 0);
    joy_fire = static_cast<int32_t>(0xFFFFFF0Fu | 0x20u);  // button 2 held
    std::vector<int32_t> fired;
    // Steps of 7 do not land on 60, so the next post comes at the first multiple of 7 past it, 63.
    // The wait then counts from that post, which gives 126 and 189 and not 120 and 180.
    for (global_time = 0; global_time <= 200; global_time += 7) {
        // Empties the queue first, so that a post is credited to the step that made it.
        event_reset_for_tests();
        control_update();
        if (!posted().empty()) fired.push_back(global_time);
    }
    EXPECT_EQ(fired, (std::vector<int32_t>{0, 63, 126, 189}));
}

TEST_F(Controls, HatAxisRestCountsAsCentred) {
    using keys = std::vector<int32_t>;
    // Values 0 to 15 are the F3 band and 80 to 143 the F5 band. The band in which the axis first
    // rests posts nothing: resting at 120 silences 130 as well, while 3 still gives F3. The edges
    // 15, 16, 79, 80, 143 and 144 are tried from a rest at 255, outside both bands.
    struct row {
        const char* what;
        int32_t rest;
        std::vector<std::pair<int32_t, keys>> moves;  // fourth-axis value, then the keys posted
    } rows[] = {
        {"resting at 0", 0, {{0, {}}, {5, {}}, {100, {F5}}, {100, {F5}}, {0, {}}, {255, {}}}},
        {"resting at 255",
         255,
         {{255, {}},
          {0, {F3}},
          {15, {F3}},
          {16, {}},
          {79, {}},
          {80, {F5}},
          {143, {F5}},
          {144, {}}}},
        {"resting in the F5 band", 120, {{120, {}}, {130, {}}, {3, {F3}}, {200, {}}}},
    };
    for (const row& r : rows) {
        SetUp();
        devices(2, 0, 0);
        // Has to be set before the first call, which takes the value it finds as the rest
        // position.
        joy_scaled[JOY_BY] = r.rest;
        EXPECT_EQ(buttons_post(), keys{}) << r.what << ": the first step sees the rest";
        for (const auto& [v, expect] : r.moves) {
            joy_scaled[JOY_BY] = v;
            // The same key is expected again while the axis stays in its band, as with 100 twice
            // in the first row.
            EXPECT_EQ(buttons_post(), expect) << r.what << ", value " << v;
        }
    }
}

TEST_F(Controls, DarkElectricsZeroTheModelAxes) {
    // Dark from the failure until 2000 units later, lit until 120000, then dark for good as far as
    // the rows reach. In units of 5 ms these limits are 10 s and 600 s, and each is tried on both
    // sides.
    struct row {
        int32_t since;  // ticks after the failure
        bool dark;
    } rows[] = {{0, true}, {1999, true}, {2000, false}, {119999, false}, {120000, true}};
    for (const row& r : rows) {
        SetUp();
        down(RIGHT);
        down(EQUALS);
        tick(32);
        control_update();
        failure_flags[0] = FAIL_ELECTRIC;
        // A start other than 0, so that a comparison with the plain clock instead of the time
        // since the failure would show.
        electric_fail_time[0] = 5000;
        global_time = 5000 + r.since;
        // Eight more ticks with both keys down. With power the axes go from 32 to 40; in the dark
        // key_roll must stay at 32 because the step leaves the keys unread.
        tick(8);
        control_update();
        if (r.dark) {
            EXPECT_EQ(model_roll, 0) << r.since;
            EXPECT_EQ(model_throttle, 0) << r.since;
            EXPECT_EQ(key_roll, ticks(32)) << r.since << ": the keys are not read";
        } else {
            EXPECT_EQ(model_roll, ticks(40)) << r.since;
            EXPECT_EQ(model_throttle, ticks(40)) << r.since;
        }
    }
}

TEST_F(Controls, BackslashKeysToggleTheTypeAndRecentreTheStick) {
    // Type 1 becomes 2 and everything else becomes 1, so an odd type is brought back to the
    // keyboard by one press.
    struct row {
        int32_t before, after;
    } rows[] = {{1, 2}, {2, 1}, {3, 1}, {0, 1}};
    for (const row& r : rows) {
        control_type = r.before;
        key_dispatch(static_cast<int32_t>(KEY_CTRL | uint32_t{BACKSLASH}));
        EXPECT_EQ(control_type, r.after) << r.before;
    }
    // Recentring takes the stick's present raw position as the new middle, so the source gives two
    // different values off the old middle of 32768 to tell the axes apart.
    joy_set_source([] {
        platform::joystick_snapshot s;
        s.present = true;
        s.axes[0] = 20000;
        s.axes[1] = 40000;
        s.axes[2] = s.axes[3] = 32768;
        return s;
    });
    key_dispatch(static_cast<int32_t>(KEY_ALT | uint32_t{BACKSLASH}));
    // Taken out before the checks, so that no later test reads this stick.
    joy_set_source(nullptr);
    EXPECT_EQ(joy_calibration[JOY_AX][JOY_MID], 20000);
    EXPECT_EQ(joy_calibration[JOY_AY][JOY_MID], 40000);
}

TEST_F(Controls, ClearAxesAndTheSpareStickWords) {
    hold(RIGHT, 20);
    hold(EQUALS, 20);
    // Both keys are still down, and no step follows, so the zeros come from this call alone.
    control_clear_axes();
    EXPECT_EQ(key_roll, 0);
    EXPECT_EQ(key_throttle, 0);
    EXPECT_EQ(model_roll, 0);
    EXPECT_EQ(model_throttle, 0);
    int32_t y = SENTINEL, x = SENTINEL;
    // Both words start from a mark, so the zeros are shown to have been written by the call.
    control_get_aux_xy(&y, &x);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(x, 0);
}

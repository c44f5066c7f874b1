/*
 * Drives the preferences screen through its functions and its named buttons, and checks the
 * globals, texts and sprites they change. The detail test applies presets straight to the shared
 * view parameters. The fixture tests find buttons under ui_root, press them and read back both the
 * stored value and the text shown. The joystick test feeds scripted axis readings through
 * joy_set_source, steps the screen and looks at where the marks land.
 */
#include "game/menus/prefscrn.h"

#include "game/flight/control.h"
#include "game/core/forces.h"
#include "game/menus/menus_fixture.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view3d.h"
#include "library/system/joystick.h"
#include "platform/backend.h"

namespace {

TEST(VisualDetail, EachPresetSetsItsValues) {
    const struct {
        int32_t range, depth, terrain, textures, clouds, shadows, density, life;
    } want[10] = {
        {1, 0x200000, 0, 0, 0, 0, 1, 400}, {1, 0x400000, 0, 0, 1, 0, 1, 400},
        {1, 0x400000, 1, 0, 1, 0, 2, 400}, {1, 0x400000, 1, 2, 1, 0, 2, 400},
        {1, 0x400000, 1, 2, 1, 1, 2, 400}, {1, 0x400000, 2, 2, 1, 1, 2, 600},
        {1, 0x400000, 2, 3, 1, 1, 3, 600}, {3, 0x400000, 2, 3, 1, 1, 3, 600},
        {5, 0x400000, 2, 3, 1, 1, 3, 600}, {7, 0x400000, 2, 3, 1, 1, 3, 600},
    };
    view3d_params saved = game_view_params;
    // Presets run downwards so that leftovers from the richer preset show up: from 7 to 6 the
    // range must fall from 3 to 1, and from 5 to 4 smoke life must fall from 600 to 400.
    for (int p = 9; p >= 0; p--) {
        prefscrn_set_visual_detail(p);
        const auto& w = want[p];
        EXPECT_EQ(game_view_params.visual_range, w.range) << p;
        EXPECT_EQ(game_view_params.farthest_depth, w.depth) << p;
        EXPECT_EQ(game_view_params.terrain_detail, w.terrain) << p;
        EXPECT_EQ(game_view_params.object_textures, w.textures) << p;
        EXPECT_EQ((game_view_params.flags & VIEW_CLOUDS) != 0, w.clouds != 0) << p;
        EXPECT_EQ((game_view_params.flags & VIEW_SHADOWS) != 0, w.shadows != 0) << p;
        EXPECT_EQ(smoke_density, w.density) << p;
        EXPECT_EQ(smoke_life, w.life) << p;
    }
    // Outside 0..9 nothing changes.
    view3d_params before = game_view_params;
    for (int p : {-1, 10}) {
        prefscrn_set_visual_detail(p);
        EXPECT_EQ(game_view_params.visual_range, before.visual_range);
        EXPECT_EQ(game_view_params.flags, before.flags);
    }
    game_view_params = saved;
}

struct Prefs : MenusTest {
    static void press(const char* name, int times = 1) {
        // The name is looked up again for each press, so no pointer is kept across a press that
        // may change the screen.
        for (int i = 0; i < times; i++) select(find(ui_root, name));
    }
};

TEST_F(Prefs, StepButtonsStopAtTheirEnds) {
    // Starting one below the top, the first press reaches 9 and two more must leave it there.
    // Twelve presses down are nine steps to 0 and three that change nothing.
    forces_set_type(8);
    press("Enemy plus button", 3);
    EXPECT_EQ(forces_type, 9);
    press("Enemy minus button", 12);
    EXPECT_EQ(forces_type, 0);
    // The text counts from 1, so the stored 0 reads "1".
    EXPECT_STREQ(ui_get_text(find(ui_root, "Enemy skill text")), "1");
    game_view_params.visual_range = 11;
    prefscrn_device_texts();
    EXPECT_STREQ(ui_get_text(find(ui_root, "Visual range text")), "7");
    // Unlike the enemy skill, the device choice wraps: plus goes from 4 to 0 and minus from 0 back
    // to 4.
    cyclic_control = 4;
    press("Joystick +");
    EXPECT_EQ(cyclic_control, 0);
    press("Joystick -");
    EXPECT_EQ(cyclic_control, 4);
    EXPECT_STREQ(ui_get_text(find(ui_root, "Joystick text")), "Virtual Pilot Pro");
    // Minus from 0 wraps to 6, and the new choice must also reach the preferences.
    collective_control = 0;
    press("Throttle -");
    EXPECT_STREQ(ui_get_text(find(ui_root, "Throttle text")), "Throttle Stick");
    int32_t v = 0;
    EXPECT_TRUE(prefs_get_int("Collective control", &v));
    EXPECT_EQ(v, 6);
    cyclic_control = 1;
    collective_control = 0;
}

// Scripted stick readings: full right and back, the throttle lever at the far end.
platform::joystick_snapshot stick_at(int32_t v) {
    platform::joystick_snapshot s{};
    s.present = true;
    s.axes[0] = s.axes[1] = s.axes[2] = s.axes[3] = v;
    return s;
}
platform::joystick_snapshot stick_centre() {
    return stick_at(32768);
}
platform::joystick_snapshot stick_right() {
    return stick_at(65535);
}
platform::joystick_snapshot stick_left() {
    return stick_at(1);
}

TEST_F(Prefs, TheJoystickTestMovesItsSpritesWithTheAxes) {
    cyclic_control = 1;
    control_type = 2;
    joy_hat_type = 0;  // a throttle lever on B-y, not a hat
    joy_set_source(stick_centre);
    // The centred source is installed first, so the calibration has a stick at rest to read.
    joy_calibrate_centre();
    // One pass at each end widens the calibration to the whole travel.
    for (auto source : {stick_left, stick_right, stick_left}) {
        joy_set_source(source);
        prefscrn_joystick_step();
    }
    ui_object* cyclic = prefscrn_joystick_sprites[JT_CYCLIC];
    ui_object* vt = prefscrn_joystick_sprites[JT_THROT_VT];
    int32_t left_x = cyclic->x1, left_y = cyclic->y1, lever_low = vt->y1;
    joy_set_source(stick_right);
    prefscrn_joystick_step();
    EXPECT_GT(cyclic->x1, left_x + 30) << "the stick mark moves right";
    EXPECT_GT(cyclic->y1, left_y + 25);
    EXPECT_GT(std::abs(vt->y1 - lever_low), 15) << "the throttle mark moves along its slot";
    // Which end of the slot is the higher one is left open, so the smaller and larger y are tested
    // against the slot, 290 to 336.
    EXPECT_GE(std::min(vt->y1, lever_low), 313 - 23);
    EXPECT_LE(std::max(vt->y1, lever_low), 313 + 23);
    EXPECT_LE(cyclic->x1, 474 + 29);
    EXPECT_GE(left_x, 474 - 29);
    EXPECT_TRUE(ui_get_visible(cyclic));
    // The scripted source is a global hook and must not feed later tests.
    joy_set_source(nullptr);
}

}  // namespace

// The preference screens: game options, the visual detail and the sound card settings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/3dvisual/view3d.h"

struct ui_object;
// The game's view settings as the front end's 3D views draw them.
view3d_params front_end_params();

extern ui_object* prefs_screen;
extern ui_object* visual_prefs_screen;
extern ui_object* sound_prefs_screen;
extern ui_object* prefs_visual_view;
extern int32_t prefscrn_calibrating;  // the joystick test runs while set
extern int32_t prefscrn_preview_thread;
// Set when the preference screen started the first quick-start run.
extern int32_t prefscrn_first_run;

void prefscrn_create();
// The preference key of a joystick axis (0..3) end (0 Min, 1 Mid, 2 Max).
void prefscrn_joystick_key(char* out, size_t size, int axis, int end);
void prefscrn_device_texts();
void prefscrn_set_visual_detail(int32_t preset);
// Applies "Cyclic control", "Tailrotor control" and "Collective control" to the flight controls,
// putting values it does not know back to 0.
void prefscrn_start_preview();
void prefscrn_visual_preview();
void prefscrn_joystick_calibration();
// One pass of the joystick test: the stick, throttle and hat sprites moved to the readings.
void prefscrn_joystick_step();
// The sprites of the joystick test, by the order of their listing.
enum : int {
    JT_COOLIE_B,
    JT_COOLIE_T,
    JT_COOLIE_L,
    JT_COOLIE_R,
    JT_COOLIE_C,
    JT_CYCLIC,
    JT_THROT_HZ,
    JT_THROT_VT
};
extern ui_object* prefscrn_joystick_sprites[8];

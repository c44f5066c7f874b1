// Night vision and the cockpit view's pan. The effects are made once and kept for the program's
// life; outside night vision their levels are 0.
#include "game/avionics/pnvs.h"

#include <algorithm>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/core/state.h"
#include "game/sound/sound.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"
#include "library/graphics/palette.h"
#include "library/system/key.h"

// The request flag, flipped by the toggle and cleared by pnvs_init_palettes. It changes no colours
// itself: night_vision_active follows the palettes and is written only where they are switched on
// or off.
int32_t night_vision_on = 0;
int32_t night_vision_active = 0;

namespace {

constexpr int32_t ORDER = 10000;
constexpr int32_t LLTV_LIGHT = 1503238552;  // 0.7 of full light

// One palette effect: the range starts at entry first and runs for count entries, so {0, 2, 190}
// covers 2 to 191. Ranges may overlap, as 71 to 82 do in the blends toward black and light grey.
struct effect_spec {
    int32_t mode, first, count, r, g, b;
};
// Grey tints (green and blue kept), blends toward dim cyan, toward black, white and light grey.
const effect_spec specs[PNVS_EFFECTS] = {
    {1, 2, 166, 0, 1, 1},       {1, 192, 64, 0, 1, 1},      {0, 2, 190, 0, 127, 127},
    {0, 224, 32, 0, 127, 127},  {0, 192, 16, 0, 127, 127},  {0, 71, 84, 0, 0, 0},
    {0, 155, 13, 0, 0, 0},      {0, 168, 24, 255, 255, 255}, {0, 2, 81, 200, 200, 200},
};
// First entry and count, the same three ranges that the cyan blends use.
const int32_t lltv_range[3][2] = {{2, 190}, {224, 32}, {192, 16}};

pal_effect* effects[PNVS_EFFECTS] = {};
pal_effect* lltv[3] = {};
int32_t lltv_disabled = 0;
// Kept as signed offsets from straight ahead: yaw within 0x40000000 either way, pitch within
// 0x20000000.
binary_angle pan_yaw = 0, pan_pitch = 0;

void set_all(const int32_t levels[PNVS_EFFECTS]) {
    for (int32_t i = 0; i < PNVS_EFFECTS; i++)
        if (effects[i]) pal_effect_set_level(effects[i], levels[i], 0);
}

void set_palette_mode(int32_t mode) {
    game_view_params.palette_mode = mode;
    view3d_set_params(game_view_params);
}

// Takes the sum in 64 bits, because 0x40000000 plus a step of 0x40000000 would turn negative in 32
// bits and clamp to the opposite limit.
int32_t clamp_angle(int64_t a, int32_t limit) {
    return static_cast<int32_t>(std::clamp<int64_t>(a, -limit, limit));
}

}  // namespace

// Order of out matches specs. With no daylight the cyan blends get about 1789569634, five sixths
// of full; in full daylight they get 0, while the clear-weather blends toward black and light grey
// reach 536870911. Weather codes 2 and 3 zero the last four effects.
void pnvs_levels(int32_t daylight, int32_t weather_code, int32_t out[PNVS_EFFECTS]) {
    // A negative daylight would overflow the subtraction below.
    int32_t light = std::clamp(daylight, 0, 0x7fffffff);
    auto blend = static_cast<int32_t>((0x7fffffff - light) * 0.8333333);
    bool clear = weather_code != 2 && weather_code != 3;
    int32_t v[PNVS_EFFECTS] = {1,
                               1,
                               blend,
                               blend,
                               blend,
                               clear ? light / 4 : 0,
                               clear ? light / 4 : 0,
                               clear ? 0x7fffffff : 0,
                               clear ? static_cast<int32_t>(light * 0.25) : 0};
    std::copy(v, v + PNVS_EFFECTS, out);
}

int32_t pnvs_effect_level(int32_t effect) {
    return effect >= 0 && effect < PNVS_EFFECTS && effects[effect] ? effects[effect]->level : 0;
}

// The click sounds and 1 is returned even in the three views that leave the flag as it was.
int32_t pnvs_toggle(int32_t) {
    sound_play_click();
    if (view_mode != VIEW_AUTOLAND && view_mode != VIEW_RUNWAY && view_mode != VIEW_END_CAMERA)
        night_vision_on ^= 1;
    return 1;
}

namespace {
// Only drops the pointers, without freeing anything; the null slots make the init functions create
// their effects again.
void forget_effects() {
    for (pal_effect*& e : effects) e = nullptr;
    for (pal_effect*& e : lltv) e = nullptr;
}
}  // namespace

void pnvs_init_palettes() {
    pal_add_reset_listener(forget_effects);
    for (int32_t i = 0; i < PNVS_EFFECTS; i++) {
        const effect_spec& e = specs[i];
        // A later call reuses the existing effect and just returns it to level 0.
        if (!effects[i])
            effects[i] = pal_effect_create(e.mode, ORDER, e.first, e.count, 0, e.r, e.g, e.b);
        else
            pal_effect_set_level(effects[i], 0, 0);
    }
    night_vision_on = 0;
}

void pnvs_init() {
    pal_add_reset_listener(forget_effects);
    view3d_set_params(game_view_params);
    // The light of the start decides, as a daylight flight needs no low-light picture.
    int32_t daylight = 0x7fffffff - view3d_params_cur.light_level;
    lltv_disabled = daylight >= LLTV_LIGHT;
    if (lltv_disabled) return;
    for (int32_t i = 0; i < 3; i++) {
        if (!lltv[i]) {
            lltv[i] = pal_effect_create(0, ORDER, lltv_range[i][0], lltv_range[i][1], 0, 0, 0, 0);
            if (!lltv[i]) fatal_error("Problem initialising lltv!", __FILE__, __LINE__);
        } else {
            pal_effect_set_level(lltv[i], 0, 0);
        }
    }
}

// Levels are worked out once here, so a later change of light or weather shows only after another
// call.
void pnvs_activate_palettes() {
    int32_t levels[PNVS_EFFECTS];
    pnvs_levels(0x7fffffff - view3d_params_cur.light_level, weather_condition, levels);
    set_all(levels);
    night_vision_active = 1;
    set_palette_mode(1);
}

void pnvs_deactivate_palettes() {
    const int32_t zero[PNVS_EFFECTS] = {};
    set_all(zero);
    night_vision_active = 0;
    set_palette_mode(0);
}

void pnvs_release_palettes() {
    pnvs_deactivate_palettes();
}

void pnvs_release_lltv() {
    if (lltv_disabled) return;
    for (pal_effect* e : lltv)
        if (e) pal_effect_set_level(e, 0, 0);
}

void pnvs_get_lltv_disabled(int32_t* disabled) {
    *disabled = lltv_disabled;
}

void view_pan_update() {
    constexpr int SCAN_F1 = 0x3B, SCAN_F2 = 0x3C, SCAN_F3 = 0x3D, SCAN_F4 = 0x3E;
    const int32_t* hat = views_control_input.hat_pan;
    // The look keys count only while Alt is held or the hat value is nonzero; the hat pointer may
    // be null.
    if (!(key_is_down(SCAN_ALT) || (hat && *hat))) return;
    // The look keys as full inputs: F4 right, F1 left, F3 down, F2 up.
    auto input = [](int plus, int minus) {
        // If both keys of a pair are down, the plus key wins.
        return key_is_down(plus) ? 0x7fffffff : key_is_down(minus) ? -0x7fffffff : 0;
    };
    int32_t yaw_in = input(SCAN_F4, SCAN_F1), pitch_in = input(SCAN_F3, SCAN_F2);
    if (!yaw_in && !pitch_in) return;
    // In these views a look key clears the target lock and leaves the pan alone.
    if (view_mode == VIEW_AUTOLAND || view_mode == VIEW_RUNWAY) {
        targeting_clear_lock();
        return;
    }
    if (view_mode != VIEW_COCKPIT) return;
    // Scaling by delta_time ties the step to elapsed time rather than to the number of calls.
    auto turn = [](int32_t in) { return int64_t{fix_mul(fix_mul(0x40000000, in), delta_time)}; };
    int64_t y = static_cast<int32_t>(pan_yaw), p = static_cast<int32_t>(pan_pitch);
    // One axis moves per call, and yaw takes precedence when both are pressed. Pitch is
    // subtracted, so F3 lowers the angle and F2 raises it.
    if (yaw_in != 0)
        y += turn(yaw_in);
    else
        p -= turn(pitch_in);
    pan_yaw = static_cast<binary_angle>(clamp_angle(y, 0x40000000));
    pan_pitch = static_cast<binary_angle>(clamp_angle(p, 0x20000000));
}

void view_get_pan(binary_angle* yaw, binary_angle* pitch) {
    *yaw = pan_yaw;
    *pitch = pan_pitch;
}

// The Preferences, Visual Preferences and Sound Preferences screens.
#include "game/menus/prefscrn.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/flight/control.h"
#include "game/core/forces.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "game/menus/gameflow.h"
#include "game/menus/help/help.h"
#include "game/menus/objects.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/gfx.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/joystick.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Builds the three preference screens and keeps three things in step: the global settings, their
// stored values and the controls that show them. A handler changes the global and stores it with
// prefs_set_int; then prefscrn_device_texts rebuilds the displayed state from the globals, or a
// changed view is drawn by a short-lived preview thread. While the Preferences screen is up, a
// second thread reads the joystick and moves its sprites. Hiding that screen stops the thread,
// stores the calibration and saves the preferences. prefscrn_create needs the root object and the
// font to exist already.
ui_object* prefs_screen = nullptr;
ui_object* visual_prefs_screen = nullptr;
ui_object* sound_prefs_screen = nullptr;
ui_object* prefs_visual_view = nullptr;
// Keeps the calibration thread alive: on_prefs_display sets it when the screen appears and clears
// it when the screen goes, and the thread tests it before each step.
int32_t prefscrn_calibrating = 0;
// Not zero while a preview is waiting or drawing. prefscrn_start_preview sets it and the preview
// thread clears it as its last act.
int32_t prefscrn_preview_thread = 0;
int32_t prefscrn_first_run = 0;
// Indexed with the JT_* values. Entries are null until the Preferences screen is built.
ui_object* prefscrn_joystick_sprites[8] = {};

// The copy handed to the 3D view from the front end: no sun heading, light or clouds, the sun
// high, normal palette.
view3d_params front_end_params() {
    // Works on a copy, so the overrides for the menus never reach game_view_params, which the
    // handlers here edit.
    view3d_params p = game_view_params;
    p.sun_heading = 0;
    p.sun_pitch = static_cast<int32_t>(0xc0000000u);
    p.light_level = 0;
    p.cloud_layer = 0;
    p.palette_mode = 0;
    return p;
}

namespace {

ui_object* visual_button = nullptr;
ui_object* enemy_text = nullptr;
ui_object* joystick_text = nullptr;
ui_object* throttle_text = nullptr;
ui_object* rudder_text = nullptr;
ui_object* range_text = nullptr;
ui_object* effects_off = nullptr;
ui_object* effects_on = nullptr;
// Card, address, interrupt, DMA and volume, in the order of the rows in sound_screen_create.
ui_object* sound_texts[5] = {};
// Radio buttons of the visual areas, in the order of their listing.
enum {
    R_LOW,
    R_MED,
    R_HIGH,
    R_SHADOWS_ON,
    R_SHADOWS_OFF,
    R_TEXTURES_ON,
    R_TEXTURES_OFF,
    R_MIN_RANGE,
    R_MAX_RANGE,
    R_CLOUDS_ON,
    R_CLOUDS_OFF,
    R_SHORT,
    R_LONG,
    R_SMOKE_MIN,
    R_SMOKE_MED,
    R_SMOKE_MAX,
    R_COUNT
};
ui_object* radios[R_COUNT] = {};

// The seven joystick pictures, kept in one buffer.
uint8_t joystick_pixels[3840];
// Filled by joystick_pictures_load. The images point into joystick_pixels and own no memory, so
// that buffer must live as long as the sprites do.
sprite joystick_images[8];

// One row of settings, written by prefscrn_set_visual_detail. Range, object range, terrain,
// textures, density and life are copied unchanged to their globals; clouds and shadows are yes or
// no and become flag bits.
struct preset {
    int32_t range, object_range, terrain, textures, clouds, shadows, density, life;
};
// Rows go from least to most detail and are picked by index 0 to 9. The last three rows differ
// from the one before only in visual range: 3, 5 and 7 instead of 1.
const preset presets[10] = {
    {1, 0x200000, 0, 0, 0, 0, 1, 400}, {1, 0x400000, 0, 0, 1, 0, 1, 400},
    {1, 0x400000, 1, 0, 1, 0, 2, 400}, {1, 0x400000, 1, 2, 1, 0, 2, 400},
    {1, 0x400000, 1, 2, 1, 1, 2, 400}, {1, 0x400000, 2, 2, 1, 1, 2, 600},
    {1, 0x400000, 2, 3, 1, 1, 3, 600}, {3, 0x400000, 2, 3, 1, 1, 3, 600},
    {5, 0x400000, 2, 3, 1, 1, 3, 600}, {7, 0x400000, 2, 3, 1, 1, 3, 600},
};
// Ten times the preset index, so the starting 90 stands for preset 9.
int32_t visual_detail_slider = 90;

// Changes only the given bit and leaves the other view flags as they were; any nonzero value
// counts as on.
void set_flag(int32_t bit, int32_t on) {
    game_view_params.flags = on ? (game_view_params.flags | bit) : (game_view_params.flags & ~bit);
}


// Turns the visual range into a step from 0 to 6 for the plus and minus buttons. Ranges 1 to 6
// give 0 to 5, and 11 gives 6. The 7 of the highest preset also gives 6, so it is shown as the top
// step.
int32_t range_step() {
    return game_view_params.visual_range == 11 ? 6 : game_view_params.visual_range - 1;
}

// The number is also the marker: its 24 by 16 box is moved along the scale as the value changes.
// Twelve bytes hold the longest 32-bit number, "-2147483648", with its terminator.
void place_text(ui_object* t, int32_t x, int32_t y, int32_t value) {
    char s[12];
    snprintf(s, sizeof s, "%d", value);
    ui_set_rect(t, x, y, x + 23, y + 15);
    ui_set_text(t, s);
}

ui_object* text(ui_object* parent, const char* name, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2) {
    return ui_object_create(UI_TEXT, parent, name,
                            {{A_RECT, {x1, y1, x2, y2}},
                             {A_FONT, {&front_menu_font}},
                             {A_TEXT_COLOURS, {251}},
                             {A_TEXT_OPTION, {1}},
                             {A_PICKABLE, {0}}});
}

ui_object* area(ui_object* parent, const char* name, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2) {
    return ui_object_create(UI_AREA, parent, name,
                            {{A_RECT, {x1, y1, x2, y2}}, {A_TRANSPARENT, {1}}});
}

// The vertical place is fixed at 5 to 25 within the parent area, so callers that need another
// height must set the rectangle afterwards.
ui_object* radio(ui_object* parent, const char* name, int32_t x1, int32_t x2, const char* file,
                 int32_t value, ui_handler_fn fn) {
    return ui_object_create(
        UI_RADIO, parent, name,
        {{A_RECT, {x1, 5, x2, 25}},
         {A_TRANSPARENT, {1}},
         {A_PICTURE, {file}},
         {A_USER_VALUE2, {4}},  // no palette of its own: the 3D view keeps its colours
         {A_USER_VALUE, {value}},
         {A_MASK_ONLY, {EV_SELECT}},
         {A_HANDLER, {fn}}});
}

// Serves the sixteen visual radio buttons, told apart by their R_* user value. The global is
// changed before the preview starts, because the preview thread reads the globals.
void on_visual_radio(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    int32_t v = ui_get_user_value(o);
    bool preview = true;
    if (v >= R_LOW && v <= R_HIGH) {
        // The three buttons give 1, 2 and 3: R_MED - R_LOW + 1 = 2.
        game_view_params.terrain_detail = v - R_LOW + 1;
        prefs_set_int("Terrain Detail", game_view_params.terrain_detail);
    } else if (v == R_SHADOWS_ON || v == R_SHADOWS_OFF) {
        set_flag(VIEW_SHADOWS, v == R_SHADOWS_ON);
        prefs_set_int("Shadows", v == R_SHADOWS_ON);
    } else if (v == R_TEXTURES_ON || v == R_TEXTURES_OFF) {
        game_view_params.object_textures = v == R_TEXTURES_ON ? 3 : 2;
        prefs_set_int("Object Textures", game_view_params.object_textures);
    } else if (v == R_MIN_RANGE || v == R_MAX_RANGE) {
        game_view_params.farthest_depth = v == R_MAX_RANGE ? 0x400000 : 0x200000;
        // The stored value is only 0 or 1, not the depth itself, so code that reads it back must
        // translate it. Smoke life below is stored the same way, as 0 for 400 and 1 for 600.
        prefs_set_int("Object Visual Range", v == R_MAX_RANGE);
    } else if (v == R_CLOUDS_ON || v == R_CLOUDS_OFF) {
        set_flag(VIEW_CLOUDS, v == R_CLOUDS_ON);
        prefs_set_int("Clouds", v == R_CLOUDS_ON);
    } else if (v == R_SHORT || v == R_LONG) {
        smoke_life = v == R_LONG ? 600 : 400;
        prefs_set_int("Smoke Life", v == R_LONG);
        // Smoke settings don't change the still preview, so no drawing is started for them.
        preview = false;
    } else {
        // Takes whatever the tests above left over, which is just the three smoke density buttons,
        // giving 1 to 3. A new R_* value needs its own branch before this one.
        smoke_density = v - R_SMOKE_MIN + 1;
        prefs_set_int("Smoke Density", smoke_density);
        preview = false;
    }
    if (preview) prefscrn_start_preview();
}

void on_range(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    // Moves by steps because the ranges are not evenly spaced. From range 6, step 5, plus leads to
    // step 6 and range 11; minus leads from there back to 6. At either end the value stays.
    int32_t step = range_step();
    if (ui_get_user_value(o) < 0 && step > 0) step--;
    if (ui_get_user_value(o) > 0 && step < 6) step++;
    game_view_params.visual_range = step == 6 ? 11 : step + 1;
    prefs_set_int("Visual Range", game_view_params.visual_range);
    prefscrn_device_texts();
    prefscrn_start_preview();
}

void on_enemy(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    // The type runs from 0 to 9 and stops at the ends instead of wrapping. The screen shows it
    // plus one, as 1 to 10.
    int32_t t = forces_type;
    if (ui_get_user_value(o) < 0 && t > 0) t--;
    if (ui_get_user_value(o) > 0 && t < 9) t++;
    forces_set_type(t);
    prefs_set_int("Forces Type", t);
    prefscrn_device_texts();
}

// Clears the four sound settings and their stored values in any case, but closes the music and
// frees samples only when a driver is present. on_sound_card calls it whenever it changes the card
// or one of its hardware settings.
void switch_sound_off() {
    sound_music = sound_effects = sound_speech = sound_effects_level = 0;
    for (const char* k : {"Sound music", "Sound effects", "Sound Speech", "Sound effects level"})
        prefs_set_int(k, 0);
    if (snd_driver_present()) {
        music_close();
        if (sound_samples_loaded) sound_free_samples();
    }
}

void on_effects(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    // The two radio buttons are told apart by pointer, not by user value.
    if (o == effects_off) {
        if (sound_effects && sound_samples_loaded) sound_free_samples();
        sound_effects = sound_effects_level = 0;
        prefs_set_int("Sound effects", 0);
        prefs_set_int("Sound effects level", 0);
    } else if (sound_effects) {
        // Effects were already on: the loaded samples are dropped and the level goes back to 1.
        if (sound_samples_loaded) sound_free_samples();
        sound_effects_level = 1;
        prefs_set_int("Sound effects level", 1);
    } else if (sound_card != 1 && snd_driver_present()) {
        // Switching on needs a card other than 1, which the list names "No Sound Card", and a
        // present driver. If either fails nothing is changed, and the refresh below puts the radio
        // buttons back to the true state.
        sound_effects = sound_effects_level = 1;
        prefs_set_int("Sound effects", 1);
        prefs_set_int("Sound effects level", 1);
    }
    prefscrn_device_texts();
}

void on_effects_help(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) help_show();
}

void on_device(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    int32_t v = ui_get_user_value(o);
    if (v == 1) {
        // The cyclic device goes round the five choices 0 to 4: plus on 4 gives 0, and minus on 0
        // gives 4.
        cyclic_control = cyclic_control >= 4 ? 0 : cyclic_control + 1;
    } else if (v == -1) {
        cyclic_control = cyclic_control <= 0 ? 4 : cyclic_control - 1;
    } else if (v == 2) {
        // Throttle and rudder have just two choices, so their plus and minus buttons carry the
        // same value and both simply switch over: 0 and 6 here, 0 and 5 for the rudder.
        collective_control = collective_control == 6 ? 0 : 6;
    } else {
        tailrotor_control = tailrotor_control == 5 ? 0 : 5;
    }
    prefs_set_int("Cyclic control", cyclic_control);
    prefs_set_int("Collective control", collective_control);
    prefs_set_int("Tailrotor control", tailrotor_control);
    // Runs after the new devices are set, so the centre is taken anew for the changed choice.
    joy_calibrate_centre();
    prefscrn_device_texts();
}

void on_visual_prefs(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) ui_screen_show(visual_prefs_screen);
}

// The next value of a list in the direction's sign, staying at its ends; a value the list does
// not hold does not change.
int32_t step_in(const int32_t* list, int n, int32_t value, int32_t direction) {
    // With the interrupts 2, 3, 5, 7, 10, a value of 5 and direction 3 gives 7, while 10 stays 10.
    // A value of -1, shown as "Auto", is not in the list and comes back as it is.
    for (int i = 0; i < n; i++)
        if (list[i] == value)
            return list[direction > 0 ? (i < n - 1 ? i + 1 : i) : (i > 0 ? i - 1 : i)];
    return value;
}

void on_sound_card(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    // The size of the user value picks the row and its sign the direction: -3 is the minus button
    // of the interrupt row.
    int32_t v = ui_get_user_value(o);
    if (v == 1 || v == -1) {
        int32_t card = sound_card + v;
        // The card number wraps round 1 to 10: 10 + 1 becomes 1, and 1 - 1 becomes 10.
        card = card > 10 ? 1 : card < 1 ? 10 : card;
        switch_sound_off();
        snd_set_card(card);
        // A new card puts its three settings to -1, which the screen shows as "Auto". From then on
        // the address, interrupt and DMA buttons leave them at -1.
        sound_irq = sound_address = sound_dma = -1;
    } else if (v == 2 || v == -2) {
        // An automatic address has no number to step from, so the buttons do nothing while it is
        // -1.
        if (sound_address == -1) return;
        // Steps of 16: plus works below 0x280 and minus above 0x210, so 0x220 can go to 0x230 or
        // 0x210 and no further down.
        if (v > 0 && sound_address < 0x280) sound_address += 0x10;
        if (v < 0 && sound_address > 0x210) sound_address -= 0x10;
        prefs_set_int("Sound Address", sound_address);
        switch_sound_off();
    } else if (v == 3 || v == -3) {
        static const int32_t irqs[5] = {2, 3, 5, 7, 10};
        sound_irq = step_in(irqs, 5, sound_irq, v);
        prefs_set_int("Sound IRQ", sound_irq);
        switch_sound_off();
    } else if (v == 4 || v == -4) {
        static const int32_t dmas[7] = {0, 1, 2, 3, 5, 6, 7};
        sound_dma = step_in(dmas, 7, sound_dma, v);
        prefs_set_int("Sound DMA", sound_dma);
        switch_sound_off();
    } else {
        // Volume moves by 6. Plus acts only below 60 and minus only above 6, so 54 can reach 60,
        // and 12 goes to 6 and stops. Unlike the other rows it doesn't switch the sound off.
        if (v > 0 && sound_volume < 60) sound_set_master_volume(sound_volume + 6);
        if (v < 0 && sound_volume > 6) sound_set_master_volume(sound_volume - 6);
        prefs_set_int("Sound Volume", sound_volume);
    }
    prefscrn_device_texts();
}

void on_prefs_display(ui_object*, event* ev) {
    if (ev->type != EV_DISPLAY) return;
    // A nonzero ev->a means that the screen is appearing; zero means that it is going away, and
    // the code after this block runs.
    if (ev->a) {
        view3d_set_params(front_end_params());
        if (current_war_zone()) pal3d_load();
        prefscrn_device_texts();
        if (!prefscrn_calibrating) {
            // Set before the thread is created, because the thread ends at once if it finds the
            // flag clear. The test above keeps a repeated display event from starting a second
            // thread.
            prefscrn_calibrating = 1;
            thread_create("Joystick Calibration", prefscrn_joystick_calibration);
        }
        return;
    }
    prefs_set_int("Control Deadband Size", control_deadband_size);
    // Stores twelve calibration values, three for each of four axes, under the names that
    // prefscrn_joystick_key builds.
    for (int a = 0; a < 4; a++)
        for (int e = 0; e < 3; e++) {
            char key[40];
            prefscrn_joystick_key(key, sizeof key, a, e);
            prefs_set_int(key, joy_calibration[a][e]);
        }
    // The calibration thread sees this at its next test and ends by itself; nothing here waits for
    // it.
    prefscrn_calibrating = 0;
    prefs_save();
}

void on_visual_display(ui_object*, event* ev) {
    // Draws the view anew whenever the screen appears, so it reflects settings changed elsewhere
    // in the meantime.
    if (ev->type == EV_DISPLAY && ev->a) prefscrn_start_preview();
}

void joystick_pictures_load() {
    // The order is relied on by image_of in prefs_screen_create, which refers to these pictures by
    // position.
    static const struct {
        const char* file;
        int32_t w, h;
    } pictures[7] = {{"menuscrn\\coolie-b.bbm", 16, 8}, {"menuscrn\\coolie-t.bbm", 16, 8},
                     {"menuscrn\\coolie-l.bbm", 8, 16}, {"menuscrn\\coolie-r.bbm", 8, 16},
                     {"menuscrn\\coolie-c.bbm", 8, 8},  {"menuscrn\\throt-hz.bbm", 16, 8},
                     {"menuscrn\\throt-vt.bbm", 8, 18}};
    memset(joystick_pixels, 0, sizeof joystick_pixels);
    // Running offset of the next picture. The sizes add up to 848 bytes, well within the buffer; a
    // new or larger picture must keep the sum within 3840.
    size_t at = 0;
    // Receives the palette of each picture and is then dropped, so the sprites are drawn in the
    // colours of the screen.
    uint8_t palette[768];
    for (int i = 0; i < 7; i++) {
        uint8_t* px = joystick_pixels + at;
        if (file_exists(pictures[i].file))
            load_picture_into(pictures[i].file, px, pictures[i].w, pictures[i].h, 0, palette);
        // Set even when the file does not exist. The sprite then has its normal size over zeroed
        // pixels, and the code that places it needs no special case.
        joystick_images[i] = {pictures[i].w, pictures[i].h, 0, 0, px};
        at += static_cast<size_t>(pictures[i].w) * pictures[i].h;
    }
}

void prefs_screen_create() {
    prefs_screen = menus_screen("Preferences Screen", "menuscrn\\pref_off.lbm", on_prefs_display);
    menus_keep_palette(prefs_screen);
    ui_object* enemy = area(prefs_screen, "Enemy buttons", 1, 168, 318, 198);
    menus_button(enemy, "Enemy plus button", 284, 5, 308, 25, "menuscrn\\pr_enemp.bbm", on_enemy,
                 1);
    menus_button(enemy, "Enemy minus button", 259, 5, 283, 25, "menuscrn\\pr_enemm.bbm", on_enemy,
                 -1);
    enemy_text = text(enemy, "Enemy skill text", 120, 8, 143, 23);
    ui_object* fx = area(prefs_screen, "Preferences effects area", 320, 119, 636, 150);
    // The three controls of this area share one name, so a search by name would find only one of
    // them. effects_off and effects_on are kept as pointers for that reason.
    effects_off = radio(fx, "Sound music", 150, 177, "menuscrn\\pr_gsndo.bbm", 0, on_effects);
    effects_on = radio(fx, "Sound music", 194, 250, "menuscrn\\pr_gsndm.bbm", 1, on_effects);
    menus_button(fx, "Sound music", 266, 7, 296, 24, "menuscrn\\pr_gsndf.bbm", on_effects_help);
    // radio() places its buttons at rows 5 to 25; these two are moved to 7 to 24, in line with the
    // button beside them.
    ui_set_rect(effects_off, 150, 7, 177, 24);
    ui_set_rect(effects_on, 194, 7, 250, 24);
    ui_object* ctl = area(prefs_screen, "Preferences controls Area", 320, 168, 636, 265);
    static const char* const names[6] = {"Joystick +", "Joystick -", "Throttle +",
                                         "Throttle -", "Rudder +",   "Rudder -"};
    static const char* const files[6] = {"menuscrn\\pr_joyp.bbm",  "menuscrn\\pr_joym.bbm",
                                         "menuscrn\\pr_throp.bbm", "menuscrn\\pr_throm.bbm",
                                         "menuscrn\\pr_ruddp.bbm", "menuscrn\\pr_ruddm.bbm"};
    static const int32_t rows[3] = {5, 39, 72};
    // Only the joystick pair has a direction. Throttle and rudder use one value for both buttons,
    // since on_device just switches them over.
    static const int32_t values[6] = {1, -1, 2, 2, 3, 3};
    // Even entries are the plus buttons at column 283, odd ones the minus buttons at 258, and i /
    // 2 is the row. Entry 3, "Throttle -", lands at column 258 and row 39.
    for (int i = 0; i < 6; i++) {
        int32_t x = i % 2 ? 258 : 283;
        menus_button(ctl, names[i], x, rows[i / 2], x + 24, rows[i / 2] + 20, files[i], on_device,
                     values[i]);
    }
    joystick_text = text(ctl, "Joystick text", 120, 5, 239, 19);
    throttle_text = text(ctl, "Throttle text", 120, 39, 239, 53);
    rudder_text = text(ctl, "Rudder text", 120, 72, 239, 86);
    // Must come before the sprites are made below, as their rectangles use the width and height it
    // fills in.
    joystick_pictures_load();
    static const char* const sprite_names[8] = {
        "Coolie B sprite", "Coolie T sprite", "Coolie L sprite",    "Coolie R sprite",
        "Coolie C sprite", "Cyclic sprite",   "Throttle hz sprite", "Throttle vt sprite"};
    static const int32_t at[8][2] = {{567, 383}, {567, 323}, {542, 349}, {600, 349},
                                     {571, 353}, {474, 353}, {373, 393}, {341, 329}};
    // Which loaded picture a sprite uses. The fifth and sixth sprites share picture 4, so eight
    // sprites need only seven pictures.
    static const int image_of[8] = {0, 1, 2, 3, 4, 4, 5, 6};
    // The order of these lists must match the JT_* values. The sprites before JT_CYCLIC start
    // hidden, because prefscrn_joystick_step decides which of them to show.
    for (int i = 0; i < 8; i++) {
        const sprite* s = &joystick_images[image_of[i]];
        prefscrn_joystick_sprites[i] = ui_object_create(
            UI_SPRITE, prefs_screen, sprite_names[i],
            {{A_RECT, {at[i][0], at[i][1], at[i][0] + s->width - 1, at[i][1] + s->height - 1}},
             {A_BITMAP, {s}},
             {A_PICKABLE, {0}},
             {A_VISIBLE, {i >= JT_CYCLIC}}});
    }
    menus_button(prefs_screen, "Visual Prefs Button", 1, 354, 316, 383, "menuscrn\\pr_vpref.bbm",
                 on_visual_prefs);
    // It had no action; here it leads to the card settings, which have no other way in.
    menus_button(prefs_screen, "Sound Prefs Button", 1, 388, 316, 417, "menuscrn\\pr_spref.bbm",
                 [](ui_object*, event* ev) {
                     if (ev->type == EV_SELECT) ui_screen_show(sound_prefs_screen);
                 });
    // Main takes the second place, where the standard bar has Prefs.
    const int kinds[6] = {BAR_HELP, BAR_MAIN, BAR_LOG, BAR_RECOG, BAR_BACK, BAR_QUIT};
    menus_bottom_bar(prefs_screen, "pr_", kinds);
}

void visual_screen_create() {
    visual_prefs_screen =
        menus_screen("Visual Preferences Screen", "menuscrn\\vis_off.lbm", on_visual_display);
    menus_keep_palette(visual_prefs_screen);
    // The view stands beside the controls it previews: on the Preferences screen it would cover
    // the enemy skill and the Visual Detail button.
    visual_button = ui_object_create(UI_FRAME, visual_prefs_screen, "Visual Button",
                                     {{A_RECT, {15, 77, 303, 377}}, {A_PICKABLE, {0}}});
    // The target of prefscrn_visual_preview. It fills the inside of the frame, so its size follows
    // the frame's rectangle.
    prefs_visual_view = ui_object_create(UI_VIEW, visual_button, "Preferences Visual",
                                         {{A_FILL_PARENT_INSET}, {A_PICKABLE, {0}}});
    ui_object* r = area(visual_prefs_screen, "Visual range buttons", 320, 63, 636, 93);
    menus_button(r, "Visual range plus button", 284, 5, 308, 25, "menuscrn\\vp_vranp.bbm", on_range,
                 1);
    menus_button(r, "Visual range minus button", 259, 5, 283, 25, "menuscrn\\vp_vranm.bbm",
                 on_range, -1);
    range_text = text(r, "Visual range text", 120, 8, 143, 23);
    // One entry per row of radio buttons. Button i of a row gets first + i as its index and user
    // value. The rows together must cover every R_* value, because prefscrn_device_texts sets all
    // the entries of radios.
    static const struct {
        const char* area;
        int32_t y1;
        int first, count;
        const char* names[3];
        const char* files[3];
    } groups[] = {
        {"Preferences shading area",
         96,
         R_LOW,
         3,
         {"Low", "Med", "High"},
         {"menuscrn\\vp_shadl.bbm", "menuscrn\\vp_shadm.bbm", "menuscrn\\vp_shadh.bbm"}},
        {"Preferences shadows area",
         130,
         R_SHADOWS_ON,
         2,
         {"Shadows on", "Shadows off"},
         {"menuscrn\\vp_shdon.bbm", "menuscrn\\vp_shdof.bbm"}},
        {"Preferences object textures area",
         191,
         R_TEXTURES_ON,
         2,
         {"Textures on", "Textures off"},
         {"menuscrn\\vp_oton.bbm", "menuscrn\\vp_otoff.bbm"}},
        {"Preferences object range area",
         224,
         R_MIN_RANGE,
         2,
         {"Min range", "Max range"},
         {"menuscrn\\vp_ovrmi.bbm", "menuscrn\\vp_ovrma.bbm"}},
        {"Preferences clouds area",
         295,
         R_CLOUDS_ON,
         2,
         {"Clouds on", "Clouds off"},
         {"menuscrn\\vp_clon.bbm", "menuscrn\\vp_cloff.bbm"}},
        {"Preferences smoke lifetime area",
         329,
         R_SHORT,
         2,
         {"Short", "Long"},
         {"menuscrn\\vp_slsho.bbm", "menuscrn\\vp_sllon.bbm"}},
        {"Preferences smoke density area",
         362,
         R_SMOKE_MIN,
         3,
         {"Min", "Med", "Max"},
         {"menuscrn\\vp_sdmin.bbm", "menuscrn\\vp_sdmed.bbm", "menuscrn\\vp_sdmax.bbm"}},
    };
    for (const auto& g : groups) {
        ui_object* a = area(visual_prefs_screen, g.area, 320, g.y1, 636, g.y1 + 30);
        for (int i = 0; i < g.count; i++) {
            // Buttons stand 50 pixels apart: 150, 200 and, in the rows of three, 250.
            int32_t x1 = 150 + 50 * i;
            radios[g.first + i] =
                radio(a, g.names[i], x1, x1 + 45, g.files[i], g.first + i, on_visual_radio);
        }
    }
    const int kinds[6] = {BAR_HELP, BAR_MAIN, BAR_LOG, BAR_RECOG, BAR_BACK, BAR_QUIT};
    menus_bottom_bar(visual_prefs_screen, "vp_", kinds);
}

void sound_screen_create() {
    sound_prefs_screen = menus_screen("Sound Preferences Screen", "menuscrn\\snd_off.lbm");
    // The value ties a row together: value - 1 is its place in sound_texts, and the plus and minus
    // buttons send it with opposite signs to on_sound_card.
    static const struct {
        const char* text;
        int32_t x, y;
        const char* plus;
        const char* minus;
        int32_t value;
    } rows[5] = {{"Sound card", 445, 102, "Card plus button", "Card minus button", 1},
                 {"Address", 405, 136, "Address plus button", "Address minus button", 2},
                 {"Interrupt", 412, 170, "Interrupt plus button", "Interrupt minus button", 3},
                 {"DMA channel", 405, 231, "DMA plus button", "DMA minus button", 4},
                 {"Volume", 405, 264, "Volume plus button", "Volume minus button", 5}};
    for (const auto& r : rows) {
        sound_texts[r.value - 1] = text(sound_prefs_screen, r.text, r.x, r.y, r.x + 150, r.y + 15);
        menus_button(sound_prefs_screen, r.plus, 604, r.y - 2, 637, r.y + 18,
                     "menuscrn\\sp_plus.bbm", on_sound_card, r.value);
        menus_button(sound_prefs_screen, r.minus, 577, r.y - 2, 603, r.y + 18,
                     "menuscrn\\sp_minus.bbm", on_sound_card, -r.value);
    }
    const int kinds[6] = {BAR_HELP, BAR_MAIN, BAR_LOG, BAR_RECOG, BAR_BACK, BAR_QUIT};
    menus_bottom_bar(sound_prefs_screen, "sp_", kinds);
}

// The joystick service gives 0 at either end of an axis and its extremes either side of the
// centre; folded back, 0 is the centre and the ends are -(2^31 - 1) and 2^31 - 1.
int32_t axis_offset(int axis, int32_t k) {
    // Held in 64 bits so that the sum below cannot overflow at the lowest 32-bit reading.
    int64_t a = joy_axis(3, axis);
    // A reading of 0 gives 2^31 - 1, one end of the travel; readings of 2^31 - 1 and -(2^31 - 1)
    // both give 0, the centre; and -1 gives almost the other end.
    int64_t m = a >= 0 ? INT32_MAX - a : -(a + INT32_MAX);
    // Scales the travel to k pixels either way. With k = 29, an end gives 29 after rounding, and a
    // reading of 2^30, halfway, gives 14.
    return static_cast<int32_t>(std::llround(static_cast<double>(m) * k / 2147483648.0));
}

// Moves a sprite and keeps its size. Nothing is done if it already stands there, which matters
// because the calibration thread calls this continually with mostly unchanged positions.
void place_sprite(int which, int32_t x, int32_t y) {
    ui_object* s = prefscrn_joystick_sprites[which];
    if (!s) return;
    if (s->x1 != x || s->y1 != y) {
        ui_set_rect(s, x, y, x + ui_width(s), y + ui_height(s));
    }
}

}  // namespace

// Builds the preference names for the calibration values: axis 2 and end 1 give "Joystick Bx Mid".
// The axis is reduced to 0 to 3 and an end outside 0 to 2 counts as "Min", so the tables are not
// overrun.
void prefscrn_joystick_key(char* out, size_t size, int axis, int end) {
    static const char* const axes[4] = {"Ax", "Ay", "Bx", "By"};
    static const char* const ends[3] = {"Min", "Mid", "Max"};
    snprintf(out, size, "Joystick %s %s", axes[axis & 3], ends[end >= 0 && end < 3 ? end : 0]);
}

void prefscrn_create() {
    prefs_screen_create();
    visual_screen_create();
    sound_screen_create();
    monitor_add("Joystick AY", 0, nullptr);
    int32_t dos = 0;
    prefs_get_int("DOS Flag", &dos);
    prefs_set_int("DOS Flag", 0);
    // Comes last, since it writes to texts and buttons on all three screens.
    prefscrn_device_texts();
}

// Brings the controls of the three screens in line with the globals and changes no setting itself.
// Code that alters a setting directly can call it to refresh the display; before the screens are
// built it does nothing.
void prefscrn_device_texts() {
    if (!prefs_screen) return;
    int32_t step = range_step();
    // The marker moves 18 pixels a step: step 6 stands at 228 and reads 7. The enemy marker moves
    // 13 pixels, so type 9 stands at 237 and reads 10.
    place_text(range_text, 120 + 18 * step, 8, step + 1);
    place_text(enemy_text, 120 + 13 * forces_type, 8, forces_type + 1);
    // Starts with everything off, after which each line below lights exactly one button of its
    // row.
    int32_t on[R_COUNT] = {};
    int32_t t = game_view_params.terrain_detail;
    // Values of 1 and below count as Low, since the lowest presets set terrain detail 0, which no
    // button gives.
    on[t <= 1 ? R_LOW : t == 2 ? R_MED : R_HIGH] = 1;
    on[(game_view_params.flags & VIEW_SHADOWS) ? R_SHADOWS_ON : R_SHADOWS_OFF] = 1;
    // Only 3 counts as on; the presets' 0 and 2 both light the off button.
    on[game_view_params.object_textures == 3 ? R_TEXTURES_ON : R_TEXTURES_OFF] = 1;
    on[game_view_params.farthest_depth == 0x400000 ? R_MAX_RANGE : R_MIN_RANGE] = 1;
    on[(game_view_params.flags & VIEW_CLOUDS) ? R_CLOUDS_ON : R_CLOUDS_OFF] = 1;
    on[smoke_life == 600 ? R_LONG : R_SHORT] = 1;
    on[smoke_density <= 1 ? R_SMOKE_MIN : smoke_density == 2 ? R_SMOKE_MED : R_SMOKE_MAX] = 1;
    for (int i = 0; i < R_COUNT; i++) ui_set_on(radios[i], on[i]);
    // Effects that are enabled at level 0 light neither button.
    ui_set_on(effects_on, sound_effects && sound_effects_level);
    ui_set_on(effects_off, !sound_effects);
    static const char* const sticks[5] = {"Keyboard", "Joystick", "Thrustmaster FCS",
                                          "Flightstick Pro", "Virtual Pilot Pro"};
    // A device number outside the list is shown as "Keyboard" instead of reading past the table.
    ui_set_text(joystick_text,
                sticks[cyclic_control >= 0 && cyclic_control <= 4 ? cyclic_control : 0]);
    ui_set_text(rudder_text, tailrotor_control == 5 ? "Pedals" : "Keyboard");
    ui_set_text(throttle_text, collective_control == 6 ? "Throttle Stick" : "Keyboard");
    // The card's settings are kept and shown; they drive nothing on this platform.
    static const char* const cards[11] = {"",
                                          "No Sound Card",
                                          "Sound Blaster",
                                          "Sound Blaster Pro",
                                          "Sound Blaster 16",
                                          "Pro Audio Spectrum",
                                          "Roland RAP-10",
                                          "Gravis UltraSound",
                                          "WaveJammer",
                                          "Ensoniq SoundScape",
                                          "ES688"};
    char s[24];
    ui_set_text(sound_texts[0], cards[sound_card >= 1 && sound_card <= 10 ? sound_card : 1]);
    // A negative setting is shown as "Auto". The format differs by row: the address is in
    // hexadecimal, so 0x220 reads "220".
    auto show = [&s](ui_object* t, const char* format, int32_t v) {
        if (v < 0)
            snprintf(s, sizeof s, "Auto");
        else
            snprintf(s, sizeof s, format, v);
        ui_set_text(t, s);
    };
    show(sound_texts[1], "%X", sound_address);
    show(sound_texts[2], "%d", sound_irq);
    show(sound_texts[3], "%d", sound_dma);
    show(sound_texts[4], "%d", sound_volume);
}

// Ignores presets outside 0 to 9. It sets only the globals: storing the values, refreshing the
// controls and drawing the preview are left to the caller.
void prefscrn_set_visual_detail(int32_t preset) {
    if (preset < 0 || preset > 9) return;
    const auto& p = presets[preset];
    game_view_params.visual_range = p.range;
    game_view_params.farthest_depth = p.object_range;
    game_view_params.terrain_detail = p.terrain;
    game_view_params.object_textures = p.textures;
    set_flag(VIEW_CLOUDS, p.clouds);
    set_flag(VIEW_SHADOWS, p.shadows);
    smoke_density = p.density;
    smoke_life = p.life;
    visual_detail_slider = 10 * preset;
}

void prefscrn_start_preview() {
    // One preview at a time. A click during the thread's opening pause needs no thread of its own,
    // because the waiting one reads the settings only when it draws.
    if (prefscrn_preview_thread) return;
    prefscrn_preview_thread = thread_create("Preferences Visual", prefscrn_visual_preview);
}

void prefscrn_visual_preview() {
    thread_set_stride(10000);
    // Gives quick clicks time to collect before the slow drawing starts.
    thread_sleep(100);
    thread_yield();
    // The view needs a zone to draw; when none is chosen zone 2 is set, and it stays set
    // afterwards.
    if (!current_war_zone()) war_zone_set(2);
    ui_object* v = prefs_visual_view;
    // The sizes are the distance between the edges, so 1 is added to count both edge pixels.
    int32_t w = ui_width(v) + 1, h = ui_height(v) + 1;
    // The drawing surface is made on the first preview and used again later.
    if (!ui_get_screen(v)) ui_new_screen(v);
    screen* s = ui_get_screen(v);
    static const struct {
        int32_t x, y, z, heading, pitch, roll;
    } places[4] = {{219996000, 105168000, 1024000, -45, -15, 0},
                   {132552000, 148512000, 1024000, 0, 0, -1},
                   {161532000, 182616000, 512000, -120, -20, 1},
                   {149016000, 87108000, 512000, 155, -20, 1}};
    int zone = current_war_zone();
    // Zones count from 1 and the table from 0. A zone outside 1 to 4 uses the second viewpoint.
    const auto& p = places[(zone >= 1 && zone <= 4 ? zone : 2) - 1];
    // Converts degrees to a scale where the full circle is 2^32: -45 becomes -536870912, an eighth
    // of a turn. The product needs 64 bits, as it would overflow 32.
    auto degrees = [](int32_t d) {
        return static_cast<binary_angle>(static_cast<int64_t>(d) * 0x100000000LL / 360);
    };
    viewpoint cam{p.x, p.y, p.z, {}};
    matrix_from_angles(degrees(p.heading), degrees(p.pitch), degrees(p.roll), cam.m);
    pal3d_load();
    // Drawing goes to the view's own surface, so the current screen is remembered and selected
    // again afterwards.
    screen* was = screen_current();
    if (s) {
        screen_select(s);
        view3d_set_viewport(0, 0, w, h);
        view3d_set_params(front_end_params());
        render_world_view(cam);
        screen_select(was);
    }
    ui_set_visible(visual_button, 1);
    ui_refresh(v);
    // Cleared last, also when there was no surface to draw on; otherwise no further preview could
    // start.
    prefscrn_preview_thread = 0;
}

// One round of the calibration thread: reads the stick, updates its calibration, then moves and
// shows the sprites from the result.
void prefscrn_joystick_step() {
    joy_read();
    joy_calibrate();
    ui_set_visible(prefscrn_joystick_sprites[JT_CYCLIC], control_type != 1);
    // The centre is column 474, row 353. Full travel moves the sprite 29 pixels sideways, 445 to
    // 503, and 25 up or down, 328 to 378.
    place_sprite(JT_CYCLIC, 474 - axis_offset(JOY_AX, 29), 353 - axis_offset(JOY_AY, 25));
    place_sprite(JT_THROT_VT, 341, 313 - axis_offset(JOY_BY, 23));
    place_sprite(JT_THROT_HZ, 373 - axis_offset(JOY_BX, 33), 393);
    // Hides the five coolie sprites first, so that at most the one chosen below is visible.
    for (int i = JT_COOLIE_B; i <= JT_COOLIE_C; i++)
        ui_set_visible(prefscrn_joystick_sprites[i], 0);
    // Stays -1 for the plain joystick and the keyboard, so no coolie sprite is shown for them.
    int shown = -1;
    if (cyclic_control == 2) {
        // For this device the coolie position is read from an axis, as a percentage of 256. A
        // value of 64 gives 25 and shows the R sprite, 128 gives 50 and the B sprite, and anything
        // above 87 is the centre.
        int32_t p = joy_scaled[JOY_BY] * 100 / 256;
        shown = p <= 12   ? JT_COOLIE_T
                : p <= 37 ? JT_COOLIE_R
                : p <= 62 ? JT_COOLIE_B
                : p <= 87 ? JT_COOLIE_L
                          : JT_COOLIE_C;
    } else if (cyclic_control == 3 || cyclic_control == 4) {
        // These two devices report the coolie in the upper four button bits. The lower four are
        // masked off, so fire buttons don't disturb it; any pattern not listed is shown as the
        // centre.
        int32_t b = joy_fire & 0xf0;
        shown = b == 0xf0   ? JT_COOLIE_T
                : b == 0xb0 ? JT_COOLIE_R
                : b == 0x70 ? JT_COOLIE_B
                : b == 0x30 ? JT_COOLIE_L
                            : JT_COOLIE_C;
    }
    if (shown >= 0) ui_set_visible(prefscrn_joystick_sprites[shown], 1);
}

// Body of the thread that on_prefs_display starts. It repeats the step with a short sleep until
// the screen is hidden and the flag is cleared.
void prefscrn_joystick_calibration() {
    thread_set_stride(10);
    while (prefscrn_calibrating) {
        prefscrn_joystick_step();
        thread_sleep(10);
    }
}

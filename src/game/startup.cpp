/*
 * Brings the program from launch to the main menu and plays its opening and closing films.
 * game_main starts the library first, then reads the command line and preferences, starts sound,
 * loads the game's tables, runs the intro and finally builds and shows the menus. The intro
 * helpers share one palette effect and one screen through intro_state; level 0 shows a picture
 * fully and PAL_LEVEL_FULL is black. Each timed step polls for a skip and returns false when one
 * arrives, so chained steps stop early.
 */
#include "game/startup.h"

#include <algorithm>

#include "game/cmdline.h"
#include "game/flight/control.h"
#include "game/flight/initgame.h"
#include "game/drone/drone.h"
#include "game/core/forces.h"
#include "game/menus/frontend.h"
#include "game/models/models.h"
#include "game/netplay/pair.h"
#include "game/sound/sound.h"
#include "game/weapons/winfo.h"
#include "library/library_init.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/animplay/anim.h"
#include "library/animplay/movie.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/event.h"
#include "library/system/joystick.h"
#include "library/system/key.h"
#include "library/graphics/mouse.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"

namespace {

// Throws away waiting input, so that a key or click made earlier cannot skip what comes next.
void drain_events() {
    event ev;
    while (event_get(&ev)) {
    }
}

// One polling pass of the intro: the skip test, plus the random draws that tie the seeds to
// how long the player watched.
bool intro_poll() {
    bool skip = intro_wait();
    lib_rand();
    lib_random_step();
    busy_delay(0);
    return skip;
}

// The product is taken in 64 bits so that it cannot overflow. Step 25 of 50 gives half the full
// level and step 49 gives 98 percent, so a loop over i < of never reaches the full level by
// itself.
int32_t level_of(int i, int of) {
    return static_cast<int32_t>(static_cast<int64_t>(PAL_LEVEL_FULL) * i / of);
}

// Subtracting as unsigned keeps the difference right when the clock wraps: from 0x7FFFFFF0 to
// 0x80000010 is still 32 units.
bool elapsed(int32_t since, int32_t units) {
    return static_cast<int32_t>(static_cast<uint32_t>(time_now()) - static_cast<uint32_t>(since)) >= units;
}

struct intro_state {
    pal_effect* fx;
    screen* scr;
};

// The row length passed on is width plus extra, the full stride of the pixel buffer. The intro
// calls this with the level at full, so the picture stays black until fade_in lowers it.
void show_picture(const intro_state& st, const char* name) {
    uint8_t palette[768];
    load_picture_into(name, st.scr->pixels, st.scr->width + st.scr->extra, st.scr->height, 0, palette);
    screen_show();
    screen_show();
    pal_set_colours(palette, 0, 256, 1);
}

// Fades from black to the picture; false when a skip cut it short.
bool fade_in(const intro_state& st) {
    for (int i = 0; i < 50; i++) {
        if (intro_poll()) return false;
        pal_effect_set_level(st.fx, PAL_LEVEL_FULL - level_of(i, 50), 1);
        video_wait_vblank();
    }
    // The loop's last step still leaves 2 percent of the darkening, so the level is set to 0 here.
    // After a skip this line is not reached and the level stays where it was.
    pal_effect_set_level(st.fx, 0, 1);
    return true;
}

// Stops at 98 percent of full, or earlier on a skip; intro_play sets PAL_LEVEL_FULL itself before
// the next picture.
bool fade_out(const intro_state& st) {
    for (int i = 0; i < 50; i++) {
        if (intro_poll()) return false;
        pal_effect_set_level(st.fx, level_of(i, 50), 1);
        video_wait_vblank();
    }
    return true;
}

// Time is counted from since, not from the call, so loading and fading done after since was taken
// use up part of the hold.
bool hold(int32_t since, int32_t units) {
    while (!elapsed(since, units))
        if (intro_poll()) return false;
    return true;
}

}  // namespace

// Values assigned before the reads are the defaults. game_main calls this ahead of sound_start so
// that the stored sound settings are in place by then.
void prefs_load_all() {
    sound_volume = 63;
    sound_card = 1;
    sound_address = sound_irq = sound_dma = -1;
    animations_option = 1;

    int32_t v = 0;
    if (prefs_get_int_in("Quick Start Game Runs", &v, 0, INT32_MAX)) quickstart_runs_set(v);
    // v is reused from read to read, so the default of 9 must be put back here; the setter below
    // runs whether or not the preference was found.
    v = 9;
    prefs_get_int("Visual Detail", &v);
    prefscrn_set_visual_detail(v);
    prefs_get_int_in("Visual Resolution", &visual_resolution, 0, 3);
    prefs_get_int("Model ID", &model_id);
    v = forces_type;
    if (prefs_get_int("Forces Type", &v)) forces_set_type(v);
    prefs_get_int("Mission Planner", &mission_planner_option);
    prefs_get_int("Animations", &animations_option);
    prefs_get_real("Rotor direction", &rotor_direction);
    prefs_get_int_in("Throttle reversal", &throttle_reversal, 0, 1);
    prefs_get_int("Sound Speech", &sound_speech);
    prefs_get_int("Sound Music", &sound_music);
    prefs_get_int("Sound effects", &sound_effects);
    prefs_get_int("Sound effects level", &sound_effects_level);
    prefs_get_int_in("Sound Volume", &sound_volume, 0, 63);
    prefs_get_int_in("Sound Card", &sound_card, 1, 10);
    prefs_get_int("Sound Address", &sound_address);
    prefs_get_int("Sound IRQ", &sound_irq);
    prefs_get_int("Sound DMA", &sound_dma);
    prefs_get_int("Collective control", &collective_control);
    prefs_get_int("Cyclic control", &cyclic_control);
    prefs_get_int("Tailrotor control", &tailrotor_control);
    prefs_get_int("Control Deadband Size", &control_deadband_size);
    for (int a = 0; a < 4; a++)
        for (int e = 0; e < 3; e++) {
            char key[40];
            prefscrn_joystick_key(key, sizeof key, a, e);
            prefs_get_int(key, &joy_calibration[a][e]);
        }
    prefs_set_int("Key Task", 6);
    // The terrain's post grid holds 14 tiles each way; Terrain Detail 4 draws no terrain.
    prefs_get_int_in("Visual Range", &game_view_params.visual_range, 0, 14);
    prefs_get_int_in("Terrain Detail", &game_view_params.terrain_detail, 0, 4);
    // Only the lowest bit of the value counts, so 3 turns shadows on and 2 turns them off, while
    // the other view flags are kept.
    if (prefs_get_int("Shadows", &v))
        game_view_params.flags = (game_view_params.flags & ~VIEW_SHADOWS) | ((v & 1) ? VIEW_SHADOWS : 0);
    prefs_get_int_in("Object Textures", &game_view_params.object_textures, 0, 3);
    if (prefs_get_int("Object Visual Range", &v)) game_view_params.farthest_depth = v ? 0x400000 : 0x200000;
    if (prefs_get_int("Clouds", &v))
        game_view_params.flags = (game_view_params.flags & ~VIEW_CLOUDS) | ((v & 1) ? VIEW_CLOUDS : 0);
    if (prefs_get_int("Smoke Life", &v)) smoke_life = v ? 600 : 400;
    // The density is a shift of the puff count: beyond 11 a trail would flood the ring.
    prefs_get_int_in("Smoke Density", &smoke_density, 0, SMOKE_MAX_SHIFT);
}

// Does not wait: it empties the queue, dropping other events, until it meets the skip key or a
// mouse click. The rest of the queue is then drained, so one press does not skip the following
// step as well.
bool intro_wait() {
    event ev;
    while (event_get(&ev)) {
        bool click = ev.type == EV_MOUSE_CLICK;
        if ((ev.type == EV_KEY && ev.a == 0xB9) || click) {
            drain_events();
            return true;
        }
    }
    return false;
}

void intro_play() {
    drain_events();
    // Returning here leaves out the film too, and nothing has been created yet that would need
    // freeing.
    if (!colour_init(0, 1)) return;
    ui_redisplay_off();
    intro_state st;
    st.fx = pal_effect_create(0, 0, 0, 256, PAL_LEVEL_FULL, 0, 0, 0);
    st.scr = screen_create(display_width, display_height);
    screen_select(st.scr);
    drain_events();

    bool skipped = false;
    int32_t note = time_now();
    if (file_exists("menuscrn\\loader.lbm")) {
        show_picture(st, "menuscrn\\loader.lbm");
        // The && chain stops at the first skipped step, so a skip during the fade-in also drops
        // the hold and the fade-out. The result is kept because it shortens the next picture.
        skipped = !(fade_in(st) && hold(note, 12000) && fade_out(st));
        pal_effect_set_level(st.fx, PAL_LEVEL_FULL, 1);
    }

    drain_events();
    note = time_now();
    int32_t logo_end = note;
    if (file_exists("menuscrn\\qz.lbm")) {
        show_picture(st, "menuscrn\\qz.lbm");
        // fade_in comes first in the test, so after an earlier skip this picture still fades in
        // but is not held.
        if (fade_in(st) && !skipped && hold(note, 800)) {
            logo_end = time_now();
            fade_out(st);
        }
    }

    pal_effect_set_level(st.fx, PAL_LEVEL_FULL, 1);
    if (file_exists("menuscrn\\title.lbm")) {
        show_picture(st, "menuscrn\\title.lbm");
        fade_in(st);
        // Counted from the end of the previous picture's hold, so that picture's fade-out and this
        // one's loading and fade-in are part of the 800 units.
        hold(logo_end, 800);
        pal_effect_set_level(st.fx, 0, 1);
    }

    // Steps of two make this fade 25 retraces long, half of fade_out, and with no polling it
    // cannot be skipped.
    for (int i = 0; i < 50; i += 2) {
        video_wait_vblank();
        pal_effect_set_level(st.fx, level_of(i, 50), 1);
    }
    movie_play("anims\\intro.rpl");
    screen_destroy(st.scr);
    pal_effect_destroy(st.fx);
}

// Unlike the intro, the effect starts at level 0, so the fade begins from a visible screen.
void extro_play() {
    pal_effect* fx = pal_effect_create(0, 0, 0, 256, 0, 0, 0, 0);
    screen* scr = screen_create(display_width, display_height);
    screen_select(scr);
    for (int i = 0; i < 50; i += 2) {
        video_wait_vblank();
        pal_effect_set_level(fx, level_of(i, 50), 1);
    }
    ui_screen_show(nullptr);
    movie_play("anims\\extro.rpl");
    ui_screen_back();
    mouse_hide();
}

void game_main(int argc, char (*argv)[ARGV_ENTRY_SIZE]) {
    mouse_palette_hold = 1;
    startup_log(nullptr);
    startup_log("Vyr - combat flight simulator");
    startup_log(nullptr);
    char built[64];
    snprintf(built, sizeof built, "%s %s", __DATE__, __TIME__);
    startup_log(built);
    startup_log(nullptr);
    startup_log("Loading ...");
    anim_keep_buffer = 1;
    startup_log("   System");

    library_init("vyr.rop");

    key_add_handler(0x2010, game_quit_key);
    key_add_handler(0x3053, game_quit_key);
    thread_set_quit_handler(game_quit_key);

    // The environment is parsed ahead of the command line, so the words typed by the user are
    // handled last.
    cmdline_parse_environment("TALQGS");
    const char* words[ARGV_ENTRIES];
    // argv holds fixed-size character arrays, not pointers, so a pointer list is built for
    // cmdline_parse.
    for (int i = 0; i < argc && i < ARGV_ENTRIES; i++) words[i] = argv[i];
    cmdline_parse(argc, words);

    prefs_load_all();

    startup_log("   Sound");
    sound_start();
    ui_set_default_font(nullptr);

    startup_log("   Map Data");
    war_zone_set(2);

    winfo_init();
    winfo_init_pylon_types();
    winfo_init_pod_types();
    pylon_data_load();
    wpn_data_load();
    topten_load();
    pair_load_canned_messages();

    intro_play();

    mouse_palette_hold = 1;
    menus_create();
    world3d_set_object_callback(human_draw_callback);
    manmanip_load_all();
    drone_types_init();
    // intro_play turned redisplay off; it comes back on only once the menus exist and just before
    // the main screen is shown.
    ui_redisplay_on();
    ui_screen_show(main_screen);

    mouse_palette_hold = 0;
    mouse_set_limits();
    mouse_show();
    thread_exit();
}

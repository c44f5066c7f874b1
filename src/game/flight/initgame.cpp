// Flight set-up and shut-down: every subsystem into the state of a new flight, in a fixed order.
#include "game/flight/initgame.h"

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/views.h"
#include "game/flight/control.h"
#include "game/flight/daytime.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/gameloop.h"
#include "game/gameplay/gameplay.h"
#include "game/mission/mission.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/sound.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/planmap.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"

int32_t visual_resolution = 1;

namespace {
screen* flight_screen = nullptr;
}

screen* game_flight_screen() {
    return flight_screen;
}

void game_bind_flight_keys() {
    gameloop_bind_detail_keys();
    pause_bind_key();
    gameloop_bind_keys();
    models_bind_keys();
    userdr_register_keys();
    views_bind_keys();
    vcockpit_bind_keys();
    avionics_bind_keys();
    mfd_bind_keys();
    lantirn_bind_keys();
    lantirn_stick_input = control_get_stick_xy;
    weapons_bind_keys();
    pair_bind_message_keys();
    wingman_register_keys();
    gameloop_bind_chat_key();
}

void game_init() {
    // The time of day takes global_time as its reference below: a second flight must not see
    // the first one's clock there.
    global_time = 0;
    flight_screen = screen_create(640, 480);
    // Drawn at 640 x 480 in every view; the "Visual Resolution" mode shows the whole of it.
    if (flight_screen) flight_screen->flags |= SCREEN_FILLS_DISPLAY;
    screen_select(flight_screen);
    game_running = 1;
    net_setup_game_type();
    gameplay_mark_object_sides();
    destroy_list_apply();
    avionics_clear_status_low();
    avionics_clear_failures();
    radar_init();
    comms_init();
    msg_reset_area();
    avionics_init();
    targeting_reset();
    control_init();
    views_control_input = {control_get_view_keys_2, &extrn_pitch, &extrn_roll, &extrn_throttle,
                           &hat_pan};
    views_init();
    world3d_init(&world3d_setup);
    winfo_check_objects();
    war_init();
    movement_start();
    drone_link_all();
    gameloop_register_watches();
    gameloop_clear_end_reason();
    if (networked) pair_start();
    views_clear_viewed_drone();
    userdr_assign();
    dweapons_reload_user();
    models_initialise();
    mission_object_extents();
    set_view_mode(views_initial_mode());
    game_bind_flight_keys();
    if (!colour_init(0, visual_resolution)) {
        fatal_error("Graphics mode not available.", "initgame", 121);
        return;
    }
    screen_select(flight_screen);
    screen_clear(0);
    screen_show();
    daytime_init();
    hud_init();
    pnvs_init_palettes();
    fade_init();
    pnvs_init();
    pal3d_load();
    cockpit_load_pictures();
    vcockpit_init();
    world3d_set_frame_callback(links_sync_frame);
    netplay.reset_controls = control_init;
    links_reset_restart_point();
    world3d_set_object_callback(human_draw_callback);
    mission_goals_reset();
    human_reset();
    mines_reset();
    wpn_count_recon_objects();
    dweapons_reset();
    atarget_reset();
    threat_scan_radars();
    sound_set_view_loop_state(-1);
    // The rounds' and the war's segment index, built here rather than in the first step.
    mobobj_index_prepare();
}

void game_shutdown() {
    map_base_colour = 99;
    screen_clear(0);
    screen_show();
    if (flight_screen) {
        screen_destroy(flight_screen);
        flight_screen = nullptr;
    }
    world3d_reset_effects();
    // Autoland gives the route back before the mission frees it.
    autoland_reset();
    vcockpit_shutdown();
    pnvs_release_palettes();
    fade_shutdown();
    pnvs_release_lltv();
    views_shutdown();
    war_shutdown();
}

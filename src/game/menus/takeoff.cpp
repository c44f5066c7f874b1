// The "Game Thread": one flight from the front end and back, with thread switching locked.
#include "game/menus/takeoff.h"

#include "game/drone/drone.h"
#include "game/core/forces.h"
#include "game/flight/gameloop.h"
#include "game/gameplay/gameplay.h"
#include "game/flight/initgame.h"
#include "game/warmodel/war.h"
#include "game/menus/debrief.h"
#include "game/menus/frontend.h"
#include "game/menus/gameflow.h"
#include "game/menus/logs.h"
#include "game/menus/missions.h"
#include "game/menus/modemprf/pairmenu.h"
#include "game/menus/topten.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/pal3d.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Takes the player from the menus through one flight and back. takeoff_start_thread starts
// takeoff_run, which readies stores, sound and log, then calls game_init, takeoff_prepare_player,
// game_loop and game_shutdown in that order. Afterwards it sets the display up again and
// debrief_by_mode picks the follow-up from game_mode and game_flow. The flight's records must last
// until then, so they are cleared before a flight and not after it.
int32_t flight_run_flag = 0;
int32_t player_start_x = 0, player_start_y = 0, player_start_z = 0;
binary_angle player_start_heading = 0;

namespace {

// Connection types 1 and 2 count as linked in whatever game mode; type 3 needs a mode from 1 to 6,
// so type 3 with mode 0 or 7 starts no links.
bool linked_flight() {
    return (connection_type == 3 && game_mode >= 1 && game_mode <= 6) || connection_type == 1 ||
           connection_type == 2;
}

void debrief_linked() {
    // A two-player game over the network goes back to its channel.
    if (connection_type == 3 && game_mode != 4 && game_mode != 5) pairmenu_reopen_network();
    // Back in a lobby the players are numbered by address again.
    netplay.set_node_sorting(1);
    netmenu_show_result();
    if (game_mode == 1) modemprf_link_lost();
    // These three end reasons lead to the two-player screen, whatever the game mode.
    if (end_reason == END_LINK_TIMEOUT || end_reason == END_LINK_FAILURE ||
        end_reason == END_MODEM_LOST)
        netmenu_show_two_player();
    pairmenu_start_pickable();
}

void debrief_by_mode() {
    bool quick = game_flow == FLOW_QUICK_START || game_flow == FLOW_DEATHMATCH ||
                 game_flow == FLOW_CAPTURE_FLAG;
    switch (game_mode) {
        case 0:
            if (!quick) {
                debrief_run();
                break;
            }
            // Quick flights skip debrief_run, so the ground objects they destroyed are put back
            // here, while the records still exist.
            dbrecord_restore_destroyed();
            // The score has to be in the table before the redraw, which also saves the table.
            if (quickstart_mode == 1) {
                topten_enter_score();
                topten_redraw();
            }
            // One-shot: the flag is cleared so that later flights do not step back a screen.
            if (prefscrn_first_run) {
                prefscrn_first_run = 0;
                ui_screen_back();
            }
            break;
        case 1:
        case 2:
        case 3:
            debrief_linked();
            break;
        case 4:
        case 5:
        case 7:
            netmenu_enable_options(1);
            debrief_linked();
            break;
        default:
            fatal_error("Can't debrief an unknown game mode", __FILE__, __LINE__);
    }
}

}  // namespace

void takeoff_start_thread() {
    thread_create("Game Thread", takeoff_run);
}

// Objects are linked before the user's first drone is looked up. Without a drone or a waypoint the
// selections are null and the start position keeps its earlier values.
void takeoff_prepare_player() {
    battle_setup();
    gameplay_link_objects();
    drone* d = task_first_drone(task_user());
    waypoint* start = d ? d->first_waypoint : nullptr;
    waypoint_select(start);
    drone_select(d);
    if (!start) return;
    player_start_x = start->x;
    player_start_y = start->y;
    player_start_z = start->height;
    // The player faces the second waypoint from the first; a route of one waypoint gives heading
    // 0.
    player_start_heading =
        start->next ? fix_atan2(start->next->x - start->x, start->next->y - start->y) : 0;
    // The flight begins at the first waypoint, so the second is the one to steer for.
    if (start->next) waypoint_select(start->next);
}

void takeoff_run() {
    thread_lock();
    flight_run_flag = 1;
    // Held for the length of the flight and put back at the end, so changes made in between do not
    // last.
    int32_t saved_weapons = unlimited_weapons, saved_fuel = unlimited_fuel;
    int32_t saved_invulnerable = player_invulnerable;
    weapons_flight_reset();
    weapons_compute_stores();
    thread_set_stride(1);
    music_stop();
    if (sound_effects_level != 0) sound_load_samples_minimal();
    bool quick = game_flow == FLOW_QUICK_START || game_flow == FLOW_DEATHMATCH ||
                 game_flow == FLOW_CAPTURE_FLAG;
    if (!quick) {
        // Listed before take-off because setting a mission's state later is a fatal error for a
        // number the log lacks.
        log_add_mission(log_current, mission_log_number);
        if (game_flow == FLOW_CAMPAIGN) log_add_campaign_mission(log_current, mission_log_number);
    }
    thread_wait_on(&flight_run_flag);

    mouse_hide();
    // Paired with key_pop_marker after game_shutdown.
    key_push_marker();
    debrief_reset();
    game_init();
    takeoff_prepare_player();
    pal3d_load();
    topten_clear_score();
    if (linked_flight()) links_start_game();
    game_loop();
    game_shutdown();
    key_pop_marker();

    if (!colour_init(0, 1)) fatal_error("Graphics mode not available\n", __FILE__, __LINE__);
    mouse_set_limits();
    ui_repaint_rect(0, 0, 640, 480);
    debrief_by_mode();

    pal3d_load();
    mouse_show();
    flight_run_flag = 0;
    thread_unlock();
    ui_fade_in();

    unlimited_weapons = saved_weapons;
    player_invulnerable = saved_invulnerable;
    unlimited_fuel = saved_fuel;
    // Without a stored preference the forces type stays as the flight left it.
    int32_t forces = forces_type;
    if (prefs_get_int("Forces Type", &forces)) forces_set_type(forces);
    mouse_set_pointer(mouse_images[MOUSE_ARROW]);
}

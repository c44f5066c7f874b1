// Game flow and the front end's actions: quick starts, the war-zone choice, training, single
// missions, campaign, linked play, Back and Quit.
#include "game/menus/gameflow.h"

#include "game/flight/control.h"
#include "game/menus/brief.h"
#include "game/menus/campaign.h"
#include "game/menus/debrief.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "game/menus/help/help.h"
#include "game/menus/logs.h"
#include "game/menus/maps.h"
#include "game/menus/missions.h"
#include "game/menus/modemprf/pairmenu.h"
#include "game/menus/netscreens.h"
#include "game/menus/objects.h"
#include "game/menus/prefscrn.h"
#include "game/menus/recog.h"
#include "game/menus/takeoff.h"
#include "game/menus/topten.h"
#include "game/netplay/netplay.h"
#include "game/sound/music.h"
#include "game/weapons/weapons.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/mouse.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Turns clicks on the front end's buttons into game state and screen changes. Each button handler
// checks the event type, then sets shared state such as quickstart_mode, game_flow and the war
// zone before it shows a screen or starts a flight. Single missions and campaign run in two steps:
// enter_missions records the flow and shows the game screen, and gameflow_zone_choice later reads
// game_flow to decide where the picked zone leads. menus_create has to run first, because the
// handlers show objects that it builds. Back goes through menu_back, which asks the one shared
// back_hook for leave.
int32_t quickstart_invincible = 0;
int32_t crashes_off = 0;
int32_t quickstart_runs = 0;
back_hook_fn back_hook = nullptr;

namespace {

bool selected(const event* ev) {
    return ev->type == EV_SELECT;
}

// Called by quickstart_fly, gameflow_training and enter_missions, so flags left from linked play
// do not carry over into a flight begun alone.
void leave_linked_play() {
    net_game_active = 0;
    networked = 0;
}

// Gives the same answer that menu_back assumes when no hook is set: going back is allowed.
int32_t always_back() {
    return 1;
}

int32_t shift_f1(int32_t) {
    help_show();
    return 1;
}

// The screens whose showing changes the music's next track.
uint32_t music_screens() {
    // The place in this array fixes the bit in the result, so reordering it changes what the music
    // code receives. With europe_map_button (bit 0) and quit_game_box (bit 2) on display the
    // result is 1 + 4 = 5. Objects that are still null count as not shown.
    ui_object* const screens[] = {europe_map_button,   log_error_box,   quit_game_box,
                                  visual_prefs_screen, aircraft_button, tv_scores_screen};
    uint32_t shown = 0;
    for (int i = 0; i < 6; i++)
        if (screens[i] && ui_is_displayed(screens[i])) shown |= 1u << i;
    return shown;
}

}  // namespace

// There is a single hook for the whole front end: a new one replaces the last, and null lets Back
// through unasked.
void gameflow_set_back_hook(back_hook_fn hook) {
    back_hook = hook;
}

void quickstart_runs_set(int32_t count) {
    quickstart_runs = count;
}
int32_t quickstart_runs_get() {
    return quickstart_runs;
}
void quickstart_runs_bump() {
    // Stops at the largest value, because overflowing a signed integer is undefined behaviour.
    if (quickstart_runs < INT32_MAX) quickstart_runs++;
    prefs_set_int("Quick Start Game Runs", quickstart_runs);
}

namespace {
// The quick-start mission of the current war zone, flown on the flight thread.
void quickstart_launch() {
    // Uses the war zone already in force, so war_zone_set must come before this call. The mission
    // is also set up before the thread that flies it is started.
    mission_start_quick(quickstart_kind);
    quickstart_runs_bump();
    takeoff_start_thread();
    // The flight locks thread switching as soon as it runs; meanwhile this thread stays out.
    thread_sleep(200);
}
}  // namespace

void quickstart_fly(int zone) {
    // Mode 3 is the invincible quick start and 1 the ordinary one; training and the mission flows
    // set 0 instead.
    quickstart_mode = quickstart_invincible ? 3 : 1;
    leave_linked_play();
    gameflow_set(FLOW_QUICK_START);
    war_zone_set(zone);
    quickstart_launch();
}

void menus_create() {
    static const uint8_t colours[7 * 3] = {0xe1, 0xe1, 0xe1, 0x50, 0x50, 0x5a, 0x50,
                                           0x50, 0x5a, 0x7d, 0x7d, 0x7d, 0xb7, 0xb7,
                                           0xb7, 0xff, 0xff, 0xff, 0x46, 0x46, 0x50};
    ui_set_palette(colours);
    menus_create_all();
    debrief_init();
    mission_list_build();
    mission_list_sort();
    log_init();
    key_add_handler(0x403b, shift_f1);
    prefscrn_device_texts();
    mouse_set_pointer(mouse_images[MOUSE_ARROW]);
    ui_set_default_font(&front_menu_font);
    // The function is handed over, not its result, so the mask is worked out afresh at each call.
    music_screens_shown = music_screens;
}

// Nothing is returned after sys_exit, so this relies on sys_exit not coming back.
int32_t game_quit_key(int32_t code) {
    music_close();
    exit_run_handlers();
    sys_exit(code);
}

void gameflow_quick_button(ui_object*, event* ev) {
    if (selected(ev)) ui_screen_show(quickstart_screen);
}

void gameflow_combat_button(ui_object*, event* ev) {
    if (selected(ev)) ui_screen_show(combat_screen);
}

void gameflow_quickstart_zone(ui_object* o, event* ev) {
    if (selected(ev)) quickstart_fly(ui_get_user_value(o));
}

void gameflow_zone_choice(ui_object* o, event* ev) {
    if (!selected(ev)) return;
    int zone = ui_get_user_value(o);
    // The link sees the choice before anything changes here, as event 13, 14 or 15 for zones 1 to
    // 3. A nonzero answer ends the handling.
    if (links_relay_event(12 + zone, ev)) return;
    static const char* const backgrounds[3] = {"menuscrn\\m_is_off.lbm", "menuscrn\\m_ko_off.lbm",
                                               "menuscrn\\m_cy_off.lbm"};
    static const char* const situations[3] = {"menuscrn\\c_isr_of.lbm", "menuscrn\\c_kor_of.lbm",
                                              "menuscrn\\c_cyp_of.lbm"};
    static const char* const prefixes[3] = {"mi_", "mk_", "mc_"};
    // The three tables are indexed by zone - 1, so anything outside 1 to 3 must stop here. Zone 4,
    // the training zone, is set by gameflow_training and not from the map.
    if (zone < 1 || zone > 3) return;
    menus_restyle(missions_select_screen, backgrounds[zone - 1], prefixes[zone - 1]);
    menus_restyle(situation_screen, situations[zone - 1], prefixes[zone - 1]);
    missions_info_panel_show(0);
    // Training shares missions_select_screen and makes these two switches pickable, so they are
    // turned off again for the other flows.
    ui_set_pickable(training_crashes_button, 0);
    ui_set_pickable(training_weapons_button, 0);
    // Comes before the switch because the quick-start launch takes its mission from the current
    // zone.
    war_zone_set(zone);
    switch (game_flow) {
        case FLOW_QUICK_START:
            quickstart_launch();
            break;
        case FLOW_SINGLE:
            mission_filter_set_zone(zone);
            mission_filter_flow_s();
            ui_screen_show(missions_select_screen);
            break;
        case FLOW_CAMPAIGN:
            campaign_enter_situation();
            break;
        // FLOW_NONE and FLOW_TRAINING also end here, since neither has a map step.
        default:
            fatal_error("Unknown GameFlow on Map Selection (%d)", "menus\\gameflow", __LINE__,
                        game_flow);
    }
}

void gameflow_training(ui_object*, event* ev) {
    if (!selected(ev)) return;
    leave_linked_play();
    quickstart_mode = 0;
    menus_restyle(missions_select_screen, "menuscrn\\training.lbm", "tr_");
    missions_info_panel_show(0);
    ui_set_pickable(training_crashes_button, 1);
    ui_set_pickable(training_weapons_button, 1);
    war_zone_set(4);
    gameflow_set(FLOW_TRAINING);
    mapkey_set_sides(0);
    mission_filter_set_zone(4);
    mission_filter_flow_t();
    ui_screen_show(missions_select_screen);
}

namespace {
// Single missions and campaign differ here only in the flow recorded; gameflow_zone_choice
// branches on it once a zone is picked.
void enter_missions(event* ev, int32_t flow) {
    if (!selected(ev)) return;
    leave_linked_play();
    quickstart_mode = 0;
    gameflow_set(flow);
    mapkey_set_sides(1);
    ui_screen_show(game_screen);
}
}  // namespace

void gameflow_single_missions(ui_object*, event* ev) {
    enter_missions(ev, FLOW_SINGLE);
}

void gameflow_campaign(ui_object*, event* ev) {
    enter_missions(ev, FLOW_CAMPAIGN);
}

void gameflow_network(ui_object*, event* ev) {
    if (selected(ev)) netmenu_activate();
}

void gameflow_two_player(ui_object*, event* ev) {
    if (selected(ev)) pairmenu_activate();
}

void gameflow_situation_load_mission(ui_object*, event* ev) {
    if (!selected(ev)) return;
    if (!campaign_start_offered()) {
        brief_resume_menu_music();
        campaign_enter_situation();
    }
}

void gameflow_main_display(ui_object*, event* ev) {
    if (ev->type != EV_DISPLAY) return;
    // ev->a is nonzero when the screen appears and zero when it goes, so the hook is taken away
    // again on leaving.
    gameflow_set_back_hook(ev->a ? always_back : nullptr);
}

void gameflow_combat_display(ui_object*, event* ev) {
    // Coming back to this screen forgets the earlier flow, so a later zone choice cannot act on an
    // old one.
    if (ev->type == EV_DISPLAY && ev->a) gameflow_set(FLOW_NONE);
}

void gameflow_quickstart_kind(ui_object*, event* ev) {
    if (ev->type != EV_MOUSE_CLICK) return;
    // Reads the state of air_combat_button and not of the object clicked, so the result is the
    // same whichever object sent the click: 1 when it is on, otherwise 2.
    quickstart_kind = ui_get_on(air_combat_button) ? 1 : 2;
    topten_clear_highlight();
    topten_redraw();
}

void gameflow_invincible(ui_object* o, event* ev) {
    if (selected(ev)) quickstart_invincible = ui_get_on(o);
}

void gameflow_training_toggle(ui_object* o, event* ev) {
    if (!selected(ev)) return;
    // Each switch writes two variables at once to keep them equal. An object other than the
    // crashes button is taken to be the weapons one.
    if (o == training_crashes_button)
        crashes_off = training_no_crashes = ui_get_on(o);
    else
        unlimited_weapons = training_free_weapons = ui_get_on(o);
}

void gameflow_quit_game(ui_object*, event* ev) {
    // The extro movie is skipped like the intro's; the exit itself is the quit key's.
    if (selected(ev)) game_quit_key(0);
}

void menu_back(ui_object*, event* ev) {
    // The hook is asked only on a real selection, which matters because it may act: the log
    // screen's hook can leave the screen itself and then return zero.
    if (selected(ev) && (!back_hook || back_hook())) ui_screen_back();
    brief_resume_menu_music();
}

void gameflow_small_main(ui_object*, event* ev) {
    if (selected(ev)) ui_screen_show(main_screen);
}

void gameflow_small_recog(ui_object*, event* ev) {
    if (selected(ev)) ui_screen_show(recog_screen);
}

void gameflow_small_prefs(ui_object*, event* ev) {
    if (!selected(ev)) return;
    // Also done once in menus_create; repeated here so the texts are up to date each time the
    // screen opens.
    prefscrn_device_texts();
    ui_screen_show(prefs_screen);
}

void gameflow_small_log(ui_object*, event* ev) {
    if (!selected(ev)) return;
    ui_screen_show(log_screen);
    brief_resume_menu_music();
}

void gameflow_small_quit(ui_object*, event* ev) {
    if (!selected(ev)) return;
    ui_screen_show(exit_screen);
    brief_resume_menu_music();
}

void gameflow_small_help(ui_object*, event* ev) {
    if (!selected(ev)) return;
    help_show();
    brief_resume_menu_music();
}

// Nothing of its own: the Main screen's fifth place shows the help on the screens.
void gameflow_small_anims(ui_object*, event* ev) {
    if (!selected(ev)) return;
    help_show();
}

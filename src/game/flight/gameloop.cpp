// One flight's loop: the flight clock, the simulation steps, the in-flight keys and the end of
// the flight.
#include "game/flight/gameloop.h"

#include <cmath>
#include <cstdio>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/views.h"
#include "game/flight/control.h"
#include "game/flight/daytime.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/mission/dbrecord.h"
#include "game/mission/mission.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/poly.h"
#include "library/graphics/screen.h"
#include "library/network/secure.h"
#include "library/sound/sound_device.h"
#include "library/system/event.h"
#include "library/system/joystick.h"
#include "library/system/key.h"
#include "library/system/timer.h"

// The delay line of link_hand_over: [0] holds the newest ticks, [1] the next to reach
// link_frame_ticks. gameloop_begin clears both, so a flight starts with empty frames in the line.
int32_t link_ticks_delay[2] = {};

namespace {

constexpr int32_t KEY_ESC = 0x01, KEY_TAB = 0x0F, KEY_P = 0x19, KEY_Y = 0x15, KEY_N = 0x31,
                  KEY_F = 0x21, KEY_M = 0x32, KEY_X = 0x2D, KEY_Q = 0x10, KEY_SPACE = 0x39,
                  KEY_F12 = 0x58, KEY_BACKSPACE = 0x0E, KEY_F1 = 0x3B, KEY_1 = 0x02;
constexpr int32_t ALT = KEY_ALT, CTRL = KEY_CTRL, SHIFT = KEY_SHIFT;
constexpr int32_t ALT_X = ALT | KEY_X;
constexpr int32_t CTRL_Q = CTRL | KEY_Q;

// The adaptation's run of slow (positive) or fast (negative) frames.
int32_t adapt_counter = 0;
// The first frames of a flight keep the clock at 0 so that linked machines start together.
int32_t zero_frames_left = 0;
// Set once speech 49 has played; gameloop_begin clears it for the next flight.
bool ground_start_spoken = false;

// Throws away whatever is queued, so that keys typed before or during a pause or prompt do not act
// on the flight afterwards.
void drain_queue() {
    event ev;
    while (event_get(&ev)) {
    }
}

// One wait for the next event while the flight thread holds the processor: a vertical blank,
// then at least one clock unit, so the virtual clock (and the input it brings) moves on too.
void wait_a_moment() {
    video_wait_vblank();
    busy_delay(0);
}

// Only the low eight bits are compared, so modifier bits above them do not matter, unlike in
// is_quit_key, which needs the exact combination.
bool is_press(const event& ev, int32_t scan) {
    return ev.type == EV_KEY && (ev.a & 0xFF) == scan;
}
bool is_quit_key(const event& ev) {
    return ev.type == EV_KEY && (ev.a == ALT_X || ev.a == CTRL_Q);
}

// Frame ticks of player 1 in linked play: straight to the slot, or through two more frames of
// delay over a modem.
void link_hand_over(int32_t local) {
    if (two_player_number != 1) return;
    // With ticks 4, 5, 6 handed over in turn after a start at 0, the slot gets 0, 0, 4: each value
    // arrives two calls after it was measured.
    if (connection_type == 2) {
        link_frame_ticks = link_ticks_delay[1];
        link_ticks_delay[1] = link_ticks_delay[0];
        link_ticks_delay[0] = local;
    } else {
        link_frame_ticks = local;
    }
}

// The upper limit is one second: 200 ticks make delta_time exactly 0x7FFFFFFF, and a larger value
// would no longer fit its int32.
int32_t clamp_ticks(int32_t t) {
    return t < 0 ? 0 : t > 200 ? 200 : t;
}

}  // namespace

void gameloop_weapons_and_war() {
    bool war = game_mode == 0 || game_mode == 2 || game_mode == 3 || game_mode == 6;
    // Nothing moves between the two but through the mobile lists.
    mobobj_index_scope indexed(war || rounds_live >= ROUNDS_INDEXED);
    // The rounds step before the war. The index stays open over both calls and closes at the end
    // of the function. Without a war it is opened only when there are at least ROUNDS_INDEXED
    // rounds.
    weapons_update_frame();
    if (war) war_update();
}

namespace {

void simulation_step(const gameloop_substeps& sub) {
    // The clock moves first, so the rest of the step works with the new global_time. With
    // acceleration 4 this runs four times a frame, and each run adds the whole frame time.
    gameloop_advance_clock();
    if (!chat_line_open && !(warning_flags & WARN_NO_CONTROLS)) control_update();
    gameloop_mode_updates();
    // In lock-step play the world steps before the own jet flies on: every machine's rounds,
    // drones and war then find each player's jet where this frame's exchanged state puts it.
    bool world_first = links_lock_step();
    if (world_first) gameloop_weapons_and_war();

    // The update functions below take no arguments, so the sub-step's length is handed to them
    // through the two globals.
    double whole_step = frame_step;
    int32_t whole_delta = delta_time;
    frame_step = sub.step;
    delta_time = sub.delta;
    for (int32_t i = 0; i < sub.n; i++) {
        // The conditions are tested again for each sub-step, so a change made by one sub-step
        // already counts in the next.
        if (autoland_engaged)
            autoland_update();
        else if (!flight_model_hold && !flight_model.autopilot_hold)
            models_update();
    }
    // The whole step must be back before the weapons, the war and the effects run. The clock needs
    // it too: left at half a step, the next accelerated step would add only half its ticks.
    frame_step = whole_step;
    delta_time = whole_delta;

    weapons_decoy_check();
    // A landed jet has no weapon selected, and station -1 stands for none. In lock-step play the
    // weapons have already run by now, so the change reaches them in the next step.
    if (flight_model.landed) {
        selected_weapon = 0;
        selected_station = -1;
    }
    if (!world_first) gameloop_weapons_and_war();
    avionics_update();
    userdr_touchdown_effects();
    comms_tick();
    world3d_update_effects(delta_time);
}

void read_joystick() {
    if (!control_keyboard_only()) joy_read();
}

// Fades toward black and back, waiting for P in between; the paused time is not frame time.
void pause_single_player() {
    snd_pause_all();
    drain_queue();
    pal_effect* fx = pal_effect_create(0, 0, 0, 256, 0, 0, 0, 0);
    auto level = [](int i) {
        return static_cast<int32_t>(static_cast<int64_t>(PAL_LEVEL_FULL) * i / 100);
    };
    // One level per vertical blank, from 0 to 50 percent, so the fade runs at the display's pace
    // and not at the processor's.
    for (int i = 0; i <= 50; i++) {
        video_wait_vblank();
        pal_effect_set_level(fx, level(i), 1);
    }
    bool quit = false;
    for (;;) {
        event ev;
        if (!event_get(&ev)) {
            wait_a_moment();
            continue;
        }
        if (is_press(ev, KEY_P)) break;
        // The quit keys still work: the pause ends and the quit prompt follows.
        if (is_quit_key(ev)) {
            quit = true;
            break;
        }
    }
    // Starts at 49 because level 50 is already on the screen.
    for (int i = 49; i >= 0; i--) {
        video_wait_vblank();
        pal_effect_set_level(fx, level(i), 1);
    }
    pal_effect_set_level(fx, 0, 1);
    pal_effect_destroy(fx);
    drain_queue();
    // The result is dropped on purpose: the call restarts the measurement, so the next frame does
    // not count the time spent in the pause.
    frame_time_delta();
    snd_resume_all();
    // Left until the palette and the sound are restored, because the quit prompt pauses and
    // resumes the sound itself. In game mode 0 this only sets quit_request, and the prompt opens
    // at the end of the frame.
    if (quit) gameloop_quit_key(CTRL_Q);
}

void speak_ground_start_once() {
    if (ground_start_spoken || !user_drone) return;
    const waypoint* w = user_drone->current_waypoint;
    if (w && w->height == 0 && global_time > user_drone->start_time) {
        ground_start_spoken = true;
        sound_play_speech(49);
    }
}

void end_countdown_frame() {
    // 0 means that no countdown runs. A value of 3 lets this frame and two more finish, then
    // clears game_running, which ends game_loop. Paused frames do not count.
    if (end_countdown == 0) return;
    end_countdown_running = 1;
    if (--end_countdown == 0) game_running = 0;
}

int32_t swallow_key(int32_t) {
    return 1;
}
int32_t screenshot_key(int32_t) {
    screen_shot();
    return 1;
}
int32_t chat_key(int32_t code) {
    return msg_open_chat(code);
}

}  // namespace

// ---- flight clock ----

void gameloop_derive_clock() {
    // Example: 10 ticks give a frame_step of 0.05 s, a frame_rate of 20 and a delta_time of
    // 107374182.
    frame_step = frame_ticks * 0.005;
    frame_rate = 1.0 / frame_step;  // a 0-tick frame from the link gives infinity
    delta_time = static_cast<int32_t>(frame_step * 2147483647.0);
    // global_time does not contain the current frame yet, so frame_count is raised only after the
    // division; both then cover the same frames.
    average_frame_rate = global_time != 0 ? frame_count * 200.0 / global_time : 0.0;
    frame_count += 1;
}

namespace {
// Both machines of a serial link or of a peer-to-peer network game fly each frame with player
// 1's frame time.
bool shares_frame_time() {
    return networked || (connection_type == 3 && net_game_active && !net_client_server);
}
}  // namespace

void gameloop_frame_time() {
    if (!shares_frame_time()) {
        frame_ticks = frame_time_delta();
    } else {
        int32_t local = frame_time_delta();
        // The partner's value is outside input: a bad one must not run the clock backwards.
        frame_ticks = clamp_ticks(link_frame_ticks);
        link_local_ticks = local;
        link_hand_over(local);
    }
    gameloop_derive_clock();
}

void gameloop_zero_time() {
    frame_ticks = 0;
    if (shares_frame_time()) {
        link_local_ticks = 0;
        link_hand_over(0);
    }
    // Called only to restart the measurement, so that loading time does not appear in the first
    // real frame.
    frame_time_delta();
    frame_step = 0.0;
    // No rate can be derived from a step of 0. The value 5 lies between the limits 3 and 8 of
    // gameloop_adapt_visual_range, so these frames do not push the range either way.
    frame_rate = 5.0;
    delta_time = 0;
    global_time = 0;
    average_frame_rate = 0.0;
    frame_count += 1;
}

void gameloop_advance_clock() {
    // Turns seconds back into ticks. Rounding matters because multiples of 0.005 are not exact in
    // binary, and cutting off could lose a tick each step.
    auto t = static_cast<int32_t>(std::lround(frame_step * 200.0));
    dbrecord_add_time(t);
    global_time += t;
}

gameloop_substeps gameloop_split_step(double step, int32_t delta) {
    gameloop_substeps s{1, step, delta};
    // Keeps each sub-step below about half a second. 100 ticks give 0x3FFFFFFF and stay whole; 200
    // ticks give 0x7FFFFFFF and become two sub-steps of 0.5 s. As delta never exceeds 0x7FFFFFFF,
    // n is 1 or 2.
    while (s.delta >= 0x40000000) {
        s.delta /= 2;
        s.step /= 2;
        s.n *= 2;
    }
    return s;
}

void gameloop_adapt_visual_range() {
    int32_t& v = game_view_params.visual_range;
    int32_t& c = adapt_counter;
    // Starting from a counter of 0, the third slow frame lowers the range by one and the seventh
    // fast one raises it, so it drops quickly and recovers slowly. Frames between 3 and 8 per
    // second bring the counter back toward 0. The range stays at 1 or more and is not raised past
    // visual_range_limit. An infinite rate from a 0-tick link frame counts as fast.
    if (frame_rate < 3.0) {
        if (c < 2)
            c++;
        else if (v > 1) {
            v--;
            c = 0;
        }
    } else if (frame_rate > 8.0) {
        if (c > -6)
            c--;
        else if (v < visual_range_limit) {
            v++;
            c = 0;
        }
    } else if (c > 0) {
        c--;
    } else if (c < 0) {
        c++;
    }
}

void gameloop_mode_updates() {
    auto remote_players = [] {
        if (!key_is_down(SCAN_LEFT_SHIFT)) net_dead_reckon_players();
        multidr_update();
    };
    // Modes 0 and 3 move only the movement lists, modes 1, 4 and 5 only the remote players, and
    // modes 2 and 6 both, remote players first. A new mode needs a case here, or its first step
    // ends in the fatal error.
    switch (game_mode) {
        case 0:
        case 3:
            movement_update_all();
            break;
        case 1:
        case 4:
            remote_players();
            break;
        case 2:
        case 6:
            remote_players();
            movement_update_all();
            break;
        case 5:
            ctf_count_destroyed_targets();
            remote_players();
            break;
        default:
            fatal_error("unknown game_mode", "gameloop", 385);
    }
}

// ---- keys ----

bool gameloop_keys_restricted() {
    if (!(failure_flags[0] & FAIL_ELECTRIC)) return false;
    // Restricted for the first 2000 ticks (10 s) after the failure, free until 120000 ticks (10
    // minutes), then restricted for as long as the failure flag stays set.
    int32_t since = global_time - electric_fail_time[0];
    return since < 2000 || since >= 120000;
}

void gameloop_drain_keys() {
    // Taken once, so all events of this call and the key repeat are judged alike. A blocked key is
    // dropped, not kept for later.
    bool restricted = gameloop_keys_restricted();
    event ev;
    while (event_get(&ev)) {
        if (ev.type != EV_KEY) continue;
        if (restricted && key_is_blockable(ev.a)) continue;
        key_handle_event(&ev);
    }
    key_poll_repeat(restricted ? 1 : 0);
}

int32_t gameloop_quit_key(int32_t code) {
    // These modes end the flight at once, after passing the key to pair_note_key. The others only
    // set quit_request, which gameloop_frame answers with the prompt once the frame is shown.
    if (game_mode == 1 || game_mode == 2 || game_mode == 3 || game_mode == 6) {
        pair_note_key(code);
        gameloop_end_flight(END_QUIT);
    } else {
        quit_request = 1;
    }
    return 1;
}

int32_t gameloop_accel_key(int32_t code) {
    if (game_mode != 0) return 1;
    // Only the request changes here; gameloop_simulate copies it at the start of its work, so the
    // number of steps cannot change within a frame. Tab goes 1, 2, 4, 8, 16 and back to 1.
    int32_t& r = acceleration_request;
    if (code == KEY_ESC)
        r = 1;
    else if (code == (CTRL | KEY_TAB))
        r = r / 2 < 1 ? 1 : r / 2;
    else if (code == (SHIFT | KEY_TAB))
        r = 16;
    else if (code == KEY_TAB)
        r = r < 16 ? (r * 2 > 16 ? 16 : r * 2) : 1;
    return 1;
}

int32_t gameloop_detail_key(int32_t code) {
    view3d_params& p = game_view_params;
    int32_t digit = code - (ALT | KEY_1);  // Alt+1 .. Alt+0 give 0..9
    // Alt+3 gives digit 2 and range 3. The limit moves along with the range, or the automatic
    // adaptation would climb back above a lower choice or be unable to return to a higher one.
    if (digit >= 0 && digit <= 5) {
        p.visual_range = visual_range_limit = digit + 1;
    } else if (digit == 6) {
        p.visual_range = visual_range_limit = 11;
    } else if (digit == 7) {
        p.flags ^= VIEW_CLOUDS;
    } else if (digit == 8 || digit == 9) {
        // Each key flips one bit of a two-bit value: from 3, Alt+9 leads to 1 and Alt+0 to 2.
        // Values outside 0..3 are left alone.
        if (p.object_textures >= 0 && p.object_textures <= 3)
            p.object_textures ^= digit == 8 ? 2 : 1;
    } else if (code == (ALT | KEY_F1)) {
        p.terrain_detail = 0;
    } else if (code == (ALT | (KEY_F1 + 1))) {
        p.terrain_detail = 1;
    } else if (code == (ALT | (KEY_F1 + 2))) {
        // The first press selects 2 from any other level, and further presses alternate between 3
        // and 2.
        p.terrain_detail = p.terrain_detail == 2 ? 3 : 2;
    } else if (code == (ALT | (KEY_F1 + 3))) {
        p.flags ^= VIEW_SHADOWS;
    }
    return 1;
}

int32_t pause_key(int32_t) {
    // In toggle mode the key only flips the flag and gameloop_frame runs its reduced frame.
    // Otherwise mode 0 waits inside pause_single_player until P or a quit key, and other modes
    // ignore the key.
    if (pause_toggle_mode)
        paused ^= 1;
    else if (game_mode == 0)
        pause_single_player();
    return 1;
}

void gameloop_bind_keys() {
    key_add_handler(ALT_X, gameloop_quit_key);
    key_add_handler(CTRL_Q, gameloop_quit_key);
    for (int32_t code : {KEY_ESC, KEY_TAB, SHIFT | KEY_TAB, CTRL | KEY_TAB})
        key_add_handler(code, gameloop_accel_key);
}

void gameloop_bind_detail_keys() {
    // Relies on consecutive scan codes: 1 to 0 are 0x02 to 0x0B, and F1 to F4 follow KEY_F1.
    for (int32_t i = 0; i < 10; i++) key_add_handler(ALT | (KEY_1 + i), gameloop_detail_key);
    for (int32_t i = 0; i < 4; i++) key_add_handler(ALT | (KEY_F1 + i), gameloop_detail_key);
    key_add_handler(ALT | KEY_BACKSPACE, screenshot_key);
    key_add_handler(ALT | KEY_ESC, swallow_key);
    key_add_handler(KEY_F12, drone_view_next);
    key_add_handler(SHIFT | KEY_F12, drone_view_prev);
}

void pause_bind_key() {
    key_add_handler(KEY_P, pause_key);
}

void gameloop_bind_chat_key() {
    key_add_handler(SHIFT | KEY_M, chat_key);
}

void gameloop_register_watches() {
    show_statistics = 0;
    monitor_add("frame_rate", 2, &frame_rate);
    monitor_add("delta_time", 0, &delta_time);
    monitor_add("polygons_per_frame", 0, &poly_count);
    for (const char* name :
         {"Drone : task", "Drone : x", "Drone : y", "Drone : z", "Drone : distance to pt"})
        monitor_add(name, 0, nullptr);
}

void gameloop_draw_statistics() {
    if (show_statistics) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "FRAMES=%6.3g : AVERAGE=%6.3g : POLYGONS=%d : OBJECTS=%d : BEHIND=%d",
                      frame_rate, average_frame_rate, poly_count, objbuf_counts.used,
                      objbuf_counts.near_count);
        font_select(&font_5x9);
        text_cursor.x = 0;
        text_cursor.y = 0;
        text_cursor.colour = 1;
        font_draw_string(line);
    }
    // Alt+F shows the line and Ctrl+F hides it; with both held, hiding wins. The test follows the
    // drawing, so a change appears in the next frame.
    if (special_mode_level >= 5 && key_is_down(KEY_F)) {
        if (key_is_down(SCAN_ALT)) show_statistics = 1;
        if (key_is_down(SCAN_CTRL)) show_statistics = 0;
    }
}

// ---- the loop ----

void gameloop_begin() {
    monitor_add("Global Time", 0, &global_time);
    monitor_add("Acceleration", 0, &acceleration);
    end_countdown = end_countdown_running = 0;
    global_time = frame_count = quit_request = 0;
    people_picked_up = people_set_down = recon_reports_sent = 0;
    // The chatter's due time is the stores' to set at flight start; the loop only clears the flag.
    speech_first_chatter = 0;
    autoland_engaged = paused = link_players = 0;
    acceleration_request = 1;
    msg_area_update = 1;
    // The range at the start of the flight is the ceiling up to which the adaptation may recover.
    visual_range_limit = game_view_params.visual_range;
    adapt_counter = 0;
    link_frame_ticks = link_ticks_delay[0] = link_ticks_delay[1] = 0;
    ground_start_spoken = false;
    if (networked) {
        // Over a modem two frames are sent ahead, matching the two-frame delay of the ticks;
        // gameloop_finish receives the same number at the end.
        if (connection_type == 2) link_players = 2;
        for (int32_t i = 0; i < link_players; i++) pair_send_frame();
    }
    // Three frames with the clock at 0, or five over a modem.
    zero_frames_left = link_players + 3;
    sound_view_loop_engine();
    sound_afterburner_on();
    sound_afterburner_level(1);
    speech_stack_clear();
}

void gameloop_simulate() {
    acceleration = acceleration_request;
    gameloop_adapt_visual_range();
    // Computed once, because all accelerated steps of a frame have the same length.
    gameloop_substeps sub = gameloop_split_step(frame_step, delta_time);
    read_joystick();
    // Sending comes before waiting: if both machines waited first, neither would get the other's
    // frame. There is one exchange per frame, shared by all its accelerated steps.
    links_send_frame();
    links_wait_frame();
    for (int32_t i = 0; i < acceleration; i++) simulation_step(sub);
}

void gameloop_frame() {
    // A frame faster than the clock would count a whole unit of flight time for less real time.
    frame_time_pace();
    key_numpad_release_tick();
    // The flight clock stands still here, as neither the frame time nor the simulation is called.
    // delta_time keeps its last value, and the effects run on with it. The keys are still handled,
    // so P can end the pause.
    if (paused) {
        control_update();
        gameloop_drain_keys();
        read_joystick();
        world3d_update_effects(delta_time);
        views_update_camera();
        avionics_draw_instruments();
        cockpit_draw_frame();
        screen_show();
    } else {
        userdr_set_user_drone(user_drone);
        if (zero_frames_left > 0) {
            gameloop_zero_time();
            if (--zero_frames_left == 0 && networked) secure_timeout_short();
        } else {
            gameloop_frame_time();
        }
        daytime_update();
        // An open chat line gets the keys instead of the flight handlers.
        if (chat_line_open)
            msg_handle_keys();
        else if (!(warning_flags & WARN_NO_CONTROLS))
            gameloop_drain_keys();
        if (!key_is_down(KEY_SPACE)) weapons_clear_select_latch();
        gameloop_simulate();

        // The camera follows the simulation, so the picture shows the positions of this frame's
        // last step.
        view_pan_update();
        views_update_camera();
        avionics_draw_instruments();
        cockpit_draw_frame();
        gameloop_draw_statistics();
        msg_draw_area();
        screen_show();
        // Comes after screen_show, because the prompt draws over the finished picture and shows it
        // again.
        if (quit_request) gameloop_quit_prompt();
        speak_ground_start_once();
        end_countdown_frame();
    }
    speech_stack_pop();
}

void gameloop_finish() {
    if (net_client_server) {
        if (net_own_index == net_server_index)
            net_send_server_handover();
        else
            net_send_client_left();
    } else {
        links_player_left();
    }
    flight_model_hold = 0;
    if (networked) {
        // Takes in the frames that gameloop_begin sent ahead, before the link goes back to the
        // menu.
        for (int32_t i = 0; i < link_players; i++) pair_receive_frame();
        if (game_mode == 1) {
            // The partner's index is the own one with its lowest bit flipped, so 2 plays against
            // 3. The mask keeps both within 0..15, and any other result scores for neither.
            if (two_player_result == 1) net_scores[net_own_index & 15] += 1;
            if (two_player_result == -1) net_scores[(net_own_index ^ 1) & 15] += 1;
        }
        secure_timeout_long();
        modemprf_resume_menu_link();
    }
    sound_stop_all();
}

void game_loop() {
    gameloop_begin();
    while (game_running) gameloop_frame();
    gameloop_finish();
}

// ---- end of flight ----

void gameloop_quit_prompt() {
    // A flight that already has an end reason needs no question.
    if (end_reason != 0) return;
    screen_reset_clip();
    const cockpit_picture& pic = quit_prompt_picture;
    if (pic.pixels) gfx_put_block({116, 196, pic.width, pic.height}, pic.pixels, 0);
    screen_show();
    snd_pause_all();
    drain_queue();
    for (;;) {
        event ev;
        if (!event_get(&ev)) {
            // The frame loop stands still while the prompt waits, so the link is served from here
            // on every idle pass.
            links_hold_frame();
            wait_a_moment();
            continue;
        }
        if (is_press(ev, KEY_Y)) {
            gameloop_end_flight(END_QUIT);
            break;
        }
        if (is_press(ev, KEY_N)) {
            // Without this the prompt would open again at the end of the next frame.
            quit_request = 0;
            break;
        }
    }
    drain_queue();
    frame_time_delta();
    snd_resume_all();
}

bool game_abort_keys_down() {
    // Looks at the keys held right now instead of the event queue, so it also works while nothing
    // drains the queue.
    bool ctrl = key_is_down(SCAN_CTRL), alt = key_is_down(SCAN_ALT);
    return (ctrl && (key_is_down(KEY_ESC) || key_is_down(KEY_Q))) || (alt && key_is_down(KEY_X));
}

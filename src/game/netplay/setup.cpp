// The start of network play on this machine and the kind of game a flight is: the receive
// thread of the lobby, the own name and index, and the flight's game variables from the
// connection and the chosen settings.
#include <cstring>

#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/mission/logbook.h"
#include "game/mission/missfile.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/netplay/pair.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/network/net.h"
#include "library/system/thread.h"

int32_t training_no_crashes = 0;
int32_t training_free_weapons = 0;
int32_t link_setup[5] = {1, 0, 0, 0, 1};
int32_t link_connection_choice = 1;
int32_t link_partner_number = 0;

namespace {

constexpr int32_t NOON = 8640000;           // 12:00 in ticks since midnight
constexpr int32_t HALF_PAST_EIGHT = 14760000;  // 20:30
bool receive_thread_started = false;
bool leave_handler_added = false;

void forces_from_prefs() {
    int32_t forces = forces_type;
    if (prefs_get_int("Forces Type", &forces)) forces_set_type(forces);
}

// The hidden developer levels: developer keys, unlimited weapons and invulnerability.
void cheats_by_level() {
    int32_t keys = 0, weapons = 0, invulnerable = 0;
    switch (special_mode_level) {
    case 1: keys = 1; break;
    case 2: weapons = 1; break;
    case 3: weapons = invulnerable = 1; break;
    case 4: weapons = keys = 1; break;
    case 5: weapons = keys = invulnerable = 1; break;
    case 8:
        keys = 1;
        pause_toggle_mode = 1;
        flight_model.autopilot_hold = 0;
        break;
    default: break;
    }
    special_mode_keys = keys;
    unlimited_weapons = weapons;
    player_invulnerable = invulnerable;
}

void play_alone() {
    game_mode = 0;
    connection_type = 0;
    crew_role = 2;
    two_player_number = 1;
    forces_from_prefs();
    collisions_off = 0;
    cheats_by_level();
    if (game_flow == FLOW_QUICK_START) {
        // A quick start is for shooting: the stores and the fuel last, and Invincible takes no
        // damage either.
        if (quickstart_mode == 1 || quickstart_mode == 3) unlimited_weapons = unlimited_fuel = 1;
        if (quickstart_mode == 3) player_invulnerable = 1;
    } else if (game_flow == FLOW_TRAINING) {
        collisions_off = training_no_crashes;
        unlimited_weapons = training_free_weapons;
    }
}

int32_t player_number_from_flag() {
    return link_setup[1] ? 2 : 1;
}

void linked_play() {
    game_mode = link_setup[0];
    unlimited_weapons = player_invulnerable = special_mode_keys = 0;
    // The canned calls are for the games that fly together.
    pair_message_set = PAIR_SET_NONE;
    if (networked) {
        net_client_server = 0;
        connection_type = link_connection_choice;
    } else {
        connection_type = 3;
        net_client_server = 1;
    }
    switch (game_mode) {
    case 1:
        forces_set_type(9);
        wind_speed = wind_direction = 0;
        crew_role = 2;
        weather_condition = link_setup[2];
        two_player_number = player_number_from_flag();
        mission_start_time = link_setup[3] ? HALF_PAST_EIGHT : NOON;
        collisions_off = link_setup[4] ? 0 : 1;
        break;
    case 2:
    case 6:
        net_client_server = 0;
        crew_role = 2;
        forces_set_type(9);
        two_player_number = player_number_from_flag();
        collisions_off = unlimited_fuel = unlimited_weapons = 0;
        if (game_mode == 2) pair_message_set = PAIR_SET_LEADER_WINGMAN;
        break;
    case 3:
        forces_set_type(2);
        net_client_server = 0;
        if (player_number_from_flag() == 1) {
            crew_role = 0;
            two_player_number = 1;
            pair_message_set = PAIR_SET_GUNNER_TO_PILOT;
        } else {
            crew_role = 1;
            two_player_number = 2;
            pair_message_set = PAIR_SET_PILOT_TO_GUNNER;
        }
        collisions_off = unlimited_fuel = unlimited_weapons = 0;
        break;
    case 4:
    case 5:
        forces_set_type(9);
        crew_role = 2;
        two_player_number = 1;
        wind_speed = wind_direction = 0;
        weather_condition = 0;
        mission_start_time = NOON;
        unlimited_fuel = net_options[0];
        unlimited_weapons = net_options[1];
        collisions_off = 1 - net_options[3];
        break;
    default:
        break;
    }
}

}  // namespace

void net_setup_game_type() {
    if (!networked && !net_game_active)
        play_alone();
    else
        linked_play();
}

void net_check_peer_peer(int32_t code) {
    if (net_client_server)
        fatal_error("client server games when should be peer-peer (%d)", __FILE__, __LINE__, code);
}

void net_receive_thread() {
    net_set_receive_handler(net_receive_message);
    thread_set_stride(10000);
    for (;;) {
        thread_wait_for(&net_game_active);
        // During a flight the flight polls for itself (it locks switching, so this thread
        // does not run then anyway).
        if (!game_running) {
            netplay.poll();
            netplay.dispatch();
        }
        // A tick between passes: the lobby answers within 10 ms without keeping a thread busy.
        thread_sleep(2);
    }
}

void net_game_init() {
    if (net_game_active) {
        if (!receive_thread_started) {
            receive_thread_started = true;
            thread_create("Check Network", net_receive_thread);
        }
        char name[64] = {};
        if (prefs_get_string("Network Name", name, sizeof name) && name[0]) {
            net_copy_text(net_own_name, name, NET_NAME_LENGTH);
        } else {
            std::strcpy(net_own_name, "NO NAME");
        }
        net_own_index = -1;
        std::memset(net_state_seen, 0, sizeof net_state_seen);
        std::memset(net_enter_seen, 0, sizeof net_enter_seen);
        net_state_count = net_enter_count = 0;
        for (net_player& p : net_player_table)
            p.flags &= static_cast<uint8_t>(~(NET_FLAG_READY | NET_FLAG_CLIENT_READY));
    }
    net_reset_player_names();
    if (!leave_handler_added) {
        leave_handler_added = true;
        exit_add_handler(net_leave_game);
    }
}

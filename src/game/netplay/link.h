// The senders of the network messages and the one receiver. Every sender does nothing unless a
// network game is active; each message leaves zero-filled but for its fields.
#pragma once
#include <cstdint>

#include "game/netplay/messages.h"
#include "game/netplay/players.h"

// The receiver: one datagram from a node, received at `time` (ticks). A message that fails its
// checks changes nothing and is counted by its reason.
void net_receive_datagram(int32_t node, const uint8_t* data, int32_t length, int32_t time);
// The same, as the network layer's receive handler.
struct net_packet;
void net_receive_message(net_packet* packet);
// What this machine knows, as the checks see it.
net_guard_state net_guard_now();
// Client-server state that the messages set.
struct net_cs_state {
    int32_t started, start_received, all_ready_sent, snapshot_pending;
    int32_t client_deadline;
    int32_t waited_ticks;
    int64_t waited_us;  // the same in real time
    uint64_t synced_us;  // when the last frame's render reached the link (real time)
    uint64_t sent_us;    // the server: when the last frame's snapshots had all gone
};
extern net_cs_state net_cs;
void net_clear_start_flags();
// The server left the flight, by its hand-over or by falling silent for 10 s: its aircraft goes
// and the next player still in the game serves the rest.
void net_server_gone(int32_t old_server, int32_t time);

void net_send_announce();
void net_send_announce_reply(int32_t node);
void net_send_new_name(const char* name);
void net_send_game_options();
void net_send_options_and_ready();
void net_send_menu_choice(int32_t action, const int32_t event[5]);
void net_send_wind();
void net_send_enter_game();
// The own state of this frame (`net_state_frame`); the resend repeats it word for word.
void net_send_own_state();
void net_resend_own_state();
void net_send_weapon_fired(int32_t weapon_type, int32_t param, int32_t target_kind, const int32_t target[3]);
void net_send_kill(int32_t victim);
void net_send_object_destroyed(int32_t n);
void net_send_player_left();
void net_leave_game();
void net_send_restored();
void net_send_crashed();
void net_send_collided(int32_t drone_number, int32_t task_number);
void net_send_chaff();
void net_send_flare();
void net_send_kill_list();
void net_send_gob_list();
void net_send_game_won();
void net_send_launch();
void net_send_game_setup(const int32_t setup[5]);
void net_send_chat(const char* text);
void net_send_client_state();
void net_send_snapshot(int32_t client);
void net_send_all_ready();
void net_send_server_handover();
void net_send_start();
void net_send_client_left();
void server_send_scores();
void net_send_client_ready();

// The wind's direction as the message carries it (whole degrees 0..359) and back.
int32_t net_wind_degrees(int32_t angle);
int32_t net_wind_angle(int32_t degrees);

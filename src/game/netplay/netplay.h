// What the flight uses of linked play: the kind of game flown and the per-frame link calls.
#pragma once
#include <cstdint>

#include "game/core/state.h"
#include "game/netplay/killpass.h"
#include "game/netplay/link.h"
#include "game/netplay/links.h"
#include "game/netplay/msgarea.h"
#include "game/netplay/players.h"

extern int32_t connection_type;  // 0 none, 1 serial cable, 2 modem, 3 network
extern int32_t two_player_number;
extern int32_t two_player_result;  // 1 won, -1 lost
extern int32_t pause_toggle_mode;

// The flight's game variables from the connection and the chosen game (alone: the developer
// level, the quick-start mode and the training toggles).
void net_setup_game_type();
// Network play starts on this machine: its lobby receive thread, own name and index.
void net_game_init();
void net_receive_thread();
void net_check_peer_peer(int32_t code);
// The two training toggles: no crashes, unlimited weapons.
extern int32_t training_no_crashes;
extern int32_t training_free_weapons;
// The settings of a linked game: game type (1..6), player-2 flag, weather (0..3), night flag,
// crashing flag; and the two-player screen's connection (1 cable, 2 modem).
extern int32_t link_setup[5];
extern int32_t link_connection_choice;
// The player number the partner announced (1 or 2; 0 before it said).
extern int32_t link_partner_number;
void pair_start();
void pair_send_frame();
void pair_receive_frame();
int32_t pair_note_key(int32_t code);
void pair_bind_message_keys();
void links_start_game();
void links_send_frame();
// A peer-to-peer network game is lock-step: each frame every machine waits for the others'
// states of that frame before its simulation steps, so that what the steps read of every player
// is the same exchanged state on every machine.
bool links_lock_step();
void links_wait_frame();
void links_sync_frame();
// Called over and over while the flight stands still (the quit prompt): in client-server play
// the link goes on, the server's snapshots out and a client's answers, so that nobody takes
// this machine for gone and the game does not part in two when it flies on.
void links_hold_frame();
void links_player_left();
// The own aircraft's death told to the others, another machine's kill of it, and its restart at
// a route point.
void links_player_died();
void links_user_killed();
void links_restart_user();
void links_reset_restart_point();
// A menu choice passed to the linked machines (event by value, its second word marked -1 once
// relayed); non-zero when a modem link has dropped. The serial half hands its code byte on.
int32_t links_relay_menu_choice(int32_t action, int32_t event[5]);
// The same for a screen's event, which keeps the relayed mark.
struct event;
int32_t links_relay_event(int32_t action, event* ev);
void links_relay_reset();
void net_dead_reckon_players();
void ctf_count_destroyed_targets();
void modemprf_resume_menu_link();

// Kills and destroyed ground objects for the other machine, the player's death announced, and
// the player table whose other entry's drone a killer is compared with.
void links_network_hook(const int32_t* position);

// The network screens after a linked flight.
void netmenu_enable_options(int32_t on);
void netmenu_show_result();
void netmenu_show_two_player();
void modemprf_link_lost();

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

void net_setup_game_type();
void pair_start();
void pair_send_frame();
void pair_receive_frame();
int32_t pair_note_key(int32_t code);
void pair_bind_message_keys();
void links_start_game();
void links_send_frame();
void links_sync_frame();
void links_player_left();
// The local aircraft is lost, restarts.
void links_player_died();
void links_restart_user();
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

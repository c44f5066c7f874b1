// The DeathMatch screen: the lobby of network games for up to 16 players, the start checks of
// every linked game and the screen after a linked flight.
#pragma once
#include <cstdint>

struct ui_object;

// One player row of the list.
struct netmenu_row {
    ui_object *bar, *server, *name, *status, *taken, *red_flag, *blue_flag;
};
extern netmenu_row netmenu_rows[16];
extern ui_object *netmenu_name_button, *netmenu_name_text, *netmenu_take_off_button;
// The option pairs, the "on" button first: unlimited weapons, infinite fuel, collisions,
// deathmatch, blue team; and their partners.
extern ui_object *netmenu_weapons_unlimited, *netmenu_weapons_limited;
extern ui_object *netmenu_fuel_infinite, *netmenu_fuel_limited;
extern ui_object *netmenu_collisions_on, *netmenu_collisions_off;
extern ui_object *netmenu_deathmatch, *netmenu_capture_flag;
extern ui_object *netmenu_team_blue, *netmenu_team_red;

void netmenu_load_options();
void netmenu_leave();
void netmenu_apply_options();
void netmenu_draw_players();
void netmenu_take_off();
void netmenu_start_checks();
void netmenu_send_options_if_active();
// One pass of the "Network find players" thread (without its sleep).
void netmenu_find_players_pass();
// The name text's keys, as typed characters.
void netmenu_type_name(int32_t ch);

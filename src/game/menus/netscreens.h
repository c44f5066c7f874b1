// What the front end uses of the network and two-player screens.
#pragma once
#include <cstdint>

struct ui_object;
extern ui_object* deathmatch_screen;
extern ui_object* two_player_screen;

void netmenu_create();
void netmenu_activate();
// 1 on the second player's machine of a two-player link, whose menus follow the first's.
int32_t links_player_two();

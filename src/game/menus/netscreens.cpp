// Stand-ins until linked play is built: the DeathMatch and two-player screens with their bottom
// bars, and a relay with no partner.
#include "game/menus/netscreens.h"

#include "game/menus/objects.h"

ui_object* deathmatch_screen = nullptr;
ui_object* two_player_screen = nullptr;

void netmenu_create() {
    deathmatch_screen = menus_screen("DeathMatch Screen", "menuscrn\\net_off.lbm");
    menus_bottom_bar(deathmatch_screen, "cb_");
}

void netmenu_activate() {
    ui_screen_show(deathmatch_screen);
}

void modemprf_create() {
    two_player_screen = menus_screen("Two Player Screen", "menuscrn\\2ply_off.lbm");
    menus_bottom_bar(two_player_screen, "2p_");
}

void modemprf_show() {
    ui_screen_show(two_player_screen);
}

int32_t links_relay_menu_choice(int32_t) {
    return 0;
}

int32_t links_player_two() {
    return 0;
}

// Stand-in until the two-player games are built: the two-player screen with its bottom bar.
#include "game/menus/netscreens.h"

#include "game/menus/objects.h"

ui_object* two_player_screen = nullptr;

void modemprf_create() {
    two_player_screen = menus_screen("Two Player Screen", "menuscrn\\2ply_off.lbm");
    menus_bottom_bar(two_player_screen, "2p_");
}

void modemprf_show() {
    ui_screen_show(two_player_screen);
}

int32_t links_player_two() {
    return 0;
}

// Stand-in until the cooperative mission screens follow the first player: no machine is the
// second player's.
#include "game/menus/netscreens.h"

int32_t links_player_two() {
    return 0;
}

// The link's state of the kind of game flown, and the calls still waiting for their modules.
#include "game/netplay/netplay.h"

int32_t connection_type = 0;
int32_t two_player_number = 1;
int32_t two_player_result = 0;
int32_t pause_toggle_mode = 0;

int32_t pair_note_key(int32_t) {
    return 0;
}

void links_network_hook(const int32_t*) {}


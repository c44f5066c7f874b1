// Menu choices passed to the linked machines before a game: over the network as a message to
// all, over a cable or modem as the code byte of the two-player link.
#include "game/core/state.h"
#include "game/netplay/modem.h"
#include "game/netplay/netplay.h"
#include "library/system/event.h"

namespace {
int32_t last_action = 0;
int32_t last_line = -1;  // action 17's value last sent
}  // namespace

void links_relay_reset() {
    last_action = 0;
    last_line = -1;
}

int32_t links_relay_menu_choice(int32_t action, int32_t event[5]) {
    if (connection_type == 0 || game_mode == 0 || !event) return 0;
    // Over a cable or modem the settings travel in the menu exchange instead.
    if (modem_networked() && action >= 1 && action <= 11) return 0;
    if (action == last_action && action != 1 && action != 12 && action != 17) return 0;
    if (action == 17 && event[2] == last_line) return 0;
    // A relayed event coming back is never sent on again.
    if (event[1] == -1) return 0;
    event[1] = -1;
    last_action = action;
    if (action == 17) last_line = event[2];
    if (!modem_networked()) {
        net_send_menu_choice(action, event);
        return 0;
    }
    // A link reset while the choice is on its way clears the connection type.
    bool over_modem = connection_type == 2;
    if (two_player_number == 1) pair_send_menu_choice(action, event);
    // The mission screens go on only while the modem's line stands; a loss the link met while
    // the choice was on its way has been reported already.
    if (over_modem && action >= 13 && action <= 19) {
        if (!modem_networked() || !modem_check_line()) {
            modem_screen.leave_mission_screens();
            return 1;
        }
    }
    return 0;
}

int32_t links_relay_event(int32_t action, event* ev) {
    if (!ev) return 0;
    int32_t words[5] = {ev->type, ev->a, ev->b, ev->c, ev->time};
    int32_t lost = links_relay_menu_choice(action, words);
    ev->a = words[1];
    return lost;
}

// The second player's mission screens follow the first player's: the war zone, the mission line,
// "Load Mission", "Takeoff" and the debriefing's exit, pressed on the first machine, are pressed
// here too, marked as relayed so that they are not sent back. The cable and modem link replays
// them from its sequencer, the network from its menu-choice messages.
#include "game/menus/modemprf/pairfollow.h"

#include <string_view>

#include "game/core/state.h"
#include "game/menus/brief.h"
#include "game/menus/maps/planner.h"
#include "game/menus/missions.h"
#include "game/menus/netscreens.h"
#include "game/menus/objects.h"
#include "game/netplay/modem.h"
#include "game/netplay/netplay.h"
#include "library/system/event.h"
#include "library/ui/ui.h"

namespace {

// A relayed press: a select event whose second word marks it as coming from the partner.
void deliver(ui_object* o, int32_t value = 0) {
    if (!o || !o->handler) return;
    event ev{};
    ev.type = EV_SELECT;
    ev.a = -1;
    ev.c = value;
    o->handler(o, &ev);
}

ui_object* child_named(ui_object* parent, const char* name) {
    if (!parent) return nullptr;
    for (ui_object* o = parent->first_child; o; o = o->next)
        if (std::string_view(o->name) == name) return o;
    return nullptr;
}

void press_map(int32_t code) {
    static const char* const names[3] = {"Europe Map", "Korea Map", "Cyprus Map"};
    int32_t zone = code - 12;
    if (zone < 1 || zone > 3) return;
    deliver(child_named(game_screen, names[zone - 1]));
}

void press_load_mission() {
    deliver(mission_load_button);
}

void select_mission_line(int32_t line) {
    deliver(mission_list_column, line);
}

void press_takeoff() {
    deliver(brief_takeoff_button);
}

void press_debrief_exit() {
    deliver(map_debrief_exit_button);
}

}  // namespace

int32_t links_player_two() {
    if (!networked && !net_game_active) return 0;
    if (game_mode != 2 && game_mode != 3 && game_mode != 6) return 0;
    return two_player_number == 2;
}

void pairmenu_leave_mission_screens() {
    if (map_screen && ui_is_displayed(map_screen)) ui_screen_back();
    if (missions_select_screen && ui_is_displayed(missions_select_screen)) ui_screen_back_no_fade();
    if (game_screen && ui_is_displayed(game_screen)) ui_screen_back_no_fade();
}

void pairmenu_follow_choice(int32_t action, const int32_t event[5]) {
    switch (action) {
        case 13:
        case 14:
        case 15:
            press_map(action);
            return;
        case 16:
            press_load_mission();
            return;
        case 17:
            select_mission_line(event ? event[2] : -1);
            return;
        case 18:
            press_takeoff();
            return;
        case 19:
            net_game_active = 0;
            net_other_count = 0;
            return;
        default:
            return;
    }
}

void pairmenu_follow_install() {
    modem_screen.press_map = press_map;
    modem_screen.press_load_mission = press_load_mission;
    modem_screen.select_mission_line = select_mission_line;
    modem_screen.press_takeoff = press_takeoff;
    modem_screen.press_debrief_exit = press_debrief_exit;
    modem_screen.leave_mission_screens = pairmenu_leave_mission_screens;
}

// The DeathMatch screen: who is on the channel, the own name and team, the options the server
// sets for all, and the Take-off that starts everyone's flight.
#include "game/menus/network/netmenu.h"

#include <cstdio>
#include <cstring>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/menus/debrief.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "game/menus/gameflow.h"
#include "game/menus/missions.h"
#include "game/menus/netscreens.h"
#include "game/menus/objects.h"
#include "game/menus/takeoff.h"
#include "game/mission/dbrecord.h"
#include "game/mission/missfile.h"
#include "game/netplay/modem.h"
#include "game/netplay/netplay.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/network/net.h"
#include "library/network/netlog.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Two global tables, the nodes heard on the channel and the players, feed the lobby:
// netmenu_draw_players packs the nodes in use into rows, while a background thread announces this
// machine about once a second and drops the silent ones. The option buttons write words of
// net_options, which are saved, copied to the flight variables and sent. Take-off on the server
// sends the launch and then runs netmenu_start_checks, which the other machines reach through the
// netplay hooks. netmenu_create makes the widgets, hooks and thread, so it comes before
// netmenu_activate. netmenu_show_result puts the tables back in order after a flight.
ui_object* deathmatch_screen = nullptr;
// Indexed by screen row, not by player number. netmenu_draw_players stores the row it gave a
// player in that player's row field, and won_flag follows it back to the widgets.
netmenu_row netmenu_rows[16] = {};
// Null until netmenu_create has run. netmenu_type_name, netmenu_apply_options and
// netmenu_enable_options test for this, so they can be called earlier.
ui_object *netmenu_name_button = nullptr, *netmenu_name_text = nullptr, *netmenu_take_off_button = nullptr;
ui_object *netmenu_weapons_unlimited = nullptr, *netmenu_weapons_limited = nullptr;
ui_object *netmenu_fuel_infinite = nullptr, *netmenu_fuel_limited = nullptr;
ui_object *netmenu_collisions_on = nullptr, *netmenu_collisions_off = nullptr;
ui_object *netmenu_deathmatch = nullptr, *netmenu_capture_flag = nullptr;
ui_object *netmenu_team_blue = nullptr, *netmenu_team_red = nullptr;

namespace {

// Row k starts at y = 78 + 18 * k, so row 15 starts at 348. Its widgets are 16 high and end at
// 364, which leaves two pixels between rows.
constexpr int32_t ROW_TOP = 78, ROW_STEP = 18;
constexpr int32_t LIST_X = 16;
constexpr int32_t OPTIONS_X = 400;
constexpr int32_t EXPIRE_TICKS = 1000;  // 5 s without a word
// Same unit as EXPIRE_TICKS, 200 to the second, so a machine has to miss about five announcements
// in a row before its row goes.
constexpr int32_t ANNOUNCE_SLEEP = 200;  // 1 s between announcements
ui_object* team_area = nullptr;

void log_event(const char* event, const char* fields) {
    netplay.log(event, fields);
}

// Starts hidden and cannot be clicked; the lobby's drawing code shows it when its row needs it.
ui_object* picture(ui_object* parent, const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   const char* file) {
    return ui_object_create(UI_PICTURE, parent, name,
                            {{A_RECT, {x1, y1, x2, y2}},
                             {A_TRANSPARENT, {1}},
                             {A_PICTURE, {file}},
                             {A_USER_VALUE2, {4}},  // the screen's palette serves them
                             {A_PICKABLE, {0}},
                             {A_VISIBLE, {0}}});
}

// Unlike the pictures, a row's texts are created without being hidden, so an unused row is blanked
// by giving it empty text.
ui_object* row_text(const char* name, int32_t x1, int32_t y, int32_t x2) {
    return ui_object_create(UI_TEXT, deathmatch_screen, name,
                            {{A_RECT, {x1, y, x2, y + 16}},
                             {A_FONT, {&front_list_font}},
                             {A_TEXT_COLOURS, {251}},
                             {A_TEXT_OPTION, {1}},
                             {A_PICKABLE, {0}}});
}

// Holds one pair of radio buttons, whose rectangles are relative to this area. on_option reads one
// button of a pair and takes the other to be its opposite.
ui_object* pair_area(const char* name, int32_t y) {
    return ui_object_create(UI_AREA, deathmatch_screen, name,
                            {{A_RECT, {OPTIONS_X, y, OPTIONS_X + 235, y + 27}},
                             {A_PICKABLE, {0}},
                             {A_TRANSPARENT, {1}}});
}

void on_option(ui_object* o, event* ev);

// Left is 0 or 120 and the width 115, so within an area at x = 400 the two buttons cover 400 to
// 515 and 520 to 635.
ui_object* option(ui_object* area, const char* name, int32_t left, const char* file) {
    return ui_object_create(UI_RADIO, area, name,
                            {{A_RECT, {left, 0, left + 115, 27}},
                             {A_TRANSPARENT, {1}},
                             {A_PICTURE, {file}},
                             {A_USER_VALUE2, {4}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {on_option}}});
}

// Writes both buttons, so exactly one is on whatever the pair showed before. The first argument is
// the button that stands for true, which is not always the left one on the screen.
void set_pair(ui_object* on_button, ui_object* off_button, bool on) {
    ui_set_on(on_button, on ? 1 : 0);
    ui_set_on(off_button, on ? 0 : 1);
}

// Null while this machine has no valid index in the player table, so callers must test the result.
net_player* own_player() {
    return net_own_index >= 0 && net_own_index < NET_PLAYERS ? &net_player_table[net_own_index] : nullptr;
}

void show_team_buttons(bool shown) {
    ui_set_visible(netmenu_team_blue, shown);
    ui_set_visible(netmenu_team_red, shown);
}

// The flags mark winners. Redrawing leaves those of occupied rows alone, so they stay up until the
// lobby opens again or the next take-off.
void hide_flags() {
    for (netmenu_row& r : netmenu_rows) {
        ui_set_visible(r.red_flag, 0);
        ui_set_visible(r.blue_flag, 0);
    }
}

// The flight variables that the options words give.
void options_to_flight() {
    unlimited_fuel = net_options[0];
    unlimited_weapons = net_options[1];
    // The option word is 1 for collisions on while the flight variable is 1 for off, hence the
    // inversion: word 1 gives 0, word 0 gives 1. The game type in word 4 is not copied here;
    // netmenu_apply_options turns it into game_mode.
    collisions_off = 1 - net_options[3];
}

// Takes the new value from the state of one fixed button of the pair, not from which button was
// pressed, so either button of a pair can use the same branch. Each option is saved as soon as it
// changes.
void on_option(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    if (o == netmenu_weapons_unlimited || o == netmenu_weapons_limited) {
        net_options[1] = ui_get_on(netmenu_weapons_unlimited) ? 1 : 0;
        prefs_set_int("Network unlimited_weapons", net_options[1]);
    } else if (o == netmenu_fuel_infinite || o == netmenu_fuel_limited) {
        net_options[0] = ui_get_on(netmenu_fuel_infinite) ? 1 : 0;
        prefs_set_int("Network infinite_fuel", net_options[0]);
    } else if (o == netmenu_collisions_on || o == netmenu_collisions_off) {
        net_options[3] = ui_get_on(netmenu_collisions_on) ? 1 : 0;
        prefs_set_int("Network collisions", net_options[3]);
    } else if (o == netmenu_deathmatch || o == netmenu_capture_flag) {
        bool deathmatch = ui_get_on(netmenu_deathmatch) != 0;
        net_options[4] = deathmatch ? 1 : 0;
        prefs_set_int("Network deathmatch", net_options[4]);
        // The game type changes more than a word: the team buttons, the game flow and game_mode
        // follow from it, so the whole set is applied again.
        netmenu_apply_options();
    } else if (o == netmenu_team_blue || o == netmenu_team_red) {
        // The team travels in the next announcement.
        if (net_player* own = own_player()) {
            // There is no flag for red: a player without NET_FLAG_BLUE is red. The redraw below
            // recolours the own bar at once, and the early return skips the options message
            // because the team is not an option word.
            if (ui_get_on(netmenu_team_blue))
                own->flags |= NET_FLAG_BLUE;
            else
                own->flags &= static_cast<uint8_t>(~NET_FLAG_BLUE);
        }
        netmenu_draw_players();
        return;
    }
    options_to_flight();
    if (net_game_active) net_send_game_options();
}

// Pressing the toggle gives the name text the keyboard. Releasing it takes the keyboard away only
// if the name text still has it, and does not send what was typed; only Enter in netmenu_type_name
// does that.
void on_name_button(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    if (ui_get_on(o)) {
        ui_key_focus = netmenu_name_text;
        ui_set_caret_after(netmenu_name_text);
    } else {
        if (ui_key_focus == netmenu_name_text) ui_key_focus = nullptr;
        ui_set_caret(ui_caret.x, ui_caret.y, 0);
    }
}

void on_name_key(ui_object*, event* ev) {
    if (ev->type != EV_KEY || (ev->a & 0x80)) return;
    netmenu_type_name(ev->b);
}

void on_take_off(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) netmenu_take_off();
}

// Leaving the lobby leaves the network game: a machine still in it would be started into the
// next game from whatever screen it is on.
void on_back(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) netmenu_leave();
}

// The tables can change while another screen is up, so the rows are filled again when this one is
// displayed.
void on_screen_display(ui_object*, event* ev) {
    if (ev->type == EV_DISPLAY && ev->a) netmenu_draw_players();
}

// Started once and never ends. net_game_active switches its work on and off, because a pass
// returns at once while that is 0.
void find_players_thread() {
    thread_set_stride(10000);
    for (;;) {
        netmenu_find_players_pass();
        thread_sleep(ANNOUNCE_SLEEP);
    }
}

void message_line(const char* text) {
    modemprf_message_line(text);
}

// netlog_quote supplies the quotation marks, so the format has none around the result. Its
// temporary string lives until snprintf returns, which keeps the c_str pointer valid.
void log_check(const char* result) {
    char fields[160];
    std::snprintf(fields, sizeof fields,
                  "\"connection\":%d,\"game_mode\":%d,\"others\":%d,\"result\":%s", connection_type, game_mode,
                  net_other_count, netlog_quote(result).c_str());
    log_event("start_check", fields);
}

// The flow and the war zone are set before mission_start_flow runs. The log entry is written
// before the take-off thread starts, so it comes ahead of anything that thread logs.
void fly_flow(int32_t flow) {
    gameflow_set(flow);
    war_zone_set(2);
    mission_start_flow();
    log_check("take off");
    takeoff_start_thread();
}

// The row comes from the last netmenu_draw_players: if player 5 was drawn on row 2, row 2's flag
// lights up. A player or row out of range shows nothing.
void won_flag(int32_t player, int32_t blue) {
    if (player < 0 || player >= NET_PLAYERS) return;
    int32_t row = net_player_table[player].row;
    if (row < 0 || row >= NET_PLAYERS) return;
    ui_set_visible(blue ? netmenu_rows[row].blue_flag : netmenu_rows[row].red_flag, 1);
}

void redraw_hook() {
    netmenu_draw_players();
}

// A linked mission is chosen on player 1's machine: player 2 sees neither the war zones nor
// the list (its titles and marks), but a notice, while the choices arrive (the briefing keeps its Takeoff from player
// 2 itself).
void mission_choice_controls(bool chooser) {
    for (ui_object* b : war_zone_buttons) ui_set_visible(b, chooser);
    ui_set_visible(mission_list_column, chooser);
    ui_set_visible(mission_ticks_column, chooser);
    ui_set_visible(mission_remote_message, !chooser);
}

}  // namespace

// Edits a copy of the shown text and writes it back at the end. A character that is neither an
// editing key nor printable, or that comes when the name is full, leaves the text as it was.
void netmenu_type_name(int32_t ch) {
    if (!netmenu_name_text || ch == 0) return;
    char typed[NET_NAME_LENGTH + 1] = {};
    const char* now = ui_get_text(netmenu_name_text);
    std::snprintf(typed, sizeof typed, "%s", now ? now : "");
    size_t len = std::strlen(typed);
    if (ch == 8) {
        if (len) typed[len - 1] = 0;
    } else if (ch == 27) {
        // Escape empties the name but keeps the keyboard on it, so typing can start afresh.
        typed[0] = 0;
    } else if (ch == 10 || ch == 13) {
        // Enter ends the editing: the toggle is released, the keyboard and caret are given up, and
        // the name is sent before the redraw so that the rows can show it.
        ui_set_on(netmenu_name_button, 0);
        if (ui_key_focus == netmenu_name_text) ui_key_focus = nullptr;
        ui_set_caret(ui_caret.x, ui_caret.y, 0);
        net_send_new_name(typed);
        netmenu_draw_players();
        return;
    } else if (ch >= 0x20 && ch <= 0x7E && len < NET_NAME_LENGTH) {
        // len is below NET_NAME_LENGTH here, so the terminator lands at index NET_NAME_LENGTH at
        // most, the last byte of typed.
        typed[len] = static_cast<char>(ch);
        typed[len + 1] = 0;
    }
    ui_set_text(netmenu_name_text, typed);
    // The caret is placed from the text's end, so this has to follow ui_set_text.
    if (ui_key_focus == netmenu_name_text) ui_set_caret_after(netmenu_name_text);
}

// The screen comes first because the row and option helpers use deathmatch_screen as the parent of
// what they create.
void netmenu_create() {
    deathmatch_screen = menus_screen("DeathMatch Screen", "menuscrn\\net_off.lbm", on_screen_display);
    netmenu_name_button = ui_object_create(UI_TOGGLE, deathmatch_screen, "Enter name button",
                                           {{A_RECT, {OPTIONS_X, 78, OPTIONS_X + 235, 105}},
                                            {A_TRANSPARENT, {1}},
                                            {A_PICTURE, {"menuscrn\\dummy.bbm"}},
                                            {A_USER_VALUE2, {4}},
                                            {A_MASK_ONLY, {EV_SELECT}},
                                            {A_HANDLER, {on_name_button}}});
    // Cannot be clicked itself: it receives keys only through ui_key_focus, which on_name_button
    // sets.
    netmenu_name_text = ui_object_create(UI_TEXT, deathmatch_screen, "player name text",
                                         {{A_RECT, {OPTIONS_X + 10, 84, OPTIONS_X + 225, 100}},
                                          {A_FONT, {&front_list_font}},
                                          {A_TEXT_COLOURS, {251}},
                                          {A_TEXT_OPTION, {1}},
                                          {A_OPTION17, {1}},
                                          {A_PICKABLE, {0}},
                                          {A_MASK_ONLY, {EV_KEY}},
                                          {A_HANDLER, {on_name_key}}});
    ui_object* weapons = pair_area("weapons area", 130);
    netmenu_weapons_limited = option(weapons, "limited weapons button", 0, "menuscrn\\nw_weapl.bbm");
    netmenu_weapons_unlimited = option(weapons, "Unlimited weapons button", 120, "menuscrn\\nw_weapi.bbm");
    ui_object* fuel = pair_area("fuel area", 178);
    netmenu_fuel_infinite = option(fuel, "Infinite fuel button", 0, "menuscrn\\nw_fueli.bbm");
    netmenu_fuel_limited = option(fuel, "limited fuel button", 120, "menuscrn\\nw_fuell.bbm");
    ui_object* collision = pair_area("collision area", 226);
    netmenu_collisions_off = option(collision, "No Collision button", 0, "menuscrn\\nw_colof.bbm");
    netmenu_collisions_on = option(collision, "Collision button", 120, "menuscrn\\nw_colon.bbm");
    ui_object* type = pair_area("Game type", 274);
    netmenu_deathmatch = option(type, "deathmatch button", 0, "menuscrn\\nw_death.bbm");
    netmenu_capture_flag = option(type, "capture flag button", 120, "menuscrn\\nw_captu.bbm");
    team_area = pair_area("Team", 322);
    netmenu_team_blue = option(team_area, "blue team button", 0, "menuscrn\\nw_bluet.bbm");
    netmenu_team_red = option(team_area, "red team button", 120, "menuscrn\\nw_redt.bbm");
    menus_bottom_bar(deathmatch_screen, "cb_");
    // Back has to leave the network game as well as the screen, so the bar's button gets its own
    // handler.
    menus_bar_handler(deathmatch_screen, "Small Back Button", on_back);
    for (int32_t k = 0; k < NET_PLAYERS; k++) {
        int32_t y = ROW_TOP + ROW_STEP * k;
        netmenu_row& r = netmenu_rows[k];
        r.bar = picture(deathmatch_screen, "network graphic", LIST_X, y, LIST_X + 367, y + 16,
                        "menuscrn\\nw_b-bar.bbm");
        r.server = picture(deathmatch_screen, "server sprite", LIST_X + 4, y, LIST_X + 19, y + 16,
                           "menuscrn\\nw_serve.bbm");
        r.name = row_text("Names of logged-in players", LIST_X + 24, y, LIST_X + 123);
        r.status = row_text("network scores", LIST_X + 128, y, LIST_X + 227);
        r.taken = picture(deathmatch_screen, "taken off sprite", LIST_X + 232, y, LIST_X + 263, y + 16,
                          "menuscrn\\nw_taken.bbm");
        // Red takes x 290 to 305 and blue 310 to 325, so one row can show both flags.
        r.red_flag = picture(deathmatch_screen, "red flag sprite", LIST_X + 274, y, LIST_X + 289, y + 16,
                             "menuscrn\\nw_r-flg.bbm");
        r.blue_flag = picture(deathmatch_screen, "blue flag sprite", LIST_X + 294, y, LIST_X + 309, y + 16,
                              "menuscrn\\nw_b-flg.bbm");
    }
    netmenu_take_off_button = menus_button(deathmatch_screen, "Take-off button", 520, 390, 635, 421,
                                           "menuscrn\\nw_commi.bbm", on_take_off);
    // Through these hooks the network code reaches the screen. The launch hook runs the same
    // netmenu_start_checks that the server calls itself in netmenu_take_off, so every machine
    // passes the same tests.
    netplay.redraw_players = redraw_hook;
    netplay.apply_options = netmenu_apply_options;
    netplay.launch = netmenu_start_checks;
    netplay.enable_options = netmenu_enable_options;
    netplay.game_won = won_flag;
    // Created last, when the widgets and hooks the passes may need are in place.
    thread_create("Network find players", find_players_thread);
}

// A word is replaced only when a saved value of 0 or 1 was read; otherwise it keeps what it had.
void netmenu_load_options() {
    int32_t v = 0;
    if (prefs_get_int_in("Network unlimited_weapons", &v, 0, 1)) net_options[1] = v;
    if (prefs_get_int_in("Network infinite_fuel", &v, 0, 1)) net_options[0] = v;
    if (prefs_get_int_in("Network collisions", &v, 0, 1)) net_options[3] = v;
    if (prefs_get_int_in("Network deathmatch", &v, 0, 1)) net_options[4] = v;
    netmenu_apply_options();
}

// Brings buttons, flight variables, game flow and mode into line with net_options, whoever changed
// them: the saved settings, a button here or the netplay hook. Before the screen exists it does
// nothing at all, so the flight variables stay unset too.
void netmenu_apply_options() {
    if (!netmenu_deathmatch) return;
    set_pair(netmenu_fuel_infinite, netmenu_fuel_limited, net_options[0] != 0);
    set_pair(netmenu_weapons_unlimited, netmenu_weapons_limited, net_options[1] != 0);
    set_pair(netmenu_collisions_on, netmenu_collisions_off, net_options[3] != 0);
    options_to_flight();
    net_player* own = own_player();
    if (net_options[4] == 1) {
        set_pair(netmenu_deathmatch, netmenu_capture_flag, true);
        show_team_buttons(false);
        gameflow_set(FLOW_DEATHMATCH);
        // link_setup[0] carries the same mode as game_mode, so the two are written together.
        game_mode = link_setup[0] = 4;
        // Deathmatch has no teams, so this machine's player becomes blue and its bar takes that
        // colour. A later switch to capture the flag keeps the bit, so the player starts there as
        // blue until red is chosen.
        if (own) own->flags |= NET_FLAG_BLUE;
    } else {
        set_pair(netmenu_deathmatch, netmenu_capture_flag, false);
        show_team_buttons(true);
        gameflow_set(FLOW_CAPTURE_FLAG);
        game_mode = link_setup[0] = 5;
    }
    // Comes after the mode branch, which may have changed the blue bit. Without an own player
    // entry the pair shows blue.
    set_pair(netmenu_team_blue, netmenu_team_red, !own || (own->flags & NET_FLAG_BLUE));
}

// Covers weapons, fuel and collisions only; the game type and team buttons keep their state.
// Buttons not yet created are skipped.
void netmenu_enable_options(int32_t on) {
    for (ui_object* o : {netmenu_weapons_limited, netmenu_weapons_unlimited, netmenu_fuel_infinite,
                         netmenu_fuel_limited, netmenu_collisions_off, netmenu_collisions_on})
        if (o) ui_set_pickable(o, on ? 1 : 0);
}

// Three cases follow: no IPX network or no open socket, which starts the network; a socket on
// another channel, which is swapped for the default one; and the default socket already open,
// which needs just an announcement.
void netmenu_activate() {
    net_reset_player_names();
    // The saved options come back when the lobby opens (they set the game flow and mode, which
    // the front end must not see before).
    netmenu_load_options();
    net_game_active = 1;
    game_mode = link_setup[0] = 4;
    crew_role = 2;
    two_player_number = 1;
    gameflow_set(FLOW_DEATHMATCH);
    net_other_count = 0;
    netmenu_enable_options(1);
    net_layer* layer = net_current();
    if (net_network_type() != NET_TYPE_IPX || !layer->open_socket) {
        net_set_socket(0);
        net_init();
        if (net_network_type() == NET_TYPE_IPX) {
            // Drones and scores of an earlier linked game (a two-player one) are not this one's.
            multidr_reset();
            net_game_init();
            net_send_announce();
        }
    } else if (layer->open_socket != NET_SOCKET_DEFAULT) {
        // Open on another channel (the two-player screen's): leave that game for channel 0.
        net_leave_game();
        // The old game is left while its socket is still open; after the close the departure could
        // no longer go out on that channel.
        net_close(layer->open_socket);
        net_set_socket(0);
        net_reopen(NET_SOCKET_DEFAULT);
        // Set again after leaving the other game, because netmenu_find_players_pass does nothing
        // while it is 0.
        net_game_active = 1;
        net_send_announce();
        net_other_count = net_count_remote();
        if (net_other_count > 16) net_leave_game();
    } else {
        net_send_announce();
    }
    hide_flags();
    ui_set_text(netmenu_name_text, net_own_name);
    // The socket is read again here, after the network start above. If there is still none, the
    // lobby is not shown and the current screen stays up.
    if (net_network_type() == NET_TYPE_IPX && layer->open_socket) {
        ui_screen_show(deathmatch_screen);
        netmenu_draw_players();
    }
}

void netmenu_leave() {
    // The others drop this machine at once rather than count it for another 5 s.
    net_leave_game();
    // With net_game_active at 0 the next passes of the background thread return at once, so they
    // do not announce while the network is being shut down.
    game_mode = connection_type = net_game_active = networked = 0;
    net_network_type_clear();
    net_client_server = net_server_index = 0;
    two_player_number = 1;
    crew_role = 2;
    net_reset_player_names();
    net_shutdown();
    ui_screen_back();
}

// Walks the nodes in index order and gives the used ones consecutive rows. With nodes 0, 3 and 7
// in use, they get rows 0, 1 and 2 and the rest are blanked.
void netmenu_draw_players() {
    int32_t row = 0;
    for (int32_t n = 0; n < NET_PLAYERS && row < NET_PLAYERS; n++) {
        if (!net_node_used(n)) continue;
        net_player& p = net_player_table[n];
        p.row = static_cast<uint8_t>(row);
        netmenu_row& r = netmenu_rows[row];
        bool blue = p.flags & NET_FLAG_BLUE;
        ui_set_picture(r.bar, blue ? "menuscrn\\nw_b-bar.bbm" : "menuscrn\\nw_r-bar.bbm");
        ui_set_visible(r.bar, 1);
        // The name the node gave is preferred; the player table's name serves until the node has
        // one.
        const char* name = net_node_has_name(n) ? net_node_label(n) : p.name;
        char shown[NET_NAME_LENGTH + 1];
        net_copy_text(shown, name, NET_NAME_LENGTH);
        ui_set_text(r.name, shown);
        const char* status = "";
        // A held node counts as flying although its ready flag is clear: netmenu_show_result holds
        // the players who were still in the game when this machine left it.
        bool flying = (p.flags & NET_FLAG_CLIENT_READY) || net_node_held(n);
        if (p.flags & NET_FLAG_READY) {
            status = "Ready.";
            // Drawing uses the flag up, so "Ready." lasts until the next redraw, which then shows
            // "In Flight" or nothing.
            p.flags &= static_cast<uint8_t>(~NET_FLAG_READY);
        } else if (flying) {
            status = "In Flight";
        }
        ui_set_text(r.status, status);
        bool server = p.slot == net_server_index;
        ui_set_visible(r.server, server);
        ui_set_visible(r.taken, flying);
        char fields[160];
        std::snprintf(fields, sizeof fields, "\"row\":%d,\"player\":%d,\"name\":%s,\"status\":%s,\"server\":%d", row,
                      n, netlog_quote(shown).c_str(), netlog_quote(status).c_str(), server ? 1 : 0);
        log_event("lobby_row", fields);
        row++;
    }
    for (; row < NET_PLAYERS; row++) {
        netmenu_row& r = netmenu_rows[row];
        // Flags are hidden here too, so a winner's mark does not stay on a row that has lost its
        // player.
        for (ui_object* o : {r.bar, r.server, r.taken, r.red_flag, r.blue_flag}) ui_set_visible(o, 0);
        ui_set_text(r.name, "");
        ui_set_text(r.status, "");
    }
}

// Silent players are dropped only while the lobby or the two-player screen is displayed. On other
// menu screens, such as the mission list, a pass just announces and counts, and in flight it does
// nothing.
void netmenu_find_players_pass() {
    if (game_running || !net_game_active) return;
    if (ui_is_displayed(deathmatch_screen) || ui_is_displayed(two_player_screen)) {
        // Players marked as flying send no announcements, so they are refreshed here or they would
        // expire after 5 s.
        for (int32_t n = 0; n < NET_PLAYERS; n++)
            if (net_player_table[n].flags & NET_FLAG_CLIENT_READY) net_node_touch(n);
        // This machine hears itself only through the echo of its announcements, which stop in
        // flight: after a flight its own row would go, and the rows after it move up, until
        // the next echo.
        if (net_self_index() >= 0) net_node_touch(net_self_index());
        // Each call gives one expired node, or a negative number when none is left: with two
        // silent machines the body runs twice and the third call ends the loop. The bound on k
        // limits it to one round of the table.
        for (int32_t k = 0, gone; k < NET_PLAYERS && (gone = net_expire_one(EXPIRE_TICKS)) >= 0; k++)
            net_player_left_table(gone);
        net_forget_absent_players();
    }
    net_send_announce();
    net_other_count = net_count_remote();
}

// Does nothing unless this machine is the server. The refusals in the loop are silent, and one
// doubtful player is enough to stop the take-off for all.
void netmenu_take_off() {
    if (net_own_index < 0 || net_own_index != net_server_index) return;
    // Every machine must be known by the same name to the node table and the player table, and
    // none may still be flying the last game: it would hear no launch, and be waited for.
    for (int32_t n = 0; n < NET_PLAYERS; n++) {
        const net_player& p = net_player_table[n];
        if (net_node_held(n)) return;
        if (!net_node_used(n)) {
            // The node is unused but the player entry still has a valid slot, so the two tables
            // disagree about who is here.
            if (p.slot < NET_PLAYERS) return;
        } else if (!net_node_has_name(n) || std::strncmp(net_node_label(n), p.name, NET_NAME_LENGTH) != 0) {
            return;
        }
    }
    // The options go out ahead of the launch, because the launch makes the others run their own
    // checks and start.
    if (net_game_active) net_send_game_options();
    net_send_launch();
    hide_flags();
    net_send_options_and_ready();
    // Messages that have already arrived are handled now, so the checks below work on the latest
    // tables.
    netplay.poll();
    netplay.dispatch();
    netmenu_start_checks();
}

void netmenu_start_checks() {
    net_setup_game_type();
    // 0 means that no partner number is known, and the test is skipped. Two machines that both
    // claim number 1 are refused.
    if (link_partner_number != 0 && link_partner_number == two_player_number) {
        message_line("Must select different ranks");
        log_check("Must select different ranks");
        return;
    }
    switch (connection_type) {
    case 0:
        log_check("no connection");
        return;
    case 1:
    // A cable or modem link joins just two machines, so there are no others to count.
    case 2:
        break;
    case 3:
        net_other_count = net_count_remote();
        if (game_mode == 4 || game_mode == 5) {
            // Counts the others without this machine: 1 to 15 of them make a game of 2 to 16. The
            // linked modes below need exactly one.
            if (net_other_count < 1 || net_other_count > 15) {
                log_check("no other players");
                return;
            }
        } else if (net_other_count == 0) {
            message_line("You must have one other player");
            log_check("You must have one other player");
            return;
        } else if (net_other_count > 1) {
            message_line("Game already running. Select another channel");
            log_check("Game already running. Select another channel");
            return;
        }
        break;
    default:
        fatal_error("Unknown connection type", __FILE__, __LINE__);
        return;
    }
    switch (game_mode) {
    case 1:
    case 4:
        // Modes 1 and 4 share the deathmatch flow; netmenu_show_result tells them apart again by
        // game_mode.
        fly_flow(FLOW_DEATHMATCH);
        return;
    case 5:
        fly_flow(FLOW_CAPTURE_FLAG);
        return;
    case 2:
    case 3:
        // Player 1 chooses the mission; the choices reach player 2 through the relay.
        mission_choice_controls(two_player_number != 2);
        war_zone_set(2);
        gameflow_set(FLOW_SINGLE);
        mission_filter_set_zone(2);
        mission_filter_flow_s();
        log_check("mission selection");
        ui_screen_show(missions_select_screen);
        return;
    case 0:
        fatal_error("why single in a 2 player game !", __FILE__, __LINE__);
        return;
    default:
        fatal_error("Unknown game mode %d", __FILE__, __LINE__, game_mode);
    }
}

void netmenu_show_result() {
    // Undoes what netmenu_start_checks may have hidden on player 2's machine. It runs for every
    // mode, so the controls are back for later single missions.
    mission_choice_controls(true);
    switch (game_mode) {
    case 1: {
        dbrecord_restore_destroyed();
        char line[40];
        // The mask keeps the index within 0 to 15 even when there is no own index and it is
        // negative.
        std::snprintf(line, sizeof line, "Your score = %d", net_scores[net_own_index & 15]);
        message_line(line);
        // Flipping the lowest bit gives the partner in a game of two: own index 0 reads score 1,
        // and own index 1 reads score 0.
        std::snprintf(line, sizeof line, "Their score = %d", net_scores[(net_own_index ^ 1) & 15]);
        message_line(line);
        return;
    }
    case 2:
    case 3:
        debrief_run();
        return;
    case 4:
    case 5:
        dbrecord_restore_destroyed();
        // The players still in the game when this machine left it fly on, silent to it: their
        // rows stay, "In Flight", until they announce themselves from a lobby again.
        for (int32_t n = 0; n < NET_PLAYERS; n++) {
            net_player& p = net_player_table[n];
            p.flags &= static_cast<uint8_t>(~(NET_FLAG_READY | NET_FLAG_CLIENT_READY));
            // Called for every node, so a hold from an earlier flight is renewed or released.
            // While one is held, netmenu_take_off refuses to start.
            netplay.hold_node(n, n != net_own_index && p.slot == n && net_node_used(n));
        }
        // In the lobby the lowest machine serves again, and the next take-off starts afresh: a
        // hand-over in flight moved the role on and kept the started flag.
        net_server_index = 0;
        net_clear_start_flags();
        netmenu_draw_players();
        return;
    case 0:
        fatal_error("shouldnt be here. SINGLE in multi player!", __FILE__, __LINE__);
        return;
    default:
        fatal_error("Unknown/Illegal game mode", __FILE__, __LINE__);
    }
}

// Outside a network game this does nothing, so a caller need not test for one first.
void netmenu_send_options_if_active() {
    if (net_game_active) net_send_game_options();
}

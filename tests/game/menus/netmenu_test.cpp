/*
 * Exercises the network lobby from its player rows to its start checks, on a network record filled
 * in by hand. join() puts a machine in the node table and its player at the same index of the
 * player table; a lobby call or a message fed to the receiver then changes both, and the tests
 * read the rows back. Outgoing messages end in sent and start-check results in checks, through
 * hooks that SetUp places in netplay. Time passes only by timer ticks, so the silence limits are
 * reached without waiting. The tables and flags are global, and TearDown has to give them back.
 */
#include "game/menus/network/netmenu.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/drone/drone.h"
#include "game/menus/menus_fixture.h"
#include "game/menus/missions.h"
#include "game/menus/objects.h"
#include "game/menus/netscreens.h"
#include "game/netplay/link.h"
#include "game/netplay/messages.h"
#include "game/netplay/netplay.h"
#include "library/network/net.h"
#include "library/system/timer.h"
#include "support/fake_hub.h"

namespace {

// The lobby over a network record of the test's own: the nodes in use are set by hand, and what
// the screen sends and logs is kept.
struct Lobby : MenusTest {
    // The hooks placed in netplay capture nothing, so they reach the running test through this
    // pointer. SetUp sets it before the hooks are installed.
    static Lobby* self;
    net_layer layer{};
    std::vector<int32_t> sent;  // message types
    std::vector<std::string> checks;
    void SetUp() override {
        MenusTest::SetUp();
        self = this;
        net_layer_init(&layer, nullptr);
        net_use(&layer);
        // The first byte of a message is its type, and that is all the tests keep.
        netplay.send_all = [](const void* d, int32_t) { self->sent.push_back(static_cast<const uint8_t*>(d)[0]); };
        netplay.broadcast = netplay.send_all;
        // The recipient is dropped: a message to one machine and a message to everyone both land
        // in sent, in the order they went out.
        netplay.send = [](int32_t, const void* d, int32_t n) { netplay.send_all(d, n); };
        netplay.poll = [] {};
        netplay.dispatch = [] {};
        netplay.log = [](const char* event, const char* fields) {
            if (std::string(event) == "start_check") self->checks.push_back(fields);
        };
        net_reset_player_names();
        // Most tests start as a lobby on an open network with node 0 serving; those that need
        // another state set it after this.
        net_game_active = 1;
        net_server_index = 0;
    }
    void TearDown() override {
        // The record is taken out of use before it is released, so the network code is not left
        // pointing at released memory.
        net_use(nullptr);
        net_layer_release(&layer);
        // The hooks write into this object through self, so the default calls return before the
        // object is destroyed.
        netplay_use_default_calls();
        net_game_active = networked = connection_type = game_mode = 0;
        net_own_index = -1;
        link_partner_number = 0;
        MenusTest::TearDown();
    }
    // Node n in use under a name, and its player connected under the same.
    void join(int32_t n, const char* name, bool self_node = false) {
        net_node& node = layer.nodes[n];
        node.in_use = 1;
        node.self = self_node;
        // One address byte carries the index, so no two joined nodes have the same address.
        node.address[9] = static_cast<uint8_t>(n);
        // Silence is measured from this time; a node joined now has its full limit ahead of it.
        node.last_heard = time_now();
        net_set_node_name(n, name);
        net_player& p = net_player_table[n];
        // The player's slot is the index of its node. The lobby relies on this pairing, and it
        // must still hold after nodes move up.
        p.slot = static_cast<uint8_t>(n);
        net_set_player_name(p, name);
        if (self_node) net_own_index = n;
    }
    static bool visible(ui_object* o) { return ui_get_visible(o) != 0; }
    static std::string text(ui_object* o) { return ui_get_text(o) ? ui_get_text(o) : ""; }
};
Lobby* Lobby::self = nullptr;

TEST_F(Lobby, RowsFollowTheNodesInOrderAndTheServerMarkFollowsTheServer) {
    join(0, "ACE");
    // Nodes 0, 2 and 5 leave gaps, but the rows are packed: they land in rows 0, 1 and 2, and
    // player 5 remembers row 2.
    join(2, "BARON", true);
    join(5, "CAT");
    net_player_table[5].flags &= static_cast<uint8_t>(~NET_FLAG_BLUE);
    // This flag is what makes a row read "In Flight" and show its taken mark.
    net_player_table[2].flags |= NET_FLAG_CLIENT_READY;
    netmenu_draw_players();
    const char* names[3] = {"ACE", "BARON", "CAT"};
    for (int32_t row = 0; row < 3; row++) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(netmenu_rows[row].name), names[row]);
        EXPECT_TRUE(visible(netmenu_rows[row].bar));
        EXPECT_EQ(visible(netmenu_rows[row].server), row == 0);
    }
    EXPECT_EQ(net_player_table[5].row, 2);
    EXPECT_EQ(text(netmenu_rows[1].status), "In Flight");
    EXPECT_TRUE(visible(netmenu_rows[1].taken));
    for (int32_t row = 3; row < 16; row++) {
        EXPECT_FALSE(visible(netmenu_rows[row].bar)) << row;
        EXPECT_EQ(text(netmenu_rows[row].name), "") << row;
    }
    // A new server: the mark moves to its row.
    net_server_index = 5;
    netmenu_draw_players();
    EXPECT_FALSE(visible(netmenu_rows[0].server));
    EXPECT_TRUE(visible(netmenu_rows[2].server));
    // "Ready." shows once.
    net_player_table[0].flags |= NET_FLAG_READY;
    netmenu_draw_players();
    EXPECT_EQ(text(netmenu_rows[0].status), "Ready.");
    // The flag is not set again between the two draws, so the second one blanks the status.
    netmenu_draw_players();
    EXPECT_EQ(text(netmenu_rows[0].status), "");
}

TEST_F(Lobby, TheNameTakesEightPrintableCharactersAndItsEditingKeys) {
    ui_set_text(netmenu_name_text, "");
    for (char c : std::string("LONGNAME9")) netmenu_type_name(c);
    EXPECT_EQ(text(netmenu_name_text), "LONGNAME") << "no ninth character";
    // Key 8 takes off the last character, 27 empties the name and 10 accepts it.
    netmenu_type_name(8);
    EXPECT_EQ(text(netmenu_name_text), "LONGNAM");
    netmenu_type_name(0x7F);
    netmenu_type_name(27);
    EXPECT_EQ(text(netmenu_name_text), "");
    for (char c : std::string("ACE")) netmenu_type_name(c);
    // The new name needs a node of this machine's own to be stored under and announced from, so
    // one joins before the name is accepted.
    join(1, "NO NAME", true);
    netmenu_type_name(10);
    EXPECT_STREQ(net_own_name, "ACE");
    EXPECT_EQ(sent.size(), 1u) << "the new name told to the others";
    EXPECT_EQ(sent[0], NET_NEW_NAME);
}

TEST_F(Lobby, OnlyTheServerTakesOffAndOnlyWhenEveryNameAgrees) {
    link_setup[0] = 4;  // the lobby's deathmatch
    join(0, "ACE");
    join(1, "BARON", true);
    netmenu_take_off();
    EXPECT_TRUE(sent.empty()) << "player 1 is no server";
    // This machine now becomes node 0, the server. The self marks and the own index have to change
    // together, as both say which node is this one.
    layer.nodes[1].self = 0;
    layer.nodes[0].self = 1;
    net_own_index = 0;
    // The node is still called BARON, so node and player disagree and the take-off is refused
    // although this machine now serves.
    net_set_player_name(net_player_table[1], "B4R0N");
    netmenu_take_off();
    EXPECT_TRUE(sent.empty()) << "a node known by another name than its player";
    // Alone on the channel: the launch goes out, and the start check finds nobody to fly with.
    layer.nodes[1] = net_node{};
    // The player has to go with its node: a slot left at 1 would point to an empty node.
    net_player_table[1].slot = NET_SLOT_NONE;
    netmenu_take_off();
    // The launch is sent before the start check runs, so it is in sent even though the check then
    // ends with a refusal.
    EXPECT_NE(std::find(sent.begin(), sent.end(), NET_LAUNCH), sent.end());
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NE(checks[0].find("\"result\":\"no other players\""), std::string::npos) << checks[0];
}

TEST_F(Lobby, AfterAFlightHandedOverTheLowestMachineServesAndTheNextStartWaitsAfresh) {
    join(0, "ACE");
    join(1, "BARON");
    join(2, "CAT", true);
    game_mode = 4;
    net_server_index = 2;  // players 0 and 1 left the flight before this machine
    net_cs.started = 1;
    // Showing the result picks the lowest node in use as server, here 0 in place of 2, and clears
    // the started mark left by the flight. This machine is node 2, so the take-off further down
    // sends nothing.
    netmenu_show_result();
    EXPECT_EQ(net_server_index, 0);
    EXPECT_EQ(net_cs.started, 0) << "the next flight's client waits for its start";
    EXPECT_TRUE(visible(netmenu_rows[0].server));
    EXPECT_FALSE(visible(netmenu_rows[2].server));
    netmenu_take_off();
    EXPECT_TRUE(sent.empty()) << "only the lowest machine takes off";
}

TEST_F(Lobby, AWonGameShowsTheWinnersTeamFlagOnItsRowOnEveryMachine) {
    join(0, "ACE", true);
    join(1, "BARON");
    // The two players are on different teams, so the flag's colour shows whose team was used: blue
    // for a win by player 0, red for player 1.
    net_player_table[0].flags |= NET_FLAG_BLUE;
    net_player_table[1].flags &= static_cast<uint8_t>(~NET_FLAG_BLUE);
    netmenu_draw_players();
    game_mode = 5;
    game_running = 1;
    net_client_server = 1;
    // This machine's own win: the blue flag on its own row, and the others told.
    net_send_game_won();
    // The winner marks its own row directly, without hearing its message back, and tells the
    // others exactly once.
    ASSERT_EQ(sent, std::vector<int32_t>{NET_GAME_WON});
    EXPECT_TRUE(visible(netmenu_rows[0].blue_flag));
    EXPECT_FALSE(visible(netmenu_rows[0].red_flag));
    // The red player's win as it reaches this machine: the red flag on that player's row.
    net_message won;
    won.type = NET_GAME_WON;
    std::strcpy(won.name, "BARON");
    won.sender = 1;
    won.target[1] = 0;
    uint8_t raw[600];
    // The message is written out as bytes and read back by the receiver, so the win takes the same
    // path as one from another machine.
    int32_t length = net_write_message(won, raw, sizeof raw);
    net_receive_datagram(1, raw, length, 0);
    EXPECT_EQ(game_running, 0) << "the flight ends";
    EXPECT_TRUE(visible(netmenu_rows[1].red_flag));
    EXPECT_FALSE(visible(netmenu_rows[1].blue_flag));
    net_client_server = 0;
}

TEST_F(Lobby, OpeningTheNetworkClearsAnEarlierGamesScoresComingBackKeepsThem) {
    fake_hub hub;
    fake_endpoint* end = hub.add({0x7F000001, 0x1300});
    struct row {
        const char* what;
        bool network_open;
        int32_t score_after;
    } rows[] = {
        {"the lobby opens the network after a two-player game", false, 0},
        {"back to the lobby on the open network after a deathmatch", true, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The record is built anew for each row, this time with an endpoint on the fake hub,
        // because this test really opens the network. It is out of use while it is rebuilt.
        net_use(nullptr);
        net_layer_release(&layer);
        net_layer_init(&layer, end);
        net_use(&layer);
        // Opening the network beforehand stands for coming back to a lobby that was not closed;
        // otherwise netmenu_activate has to open it.
        if (r.network_open) {
            net_set_socket(0);
            net_init();
        }
        std::memset(net_scores, 0, sizeof net_scores);
        // The same score of 3 goes in both times: it becomes 0 when the lobby opens the network
        // and stays 3 when the network was already open.
        net_scores[1] = 3;
        multidr_bound = 1;
        netmenu_activate();
        EXPECT_EQ(net_network_type(), NET_TYPE_IPX);
        EXPECT_EQ(net_scores[1], r.score_after);
        if (!r.network_open) {
            EXPECT_EQ(multidr_bound, 0) << "the earlier game's drones let go";
        }
    }
}

TEST_F(Lobby, StartChecksByConnectionModeAndOthers) {
    struct row {
        const char* what;
        int32_t networked, active, game_type, partner, others;
        const char* result;
    } rows[] = {
        {"alone", 0, 0, 4, 0, 0, "no connection"},
        {"deathmatch with nobody", 0, 1, 4, 0, 0, "no other players"},
        {"two-player network game alone", 0, 1, 1, 0, 0, "You must have one other player"},
        {"two-player network game of three", 0, 1, 2, 0, 2, "Game already running. Select another channel"},
        {"the same rank as the partner", 0, 1, 1, 1, 1, "Must select different ranks"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Results of the previous row are dropped, so exactly one check must be logged for each
        // row.
        checks.clear();
        for (net_node& n : layer.nodes) n = net_node{};
        join(0, "ACE", true);
        for (int32_t i = 1; i <= r.others; i++) join(i, "OTHER");
        networked = r.networked;
        net_game_active = r.active;
        link_setup[0] = r.game_type;
        // Position 0 is player 1. With the partner number also 1, both machines would claim the
        // same rank, which is the last row's refusal.
        link_setup[1] = 0;
        link_partner_number = r.partner;
        netmenu_start_checks();
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_NE(checks[0].find(std::string("\"result\":\"") + r.result + "\""), std::string::npos) << checks[0];
    }
}

TEST_F(Lobby, BackLeavesTheNetworkGameSoTheNextLaunchStartsNothingHere) {
    join(0, "ACE");
    join(1, "BARON", true);
    // The Combat screen goes up first, so Back from the deathmatch screen has a screen to return
    // to.
    ui_screen_show(combat_screen);
    ui_screen_show(deathmatch_screen);
    game_mode = 4;
    connection_type = 3;
    select(find(deathmatch_screen, "Small Back Button"));
    EXPECT_EQ(sent, std::vector<int32_t>{NET_LEFT_GAME}) << "the others are told, not left to wait 5 s";
    EXPECT_EQ(shown(), combat_screen);
    EXPECT_EQ(net_game_active, 0);
    EXPECT_EQ(connection_type, 0);
    EXPECT_EQ(game_mode, 0);
    EXPECT_EQ(net_network_type(), 0) << "the network is closed: nobody lists this machine any longer";
    // The server's launch, had it come, starts no flight from the Combat screen.
    netmenu_start_checks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NE(checks[0].find("\"result\":\"no connection\""), std::string::npos) << checks[0];
    EXPECT_EQ(shown(), combat_screen);
}

// A message from node n as it reaches this machine.
void arrives(int32_t type, int32_t n, const char* name) {
    net_message m;
    m.type = type;
    std::strcpy(m.name, name);
    m.sender = n;
    uint8_t raw[600];
    // The inner call fills raw before the receiver runs, and its return value is the datagram's
    // length. Receiving stamps the node with the present time, so a machine that has just spoken
    // is not silent.
    net_receive_datagram(n, raw, net_write_message(m, raw, sizeof raw), time_now());
}

TEST_F(Lobby, PlayersStillFlyingWhenThisMachineLeftShowInFlightUntilTheyAreBackInALobby) {
    game_running = 0;
    join(0, "ACE");
    join(1, "DOG");
    join(2, "BARON");
    join(3, "CAT", true);
    // A player marked as left is not taken for a flier when the result is shown, so DOG's status
    // stays blank while ACE and BARON read "In Flight".
    net_player_table[1].slot = NET_SLOT_LEFT;  // DOG left the flight before this machine
    ui_screen_show(deathmatch_screen);
    ui_flush_layout();
    game_mode = 4;
    netmenu_show_result();
    // Players are looked up by name because their rows change when a machine drops out.
    auto row_of = [](const char* name) {
        for (int32_t row = 0; row < NET_PLAYERS; row++)
            if (text(netmenu_rows[row].name) == name) return row;
        return -1;
    };
    auto status_of = [&](const char* name) {
        int32_t row = row_of(name);
        return row < 0 ? std::string("(gone)") : text(netmenu_rows[row].status);
    };
    EXPECT_EQ(status_of("ACE"), "In Flight");
    EXPECT_TRUE(visible(netmenu_rows[row_of("ACE")].taken));
    EXPECT_EQ(status_of("BARON"), "In Flight");
    EXPECT_EQ(status_of("DOG"), "");
    EXPECT_EQ(status_of("CAT"), "") << "not this machine, back in the lobby";
    // The fliers say nothing to this machine; the one that left before it is gone after 5 s, and
    // the rows after it move up with their marks.
    for (int32_t s = 0; s < 7; s++) {
        // A round is 200 ticks, 2 seconds at 100 ticks a second, so seven rounds make 14 seconds,
        // well past the 5-second limit. The pass runs after each step, as it is what removes the
        // silent nodes.
        for (int32_t i = 0; i < 200; i++) timer_tick();
        netmenu_find_players_pass();
        netmenu_draw_players();
    }
    EXPECT_EQ(status_of("DOG"), "(gone)");
    EXPECT_EQ(row_of("BARON"), 1);
    EXPECT_EQ(net_player_table[3].slot, NET_SLOT_NONE) << "no machine at index 3 any longer";
    EXPECT_STREQ(net_player_table[1].name, "BARON") << "its player moved with its node";
    // DOG was node 1, so BARON moves from 2 to 1 and this machine from 3 to 2. The own index must
    // follow, or it would name an empty node.
    EXPECT_EQ(net_own_index, 2);
    EXPECT_EQ(status_of("ACE"), "In Flight");
    EXPECT_EQ(status_of("BARON"), "In Flight");
    EXPECT_EQ(status_of("CAT"), "");
    // ACE announces itself from its lobby: flying no more, and silent 5 s later it goes.
    arrives(NET_ANNOUNCE, 0, "ACE");
    // No redraw is asked for here: receiving the announcement updates the row by itself.
    EXPECT_EQ(status_of("ACE"), "");
    EXPECT_EQ(status_of("BARON"), "In Flight");
    for (int32_t s = 0; s < 7; s++) {
        for (int32_t i = 0; i < 200; i++) timer_tick();
        netmenu_find_players_pass();
    }
    netmenu_draw_players();
    EXPECT_EQ(status_of("ACE"), "(gone)");
    EXPECT_EQ(status_of("BARON"), "In Flight");
}

TEST_F(Lobby, NoTakeOffWhileAMachineStillFliesTheLastGame) {
    game_running = 0;
    link_setup[0] = 4;
    join(0, "ACE", true);
    join(1, "BARON");
    game_mode = 4;
    netmenu_show_result();
    // BARON counts as still flying after the result is shown, so even the server sends no launch.
    // Its announcement ends that hold.
    netmenu_take_off();
    EXPECT_TRUE(sent.empty()) << "BARON would hear no launch, and be waited for";
    arrives(NET_ANNOUNCE, 1, "BARON");
    EXPECT_FALSE(net_node_held(1)) << "back in its lobby";
    // Alone again, the take-off goes out (and finds nobody to fly with).
    arrives(NET_LEFT_GAME, 1, "BARON");
    // Messages sent so far are dropped, so the launch found below must come from this take-off.
    sent.clear();
    netmenu_take_off();
    EXPECT_NE(std::find(sent.begin(), sent.end(), NET_LAUNCH), sent.end());
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NE(checks[0].find("\"result\":\"no other players\""), std::string::npos) << checks[0];
}

TEST_F(Lobby, AMachineThatLeavesTheLobbyLeavesTheListAtOnce) {
    game_running = 0;
    join(0, "ACE");
    join(1, "BARON");
    join(2, "CAT", true);
    join(3, "DOG");
    // DOG is given the red team to show that the whole player entry moves, not just its name.
    net_player_table[3].flags &= static_cast<uint8_t>(~NET_FLAG_BLUE);
    arrives(NET_LEFT_GAME, 1, "BARON");
    // The count leaves out this machine: ACE and DOG remain after BARON has gone.
    EXPECT_EQ(net_count_remote(), 2);
    EXPECT_EQ(net_other_count, 2);
    // The rows after it move up, and their players with them: each index names its node's
    // machine at once (a take-off needs that), this one's own included.
    const char* names[3] = {"ACE", "CAT", "DOG"};
    for (int32_t n = 0; n < 3; n++) {
        SCOPED_TRACE(n);
        EXPECT_STREQ(net_node_label(n), names[n]);
        EXPECT_STREQ(net_player_table[n].name, names[n]);
        EXPECT_EQ(net_player_table[n].slot, n);
        EXPECT_EQ(text(netmenu_rows[n].name), names[n]);
    }
    // CAT, this machine, slides from node 2 to node 1 when node 1 leaves.
    EXPECT_EQ(net_own_index, 1);
    EXPECT_FALSE(net_player_table[2].flags & NET_FLAG_BLUE) << "DOG keeps its red team";
    EXPECT_EQ(net_player_table[3].slot, NET_SLOT_NONE);
    EXPECT_EQ(text(netmenu_rows[3].name), "");
}

TEST_F(Lobby, ASilentMachineLeavesAfterFiveSecondsUnlessItFlies) {
    game_running = 0;
    join(0, "ACE", true);
    join(1, "QUIET");
    join(2, "FLYING");
    // A node in flight is excused from the silence limit, since it sends the lobby nothing while
    // it flies.
    net_player_table[2].flags |= NET_FLAG_CLIENT_READY;
    ui_screen_show(deathmatch_screen);
    ui_flush_layout();
    ASSERT_TRUE(ui_is_displayed(deathmatch_screen));
    auto seconds = [](int32_t n) {
        for (int32_t i = 0; i < 100 * n; i++) timer_tick();
    };
    seconds(4);  // everyone is still there
    netmenu_find_players_pass();
    EXPECT_TRUE(net_node_used(1));
    // That makes 6 seconds since the nodes were last heard; the pass at 4 seconds kept them.
    seconds(2);
    netmenu_find_players_pass();
    // Node 1 may be in use again, because the node after it moves up into the gap. The label is
    // therefore compared as well as the in-use mark, and the flier is searched for over all
    // indexes.
    EXPECT_FALSE(net_node_used(1) && std::strcmp(net_node_label(1), "QUIET") == 0) << "the silent one is gone";
    bool flying = false;
    for (int32_t n = 0; n < NET_PLAYERS; n++) flying = flying || (net_node_used(n) && std::strcmp(net_node_label(n), "FLYING") == 0);
    EXPECT_TRUE(flying) << "one in flight is kept alive";
    EXPECT_TRUE(net_node_used(0) && std::strcmp(net_node_label(0), "ACE") == 0)
        << "this machine stays in its own list though it heard no echo of itself";
    // The same pass also announces this machine, which keeps it from falling silent in other
    // lobbies.
    EXPECT_NE(std::find(sent.begin(), sent.end(), NET_ANNOUNCE), sent.end());
}

}  // namespace

namespace {

TEST_F(Lobby, ACooperativeGameOpensMissionsSelectWherePlayerOneChoosesAndPlayerTwoWaits) {
    for (int32_t player_two : {0, 1}) {
        SCOPED_TRACE(player_two ? "player 2" : "player 1");
        for (net_node& n : layer.nodes) n = net_node{};
        join(0, "ACE", true);
        join(1, "OTHER");
        networked = 0;
        link_setup[0] = 2;
        // The second setup value is this machine's position: 0 chooses the mission, 1 waits. With
        // no partner position known, there is no clash of ranks and the checks go through.
        link_setup[1] = player_two;
        link_partner_number = 0;
        netmenu_start_checks();
        ASSERT_EQ(shown(), missions_select_screen);
        EXPECT_EQ(game_flow, FLOW_SINGLE);
        bool chooser = !player_two;
        for (ui_object* b : war_zone_buttons) EXPECT_EQ(visible(b), chooser);
        EXPECT_EQ(visible(mission_list_column), chooser);
        EXPECT_EQ(visible(mission_ticks_column), chooser);
        EXPECT_EQ(visible(find(missions_select_screen, "Remote Controlled message")), !chooser);
        // After the flight every machine has them back.
        game_mode = 4;
        // The controls hidden from player 2 belong to shared screens, so showing the result has to
        // bring them back and hide the message; otherwise the next game would open without them.
        netmenu_show_result();
        for (ui_object* b : war_zone_buttons) EXPECT_TRUE(visible(b));
        EXPECT_TRUE(visible(mission_list_column));
        EXPECT_FALSE(visible(mission_remote_message));
    }
}

}  // namespace

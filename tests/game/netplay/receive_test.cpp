/*
 * Checks what one machine of a network game does with the messages it receives and which it sends
 * in return: scores, lobby traffic, lock-step frames, hand-over of the server role, kill lists,
 * chat and wind. The fixture fills four player entries and replaces the network and the drones by
 * recorders. A test builds a message as another node would send it and delivers it as bytes; the
 * link code then changes the global tables and calls the recorders, which the test compares.
 * Changing the own index turns the same machine into the server or a client, so tests do this
 * between deliveries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/mission/missfile.h"
#include "game/netplay/killpass.h"
#include "game/netplay/link.h"
#include "game/netplay/msgarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/players.h"

namespace {

// One machine of a network game, its network and drones replaced by fakes that record what
// the link does.
struct NetMachine : ::testing::Test {
    // Messages are kept as parsed fields and not as bytes, so tests can compare single values.
    struct sent_message {
        int32_t to;  // -1 all, -2 broadcast
        net_message m;
    };
    // Lets the replaced calls, which capture nothing, reach the running fixture.
    static NetMachine* self;
    std::vector<sent_message> sent;
    std::vector<std::string> comms, logs;
    std::vector<int32_t> ended;
    std::vector<std::pair<drone*, int32_t>> destroyed;  // drone, side
    std::vector<drone*> killed;
    drone drones[NET_PLAYERS] = {};
    drone ai;  // a computer's aircraft of task 2
    // Null unless a test gives this machine an aircraft; a kill of that aircraft is what ends its
    // flight.
    drone* user = nullptr;
    int32_t remote = 0;
    int32_t sorting = -1;  // the last setting of the node table's sorting, -1 none

    // Parses what is being sent, so that each message passing through the recorders must also be
    // one the reader accepts. A refused one fails the test and is not recorded.
    static void record(int32_t to, const void* data, int32_t length) {
        net_message m;
        ASSERT_TRUE(net_read_message(static_cast<const uint8_t*>(data), length, &m));
        self->sent.push_back({to, m});
    }

    // The default calls go in before the recorders, and the players join after the names are
    // reset, or the reset would wipe them. The state left is a running deathmatch, with this
    // machine as player 0 and server.
    void SetUp() override {
        self = this;
        netplay_use_default_calls();
        netplay.send = [](int32_t node, const void* d, int32_t n) { record(node, d, n); };
        netplay.send_all = [](const void* d, int32_t n) { record(-1, d, n); };
        netplay.broadcast = [](const void* d, int32_t n) { record(-2, d, n); };
        netplay.poll = [] {};
        netplay.self_index = [] { return net_own_index; };
        netplay.count_remote = [] { return self->remote; };
        // A node counts as used while its entry's slot is its own index, so an entry marked as
        // left or unconnected is not used.
        netplay.node_used = [](int32_t n) { return static_cast<int32_t>(net_player_table[n].slot == n); };
        netplay.set_node_name = [](int32_t, const char*) {};
        netplay.remove_node = [](int32_t) {};
        netplay.set_node_sorting = [](int32_t on) { self->sorting = on; };
        // Task 0 holds the players' aircraft by index, and number 40 of task 2 is the one computer
        // aircraft. Anything else is unknown and gives null, as number 41 does in the kill list
        // test.
        netplay.find_drone = [](int32_t task, int32_t number) -> drone* {
            if (task == 2 && number == 40) return &self->ai;
            if (task != 0 || number < 0 || number >= NET_PLAYERS) return nullptr;
            return &self->drones[number];
        };
        netplay.drone_killed = [](drone* d) {
            d->dead = 1;
            self->killed.push_back(d);
        };
        // Only brings the drone back to life and ignores the state it is given, so positions
        // checked in the tests are those the link itself wrote.
        netplay.restore_drone = [](drone* d, const net_state&, int32_t) { d->dead = 0; };
        netplay.drone_leaves = [](drone* d) { d->dead = 1; };
        netplay.user_drone = [] { return self->user; };
        netplay.end_flight = [](int32_t reason) { self->ended.push_back(reason); };
        netplay.destroy_mobile = [](drone* d, int32_t side) { self->destroyed.push_back({d, side}); };
        netplay.comms = [](const char* text, int32_t, int32_t) { self->comms.push_back(text); };
        netplay.log = [](const char* event, const char* fields) {
            self->logs.push_back(std::string(event) + " " + fields);
        };

        net_game_active = 1;
        net_client_server = 1;
        net_own_index = 0;
        net_server_index = 0;
        std::strcpy(net_own_name, "SERVER");
        game_running = 1;
        game_mode = 4;
        game_flow = 5;
        std::memset(net_scores, 0, sizeof net_scores);
        std::memset(net_state_seen, 0, sizeof net_state_seen);
        std::memset(net_enter_seen, 0, sizeof net_enter_seen);
        std::memset(net_drop_count, 0, sizeof net_drop_count);
        net_state_count = net_enter_count = 0;
        net_state_frame = 1;
        std::memset(net_state_taken, 0, sizeof net_state_taken);
        std::memset(net_state_early, 0, sizeof net_state_early);
        net_clear_kill_credit();
        killpass_clear();
        net_reset_player_names();
        for (int32_t i = 0; i < 4; i++) join(i);
        // Four players less this machine.
        remote = 3;
        msg_reset_area();
    }
    void TearDown() override {
        netplay_use_default_calls();
        // The table outlives the fixture, so no entry may keep a pointer to its drones.
        for (net_player& p : net_player_table) p.player_drone = nullptr;
        net_game_active = net_client_server = 0;
        net_own_index = -1;
        game_running = game_mode = game_flow = 0;
    }

    // Fills entry i as a connected player, with its slot, name and a living drone of the same
    // number. Only indexes 0 to 3 have a name.
    void join(int32_t i) {
        net_player& p = net_player_table[i];
        p.slot = static_cast<uint8_t>(i);
        const char* names[] = {"SERVER", "ALPHA", "BRAVO", "CHARLIE"};
        net_set_player_name(p, names[i]);
        p.player_drone = &drones[i];
        drones[i].number = i;
        drones[i].dead = 0;
    }

    // A message from node `from` as its machine would send it.
    net_message from(int32_t type, int32_t node) {
        net_message m;
        m.type = type;
        std::strcpy(m.name, net_player_table[node].name);
        m.sender = node;
        m.state.position = {1000, 2000, 300};
        m.frame = net_state_frame;  // a state of this frame
        return m;
    }
    // Sends the message through the writer and the datagram reader instead of calling a handler,
    // so a message that cannot be written fails here. The time is the clock value at which it is
    // taken to arrive.
    void deliver(const net_message& m, int32_t node, int32_t time = 0) {
        uint8_t raw[NET_SNAPSHOT_SIZE];
        int32_t length = net_write_message(m, raw, sizeof raw);
        ASSERT_GT(length, 0);
        net_receive_datagram(node, raw, length, time);
    }
    // Counts messages of one type whatever their destination.
    int32_t sent_of(int32_t type) const {
        int32_t n = 0;
        for (const sent_message& s : sent) n += s.m.type == type;
        return n;
    }
};
NetMachine* NetMachine::self = nullptr;

// A victim is credited once, then no more until it is restored. BRAVO's own report and CHARLIE's
// later claim add nothing; after BRAVO's restored message CHARLIE's next hit counts.
TEST_F(NetMachine, KillCreditGoesToTheShooterOnceUntilTheVictimIsRestored) {
    struct step {
        const char* what;
        int32_t sender, victim;  // a kill message; victim -1: a restored message from sender
        int32_t scores[4];
    } steps[] = {
        {"ALPHA shoots BRAVO", 1, 2, {0, 1, 0, 0}},
        {"BRAVO reports its own death", 2, 2, {0, 1, 0, 0}},
        {"CHARLIE claims BRAVO too", 3, 2, {0, 1, 0, 0}},
        {"BRAVO is back", 2, -1, {0, 1, 0, 0}},
        {"CHARLIE shoots BRAVO", 3, 2, {0, 1, 0, 1}},
        {"ALPHA shoots the server", 1, 0, {0, 2, 0, 1}},
    };
    // Gives the server an aircraft, so that the last step, which hits player 0, ends its flight.
    user = &drones[0];
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.victim < 0) {
            deliver(from(NET_RESTORED, s.sender), s.sender);
        } else {
            net_message m = from(NET_KILL, s.sender);
            m.target[0] = s.victim;
            deliver(m, s.sender);
        }
        EXPECT_EQ(std::vector<int32_t>(net_scores, net_scores + 4), std::vector<int32_t>(s.scores, s.scores + 4));
    }
    // Three of the six steps credit a kill: the first, the fifth and the last.
    EXPECT_EQ(sent_of(NET_SCORES), 3) << "a table after each credited kill";
    EXPECT_EQ(ended, std::vector<int32_t>{END_SHOT_DOWN}) << "the server was the last victim";

    // A client that takes the last table agrees, and names only the players whose score changed.
    net_message table = sent.back().m;
    ASSERT_EQ(table.type, NET_SCORES);
    net_own_index = 2;
    std::memset(net_scores, 0, sizeof net_scores);
    // ALPHA already stands at 2 here, so only CHARLIE, going from 0 to 1, may be announced.
    net_scores[1] = 2;
    comms.clear();
    deliver(table, 0);
    EXPECT_EQ(std::vector<int32_t>(net_scores, net_scores + 4), (std::vector<int32_t>{0, 2, 0, 1}));
    EXPECT_EQ(comms, std::vector<std::string>{"CHARLIE Scored"}) << "ALPHA had its 2 already";
}

// The server scores its own kill directly, without waiting for a message, then sends both the kill
// and the new table.
TEST_F(NetMachine, TheServersOwnKillScoresThereAndSendsTheTable) {
    net_send_kill(3);
    EXPECT_EQ(net_scores[0], 1);
    EXPECT_EQ(sent_of(NET_KILL), 1);
    EXPECT_EQ(sent_of(NET_SCORES), 1);
    EXPECT_EQ(comms.back(), "Score : 1");
}

// A newcomer does not know its index yet and sends -1, so the node it was heard from decides the
// entry. The reply comes first and goes to that node alone.
TEST_F(NetMachine, AnAnnounceWithoutIndexIsFiledUnderItsNodeAndAnswered) {
    game_running = 0;
    net_message m = from(NET_ANNOUNCE, 5);
    std::strcpy(m.name, "NEWBIE");
    m.sender = -1;
    m.team = 1;
    m.vehicle = 606;
    deliver(m, 5);
    EXPECT_STREQ(net_player_table[5].name, "NEWBIE");
    EXPECT_EQ(net_player_table[5].slot, 5);
    EXPECT_EQ(net_player_table[5].vehicle_type, 606);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].m.type, NET_ANNOUNCE_REPLY);
    EXPECT_EQ(sent[0].to, 5);
    EXPECT_EQ(sent_of(NET_OPTIONS), 1) << "player 0 of a deathmatch lobby sends the options";
    EXPECT_EQ(sent_of(NET_WIND), 1);
}

// Messages can come twice, and both kinds are counted per player. Counting a repeat would make the
// game believe it had heard from one player more than it has.
TEST_F(NetMachine, PeerToPeerEnterAndStateMessagesCountOncePerPlayer) {
    net_client_server = 0;
    game_mode = 2;
    net_own_index = 1;
    net_message enter = from(NET_ENTER_GAME, 0);
    enter.war_seed = 77;
    enter.random_seed = 1234;
    uint32_t war_seed = 0;
    static uint32_t* war = &war_seed;
    netplay.set_war_seed = [](uint32_t s) { *war = s; };
    deliver(enter, 0);
    EXPECT_EQ(game_random_get_seed(), 1234);
    EXPECT_EQ(war_seed, 77u);
    // The seed differs from the first only to show whether the repeat is used; 1234 must stay.
    enter.random_seed = 99;  // a resend must not reset the seeds
    deliver(enter, 0);
    EXPECT_EQ(game_random_get_seed(), 1234);
    EXPECT_EQ(net_enter_count, 1);

    net_message state = from(NET_OWN_STATE, 2);
    deliver(state, 2);
    state.state.position.x = 5555;
    deliver(state, 2);
    EXPECT_EQ(net_state_count, 1);
    EXPECT_EQ(net_player_table[2].state.position.x, 1000) << "the second of a frame is ignored";

    // A state needs a drone to be applied to. Without one it must not count, but it is noted in
    // the drop counter and in the log.
    net_player_table[3].player_drone = nullptr;
    deliver(from(NET_OWN_STATE, 3), 3);
    EXPECT_EQ(net_state_count, 1) << "a player without a drone is dropped, not fatal";
    EXPECT_EQ(net_drop_count[NET_DROP_NO_DRONE], 1);
    EXPECT_NE(logs.back().find("\"drop\":\"no drone\""), std::string::npos) << logs.back();
}

// The frame a launch is due in is one more than the last state heard from its sender, whether that
// state has been taken or is kept for later. With state 5 taken it is 6; with state 6 kept as well
// it is 7; with only 4 taken it is 5.
TEST_F(NetMachine, InLockStepPlayAPeersLaunchesAndDecoysWaitForTheFrameItSentThemFor) {
    // A launch leaves its sender between two of its states: it belongs to the sender's frame
    // after the last state of its heard here, which is when the sender's own machine makes it.
    static int decoys = 0;
    netplay.drop_chaff = [](drone*) { decoys++; };
    // Connection type 3 without a server is the lock-step case this test needs; the end of the
    // test switches to client-server play.
    connection_type = 3;
    net_client_server = 0;
    game_mode = 2;
    net_own_index = 0;
    const struct {
        const char* what;
        int32_t taken;  // the last of player 1's states taken here
        int32_t early;  // a state of its kept for a frame to come, 0 none
        int32_t due;
    } rows[] = {
        {"its state of this frame taken", 5, 0, 6},
        {"its next state here already, kept for the next frame", 5, 6, 7},
        {"its state of this frame not heard yet", 4, 0, 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        net_launch_clear();
        net_state_frame = 5;
        net_state_taken[1] = r.taken;
        // A state kept early is marked by the flag and dated by its frame number, so both are set.
        net_state_early[1] = r.early != 0;
        net_early_state[1].frame = r.early;
        decoys = 0;
        net_message shot = from(NET_WEAPON_FIRED, 1);
        shot.weapon_type = 24;
        shot.target_kind = 2;
        shot.target[0] = 3;
        shot.target[1] = 1;
        deliver(shot, 1);
        deliver(from(NET_CHAFF, 1), 1);
        EXPECT_EQ(decoys, 0) << "the chaff waits too";
        net_launch l{};
        // Asking one frame too soon gives nothing and leaves the launch in the list for its own
        // frame.
        EXPECT_FALSE(net_launch_take(1, r.due - 1, &l));
        ASSERT_TRUE(net_launch_take(1, r.due, &l));
        EXPECT_EQ(l.weapon_type, 24);
        EXPECT_EQ(l.target_kind, 2);
        EXPECT_EQ(l.target[0], 3);
        EXPECT_EQ(l.target[1], 1);
        ASSERT_TRUE(net_launch_take(1, r.due, &l));
        // The chaff comes from the same list as weapon type 8, after the shot, in the order the
        // two arrived.
        EXPECT_EQ(l.weapon_type, 8);
        EXPECT_FALSE(net_launch_take(1, r.due, &l)) << "each once";
    }
    // A launch of a frame gone by (its drone was dead then) is never made later.
    net_launch_clear();
    // With state 5 taken, the flare is due in frame 6. Asking for frame 7 first discards it, so
    // the later request for 6 finds nothing either.
    net_state_taken[1] = 5;
    net_state_early[1] = 0;
    deliver(from(NET_FLARE, 1), 1);
    net_launch l{};
    EXPECT_FALSE(net_launch_take(1, 7, &l));
    EXPECT_FALSE(net_launch_take(1, 6, &l));
    // Client-server play drops the decoy at once and keeps no list.
    net_client_server = 1;
    deliver(from(NET_CHAFF, 1), 1);
    EXPECT_EQ(decoys, 1);
    EXPECT_FALSE(net_launch_take(1, 6, &l));
    connection_type = 0;
    net_launch_clear();
}

// Player 1's frame time rules. Its state says 3 ticks while this machine has 7: as player 2 it
// changes to 3, as player 1 it keeps 7.
TEST_F(NetMachine, PlayerTwoOfAPeerToPeerGameFliesItsNextFrameWithPlayerOnesTime) {
    net_client_server = 0;
    game_mode = 2;
    remote = 1;
    struct row {
        int32_t own_number;  // two_player_number of this machine
        int32_t ticks_after;
    } rows[] = {{2, 3}, {1, 7}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.own_number);
        two_player_number = r.own_number;
        net_own_index = r.own_number - 1;
        link_frame_ticks = 7;
        // A second state from a player within a frame is ignored, so the marks are cleared to let
        // the second row's state count.
        std::memset(net_state_seen, 0, sizeof net_state_seen);
        net_state_count = 0;
        // Gives the partner's index: 0 when this machine is player 2, and 1 when it is player 1.
        int32_t partner = 2 - r.own_number;
        net_message m = from(NET_OWN_STATE, partner);
        m.ticks = 3;
        deliver(m, partner);
        EXPECT_EQ(link_frame_ticks, r.ticks_after);
        // Its own state carries the time it flies its next frame with.
        sent.clear();
        net_send_own_state();
        ASSERT_EQ(sent_of(NET_OWN_STATE), 1);
        EXPECT_EQ(sent.back().m.ticks, r.ticks_after);
    }
    two_player_number = 1;
    link_frame_ticks = 0;
}

// When the server leaves in flight, the next active player, 1, takes the role and the old server's
// drone goes. The start flag must stay set so that the game goes on.
TEST_F(NetMachine, AHandOverInFlightKeepsTheGameGoingUnderTheNextPlayer) {
    net_own_index = 2;
    net_cs.started = 1;
    deliver(from(NET_SERVER_HANDOVER, 0), 0, 500);
    EXPECT_EQ(net_server_index, 1);
    EXPECT_EQ(net_player_table[0].slot, NET_SLOT_LEFT);
    EXPECT_EQ(drones[0].dead, 1);
    EXPECT_EQ(net_cs.started, 1) << "the clients go on answering the new server";
    // The hand-over arrived at 500, and the client gives the new server 2000 more: 2500.
    EXPECT_EQ(net_cs.client_deadline, 2500);
    EXPECT_EQ(comms.back(), "SERVER LEFT");
    // Now only the new server's snapshots count.
    net_message snap;
    snap.type = NET_SNAPSHOT;
    net_cs.snapshot_pending = 0;
    // The same snapshot is delivered twice, and only the sender differs: the old server's is
    // ignored, the new one's is kept.
    deliver(snap, 0);
    EXPECT_EQ(net_cs.snapshot_pending, 0);
    deliver(snap, 1);
    EXPECT_EQ(net_cs.snapshot_pending, 1);

    // In the lobby a hand-over only clears the start flags.
    game_running = 0;
    net_server_index = 1;
    net_cs.started = 1;
    deliver(from(NET_SERVER_HANDOVER, 1), 1);
    EXPECT_EQ(net_cs.started, 0);
    EXPECT_EQ(net_server_index, 1);
}

// Once a client-server flight starts, a machine joining with a lower address must not renumber
// the players whose drones and scores the game holds by index.
TEST_F(NetMachine, AClientServerStartFreezesThePlayersNumbering) {
    // A sorting of 0 means the numbering was frozen, and -1 that it was not touched. Only the
    // server may send the start, so a client that tries sends nothing and freezes nothing.
    struct step {
        const char* what;
        int32_t own;
        int32_t type;  // received from the server, or 0: this machine sends the start
        int32_t sorting;
    };
    const step steps[] = {
        {"the server sends the start", 0, 0, 0},
        {"a client sends no start", 2, 0, -1},
        {"a client hears the start", 2, NET_START, 0},
        {"a client hears all ready", 2, NET_ALL_READY, 0},
        {"a client hears the server's state", 2, NET_CLIENT_STATE, -1},
    };
    for (const step& c : steps) {
        // Cleared for each row, or a 0 from the row before would pass for this one's.
        sorting = -1;
        sent.clear();
        net_own_index = c.own;
        if (c.type)
            deliver(from(c.type, 0), 0);
        else
            net_send_start();
        EXPECT_EQ(sorting, c.sorting) << c.what;
        EXPECT_EQ(sent_of(NET_START), c.type == 0 && c.own == 0 ? 1 : 0) << c.what;
    }
    sorting = -1;
    net_own_index = 0;
    net_send_server_handover();
    EXPECT_EQ(sorting, 0) << "the hand-over goes through the same sender";
}

// One message holds at most 63 kills. Of 70 the first call sends 63, the second the other 7, and
// the third nothing.
TEST_F(NetMachine, KillListsCarryWhatOneMessageCannotHold) {
    net_client_server = 0;
    game_mode = 2;
    for (int32_t i = 0; i < 70; i++) killpass_add_kill(0, i % 4, 1);
    net_send_kill_list();
    net_send_kill_list();
    net_send_kill_list();
    ASSERT_EQ(sent_of(NET_KILL_LIST), 2) << "nothing is sent once the list is empty";
    EXPECT_EQ(sent[0].m.count, 63);
    EXPECT_EQ(sent[1].m.count, 7);
    // The second message begins with the kill added at i = 63, whose drone number is 63 % 4, or 3.
    EXPECT_EQ(sent[1].m.kills[0].drone_number, 63 % 4) << "in the order they were added";

    // Applied: the user's aircraft is shot down, another drone destroyed, an unknown one passed.
    user = &drones[1];
    net_message list = from(NET_KILL_LIST, 2);
    list.count = 3;
    // Entries here are drone number, task, side, while killpass_add_kill takes the task first. The
    // three are player 1's aircraft, the computer's aircraft and a number nobody has.
    list.kills[0] = {1, 0, 2};
    list.kills[1] = {40, 2, 1};
    list.kills[2] = {41, 2, 1};
    deliver(list, 2);
    EXPECT_EQ(ended, std::vector<int32_t>{END_SHOT_DOWN});
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].first, &ai);
    EXPECT_EQ(destroyed[0].second, 1);
}

// A restart must replace position, speed and update time together. If the old 400 knots stayed,
// dead reckoning would carry the player away from its restart point.
TEST_F(NetMachine, ARestoredPlayerIsCarriedOnFromItsRestartPointNotFromWhereItDied) {
    // BRAVO died at 400 knots far to the east and starts again on the ground to the west: the
    // server's dead reckoning and the drone's moves from the table start at the restart.
    net_player& p = net_player_table[2];
    p.state.position = {90000000, 2000, 500000};
    matrix_identity(p.state.orientation);
    p.speed = 400;
    p.last_update = 0;
    net_message m = from(NET_RESTORED, 2);
    m.state.position = {1000, 2000, 300};
    matrix_identity(m.state.orientation);
    m.vehicle = 606;
    deliver(m, 2, 1000);
    EXPECT_EQ(p.state.position.x, 1000);
    EXPECT_EQ(p.state.position.z, 300);
    EXPECT_EQ(p.speed, 0);
    // The clock moves on by 200 after the restart arrived at 1000, which gives dead reckoning some
    // time to cover. At speed 0 nothing may move.
    netplay.now = [] { return 1200; };
    net_dead_reckon_players();
    EXPECT_EQ(p.state.position.x, 1000) << "standing at its restart point until it says more";
    EXPECT_EQ(p.state.position.y, 2000);
}

// Lines count from 0, so a list of three holds 0 to 2. Of the four choices delivered, 1 and 2 are
// passed on; 3 is one past the end and -1 is before the start.
TEST_F(NetMachine, APartnersMissionLineIsTakenWhenThisMachinesListHoldsIt) {
    // Player 1 of a cooperative game picks the second line of the three in both lists.
    static std::vector<int32_t> lines;
    // Static, because the replaced call cannot capture it; it is therefore emptied at the start.
    lines.clear();
    netplay.menu_choice = [](int32_t action, const int32_t event[5]) {
        if (action == 17) lines.push_back(event[2]);
    };
    game_running = 0;
    game_mode = 2;
    game_flow = 3;
    net_client_server = 0;
    remote = 1;
    mission_list_free();
    mission_filter_clear();
    for (int i = 0; i < 3; i++) mission_new();
    for (int32_t line : {1, 2, 3, -1}) {
        net_message m = from(NET_MENU_CHOICE, 1);
        m.action = 17;
        m.event[2] = line;
        deliver(m, 1);
    }
    mission_list_free();
    EXPECT_EQ(lines, (std::vector<int32_t>{1, 2})) << "lines 3 and -1 are not in the list";
}

// The text holds format directives on purpose: a peer's words must be shown as plain characters
// and never used as a format. The newest line of the message area is the last one kept, and the
// own line appears there as well as being sent.
TEST_F(NetMachine, ChatFromAPeerIsShownAsTyped) {
    net_message m = from(NET_CHAT, 1);
    std::strcpy(m.chat, "%s%n%x");
    deliver(m, 1);
    EXPECT_STREQ(msg_text[MSG_LINES_KEPT - 1], "> ALPHA : %s%n%x");
    net_send_chat("roger");
    EXPECT_STREQ(msg_text[MSG_LINES_KEPT - 1], "> SERVER: roger");
    EXPECT_EQ(sent.back().m.type, NET_CHAT);
    EXPECT_STREQ(sent.back().m.chat, "roger");
}

// The search starts after the given player and wraps round: from 1 it passes the unconnected 2 and
// gives 3, and from 3 it gives 0. With nobody left, or with an index outside the table such as 99,
// it gives this machine.
TEST_F(NetMachine, NextActivePlayerWrapsAndSkipsTheUnconnected) {
    net_player_table[2].slot = NET_SLOT_NONE;
    EXPECT_EQ(net_next_active_player(1), 3);
    EXPECT_EQ(net_next_active_player(3), 0);
    for (int32_t i = 0; i < NET_PLAYERS; i++) net_player_table[i].slot = NET_SLOT_NONE;
    EXPECT_EQ(net_next_active_player(0), net_own_index) << "nobody else: this machine";
    EXPECT_EQ(net_next_active_player(99), net_own_index);
}

// Here nodes 0 to 2 count as heard whatever their slots say, so only the mark for having left can
// rule a player out. From 1 the search must pass over 0 and give 2.
TEST_F(NetMachine, APlayerWhoLeftIsNeverTheNextServerThoughItsMachineIsHeardAgain) {
    // Player 0 handed over and went back to the lobby, whose announcements bring its node back;
    // player 1 then leaves too: the role comes to this machine, not to the lobby.
    netplay.node_used = [](int32_t n) { return static_cast<int32_t>(n <= 2); };
    net_own_index = 2;
    for (int32_t i = 3; i < NET_PLAYERS; i++) net_player_table[i].slot = NET_SLOT_NONE;
    net_player_table[0].slot = NET_SLOT_LEFT;
    EXPECT_EQ(net_next_active_player(0), 1);
    net_player_table[1].slot = NET_SLOT_LEFT;
    EXPECT_EQ(net_next_active_player(1), 2);
    EXPECT_EQ(net_next_active_player(2), 2);
}

}  // namespace

// The flight keeps the wind direction as a 32-bit angle whose full range is one turn, while the
// message carries degrees. The test follows a direction out from the server and back in at a
// client.
TEST_F(NetMachine, TheWindTravelsInWholeDegreesAndArrivesAsABinaryAngle) {
    game_running = 0;
    // One degree is 2^32 / 360, about 11930464.7, rounded up. 359 of them still fit 32 bits, but
    // 360 would pass the end.
    const uint32_t degree = 11930465u;
    struct row {
        int32_t degrees;
    } rows[] = {{0}, {90}, {270}, {359}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.degrees);
        sent.clear();
        wind_speed = 8;
        // Multiplied as unsigned, because from 180 degrees on the angle no longer fits a signed
        // value; 270 degrees is kept as a negative number.
        wind_direction = static_cast<int32_t>(static_cast<uint32_t>(r.degrees) * degree);
        net_send_wind();
        ASSERT_EQ(sent_of(NET_WIND), 1);
        EXPECT_EQ(sent.back().m.wind_direction, r.degrees) << "the message check takes 0..359";
        EXPECT_EQ(sent.back().m.wind_speed, 8);
        // The server's wind arrives at a client and is kept as the flight keeps it; a client's
        // is refused.
        net_message m = sent.back().m;
        // The message just sent as server is now received as client 1, with the wind cleared first
        // so that the values can only come from it.
        net_own_index = 1;
        wind_direction = wind_speed = 0;
        deliver(m, 0);
        EXPECT_EQ(static_cast<uint32_t>(wind_direction), static_cast<uint32_t>(r.degrees) * degree);
        EXPECT_EQ(wind_speed, 8);
        // The same wind under BRAVO's name and node: only the server may set it, so the speed must
        // stay 0.
        m.sender = 2;
        std::strcpy(m.name, "BRAVO");
        wind_speed = 0;
        deliver(m, 2);
        EXPECT_EQ(wind_speed, 0);
        net_own_index = 0;
    }
    // Just short of a whole turn rounds to north, never to 360, which the check refuses.
    wind_direction = -1;
    net_send_wind();
    EXPECT_EQ(sent.back().m.wind_direction, 0);
}

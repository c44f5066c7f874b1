#include "game/netplay/links.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/netplay/link.h"
#include "game/netplay/netplay.h"
#include "library/maths/maths.h"
#include "library/system/event.h"
#include "library/system/key.h"

namespace {

// A peer-to-peer machine on a fake clock: every wait for the network moves the clock one tick.
struct LinkFrames : ::testing::Test {
    static LinkFrames* self;
    int32_t clock = 10000;
    std::vector<std::pair<int32_t, int32_t>> sent;  // time, type
    std::vector<std::string> comms;
    std::vector<int32_t> ended;
    std::vector<net_message> inbox;  // from the peer, handed over at the next dispatch
    drone peer{};

    void SetUp() override {
        self = this;
        netplay_use_default_calls();
        netplay.now = [] { return self->clock; };
        netplay.wait = [](int32_t) { self->clock++; };
        netplay.poll = [] {};
        netplay.dispatch = [] {
            for (const net_message& m : self->inbox) {
                uint8_t raw[600];  // a snapshot is longer than the other messages
                int32_t length = net_write_message(m, raw, sizeof raw);
                net_receive_datagram(1, raw, length, self->clock);
            }
            self->inbox.clear();
        };
        netplay.send_all = [](const void* d, int32_t n) {
            net_message m;
            ASSERT_TRUE(net_read_message(static_cast<const uint8_t*>(d), n, &m));
            self->sent.push_back({self->clock, m.type});
        };
        netplay.comms = [](const char* t, int32_t, int32_t) { self->comms.push_back(t); };
        netplay.end_flight = [](int32_t r) { self->ended.push_back(r); };
        netplay.assign_all = [] {};
        net_game_active = 1;
        net_client_server = 0;
        connection_type = 3;
        game_mode = 2;
        game_running = 1;
        net_own_index = 0;
        net_server_index = 0;
        net_reset_player_names();
        net_player_table[0].slot = 0;
        net_player_table[1].slot = 1;
        net_player_table[1].player_drone = &peer;
        net_other_count = 1;
        net_state_count = net_enter_count = 0;
        net_state_frame = 0;
        net_given_up_clear();
        for (int32_t i = 0; i < NET_PLAYERS; i++) net_state_taken[i] = net_state_early[i] = 0;
        net_link_given_up = 0;
        for (int32_t& t : net_last_heard) t = clock;
    }
    void TearDown() override {
        netplay_use_default_calls();
        net_player_table[1].player_drone = nullptr;
        net_game_active = net_client_server = connection_type = game_mode = game_running = 0;
        net_own_index = -1;
        net_other_count = 0;
    }
    // The peer's state of one of its frames, which says the frame time it hands over.
    static net_message state_of(int32_t frame, int32_t ticks) {
        net_message m;
        m.type = NET_OWN_STATE;
        m.sender = 1;
        m.state.position = {1000 * frame, 2000, 300};
        m.frame = frame;
        m.ticks = ticks;
        return m;
    }
    std::vector<int32_t> send_times(int32_t type, int32_t from) const {
        std::vector<int32_t> t;
        for (auto& s : sent)
            if (s.second == type) t.push_back(s.first - from);
        return t;
    }
};
LinkFrames* LinkFrames::self = nullptr;

TEST_F(LinkFrames, TheStateWaitWithNoOthersReturnsAtOnce) {
    net_other_count = 0;
    net_wait_state_sync();
    EXPECT_EQ(clock, 10000);
    EXPECT_TRUE(sent.empty());
}

TEST_F(LinkFrames, AFlightThatIsEndingDoesNotWaitForStatesItNoLongerTakes) {
    // The player quit in this frame: the partner's states are refused from now on, so a wait
    // would only run through its five resends.
    game_running = 0;
    net_wait_state_sync();
    EXPECT_EQ(clock, 10000);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(comms.empty());
}

TEST_F(LinkFrames, TheStateWaitResendsAt200ThenEvery400AndGivesUpAfterTheFifth) {
    net_wait_state_sync();
    EXPECT_EQ(send_times(NET_OWN_STATE, 10000), (std::vector<int32_t>{201, 602, 1003, 1404}));
    EXPECT_EQ(comms, (std::vector<std::string>{"Network Failed", "Re-Syncing"}));
    EXPECT_TRUE(ended.empty()) << "a slow peer that was heard lately keeps the game";
    EXPECT_EQ(net_state_count, 0);
}

TEST_F(LinkFrames, ASilentPeerEndsTheFlightAndLaterFramesDoNotWait) {
    net_last_heard[1] = clock - 1900;
    net_wait_state_sync();
    EXPECT_EQ(ended, std::vector<int32_t>{END_LINK_TIMEOUT});
    EXPECT_EQ(comms, std::vector<std::string>{"Network Failed"});
    EXPECT_EQ(clock, 10101);
    int32_t before = clock;
    net_wait_state_sync();
    EXPECT_EQ(clock, before) << "the next frame does not wait for it";
}

TEST_F(LinkFrames, EachFrameTakesThePeersStateOfThatFrameWhateverComesEarlyOrAgain) {
    // This machine is player 2 and flies each next frame with player 1's frame time. Player 1
    // finishes a frame first and sends its next before this machine reads the first, or resends
    // one this machine already has: each frame still takes that frame's state and time.
    two_player_number = 2;
    struct frame_case {
        std::vector<net_message> arrive;  // before this frame's wait
        int32_t ticks_after, x_after;
    } frames[] = {
        {{state_of(1, 3), state_of(2, 8), state_of(1, 3)}, 3, 1000},
        {{}, 8, 2000},
        {{state_of(2, 8), state_of(3, 6)}, 6, 3000},
        {{state_of(6, 4)}, 4, 6000},  // a peer further on than one frame is taken as it is
    };
    for (const frame_case& f : frames) {
        links_send_frame();
        SCOPED_TRACE(net_state_frame);
        inbox = f.arrive;
        int32_t before = clock;
        net_wait_state_sync();
        EXPECT_EQ(link_frame_ticks, f.ticks_after);
        EXPECT_EQ(net_player_table[1].state.position.x, f.x_after);
        EXPECT_LE(clock - before, 1) << "no frame waits for a state it already has";
        EXPECT_TRUE(comms.empty());
    }
    EXPECT_EQ(send_times(NET_OWN_STATE, 10000).size(), 4u) << "one state a frame, no resend";
    two_player_number = 1;
    link_frame_ticks = 0;
}

// Player 2's frames one by one: the peer's states that come before each frame's wait, whether
// the wait gives up ("Re-Syncing"), the frame time it flies with and the peer's place taken.
// Hands back the time flown in all.
struct player_two_frame {
    std::vector<net_message> arrive;
    bool gives_up;
    int32_t ticks_after, x_after;
};
int32_t fly_as_player_two(LinkFrames& t, const std::vector<player_two_frame>& frames) {
    two_player_number = 2;
    int32_t flown = 0;
    for (const player_two_frame& f : frames) {
        links_send_frame();
        SCOPED_TRACE(net_state_frame);
        t.inbox = f.arrive;
        t.comms.clear();
        net_wait_state_sync();
        EXPECT_EQ(!t.comms.empty(), f.gives_up);
        EXPECT_EQ(net_player_table[1].state.position.x, f.x_after);
        EXPECT_EQ(link_frame_ticks, f.ticks_after);
        flown += link_frame_ticks;
    }
    two_player_number = 1;
    link_frame_ticks = 0;
    return flown;
}

TEST_F(LinkFrames, AfterGivingUpOnAFrameTheNextFramesTakeTheirOwnStatesAndTheClockCatchesUp) {
    // This machine is player 2. Player 1 stalls in its first frames, so this machine gives up
    // on its state of frame 2 ("Re-Syncing") and flies frame 3 with the time of frame 1's; the
    // late state of frame 2 then comes with frame 3's. Frame 3 must take frame 3's state (taking
    // frame 2's would keep this machine a frame behind for good), and the time player 1's frame
    // 3 had that this one missed is made up on the next frame, so both clocks agree again.
    fly_as_player_two(*this, {
                                 {{state_of(1, 0)}, false, 0, 1000},
                                 {{}, true, 0, 1000},
                                 {{state_of(2, 4), state_of(3, 4)}, false, 8, 3000},
                                 {{state_of(4, 6)}, false, 6, 4000},
                                 {{state_of(4, 6), state_of(5, 4)}, false, 4, 5000},  // a resend changes nothing
                                 {{}, true, 4, 5000},
                                 {{state_of(7, 4), state_of(6, 6)}, false, 6, 7000},  // the late one after this frame's
                                 {{state_of(8, 4)}, false, 4, 8000},
                             });
}

TEST_F(LinkFrames, WaitsGivenUpInARowEachMakeUpTheirFrameTimeAsFarAsAFrameTakes) {
    // Player 1 stalls longer at the start (still heard: it resends its state of frame 1):
    // player 2 gives up on frames 2 and 3 in a row, flying each with frame 1's time, and the late
    // states of both come with frame 4's. The time each missed is made up, a frame taking at most
    // 200 ticks and the next the rest; a frame flown with more time than player 1's takes as much
    // off the next ones. In the end player 2 has flown as long as player 1.
    int32_t flown = fly_as_player_two(*this, {
                                 {{state_of(1, 4)}, false, 4, 1000},
                                 {{state_of(1, 4)}, true, 4, 1000},
                                 {{state_of(1, 4)}, true, 4, 1000},
                                 {{state_of(2, 200), state_of(3, 100), state_of(4, 2)}, false, 200, 4000},
                                 {{state_of(5, 3)}, false, 97, 5000},
                                 {{}, true, 97, 5000},
                                 {{state_of(6, 2), state_of(7, 20)}, false, 0, 7000},
                                 {{state_of(8, 100)}, false, 25, 8000},
                             });
    EXPECT_EQ(flown, 4 + 200 + 100 + 2 + 3 + 2 + 20 + 100) << "player 1's frames";
}

// A deathmatch of three whose server, player 0, dies in flight: neither client hears from it,
// and player 2, which has spoken only to the server, has said nothing to player 1 for long.
TEST_F(LinkFrames, AClientTakingOverFromASilentServerKeepsServingTheOtherClients) {
    static std::vector<std::pair<int32_t, int32_t>> snapshots;  // node, type
    static std::vector<drone*> left;
    snapshots.clear();
    left.clear();
    drone server_jet{}, other_jet{};
    netplay.send = [](int32_t node, const void* d, int32_t n) {
        net_message m;
        ASSERT_TRUE(net_read_message(static_cast<const uint8_t*>(d), n, &m));
        snapshots.push_back({node, m.type});
    };
    netplay.node_used = [](int32_t n) { return n < 3 ? 1 : 0; };
    netplay.drone_leaves = [](drone* d) { left.push_back(d); };
    net_client_server = 1;
    game_mode = 4;
    net_player_table[0].player_drone = &server_jet;
    net_player_table[1].player_drone = nullptr;
    net_player_table[2].slot = 2;
    net_player_table[2].player_drone = &other_jet;
    net_cs.started = 1;
    for (int32_t own : {1, 2}) {
        SCOPED_TRACE(own);
        net_own_index = own;
        net_cs.snapshot_pending = 0;
        net_server_index = 0;
        for (int32_t i = 0; i < 3; i++) net_player_table[i].slot = static_cast<uint8_t>(i);
        net_last_heard[0] = clock;
        net_last_heard[3 - own] = clock - 8000;
        net_cs.client_deadline = clock + 2000;
        left.clear();
        comms.clear();
        links_sync_frame();
        // Both clients give the server up and agree on player 1 in its place.
        EXPECT_EQ(net_server_index, 1);
        EXPECT_EQ(net_player_table[0].slot, NET_SLOT_LEFT);
        EXPECT_EQ(left, std::vector<drone*>{&server_jet}) << "the dead server's jet goes";
        EXPECT_EQ(comms, std::vector<std::string>{std::string(net_player_table[0].name) + " LEFT"});
        EXPECT_EQ(net_cs.started, 1);
    }
    // Player 1, the server now, sends player 2 its snapshots, and drops it only once it has
    // answered none of them for 10 s.
    net_own_index = 1;
    snapshots.clear();
    links_sync_frame();
    EXPECT_EQ(snapshots, (std::vector<std::pair<int32_t, int32_t>>{{2, NET_SNAPSHOT}}));
    EXPECT_EQ(net_player_table[2].slot, 2);
    clock += 2001;
    snapshots.clear();
    links_sync_frame();
    EXPECT_TRUE(snapshots.empty());
    EXPECT_EQ(net_player_table[2].slot, NET_SLOT_LEFT);
    net_player_table[0].player_drone = net_player_table[2].player_drone = nullptr;
    net_player_table[1].player_drone = &peer;
    net_cs = {};
}

// A client-server flight held 12 s in its quit prompt, then flown on: the server keeps its clients'
// frames going and keeps them, and a client keeps answering its server, so that neither is taken
// for gone (after 10 s) and the game goes on as one.
TEST_F(LinkFrames, AFlightHeldInItsQuitPromptKeepsItsClientServerLinkAlive) {
    static std::vector<std::pair<int32_t, int32_t>> out;  // time, type
    netplay.send = [](int32_t, const void* d, int32_t n) {
        net_message m;
        ASSERT_TRUE(net_read_message(static_cast<const uint8_t*>(d), n, &m));
        out.push_back({self->clock, m.type});
    };
    drone jet{};
    net_client_server = 1;
    game_mode = 4;
    net_cs.started = 1;
    for (bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "client");
        out.clear();
        // Player 1 (the other machine, whose messages come from node 1) is the client or the
        // server.
        net_server_index = server ? 0 : 1;
        net_player_table[1].slot = 1;
        net_player_table[1].player_drone = &jet;
        net_cs.snapshot_pending = 0;
        net_cs.client_deadline = clock + 2000;
        for (int32_t& t : net_last_heard) t = clock;
        size_t answered = 0;
        int32_t start = clock;
        for (; clock < start + 2400; clock++) {
            links_hold_frame();
            // What the other machine sends back: a client answers each snapshot; a server sends
            // one a frame.
            net_message m;
            m.sender = 1;
            m.state.position = {1000, 2000, 300};
            if (server) {
                m.type = NET_CLIENT_STATE;
                for (; answered < out.size(); answered++) inbox.push_back(m);
            } else if (clock % 2 == 0) {
                m.type = NET_SNAPSHOT;
                for (net_snapshot_record& r : m.snapshot) r.position = {1000, 2000, 300};
                inbox.push_back(m);
            }
        }
        int32_t want = server ? NET_SNAPSHOT : NET_CLIENT_STATE;
        int32_t last = start, longest = 0;
        for (auto [t, type] : out) {
            EXPECT_EQ(type, want);
            longest = std::max(longest, t - last);
            last = t;
        }
        EXPECT_GE(out.size(), 1000u) << "a message a frame or so";
        EXPECT_LE(longest, 4);
        // Flown on: the server still serves player 1, the client still has its server.
        out.clear();
        if (!server) {
            net_message m;
            m.type = NET_SNAPSHOT;
            for (net_snapshot_record& r : m.snapshot) r.position = {1000, 2000, 300};
            inbox.push_back(m);
        }
        links_sync_frame();
        EXPECT_EQ(net_player_table[1].slot, 1);
        EXPECT_EQ(net_server_index, server ? 0 : 1);
        if (server) {
            EXPECT_EQ(out, (std::vector<std::pair<int32_t, int32_t>>{{clock, NET_SNAPSHOT}}));
        }
        inbox.clear();
    }
    net_player_table[1].player_drone = &peer;
    net_cs = {};
}

TEST_F(LinkFrames, TheEnterSyncResendsEvery2000AndPlaysAloneAfterSix) {
    net_wait_enter_sync();
    EXPECT_EQ(send_times(NET_ENTER_GAME, 10000), (std::vector<int32_t>{0, 2000, 4000, 6000, 8000, 10000}));
    EXPECT_EQ(net_game_active, 0);
    EXPECT_EQ(net_other_count, 0);
    EXPECT_EQ(clock, 22000);
}

// The enter-game message of a machine that reached its flight first can find its peer still in
// the lobby, which drops it, and it resends only every 10 s, and not at all once it has heard
// the peer: each machine answers the peer's first message once with its own.
TEST_F(LinkFrames, EachMachineAnswersThePeersFirstEnterGameOnceWithItsOwn) {
    static int32_t arrives_at;
    const struct {
        int32_t arrives;                 // the peer's first, after this machine's flight starts
        std::vector<int32_t> sent;      // this machine's enter-game messages
        int32_t waited;
    } cases[] = {
        {-1, {0}, 0},          // heard while this machine loaded its flight: no answer needed
        {300, {0, 300}, 300},  // heard in the sync: answered (the peer may have missed ours)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrives);
        std::memset(net_enter_seen, 0, sizeof net_enter_seen);
        net_enter_count = net_enter_sent = 0;
        net_game_active = 1;
        net_other_count = 1;
        sent.clear();
        int32_t start = clock;
        arrives_at = c.arrives < 0 ? -1 : start + c.arrives;
        netplay.dispatch = [] {
            if (arrives_at < 0 || self->clock < arrives_at) return;
            arrives_at = -1;
            net_message e;
            e.type = NET_ENTER_GAME;
            e.sender = 1;
            e.state.position = {1000, 2000, 300};
            uint8_t raw[NET_MESSAGE_SIZE];
            net_receive_datagram(1, raw, net_write_message(e, raw, sizeof raw), self->clock);
        };
        if (c.arrives < 0) {
            arrives_at = 0;
            netplay.dispatch();
        }
        links_start_game();
        EXPECT_EQ(send_times(NET_ENTER_GAME, start), c.sent);
        EXPECT_EQ(clock - start, c.waited);
        EXPECT_EQ(net_game_active, 1) << "both play together";
        // In flight a resend of the peer's, or its answer to ours, is not answered again.
        arrives_at = 0;
        netplay.dispatch();
        EXPECT_EQ(send_times(NET_ENTER_GAME, start), c.sent) << "only a first is answered";
    }
}

// A client whose server died right after its launch waits a minute for a start that never
// comes, and a player whose partner is gone a minute for its enter-game message: Ctrl+Q held
// ends each start wait at once, and the flight with it.
TEST_F(LinkFrames, CtrlQHeldEndsAStartWaitAndItsFlight) {
    netplay.send = [](int32_t, const void* d, int32_t n) { netplay.send_all(d, n); };
    const struct {
        const char* wait;
        bool client_server;
        int32_t own;
        void (*run)();
        int32_t ticks_alone;  // how long it waits for nobody
        int32_t flies_alone;  // and whether its flight then goes on
    } waits[] = {
        {"a client's wait for its start", true, 1, server_client_wait, 12600, 0},
        {"the server's wait for its clients", true, 0, server_wait_clients, 1600, 1},
        {"the enter sync", false, 0, net_wait_enter_sync, 12000, 1},
    };
    for (const auto& w : waits) {
        for (bool quit : {false, true}) {
            SCOPED_TRACE(std::string(w.wait) + (quit ? ", Ctrl+Q held" : ""));
            net_client_server = w.client_server;
            net_own_index = w.own;
            net_server_index = 0;
            net_other_count = 1;
            net_game_active = game_running = 1;
            net_cs = {};
            net_player_table[1 - w.own].flags = 0;
            if (quit) {
                key_post_code(0x1D);
                key_post_code(0x10);
            }
            int32_t start = clock;
            w.run();
            if (quit) {
                key_post_code(0x10 | 0x80);
                key_post_code(0x1D | 0x80);
            }
            event_reset_for_tests();
            EXPECT_EQ(game_running, quit ? 0 : w.flies_alone);
            EXPECT_EQ(clock - start, quit ? 0 : w.ticks_alone);
        }
    }
    net_cs = {};
}

TEST_F(LinkFrames, EveryFrameSetsTheLibraryGeneratorsToKnownStates) {
    for (int32_t connection : {0, 3}) {
        connection_type = connection;
        lib_random_seed = 777;
        lib_srand(888);
        links_send_frame();
        EXPECT_EQ(lib_random_seed, 1u) << connection;
        EXPECT_EQ(lib_rand_state(), connection ? 1u : 888u) << "alone, rand goes its own way";
        // Looks and sounds draw apart from the world's numbers in lock-step play only.
        uint32_t before = lib_rand_state();
        lib_looks_rand();
        EXPECT_EQ(lib_rand_state() == before, connection == 3) << connection;
    }
    EXPECT_EQ(send_times(NET_OWN_STATE, 10000).size(), 1u) << "only the network game sends its state";
    links_player_left();
    uint32_t before = lib_rand_state();
    lib_looks_rand();
    EXPECT_NE(lib_rand_state(), before) << "after the flight, as alone";
}

TEST_F(LinkFrames, APeerToPeerFrameTakesThePeersStateBeforeItsStepsAndNotInTheRender) {
    // Every machine's steps must read the same states of the players: in peer-to-peer play the
    // wait stands between the own state sent and the steps; elsewhere the render keeps it.
    const struct {
        int32_t connection, client_server;
        bool waits_before_steps;
    } rows[] = {{3, 0, true}, {3, 1, false}, {1, 0, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.connection * 10 + r.client_server);
        connection_type = r.connection;
        net_client_server = r.client_server;
        net_player_table[1].state.position = {0, 0, 0};
        net_message m;
        m.type = NET_OWN_STATE;
        m.sender = 1;
        m.state.position = {5000, 6000, 700};
        m.frame = net_state_frame + 1;
        inbox = {m};
        int32_t before = clock;
        if (r.connection == 3 && !r.client_server) links_send_frame();
        links_wait_frame();
        EXPECT_EQ(net_player_table[1].state.position.x, r.waits_before_steps ? 5000 : 0);
        EXPECT_EQ(inbox.empty(), r.waits_before_steps);
        if (!r.waits_before_steps) {
            EXPECT_EQ(clock, before);
            continue;
        }
        before = clock;
        links_sync_frame();
        EXPECT_EQ(clock, before) << "the render does not wait again";
        EXPECT_EQ(send_times(NET_OWN_STATE, 10000).size(), 1u) << "no resend";
    }
}

TEST_F(LinkFrames, DeadReckoningMovesAPlayerAlongItsNoseAtItsSpeedInKnots) {
    // The server of a client-server game reckons; in lock-step play the states are exact.
    net_client_server = 1;
    net_player& p = net_player_table[1];
    p.state.position = {1000000, 2000000, 50000};
    p.state.orientation = {{FIX_ONE, 0, 0, 0, FIX_ONE, 0, 0, 0, FIX_ONE}};  // nose north
    p.speed = 400;
    p.last_update = clock;
    clock += 200;  // one second
    net_dead_reckon_players();
    EXPECT_NEAR(p.state.position.y, 2000000 + 400 * 432, 1);
    EXPECT_EQ(p.state.position.x, 1000000);
    EXPECT_EQ(p.last_update, clock);
    net_own_index = 1;  // only the server reckons
    clock += 200;
    net_dead_reckon_players();
    EXPECT_NEAR(p.state.position.y, 2000000 + 400 * 432, 1);
    net_own_index = 0;
    net_client_server = 0;
    clock += 200;
    net_dead_reckon_players();
    EXPECT_NEAR(p.state.position.y, 2000000 + 400 * 432, 1) << "peer-to-peer: player 0 too leaves it";
}

// A client's waits for its snapshot (ms): its frames move half a frame later only after 8 waits
// in a row of more than 3 ms, and the count starts again after each move, at each shorter wait
// and at each flight's start.
TEST_F(LinkFrames, AClientMovesItsFramesLaterOnlyAfterEightLongWaitsInARow) {
    struct wait_case {
        const char* what;
        std::vector<double> waits_ms;
        std::vector<int> moved_at;  // indices of the waits after which the frames move
    } cases[] = {
        {"short waits", std::vector<double>(20, 3.0), {}},
        {"long waits", std::vector<double>(17, 3.1), {7, 15}},
        {"whole frames", std::vector<double>(8, 11.0), {7}},
        {"one short among long", {6, 6, 6, 6, 6, 6, 6, 2.5, 6, 6, 6, 6, 6, 6, 6, 6}, {15}},
        {"late snapshots now and then", {1, 12, 1, 1, 14, 9, 1, 13, 1, 1, 12, 1}, {}},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.what);
        connection_type = 0;
        links_start_game();
        std::vector<int> moved;
        for (size_t i = 0; i < c.waits_ms.size(); i++)
            if (net_client_phase_late(static_cast<int64_t>(c.waits_ms[i] * 1000))) moved.push_back(static_cast<int>(i));
        EXPECT_EQ(moved, c.moved_at);
    }
    for (int i = 0; i < 7; i++) net_client_phase_late(8000);
    links_start_game();
    EXPECT_FALSE(net_client_phase_late(8000)) << "a new flight counts afresh";
}

}  // namespace

// The receiver of game messages, whole: one payload from the input sent from one node at every
// message type in turn (each at its own length, the type and sender words set so that most pass
// the first checks), on a machine that the first bytes put in the lobby or in a flight, in
// client-server or peer-to-peer play, as server or client, with some players' drones bound.
// Whatever arrives, nothing is fatal, no drone outside the table is touched, and this machine's
// own index and the others' slots stay what the network gave, but that another machine leaving the
// lobby moves those after it down one. The same bytes unpack as snapshot records to places on the
// map and rows of unit length.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/netplay/killpass.h"
#include "game/netplay/link.h"
#include "game/netplay/msgarea.h"
#include "game/netplay/players.h"
#include "library/maths/maths.h"

namespace {

drone drones[2][NET_PLAYERS];  // tasks 0 and 1, numbered 0..15
int fatals = 0;
int remote = 0;

void count_fatal(int, const char*) {
    fatals++;
}
bool in_table(const drone* d) {
    return d >= &drones[0][0] && d < &drones[0][0] + 2 * NET_PLAYERS;
}
void must_be_ours(drone* d) {
    FUZZ_CHECK(in_table(d));
}
drone* find(int32_t task, int32_t number) {
    if (task < 0 || task > 1 || number < 0 || number >= NET_PLAYERS) return nullptr;
    return &drones[task][number];
}
drone* user() {
    return net_own_index >= 0 && net_own_index < NET_PLAYERS ? &drones[0][net_own_index] : nullptr;
}

void use_fakes() {
    netplay_use_default_calls();
    netplay.send = [](int32_t, const void*, int32_t) {};
    netplay.send_all = [](const void*, int32_t) {};
    netplay.broadcast = [](const void*, int32_t) {};
    netplay.poll = [] {};
    netplay.dispatch = [] {};
    netplay.now = [] { return 1000; };
    netplay.wait = [](int32_t) {};
    netplay.self_index = [] { return net_own_index; };
    netplay.count_remote = [] { return remote; };
    netplay.node_used = [](int32_t n) { return static_cast<int32_t>(n >= 0 && n <= remote); };
    netplay.set_node_name = [](int32_t, const char*) {};
    netplay.remove_node = [](int32_t) {};
    netplay.assign_all = [] {};
    netplay.find_drone = find;
    netplay.drone_killed = [](drone* d) {
        must_be_ours(d);
        d->dead = 1;
    };
    netplay.restore_drone = [](drone* d, const net_state&, int32_t) {
        must_be_ours(d);
        d->dead = 0;
    };
    netplay.drone_leaves = [](drone* d) {
        must_be_ours(d);
        d->dead = 1;
    };
    netplay.drop_chaff = must_be_ours;
    netplay.drop_flare = must_be_ours;
    netplay.user_drone = user;
    netplay.end_flight = [](int32_t) {};
    netplay.destroy_mobile = [](drone* d, int32_t side) {
        must_be_ours(d);
        FUZZ_CHECK(side >= 0 && side <= 2);
    };
    netplay.destroy_ground_object_at = [](int32_t, int32_t, int32_t side) { FUZZ_CHECK(side >= 0 && side <= 2); };
    netplay.comms = [](const char*, int32_t, int32_t) {};
    netplay.user_killed = [] {};
    netplay.war_seed = [] { return 1u; };
    netplay.set_war_seed = [](uint32_t) {};
    netplay.log = [](const char*, const char*) {};
}

// The machine as the first two bytes give it: players 0..remote connected, this one among them.
void set_up(uint8_t a, uint8_t b) {
    game_running = a & 1;
    net_client_server = a >> 1 & 1;
    net_game_active = 1;
    remote = 1 + (a >> 2 & 3);
    net_own_index = (a >> 4 & 3) % (remote + 1);
    net_server_index = (a >> 6 & 1) % (remote + 1);
    game_mode = 1 + b % 6;
    game_flow = 5 + (b >> 3 & 1);
    msg_quack = b >> 4 & 1;
    net_reset_player_names();
    for (net_player& p : net_player_table) {
        p.state = {};
        p.player_drone = nullptr;
        p.flags = 0;
    }
    for (int32_t i = 0; i <= remote; i++) {
        net_player& p = net_player_table[i];
        p.slot = static_cast<uint8_t>(i);
        p.player_drone = (b >> 5) > i ? &drones[i & 1][i] : nullptr;
    }
    for (auto& task : drones)
        for (int32_t i = 0; i < NET_PLAYERS; i++) {
            task[i] = drone{};
            task[i].number = i;
        }
    std::memset(net_scores, 0, sizeof net_scores);
    std::memset(net_state_seen, 0, sizeof net_state_seen);
    std::memset(net_enter_seen, 0, sizeof net_enter_seen);
    net_state_count = net_enter_count = 0;
    net_other_count = remote;
    net_clear_kill_credit();
    killpass_clear();
    net_clear_start_flags();
    partner_view = 0;
}

void put32(uint8_t* at, int32_t v) {
    for (int i = 0; i < 4; i++) at[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    debug_set_exit_hook(count_fatal);
    if (size < 3) return 0;
    use_fakes();
    set_up(data[0], data[1]);
    // Which node it comes from, and whether the sender word is left as the input has it.
    int32_t node = data[2] & 15;
    bool own_sender = data[2] & 16;
    uint8_t body[NET_SNAPSHOT_SIZE] = {};
    std::memcpy(body, data + 3, size - 3 < sizeof body ? size - 3 : sizeof body);
    int32_t own = net_own_index;
    uint8_t slots[NET_PLAYERS];
    for (int32_t type = 0; type <= 42; type++) {
        int32_t length = net_message_length(type);
        if (length == 0) length = NET_MESSAGE_SIZE;
        uint8_t raw[NET_SNAPSHOT_SIZE];
        std::memcpy(raw, body, sizeof raw);
        put32(raw, type);
        if (!own_sender && type != NET_SNAPSHOT && type != NET_GAME_SETUP) put32(raw + 16, node);
        for (int32_t i = 0; i < NET_PLAYERS; i++) slots[i] = net_player_table[i].slot;
        bool in_lobby = !game_running;
        net_receive_datagram(node, raw, length, 1000 + type);
        FUZZ_CHECK(fatals == 0);
        // A message from a node touches no other player's slot and leaves this machine's index,
        bool kept = net_own_index == own;
        for (int32_t i = 0; kept && i < NET_PLAYERS; i++)
            if (i != node) kept = net_player_table[i].slot == slots[i];
        // but for another machine's departure from the lobby: the players after it move down one
        // with their nodes, this machine's index too if it came after it.
        bool departed = !kept && in_lobby && (type == NET_PLAYER_LEFT || type == NET_LEFT_GAME) &&
                        node != own && net_own_index == (own > node ? own - 1 : own) &&
                        net_player_table[NET_PLAYERS - 1].slot == NET_SLOT_NONE;
        for (int32_t k = 0; departed && k + 1 < NET_PLAYERS; k++) {
            uint8_t moved = k < node ? slots[k] : slots[k + 1] == k + 1 ? static_cast<uint8_t>(k) : slots[k + 1];
            departed = net_player_table[k].slot == moved;
        }
        FUZZ_CHECK(kept || departed);
        own = net_own_index;
        for (int32_t i = 0; i < NET_PLAYERS; i++) {
            const net_player& p = net_player_table[i];
            FUZZ_CHECK(!p.player_drone || in_table(p.player_drone));
            FUZZ_CHECK(p.state.position.x >= 0 && p.state.position.x <= NET_MAX_XY);
            FUZZ_CHECK(p.state.position.z >= 0 && p.state.position.z <= NET_MAX_Z);
            FUZZ_CHECK(std::memchr(p.name, 0, sizeof p.name) != nullptr);
        }
    }
    // Each 32 bytes as a snapshot record: a place on the map and three rows of unit length.
    for (int32_t at = 0; at + NET_SNAPSHOT_RECORD_SIZE <= NET_SNAPSHOT_SIZE; at += NET_SNAPSHOT_RECORD_SIZE) {
        net_snapshot_record r;
        net_unpack_snapshot_record(body + at, &r);
        FUZZ_CHECK(r.position.x >= 0 && r.position.y >= 0 && r.position.z >= 0);
        for (int i = 0; i < 3; i++) {
            double sum = 0;
            for (int k = 0; k < 3; k++) {
                double v = static_cast<double>(r.orientation.m[3 * i + k]) / FIX_ONE;
                sum += v * v;
            }
            FUZZ_CHECK(sum > 0.98 && sum < 1.02);
        }
    }
    // Nothing is left bound for the next input.
    for (net_player& p : net_player_table) p.player_drone = nullptr;
    game_running = 0;
    net_game_active = 0;
    return 0;
}

// The DeathMatch lobby at its limits, between real copies of the game on this machine: sixteen
// copies list each other alike and a seventeenth finds no room, a copy that dies leaves the
// others' lists, and a rogue machine's hostile messages change nothing in the lobby or in flight.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "game/netplay/messages.h"
#include "support/net_game.h"

using std::chrono::milliseconds;

namespace {

std::vector<std::string> names_of(std::initializer_list<int> copies) {
    std::vector<std::string> out;
    for (int i : copies) out.push_back(pilot_name(i));
    return out;
}

// The log line of a drawing whose last row is `row` with this name.
std::string row_text(int row, const std::string& name) {
    return "\"row\":" + std::to_string(row) + ",\"player\":" + std::to_string(row) + ",\"name\":\"" + name + "\"";
}

TEST(NetworkGameLobby, SixteenCopiesListEachOtherAlikeAndASeventeenthFindsNoRoom) {
    instance_rig rig(17);
    ASSERT_TRUE(lobby_data_write(rig));
    // The sixteen stay in the lobby about 8 s, the seventeenth, started once they all know each
    // other, about 3 s.
    for (int i = 0; i < 16; i++) lobby_copy_start(rig, i, script_to_lobby() + script_ctrl_q(2250));
    for (int i : {0, 15})
        ASSERT_TRUE(rig.wait_for_log(i, row_text(15, pilot_name(15)), milliseconds(20000))) << "copy " << i;
    lobby_copy_start(rig, 16, script_to_lobby() + script_ctrl_q(1250));
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    std::vector<std::string> all;
    for (int i = 0; i < 16; i++) all.push_back(pilot_name(i));
    for (int i = 0; i < 16; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        std::vector<lobby_view> views = lobby_views(c);
        ASSERT_FALSE(views.empty());
        // Every copy ends on the same sixteen rows in node order, the server mark on row 0.
        EXPECT_EQ(views.back().names, all);
        EXPECT_EQ(views.back().server_row, 0);
        for (const lobby_view& v : views)
            for (const std::string& n : v.names) ASSERT_NE(n, pilot_name(16)) << "the seventeenth was listed";
        EXPECT_FALSE(log_lines_with(c, "\"reason\":\"table full\"").empty()) << "the seventeenth was heard";
    }
    // The seventeenth fills its own table with the first sixteen machines it hears, itself
    // among them, and lists them; the others' indices differ from its own, so it drops what
    // they say, and nobody hears it.
    const rig_copy& last = rig.copies[16];
    EXPECT_EQ(last.status, 16) << last.stderr_text;
    std::vector<lobby_view> views = lobby_views(last);
    ASSERT_FALSE(views.empty());
    for (const lobby_view& v : views) EXPECT_LE(v.names.size(), 16u);
    EXPECT_EQ(views.back().names.size(), 16u);
    EXPECT_EQ(views.back().names.back(), pilot_name(16)) << "the highest node port lists last";
    EXPECT_FALSE(log_lines_with(last, "\"reason\":\"table full\"").empty());
}

}  // namespace

namespace {

bool wait_until(const std::function<bool()>& done, milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
}

TEST(NetworkGameLobby, ACopyKilledLeavesTheOthersListsOnceSilentForFiveSeconds) {
    instance_rig rig(3);
    ASSERT_TRUE(lobby_data_write(rig));
    for (int i = 0; i < 3; i++) lobby_copy_start(rig, i, script_to_lobby() + script_ctrl_q(2400));
    for (int i : {0, 2}) ASSERT_TRUE(rig.wait_for_log(i, row_text(2, pilot_name(2)), milliseconds(20000))) << "copy " << i;
    size_t before[3] = {rig.copies[0].log_lines().size(), 0, rig.copies[2].log_lines().size()};
    rig.signal_copy(1, SIGKILL);
    auto killed = std::chrono::steady_clock::now();
    // Copy 2 moves up to player 1 once copy 1's node is forgotten (it may have been player 1
    // before copy 1 was heard at all).
    for (int i : {0, 2}) {
        auto moved_up = [&] {
            std::vector<std::string> lines = rig.copies[static_cast<size_t>(i)].log_lines();
            for (size_t k = before[i]; k < lines.size(); k++)
                if (lines[k].find(row_text(1, pilot_name(2))) != std::string::npos) return true;
            return false;
        };
        ASSERT_TRUE(wait_until(moved_up, milliseconds(9000))) << "copy " << i;
    }
    auto gone = std::chrono::steady_clock::now() - killed;
    // Its last word came up to a second (its announcement's interval) before the kill.
    EXPECT_GE(gone, milliseconds(3800)) << "a machine silent for less than 5 s stays";
    EXPECT_LE(gone, milliseconds(8000)) << "5 s, the lobby pass of a second and the next drawing";
    ASSERT_TRUE(rig.wait_all(milliseconds(30000)));
    EXPECT_EQ(rig.copies[1].signal, SIGKILL);
    for (int i : {0, 2}) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        std::vector<lobby_view> views = lobby_views(c);
        ASSERT_FALSE(views.empty());
        EXPECT_EQ(views.back().names, names_of({0, 2}));
        EXPECT_EQ(views.back().server_row, 0);
        std::vector<std::string> expired = log_lines_with(c, "\"event\":\"node_expired\"");
        ASSERT_EQ(expired.size(), 1u);
        EXPECT_NE(expired[0].find(pilot_name(1)), std::string::npos) << expired[0];
    }
}

// A rogue machine's messages, each as the network layer passes it on: well framed, from the
// rogue's own node, but refused by the game. `node` is the index the copies give the rogue.
struct hostile_list {
    std::vector<std::vector<uint8_t>> records;
    int node;

    void add(net_message m, int32_t length = 0) {
        std::vector<uint8_t> raw(600);
        int32_t n = net_write_message(m, raw.data(), static_cast<int32_t>(raw.size()));
        if (n == 0) {  // a type never sent: a message-sized datagram of it
            n = NET_MESSAGE_SIZE;
            for (int k = 0; k < 4; k++) raw[static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(m.type) >> (8 * k));
        }
        raw.resize(static_cast<size_t>(length ? length : n));
        records.push_back(raw);
    }
    net_message of(int32_t type) const {
        net_message m;
        m.type = type;
        std::strcpy(m.name, "ROGUE");
        m.sender = node;
        m.state.position = {1000 * 256, 2000 * 256, 300 * 256};
        return m;
    }
    // Sends them all from the node port: the count sent.
    int send(const instance_rig& rig, int port, const std::string& file) const {
        std::ofstream out(file, std::ios::binary);
        for (const std::vector<uint8_t>& r : records) {
            out.put(static_cast<char>(r.size() & 0xFF)).put(static_cast<char>(r.size() >> 8));
            out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
        }
        out.close();
        std::string result = file + ".out";
        std::string cmd = std::string(NET_ROGUE_BINARY) + " --port-base " + std::to_string(rig.port_base) +
                          " --channel 0 --network-id " + std::to_string(rig.network_id) + " --messages '" + file +
                          "' --node-port " + std::to_string(port) + " > '" + result + "'";
        if (std::system(cmd.c_str()) != 0) return -1;
        return static_cast<int>(log_number(text_of(result), "sent"));
    }
};

// What a rogue sends during a flight: kills, collisions, snapshots, hand-overs, scores and the
// rest from a machine that is none of the players, others claiming to be the server, lobby
// messages, types never used and lengths that fit no type.
hostile_list flight_attack(int node) {
    hostile_list h{{}, node};
    net_message m = h.of(NET_KILL);
    m.target[0] = 0;
    h.add(m);
    m.sender = 0;  // the server's name
    m.target[0] = 1;
    h.add(m);
    m = h.of(NET_COLLIDED);
    m.target[0] = 0;
    h.add(m);
    m = h.of(NET_KILL_LIST);
    m.count = 1;
    m.kills[0] = {0, 0, 1};
    h.add(m);
    m = h.of(NET_GOB_LIST);
    m.count = 28;
    h.add(m);
    m = h.of(NET_SCORES);
    for (int32_t& s : m.scores) s = 99;
    h.add(m);
    for (int32_t type : {NET_SNAPSHOT, NET_SERVER_HANDOVER, NET_CLIENT_STATE, NET_CLIENT_READY, NET_CLIENT_LEFT,
                         NET_RESTORED, NET_LEFT_GAME, NET_GAME_WON, NET_ENTER_GAME, NET_OWN_STATE, NET_ALL_READY,
                         NET_START, NET_OBJECT_DESTROYED, NET_CRASHED, NET_CHAFF, NET_FLARE, NET_ANNOUNCE, NET_READY,
                         NET_LAUNCH, NET_OPTIONS, NET_WIND, NET_GAME_SETUP})
        h.add(h.of(type));
    m = h.of(NET_WEAPON_FIRED);
    m.weapon_type = 20;
    h.add(m);
    m = h.of(NET_CHAT);
    std::strcpy(m.chat, "%s%s%n%s%n");
    h.add(m);
    for (int32_t type : {0, 1, 11, 14, 15, 25, 34, 38, 42, -1}) h.add(h.of(type));
    // Lengths the network passes on, but not for this type (it refuses the others).
    for (int32_t length : {24, 516}) h.add(h.of(NET_KILL), length);
    h.add(h.of(NET_SNAPSHOT), NET_MESSAGE_SIZE);
    return h;
}

// And in the lobby: the server's options, launch, wind and ready from another machine, names
// claimed for others, two-player messages, flight messages.
hostile_list lobby_attack(int node) {
    hostile_list h{{}, node};
    net_message m = h.of(NET_OPTIONS);
    m.options[0] = m.options[1] = 1;
    h.add(m);
    m = h.of(NET_WIND);
    m.wind_speed = 200;
    m.wind_direction = 90;
    h.add(m);
    for (int32_t type : {NET_LAUNCH, NET_READY, NET_SERVER_HANDOVER, NET_MENU_CHOICE, NET_GAME_SETUP, NET_KILL,
                         NET_SCORES, NET_SNAPSHOT, NET_ENTER_GAME})
        h.add(h.of(type));
    m = h.of(NET_ANNOUNCE);
    m.sender = 0;
    h.add(m);
    m = h.of(NET_NEW_NAME);
    m.sender = 1;
    h.add(m);
    for (int32_t type : {0, 11, 25, 42}) h.add(h.of(type));
    h.add(h.of(NET_OPTIONS), 24);
    return h;
}

// True once the copy's list was drawn again after its flight.
bool back_in_lobby(const rig_copy& c) {
    long last_frame = -1, last_row = -1, n = 0;
    for (const std::string& l : c.log_lines()) {
        if (l.find("\"event\":\"frame\"") != std::string::npos) last_frame = n;
        if (l.find("\"event\":\"lobby_row\"") != std::string::npos) last_row = n;
        n++;
    }
    return last_frame >= 0 && last_row > last_frame;
}


TEST(NetworkGameLobby, ARogueMachineChangesNothingInFlightOrInTheLobby) {
    instance_rig rig(2);
    ASSERT_TRUE(lobby_data_write(rig));
    // Copy 0, the server, takes off for both; the client leaves its flight first, so the server
    // stays the server; both are back in the lobby before they quit.
    lobby_copy_start(rig, 0, script_to_lobby() + script_click(1300, 577, 405) + script_ctrl_q(2100) +
                                 script_key(2120, "0x15") + script_ctrl_q(2700));
    lobby_copy_start(rig, 1, script_to_lobby() + script_ctrl_q(2000) + script_key(2020, "0x15") + script_ctrl_q(2700));
    // The rogue's node port is above both copies', so it takes index 2 and moves nobody.
    const int rogue_port = rig.node_port(2), rogue = 2;
    int sent = 0;
    auto flying = [&] {
        for (const rig_copy& c : rig.copies)
            if (log_lines_with(c, "\"event\":\"frame\"").size() < 20) return false;
        return true;
    };
    ASSERT_TRUE(wait_until(flying, milliseconds(20000)));
    int n = flight_attack(rogue).send(rig, rogue_port, (rig.root.path / "flight.bin").string());
    ASSERT_GT(n, 0);
    sent += n;
    ASSERT_TRUE(wait_until([&] { return back_in_lobby(rig.copies[0]) && back_in_lobby(rig.copies[1]); },
                           milliseconds(20000)));
    n = lobby_attack(rogue).send(rig, rogue_port, (rig.root.path / "lobby.bin").string());
    ASSERT_GT(n, 0);
    sent += n;
    ASSERT_TRUE(rig.wait_all(milliseconds(30000)));
    for (int i = 0; i < 2; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        for (const char* report : {"FATAL", "AddressSanitizer", "runtime error", "LeakSanitizer"})
            EXPECT_EQ(c.stderr_text.find(report), std::string::npos) << c.stderr_text;
        // Everything the rogue sent reached the game and was refused there.
        std::string from_rogue = ",\"node\":" + std::to_string(rogue) + ",";
        int dropped = 0;
        std::set<std::string> reasons;
        for (const std::string& l : log_lines_with(c, from_rogue)) {
            EXPECT_EQ(l.find("\"message_received\""), std::string::npos) << l;
            if (l.find("\"message_dropped\"") == std::string::npos) continue;
            dropped++;
            reasons.insert(log_text(l, "drop"));
        }
        EXPECT_EQ(dropped, sent);
        for (const char* why : {"not a player", "not from the server", "sender", "length", "type", "unused type"})
            EXPECT_TRUE(reasons.count(why)) << why;
        // One take-off, the server's; no score changed.
        EXPECT_EQ(log_lines_with(c, "\"result\":\"take off\"").size(), 1u);
        EXPECT_TRUE(log_lines_with(c, "\"event\":\"scores\"").empty());
        // Once the two players know each other they keep their rows and the server its mark;
        // the rogue, never named, shows only as a machine still connecting.
        std::vector<lobby_view> views = lobby_views(c);
        size_t known = 0;
        while (known < views.size() && views[known].names != names_of({0, 1})) known++;
        ASSERT_LT(known, views.size());
        for (size_t k = known; k < views.size(); k++) {
            const lobby_view& v = views[k];
            ASSERT_GE(v.names.size(), 2u);
            EXPECT_EQ(v.names[0], pilot_name(0));
            EXPECT_EQ(v.names[1], pilot_name(1));
            EXPECT_EQ(v.server_row, 0);
            for (size_t k = 2; k < v.names.size(); k++) EXPECT_EQ(v.names[k], "Connecti");
        }
    }
}

}  // namespace

// Network play between real copies of the game on this machine: the lobby, a deathmatch flown
// together and the server's departure, read from each copy's network log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_data.h"
#include "support/frame_text.h"
#include "support/instance_rig.h"
#include "support/png_read.h"
#include "support/run_vyr.h"

using std::chrono::milliseconds;

namespace {

std::string key_held(int at, const char* scan, int held) {
    std::ostringstream s;
    s << at << " key " << scan << " down\n" << at + held << " key " << scan << " up\n";
    return s.str();
}

std::string key_press(int at, const char* scan) {
    return key_held(at, scan, 3);
}

// Main screen, Combat, Network: the DeathMatch screen.
std::string to_lobby() {
    return script_skip_intro() + script_click(550, 500, 215) + script_click(650, 500, 265);
}

// The quit prompt of a flight answered Y.
std::string leave_flight(int at) {
    return script_ctrl_q(at) + key_press(at + 20, "0x15");
}

// A whole number after "key": in a log line.
long number_after(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

std::vector<std::string> lines_with(const rig_copy& c, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : c.log_lines())
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

// The part of a frame line that is about one player.
std::string player_in(const std::string& frame, int slot) {
    size_t at = frame.find("{\"slot\":" + std::to_string(slot) + ",");
    if (at == std::string::npos) return "";
    return frame.substr(at, frame.find('}', at) - at);
}

// Copies of the game on this machine, each in a fresh copy of the demo data.
template <int copies>
struct linked_copies : ::testing::Test {
    instance_rig rig{copies};
    std::filesystem::path data_of(int i) const {
        return rig.copies[static_cast<size_t>(i)].dir / "data";
    }
    void prepare(int i) { ASSERT_TRUE(demo_data_write(data_of(i))); }
    // Every frame is dumped unless the extra words say otherwise.
    void start(int i, const std::string& script, std::vector<std::string> extra = {}) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::filesystem::path data = data_of(i);
        if (!std::filesystem::exists(data)) prepare(i);
        std::filesystem::path file = c.dir / "script.txt";
        std::ofstream(file) << script;
        std::vector<std::string> env{"VYR_VIDEO=headless", "VYR_CLOCK=virtual",
                                     "VYR_SCRIPT=" + file.string(),
                                     "VYR_DUMP=" + c.frames().string(), "VYR_SCRIPT_TIMEOUT=20"};
        env.insert(env.end(), extra.begin(), extra.end());
        rig.start(i, VYR_BINARY, {}, env, data);
    }
};
using NetworkGame = linked_copies<2>;

TEST_F(NetworkGame, TwoCopiesMeetTakeOffTogetherAndTheServerHandsOver) {
    // Copy 1 types its name; copy 0, the lowest address and so the server, takes off for both and
    // leaves its flight first; copy 1 flies on under itself as the server, then leaves too.
    // Esc empties the name field, which shows the current name.
    std::string name = script_click(900, 517, 91) + key_press(940, "0x01");
    int t = 960;
    for (const char* scan : {"0x11", "0x18", "0x26", "0x21"}) name += key_press(t += 20, scan);
    name += key_press(t + 20, "0x1c");
    // In flight copy 1 opens the chat line (Shift+M), types "hi" and sends it.
    std::string chat = "1900 key 0x2a down\n" + key_press(1902, "0x32") + "1907 key 0x2a up\n" +
                       key_press(1920, "0x23") + key_press(1930, "0x17") + key_press(1940, "0x1c");
    start(0, to_lobby() + script_click(1300, 577, 405) + leave_flight(2200) + script_ctrl_q(2600));
    start(1, to_lobby() + name + chat + leave_flight(2500) + script_ctrl_q(2800));
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    for (int i = 0; i < 2; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(c.stderr_text.find("FATAL"), std::string::npos) << c.stderr_text;
        // The lobby: both rows in node order, the server mark on row 0, the typed name shown.
        std::vector<std::string> rows = lines_with(c, "\"event\":\"lobby_row\"");
        bool server_row = false, named = false;
        std::string last_row1;
        for (const std::string& r : rows) {
            server_row = server_row || (r.find("\"row\":0,\"player\":0,") != std::string::npos &&
                                        r.find("\"server\":1") != std::string::npos);
            named = named || r.find("\"row\":1,\"player\":1,\"name\":\"wolf\"") != std::string::npos;
            if (r.find("\"row\":1,") != std::string::npos) last_row1 = r;
        }
        EXPECT_TRUE(server_row);
        EXPECT_TRUE(named) << "the name typed on copy 1: " << last_row1;
        EXPECT_EQ(lines_with(c, "\"result\":\"take off\"").size(), 1u);
    }
    const rig_copy &server = rig.copies[0], &client = rig.copies[1];
    // Snapshots one way, answers the other.
    EXPECT_GT(lines_with(client, "\"event\":\"message_received\",\"type\":30,").size(), 100u);
    EXPECT_GT(lines_with(server, "\"event\":\"message_received\",\"type\":29,").size(), 100u);
    // The client's frames follow the server's snapshots, so the two clocks keep together frame
    // by frame (each machine times its own frames: under load they part by a few ticks).
    std::map<long, long> server_time;
    for (const std::string& l : lines_with(server, "\"event\":\"frame\""))
        server_time[number_after(l, "frame_count")] = number_after(l, "global_time");
    int compared = 0;
    for (const std::string& l : lines_with(client, "\"event\":\"frame\"")) {
        auto it = server_time.find(number_after(l, "frame_count"));
        if (it == server_time.end()) continue;
        EXPECT_NEAR(number_after(l, "global_time"), it->second, 200) << l;
        compared++;
    }
    EXPECT_GE(compared, 100);
    // Each sees the other where the other's jet stands: player n on stand n of the apron,
    // 340 ft apart from 512,900 ft east.
    std::vector<std::string> frames = lines_with(server, "\"event\":\"frame\"");
    ASSERT_FALSE(frames.empty());
    std::string other = player_in(frames.back(), 1);
    ASSERT_FALSE(other.empty()) << frames.back();
    EXPECT_NEAR(number_after(other, "x"), (512900 + 340) * 256L, 3000 * 256L) << other;
    EXPECT_NEAR(number_after(other, "y"), 529500 * 256L, 3000 * 256L) << other;
    // The server leaves first: its hand-over makes the client the server of what is left.
    EXPECT_FALSE(lines_with(client, "\"event\":\"message_received\",\"type\":32,").empty());
    bool took_over = false;
    for (const std::string& l : lines_with(client, "\"event\":\"frame\""))
        took_over = took_over || l.find("\"own\":1,\"server\":1") != std::string::npos;
    EXPECT_TRUE(took_over);
    // The chat line reached the server and shows in the message area at the top left of both
    // screens: with the sender's name on the server's, with its own on copy 1's.
    EXPECT_EQ(lines_with(client, "\"event\":\"message_sent\",\"type\":41,").size(), 1u);
    std::vector<std::string> chat_in = lines_with(server, "\"event\":\"message_received\",\"type\":41,\"sender\":1,");
    ASSERT_EQ(chat_in.size(), 1u);
    auto shown = [](const rig_copy& c, const std::string& text) {
        std::vector<std::filesystem::path> dumps;
        for (const auto& e : std::filesystem::directory_iterator(c.frames())) dumps.push_back(e.path());
        std::sort(dumps.begin(), dumps.end());
        for (size_t k = 0; k < dumps.size(); k += 5) {
            png_frame f;
            if (png_read_indexed(dumps[k], f) && find_text(f, text, 1, 0, 0, 200, 60)) return true;
        }
        return false;
    };
    // (A server slowed down enough to have left its flight by then shows it in no flight.)
    bool flying_then = number_after(frames.back(), "time") > number_after(chat_in[0], "time") + 20;
    if (flying_then) EXPECT_TRUE(shown(server, "> wolf : hi"));
    EXPECT_TRUE(shown(client, "> wolf: hi"));
}

}  // namespace

namespace {

constexpr int FT = 256;

// The deathmatch as the three-copy test flies it: the three jets start in the air heading east
// over the field, player 1 ahead, player 2 at its height 1,600 ft behind it (far enough that the
// first rounds of a gun burst, which leave a burst's spacing ahead of the gun, pass through
// player 1), and player 0 600 ft behind player 2 and 100 ft below it, so that it sees player 2
// against the sky. Each route's points after the first two are the restart points.
struct air_stand {
    int x, y, z;  // feet
};
const air_stand AIR_STANDS[3] = {
    {510800, 529500, 2000}, {513000, 529500, 2100}, {511400, 529500, 2100}};
const int LOWLAND[5][2] = {
    {500000, 532000}, {505000, 541000}, {516000, 545000}, {528000, 541000}, {532000, 532000}};

// Route point k of player n's jet (feet): its stand, a point due east, then the lowland.
std::pair<int, int> route_point(int n, int k) {
    if (k == 0) return {AIR_STANDS[n].x, AIR_STANDS[n].y};
    if (k == 1) return {560000, AIR_STANDS[n].y};
    return {LOWLAND[k - 2][0], LOWLAND[k - 2][1]};
}

std::string airborne_deathmatch() {
    std::ostringstream s;
    s << ":Task\n:User Task\n:Side\n1\n:Task Type\n6\n";
    for (int n = 0; n < 3; n++) {
        s << ":Drone\n:Drone Type\n231\n:Waypoint\n";
        for (int k = 0; k < 7; k++) {
            auto [x, y] = route_point(n, k);
            int z = k < 2 ? AIR_STANDS[n].z : 2500;
            s << (k == 0 ? 1 : 2) << "," << x * FT << "," << y * FT << "," << z * FT << ",-1,"
              << 420 * 432 << ",-1,0,0,0,0,0,0,0,0,0,0,0\n";
        }
    }
    s << ":Time\n12:00\n:Wind Direction\n0\n:Wind Speed\n0\n:Weather Condition\n0\n"
         ":Failure Count\n0\n:Success Count\n0\n:Outstanding Count\n0\n"
         ":Humans Loaded Count\n0\n:Humans Deployed Count\n0\n";
    return s.str();
}

// One player's x, y (feet) in a frame line.
std::pair<long, long> place_of(const std::string& frame, int slot) {
    std::string p = player_in(frame, slot);
    return {number_after(p, "x") / FT, number_after(p, "y") / FT};
}

// The sky above the nose, where player 0 sees player 2 flying ahead of it and above: the jet's
// dark underside against the blue.
struct sky_box {
    int dark = 0, sky = 0;
};
sky_box ahead_and_above(const png_frame& f) {
    sky_box b;
    for (int y = 20; y < 100; y++)
        for (int x = 260; x < 380; x++) {
            const uint8_t* rgb = &f.palette[3 * f.pixels[static_cast<size_t>(y) * f.width + x]];
            b.dark += std::max({rgb[0], rgb[1], rgb[2]}) < 60;
            b.sky += rgb[2] > 180 && rgb[2] > rgb[0] + 30;
        }
    return b;
}

}  // namespace

using NetworkGameOfThree = linked_copies<3>;

TEST_F(NetworkGameOfThree, OneShootsAnotherDownTheScoresAgreeAndTheVictimStartsAgain) {
    // Copy 0, the server, flies straight on behind the others; copy 2 selects the gun, its
    // manual sight, fires at player 1 ahead of it and leaves the game; copy 1 is shot down and
    // starts again at a route point. Copy 0 leaves next and player 1 takes the server's place;
    // all end in the lobby.
    for (int i = 0; i < 3; i++) {
        prepare(i);
        std::ofstream(data_of(i) / "missdata" / "KOREAM01.dta", std::ios::binary)
            << airborne_deathmatch();
        std::ofstream(data_of(i) / "prefs.cfg", std::ios::app | std::ios::binary) << "Clouds=0\r\n";
    }
    std::string fire = key_press(1500, "0x1c") + key_press(1530, "0x1c") +
                       "1580 key 0x39 down\n1700 key 0x39 up\n";
    start(0, to_lobby() + script_click(1000, 577, 405) + leave_flight(2550) + script_ctrl_q(4000));
    start(1, to_lobby() + leave_flight(3400) + script_ctrl_q(3800));
    start(2, to_lobby() + fire + leave_flight(1900) + script_ctrl_q(4000));
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    std::vector<std::vector<std::string>> frames(3);
    for (int i = 0; i < 3; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(c.stderr_text.find("FATAL"), std::string::npos) << c.stderr_text;
        EXPECT_EQ(lines_with(c, "\"result\":\"take off\"").size(), 1u);
        frames[static_cast<size_t>(i)] = lines_with(c, "\"event\":\"frame\"");
        ASSERT_FALSE(frames[static_cast<size_t>(i)].empty());
        // The kill credited once, to the shooter, on every machine.
        std::vector<std::string> scores = lines_with(c, "\"event\":\"scores\"");
        ASSERT_FALSE(scores.empty());
        EXPECT_NE(scores.back().find("\"scores\":[0,0,1,0,"), std::string::npos) << scores.back();
        // Back in the lobby after the flight, the lowest machine its server again.
        std::vector<std::string> lines = c.log_lines();
        size_t last_frame = 0;
        for (size_t k = 0; k < lines.size(); k++)
            if (lines[k].find("\"event\":\"frame\"") != std::string::npos) last_frame = k;
        std::string row0, row2;
        for (size_t k = last_frame; k < lines.size(); k++) {
            if (lines[k].find("\"event\":\"lobby_row\",\"row\":0,") != std::string::npos)
                row0 = lines[k];
            if (lines[k].find("\"event\":\"lobby_row\",\"row\":2,") != std::string::npos)
                row2 = lines[k];
        }
        EXPECT_NE(row0.find("\"server\":1"), std::string::npos) << row0;
        EXPECT_NE(row2.find("\"server\":0"), std::string::npos) << row2;
    }
    // The shooter's report names player 1; the victim's own report of its death scores nothing.
    const rig_copy &server = rig.copies[0], &victim = rig.copies[1], &shooter = rig.copies[2];
    EXPECT_FALSE(lines_with(shooter, "\"event\":\"message_sent\",\"type\":16,").empty());
    EXPECT_FALSE(
        lines_with(victim, "\"event\":\"message_received\",\"type\":16,\"sender\":2,").empty());
    // The victim starts again at one of its route's first seven points, on the ground, and the
    // others see it there.
    // The frame of copy i a little after its first line holding `message`.
    auto frame_after = [&](int i, const std::string& message, long delay) {
        std::vector<std::string> m = lines_with(rig.copies[static_cast<size_t>(i)], message);
        long at = m.empty() ? 1L << 40 : number_after(m[0], "time") + delay;
        for (const std::string& l : frames[static_cast<size_t>(i)])
            if (number_after(l, "time") > at) return l;
        return std::string();
    };
    // The server sees the victim start again at one of its route's first seven points, on the
    // ground, and the victim's own table agrees once the server's next snapshots are in.
    std::string seen =
        frame_after(0, "\"event\":\"message_received\",\"type\":20,\"sender\":1,", 0);
    ASSERT_FALSE(seen.empty()) << "no restart";
    auto [rx, ry] = place_of(seen, 1);
    int point = -1;
    for (int k = 0; k < 7; k++) {
        auto [px, py] = route_point(1, k);
        if (std::labs(rx - px) < 50 && std::labs(ry - py) < 50) point = k;
    }
    EXPECT_GE(point, 0) << "restarted at " << rx << ", " << ry;
    EXPECT_LT(number_after(player_in(seen, 1), "z"), 1000 * FT)
        << "on the ground, not where it was shot down";
    std::string own = frame_after(1, "\"event\":\"message_sent\",\"type\":20,", 40);
    ASSERT_FALSE(own.empty());
    auto [vx, vy] = place_of(own, 1);
    EXPECT_LT(std::labs(vx - rx) + std::labs(vy - ry), 1000) << own;
    // When the server leaves, player 1 takes its place (player 2, whose machine is still heard
    // from the lobby, left before).
    bool took_over = false;
    for (const std::string& l : frames[1])
        took_over = took_over || l.find("\"own\":1,\"server\":1,") != std::string::npos;
    EXPECT_TRUE(took_over);
    // Back in the lobby, a copy lists the players still flying as "In Flight" (they say nothing
    // to it) until they are back too; none leaves its list meanwhile. Each drawing's statuses:
    // the first after the copy's flight, or the last of all three rows.
    auto statuses = [](const rig_copy& c, bool first_after_flight) {
        std::vector<std::string> lines = c.log_lines(), rows, whole;
        size_t from = 0;
        for (size_t k = 0; k < lines.size(); k++)
            if (lines[k].find("\"event\":\"frame\"") != std::string::npos) from = k;
        for (size_t k = from; k < lines.size(); k++) {
            if (lines[k].find("\"event\":\"lobby_row\"") == std::string::npos) continue;
            if (number_after(lines[k], "row") == 0) {
                if (first_after_flight && !rows.empty()) break;
                rows.clear();
            }
            size_t at = lines[k].find("\"status\":");
            rows.push_back(lines[k].substr(at, lines[k].find(",\"server\"") - at));
            if (rows.size() == 3) whole = rows;
        }
        return first_after_flight ? rows : whole;
    };
    const std::string flying = "\"status\":\"In Flight\"", idle = "\"status\":\"\"";
    EXPECT_EQ(statuses(shooter, true), (std::vector<std::string>{flying, flying, idle}));
    EXPECT_EQ(statuses(server, true), (std::vector<std::string>{idle, flying, idle}));
    for (int i = 0; i < 3; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        EXPECT_EQ(statuses(c, false), (std::vector<std::string>{idle, idle, idle})) << i;
        EXPECT_TRUE(lines_with(c, "\"event\":\"node_expired\"").empty()) << i;
    }
    // What player 0 saw: player 2 ahead and above from the flight's first frame until player 2
    // left the game, then the same view without it: the sky where it had been.
    long heard = -1;
    for (const std::string& l :
         lines_with(server, "\"event\":\"message_received\",\"type\":33,\"sender\":2,"))
        heard = number_after(l, "time");
    ASSERT_GE(heard, 0);
    size_t frames_before = 0;
    for (const std::string& l : frames[0]) frames_before += number_after(l, "time") <= heard;
    std::vector<std::filesystem::path> dumps;
    for (const auto& e : std::filesystem::directory_iterator(server.frames()))
        dumps.push_back(e.path());
    std::sort(dumps.begin(), dumps.end());
    auto look = [&](size_t k) {
        png_frame f;
        sky_box b;
        if (k < dumps.size() && png_read_indexed(dumps[k], f)) b = ahead_and_above(f);
        return b;
    };
    auto player_2_there = [](const sky_box& b) { return b.dark >= 20 && b.sky >= 4000; };
    // Every frame is dumped, so the flight's first frame is followed by one dump a frame.
    size_t first = dumps.size();
    for (size_t k = 0; k < dumps.size(); k += 10)
        if (player_2_there(look(k))) {
            first = k;
            break;
        }
    ASSERT_LT(first, dumps.size()) << "player 2 never seen ahead";
    while (first > 0 && player_2_there(look(first - 1))) first--;
    size_t vanished = first + frames_before;
    sky_box with = look(vanished - 15), without = look(vanished + 15);
    EXPECT_TRUE(player_2_there(with)) << with.dark << " dark, " << with.sky << " sky";
    EXPECT_EQ(without.dark, 0);
    EXPECT_GE(without.sky, 9000) << "the sky where player 2 was";
}

namespace {

// Where the two-player screen's controls stand, and the cooperative mission's.
constexpr int COMBAT[2] = {500, 215}, TWO_PLAYER[2] = {500, 360}, NETWORK_CHOICE[2] = {257, 84},
              CHANNEL_PLUS[2] = {297, 255}, GAME_MODE_PLUS[2] = {297, 117},
              START_GAME[2] = {480, 406}, TWO_SHIP_MISSION[2] = {60, 144},
              LOAD_MISSION[2] = {580, 410}, TAKEOFF[2] = {600, 28}, DEBRIEF_EXIT[2] = {612, 472};

int modem_lines(const rig_copy& c, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines_with(c, "\"event\":\"modem_line\""))
        n += l.find(text) != std::string::npos;
    return n;
}

// A frame line's fields without its time.
std::string without_time(const std::string& line) {
    size_t at = line.find(",\"event\"");
    return at == std::string::npos ? line : line.substr(at);
}

// The two-ship patrol as the minute's flight flies it: both jets in the air at 5,000 ft heading
// east, player 2 1,000 ft to the right of player 1. With company, a computer-flown wingman 1,000 ft
// further right, and two enemy fighters that start 35,000 ft ahead and come at them.
std::string airborne_pair(bool company = false) {
    std::ostringstream s;
    auto point = [&s](int kind, int x, int y, int z, int knots) {
        s << kind << "," << x * FT << "," << y * FT << "," << z * FT << ",-1," << knots * 432
          << ",-1,0,0,0,0,0,0,0,0,0,0,0\n";
    };
    s << ":Task\n:User Task\n:Side\n1\n:Task Type\n6\n";
    for (int n = 0; n < (company ? 3 : 2); n++) {
        int y = 529500 - 1000 * n;
        s << ":Drone\n:Drone Type\n606\n:Waypoint\n";
        for (int k = 0; k < 7; k++) point(k == 0 ? 1 : 2, k == 0 ? 505000 : 520000 + 15000 * k, y, 5000, 420);
    }
    if (company) {
        s << ":Task\n:Side\n2\n:Task Type\n15\n";
        for (int n = 0; n < 2; n++) {
            s << ":Drone\n:Drone Type\n1056\n:Kill Success\n:Waypoint\n";
            point(3, 540000, 530000 + 1500 * n, 6000 + 500 * n, 420);
            point(2, 500000, 529000 + 1500 * n, 5000, 420);
            point(2, 540000, 534000 + 1500 * n, 5000, 420);
        }
    }
    // Sidewinders on the wingtips and AMRAAMs on the outer pylons, the gun.
    if (company) s << ":Weapon\n0,1,1\n1,2,1\n5,1,1\n6,2,1\n";
    s << ":Time\n12:00\n:Wind Direction\n0\n:Wind Speed\n0\n:Weather Condition\n0\n"
         ":Failure Count\n0\n:Success Count\n0\n:Outstanding Count\n0\n"
         ":Humans Loaded Count\n0\n:Humans Deployed Count\n0\n";
    return s.str();
}

// What a player does in the minute's flight.
enum class pilot { banks, fires_ahead, fights };

// A minute's flying from `at` on: throttle up, a climb and back to level; then one banks left and
// back, one selects the gun and fires bursts ahead, and one fights the fighters coming at them:
// automatic targeting on, a missile at the designated fighter, then gun bursts.
std::string fly_a_minute(int at, pilot what) {
    std::string s = key_held(at, "0x0d", 300);  // = : full throttle
    s += key_held(at + 400, "0xe050", 40);       // back stick: a climb
    s += key_held(at + 1400, "0xe048", 40);      // forward stick: level again
    if (what == pilot::fights) {
        // Shift+Y: the radar shows only the enemy. The flight starts with the AMRAAM selected;
        // Enter three times (the Sidewinder, the gun, its manual sight) and two bursts ahead;
        // Enter: the AMRAAM, fired at the fighter the radar designates; Enter: the Sidewinder,
        // fired too; then a flare and chaff.
        s += std::to_string(at + 1900) + " key 0x2a down\n" + key_press(at + 1910, "0x15") +
             std::to_string(at + 1920) + " key 0x2a up\n";
        for (int t : {at + 2000, at + 2100, at + 2200}) s += key_press(t, "0x1c");
        s += key_held(at + 2400, "0x39", 60) + key_held(at + 2550, "0x39", 60);
        s += key_press(at + 2700, "0x1c") + key_press(at + 2800, "0x39");
        s += key_press(at + 3000, "0x1c") + key_press(at + 3100, "0x39");
        s += key_press(at + 3200, "0x21") + key_press(at + 3300, "0x2e");
    } else if (what == pilot::fires_ahead) {
        // Enter: the gun with the automatic sight, then with the manual one (which fires with
        // no target).
        for (int t : {at + 2000, at + 2030, at + 2060}) s += key_press(t, "0x1c");
        for (int t = at + 2500; t < at + 10000; t += 1500) s += key_held(t, "0x39", 120);
    } else {
        s += key_held(at + 2500, "0xe04b", 20);  // a bank to the left
        s += key_held(at + 3500, "0xe04d", 20);  // and back
    }
    return s;
}

}  // namespace

// Two copies fly a cooperative mission together from the two-player screen's network channel 3:
// copy 0 chooses Single Missions, starts the game, picks the two-ship patrol (its file replaced
// by `mission`) and takes off for both, and ends the flight after a minute; copy 1 (with its
// sound effects off) leaves a little later. Each frame both fly with the same clock, and every
// seed line of the one equals the other's.
struct NetworkGamePeerToPeer : linked_copies<2> {
    void fly_a_minute_together(const std::string& mission, pilot player_1, pilot player_2) {
        for (int i = 0; i < 2; i++) {
            prepare(i);
            std::ofstream(data_of(i) / "missdata" / "KOREAS04.dta", std::ios::binary) << mission;
            // A nearer horizon and no clouds: the minute's frames cost less to draw.
            std::ofstream(data_of(i) / "prefs.cfg", std::ios::app | std::ios::binary)
                << "Clouds=0\r\nVisual Range=6\r\n";
        }
        {
            std::filesystem::path prefs = data_of(1) / "prefs.cfg";
            std::string text = text_of(prefs);
            size_t at = text.find("Sound effects=1");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 15, "Sound effects=0");
            std::ofstream(prefs, std::ios::binary) << text;
        }
        auto to_channel_three = [](int at) {
            return script_click(at, COMBAT[0], COMBAT[1]) +
                   script_click(at + 100, TWO_PLAYER[0], TWO_PLAYER[1]) +
                   script_click(at + 200, NETWORK_CHOICE[0], NETWORK_CHOICE[1]) +
                   script_click(at + 250, CHANNEL_PLUS[0], CHANNEL_PLUS[1]) +
                   script_click(at + 300, CHANNEL_PLUS[0], CHANNEL_PLUS[1]);
        };
        // Copy 0's script clock runs on while it waits for copy 1 to load its flight, which under
        // the sanitizers on a busy machine takes some seconds: it leaves 73 s after its take-off
        // click, so that a minute of flight on both still fits. It starts the game some 3.4 s of
        // its clock after reaching the channel, where copy 1, started with it, may come later.
        constexpr int START = 1550, FLIGHT = START + 600, MINUTE = 14600;
        // As fast as this build's copies keep, which both machines' time-outs follow alike; a
        // frame dumped every 500; player 1 waits in the lobby for player 2, whose last seconds
        // alone in the air take a while under the sanitizers.
        const std::vector<std::string> fast = {"VYR_LINK_SPEED=" + std::to_string(LINKED_CLOCK_SPEED),
                                               "VYR_DUMP_EVERY=500", "VYR_SCRIPT_TIMEOUT=90"};
        std::string intro = script_skip_intro() + to_channel_three(550);
        start(0, intro + script_click(900, GAME_MODE_PLUS[0], GAME_MODE_PLUS[1]) +
                     script_click(START, START_GAME[0], START_GAME[1]) +
                     script_click(START + 200, TWO_SHIP_MISSION[0], TWO_SHIP_MISSION[1]) +
                     script_click(START + 300, LOAD_MISSION[0], LOAD_MISSION[1]) +
                     script_click(START + 500, TAKEOFF[0], TAKEOFF[1]) + fly_a_minute(FLIGHT, player_1) +
                     leave_flight(FLIGHT + MINUTE) +
                     script_click(FLIGHT + MINUTE + 300, DEBRIEF_EXIT[0], DEBRIEF_EXIT[1]),
              fast);
        // Each copy's script runs on its own clock, which runs on while the copy waits for the
        // other (the other loading its flight on a busy machine, say): player 2 flies and leaves
        // well inside player 1's minute whichever clock is ahead by some seconds.
        start(1, intro + fly_a_minute(FLIGHT + (player_2 == pilot::fights ? 0 : 2500), player_2) +
                     leave_flight(FLIGHT + MINUTE + 1500),
              fast);
        // Both are back on the channel after the flight; the test stops them there.
        // At real time the minute and the rest take about 100 s under the sanitizers.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(LINKED_CLOCK_SPEED > 1 ? 150 : 240);
        while ((modem_lines(rig.copies[0], "Network installed on channel 3") < 2 ||
                modem_lines(rig.copies[1], "Network installed on channel 3") < 2) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(milliseconds(20));
        rig.signal_copy(0, SIGTERM);
        rig.signal_copy(1, SIGTERM);
        ASSERT_TRUE(rig.wait_all(milliseconds(20000)));
        std::map<long, std::string> frames_of_0, seeds_of_0;
        for (const std::string& l : lines_with(rig.copies[0], "\"event\":\"frame\""))
            frames_of_0[number_after(l, "frame_count")] = l;
        for (const std::string& l : lines_with(rig.copies[0], "\"event\":\"seeds\""))
            seeds_of_0[number_after(l, "frame_count")] = without_time(l);
        for (int i = 0; i < 2; i++) {
            const rig_copy& c = rig.copies[static_cast<size_t>(i)];
            SCOPED_TRACE("copy " + std::to_string(i));
            EXPECT_EQ(c.status, 143) << c.stderr_text;  // stopped by the test, through the quit path
            EXPECT_EQ(c.stderr_text.find("FATAL"), std::string::npos) << c.stderr_text;
            EXPECT_GE(modem_lines(c, "Network installed on channel 3"), 2) << "again after the flight";
        }
        // Peer-to-peer: nobody serves, and each frame both clocks agree, for the minute both fly.
        int compared = 0;
        long both_flying = 0;
        for (const std::string& l : lines_with(rig.copies[1], "\"event\":\"frame\"")) {
            EXPECT_NE(l.find("\"game_mode\":2,"), std::string::npos) << l;
            auto it = frames_of_0.find(number_after(l, "frame_count"));
            if (it == frames_of_0.end()) continue;
            long t = number_after(l, "global_time");
            EXPECT_EQ(t, number_after(it->second, "global_time")) << l;
            if (number_after(l, "end_reason") == 0 && number_after(it->second, "end_reason") == 0)
                both_flying = std::max(both_flying, t);
            compared++;
        }
        EXPECT_GE(both_flying, 60 * 200) << "a minute of flight on both";
        EXPECT_GE(compared, 1000);
        int seeds = 0;
        for (const std::string& l : lines_with(rig.copies[1], "\"event\":\"seeds\"")) {
            // Copy 1 flies on alone a little after copy 0 has left.
            auto it = seeds_of_0.find(number_after(l, "frame_count"));
            if (it == seeds_of_0.end()) continue;
            EXPECT_EQ(without_time(l), it->second);
            seeds++;
        }
        EXPECT_GE(seeds, 20);
        // Every player's launch is made on both machines in the same frame, until one leaves.
        long last_of_1 = 0;
        for (const std::string& l : lines_with(rig.copies[1], "\"event\":\"frame\""))
            last_of_1 = std::max(last_of_1, number_after(l, "frame_count"));
        long last = std::min(frames_of_0.empty() ? 0 : frames_of_0.rbegin()->first, last_of_1);
        for (int i = 0; i < 2; i++)
            for (const std::string& l : lines_with(rig.copies[static_cast<size_t>(i)], "\"event\":\"launch\""))
                if (number_after(l, "frame_count") < last) launches[i].push_back(without_time(l));
        EXPECT_EQ(launches[0], launches[1]);
    }
    // The launches both machines made: frame, player, weapon and what it was aimed at.
    std::vector<std::string> launches[2];
    // How many of player n's launches were of one of the weapons, aimed at an aircraft or not.
    size_t launched(int player, std::initializer_list<int> weapons, bool at_aircraft) const {
        size_t n = 0;
        for (const std::string& l : launches[0])
            for (int w : weapons)
                n += number_after(l, "player") == player && number_after(l, "weapon") == w &&
                     (!at_aircraft || number_after(l, "target_kind") == 2);
        return n;
    }
};

TEST_F(NetworkGamePeerToPeer, TwoCopiesFlyACooperativeMissionForAMinuteInStepOneWithoutSoundEffects) {
    // Both jets take off and climb, player 2 firing its gun: the rounds and every draw agree.
    fly_a_minute_together(airborne_pair(), pilot::banks, pilot::fires_ahead);
    // Player 2's bursts reach player 1, whose machine fires them from player 2's jet.
    EXPECT_GE(lines_with(rig.copies[0], "\"event\":\"message_received\",\"type\":13,").size(), 3u);
    EXPECT_GE(launched(1, {21}, false), 3u);
}

TEST_F(NetworkGamePeerToPeer, ComputerFlownAircraftStayInStepWhileThePlayersFightThem) {
    // The pair with a computer-flown wingman, and the patrol's two enemy fighters coming at them;
    // both players fire missiles at the fighters their radars designate, then the gun, and drop
    // decoys: what each machine's drones and war choose about the players and their rounds is the
    // same on both.
    fly_a_minute_together(airborne_pair(true), pilot::fights, pilot::fights);
    for (int player = 0; player < 2; player++) {
        SCOPED_TRACE("player " + std::to_string(player));
        EXPECT_GE(launched(player, {23, 24}, true), 1u) << "a missile at a fighter";
        EXPECT_GE(launched(player, {21}, false), 1u) << "a gun burst";
        EXPECT_GE(launched(player, {7}, false), 1u) << "a flare";
        EXPECT_GE(launched(player, {8}, false), 1u) << "chaff";
    }
    // The fight took place, alike on both.
    auto kills = [](const rig_copy& c) {
        int n = 0;
        for (size_t at = 0; (at = c.stderr_text.find("kill: MIG 21", at)) != std::string::npos; at++) n++;
        return n;
    };
    EXPECT_GE(kills(rig.copies[0]), 1);
    EXPECT_EQ(kills(rig.copies[0]), kills(rig.copies[1]));
}

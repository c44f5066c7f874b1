// Network play between real copies of the game on this machine: the lobby, a deathmatch flown
// together and the server's departure, read from each copy's network log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_data.h"
#include "support/instance_rig.h"
#include "support/run_vyr.h"

using std::chrono::milliseconds;

namespace {

std::string key_press(int at, const char* scan) {
    std::ostringstream s;
    s << at << " key " << scan << " down\n" << at + 3 << " key " << scan << " up\n";
    return s.str();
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

struct NetworkGame : ::testing::Test {
    instance_rig rig{2};
    void start(int i, const std::string& script) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::filesystem::path data = c.dir / "data";
        ASSERT_TRUE(demo_data_write(data));
        std::filesystem::path file = c.dir / "script.txt";
        std::ofstream(file) << script;
        rig.start(i, VYR_BINARY, {},
                  {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_SCRIPT=" + file.string(),
                   "VYR_DUMP=" + c.frames().string(), "VYR_SCRIPT_TIMEOUT=20"},
                  data);
    }
};

TEST_F(NetworkGame, TwoCopiesMeetTakeOffTogetherAndTheServerHandsOver) {
    // Copy 1 types its name; copy 0, the lowest address and so the server, takes off for both and
    // leaves its flight first; copy 1 flies on under itself as the server, then leaves too.
    // Esc empties the name field, which shows the current name.
    std::string name = script_click(900, 517, 91) + key_press(940, "0x01");
    int t = 960;
    for (const char* scan : {"0x11", "0x18", "0x26", "0x21"}) name += key_press(t += 20, scan);
    name += key_press(t + 20, "0x1c");
    start(0, to_lobby() + script_click(1300, 577, 405) + leave_flight(2000) + script_ctrl_q(2400));
    start(1, to_lobby() + name + leave_flight(2300) + script_ctrl_q(2600));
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
            server_row = server_row || r.find("\"row\":0,\"player\":0,") != std::string::npos &&
                                           r.find("\"server\":1") != std::string::npos;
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
}

}  // namespace

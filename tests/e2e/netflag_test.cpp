// Capture the flag between two copies of the game on this machine: player 0 takes off from the
// red town's main street and lands on it again beside the blue flag, and both flights end with
// the game won, each machine back on the DeathMatch screen with the winner's blue flag on its row.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/net_game.h"
#include "support/png_read.h"

using std::chrono::milliseconds;

namespace {

constexpr int FT = 256;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

struct place {
    long x = -1, y = -1;  // feet
};

// Where the mission's blue flag (object 995) starts: its first waypoint.
place blue_flag_in(const std::vector<std::string>& lines) {
    for (size_t k = 0; k + 3 < lines.size(); k++)
        if (lines[k] == ":Drone Type" && lines[k + 1] == "995" && lines[k + 2] == ":Waypoint") {
            const char* w = lines[k + 3].c_str();
            char* end = nullptr;
            std::strtol(w, &end, 10);
            long x = std::strtol(end + 1, &end, 10);
            long y = std::strtol(end + 1, &end, 10);
            return {x / FT, y / FT};
        }
    return {};
}

std::string waypoint(int type, long x, long y, int knots) {
    std::ostringstream s;
    s << type << "," << x * FT << "," << y * FT << ",0,-1," << knots * 432 << ",-1,0,0,0,0,0,0,0,0,0,0,0";
    return s.str();
}

// A shifted key (Shift+keypad + full throttle, Shift+keypad - idle).
std::string shifted(int at, const char* scan) {
    std::ostringstream s;
    s << at << " key 0x2a down\n" << at + 1 << " key " << scan << " down\n"
      << at + 4 << " key " << scan << " up\n" << at + 5 << " key 0x2a up\n";
    return s.str();
}

std::string held(int at, const char* scan, int units) {
    std::ostringstream s;
    s << at << " key " << scan << " down\n" << at + units << " key " << scan << " up\n";
    return s.str();
}

// The own player's part of a frame line, and a number in it.
std::string own_player(const std::string& frame) {
    size_t at = frame.find("{\"slot\":0,");
    return at == std::string::npos ? "" : frame.substr(at, frame.find('}', at) - at);
}

// Pixels that differ between the blue-flag marks of lobby rows 0 and 1, and between their red-flag
// marks: both rows hold a blue team's bar, so only a flag shown on one of them tells them apart.
struct flag_marks {
    int blue = -1, red = -1;
};
flag_marks row_0_against_row_1(const std::filesystem::path& png) {
    constexpr int LIST_X = 16, ROW_TOP = 78, ROW_STEP = 18, RED_X = LIST_X + 274, BLUE_X = LIST_X + 294;
    png_frame f;
    flag_marks m;
    if (!png_read_indexed(png, f) || f.width < 640 || f.height < 480) return m;
    auto differing = [&](int x0) {
        int n = 0;
        for (int y = ROW_TOP; y < ROW_TOP + 16; y++)
            for (int x = x0; x < x0 + 16; x++)
                n += f.pixels[static_cast<size_t>(y) * f.width + x] !=
                     f.pixels[static_cast<size_t>(y + ROW_STEP) * f.width + x];
        return n;
    };
    m.blue = differing(BLUE_X);
    m.red = differing(RED_X);
    return m;
}

// The copy's lobby rows drawn again once its flight is over: after its last frame line, the
// message that a machine leaving its flight sends (the server's hand-over, a client's leaving),
// then a drawing of the rows (messages of the lobby can redraw them in flight too).
bool rows_drawn_after_flight(const rig_copy& c) {
    std::vector<std::string> lines = c.log_lines();
    auto frame = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
        return l.find("\"event\":\"frame\"") != std::string::npos;
    });
    if (frame == lines.rend()) return false;
    auto left = std::find_if(frame.base(), lines.end(), [](const std::string& l) {
        return l.find("\"event\":\"message_sent\",\"type\":32,") != std::string::npos ||
               l.find("\"event\":\"message_sent\",\"type\":33,") != std::string::npos;
    });
    return std::any_of(left, lines.end(), [](const std::string& l) {
        return l.find("\"event\":\"lobby_row\",\"row\":1,") != std::string::npos;
    });
}

std::filesystem::path last_frame(const rig_copy& c) {
    std::vector<std::filesystem::path> dumps;
    for (const auto& e : std::filesystem::directory_iterator(c.frames())) dumps.push_back(e.path());
    std::sort(dumps.begin(), dumps.end());
    return dumps.empty() ? std::filesystem::path() : dumps.back();
}

}  // namespace

TEST(NetworkGameCaptureTheFlag, ALandingBesideTheBlueFlagEndsBothFlightsWithTheGameWon) {
    instance_rig rig(2);
    ASSERT_TRUE(lobby_data_write(rig));
    // Player 0's jet stands on the red town's main street, 80 ft south of the blue flag, 3,710 ft
    // west of it, facing east along the street; everything else is the demo's own mission.
    std::vector<std::string> mission =
        lines_of(text_of(rig.copies[0].dir / "data" / "missdata" / "KOREAMC2.dta"));
    place flag = blue_flag_in(mission);
    ASSERT_GT(flag.x, 0) << "no blue flag in the mission";
    long street_y = flag.y - 80;
    auto first = std::find(mission.begin(), mission.end(), ":Waypoint");
    ASSERT_LT(first + 2, mission.end());
    first[1] = waypoint(1, flag.x - 3710, street_y, 0);
    first[2] = waypoint(2, flag.x + 2000, street_y, 150);
    std::string edited;
    for (const std::string& l : mission) edited += l + "\n";
    for (const rig_copy& c : rig.copies) {
        std::ofstream(c.dir / "data" / "missdata" / "KOREAMC2.dta", std::ios::binary) << edited;
        // A nearer horizon and no clouds: the flight's frames cost less to draw.
        std::ofstream(c.dir / "data" / "prefs.cfg", std::ios::app | std::ios::binary)
            << "Clouds=0\r\nVisual Range=6\r\n";
    }

    // Copy 0, the server, chooses capture the flag and collisions and takes off for both. On the
    // street, once its flight has begun: full throttle; at about 165 knots the stick back for 0.8 s,
    // idle as it leaves the ground, a touch of forward stick; a hop of some 18 ft that settles on
    // the street at about 140 knots, the flag abeam. The jet stands still until the throttle
    // opens, so the hop does not depend on when the flight began. Copy 1 stands on its stand at
    // the airfield until the game is won; no line of its script falls in the flight, whose clock
    // follows the server's only roughly.
    constexpr int THROTTLE = 3400;
    std::string hop = shifted(THROTTLE, "0x4e") + held(5700, "0xe050", 160) + shifted(5860, "0x4a") +
                      held(5950, "0xe048", 60);
    const std::vector<std::string> env = {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_AUDIO=none",
                                          "VYR_LINK_SPEED=6", "VYR_DUMP_EVERY=10", "VYR_SCRIPT_TIMEOUT=300"};
    auto start = [&](int i, const std::string& script) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::ofstream(c.dir / "script.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("VYR_SCRIPT=" + (c.dir / "script.txt").string());
        e.push_back("VYR_DUMP=" + c.frames().string());
        rig.start(i, VYR_BINARY, {}, e, c.dir / "data");
    };
    start(0, script_to_lobby() + script_click(1000, 577, 287) + script_click(1100, 577, 240) +
                 script_click(1300, 577, 405) + hop);
    start(1, script_to_lobby());
    // Both are back on the DeathMatch screen after the flight: once each has shown the winner's
    // flag in a frame dumped after its rows were drawn again (the screen is repainted a little
    // after its rows are drawn), the test stops them there.
    bool drawn[2] = {false, false};
    std::filesystem::path before[2], lobby[2];
    auto flag_shown = [](const std::filesystem::path& f) {
        flag_marks m = row_0_against_row_1(f);
        return m.blue >= 20 && m.red == 0;
    };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(flag_shown(lobby[0]) && flag_shown(lobby[1])) && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 2; i++) {
            const rig_copy& c = rig.copies[static_cast<size_t>(i)];
            if (!drawn[i] && rows_drawn_after_flight(c)) {
                drawn[i] = true;
                before[i] = last_frame(c);
            }
            if (drawn[i] && !flag_shown(lobby[i]) && last_frame(c) > before[i]) lobby[i] = last_frame(c);
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
    rig.signal_copy(0, SIGTERM);
    rig.signal_copy(1, SIGTERM);
    ASSERT_TRUE(rig.wait_all(milliseconds(20000)));

    const rig_copy &winner = rig.copies[0], &other = rig.copies[1];
    for (const rig_copy* c : {&winner, &other}) {
        SCOPED_TRACE(c->dir.filename().string());
        EXPECT_EQ(c->status, 143) << c->stderr_text;  // stopped by the test, through the quit path
        EXPECT_EQ(c->stderr_text.find("FATAL"), std::string::npos) << c->stderr_text;
        EXPECT_EQ(log_lines_with(*c, "\"result\":\"take off\"").size(), 1u);
        std::vector<std::string> frames = log_lines_with(*c, "\"event\":\"frame\"");
        ASSERT_FALSE(frames.empty());
        EXPECT_NE(frames.back().find("\"game_mode\":5,"), std::string::npos) << frames.back();
        EXPECT_NE(frames.back().find("\"end_reason\":0,"), std::string::npos) << "the flight ended by the win";
        // Back on the DeathMatch screen the winner's row (row 0) shows the blue flag that row 1
        // does not; neither shows the red one.
        const std::filesystem::path& shown = lobby[c == &winner ? 0 : 1];
        ASSERT_FALSE(shown.empty()) << "never back on the DeathMatch screen";
        flag_marks marks = row_0_against_row_1(shown);
        EXPECT_GE(marks.blue, 20) << shown;
        EXPECT_EQ(marks.red, 0) << shown;
    }
    // The winner's machine sends the game won once; the other's receives it from player 0.
    EXPECT_EQ(log_lines_with(winner, "\"event\":\"message_sent\",\"type\":28,").size(), 1u);
    EXPECT_EQ(log_lines_with(other, "\"event\":\"message_received\",\"type\":28,\"sender\":0,").size(), 1u);
    EXPECT_TRUE(log_lines_with(other, "\"event\":\"message_sent\",\"type\":28,").empty());

    // The winner's own flight: on the street's wheels at the start, off the ground for the hop,
    // and its last frame back on the wheels within 200 ft of the flag.
    std::vector<std::string> frames = log_lines_with(winner, "\"event\":\"frame\"");
    ASSERT_LT(log_number(frames.front(), "time"), THROTTLE) << "the throttle came before the flight";
    long highest = 0;
    for (const std::string& f : frames) highest = std::max(highest, log_number(own_player(f), "z"));
    EXPECT_GE(highest, 12 * FT) << "it never left the street";
    std::string last = own_player(frames.back());
    long dx = log_number(last, "x") / FT - flag.x, dy = log_number(last, "y") / FT - flag.y;
    EXPECT_LE(dx * dx + dy * dy, 200L * 200) << last;
    EXPECT_NEAR(log_number(last, "y") / FT, street_y, 10) << "on the street";
    EXPECT_LE(log_number(last, "z"), 6 * FT) << "on its wheels: " << last;
}

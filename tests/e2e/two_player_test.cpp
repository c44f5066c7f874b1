// Two copies of the game on the two-player screen, joined by the null-modem relay or by two
// simulated modems: the link test and the menu exchange reach both, and a clash of positions
// shows on both screens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/demo_data.h"
#include "support/instance_rig.h"
#include "support/run_vyr.h"

namespace {

using std::chrono::milliseconds;

// Where the two-player screen's controls stand.
constexpr int COMBAT_BUTTON[2] = {500, 215}, TWO_PLAYER_BUTTON[2] = {500, 360}, START_GAME[2] = {480, 406},
              MODEM_CHOICE[2] = {160, 84}, ANSWER_PLUS[2] = {297, 307}, NUMBER_BUTTON[2] = {49, 255},
              DIAL_BUTTON[2] = {80, 335}, POSITION_PLUS[2] = {297, 143};

// The relay between the copies' COM2 ports.
struct relay {
    FILE* tool = nullptr;
    std::filesystem::path dir;
    explicit relay(const std::filesystem::path& folder) : dir(folder) {
        std::string cmd = std::string(NULL_MODEM_BINARY) + " '" + dir.string() + "' > '" + (dir / "relay.txt").string() + "'";
        tool = popen(cmd.c_str(), "w");
        for (int i = 0; i < 200 && !std::filesystem::exists(dir / "com_b"); i++)
            std::this_thread::sleep_for(milliseconds(10));
    }
    ~relay() {
        if (!tool) return;
        fputs("quit\n", tool);
        pclose(tool);
    }
};

// Simulated modems on ptys in the folder; number "555" reaches modem 1, "666" is busy.
struct modems {
    FILE* tool = nullptr;
    std::filesystem::path dir;
    explicit modems(const std::filesystem::path& folder) : dir(folder) {
        std::string cmd = std::string(HAYES_MODEM_BINARY) + " '" + dir.string() +
                          "' 2 --number 555 1 --number 666 BUSY > '" + (dir / "modems.txt").string() + "'";
        tool = popen(cmd.c_str(), "w");
        for (int i = 0; i < 200 && !std::filesystem::exists(dir / "modem1"); i++)
            std::this_thread::sleep_for(milliseconds(10));
    }
    ~modems() {
        if (tool) pclose(tool);
    }
    std::string log() const { return text_of(dir / "modems.log"); }
};

int count_lines(const rig_copy& c, const std::string& text) {
    int n = 0;
    for (const std::string& l : c.log_lines())
        if (l.find("\"modem_line\"") != std::string::npos && l.find(text) != std::string::npos) n++;
    return n;
}

TEST(TwoPlayerCable, BothMachinesLinkAndShowAClashOfPositions) {
    instance_rig rig(2);
    std::filesystem::path data0 = rig.copies[0].dir / "data";
    ASSERT_TRUE(demo_data_write(data0));
    std::filesystem::copy(data0, rig.copies[1].dir / "data", std::filesystem::copy_options::recursive);
    relay cable(rig.root.path);
    ASSERT_TRUE(std::filesystem::exists(rig.root.path / "com_b"));
    for (int i = 0; i < 2; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::filesystem::path script = c.dir / "script.txt";
        // Both stay player 1 ("Red Leader"), so the exchange ends in a clash and no flight starts.
        std::ofstream(script) << script_skip_intro(100, 1200) << script_click(1400, COMBAT_BUTTON[0], COMBAT_BUTTON[1])
                              << script_click(1500, TWO_PLAYER_BUTTON[0], TWO_PLAYER_BUTTON[1])
                              << script_click(1600, START_GAME[0], START_GAME[1]) << script_ctrl_q(2600);
        std::string port = (rig.root.path / (i == 0 ? "com_a" : "com_b")).string();
        rig.start(i, VYR_BINARY, {},
                  {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_AUDIO=none", "VYR_SCRIPT=" + script.string(),
                   "VYR_COM2=" + port},
                  c.dir / "data");
    }
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    for (const rig_copy& c : rig.copies) {
        SCOPED_TRACE(c.dir.string());
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(count_lines(c, "Testing Link"), 1);
        EXPECT_EQ(count_lines(c, "Machines Linked"), 1);
        EXPECT_EQ(count_lines(c, "Received other machine's menu data"), 1);
        EXPECT_EQ(count_lines(c, "Error, both players set to Red Leader!"), 1);
        EXPECT_EQ(count_lines(c, "Updating Menu Buttons"), 0) << "a clash merges nothing";
    }
}

TEST(TwoPlayerModem, OneCopyDialsTheOtherWhichAnswersAndTheyLink) {
    instance_rig rig(2);
    std::filesystem::path data0 = rig.copies[0].dir / "data";
    ASSERT_TRUE(demo_data_write(data0));
    std::filesystem::copy(data0, rig.copies[1].dir / "data", std::filesystem::copy_options::recursive);
    modems line(rig.root.path);
    ASSERT_TRUE(std::filesystem::exists(rig.root.path / "modem1"));
    for (int i = 0; i < 2; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::ostringstream s;
        s << script_skip_intro(100, 1200) << script_click(1400, COMBAT_BUTTON[0], COMBAT_BUTTON[1])
          << script_click(1500, TWO_PLAYER_BUTTON[0], TWO_PLAYER_BUTTON[1])
          << script_click(1600, MODEM_CHOICE[0], MODEM_CHOICE[1]);
        if (i == 1) {
            s << script_click(2300, ANSWER_PLUS[0], ANSWER_PLUS[1]);  // Auto Answer
        } else {
            s << script_click(2500, NUMBER_BUTTON[0], NUMBER_BUTTON[1]);
            for (int k = 0; k < 3; k++) s << 2550 + 10 * k << " key 0x06 down\n" << 2555 + 10 * k << " key 0x06 up\n";
            s << "2600 key 0x1c down\n2605 key 0x1c up\n" << script_click(2650, DIAL_BUTTON[0], DIAL_BUTTON[1]);
        }
        s << script_ctrl_q(4200);
        std::filesystem::path script = c.dir / "script.txt";
        std::ofstream(script) << s.str();
        std::string port = (rig.root.path / ("modem" + std::to_string(i))).string();
        rig.start(i, VYR_BINARY, {},
                  {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_AUDIO=none", "VYR_SCRIPT=" + script.string(),
                   "VYR_COM2=" + port},
                  c.dir / "data");
    }
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    std::string commands = line.log();
    EXPECT_NE(commands.find("modem0 \"AT&FE0&C1%C0\\r\""), std::string::npos) << commands;
    EXPECT_NE(commands.find("modem1 \"ATS0=1\\r\""), std::string::npos) << commands;
    EXPECT_NE(commands.find("modem0 \"ATDT 555\\r\""), std::string::npos) << commands;
    EXPECT_EQ(count_lines(rig.copies[1], "RING"), 1);
    for (const rig_copy& c : rig.copies) {
        SCOPED_TRACE(c.dir.string());
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(count_lines(c, "Initialise Modem"), 1);
        EXPECT_EQ(count_lines(c, "CONNECT 9600"), 1);
        EXPECT_EQ(count_lines(c, "Machines Linked"), 1);
        EXPECT_EQ(count_lines(c, "Error, both players set to Red Leader!"), 1);
    }
}

// The frame counts and flight times of a copy's seed lines.
std::vector<std::string> seed_times(const rig_copy& c) {
    std::vector<std::string> out;
    for (const std::string& l : c.log_lines()) {
        if (l.find("\"seeds\"") == std::string::npos) continue;
        size_t at = l.find("\"frame_count\"");
        size_t end = l.find(",\"lib_random_seed\"");
        if (at != std::string::npos && end != std::string::npos) out.push_back(l.substr(at, end - at));
    }
    return out;
}

TEST(TwoPlayerCable, AHeadToHeadFlightKeepsBothClocksInStep) {
    instance_rig rig(2);
    std::filesystem::path data0 = rig.copies[0].dir / "data";
    ASSERT_TRUE(demo_data_write(data0));
    std::filesystem::copy(data0, rig.copies[1].dir / "data", std::filesystem::copy_options::recursive);
    relay cable(rig.root.path);
    for (int i = 0; i < 2; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::ostringstream s;
        s << script_skip_intro(100, 1200) << script_click(1400, COMBAT_BUTTON[0], COMBAT_BUTTON[1])
          << script_click(1500, TWO_PLAYER_BUTTON[0], TWO_PLAYER_BUTTON[1]);
        if (i == 1) s << script_click(1550, POSITION_PLUS[0], POSITION_PLUS[1]);  // player 2
        s << script_click(1600, START_GAME[0], START_GAME[1]);
        // Copy 0 quits the flight; both are back on the two-player screen, then leave.
        if (i == 0) s << script_end_flight(2300);
        s << script_ctrl_q(3000);
        std::filesystem::path script = c.dir / "script.txt";
        std::ofstream(script) << s.str();
        std::string port = (rig.root.path / (i == 0 ? "com_a" : "com_b")).string();
        rig.start(i, VYR_BINARY, {},
                  {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_AUDIO=none", "VYR_SCRIPT=" + script.string(),
                   "VYR_COM2=" + port},
                  c.dir / "data");
    }
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    std::vector<std::string> times[2] = {seed_times(rig.copies[0]), seed_times(rig.copies[1])};
    ASSERT_GE(times[0].size(), 3u);
    EXPECT_EQ(times[0], times[1]) << "equal flight time at equal frame counts";
    for (const rig_copy& c : rig.copies) {
        SCOPED_TRACE(c.dir.string());
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(count_lines(c, "Updating Menu Buttons"), 1);
        EXPECT_EQ(count_lines(c, "Your score"), 1);
        EXPECT_EQ(count_lines(c, "Their score"), 1);
        int received = 0;
        for (const std::string& l : c.log_lines()) received += l.find("\"pair_received\"") != std::string::npos;
        EXPECT_GT(received, 50);
    }
}

}  // namespace

// Two copies of the game on the two-player screen, joined by the null-modem relay: the link test
// and the menu exchange reach both, and a clash of positions shows on both screens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/demo_data.h"
#include "support/instance_rig.h"
#include "support/run_vyr.h"

namespace {

using std::chrono::milliseconds;

// Where the two-player screen's controls stand.
constexpr int COMBAT_BUTTON[2] = {500, 215}, TWO_PLAYER_BUTTON[2] = {500, 360}, START_GAME[2] = {480, 406};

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

}  // namespace

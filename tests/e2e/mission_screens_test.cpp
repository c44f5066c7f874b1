// The player's road through a single mission and a campaign mission, headless under the virtual
// clock from an empty "log" folder: list, briefing, Takeoff, quit, debriefing, the log question,
// the log screen, the Situation screen, and the pilot's log file they leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

int32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4 && at + k < b.size(); k++)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + k])) << (8 * k);
    return static_cast<int32_t>(v);
}

struct log_lists {
    std::vector<std::pair<int32_t, int32_t>> missions, campaign;
    int32_t zone = 0, level = 0, lives = 0;
};

// The two lists and the campaign words of a pilot's log file.
log_lists read_log(const std::string& b) {
    log_lists l;
    size_t at = b.find('\0');
    if (at == std::string::npos) return l;
    at += 1 + 14 * 4;
    for (; at + 4 <= b.size() && le32(b, at) != -1; at += 8)
        l.missions.push_back({le32(b, at), le32(b, at + 4)});
    at += 4;
    l.zone = le32(b, at);
    l.level = le32(b, at + 4);
    l.lives = le32(b, at + 8);
    for (at += 16; at + 4 <= b.size() && le32(b, at) != -1; at += 8)
        l.campaign.push_back({le32(b, at), le32(b, at + 4)});
    return l;
}

std::string quit_flight(int at) {
    return script_ctrl_q(at) + std::to_string(at + 20) + " key 0x15 down\n" +
           std::to_string(at + 22) + " key 0x15 up\n";
}

}  // namespace

TEST(MissionScreens, ASingleMissionAndACampaignMissionAreDebriefedAndLogged) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // Combat, Single Missions, Korea, the bridge strike, Load Mission; ">" twice in the
    // briefing, Takeoff; Ctrl+Q and Y end the flight at once.
    std::string s = script_skip_intro() + script_click(550, 520, 215) + script_click(610, 520, 70) +
                    script_click(670, 520, 168) + script_click(730, 60, 84) +
                    script_click(790, 580, 410) + script_click(900, 345, 468) +
                    script_click(960, 345, 468) + script_click(1020, 600, 28);
    s += quit_flight(2200);
    // The debriefing's Exit, then Yes; the log screen and back to the Combat screen.
    s += script_click(2400, 612, 472) + script_click(2500, 225, 198) +
         script_click(2600, 265, 460) + script_click(2700, 480, 460) +
         script_click(2760, 480, 460) + script_click(2820, 480, 460);
    // Campaign, Korea: a new campaign; Load Mission offers its mission, the second opens it
    // after the level's title card.
    s += script_click(2880, 520, 168) + script_click(2940, 520, 168) +
         script_click(3020, 580, 410) + script_click(3100, 580, 410) +
         script_click(4600, 600, 28);
    s += quit_flight(5700);
    // Leaving the debriefing logs the campaign flight at once; then Ctrl+Q quits.
    s += script_click(5900, 612, 472) + script_ctrl_q(6200);
    vyr_run run = f.run_clear_sky(s);
    EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos) << run.stderr_text;
    ASSERT_EQ(run.status, 16);

    log_lists l = read_log(text_of(f.data / "log" / "log0.1"));
    ASSERT_FALSE(l.missions.empty());
    EXPECT_EQ(l.missions[0], (std::pair<int32_t, int32_t>{1, 2})) << "the bridge strike failed";
    ASSERT_EQ(l.campaign.size(), 1u) << "one campaign mission flown";
    EXPECT_EQ(l.campaign[0].second, 2);
    EXPECT_GE(l.campaign[0].first, 5);
    EXPECT_EQ(l.zone, 2);
    EXPECT_EQ(l.level, 2) << "a failure at level 3";
    EXPECT_EQ(l.lives, 4);
    // Both flights are in the mission list, each with its result.
    ASSERT_EQ(l.missions.size(), 2u);
    EXPECT_EQ(l.missions[1], l.campaign[0]);
}

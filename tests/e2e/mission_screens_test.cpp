// The player's road through a single mission and a campaign mission, headless under the virtual
// clock from an empty "log" folder: list, briefing, Takeoff, quit, debriefing, the log question,
// the log screen, the Situation screen, and the pilot's log file they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/flight_frames.h"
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

// The log screen: Create Pilot, "Vox" and Enter, Back to the Main screen; Combat, Campaign,
// Korea; eight flights of the campaign, each quit at once with Left Shift held until its
// debriefing is up, each award screen that follows left through its Exit. `t` becomes the time
// after the last.
std::string hidden_mode_campaign(int& t) {
    std::string s = script_skip_intro() + script_click(600, 265, 460) + script_click(700, 480, 118);
    s += "800 key 0x2a down\n" + script_press(802, "0x2f", 2) + "806 key 0x2a up\n" +
         script_press(820, "0x18", 2) + script_press(830, "0x2d", 2) +
         script_press(850, "0x1c", 2);
    s += script_click(900, 480, 460) + script_click(1000, 520, 215) +
         script_click(1060, 520, 168) + script_click(1120, 520, 168);
    t = 1200;
    for (int flight = 0; flight < 8; flight++) {
        // Load Mission twice (the first offers the mission), Takeoff after the title card.
        s += script_click(t, 580, 410) + script_click(t + 80, 580, 410) +
             script_click(t + 1600, 600, 28);
        t += 2400;
        // Ctrl+Q, then Y with Left Shift held until the debriefing is up; its Exit logs the
        // flight; the Exit of any award screen that follows (below the Situation screen's bar).
        s += script_ctrl_q(t) + std::to_string(t + 10) + " key 0x2a down\n" +
             script_press(t + 20, "0x15", 3) + std::to_string(t + 300) + " key 0x2a up\n";
        s += script_click(t + 400, 612, 472);
        for (int k = 0; k < 4; k++) s += script_click(t + 480 + 40 * k, 615, 479);
        t += 700;
    }
    return s;
}

// A pilot named for the hidden developer mode ("Vox") holds Left Shift through each debriefing
// of Korea's campaign, so every flight, quit at once, counts as a success: the campaign climbs a
// level a flight from 3 to 10, each time offering a mission of the new level, and is won after
// the eighth. The log screen is shown at the end.
TEST(MissionScreens, AHiddenModePilotWinsKoreasCampaignALevelAFlight) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    int t = 0;
    std::string s = hidden_mode_campaign(t);
    s += script_click(t, 265, 460) + script_ctrl_q(t + 300);
    vyr_run run = f.run(std::string("VYR_SCRIPT=") + f.write("script.txt", s).string());
    EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos) << run.stderr_text;
    ASSERT_EQ(run.status, 16);

    std::string file = text_of(f.data / "log" / "log0.2");
    ASSERT_EQ(file.substr(0, 4), std::string("Vox", 4));
    log_lists l = read_log(file);
    // The missions of levels 3 to 10 in the pilot's mission list, one a level, each a success.
    const std::vector<std::vector<int32_t>> by_level = {{7, 8},  {9, 10}, {11}, {12},
                                                        {13},    {14},    {15}, {16}};
    ASSERT_EQ(l.missions.size(), by_level.size());
    for (size_t i = 0; i < by_level.size(); i++) {
        const std::vector<int32_t>& level = by_level[i];
        EXPECT_NE(std::find(level.begin(), level.end(), l.missions[i].first), level.end())
            << "flight " << i << " flew mission " << l.missions[i].first;
        EXPECT_EQ(l.missions[i].second, 3) << i;
    }
    // Won, the campaign is reset: no zone, level 3, no lives, its own list emptied.
    EXPECT_EQ(l.zone, 0);
    EXPECT_EQ(l.level, 3);
    EXPECT_EQ(l.lives, 0);
    EXPECT_TRUE(l.campaign.empty());
    // Rank, medals and the award list: 8 successes and a campaign won score 16, Captain (4) at
    // the winning flight's update after the 1st Lieutenant of the fifth success; medal 1 (won
    // once, score of 10 or more); Korea's victory.
    EXPECT_EQ(le32(file, 4 + 4), 4) << "rank";
    EXPECT_EQ(le32(file, 4 + 11 * 4), 1) << "medal 1";
    EXPECT_EQ(le32(file, 4 + 12 * 4), 0) << "medal 2";
    EXPECT_EQ(le32(file, file.size() - 8), 2) << "Korea won";
    EXPECT_EQ(le32(file, file.size() - 4), -1);
}

// The flight that wins the campaign brings its medal at once: the career update after its
// debriefing counts the victory, so its award screens hold medal 1 and the Captain's promotion,
// and the log keeps both with no log screen and no new start in between.
TEST(MissionScreens, TheFlightThatWinsACampaignBringsTheMedalItEarns) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    int t = 0;
    std::string s = hidden_mode_campaign(t) + script_ctrl_q(t + 300);
    vyr_run run = f.run(std::string("VYR_SCRIPT=") + f.write("script.txt", s).string());
    EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos) << run.stderr_text;
    ASSERT_EQ(run.status, 16);
    std::string file = text_of(f.data / "log" / "log0.2");
    EXPECT_EQ(le32(file, 4 + 4), 4) << "rank";
    EXPECT_EQ(le32(file, 4 + 11 * 4), 1) << "medal 1";
    EXPECT_EQ(le32(file, file.size() - 8), 2) << "Korea won";
}

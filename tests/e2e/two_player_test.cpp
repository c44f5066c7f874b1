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
              DIAL_BUTTON[2] = {80, 335}, HANG_UP_BUTTON[2] = {230, 335}, POSITION_PLUS[2] = {297, 143},
              GAME_MODE_PLUS[2] = {297, 117}, WEATHER_PLUS[2] = {297, 171},
              TWO_SHIP_MISSION[2] = {60, 144}, LOAD_MISSION[2] = {580, 410}, TAKEOFF[2] = {600, 28},
              DEBRIEF_EXIT[2] = {612, 472}, NETWORK_CHOICE[2] = {257, 84}, CHANNEL_PLUS[2] = {297, 255};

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
        say("quit");
        pclose(tool);
    }
    void say(const char* command) {
        fputs(command, tool);
        fputc('\n', tool);
        fflush(tool);
    }
};

// Simulated modems on ptys in the folder; number "555" reaches modem 1, "666" is busy, "777"
// does not answer and "888" has no dial tone.
struct modems {
    FILE* tool = nullptr;
    std::filesystem::path dir;
    explicit modems(const std::filesystem::path& folder, int count = 2) : dir(folder) {
        std::string cmd = std::string(HAYES_MODEM_BINARY) + " '" + dir.string() + "' " + std::to_string(count) +
                          " --number 555 1 --number 666 BUSY --number 777 'NO ANSWER' --number 888 'NO DIALTONE' > '" +
                          (dir / "modems.txt").string() + "'";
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

// From the intro to the two-player screen's Start Game, as player 1 or 2, in Combat or in
// Single Missions.
std::string script_to_start_game(bool player_two, bool cooperative = false) {
    std::string s = script_skip_intro(100, 1200) + script_click(1400, COMBAT_BUTTON[0], COMBAT_BUTTON[1]) +
                    script_click(1500, TWO_PLAYER_BUTTON[0], TWO_PLAYER_BUTTON[1]);
    if (cooperative) s += script_click(1520, GAME_MODE_PLUS[0], GAME_MODE_PLUS[1]);
    if (player_two) s += script_click(1550, POSITION_PLUS[0], POSITION_PLUS[1]);
    return s + script_click(1600, START_GAME[0], START_GAME[1]);
}

// Both copies' folders hold the demo data.
bool give_both_demo_data(const instance_rig& rig) {
    std::filesystem::path data0 = rig.copies[0].dir / "data";
    if (!demo_data_write(data0)) return false;
    std::filesystem::copy(data0, rig.copies[1].dir / "data", std::filesystem::copy_options::recursive);
    return true;
}

// Starts copy i headless on the virtual clock with its script, its COM2 on `port` (a file of
// the rig's folder) and its frames dumped when asked.
void start_copy(instance_rig& rig, int i, const std::string& script_text, const std::string& port, bool dump = false) {
    const rig_copy& c = rig.copies[static_cast<size_t>(i)];
    std::filesystem::path script = c.dir / "script.txt";
    std::ofstream(script) << script_text;
    std::vector<std::string> env = {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_AUDIO=none",
                                    "VYR_SCRIPT=" + script.string(), "VYR_COM2=" + (rig.root.path / port).string()};
    if (dump) env.push_back("VYR_DUMP=" + c.frames().string());
    rig.start(i, VYR_BINARY, {}, env, c.dir / "data");
}

// The lines of a kind in a copy's network log.
std::vector<std::string> events_of(const rig_copy& c, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& l : c.log_lines())
        if (l.find("\"" + kind + "\"") != std::string::npos) out.push_back(l);
    return out;
}

// The index of the first of a copy's message lines holding the text, -1 when none does.
int line_index(const rig_copy& c, const std::string& text) {
    int n = 0;
    for (const std::string& l : c.log_lines()) {
        if (l.find("\"modem_line\"") == std::string::npos) continue;
        if (l.find(text) != std::string::npos) return n;
        n++;
    }
    return -1;
}

TEST(TwoPlayerCable, BothMachinesLinkShowAClashOfPositionsAndStartAfterItsChange) {
    instance_rig rig(2);
    ASSERT_TRUE(give_both_demo_data(rig));
    relay cable(rig.root.path);
    ASSERT_TRUE(std::filesystem::exists(rig.root.path / "com_b"));
    for (int i = 0; i < 2; i++) {
        // Both start as player 1 ("Red Leader"), so the exchange ends in a clash; copy 1 then takes
        // player 2 and presses Start Game again, which both exchange and fly; copy 0 ends it.
        std::string s = script_to_start_game(false);
        if (i == 1)
            s += script_click(1800, POSITION_PLUS[0], POSITION_PLUS[1]) +
                 script_click(1850, START_GAME[0], START_GAME[1]);
        else
            s += script_end_flight(2400);
        start_copy(rig, i, s + script_ctrl_q(3000), i == 0 ? "com_a" : "com_b");
    }
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    for (const rig_copy& c : rig.copies) {
        SCOPED_TRACE(c.dir.string());
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(count_lines(c, "Testing Link"), 1);
        EXPECT_EQ(count_lines(c, "Machines Linked"), 2);
        EXPECT_EQ(count_lines(c, "Received other machine's menu data"), 2);
        EXPECT_EQ(count_lines(c, "Error, both players set to Red Leader!"), 1);
        // A clash merges nothing; the exchange after it does.
        EXPECT_EQ(count_lines(c, "Updating Menu Buttons"), 1);
        EXPECT_LT(line_index(c, "Error, both players set to Red Leader!"), line_index(c, "Updating Menu Buttons"));
        EXPECT_GT(events_of(c, "pair_received").size(), 10u) << "the game after the change was flown";
    }
}

TEST(TwoPlayerModem, OneCopyDialsTheOtherWhichAnswersTheyLinkAndAHangUpDropsTheOther) {
    instance_rig rig(2);
    ASSERT_TRUE(give_both_demo_data(rig));
    modems line(rig.root.path);
    ASSERT_TRUE(std::filesystem::exists(rig.root.path / "modem1"));
    for (int i = 0; i < 2; i++) {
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
            // Once linked, copy 0 hangs up: copy 1's carrier drops.
            s << script_click(3100, HANG_UP_BUTTON[0], HANG_UP_BUTTON[1]);
        }
        // Copy 1 sets its modem up again about 1.3 s after the carrier drops, which copy 0's
        // clock times: a copy that reached its modem screen seconds after the other (started
        // late under load) runs that much behind on its clock. So copy 1 is stopped once its
        // profile has gone out again; its Ctrl+Q only bounds the run.
        s << script_ctrl_q(i == 1 ? 6300 : 3900);
        start_copy(rig, i, s.str(), "modem" + std::to_string(i));
    }
    auto profile_again = [&line] {
        std::string log = line.log();
        size_t answered = log.find("modem1 \"ATS0=1\\r\"");
        return answered != std::string::npos && log.find("modem1 \"AT&FE0&C1%C0\\r\"", answered) != std::string::npos;
    };
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
         !profile_again() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(milliseconds(20));
    rig.signal_copy(1, SIGTERM);
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    std::string commands = line.log();
    EXPECT_NE(commands.find("modem0 \"AT&FE0&C1%C0\\r\""), std::string::npos) << commands;
    EXPECT_NE(commands.find("modem1 \"ATS0=1\\r\""), std::string::npos) << commands;
    EXPECT_NE(commands.find("modem0 \"ATDT 555\\r\""), std::string::npos) << commands;
    // One ring when copy 1's Auto Answer came first; a copy started late may hear one more.
    EXPECT_GE(count_lines(rig.copies[1], "RING"), 1);
    for (const rig_copy& c : rig.copies) {
        SCOPED_TRACE(c.dir.string());
        // Copy 1 stopped by the test, through the quit path.
        EXPECT_EQ(c.status, &c == &rig.copies[1] ? 143 : 16) << c.stderr_text;
        EXPECT_EQ(count_lines(c, "CONNECT 9600"), 1);
        EXPECT_EQ(count_lines(c, "Machines Linked"), 1);
        EXPECT_EQ(count_lines(c, "Error, both players set to Red Leader!"), 1);
    }
    // The hang-up: "+++" and ATH0 from copy 0 after its dial; copy 1 sees its carrier go and sets
    // its modem up again.
    size_t dialled = commands.find("modem0 \"ATDT 555\\r\"");
    EXPECT_NE(commands.find("modem0 \"+++\"", dialled), std::string::npos) << commands;
    EXPECT_NE(commands.find("modem0 \"ATH0\\r\"", dialled), std::string::npos) << commands;
    EXPECT_EQ(count_lines(rig.copies[0], "Initialise Modem"), 1);
    EXPECT_EQ(count_lines(rig.copies[1], "NO CARRIER"), 1);
    EXPECT_EQ(count_lines(rig.copies[1], "Initialise Modem"), 2);
    size_t again = commands.find("modem1 \"AT&FE0&C1%C0\\r\"", commands.find("modem1 \"ATS0=1\\r\""));
    EXPECT_NE(again, std::string::npos) << "copy 1's profile sent again\n" << commands;
}

// Dials that fail, one after another on one copy: each shows the modem's word and ends the dial,
// so the next can start.
TEST(TwoPlayerModem, BusyNoAnswerAndNoDialToneEachEndADial) {
    instance_rig rig(1);
    ASSERT_TRUE(demo_data_write(rig.copies[0].dir / "data"));
    modems line(rig.root.path, 1);
    ASSERT_TRUE(std::filesystem::exists(rig.root.path / "modem0"));
    std::ostringstream s;
    s << script_skip_intro(100, 1200) << script_click(1400, COMBAT_BUTTON[0], COMBAT_BUTTON[1])
      << script_click(1500, TWO_PLAYER_BUTTON[0], TWO_PLAYER_BUTTON[1])
      << script_click(1600, MODEM_CHOICE[0], MODEM_CHOICE[1]);
    // Each number typed after Esc has emptied the field, then dialled.
    const char* digits[3] = {"0x07", "0x08", "0x09"};  // 6, 7, 8
    for (int n = 0; n < 3; n++) {
        int at = 2100 + 200 * n;
        s << script_click(at, NUMBER_BUTTON[0], NUMBER_BUTTON[1]) << at + 20 << " key 0x01 down\n"
          << at + 25 << " key 0x01 up\n";
        for (int k = 0; k < 3; k++)
            s << at + 50 + 10 * k << " key " << digits[n] << " down\n"
              << at + 55 + 10 * k << " key " << digits[n] << " up\n";
        s << at + 100 << " key 0x1c down\n"
          << at + 105 << " key 0x1c up\n"
          << script_click(at + 150, DIAL_BUTTON[0], DIAL_BUTTON[1]);
    }
    s << script_ctrl_q(2800);
    start_copy(rig, 0, s.str(), "modem0");
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    const rig_copy& c = rig.copies[0];
    EXPECT_EQ(c.status, 16) << c.stderr_text;
    std::string commands = line.log();
    for (const char* dialled : {"ATDT 666\\r", "ATDT 777\\r", "ATDT 888\\r"})
        EXPECT_NE(commands.find(dialled), std::string::npos) << dialled << "\n" << commands;
    for (const char* word : {"BUSY", "NO ANSWER", "NO DIALTONE"}) EXPECT_EQ(count_lines(c, word), 1) << word;
    EXPECT_EQ(count_lines(c, "Dialing phone number"), 3) << "each dial ended, so the next could start";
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


// The records a copy received in its n-th flight (from 1).
int records_in_flight(const rig_copy& c, int n) {
    int flight = 0, records = 0;
    for (const std::string& l : c.log_lines()) {
        if (l.find("\"pair_received\"") == std::string::npos) continue;
        if (l.find("\"frame_count\":1,") != std::string::npos) flight++;
        records += flight == n;
    }
    return records;
}

// A head-to-head flight that copy 0 quits, then a second one in which the cable goes silent:
// both flights end as a link that gave up, and both screens say why.
TEST(TwoPlayerCable, AHeadToHeadFlightKeepsBothClocksInStepAndASilentCableEndsTheNext) {
    instance_rig rig(2);
    ASSERT_TRUE(give_both_demo_data(rig));
    relay cable(rig.root.path);
    for (int i = 0; i < 2; i++) {
        std::ostringstream s;
        s << script_to_start_game(i == 1);
        // Copy 0 quits the flight; both are back on the two-player screen and start again.
        if (i == 0) s << script_end_flight(2300);
        s << script_click(2700, START_GAME[0], START_GAME[1]) << script_ctrl_q(4000);
        start_copy(rig, i, s.str(), i == 0 ? "com_a" : "com_b");
    }
    // Some frames into the second flight the cable stops passing bytes.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (records_in_flight(rig.copies[0], 2) < 20 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(milliseconds(20));
    cable.say("hold");
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    std::vector<std::string> times[2] = {seed_times(rig.copies[0]), seed_times(rig.copies[1])};
    ASSERT_GE(times[0].size(), 3u);
    EXPECT_EQ(times[0], times[1]) << "equal flight time at equal frame counts";
    for (const rig_copy& c : rig.copies) {
        SCOPED_TRACE(c.dir.string());
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(count_lines(c, "Updating Menu Buttons"), 2);
        EXPECT_EQ(count_lines(c, "Your score"), 2) << "after each flight";
        EXPECT_EQ(count_lines(c, "Their score"), 2);
        EXPECT_GT(records_in_flight(c, 1), 50);
        EXPECT_GE(records_in_flight(c, 2), 20);
        std::vector<std::string> down = events_of(c, "pair_link_down");
        ASSERT_EQ(down.size(), 1u);
        EXPECT_NE(down[0].find("\"reason\":5"), std::string::npos) << down[0];
        EXPECT_EQ(count_lines(c, "No response - Timed out"), 1);
        EXPECT_GE(count_lines(c, "Data link lost - Resetting modem"), 1);
    }
}

// Single Missions over the cable: player 1 chooses the mission, takes off and leaves the
// debriefing for both, and a canned call of player 1 reaches player 2.
TEST(TwoPlayerCable, CooperativePlayerOneChoosesTheMissionAndTakesOffForBoth) {
    instance_rig rig(2);
    ASSERT_TRUE(give_both_demo_data(rig));
    relay cable(rig.root.path);
    for (int i = 0; i < 2; i++) {
        std::ostringstream s;
        s << script_to_start_game(i == 1, true);
        if (i == 0) {
            s << script_click(1800, TWO_SHIP_MISSION[0], TWO_SHIP_MISSION[1])
              << script_click(1900, LOAD_MISSION[0], LOAD_MISSION[1]) << script_click(2100, TAKEOFF[0], TAKEOFF[1]);
            // Ctrl+F1: "BREAK LEFT" to the wingman.
            s << "2500 key 0x1d down\n2501 key 0x3b down\n2502 key 0x3b up\n2503 key 0x1d up\n";
            s << script_end_flight(2700) << script_click(3100, DEBRIEF_EXIT[0], DEBRIEF_EXIT[1]);
        }
        s << script_ctrl_q(3500);
        start_copy(rig, i, s.str(), i == 0 ? "com_a" : "com_b", true);
    }
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    for (const rig_copy& c : rig.copies) {
        SCOPED_TRACE(c.dir.string());
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_EQ(count_lines(c, "Machines Linked"), 1);
        EXPECT_GT(events_of(c, "pair_received").size(), 20u) << "both flew";
    }
    // Player 2 took the codes of player 1's choices: a mission line, Load Mission, Takeoff.
    std::string codes;
    for (const std::string& l : events_of(rig.copies[1], "link_step"))
        if (l.find("\"what\":\"code\"") != std::string::npos) codes += l + "\n";
    EXPECT_NE(codes.find("\"received\":53"), std::string::npos) << codes;
    EXPECT_NE(codes.find("\"received\":16"), std::string::npos) << codes;
    EXPECT_NE(codes.find("\"received\":18"), std::string::npos) << codes;
    // Player 1 leaves the debriefing: player 2 leaves it too, without sending it back.
    EXPECT_NE(codes.find("\"step\":9,\"what\":\"code\",\"sent\":0,\"received\":20"), std::string::npos) << codes;
    for (const std::string& l : events_of(rig.copies[0], "link_step"))
        EXPECT_EQ(l.find("\"received\":20"), std::string::npos) << l;
    int calls = 0;
    for (const std::string& l : events_of(rig.copies[1], "pair_received"))
        calls += l.find("\"canned\":1,") != std::string::npos;
    EXPECT_EQ(calls, 1) << "the call goes with one record";
}

// Two copies on the two-player screen's network channel 3: each finds the other, Start Game on
// one starts both in a head-to-head flight as Red and Blue, each leaves it and is back on the
// channel; a third copy that comes to the channel then finds more than one other player.
TEST(TwoPlayerNetwork, TwoCopiesOnChannelThreeFlyHeadToHeadAndAThirdFindsTooMany) {
    instance_rig rig(3);
    ASSERT_TRUE(give_both_demo_data(rig));
    std::filesystem::copy(rig.copies[0].dir / "data", rig.copies[2].dir / "data",
                          std::filesystem::copy_options::recursive);
    auto to_channel_three = [](int at) {
        return script_click(at, COMBAT_BUTTON[0], COMBAT_BUTTON[1]) +
               script_click(at + 100, TWO_PLAYER_BUTTON[0], TWO_PLAYER_BUTTON[1]) +
               script_click(at + 200, NETWORK_CHOICE[0], NETWORK_CHOICE[1]) +
               script_click(at + 250, CHANNEL_PLUS[0], CHANNEL_PLUS[1]) +
               script_click(at + 300, CHANNEL_PLUS[0], CHANNEL_PLUS[1]);
    };
    // Copy 0 starts the game and ends its flight; both wait on the channel, stopped by the test.
    std::string intro = script_skip_intro(100, 1200);
    start_copy(rig, 0, intro + to_channel_three(1400) + script_click(2400, START_GAME[0], START_GAME[1]) +
                           script_end_flight(3200), "unused0");
    // Once the two know each other (about a second on the channel) copy 1 changes the weather,
    // which goes to copy 0 at once.
    start_copy(rig, 1, intro + to_channel_three(1400) + script_click(2050, WEATHER_PLUS[0], WEATHER_PLUS[1]) +
                           script_end_flight(3250), "unused1");
    // The third comes once both are back on the channel after their flight.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((count_lines(rig.copies[0], "Network installed on channel 3") < 2 ||
            count_lines(rig.copies[1], "Network installed on channel 3") < 2) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(milliseconds(20));
    start_copy(rig, 2, intro + to_channel_three(1400) + script_ctrl_q(2000), "unused2");
    auto all_found_too_many = [&rig] {
        for (const rig_copy& c : rig.copies)
            if (count_lines(c, "Found more than one other player. Select another channel") == 0) return false;
        return true;
    };
    while (!all_found_too_many() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(milliseconds(20));
    rig.signal_copy(0, SIGTERM);
    rig.signal_copy(1, SIGTERM);
    ASSERT_TRUE(rig.wait_all(milliseconds(60000)));
    const char* const own_names[2] = {"Red", "Blue"};
    for (int i = 0; i < 2; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        SCOPED_TRACE(c.dir.string());
        EXPECT_EQ(c.status, 143) << c.stderr_text;  // stopped by the test, through the quit path
        EXPECT_GE(count_lines(c, "Network installed on channel 3"), 2) << "again after the flight";
        EXPECT_GE(count_lines(c, "Found one other player"), 1);
        EXPECT_EQ(count_lines(c, "Taking off"), 1) << "copy 1 by copy 0's press";
        EXPECT_EQ(count_lines(c, "Your score"), 1);
        EXPECT_GE(count_lines(c, "Found more than one other player. Select another channel"), 1);
        // Client-server, copy 0 the server, each copy showing its own name in its slot.
        std::vector<std::string> frames = events_of(c, "frame");
        ASSERT_GT(frames.size(), 50u);
        const std::string& f = frames[50];
        EXPECT_NE(f.find("\"server\":0,"), std::string::npos) << f;
        size_t own = f.find("{\"slot\":" + std::to_string(i) + ",");
        ASSERT_NE(own, std::string::npos) << f;
        EXPECT_NE(f.substr(own, f.find('}', own) - own).find(std::string("\"name\":\"") + own_names[i] + "\""),
                  std::string::npos)
            << f;
    }
    int snapshots = 0;
    for (const std::string& l : events_of(rig.copies[1], "message_received"))
        snapshots += l.find("\"type\":30,") != std::string::npos;
    EXPECT_GT(snapshots, 50) << "the server's snapshots reached the client";
    // The weather's change reached copy 0 before its Start Game, on the channel.
    bool relayed = false;
    for (const std::string& l : rig.copies[0].log_lines()) {
        if (l.find("\"modem_line\",\"text\":\"Taking off\"") != std::string::npos) break;
        relayed = relayed || (l.find("\"message_received\",\"type\":7,\"sender\":1,") != std::string::npos);
    }
    EXPECT_TRUE(relayed);
    int setups = 0;
    for (const std::string& l : events_of(rig.copies[1], "message_received"))
        setups += l.find("\"type\":40,") != std::string::npos;
    EXPECT_EQ(setups, 1) << "copy 0's Start Game set copy 1 up";
    const rig_copy& third = rig.copies[2];
    EXPECT_EQ(third.status, 16) << third.stderr_text;
    EXPECT_EQ(count_lines(third, "Found more than one other player. Select another channel"), 1);
    EXPECT_EQ(count_lines(third, "Found one other player"), 0);
}

}  // namespace

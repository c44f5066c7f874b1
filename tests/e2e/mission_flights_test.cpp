// Flights from the demo mission files, headless under the virtual clock, from an empty "log"
// folder: the quick starts of Korea at noon and of Cyprus at dusk, a single mission chosen
// through Combat, Single Missions and Korea, and the pilot log it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

// The mean brightness of the sky across the top of a frame.
double sky_brightness(const png_frame& f) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 60; y += 2)
        for (int x = 0; x < f.width; x += 4) {
            rgb c = colour_at(f, x, y);
            sum += c.r + c.g + c.b;
            n++;
        }
    return sum / n;
}

// A frame a few seconds into the flight on the runway; kept in VYR_FRAMES when it is set.
bool frame_on_runway(const fs::path& dump, png_frame& p, const char* zone) {
    std::vector<fs::path> names = frame_names(dump);
    size_t last = 0;
    png_frame f;
    // The last frame that still shows the flight's view before the end.
    for (size_t i = 0; i < names.size(); i++) {
        if (!png_read_indexed(names[i], f) || f.width != 640) continue;
        rgb below = colour_at(f, 320, 180);  // the runway through the head-up display's glass
        if (below.r == below.g && below.g == below.b && below.r > 40 && i > 100) last = i;
    }
    if (last == 0) return false;
    const fs::path& chosen = names[last > 300 ? last - 300 : last];
    if (const char* keep = std::getenv("VYR_FRAMES")) {
        fs::create_directories(keep);
        fs::copy_file(chosen, fs::path(keep) / (std::string(zone) + "_runway.png"),
                      fs::copy_options::overwrite_existing);
    }
    return png_read_indexed(chosen, p);
}

std::string quick_start_script(int zone_y) {
    std::string s =
        script_skip_intro() + script_click(550, 520, 72) + script_click(610, 520, zone_y);
    return s + script_end_flight(1600) + script_ctrl_q(1900);
}

int32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; k++)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + k])) << (8 * k);
    return static_cast<int32_t>(v);
}

}  // namespace

TEST(MissionFlights, TheQuickStartsFlyTheirTheatresTimeOfDay) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    double brightness[2] = {};
    const struct {
        const char* zone;
        int button_y;
    } runs[2] = {{"korea", 168}, {"cyprus", 264}};
    for (int r = 0; r < 2; r++) {
        vyr_run run = f.run_clear_sky(quick_start_script(runs[r].button_y));
        EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos) << run.stderr_text;
        ASSERT_EQ(run.status, 16) << runs[r].zone;
        png_frame p;
        ASSERT_TRUE(frame_on_runway(f.frames(), p, runs[r].zone)) << runs[r].zone;
        brightness[r] = sky_brightness(p);
        // Keep the frames apart for a person to look at.
        fs::rename(f.frames(), f.dir.path / (std::string("frames_") + runs[r].zone));
    }
    EXPECT_GT(brightness[0], 1.3 * brightness[1]) << "Cyprus flies at dusk, Korea at noon";
}

TEST(MissionFlights, ASingleMissionFromTheCombatScreenIsEnteredInTheDefaultPilotsLog) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    ASSERT_TRUE(fs::is_directory(f.data / "log"));
    ASSERT_TRUE(fs::is_empty(f.data / "log"));
    // Combat, Single Missions, Korea, the first line of the list, Load Mission, the briefing's
    // Takeoff; Ctrl+Q and Y end the flight; Ctrl+Q quits.
    std::string s = script_skip_intro() + script_click(550, 520, 215) + script_click(610, 520, 70) +
                    script_click(670, 520, 168) + script_click(730, 60, 84) +
                    script_click(790, 580, 410) + script_click(900, 600, 28);
    s += script_end_flight(2200) + script_ctrl_q(2500);
    vyr_run run = f.run_clear_sky(s);
    EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos) << run.stderr_text;
    ASSERT_EQ(run.status, 16);
    // The flight began on the runway, as the mission's first waypoint puts it.
    EXPECT_GT(first_flight_frame(frame_names(f.frames())), 0u);

    std::string log = text_of(f.data / "log" / "log0.1");
    ASSERT_GT(log.size(), 9u + 14 * 4);
    EXPECT_EQ(log.substr(0, 9), std::string("de Fault", 9));
    size_t list = 9 + 14 * 4;
    EXPECT_EQ(le32(log, list), 1) << "the Korean bridge strike, mission 1";
    EXPECT_EQ(le32(log, list + 4), 0) << "tried, no result logged";
    EXPECT_EQ(le32(log, list + 8), -1);
    EXPECT_EQ(text_of(f.data / "log" / "current.log"), std::string("0", 2));
    EXPECT_EQ(text_of(f.data / "log" / "user.0"), std::string("1 ", 3));

    // A second run reads the log back and leaves it as it was.
    vyr_run again = f.run(std::string("VYR_SCRIPT=") +
                          f.write("quit.txt", script_skip_intro() + script_ctrl_q(700)).string());
    ASSERT_EQ(again.status, 16);
    EXPECT_EQ(text_of(f.data / "log" / "log0.1"), log);
    EXPECT_EQ(text_of(f.data / "log" / "user.0"), std::string("1 ", 3));
}

// Training, "Take-off and Landing": full throttle, off the runway, gear up, then Ctrl+A at 16x.
// Autoland flies the approach and sets the aircraft down on the runway in use; handed back
// there, it rolls out along it and stops, so the flight ends by itself with the quit prompt
// (Y). The landing counts as the player's: the flight is a success, not "ABORTED".
TEST(MissionFlights, AnAutolandedTrainingCircuitRollsOutOnTheRunwayAndIsASuccess) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    std::string s = script_skip_intro() + script_click(550, 520, 357) + script_click(610, 60, 84) +
                    script_click(670, 580, 410) + script_click(760, 600, 28);
    s += "1050 key 0x2a down\n" + script_press(1051, "0x0f", 3) + "1055 key 0x2a up\n";  // 16x
    s += script_press(1070, "0x0d", 150);    // = : full throttle
    s += script_press(1200, "0xe050", 66);   // back stick: lift off
    s += script_press(1350, "0x22", 3);      // G: gear up
    s += script_press(1360, "0xe050", 25);   // into the climb
    s += "1500 key 0x1d down\n" + script_press(1501, "0x1e", 3) + "1505 key 0x1d up\n";  // Ctrl+A
    // The quit prompt of the stopped aircraft: Y; the debriefing's Exit, Yes; Ctrl+Q quits.
    s += script_press(5000, "0x15", 3) + script_click(5200, 612, 472) +
         script_click(5300, 225, 198) + script_ctrl_q(5600);
    vyr_run run = f.run_clear_sky(s, 120, "VYR_DUMP_EVERY=50");
    EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos) << run.stderr_text;
    ASSERT_EQ(run.status, 16);
    std::string log = text_of(f.data / "log" / "log0.1");
    size_t list = 9 + 14 * 4;
    ASSERT_GT(log.size(), list + 8);
    EXPECT_EQ(le32(log, list), 21) << "the first training flight";
    EXPECT_EQ(le32(log, list + 4), 3) << "a success";
}

// Korea's fifth single mission, the night convoy: from the Missions screen's list to the
// runway at 22:30. The world outside is dark while the head-up display is lit.
TEST(MissionFlights, TheNightConvoyTakesOffInTheDarkWithTheHeadUpDisplayLit) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    std::string s = script_skip_intro() + script_click(550, 520, 215) + script_click(610, 520, 70) +
                    script_click(670, 520, 168) + script_click(730, 60, 166) +
                    script_click(790, 580, 410) + script_click(900, 600, 28);
    s += script_end_flight(2000) + script_ctrl_q(2600);
    vyr_run run = f.run_clear_sky(s, 120, "VYR_DUMP_EVERY=20");
    EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos) << run.stderr_text;
    ASSERT_EQ(run.status, 16);
    // A flight frame: the cockpit's 640 x 480 with the HUD's light green inside the glass (the
    // debriefing's map greens are darker).
    int flight_frames = 0;
    for (const fs::path& name : frame_names(f.frames())) {
        png_frame p;
        if (!png_read_indexed(name, p) || p.width != 640 || frame_number(name) < 300) continue;
        int green = 0;
        for (int y = 40; y < 160; y++)
            for (int x = 220; x < 420; x++) {
                rgb c = colour_at(p, x, y);
                if (c.g > 240 && c.r > 100 && c.r < 160 && c.b < 160) green++;  // the HUD's
            }
        if (green < 100) continue;
        flight_frames++;
        EXPECT_LT(sky_brightness(p), 40.0) << name;
    }
    EXPECT_GT(flight_frames, 5);
}

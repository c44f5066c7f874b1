// The planner as a player uses it, headless under the virtual clock with "Mission Planner=1":
// Korea's bridge strike opened from the Missions Select screen, the map with its layers, zoom,
// Back, Fit and the key box, waypoint B dragged, two MK-84 on a hardpoint and its mirror, the
// 3D view, Save, a flight and its debriefing, and Restore.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

// The shipped route's waypoint B and the view the load fits to the route (the route's box
// widened by half, about its middle): B stands at about this pixel.
constexpr int BX = 361, BY = 257;
constexpr int32_t SHIPPED_BX = 134656000, SHIPPED_BY = 136314880;
constexpr int32_t FIT_SCALE = 28155;  // world units a pixel

// Tool box buttons, two columns at the right edge.
struct at {
    int x, y;
};
constexpr at ZOOM{579, 66}, WAY{579, 86}, BACK{579, 106}, FIT{619, 106}, KEY{579, 126},
    THREE_D{579, 146}, PAY{619, 146}, SAVE{579, 186}, RESTORE{619, 186};

std::string click(int t, at p) {
    return script_click(t, p.x, p.y);
}

// Combat, Single Missions, Korea, the first mission, Load Mission.
std::string open_mission() {
    return script_skip_intro() + script_click(550, 520, 215) + script_click(610, 520, 70) +
           script_click(670, 520, 168) + script_click(730, 60, 84) + script_click(790, 580, 410);
}

std::string drag(int t, at from, at to) {
    std::ostringstream s;
    s << t << " mouse " << from.x << " " << from.y << "\n" << t + 10 << " button left down\n";
    for (int k = 1; k <= 6; k++)
        s << t + 10 + 10 * k << " mouse " << from.x + (to.x - from.x) * k / 6 << " "
          << from.y + (to.y - from.y) * k / 6 << "\n";
    s << t + 90 << " button left up\n";
    return s.str();
}

struct Planner : ::testing::Test {
    vyr_fixture f;
    void SetUp() override {
        ASSERT_FALSE(f.data.empty());
        std::ofstream(f.data / "prefs.cfg", std::ios::app | std::ios::binary)
            << "Mission Planner=1\r\n";
    }
    // One run of the script; its last frame.
    png_frame run(const std::string& name, const std::string& script) {
        fs::remove_all(f.frames());
        vyr_run r = f.run_clear_sky(script);
        EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
        EXPECT_EQ(r.status, 16) << name;
        std::vector<fs::path> names = frame_names(f.frames());
        png_frame p;
        if (names.empty() || !png_read_indexed(names.back(), p)) ADD_FAILURE() << name;
        if (const char* keep = std::getenv("VYR_FRAMES")) {
            fs::create_directories(keep);
            if (!names.empty())
                fs::copy_file(names.back(), fs::path(keep) / ("planner_" + name + ".png"),
                              fs::copy_options::overwrite_existing);
        }
        last_names = names;
        return p;
    }
    std::vector<fs::path> last_names;
};

int count_index(const png_frame& p, int x1, int y1, int x2, int y2, int index) {
    int n = 0;
    for (int y = std::max(y1, 0); y <= std::min(y2, p.height - 1); y++)
        for (int x = std::max(x1, 0); x <= std::min(x2, p.width - 1); x++)
            if (p.pixels[static_cast<size_t>(y) * p.width + x] == index) n++;
    return n;
}

int distinct(const png_frame& p, int x1, int y1, int x2, int y2) {
    bool seen[256] = {};
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            uint8_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
            if (!seen[c]) n++;
            seen[c] = true;
        }
    return n;
}

// The values of a saved mission: the first drone's waypoints and the eleven hardpoints.
struct saved_mission {
    std::vector<std::vector<int64_t>> waypoints;
    std::vector<std::vector<int64_t>> weapons;
};
saved_mission read_dta(const fs::path& p) {
    saved_mission m;
    std::istringstream in(text_of(p));
    std::string line, section;
    int drones = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == ':') {
            section = line;
            if (section == ":Drone") drones++;
            continue;
        }
        std::vector<int64_t> v;
        std::istringstream nums(line);
        for (std::string word; std::getline(nums, word, ',');) v.push_back(std::atoll(word.c_str()));
        if (section == ":Waypoint" && drones == 1) m.waypoints.push_back(v);
        if (section == ":Weapon") m.weapons.push_back(v);
    }
    return m;
}

TEST_F(Planner, TheMapShowsTheTheatreItsFrontAndTheLetteredRoute) {
    png_frame p = run("open", open_mission() + script_ctrl_q(1400));
    ASSERT_EQ(p.width, 640);
    // The route in the selected drone's colour round waypoint B, the relief and the front's
    // shading in both sides' colours.
    EXPECT_GT(count_index(p, BX - 12, BY - 12, BX + 12, BY + 12, 251), 30);
    EXPECT_GT(distinct(p, 100, 180, 540, 380), 6) << "relief, rivers, shading and symbols";
    EXPECT_LT(count_index(p, 100, 180, 540, 380, 0), 2000) << "the ground is drawn, not black";
    EXPECT_GT(count_index(p, 0, 0, 639, 399, 205), 2000) << "allied sectors";
    EXPECT_GT(count_index(p, 0, 0, 639, 399, 206), 2000) << "enemy sectors";
    EXPECT_GT(count_index(p, 556, 40, 639, 200, 252), 200) << "the tool box";
}

TEST_F(Planner, ZoomBackFitAndTheKeyBoxSwitchingTheSidesOff) {
    const at sides{60, 208};
    std::string s = open_mission() + click(1000, ZOOM) + script_click(1100, BX, BY) +
                    click(1300, BACK) + click(1500, FIT) + click(1600, KEY) + click(1700, sides) +
                    script_ctrl_q(2100);
    png_frame p = run("view", s);
    ASSERT_EQ(p.width, 640);
    // Some frame after the zoom shows B at the middle, 16 times nearer.
    bool zoomed = false;
    png_frame q;
    for (const fs::path& n : last_names)
        if (png_read_indexed(n, q) && q.width == 640 &&
            count_index(q, 300, 220, 340, 260, 251) > 40 &&
            count_index(q, BX - 12, BY - 12, BX + 12, BY + 12, 251) < 10)
            zoomed = true;
    EXPECT_TRUE(zoomed);
    EXPECT_GT(count_index(p, BX - 12, BY - 12, BX + 12, BY + 12, 251), 30) << "fitted again";
    EXPECT_LT(count_index(p, 150, 0, 639, 399, 205), 600) << "no allied shading";
    EXPECT_LT(count_index(p, 150, 0, 639, 399, 206), 600) << "no enemy shading";
}

TEST_F(Planner, EditSaveFlyAndRestore) {
    const fs::path shipped = f.data / "missdata" / "KOREAS01.dta";
    const fs::path edited = f.data / "missdata" / "edited" / "KOREAS01.dta";
    const std::string shipped_text = text_of(shipped);
    ASSERT_FALSE(shipped_text.empty());
    // Waypoint B dragged 60 pixels east and 40 south; two MK-84 on the mid hardpoint and its
    // mirror, the salvo window accepted; Save; the 3D view in Sat, Point and Fly.
    const at b_to{BX + 60, BY + 40};
    std::string s = open_mission() + click(1000, WAY) + drag(1100, {BX, BY}, b_to) +
                    click(1300, PAY) + script_click(1400, 478, 460) + script_click(1500, 123, 265) +
                    script_click(1600, 116, 52) + script_click(1700, 116, 52) +
                    script_click(1800, 585, 460) + script_click(1900, 320, 305) +
                    click(2000, SAVE) + click(2100, THREE_D) + script_click(2200, 122, 290) +
                    script_click(2400, 165, 290) + script_click(2600, 210, 290) +
                    script_ctrl_q(2900);
    png_frame p = run("edit", s);
    ASSERT_EQ(p.width, 640);
    EXPECT_GT(distinct(p, 104, 104, 330, 270), 6) << "the 3D view draws the world";
    EXPECT_EQ(text_of(shipped), shipped_text) << "the shipped file is never written";
    ASSERT_TRUE(fs::exists(edited));
    saved_mission m = read_dta(edited);
    ASSERT_GE(m.waypoints.size(), 2u);
    EXPECT_NEAR(m.waypoints[1][1], SHIPPED_BX + 60 * FIT_SCALE, 3 * FIT_SCALE);
    EXPECT_NEAR(m.waypoints[1][2], SHIPPED_BY - 40 * FIT_SCALE, 3 * FIT_SCALE);
    ASSERT_EQ(m.weapons.size(), 11u);
    for (int h : {2, 7}) {
        EXPECT_EQ(m.weapons[h][1], 15) << "MK-84 on hardpoint " << h;
        EXPECT_EQ(m.weapons[h][2], 2) << "two on hardpoint " << h;
    }

    // The edited copy opens; Takeoff flies it; Ctrl+Q and Y end the flight in its debriefing;
    // Restore throws the edits away and the route is drawn as shipped.
    std::string fly = open_mission() + script_click(1000, 599, 29) + script_end_flight(2000) +
                      click(2600, RESTORE) + script_ctrl_q(3000);
    png_frame after = run("restore", fly);
    ASSERT_EQ(after.width, 640);
    EXPECT_GT(first_flight_frame(last_names), 0u) << "the mission was flown";
    EXPECT_FALSE(fs::exists(edited));
    EXPECT_EQ(text_of(shipped), shipped_text);
    EXPECT_GT(count_index(after, BX - 12, BY - 12, BX + 12, BY + 12, 251), 30) << "B as shipped";
    EXPECT_LT(count_index(after, b_to.x - 6, b_to.y - 6, b_to.x + 6, b_to.y + 6, 251), 10);
}

}  // namespace

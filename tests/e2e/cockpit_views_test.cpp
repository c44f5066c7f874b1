// The cockpit and the camera views in a quick-start flight, as a player sees them: the panel at
// rest, the look keys turning the view over it, keypad 1 back to rest, the chase, fly-by and
// drop cameras without the panel (they show the player's own aircraft from outside), and night
// vision and the panel lighting at dusk. Two runs under the virtual clock give the same frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

// Script times (5 ms units) of the moments looked at; each frame is taken 40 units later.
constexpr int REST = 1300, LEFT = 1500, RIGHT = 1800, UP = 2100, DOWN = 2400, CENTRED = 2700,
              CHASE = 2900, FLYBY = 3100, DROP = 3300;

std::string views_script(int zone_y) {
    std::string s = script_skip_intro() + script_click(550, 520, 72) + script_click(610, 520, zone_y);
    s += script_press(LEFT - 70, "0x3b", 30);      // F1 held: look left, over the console
    s += script_press(LEFT + 10, "0x4f");          // keypad 1
    s += script_press(RIGHT - 70, "0x3e", 30);     // F4: right
    s += script_press(RIGHT + 10, "0x4f");
    s += script_press(UP - 150, "0x3c", 150);      // F2: up
    s += script_press(UP + 10, "0x4f");
    s += script_press(DOWN - 150, "0x3d", 150);    // F3: down
    s += script_press(DOWN + 10, "0x4f");
    s += script_press(CHASE - 40, "0x40");          // F6
    s += script_press(FLYBY - 40, "0x57");          // F11
    s += script_press(DROP - 40, "0x44");           // F10
    s += script_press(DROP + 50, "0x2f");           // V: night vision
    s += script_press(DROP + 200, "0x3f");          // F5: the cockpit again
    s += script_press(DROP + 300, "0x26");          // L: the panel lighting
    return s + script_end_flight(DROP + 500) + script_ctrl_q(DROP + 800);
}

bool panel_at(const png_frame& f, int x, int y) {
    return f.pixels[static_cast<size_t>(y) * f.width + x] >= 224;
}

// Pixels that differ between two frames in a band of rows.
// Pixels that differ in rows y0..y1 - 1; with `but_radar`, not counting the left display's
// glass, where the radar's contacts move on with the aircraft they show.
int differing(const png_frame& a, const png_frame& b, int y0, int y1, bool but_radar = false) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < 640; x++) {
            if (but_radar && x >= 65 && x < 220 && y >= 325 && y < 475) continue;
            n += a.pixels[static_cast<size_t>(y) * 640 + x] != b.pixels[static_cast<size_t>(y) * 640 + x];
        }
    return n;
}

struct run {
    std::vector<fs::path> names;
    size_t first = 0;
    png_frame at(int script_time) const {
        png_frame p;
        size_t i = std::min(flight_frame_at(first, script_time - 40), names.size() - 1);
        EXPECT_TRUE(png_read_indexed(names[i], p)) << names[i];
        if (const char* keep = std::getenv("VYR_FRAMES")) {
            fs::create_directories(keep);
            fs::copy_file(names[i], fs::path(keep) / ("cockpit_" + std::to_string(script_time) + ".png"),
                          fs::copy_options::overwrite_existing);
        }
        return p;
    }
};

run fly(vyr_fixture& f, int zone_y, const std::string& name) {
    vyr_run r = f.run_clear_sky(views_script(zone_y));
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    EXPECT_EQ(r.status, 16);
    fs::path kept = f.dir.path / name;
    fs::rename(f.frames(), kept);
    run out;
    out.names = frame_names(kept);
    out.first = first_flight_frame(out.names);
    return out;
}

}  // namespace

TEST(CockpitViews, ThePilotLooksAroundTheCockpitAndTheOutsideCamerasDrawNoPanel) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // The first start in a fresh folder writes its tables and caches, which lengthens the intro
    // and so moves the seeds the intro draws and the war takes up: both compared runs come later.
    f.run("VYR_SCRIPT=" + f.write("first.txt", script_skip_intro() + script_ctrl_q(700)).string(), "", 60);
    run a = fly(f, 168, "korea");
    ASSERT_GT(a.first, 0u);
    png_frame rest = a.at(REST), left = a.at(LEFT), right = a.at(RIGHT), up = a.at(UP),
              down = a.at(DOWN), centred = a.at(CENTRED);
    // At rest: the world through the glass, the instrument panel across the bottom.
    EXPECT_FALSE(panel_at(rest, 320, 100));
    EXPECT_TRUE(panel_at(rest, 320, 300));
    EXPECT_TRUE(panel_at(rest, 20, 470));
    // The look keys move the panel under the view; keypad 1 brings back the same picture.
    EXPECT_GT(differing(rest, left, 240, 480), 640 * 100) << "looking left";
    EXPECT_GT(differing(rest, right, 240, 480), 640 * 100) << "looking right";
    EXPECT_GT(differing(left, right, 240, 480), 640 * 100);
    EXPECT_FALSE(panel_at(up, 320, 300)) << "looking up, the panel goes below the view";
    EXPECT_TRUE(panel_at(down, 320, 150)) << "looking down, the panel comes up";
    EXPECT_EQ(differing(rest, centred, 240, 480, true), 0) << "keypad 1: straight ahead again";
    // The outside cameras draw no panel.
    for (int t : {CHASE, FLYBY, DROP}) {
        png_frame p = a.at(t);
        EXPECT_FALSE(panel_at(p, 20, 470)) << t;
        EXPECT_FALSE(panel_at(p, 320, 300)) << t;
    }

    // The same run again under the virtual clock: the same frames.
    run b = fly(f, 168, "korea_again");
    ASSERT_GT(b.first, 0u);
    for (int t : {REST, LEFT, UP, CHASE, DROP}) {
        png_frame p = a.at(t), q = b.at(t);
        EXPECT_EQ(differing(p, q, 0, 480), 0) << t;
    }
}

TEST(CockpitViews, AtDuskNightVisionTintsThePictureAndTheLightingBrightensTheMarkings) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    run a = fly(f, 264, "cyprus");
    ASSERT_GT(a.first, 0u);
    png_frame before = a.at(DROP), tinted = a.at(DROP + 150), unlit = a.at(DROP + 290),
              lit = a.at(DROP + 390);
    auto colour = [](const png_frame& p, int index) {
        return rgb{p.palette[3 * index], p.palette[3 * index + 1], p.palette[3 * index + 2]};
    };
    // Night vision, in the drop camera: the world's colours (the sky's among them) lose their
    // red and turn toward green and blue.
    rgb s0 = colour(before, 160), s1 = colour(tinted, 160);
    EXPECT_GT(s0.r, 20);
    EXPECT_LT(s1.r, s0.r / 2) << "tinted";
    EXPECT_GT(s1.g, s1.r);
    // The lighting: the white markings (240) brighter at dusk than without it.
    rgb w0 = colour(unlit, 240), w1 = colour(lit, 240);
    EXPECT_GT(w1.r + w1.g + w1.b, w0.r + w0.g + w0.b);
}

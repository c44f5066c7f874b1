// A quick-start attack on the supply column east of the field: take off, level off, dive along
// the runway's extended centre line, fire the gun, an AMRAAM and a ripple of MK-82, pull out.
// The kills are read from the debriefing stand-in's log; each weapon's name on the head-up
// display, the missile's trail, its explosion and its crater are looked for in the dumped
// frames, in the view ahead where the column stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <tuple>
#include <vector>

#include "support/flight_frames.h"
#include "support/frame_text.h"
#include "support/run_vyr.h"

namespace {

constexpr int GUN_AT = 9300;  // script time of the burst
constexpr int MISSILE_AT = 9750;  // of the AMRAAM's launch
constexpr int BOMBS_AT = 10100;

std::string combat_script() {
    std::string s = script_to_flight();
    s += script_press(1400, "0x0d", 400);    // = : full throttle
    // Back stick: off the runway, held for the stores and the fuel that the quick start keeps
    // aboard.
    s += script_press(3400, "0xe050", 600);
    s += script_press(4300, "0x22");         // G: gear up
    // Forward stick: level near 1,500 ft.
    s += script_press(7700, "0xe048", 420);
    // The quick start selects the AMRAAM; Enter: the AIM-9L, the gun with the automatic sight,
    // the gun with the manual sight.
    for (int t : {8100, 8200, 8300}) s += script_press(t, "0x1c");
    s += script_press(8660, "0xe048", 268);       // into a shallow dive at the column
    s += script_press(GUN_AT, "0x39", 200);       // a burst
    s += script_press(MISSILE_AT - 100, "0x1c");  // Enter: on to the AMRAAM
    s += script_press(MISSILE_AT, "0x39");
    // R: the radar off, so that it designates nothing and the bombs fall where the dive aims.
    s += script_press(BOMBS_AT - 300, "0x13");
    s += script_press(BOMBS_AT - 250, "0x51");         // Page Down: ground mode
    s += script_press(BOMBS_AT - 170, "0x1c");         // Enter: the IR Maverick
    s += script_press(BOMBS_AT - 90, "0x1c");          // Enter: the MK-82
    s += script_press(BOMBS_AT, "0x39");               // a ripple of two
    s += script_press(BOMBS_AT + 100, "0xe050", 600);  // pull out
    return s + script_end_flight(10900) + script_ctrl_q(11200);
}

// A crater's bare earth: yellow-brown, where grass and vehicles are green and fire is red.
bool is_earth(rgb c) {
    return c.g <= c.r && c.g * 10 >= c.r * 8 && c.b * 2 < c.g;
}
bool is_fire(uint8_t index) {
    return index >= 168 && index <= 191;
}

// Every second pixel counted in the regions where the column lies ahead.
struct features {
    int smoke = 0, fire = 0, earth = 0;
};
features features_of(const png_frame& f) {
    features n;
    for (int y = 0; y < f.height; y += 2)
        for (int x = 0; x < f.width; x += 2) {
            rgb c = colour_at(f, x, y);
            n.fire += is_fire(f.pixels[static_cast<size_t>(y) * f.width + x]);
            // The ground ahead, seen through the head-up display's glass; the smoke straight
            // ahead only, off the road that crosses the glass's right side.
            bool glass = y >= 24 && y < 202 && x >= 210 && x < 430;
            n.smoke += glass && y >= 110 && x >= 270 && x < 370 && is_grey(c);
            n.earth += glass && y >= 100 && is_earth(c);
        }
    return n;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace

TEST(Combat, AnAttackOnTheSupplyColumnDestroysItsTrucksAndLeavesItsMarks) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(combat_script());
    const std::filesystem::path dump = f.frames();
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    ASSERT_EQ(r.status, 16);
    // One truck to the gun's burst, before Page Down; one to the bombs, after it.
    const std::string truck = "kill: Truck (Military)\n";
    size_t ground_mode = r.stderr_text.find("comms: GROUND MODE");
    ASSERT_NE(ground_mode, std::string::npos) << r.stderr_text;
    EXPECT_GE(count_of(r.stderr_text.substr(0, ground_mode), truck), 1) << r.stderr_text;
    EXPECT_GE(count_of(r.stderr_text.substr(ground_mode), truck), 1) << r.stderr_text;
    // A direct hit that destroys a military object scores 1000 x (Forces Type + 6) / 15 + 1
    // (401 at the default 0); the flight's score heads the Air table chosen by default, saved at
    // exit.
    const std::string prefs = text_of(f.data / "prefs.cfg");
    const std::string key = "Quick Start Score (Air) 1=";
    size_t at = prefs.find(key);
    ASSERT_NE(at, std::string::npos) << prefs;
    const int score = std::atoi(prefs.c_str() + at + key.size());
    EXPECT_GE(score, 401) << prefs;
    EXPECT_EQ(score % 401, 0) << score;

    std::vector<std::filesystem::path> names = frame_names(dump);
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    png_frame p;
    auto most = [&](size_t from, size_t to, size_t step, int features::*what) {
        int m = 0;
        for (size_t i = from; i < to && i < names.size(); i += step) {
            EXPECT_TRUE(png_read_indexed(names[i], p));
            m = std::max(m, features_of(p).*what);
        }
        return m;
    };
    // The gun for the burst, the AMRAAM for the launch, past the Maverick the MK-82 for the
    // ripple.
    const std::tuple<int, int, const char*> labels[] = {
        {GUN_AT, GUN_AT + 200, "GUN"},
        {MISSILE_AT - 90, MISSILE_AT, "AMRAAM"},
        {BOMBS_AT - 160, BOMBS_AT - 90, "AGM-65G"},
        {BOMBS_AT - 80, BOMBS_AT, "MK-82"}};
    for (const auto& [from, to, label] : labels)
        EXPECT_TRUE(hud_shows_weapon_in(names, flight_frame_at(first, from),
                                        flight_frame_at(first, to), label))
            << label;
    const size_t launch = flight_frame_at(first, MISSILE_AT);
    ASSERT_LT(launch + 450, names.size());
    // In the dive, with the gun firing, grass alone lies ahead.
    EXPECT_LT(most(launch - 450, launch - 50, 20, &features::smoke), 20);
    EXPECT_LT(most(launch - 450, launch - 50, 20, &features::fire), 10);
    EXPECT_LT(most(launch - 450, launch - 50, 20, &features::earth), 3);
    // The trail runs down from under the nose to the missile, the fire dome swells where it
    // strikes, and the crater stays once it has burnt out, growing as the aircraft closes.
    EXPECT_GT(most(launch + 10, launch + 200, 10, &features::smoke), 100) << "the trail";
    EXPECT_GT(most(launch + 150, launch + 280, 2, &features::fire), 20) << "the explosion";
    EXPECT_EQ(most(launch + 330, launch + 430, 10, &features::fire), 0) << "burnt out";
    EXPECT_GT(most(launch + 330, launch + 430, 10, &features::earth), 5) << "the crater";
}

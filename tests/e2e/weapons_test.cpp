// The player's weapons in a quick-start flight: take off, raise the gear, step the selection
// with Enter to the gun and fire a burst, then an AMRAAM, then ground mode and, past the
// Maverick, a pair of MK-82. The head-up display names each choice; the missile's smoke trail is
// looked for in the clear sky of the dumped frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>
#include <vector>

#include "support/flight_frames.h"
#include "support/frame_text.h"
#include "support/run_vyr.h"

namespace {

constexpr int MISSILE_AT = 5400;  // script time of the AMRAAM's launch

std::string weapons_script() {
    std::string s = script_to_flight();
    s += script_press(1400, "0x0d", 400);    // = : full throttle
    s += script_press(3400, "0xe050", 500);  // back stick: off the runway
    s += script_press(4300, "0x22");         // G: gear up
    // The quick start selects the AMRAAM; Enter: the AIM-9L, the gun with the automatic sight,
    // the gun with the manual sight.
    for (int t : {4600, 4700, 4800}) s += script_press(t, "0x1c");
    s += script_press(4900, "0x39", 200);   // Space held: bursts every step
    s += script_press(5300, "0x1c");        // Enter: on to the AMRAAM
    s += script_press(MISSILE_AT, "0x39");  // one missile
    s += script_press(5700, "0x51");        // Page Down: ground mode
    s += script_press(5800, "0x1c");        // Enter: the IR Maverick
    s += script_press(5900, "0x1c");        // Enter: the MK-82
    s += script_press(6000, "0x39");        // a ripple of two
    return s + script_end_flight(7400) + script_ctrl_q(7700);
}

// Grey pixels in the sky seen through the head-up display's glass, where a clear day has only
// blue and the far-off grey aircraft (the canopy's frame around it is grey too).
int smoke_in_sky(const png_frame& f) {
    int n = 0;
    for (int y = 26; y < 120; y += 2)
        for (int x = 212; x < 428; x += 2) n += is_grey(colour_at(f, x, y));
    return n;
}

}  // namespace

TEST(Weapons, AQuickStartFlightFiresTheGunAMissileAndBombs) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(weapons_script());
    const std::filesystem::path dump = f.frames();
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    ASSERT_EQ(r.status, 16);
    EXPECT_NE(r.stderr_text.find("comms: GROUND MODE"), std::string::npos) << "Page Down";

    std::vector<std::filesystem::path> names = frame_names(dump);
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    auto frame_at = [&](int script_time) { return flight_frame_at(first, script_time); };
    png_frame p;
    int before = 0, after = 0;
    for (size_t i = frame_at(3000); i < frame_at(MISSILE_AT - 100) && i < names.size(); i += 10) {
        ASSERT_TRUE(png_read_indexed(names[i], p));
        before = std::max(before, smoke_in_sky(p));
    }
    for (size_t i = frame_at(MISSILE_AT); i < frame_at(MISSILE_AT + 800) && i < names.size();
         i += 10) {
        ASSERT_TRUE(png_read_indexed(names[i], p));
        after = std::max(after, smoke_in_sky(p));
    }
    // Each choice is named on the head-up display until the next (the AMRAAM's launch circle
    // crosses its name): ground mode starts from the gun, and Enter steps on through the
    // Maverick to the bombs.
    const std::tuple<int, int, const char*> labels[] = {
        {4910, 5100, "GUN"}, {5310, MISSILE_AT, "AMRAAM"}, {5810, 5900, "AGM-65G"},
        {5910, 6000, "MK-82"}};
    for (const auto& [from, to, label] : labels)
        EXPECT_TRUE(hud_shows_weapon_in(names, frame_at(from), frame_at(to), label)) << label;
    // A grey wingman far off covers a few pixels; the trail covers hundreds.
    EXPECT_LT(before, 30) << "a clear sky while the gun fires";
    EXPECT_GT(after, 200) << "the missile's trail";
}

// The quick start flown east over the enemy's ground sites at 16x time, the wingmen sent home
// first (Shift+1), so that nothing but the player's aircraft comes near the sites, which keep the
// first aircraft they find while it stays in their reach. The guns' and missiles' rounds show in
// the sky ahead, the hits fail the aircraft's systems one by one, and it is shot down: the end
// camera watches the wreck until the flight ends by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace {

constexpr int END_AT = 2600;  // the script's own quit, long after the flight has ended
// Frames from the first on the runway: the climb-out over the field, and the first site near.
constexpr size_t CLIMB_FRAMES = 150, SITES_FRAMES = 250;

// From the runway at 16x: the wingmen home, full throttle, lift off, climb, level off near
// 2,700 ft or, low, near 1,250 ft, throttle back (low: further, to under 350 kn), then east
// along the runway's centre line over the sites.
std::string east_over_the_sites(bool low) {
    std::string s = script_to_flight();
    s += "700 key 0x2a down\n" + script_press(701, "0x0f") + "710 key 0x2a up\n";  // Shift+Tab
    s += "705 key 0x2a down\n" + script_press(706, "0x02") + "712 key 0x2a up\n";  // Shift+1
    s += script_press(720, "0x0d", 150);                           // = : full throttle
    s += script_press(850, "0xe050", 66);  // back stick: off the runway with the stores and fuel
    s += script_press(1000, "0x22");                               // G: gear up
    s += script_press(1010, "0xe050", 25);                         // into the climb
    s += script_press(low ? 1100 : 1180, "0xe048", low ? 30 : 40);  // level off
    s += script_press(low ? 1150 : 1230, "0x0c", low ? 100 : 60);  // - : throttle off
    return s + script_end_flight(END_AT) + script_ctrl_q(END_AT + 300);
}
bool is_cockpit(const png_frame& p) {
    return p.pixels[470 * 640 + 20] >= 224;
}
bool is_black(const png_frame& p) {
    for (auto [x, y] : {std::pair{10, 10}, {630, 470}, {320, 20}, {320, 460}, {100, 300}}) {
        rgb c = colour_at(p, x, y);
        if (c.r || c.g || c.b) return false;
    }
    return true;
}
// Things in the sky seen through the head-up display's glass: neither sky nor the display's
// own green.
int specks_in_the_sky(const png_frame& p) {
    constexpr uint8_t HUD_DAY_GREEN = 208;
    int n = 0;
    for (int y = 30; y < 100; y++)
        for (int x = 215; x < 425; x++) {
            uint8_t i = p.pixels[static_cast<size_t>(y) * p.width + x];
            n += i != HUD_DAY_GREEN && !is_sky(colour_at(p, x, y));
        }
    return n;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

void shot_down_over_the_sites(bool low) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(east_over_the_sites(low));
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("comms: GRP:Going Home"), std::string::npos);
    // Each hit that does not destroy the aircraft fails one of its systems.
    EXPECT_GE(count_of(r.stderr_text, " Fail (priority 3"), 1) << r.stderr_text;

    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    png_frame p;
    // The flight's frames: the cockpit's, then the end camera's, then the front end's black.
    size_t last_cockpit = 0, black = 0, end_camera = 0;
    int climb_specks = 0, pass_specks = 0;
    for (size_t i = first; i < names.size() && !black; i++) {
        ASSERT_TRUE(png_read_indexed(names[i], p)) << names[i];
        if (p.width != 640) continue;
        if (is_cockpit(p)) {
            last_cockpit = i;
            int n = specks_in_the_sky(p);
            // Climbing out over the field little shows ahead; over the sites their rounds do.
            if (i < first + CLIMB_FRAMES) climb_specks = std::max(climb_specks, n);
            if (i > first + SITES_FRAMES) pass_specks = std::max(pass_specks, n);
        } else if (is_black(p)) {
            black = i;
        } else if (last_cockpit) {
            end_camera++;
        }
    }
    ASSERT_GT(last_cockpit, first + SITES_FRAMES) << "over the sites";
    EXPECT_GT(pass_specks, climb_specks + 3) << "rounds in the sky ahead";
    // Shot down in the air, not flown into the ground: sky above the nose to the last.
    ASSERT_TRUE(png_read_indexed(names[last_cockpit], p));
    EXPECT_TRUE(is_sky(colour_at(p, 100, 20)) && is_sky(colour_at(p, 540, 20)));
    EXPECT_GT(end_camera, 100u) << "the end camera watches the wreck";
    // A quit from the prompt shows no end camera: the flight ended by itself.
    EXPECT_GT(black, last_cockpit) << "and the flight ends";
}

}  // namespace

TEST(WarFlight, EastOverTheSitesAt2700FeetTheirRoundsRiseAndTheAircraftIsShotDown) {
    shot_down_over_the_sites(false);
}

TEST(WarFlight, ALowSlowPassOverTheSitesIsShotDown) {
    shot_down_over_the_sites(true);
}

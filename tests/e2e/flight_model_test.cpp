// A flight as a player flies it: full throttle down the demo runway, back stick to lift off,
// a bank to the right, then the stick forward into the ground, which ends the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

std::string hold(int from, int to, const char* scan) {
    return std::to_string(from) + " key " + scan + " down\n" + std::to_string(to) + " key " + scan +
           " up\n";
}

// Times in 5 ms units from the program's start; the flight starts soon after the intro.
std::string take_off_and_crash_script() {
    std::string s = script_to_flight();
    s += hold(1400, 1800, "0x0d");    // = : the throttle to full
    s += hold(3400, 4100, "0xe050");  // down arrow: back stick, held longer for the stores and their fuel
    s += hold(4400, 4530, "0xe04d");  // right arrow: a bank to the right, away from the runway
    s += hold(5200, 5500, "0xe048");  // up arrow: the nose down
    s += hold(6000, 7000, "0xe048");
    return s + script_ctrl_q(9600);  // on the Main screen after the crash
}

struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};
rgb colour_at(const png_frame& f, int x, int y) {
    const uint8_t* c = &f.palette[3 * f.pixels[static_cast<size_t>(y) * f.width + x]];
    return {c[0], c[1], c[2]};
}
bool is_sky(rgb c) {
    return c.b > c.r + 40 && c.b > c.g;
}

// The first row of rows from..to - 1 that is not sky in column x (230, below them all, when
// all of them are): beside the glare shield the world shows down to the instrument panel's
// top, in the middle through the head-up display's glass, whose symbols (its daylight green)
// are looked through.
int horizon_row(const png_frame& f, int x, int from = 0, int to = 230) {
    constexpr uint8_t HUD_DAY_GREEN = 208;
    for (int y = from; y < to; y++) {
        if (f.pixels[static_cast<size_t>(y) * f.width + x] == HUD_DAY_GREEN) continue;
        if (!is_sky(colour_at(f, x, y))) return y;
    }
    return 230;
}

struct view {
    size_t frame;
    int left, centre, right;  // horizon rows at x = 100, 320 and 540
};

}  // namespace

TEST(FlightModel, TakesOffFromTheRunwayClimbsBanksAndCrashesIntoTheGround) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // A clear sky: the horizon is read against blue, not against the cloud sheet.
    // Nearly a minute of flight: time enough under the sanitizers too.
    vyr_run r = f.run_clear_sky(take_off_and_crash_script());
    const std::filesystem::path dump = f.frames();
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    ASSERT_EQ(r.status, 16)
        << "the crash ends the flight; Ctrl+Q on the Main screen ends the program";

    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(dump)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    // The flight's frames: from the first on the runway up to the Main screen's black.
    std::vector<view> views;
    size_t main_screen = 0;  // the first frame of the Main screen after the flight
    for (size_t i = 0; i < names.size(); i++) {
        png_frame p;
        ASSERT_TRUE(png_read_indexed(names[i], p)) << names[i];
        if (p.width != 640 || p.height != 480) continue;
        bool black = true;
        for (auto [x, y] : {std::pair{10, 10}, {630, 470}, {320, 20}, {320, 460}, {100, 300}})
            black = black && colour_at(p, x, y) == rgb{0, 0, 0};
        if (views.empty()) {
            // The flight starts on the runway: sky across the top, asphalt under the nose.
            rgb below = colour_at(p, 320, 180);  // the runway through the glass
            bool start = is_sky(colour_at(p, 100, 20)) && is_sky(colour_at(p, 540, 20)) &&
                         below.r == below.g && below.g == below.b && below.r > 40;
            if (!start) continue;
        } else if (black) {
            main_screen = i;
            break;
        }
        // The cockpit's frames only: the end camera circles the wreck after the crash.
        if (p.pixels[470 * 640 + 20] < 224) continue;
        int left = horizon_row(p, 100), right = horizon_row(p, 540);
        views.push_back({i, left, horizon_row(p, 320, 24, 202), right});
    }
    ASSERT_GT(views.size(), 1000u) << "half a minute of flight or more";
    ASSERT_GT(main_screen, 0u) << "the flight ends by itself";
    const view start = views[10];
    EXPECT_LT(std::abs(start.left - start.right), 15) << "wings level on the runway";

    auto first = [&](auto pred) { return std::find_if(views.begin(), views.end(), pred); };
    // Back stick lifts the nose: the horizon sinks in the picture, wings still level.
    auto climb = first([&](const view& v) {
        return v.centre > start.centre + 80 && std::abs(v.left - v.right) < 20;
    });
    ASSERT_NE(climb, views.end()) << "the nose comes up";
    // Right stick: the horizon turns, higher on the right.
    auto bank =
        first([&](const view& v) { return v.frame > climb->frame && v.left - v.right > 100; });
    ASSERT_NE(bank, views.end()) << "the aircraft banks right";
    // Forward stick: the nose drops below the horizon and the ground fills the glass (its top
    // row is 79 rows above the horizon at rest).
    auto dive =
        first([&](const view& v) { return v.frame > bank->frame && v.centre < start.centre - 70; });
    ASSERT_NE(dive, views.end()) << "the nose goes down";
    // The last picture from the cockpit: down in a field, levelled by the impact, the horizon
    // where it was on the runway; then the end camera and the flight ends without any prompt.
    const view& end = views.back();
    EXPECT_LT(std::abs(end.left - end.right), 20);
    EXPECT_NEAR(end.centre, start.centre, 10);
    EXPECT_LT(main_screen - dive->frame, 2000u) << "within seconds of the dive";
}

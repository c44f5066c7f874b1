// The head-up display as a player sees it in a quick start: on the runway "ILS" with the
// horizon and the heading tape at 090 in the HUD's green, I turning its colour; the same run
// twice gives the same frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/frame_text.h"
#include "support/run_vyr.h"

namespace {

constexpr uint8_t DAY_GREEN = 208, NIGHT_GREEN = 223;
// The glass on the display with the view straight ahead.
constexpr int GLASS_X0 = 208, GLASS_Y0 = 23, GLASS_X1 = 431, GLASS_Y1 = 203;

std::string runway_script() {
    return script_to_flight() + script_press(900, "0x17") + script_ctrl_q(1100) +
           "1120 key 0x15 down\n1122 key 0x15 up\n" + script_ctrl_q(1300);
}

std::vector<std::vector<uint8_t>> raw_frames(const std::filesystem::path& dump) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& n : frame_names(dump)) {
        png_frame f;
        if (png_read_indexed(n, f)) out.push_back(f.pixels);
    }
    return out;
}

}  // namespace

TEST(Hud, OnTheRunwayItShowsIlsTheHorizonAndHeading090AndIChangesItsColour) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(runway_script());
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    png_frame before, after;
    ASSERT_TRUE(png_read_indexed(names.at(flight_frame_at(first, 850)), before));
    ASSERT_TRUE(png_read_indexed(names.at(flight_frame_at(first, 1000)), after));

    // The mode label low on the left, the heading tape's 09 over the middle with 08 and 10 on
    // either side.
    text_spot ils = find_text(before, "ILS", DAY_GREEN, GLASS_X0, 150, 300, GLASS_Y1);
    EXPECT_TRUE(ils) << "the landing mode with the gear down";
    text_spot nine = find_text(before, "09", DAY_GREEN, 300, GLASS_Y0, 340, 80);
    text_spot eight = find_text(before, "08", DAY_GREEN, GLASS_X0, GLASS_Y0, 320, 80);
    text_spot ten = find_text(before, "10", DAY_GREEN, 320, GLASS_Y0, GLASS_X1, 80);
    ASSERT_TRUE(nine && eight && ten);
    EXPECT_EQ(nine.y, eight.y);
    EXPECT_LT(eight.x, nine.x);
    EXPECT_LT(nine.x, ten.x);
    // The horizon line either side of the nose: one green row crossing the glass's middle third,
    // about where the runway meets the sky.
    int horizon = -1;
    for (int y = 100; y < 150 && horizon < 0; y++) {
        int run = 0;
        for (int x = 278; x < 306; x++)
            run += before.pixels[static_cast<size_t>(y) * 640 + x] == DAY_GREEN;
        if (run > 20) horizon = y;
    }
    EXPECT_GE(horizon, 115);
    EXPECT_LE(horizon, 135);
    // Nothing of the HUD's green off the glass over the world (the panel below has its own
    // greens).
    for (int y = 0; y < 226; y += 2)
        for (int x = 0; x < 640; x += 2)
            if (x < GLASS_X0 || x >= GLASS_X1 || y < GLASS_Y0 || y >= GLASS_Y1) {
                ASSERT_NE(before.pixels[static_cast<size_t>(y) * 640 + x], DAY_GREEN) << x << "," << y;
            }

    // I: the next colour of the cycle.
    EXPECT_FALSE(find_text(after, "ILS", DAY_GREEN, GLASS_X0, 150, 300, GLASS_Y1));
    EXPECT_TRUE(find_text(after, "ILS", NIGHT_GREEN, GLASS_X0, 150, 300, GLASS_Y1));

    // Under the virtual clock the same keys give the same pictures.
    vyr_fixture again;
    ASSERT_FALSE(again.data.empty());
    ASSERT_EQ(again.run_clear_sky(runway_script()).status, 16);
    EXPECT_TRUE(raw_frames(f.frames()) == raw_frames(again.frames()));
}

namespace {

constexpr uint8_t POD_TEXT = 1;
// The right display on the screen with the view straight ahead.
constexpr int POD_X0 = 425, POD_Y0 = 330, POD_X1 = 565, POD_Y1 = 470;

// The ground-attack quick start over Korea: ']' steps the right display to the pod's page, A
// selects it, D makes the pod track the radar's ground target.
std::string pod_script() {
    std::string s = script_skip_intro() + script_click(550, 520, 72) + script_click(610, 530, 385) +
                    script_click(670, 520, 168);
    s += script_press(900, "0x1b") + script_press(950, "0x1e") + script_press(1050, "0x20");
    return s + script_ctrl_q(1200) + "1220 key 0x15 down\n1222 key 0x15 up\n" + script_ctrl_q(1400);
}

}  // namespace

TEST(Hud, TheGroundAttackQuickStartsPodPageShowsTheGroundAndLocksOnD) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(pod_script());
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    png_frame manual, tracking;
    // This flight starts 60 units later than the air-combat one (the Ground button first).
    ASSERT_TRUE(png_read_indexed(names.at(flight_frame_at(first, 1000 - 60)), manual));
    ASSERT_TRUE(png_read_indexed(names.at(flight_frame_at(first, 1150 - 60)), tracking));
    EXPECT_TRUE(find_text(manual, "LTG MAN CUR", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1));
    EXPECT_TRUE(find_text(manual, "1:1", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1));
    // The picture: sky above and ground below the reticle, in more than a few shades.
    std::vector<int> shades(256, 0);
    for (int y = POD_Y0 + 20; y < POD_Y1 - 20; y++)
        for (int x = POD_X0 + 10; x < POD_X1 - 20; x++)
            shades[manual.pixels[static_cast<size_t>(y) * 640 + x]]++;
    int used = 0;
    for (int n : shades) used += n > 20;
    EXPECT_GE(used, 4) << "a rendered picture, not a plain fill";
    EXPECT_TRUE(find_text(tracking, "LTG AUTO CUR", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1));
    EXPECT_TRUE(find_text(tracking, "LOCKED", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1));
}

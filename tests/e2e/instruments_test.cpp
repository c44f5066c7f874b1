// The panel's instruments in a quick-start flight over Korea, flown as a player flies it: the
// pilot looks down at the panel on the runway (gear lights green, ALT LOW lit, the HSI's card
// with E at the top), opens the throttle (the rpm and airspeed needles move), lifts off (the
// altimeter turns, the climb shows on the VVI tape, ALT LOW goes dark), raises the gear (the
// lights go dark; the pilot looks a little left to see them), switches the radar to ground mode and dives at the ground. The panel's
// regions are read against the pictures the demo data holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/graphics/picture.h"
#include "library/system/memory.h"
#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

// Script times (5 ms units).
constexpr int RUNWAY = 1300, RUNWAY_LEFT = 1480, ROLLING = 2700, CLIMBING = 5600,
              GEAR_UP_LEFT = 5780, END = 7800;

std::string instruments_script() {
    std::string s = script_to_flight();
    s += script_press(800, "0x3d", 150);     // F3: look down at the panel
    s += script_press(1350, "0x3b", 20);     // F1: a little to the left, to the gear lights
    s += script_press(1520, "0x4f");         // keypad 1: ahead again
    s += script_press(1540, "0x3d", 150);    // F3: down as before
    s += script_press(1700, "0x0d", 400);    // =: throttle open
    s += script_press(3700, "0xe050", 600);  // stick back: lift off and climb
    s += script_press(5620, "0x22");         // G: gear up
    s += script_press(5650, "0x3b", 20);     // F1 again
    s += script_press(5820, "0x4f");
    s += script_press(5840, "0x3d", 150);
    s += script_press(6000, "0xe051");       // Page Down: radar ground mode
    s += script_press(6200, "0xe048", 1200);  // stick forward: dive at the ground
    return s + script_end_flight(END) + script_ctrl_q(END + 300);
}

struct picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

picture read_picture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    picture p;
    uint8_t* px = nullptr;
    if (picture_decode(bytes.data(), bytes.size(), &px, 0, 0, 0, nullptr, &p.width, &p.height) && px) {
        p.pixels.assign(px, px + static_cast<size_t>(p.width) * p.height);
        mem_free(px, __FILE__, __LINE__);
    }
    return p;
}

// The panel as the frame shows it: panorama (x, y) is frame (x - left, y - top).
struct panel_view {
    const png_frame& f;
    int left, top;
    int at(int x, int y) const {
        int sx = x - left, sy = y - top;
        if (sx < 0 || sy < 0 || sx >= f.width || sy >= f.height) return -1;
        return f.pixels[static_cast<size_t>(sy) * f.width + sx];
    }
    // Pixels of rows [row0, row0 + rows) of the picture placed at (x, y) that differ on the
    // frame; its colour-0 pixels are not compared when see_through.
    int differs(const picture& p, int x, int y, int row0, int rows, bool see_through) const {
        int n = 0;
        for (int j = 0; j < rows; j++)
            for (int i = 0; i < p.width; i++) {
                uint8_t c = p.pixels[static_cast<size_t>(row0 + j) * p.width + i];
                if (see_through && c == 0) continue;
                n += at(x + i, y + j) != c;
            }
        return n;
    }
};

// Where the panel stands in a frame: the HSI's bezel found on it (the course pointer and the
// digits cross some of it). Either the view looked only up and down (the columns stand as at
// rest, left 320) or only sideways from a known top.
bool find_panel(const png_frame& f, const picture& bezel, int* left, int* top, bool sideways) {
    int best = 1 << 30;
    for (int k = sideways ? -300 : -150; k <= (sideways ? 320 : 260); k++) {
        panel_view v{f, sideways ? k : 320, sideways ? *top : k};
        int d = v.differs(bezel, 615, 489, 0, bezel.height, true);
        if (d < best) best = d, (sideways ? *left : *top) = k;
    }
    if (!sideways) *left = 320;
    return best < 150;
}

int region_differs(const panel_view& a, const panel_view& b, int x, int y, int w, int h) {
    int n = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) n += a.at(x + i, y + j) != b.at(x + i, y + j);
    return n;
}

}  // namespace

TEST(Instruments, TheDialsLampsAndTapesFollowAQuickStartFlight) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(instruments_script());
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    std::vector<fs::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    auto frame_at = [&](int t) {
        png_frame p;
        size_t i = std::min(flight_frame_at(first, t), names.size() - 1);
        EXPECT_TRUE(png_read_indexed(names[i], p)) << names[i];
        if (const char* keep = std::getenv("VYR_FRAMES")) {
            fs::create_directories(keep);
            fs::copy_file(names[i], fs::path(keep) / ("instruments_" + std::to_string(t) + ".png"),
                          fs::copy_options::overwrite_existing);
        }
        return p;
    };
    fs::path pics = f.data / "COCKPITS";
    picture hsi = read_picture(pics / "HSIBEZEL.BBM"), labels = read_picture(pics / "HSIDDIGS.BBM"),
            gear = read_picture(pics / "UCLIGHTS.BBM"), alt_low = read_picture(pics / "ALTLOW.BBM");
    ASSERT_GT(hsi.width, 0);
    ASSERT_EQ(labels.height, 60);

    png_frame runway = frame_at(RUNWAY), runway_left = frame_at(RUNWAY_LEFT),
              rolling = frame_at(ROLLING), climbing = frame_at(CLIMBING),
              gear_up = frame_at(GEAR_UP_LEFT);
    int l[5] = {}, t[5] = {};
    ASSERT_TRUE(find_panel(runway, hsi, &l[0], &t[0], false)) << "the HSI's bezel on the panel";
    ASSERT_TRUE(find_panel(rolling, hsi, &l[1], &t[1], false));
    ASSERT_TRUE(find_panel(climbing, hsi, &l[2], &t[2], false));
    t[3] = t[0], t[4] = t[2];
    ASSERT_TRUE(find_panel(runway_left, hsi, &l[3], &t[3], true));
    ASSERT_TRUE(find_panel(gear_up, hsi, &l[4], &t[4], true));
    panel_view on_runway{runway, l[0], t[0]}, on_roll{rolling, l[1], t[1]},
        in_climb{climbing, l[2], t[2]}, runway_looking_left{runway_left, l[3], t[3]},
        gear_raised{gear_up, l[4], t[4]};

    // On the runway: the three gear lights lit (the lit cell is the picture's lower half), ALT
    // LOW lit, the HSI's E at the top of its card (heading east).
    int cell = gear.height / 2;
    for (auto [x, y] : {std::pair{285, 545}, std::pair{268, 559}, std::pair{293, 559}}) {
        EXPECT_EQ(runway_looking_left.differs(gear, x, y, cell, cell, true), 0) << x << " gear light lit";
        EXPECT_EQ(gear_raised.differs(gear, x, y, 0, cell, true), 0) << x << " dark with the gear up";
    }
    int low = alt_low.height / 2;
    EXPECT_EQ(on_runway.differs(alt_low, 369, 273, low, low, true), 0) << "ALT LOW lit on the ground";
    EXPECT_EQ(in_climb.differs(alt_low, 369, 273, 0, low, true), 0) << "ALT LOW dark in the climb";
    picture e;  // the card's label cell 3, "E"
    e.width = 7, e.height = 5;
    e.pixels.assign(labels.pixels.begin() + 3 * 5 * labels.width,
                    labels.pixels.begin() + 4 * 5 * labels.width);
    bool e_on_top = false;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            e_on_top |= on_runway.differs(e, 647 + dx, 505 + dy, 0, 5, true) <= 3;
    EXPECT_TRUE(e_on_top) << "E at the top of the HSI's card";

    // Full throttle moves the rpm and airspeed needles; the climb turns the altimeter and the
    // VVI tape.
    EXPECT_GT(region_differs(on_runway, on_roll, 914, 419, 42, 42), 10) << "rpm";
    EXPECT_GT(region_differs(on_runway, on_roll, 573, 348, 34, 32), 10) << "airspeed";
    EXPECT_GT(region_differs(on_roll, in_climb, 652, 348, 44, 44), 10) << "altimeter";
    EXPECT_GT(region_differs(on_roll, in_climb, 692, 421, 14, 39), 10) << "vertical speed";

    // The comms panel's lines, as the log has them.
    EXPECT_NE(r.stderr_text.find("comms: GROUND MODE"), std::string::npos) << r.stderr_text;
    bool warned = r.stderr_text.find("comms: PULL UP PULL UP") != std::string::npos ||
                  r.stderr_text.find("comms: COLLISION ALERT") != std::string::npos;
    EXPECT_TRUE(warned) << r.stderr_text;
}

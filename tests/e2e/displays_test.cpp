// A quick start over Korea as a player flies it, the displays read off the dumped frames: the
// radar page switched off and on, the ground scope with its contacts and the designated one, the
// frozen picture while the aircraft rolls, the stores page and, past the targeting pod's page,
// the situation map on the right, then the right display off; the same run twice gives the same
// frames.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/flight_frames.h"
#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

// The displays' places in the cockpit view looking ahead.
struct box {
    int x, y;
};
constexpr box LEFT{75, 330}, RIGHT{425, 330};

std::string displays_script() {
    std::string s = script_to_flight();
    s += script_press(1000, "0x13");          // R: the radar off
    s += script_press(1000, "0x0d", 400);     // =: full throttle, rolling down the runway
    s += script_press(1100, "0x13");          // R: on again
    s += script_press(1150, "0xe051");        // Page Down: ground mode
    s += script_press(1700, "0x0e");          // Backspace: the next contact
    s += script_press(2000, "0x23");          // H: freeze while rolling
    s += script_press(3300, "0x1b");          // ]: the right display steps on: the pod's page
    s += script_press(3400, "0x1b");          // ]: the caution lights
    s += script_press(3500, "0x1b");          // ]: the flight data
    s += script_press(3600, "0x1b");          // ]: and on to the situation map
    // Ctrl+]: the right display off (lines in time order: each is applied once reached).
    s += "3750 key 0x1d down\n3760 key 0x1b down\n3765 key 0x1b up\n3790 key 0x1d up\n";
    return s + script_end_flight(4000) + script_ctrl_q(4200);
}

int count(const png_frame& f, box b, uint8_t colour) {
    int n = 0;
    for (int y = b.y; y < b.y + 140; y++)
        for (int x = b.x; x < b.x + 140; x++) n += f.pixels[static_cast<size_t>(y) * f.width + x] == colour;
    return n;
}

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Displays, AQuickStartShowsTheRadarTheScopesTheMapAndTheStores) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(displays_script());
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    ASSERT_EQ(r.status, 16);
    EXPECT_NE(r.stderr_text.find("comms: RADAR OFF"), std::string::npos);
    EXPECT_NE(r.stderr_text.find("comms: RADAR FROZEN"), std::string::npos);
    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    // The phases are found by what the displays show, each after the one before.
    struct counts {
        int left_bright, left_dark, contacts, track, right_outline, right_route, right_dark, right_bright;
    };
    std::vector<counts> c;
    for (size_t i = first; i < names.size(); i++) {
        png_frame p;
        ASSERT_TRUE(png_read_indexed(names[i], p));
        c.push_back({count(p, LEFT, 0xDE), count(p, LEFT, 0xD0), count(p, LEFT, 0xD7), count(p, LEFT, 0xDA),
                     count(p, RIGHT, 0xE0), count(p, RIGHT, 0xD9), count(p, RIGHT, 0xD0), count(p, RIGHT, 0xDE)});
    }
    auto find = [&](size_t from, auto ok) {
        for (size_t i = from; i < c.size(); i++)
            if (ok(c[i])) return i;
        return c.size();
    };
    // At the start: the air scope on the left (scales, marks and "TWS"), the stores on the right.
    const counts& start = c[60];  // after the first scans
    EXPECT_GT(start.left_bright, 150);
    png_frame start_frame;
    ASSERT_TRUE(png_read_indexed(names[first + 60], start_frame));
    EXPECT_GT(count(start_frame, RIGHT, 0xD3), 1500) << "the planform";
    EXPECT_GT(count(start_frame, RIGHT, 0xDD), 100) << "the stores";
    EXPECT_GT(start.right_route, 15) << "the counts";
    // R: only "RADAR INACTIVE" on the dark page.
    size_t off = find(60, [&](const counts& k) { return k.left_bright < start.left_bright / 2 && k.left_dark > 140 * 130; });
    ASSERT_LT(off, c.size()) << "the radar switched off";
    EXPECT_GT(c[off].left_bright, 20);
    // Ground mode: contacts as plus signs, the designated one and its texts bright.
    size_t ground = find(off, [](const counts& k) { return k.contacts > 8; });
    ASSERT_LT(ground, c.size()) << "the ground scope's contacts";
    EXPECT_GT(c[ground].left_bright, start.left_bright / 2);
    // Frozen while rolling: the picture keeps its contacts (the own track's spacing at 1:1,
    // 1000 ft, is more than a take-off roll draws; the ring itself is tested on its own).
    // The situation map: the route and the aircraft's outline.
    size_t map = find(ground, [](const counts& k) { return k.right_outline > 10 && k.right_route > 20; });
    ASSERT_LT(map, c.size()) << "the situation map";
    size_t frozen = map - 10;  // the frame before the right display steps to the map
    EXPECT_GT(c[frozen].contacts, 8) << "the frozen picture";
    size_t right_off = find(map, [](const counts& k) { return k.right_dark > 140 * 130 && k.right_bright > 10; });
    EXPECT_LT(right_off, c.size()) << "MFD Off";

    // Once more: the same frames.
    vyr_fixture g;
    ASSERT_EQ(g.run_clear_sky(displays_script()).status, 16);
    std::vector<std::filesystem::path> again = frame_names(g.frames());
    ASSERT_EQ(again.size(), names.size());
    for (size_t i : {first + 60, first + off, first + ground, first + frozen, first + map})
        if (i < names.size()) {
            EXPECT_EQ(bytes_of(again[i]), bytes_of(names[i])) << names[i];
        }
}

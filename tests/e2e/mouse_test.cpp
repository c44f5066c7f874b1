// The mouse as a player moves it: the arrow cut from the demo "uidata\mouse.lbm" follows the
// scripted moves in the dumped frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

// The demo arrow's two colours and its shape at the hot spot (0, 0): the tip is edge, the
// pixel four rows down and one across is fill.
constexpr uint32_t EDGE = 0x101018, FILL = 0xFAFAD2;

// Skips the intro pictures, flies a quick start and ends it, moves the mouse, quits.
std::string script_move(int x, int y) {
    std::string s = "2000 key 0x39 down\n2010 key 0x39 up\n4000 key 0x39 down\n4010 key 0x39 up\n";
    s += script_quick_start(4300) + script_end_flight(5000);
    s += "6000 mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return s + script_ctrl_q(7000);
}

bool last_frame(const std::filesystem::path& dir, png_frame& out) {
    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path());
    return !names.empty() && png_read_indexed(*std::max_element(names.begin(), names.end()), out);
}

// The colour shown at (x, y) as 0xRRGGBB.
uint32_t rgb(const png_frame& f, int x, int y) {
    const uint8_t* c = &f.palette[3 * f.pixels[static_cast<size_t>(y) * f.width + x]];
    return static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
}

}  // namespace

TEST(Mouse, TheArrowFollowsAScriptedMove) {
    struct row {
        int x, y;        // where the script moves the mouse
        int at_x, at_y;  // where the arrow's tip is shown: the cursor stays on the display
    } rows[] = {{200, 150, 200, 150}, {37, 300, 37, 300}, {1000, 700, 639, 479}};
    for (const row& r : rows) {
        vyr_fixture f;
        ASSERT_FALSE(f.data.empty());
        std::filesystem::path frames = f.dir.path / "frames";
        std::filesystem::create_directories(frames);
        auto script = f.write("move.txt", script_move(r.x, r.y));
        vyr_run run = f.run("VYR_SCRIPT=" + script.string() + " VYR_DUMP=" + frames.string());
        EXPECT_EQ(run.status, 16) << run.stderr_text;

        png_frame frame;
        ASSERT_TRUE(last_frame(frames, frame)) << r.x << "," << r.y;
        ASSERT_EQ(frame.palette.size(), 768u);
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        EXPECT_EQ(rgb(frame, r.at_x, r.at_y), EDGE) << r.x << "," << r.y;
        if (r.at_x + 3 >= frame.width || r.at_y + 4 >= frame.height) continue;
        EXPECT_EQ(rgb(frame, r.at_x + 1, r.at_y + 4), FILL) << r.x << "," << r.y;
        // Right of the tip is the picture under the pointer (colour 0 of the cell: transparent).
        EXPECT_NE(rgb(frame, r.at_x + 3, r.at_y), EDGE) << r.x << "," << r.y;
        EXPECT_NE(rgb(frame, r.at_x + 3, r.at_y), FILL) << r.x << "," << r.y;
    }
}

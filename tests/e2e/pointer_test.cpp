// The mouse pointer as a player sees it: drawn where the mouse is, and nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

// Pixels of the pointer's two colours inside the 32 x 32 box from (x, y), and in the whole frame.
struct pointer_count {
    int in_box = 0, total = 0;
};
pointer_count count_pointer(const png_frame& f, int x, int y) {
    pointer_count c;
    for (int py = 0; py < f.height; py++) {
        for (int px = 0; px < f.width; px++) {
            uint8_t p = f.pixels[static_cast<size_t>(py) * f.width + px];
            if (p != 0xfd && p != 0xfe) continue;
            c.total++;
            if (px >= x && px < x + 32 && py >= y && py < y + 32) c.in_box++;
        }
    }
    return c;
}

}  // namespace

TEST(PointerE2e, FollowsTheMouseWithoutATrail) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    std::filesystem::path frames = f.dir.path / "frames";
    std::filesystem::create_directories(frames);
    auto script =
        f.write("mouse.txt", script_to_flight() + script_end_flight(1250) +
                                 "1400 mouse 100 80\n1450 mouse 401 299\n" + script_ctrl_q(1500));
    vyr_run r = f.run("VYR_SCRIPT='" + script.string() + "' VYR_DUMP='" + frames.string() + "'");
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    std::filesystem::path last;
    for (const auto& e : std::filesystem::directory_iterator(frames)) {
        if (e.path() > last) last = e.path();
    }
    png_frame frame;
    ASSERT_TRUE(png_read_indexed(last, frame)) << last;
    pointer_count c = count_pointer(frame, 401, 299);
    EXPECT_GT(c.in_box, 20) << "the arrow at the last mouse position";
    EXPECT_EQ(c.total, c.in_box) << "nothing of the pointer left at its earlier places";
}

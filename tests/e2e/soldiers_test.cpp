// The quick start's townsfolk through the drone camera: Shift+F12 walks back from the ships to
// the soldiers, who walk with their strides (their figures change from frame to frame), and
// the same run again gives the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

constexpr int VIEW = 1300, LATER = 1500;

std::string shift_f12(int at) {
    return std::to_string(at) + " key 0x2a down\n" + std::to_string(at + 1) + " key 0x58 down\n" +
           std::to_string(at + 3) + " key 0x58 up\n" + std::to_string(at + 4) + " key 0x2a up\n";
}

std::vector<png_frame> fly(vyr_fixture& f, const std::string& name) {
    // Back from the ships: frigate, missile boat, AH64, LHA, then the townsfolk.
    std::string s = script_to_flight();
    for (int k = 0; k < 6; k++) s += shift_f12(VIEW - 300 + k * 40);
    vyr_run r = f.run_clear_sky(s + script_end_flight(LATER + 200) + script_ctrl_q(LATER + 500));
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    EXPECT_EQ(r.status, 16);
    fs::path kept = f.dir.path / name;
    fs::rename(f.frames(), kept);
    std::vector<fs::path> names = frame_names(kept);
    size_t first = first_flight_frame(names);
    std::vector<png_frame> out;
    for (int t : {VIEW, VIEW + 40, LATER}) {
        png_frame p;
        size_t i = std::min(flight_frame_at(first, t), names.size() - 1);
        EXPECT_TRUE(png_read_indexed(names[i], p)) << names[i];
        if (const char* keep = std::getenv("VYR_FRAMES")) {
            fs::create_directories(keep);
            fs::copy_file(names[i], fs::path(keep) / ("soldiers_" + std::to_string(t) + ".png"),
                          fs::copy_options::overwrite_existing);
        }
        out.push_back(p);
    }
    return out;
}

int differing(const png_frame& a, const png_frame& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i++) n += a.pixels[i] != b.pixels[i];
    return n;
}

// Pixels of the figures' uniforms (the green ramp's dark half and the yellows) in the middle
// of the picture, where the camera holds the soldier.
int uniform_pixels(const png_frame& p) {
    int n = 0;
    for (int y = 120; y < 400; y++)
        for (int x = 160; x < 480; x++) {
            uint8_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
            n += (c >= 17 && c <= 22) || (c >= 41 && c <= 45);
        }
    return n;
}

}  // namespace

TEST(Soldiers, TheTownsfolkWalkInStepAndTheRunRepeats) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    std::vector<png_frame> a = fly(f, "first");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_GT(uniform_pixels(a[0]), 300) << "a soldier fills the drone camera";
    EXPECT_GT(differing(a[0], a[1]), 200) << "its legs and arms move as it walks";
    std::vector<png_frame> b = fly(f, "again");
    for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(differing(a[i], b[i]), 0) << i;
}

// The flight's display mode ("Visual Resolution" in prefs.cfg): the same quick start flown in
// every mode shows the whole flight picture on the whole display, each display pixel the 640 x 480
// picture's pixel under it, never the picture in a corner or a quarter of it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace {

// Into the flight, on until frame 450, then out through the quit prompt and Ctrl+Q.
std::string modes_script() {
    return script_to_flight() + script_end_flight(1400) + script_ctrl_q(1600);
}

// Frames 300 and 450 (in flight) of a run at the given mode, dumped one frame in 50.
std::map<int, png_frame> flight_frames_at(int mode) {
    vyr_fixture f;
    std::ofstream(f.data / "prefs.cfg", std::ios::app | std::ios::binary)
        << "Visual Resolution=" << mode << "\r\n";
    vyr_run r = f.run_clear_sky(modes_script(), 60, "VYR_DUMP_EVERY=50");
    EXPECT_EQ(r.status, 16) << "mode " << mode << "\n" << r.stderr_text;
    std::map<int, png_frame> out;
    for (int n : {300, 450}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%06d.png", n);
        EXPECT_TRUE(png_read_indexed(f.frames() / name, out[n])) << "mode " << mode << " " << name;
    }
    return out;
}

bool same_colour(const png_frame& a, int ax, int ay, const png_frame& b, int bx, int by) {
    return std::memcmp(&a.palette[3 * a.pixels[static_cast<size_t>(ay) * a.width + ax]],
                       &b.palette[3 * b.pixels[static_cast<size_t>(by) * b.width + bx]], 3) == 0;
}

}  // namespace

TEST(FlightModes, EveryVisualResolutionShowsTheWholeFlightPictureOnTheWholeDisplay) {
    std::map<int, png_frame> plain = flight_frames_at(1);
    ASSERT_EQ(plain[300].width, 640);
    ASSERT_EQ(plain[300].height, 480);
    ASSERT_TRUE(is_sky(colour_at(plain[300], 320, 40))) << "the reference run is not in flight";
    struct mode_case {
        int mode, width, height;
        int most_changed;  // pixels of the in-flight displays that differ from run to run
    } cases[] = {{0, 320, 240, 40}, {2, 800, 600, 0}, {3, 320, 200, 40}};
    for (const mode_case& c : cases) {
        std::map<int, png_frame> run = flight_frames_at(c.mode);
        for (int n : {300, 450}) {
            const png_frame& got = run[n];
            const png_frame& ref = plain[n];
            ASSERT_EQ(got.width, c.width) << "mode " << c.mode;
            ASSERT_EQ(got.height, c.height) << "mode " << c.mode;
            int changed = 0;
            for (int y = 0; y < got.height; y++)
                for (int x = 0; x < got.width; x++)
                    if (!same_colour(got, x, y, ref, x * 640 / got.width, y * 480 / got.height))
                        changed++;
            EXPECT_LE(changed, c.most_changed) << "mode " << c.mode << " frame " << n;
            // The picture's far corner (the right-hand display's frame) reaches the display's.
            EXPECT_TRUE(same_colour(got, got.width - 1, got.height - 1, ref, 639, 479))
                << "mode " << c.mode << " frame " << n;
        }
    }
}

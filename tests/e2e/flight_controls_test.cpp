// A quick-start flight flown with the keyboard and a joystick, as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/png_read.h"
#include "support/run_vyr.h"

TEST(FlightControls, AMiddayFlightFlownWithKeysAndStickEndsAsAsked) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    auto dump = f.dir.path / "frames";
    std::filesystem::create_directories(dump);
    std::ostringstream flying;
    // Right arrow for 0.32 s, the throttle up, the stick over and back, the fire button, then
    // Ctrl+\ to the joystick stick and back.
    flying << "1500 key 0xE04D down\n1564 key 0xE04D up\n1580 key 0x0D down\n1640 key 0x0D up\n"
           << "1700 joy 0 65535\n1750 joybutton 0 down\n1760 joybutton 0 up\n1800 joy 0 32768\n"
           << "1850 key 0x1d down\n1851 key 0x2b down\n1852 key 0x2b up\n1853 key 0x1d up\n"
           << "1900 key 0x1d down\n1901 key 0x2b down\n1902 key 0x2b up\n1903 key 0x1d up\n";
    auto script = f.write("fly.txt", script_to_flight() + flying.str() + script_end_flight(2000) +
                                         script_ctrl_q(2100));
    vyr_run r =
        f.run("VYR_JOYSTICK=1 VYR_SCRIPT=" + script.string() + " VYR_DUMP=" + dump.string());
    ASSERT_EQ(r.status, 16) << r.stderr_text;

    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(dump)) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    // At noon the flight's sky (under the cloud sheet the "Clouds" preference shows) is bright,
    // not darkened toward night.
    int daylight = 0;
    for (const auto& p : frames) {
        png_frame fr;
        if (!png_read_indexed(p, fr) || fr.width != 640 || fr.palette.size() < 768) continue;
        uint8_t top = fr.pixels[40 * 640 + 320];  // through the head-up display's glass
        const uint8_t* rgb = &fr.palette[3 * top];
        if (top != fr.pixels[470 * 640 + 320] && rgb[1] > 140 && rgb[2] > 160) daylight++;
    }
    EXPECT_GT(daylight, 100) << "frames of the flight under a day sky";
}

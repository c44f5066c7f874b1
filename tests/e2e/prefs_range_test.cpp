// Every numeric preference the program reads, at the ends of its 32-bit range: the program still
// starts, flies a quick start with sound, decoys and time acceleration, and comes back. Under the
// sanitizer build an overflow anywhere on the way ends the run.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace {

const char* const numeric_keys[] = {
    "Quick Start Game Runs", "Visual Detail", "Visual Resolution", "Forces Type",
    "Mission Planner", "Animations", "Rotor direction", "Throttle reversal", "Sound Speech",
    "Sound Music", "Sound effects", "Sound effects level", "Sound Volume",
    "Sound Master Volume", "Sound Music Volume", "Sound Speech Volume", "Sound Effects Volume",
    "Sound Card", "Sound Address", "Sound IRQ", "Sound DMA", "Collective control",
    "Cyclic control", "Tailrotor control", "Control Deadband Size", "Joystick Ax Min",
    "Joystick Ax Mid", "Joystick Ax Max", "Joystick Ay Min", "Joystick Ay Mid", "Joystick Ay Max",
    "Joystick Bx Min", "Joystick Bx Mid", "Joystick Bx Max", "Joystick By Min", "Joystick By Mid",
    "Joystick By Max", "Visual Range", "Terrain Detail", "Shadows", "Object Textures",
    "Object Visual Range", "Clouds", "Smoke Life", "Smoke Density", "UI Continuous Move",
    "DOS Flag", "Quick Start Score (Air) 1", "Quick Start Score (Air) 10",
    "Quick Start Score (Ground) 1", "Quick Start Score (Ground) 10"};

// A quick start: full power, a flare, chaff, the clouds switched off, 16x time for a while, then
// the flight ended and the program quit from the Quick Start screen.
std::string flight_script() {
    std::string s = script_to_flight();
    s += script_press(1000, "0x0d", 200);
    s += script_press(1300, "0x21") + script_press(1350, "0x2e");
    s += "1400 key 0x38 down\n" + script_press(1401, "0x09") + "1410 key 0x38 up\n";
    s += "1500 key 0x2a down\n" + script_press(1501, "0x0f") + "1510 key 0x2a up\n";
    s += script_press(1800, "0x01");
    return s + script_end_flight(2000) + script_ctrl_q(2300);
}

struct outcome {
    int status;
    std::string stderr_text;
};

// One run with the given keys set to the value (appended lines win over the demo's own).
outcome fly_with(const std::vector<std::string>& keys, const std::string& value) {
    vyr_fixture f;
    if (f.data.empty()) return {-2, "no demo data"};
    {
        std::ofstream prefs(f.data / "prefs.cfg", std::ios::app | std::ios::binary);
        for (const std::string& k : keys) prefs << k << "=" << value << "\r\n";
    }
    auto script = f.write("script.txt", flight_script());
    vyr_run r = f.run("VYR_SCRIPT=" + script.string() + " VYR_SCRIPT_TIMEOUT=20", "", 240);
    return {r.status, r.stderr_text};
}

// Every key at one end of its range flies and comes back; when the keys together do not, each
// key alone says which. One test an end, so that the two whole flights run side by side.
void every_key_at(long long v) {
    std::vector<std::string> all(std::begin(numeric_keys), std::end(numeric_keys));
    std::string value = std::to_string(v);
    outcome together = fly_with(all, value);
    if (together.status == 16) return;
    for (const std::string& k : all) {
        outcome one = fly_with({k}, value);
        EXPECT_EQ(one.status, 16) << k << "=" << value << "\n" << one.stderr_text;
    }
    ADD_FAILURE() << "all keys at " << value << ": status " << together.status << "\n"
                  << together.stderr_text;
}

TEST(PreferenceRange, EveryNumericKeyAtTheTopOfItsRangeStillFliesAndComesBack) {
    every_key_at(INT_MAX);
}

TEST(PreferenceRange, EveryNumericKeyAtTheBottomOfItsRangeStillFliesAndComesBack) {
    every_key_at(INT_MIN);
}

}  // namespace

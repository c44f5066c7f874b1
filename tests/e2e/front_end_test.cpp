// The front end as a player goes through it: the Main screen, Quick Start, Korea, a flight ended
// through the quit prompt, back on the Quick Start screen; then the Preferences with their
// detail view, the help at 800 x 600 from Shift+F1 and a page turned, the recognition screen
// with its turning model, and Quit through the Exit screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

std::string key(int at, const char* scan) {
    std::ostringstream s;
    s << at << " key " << scan << " down\n" << at + 2 << " key " << scan << " up\n";
    return s.str();
}

std::string route() {
    std::string s = script_to_flight();            // Main, Quick Start, Korea
    s += script_ctrl_q(1500) + key(1520, "0x15");  // the quit prompt, Y
    s += script_click(1700, 160, 460);             // "Small Prefs Button"
    s += script_click(1800, 150, 368);             // "Visual Prefs Button"
    s += script_click(2100, 480, 460);             // back to the Preferences
    s += "2200 key 0x2a down\n" + key(2201, "0x3b") + "2205 key 0x2a up\n";  // Shift+F1
    s += script_click(2350, 683, 397);        // "Forward Page Button"
    s += script_click(2450, 760, 590);        // "Exit Help"
    s += script_click(2550, 375, 460);        // "Small Recog Button"
    s += script_click(2750, 588, 355);        // "Next object button"
    s += script_click(2950, 580, 460);        // "Small Quit Button"
    return s + script_click(3050, 580, 460);  // "Quit Game"
}

struct rgb {
    int r, g, b;
};
rgb colour_at(const png_frame& f, int x, int y) {
    const uint8_t* c = &f.palette[3 * f.pixels[static_cast<size_t>(y) * f.width + x]];
    return {c[0], c[1], c[2]};
}
bool greenish(rgb c) {
    return c.g > c.r && c.g > c.b;
}
bool amber(rgb c) {
    return c.r > 120 && c.r > c.g && c.g > c.b;
}

// The cockpit view along the runway: sky or the bluish cloud sheet at the top, grass at the sides
// below the horizon.
bool is_flight_view(const png_frame& f) {
    // The sky through the head-up display's glass, the land beside the glare shield.
    rgb sky = colour_at(f, 320, 40);
    return f.width == 640 && sky.b > sky.r + 15 && sky.b >= sky.g &&
           (greenish(colour_at(f, 100, 150)) || greenish(colour_at(f, 540, 150)));
}
// The Quick Start screen: the three war-zone buttons' amber faces down its right side.
bool is_quick_start(const png_frame& f) {
    return f.width == 640 && !is_flight_view(f) && amber(colour_at(f, 410, 60)) &&
           amber(colour_at(f, 410, 150)) && amber(colour_at(f, 410, 250)) &&
           amber(colour_at(f, 430, 340));
}
// The Main screen: Quick Start, Combat and Training down its right side.
bool is_main(const png_frame& f) {
    return f.width == 640 && !is_flight_view(f) && amber(colour_at(f, 410, 60)) &&
           !amber(colour_at(f, 410, 150)) && amber(colour_at(f, 410, 200)) &&
           amber(colour_at(f, 410, 350));
}
// The Preferences screen's view of the theatre inside its frame: hazy sky above green land.
bool shows_preview(const png_frame& f) {
    rgb sky = colour_at(f, 160, 90);
    return f.width == 640 && !is_flight_view(f) && sky.r + sky.g + sky.b > 150 && sky.b >= sky.r &&
           greenish(colour_at(f, 160, 360));
}
// Colours in the recognition screen's view, less its black background.
int model_pixels(const png_frame& f) {
    int n = 0;
    for (int y = 41; y < 400; y += 3)
        for (int x = 1; x < 397; x += 3) n += f.pixels[static_cast<size_t>(y) * f.width + x] != 0;
    return n;
}

}  // namespace

TEST(FrontEnd, APlayerFliesAQuickStartAndVisitsEveryMainScreen) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    auto dump = f.dir.path / "frames";
    std::filesystem::create_directories(dump);
    auto script = f.write("route.txt", route());
    vyr_run r = f.run("VYR_SCRIPT=" + script.string() + " VYR_DUMP=" + dump.string());
    ASSERT_EQ(r.status, 0) << "Quit Game ends the program with 0\n" << r.stderr_text;

    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(dump)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    std::vector<png_frame> frames(names.size());
    for (size_t i = 0; i < names.size(); i++)
        ASSERT_TRUE(png_read_indexed(names[i], frames[i])) << names[i];

    auto first = [&](size_t from, auto pred) {
        for (size_t i = from; i < frames.size(); i++)
            if (pred(frames[i])) return i;
        return frames.size();
    };
    size_t main = first(0, is_main);
    size_t flight = first(main, is_flight_view);
    size_t after = first(flight, [](const png_frame& p) { return is_quick_start(p); });
    size_t preview = first(after, shows_preview);
    size_t help =
        first(preview, [](const png_frame& p) { return p.width == 800 && p.height == 600; });
    size_t help_end = first(help, [](const png_frame& p) { return p.width != 800; });
    ASSERT_LT(main, frames.size()) << "the Main screen after the intro";
    ASSERT_LT(flight, frames.size()) << "Korea flies";
    ASSERT_LT(after, frames.size()) << "back on the Quick Start screen after Y";
    ASSERT_LT(preview, frames.size()) << "the detail view draws the theatre";
    ASSERT_LT(help, frames.size()) << "Shift+F1 shows the help at 800 x 600";
    ASSERT_LT(help_end, frames.size()) << "Exit goes back at 640 x 480";

    // The help opens on the contents and the forward button turns to the next page.
    const png_frame& contents = frames[help];
    const png_frame& turned = frames[help_end - 1];
    int changed = 0;
    for (int y = 60; y < 400; y++)
        for (int x = 0; x < 600; x++)
            changed += contents.pixels[static_cast<size_t>(y) * 800 + x] !=
                       turned.pixels[static_cast<size_t>(y) * 800 + x];
    EXPECT_GT(changed, 2000);
    // The stripe's buttons beside the page.
    EXPECT_TRUE(amber(colour_at(turned, 640, 390)));

    // The recognition model turns: its view changes from frame to frame.
    std::vector<size_t> models;
    for (size_t i = help_end; i < frames.size(); i++)
        if (frames[i].width == 640 && model_pixels(frames[i]) > 100 &&
            model_pixels(frames[i]) < 12000)
            models.push_back(i);
    ASSERT_GE(models.size(), 3u) << "the recognition view shows a model";
    EXPECT_NE(frames[models.front()].pixels, frames[models[models.size() / 2]].pixels);

    // The last frame is the Exit screen with Quit Game pressed.
    const png_frame& last = frames.back();
    EXPECT_TRUE(amber(colour_at(last, 560, 450)));
    EXPECT_FALSE(is_quick_start(last));

    // The preferences were saved: the quick-start run, the top ten and the joystick keys.
    std::ifstream in(f.data / "prefs.cfg");
    std::stringstream text;
    text << in.rdbuf();
    for (const char* line : {"Quick Start Game Runs=1", "Quick Start Score (Air) 1=0",
                             "Quick Start Name (Air) 1=Blank", "Joystick Ax Min="})
        EXPECT_NE(text.str().find(line), std::string::npos) << line;
    EXPECT_EQ(text.str().find("Quick Start Name (Air) 1=\r\n="), std::string::npos);
}

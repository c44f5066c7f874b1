// The first flight as a player takes it: after the intro, Quick Start and Korea, the aircraft
// rolls down the demo airfield's runway; P pauses and resumes it, Ctrl+Q and Alt+X open the quit prompt, N flies
// on, Y ends the flight, and Ctrl+Q on the Quick Start screen ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

std::string key(int at, int scan) {
    return std::to_string(at) + " key " + std::to_string(scan) + " down\n" +
           std::to_string(at + 2) + " key " + std::to_string(scan) + " up\n";
}

std::string alt_x(int at) {
    return std::to_string(at) + " key 0x38 down\n" + key(at + 1, 0x2D) + std::to_string(at + 4) +
           " key 0x38 up\n";
}

// Skip the intro, open the throttle a little, (pause for two seconds,) Ctrl+Q then N, Alt+X
// then Y, Ctrl+Q.
std::string flight_script(bool pause) {
    std::string s = script_to_flight();
    s += "1400 key 0x0d down\n1520 key 0x0d up\n";
    if (pause) s += key(2000, 0x19) + key(2400, 0x19);
    s += script_ctrl_q(3000) + key(3100, 0x31);
    s += alt_x(3400) + key(3500, 0x15);
    return s + script_ctrl_q(3800);
}

struct rgb {
    int r, g, b;
};
rgb colour_at(const png_frame& f, int x, int y) {
    const uint8_t* c = &f.palette[3 * f.pixels[static_cast<size_t>(y) * f.width + x]];
    return {c[0], c[1], c[2]};
}

struct flight_frames {
    std::vector<std::vector<uint8_t>> files;  // every dumped frame, as written
    std::vector<png_frame> frames;
};

flight_frames read_frames(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    flight_frames out;
    for (const auto& n : names) {
        std::ifstream in(n, std::ios::binary);
        out.files.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        png_frame f;
        EXPECT_TRUE(png_read_indexed(n, f)) << n;
        out.frames.push_back(f);
    }
    return out;
}

// The cockpit view over the airfield: the bluish sky or cloud sheet at the top, land or the
// runway (grey asphalt or its white markings) at the bottom.
bool is_flight_view(const png_frame& f) {
    if (f.width != 640 || f.height != 480) return false;
    // Both through the head-up display's glass, above the instrument panel.
    rgb sky = colour_at(f, 320, 40), land = colour_at(f, 320, 180);
    bool green = land.g > land.r && land.g > land.b;
    bool runway = std::abs(land.r - land.g) < 12 && std::abs(land.g - land.b) < 12 && land.g > 40;
    return sky.b > sky.r + 15 && sky.b >= sky.g && (green || runway);
}

// The quit prompt's grey panel at (116, 196), 248 x 40, over the view.
bool shows_prompt(const png_frame& f) {
    if (!is_flight_view(f)) return false;
    for (auto [x, y] : {std::pair{116, 196}, {363, 196}, {116, 235}, {363, 235}, {200, 200}}) {
        rgb c = colour_at(f, x, y);
        if (c.r != c.g || c.g != c.b) return false;
    }
    return true;
}

struct run_result {
    int status;
    flight_frames seen;
};

run_result fly(vyr_fixture& f, const std::string& name, bool pause) {
    auto dump = f.dir.path / name;
    std::filesystem::create_directories(dump);
    auto script = f.write(name + ".txt", flight_script(pause));
    // The intro and the flight keep real time: under the sanitizers on a busy machine a run
    // takes most of a minute.
    vyr_run r = f.run("VYR_SCRIPT=" + script.string() + " VYR_DUMP=" + dump.string(), "", 180);
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    return {r.status, read_frames(dump)};
}

// Indices of the flight frames up to the first prompt, and of the prompts.
struct flight_shape {
    std::vector<size_t> views, prompts;
};
flight_shape shape_of(const flight_frames& s) {
    flight_shape out;
    for (size_t i = 0; i < s.frames.size(); i++) {
        if (shows_prompt(s.frames[i]))
            out.prompts.push_back(i);
        else if (is_flight_view(s.frames[i]))
            out.views.push_back(i);
    }
    return out;
}

}  // namespace

TEST(Flight, AQuickStartAfterTheIntroFliesPausesAndEndsThroughTheQuitPrompt) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // The first start writes the sound samples' cache, which later starts read: the run without
    // the pause goes first, so that the two compared runs start alike.
    run_result c2 = fly(f, "unpaused", false);
    ASSERT_EQ(c2.status, 16);
    run_result a = fly(f, "first", true);
    ASSERT_EQ(a.status, 16);
    flight_shape shape = shape_of(a.seen);
    ASSERT_GT(shape.views.size(), 200u) << "the flight shows the runway and the land around it";
    // Ctrl+Q, then N: the flight goes on; Alt+X, then Y: it ends there.
    ASSERT_EQ(shape.prompts.size(), 2u);
    size_t flown_on = std::count_if(shape.views.begin(), shape.views.end(), [&](size_t i) {
        return i > shape.prompts[0] && i < shape.prompts[1];
    });
    EXPECT_GT(flown_on, 50u);
    EXPECT_EQ(std::count_if(shape.views.begin(), shape.views.end(),
                            [&](size_t i) { return i > shape.prompts[1]; }),
              0)
        << "Y ends the flight";
    // The aircraft rolls along the runway: the view changes as it goes.
    const png_frame& early = a.seen.frames[shape.views[10]];
    const png_frame& late = a.seen.frames[shape.prompts[0] - 1];
    EXPECT_NE(early.pixels, late.pixels);
    // Back on the Quick Start screen: its war-zone buttons' amber faces beside the top ten.
    const png_frame& after = a.seen.frames.back();
    ASSERT_EQ(after.width, 640);
    EXPECT_FALSE(is_flight_view(after));
    for (auto [x, y] : {std::pair{410, 60}, {410, 150}, {410, 250}}) {
        rgb c = colour_at(after, x, y);
        EXPECT_TRUE(c.r > 120 && c.r > c.g && c.g > c.b) << x << "," << y;
    }

    // The same run again gives the same frames.
    run_result b = fly(f, "second", true);
    ASSERT_EQ(b.status, 16);
    ASSERT_EQ(b.seen.files.size(), a.seen.files.size());
    for (size_t i = 0; i < a.seen.files.size(); i++)
        ASSERT_EQ(a.seen.files[i], b.seen.files[i]) << "frame " << i;

    // Without the pause, about two seconds more are flown before the first prompt: while paused
    // the flight shows nothing and its clock stands still.
    flight_shape unpaused = shape_of(c2.seen);
    ASSERT_EQ(unpaused.prompts.size(), 2u);
    auto before_prompt = [](const flight_shape& s) {
        return std::count_if(s.views.begin(), s.views.end(),
                             [&](size_t i) { return i < s.prompts[0]; });
    };
    EXPECT_GT(before_prompt(unpaused) - before_prompt(shape), 100);
}

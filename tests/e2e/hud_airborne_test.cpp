// The head-up display in flight, as a player flies the quick starts: off the runway with the
// gear up, Enter stepping the air-combat load to the Sidewinder shows "SRM" with its reticle;
// in the ground-attack load the IR Maverick shows "EO", the pod locks the column's vehicle that
// the radar designates, the cue sits on it in the dive and the missile fired at it destroys it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/frame_text.h"
#include "support/run_vyr.h"

namespace {

constexpr uint8_t GREEN = 208, POD_TEXT = 1, RADAR_TEXT = 0xDE;
constexpr int GLASS_X0 = 208, GLASS_Y0 = 23, GLASS_X1 = 431, GLASS_Y1 = 203;
constexpr int POD_X0 = 425, POD_Y0 = 330, POD_X1 = 565, POD_Y1 = 470;
// The left display, the radar's page in the ground-attack quick start.
constexpr int RADAR_X0 = 75, RADAR_Y0 = 330, RADAR_X1 = 215, RADAR_Y1 = 470;
// The glass's scale: pixels to a HUD unit across and down.
constexpr double PX = 111.0 / 16, PY = 90.0 / 12.8;
// One frame in five is dumped: these flights are long.
const std::string ONE_IN_FIVE = "VYR_DUMP_EVERY=5";

// A flight's dumped frames, each with the script time it shows: the flight's first frame is
// found, and a frame is 2 script units (one 10 ms tick).
struct flight_frames {
    std::vector<std::filesystem::path> names;
    int first = -1, start = 0;
    flight_frames(const std::filesystem::path& dump, int start_time) : start(start_time) {
        names = frame_names(dump);
        size_t i = first_flight_frame(names);
        if (i > 0) first = frame_number(names[i]);
    }
    int time_of(size_t i) const { return start + (frame_number(names[i]) - first) * 2; }
    // The frames shown from script time `from` up to `to`.
    std::vector<png_frame> between(int from, int to) const {
        std::vector<png_frame> out;
        for (size_t i = 0; i < names.size(); i++) {
            int t = time_of(i);
            if (t < from || t >= to) continue;
            png_frame f;
            if (png_read_indexed(names[i], f) && f.width == 640) out.push_back(std::move(f));
        }
        return out;
    }
};

bool lit(const png_frame& f, double x, double y, uint8_t colour) {
    auto ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int px = ix + dx, py = iy + dy;
            if (px >= 0 && py >= 0 && px < f.width && py < f.height &&
                f.pixels[static_cast<size_t>(py) * f.width + px] == colour)
                return true;
        }
    return false;
}

// Of 36 directions, how many meet the HUD's green on a circle of `radius` HUD units about a
// screen point; the best centre within 6 pixels of (cx, cy).
int ring(const png_frame& f, double cx, double cy, double radius) {
    int best = 0;
    for (int oy = -6; oy <= 6; oy++)
        for (int ox = -6; ox <= 6; ox++) {
            int n = 0;
            for (int k = 0; k < 36; k++) {
                double a = k * M_PI / 18;
                n += lit(f, cx + ox + radius * PX * std::sin(a), cy + oy + radius * PY * std::cos(a),
                         GREEN);
            }
            best = std::max(best, n);
        }
    return best;
}

// The HUD's origin on the screen with the view ahead: the glass's middle.
constexpr double HUD_X = 320, HUD_Y = 111;
// A HUD point (y up) on the screen.
double sx(double x) {
    return HUD_X + x * PX;
}
double sy(double y) {
    return HUD_Y - y * PY;
}

text_spot mode_label(const png_frame& f, const char* label) {
    return find_text(f, label, GREEN, GLASS_X0, 150, 300, GLASS_Y1);
}

}  // namespace

// The air-combat quick start: full throttle, off the runway, G, then Enter every second through
// the air weapons (the Sidewinder, the gun's two sights, the AMRAAM).
TEST(HudAirborne, GearUpAndEnterShowSrmWithItsReticleWhereMrmShowsItsOwn) {
    std::string s = script_to_flight();
    s += script_press(1400, "0x0d", 400);    // = : full throttle
    s += script_press(3400, "0xe050", 500);  // back stick: off the runway
    s += script_press(4300, "0x22");         // G: gear up
    s += script_press(4500, "0xe048", 300);  // forward stick: a gentler climb
    for (int t = 4700; t <= 5500; t += 200) s += script_press(t, "0x1c");
    s += script_end_flight(5800) + script_ctrl_q(6100);
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(s, 240, ONE_IN_FIVE);
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    flight_frames frames(f.frames(), 650);
    ASSERT_GT(frames.first, 0);

    int srm = 0, mrm = 0;
    for (const png_frame& p : frames.between(4500, 5800)) {
        // The Sidewinder's circle of radius 3.2 about (0, 2.24); the AMRAAM's of 9.6 about
        // (0, -2.56).
        int small = ring(p, sx(0), sy(2.24), 3.2), large = ring(p, sx(0), sy(-2.56), 9.6);
        if (mode_label(p, "SRM")) {
            srm++;
            EXPECT_GE(small, 30) << "the SRM reticle";
            EXPECT_LT(large, 18) << "not the MRM one";
        }
        if (mode_label(p, "MRM")) {
            mrm++;
            EXPECT_GE(large, 28) << "the MRM reticle";
            EXPECT_LT(small, 18) << "not the SRM one";
        }
        EXPECT_FALSE(mode_label(p, "ILS")) << "the gear is up";
    }
    EXPECT_GT(srm, 10) << "Enter reaches the Sidewinder";
    EXPECT_GT(mrm, 10) << "the AMRAAM the quick start selects, and again after the gun";
}

namespace {

// The EO cue's diamond (half-size 1.2) centred on the target's box (the same half-size) inside
// the glass: where the pod looks is where the target is. The box's centre, or none.
text_spot eo_cue_on_target(const png_frame& f) {
    const double dx = 1.2 * PX, dy = 1.2 * PY;
    for (int cy = GLASS_Y0 + 12; cy < GLASS_Y1 - 12; cy++)
        for (int cx = GLASS_X0 + 12; cx < GLASS_X1 - 12; cx++) {
            if (f.pixels[static_cast<size_t>(cy) * f.width + cx] != GREEN) continue;
            bool diamond = true;
            for (int e = 0; e < 4 && diamond; e++)
                for (double t : {0.2, 0.5, 0.8}) {
                    double ex = e % 2 ? 1 : -1, ey = e / 2 ? 1 : -1;
                    diamond = diamond && lit(f, cx + ex * dx * t, cy + ey * dy * (1 - t), GREEN);
                }
            bool box = diamond && lit(f, cx - dx, cy - dy, GREEN) && lit(f, cx + dx, cy - dy, GREEN) &&
                       lit(f, cx - dx, cy + dy, GREEN) && lit(f, cx + dx, cy + dy, GREEN) &&
                       lit(f, cx, cy - dy, GREEN) && lit(f, cx - dx, cy, GREEN);
            if (box) return {cx, cy};
        }
    return {};
}

constexpr int FIRE_AT = 9700;

// The ground-attack quick start: the pod's page on the right display and selected, off the
// runway with the heavier load, level near 1,500 ft, D to track the target the radar gives (the
// strongest return: the nearest truck of the supply column ahead), a dive at it, and one missile.
std::string maverick_script() {
    std::string s = script_skip_intro() + script_click(550, 520, 72) + script_click(610, 530, 385) +
                    script_click(670, 520, 168);
    s += script_press(900, "0x1b") + script_press(950, "0x1e");  // ']' the pod's page, A
    s += script_press(1400, "0x0d", 400);                         // = : full throttle
    s += script_press(4200, "0xe050", 500);                       // back stick: off the runway
    s += script_press(5100, "0x22");                              // G: gear up
    s += script_press(6600, "0xe048", 500);                       // forward stick: level off
    s += script_press(8000, "0x20");                              // D: the pod tracks
    s += script_press(8800, "0xe048", 450);                       // into the dive
    s += script_press(FIRE_AT, "0x39");
    s += script_press(FIRE_AT + 100, "0xe050", 500);  // pull out
    return s + script_end_flight(11000) + script_ctrl_q(11300);
}

}  // namespace

TEST(HudAirborne, TheIrMaverickShowsEoItsCueSitsOnThePodsTargetAndTheMissileDestroysIt) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(maverick_script(), 240, "VYR_DUMP_EVERY=10");
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    // This flight starts about 86 units after the air-combat one (the Ground button first).
    flight_frames frames(f.frames(), 736);
    ASSERT_GT(frames.first, 0);

    int eo = 0, tracking = 0, on_target = 0, loaded = 0, truck = 0;
    for (const png_frame& p : frames.between(5400, FIRE_AT - 10)) {
        eo += static_cast<bool>(mode_label(p, "EO"));
        EXPECT_FALSE(mode_label(p, "ILS")) << "the gear is up";
        loaded += static_cast<bool>(find_text(p, "2 AGM-65G", GREEN, GLASS_X0, 150, 320, GLASS_Y1));
    }
    for (const png_frame& p : frames.between(8100, FIRE_AT - 10)) {
        tracking += find_text(p, "LTG AUTO CUR", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1) &&
                    find_text(p, "LOCKED", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1);
        on_target += static_cast<bool>(eo_cue_on_target(p));
        truck += static_cast<bool>(
            find_small_text(p, "TGT: Truck", RADAR_TEXT, RADAR_X0, RADAR_Y0, RADAR_X1, RADAR_Y1));
    }
    EXPECT_GT(eo, 150) << "the IR Maverick the quick start selects";
    EXPECT_GT(loaded, 150) << "two of them";
    EXPECT_GT(tracking, 70) << "D: the pod tracks its target";
    EXPECT_GT(truck, 70) << "the radar's target, the one the pod tracks";
    EXPECT_GT(on_target, 5) << "the cue on the target in the dive";
    // A quick start's stores last: after the launch the count still reads two.
    int fired = 0, one = 0;
    for (const png_frame& p : frames.between(FIRE_AT + 50, 11000)) {
        fired += static_cast<bool>(find_text(p, "2 AGM-65G", GREEN, GLASS_X0, 150, 320, GLASS_Y1));
        one += static_cast<bool>(find_text(p, "1 AGM-65G", GREEN, GLASS_X0, 150, 320, GLASS_Y1));
    }
    EXPECT_GT(fired, 20) << "still two";
    EXPECT_EQ(one, 0) << "none used up";
    // Each launch steps the designation on (and turns the automatic targeting off); the kill
    // comes after it.
    size_t launch = r.stderr_text.find("AUTO TARGET OFF");
    size_t kill = r.stderr_text.find("kill: Truck (Military)");
    ASSERT_NE(launch, std::string::npos) << r.stderr_text;
    ASSERT_NE(kill, std::string::npos) << r.stderr_text;
    EXPECT_LT(launch, kill);
    // The player's kill: a military object destroyed scores 401, kept at exit.
    const std::string prefs = text_of(f.data / "prefs.cfg");
    const std::string key = "Quick Start Score (Ground) 1=";
    size_t at = prefs.find(key);
    ASSERT_NE(at, std::string::npos) << prefs;
    EXPECT_GE(std::atoi(prefs.c_str() + at + key.size()), 401) << prefs;
}

// The targeting pod on the ground-attack quick start's runway, as a player uses it: with the
// radar off the pod finds the demo world's vehicles itself, Backspace walks its lock round them
// all and Shift+Backspace walks it back; its second picture of the world stays inside the
// display's rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/frame_text.h"
#include "support/run_vyr.h"

namespace {

constexpr uint8_t POD_TEXT = 1;
// The right display on the screen with the view straight ahead.
constexpr int POD_X0 = 425, POD_Y0 = 330, POD_X1 = 565, POD_Y1 = 470;
// The ground-attack flight starts about 86 units after the air-combat one (the Ground button).
constexpr int FLIGHT_START = 736;

std::string to_ground_attack() {
    return script_skip_intro() + script_click(550, 520, 72) + script_click(610, 530, 385) +
           script_click(670, 520, 168);
}

std::string shift_backspace(int at) {
    return std::to_string(at) + " key 0x2a down\n" + script_press(at + 2, "0x0e") +
           std::to_string(at + 12) + " key 0x2a up\n";
}

// The range the pod's page shows at its top right, in tenths of a nautical mile; -1 for none.
int pod_range(const png_frame& f) {
    for (int tenths = 0; tenths < 200; tenths++) {
        std::string t = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        if (find_text(f, t, POD_TEXT, POD_X0 + 70, POD_Y0, POD_X1, POD_Y0 + 20)) return tenths;
    }
    return -1;
}

// Where the heading scale's mark stands (the pod line's bearing from the nose) in pixels from
// the display's left edge; -1 for none.
int heading_mark(const png_frame& f) {
    const int row = POD_Y0 + 133;  // the mark's foot on the scale along the bottom
    for (int x = POD_X0 + 10; x < POD_X1 - 10; x++)
        if (f.pixels[static_cast<size_t>(row) * f.width + x] == POD_TEXT) return x - POD_X0;
    return -1;
}

}  // namespace

// With the radar off the pod's candidates are the demo world's vehicles and weapon sites ahead
// within 10 miles (the column, the guns, the SAM launchers and the trucks; no building), and D
// locks one of them. Backspace walks the lock to the next weaker one, round past the weakest to
// the strongest and on until it is back where it began; Shift+Backspace walks it back, past the
// strongest round to the weakest.
TEST(PodCandidates, BackspaceWalksTheLockRoundTheDemoWorldsVehiclesAndShiftBackspaceBack) {
    constexpr int FORWARD = 58, BACKWARD = 20, STEP = 20, FROM = 1150;
    std::string s = to_ground_attack();
    s += script_press(900, "0x1b") + script_press(950, "0x1e");  // ']' the pod's page, A
    s += script_press(1000, "0x13");                              // R: the radar off
    s += script_press(1050, "0x20");                              // D: the pod tracks
    std::vector<int> reads = {FROM - STEP / 2};
    int t = FROM;
    for (int k = 0; k < FORWARD; k++, t += STEP) s += script_press(t, "0x0e"), reads.push_back(t + STEP / 2);
    for (int k = 0; k < BACKWARD; k++, t += STEP) s += shift_backspace(t), reads.push_back(t + STEP / 2);
    s += script_end_flight(t + 100) + script_ctrl_q(t + 300);
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(s);
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    ASSERT_NE(r.stderr_text.find("RADAR OFF"), std::string::npos) << "the pod's own candidates";
    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);

    // Each step's range, read halfway to the next.
    std::vector<int> range, mark;
    for (int at : reads) {
        png_frame p;
        ASSERT_TRUE(png_read_indexed(names.at(first + static_cast<size_t>(at - FLIGHT_START) / 2), p));
        EXPECT_TRUE(find_text(p, "LTG AUTO CUR", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1)) << at;
        EXPECT_TRUE(find_text(p, "LOCKED", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1)) << at;
        range.push_back(pod_range(p));
        mark.push_back(heading_mark(p));
        EXPECT_GT(range.back(), 0) << at;
        EXPECT_LE(range.back(), 100) << "within the pod's ten miles";
        EXPECT_GE(mark.back(), 0) << at;
    }
    ASSERT_EQ(range.size(), static_cast<size_t>(FORWARD + BACKWARD + 1));
    // The walk is back at its start after one step per candidate: the first readings come
    // again, range and bearing (the column moves slowly: a tenth either way). Several lie at
    // one range, so a run of readings is matched, not one.
    constexpr int RUN = 6;
    auto again_at = [&](int k) {
        for (int j = 0; j < RUN; j++)
            if (std::abs(range[k + j] - range[j]) > 1 || std::abs(mark[k + j] - mark[j]) > 1)
                return false;
        return true;
    };
    int n = 0;
    for (int k = 1; k + RUN <= FORWARD + 1 && n == 0; k++)
        if (again_at(k)) n = k;
    ASSERT_GE(n, 40) << "the demo world's vehicles and sites ahead, once each, before the lock "
                        "comes round";
    int distinct = 0;
    for (int k = 1; k < n; k++) distinct += range[k] != range[k - 1];
    EXPECT_GE(distinct, 5) << "near and far ones";
    // The pod turns to each: they lie at different bearings.
    auto [left, right] = std::minmax_element(mark.begin(), mark.begin() + n);
    EXPECT_GE(*right - *left, 2) << "the pod's line follows the lock";
    // Back: the same candidates in the opposite order.
    const int back = FORWARD;  // the reading before the first Shift+Backspace
    for (int k = 1; k <= BACKWARD; k++) {
        int forward_at = ((back - k) % n + n) % n;
        EXPECT_NEAR(range[back + k], range[forward_at], 1) << "back step " << k;
        EXPECT_NEAR(mark[back + k], mark[forward_at], 1) << "back step " << k;
    }
}

namespace {

std::vector<png_frame> frames_of(const std::filesystem::path& dump) {
    std::vector<png_frame> out;
    for (const auto& n : frame_names(dump)) {
        png_frame f;
        if (png_read_indexed(n, f)) out.push_back(std::move(f));
    }
    return out;
}

}  // namespace

// The same run twice, the second with the pod's page on the right display in place of the
// stores page: the pod's picture of the world is drawn into that display alone.
TEST(PodRender, ThePodsPictureChangesNoPixelOutsideItsDisplay) {
    std::string keep = to_ground_attack() + script_end_flight(1300) + script_ctrl_q(1500);
    std::string pod = to_ground_attack() + script_press(900, "0x1b") + script_end_flight(1300) +
                      script_ctrl_q(1500);
    vyr_fixture a, b;
    ASSERT_FALSE(a.data.empty() || b.data.empty());
    ASSERT_EQ(a.run_clear_sky(keep).status, 16);
    vyr_run r = b.run_clear_sky(pod);
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    std::vector<png_frame> without = frames_of(a.frames()), with = frames_of(b.frames());
    ASSERT_EQ(without.size(), with.size());
    int pod_frames = 0;
    for (size_t i = 0; i < with.size(); i++) {
        const png_frame &p = without[i], &q = with[i];
        ASSERT_EQ(p.width, q.width);
        ASSERT_EQ(p.height, q.height);
        if (p.width != 640) continue;
        pod_frames += static_cast<bool>(find_text(q, "LTG MAN", POD_TEXT, POD_X0, POD_Y0, POD_X1, POD_Y1));
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                if (x >= POD_X0 && x < POD_X1 && y >= POD_Y0 && y < POD_Y1) continue;
                size_t at = static_cast<size_t>(y) * p.width + x;
                ASSERT_EQ(p.pixels[at], q.pixels[at]) << "frame " << i << " at " << x << "," << y;
            }
    }
    EXPECT_GT(pod_frames, 100) << "the pod's page shown";
}

// The quick start flown east over the enemy's ground sites at 16x time, the wingmen sent home
// first (Shift+1), so that nothing but the player's aircraft comes near the sites, which keep the
// first aircraft they find while it stays in their reach. The guns' and missiles' rounds show in
// the sky ahead, the hits fail the aircraft's systems one by one, and it is shot down: the end
// camera watches the wreck until the flight ends by itself. Flown straight over them, circled
// over the bridge with a joystick, and once with a Maverick at the missile site that fires first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/flight_frames.h"
#include "support/frame_text.h"
#include "support/run_vyr.h"

namespace {

constexpr int END_AT = 2600;  // the script's own quit, long after the flight has ended
// Frames from the first on the runway: the climb-out over the field, and the first site near.
constexpr size_t CLIMB_FRAMES = 150, SITES_FRAMES = 250;

// When the stick levels the aircraft off and how long "-" takes the throttle back.
struct climb_out {
    int level_at, level_for, throttle_at, throttle_for;
};
constexpr climb_out HIGH{1180, 40, 1230, 60};  // near 2,700 ft
constexpr climb_out LOW{1100, 30, 1150, 100};  // near 1,250 ft, under 350 kn
constexpr climb_out LOW_FASTER{1100, 30, 1150, 50};

// From the runway at 16x: the wingmen home, full throttle, lift off, climb, level off, throttle
// back, then east along the runway's centre line toward the sites.
std::string take_off_east(const climb_out& c) {
    std::string s = script_to_flight();
    s += "700 key 0x2a down\n" + script_press(701, "0x0f") + "710 key 0x2a up\n";  // Shift+Tab
    s += "705 key 0x2a down\n" + script_press(706, "0x02") + "712 key 0x2a up\n";  // Shift+1
    s += script_press(720, "0x0d", 150);                           // = : full throttle
    s += script_press(850, "0xe050", 66);  // back stick: off the runway with the stores and fuel
    s += script_press(1000, "0x22");                               // G: gear up
    s += script_press(1010, "0xe050", 25);                         // into the climb
    s += script_press(c.level_at, "0xe048", c.level_for);          // level off
    s += script_press(c.throttle_at, "0x0c", c.throttle_for);      // - : throttle back
    return s;
}
std::string flown_until_the_end(std::string s) {
    return s + script_end_flight(END_AT) + script_ctrl_q(END_AT + 300);
}
std::string east_over_the_sites(bool low) {
    return flown_until_the_end(take_off_east(low ? LOW : HIGH));
}
bool is_cockpit(const png_frame& p) {
    return p.pixels[470 * 640 + 20] >= 224;
}
bool is_black(const png_frame& p) {
    for (auto [x, y] : {std::pair{10, 10}, {630, 470}, {320, 20}, {320, 460}, {100, 300}}) {
        rgb c = colour_at(p, x, y);
        if (c.r || c.g || c.b) return false;
    }
    return true;
}
// Things in the sky seen through the head-up display's glass: neither sky nor the display's
// own green.
int specks_in_the_sky(const png_frame& p) {
    constexpr uint8_t DAY_GREEN = 208;
    int n = 0;
    for (int y = 30; y < 100; y++)
        for (int x = 215; x < 425; x++) {
            uint8_t i = p.pixels[static_cast<size_t>(y) * p.width + x];
            n += i != DAY_GREEN && !is_sky(colour_at(p, x, y));
        }
    return n;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The flight's frames from its first: the cockpit's, each handed to `cockpit` with its number,
// then the end camera's, counted, then the front end's black.
struct flight_end {
    size_t first = 0, last_cockpit = 0, black = 0, end_camera = 0;
};
template <class Cockpit>
flight_end walk_the_flight(const std::vector<std::filesystem::path>& names, Cockpit cockpit) {
    flight_end e;
    e.first = first_flight_frame(names);
    png_frame p;
    for (size_t i = e.first; e.first && i < names.size() && !e.black; i++) {
        if (!png_read_indexed(names[i], p)) {
            ADD_FAILURE() << names[i];
            break;
        }
        if (p.width != 640) continue;
        if (is_cockpit(p)) {
            e.last_cockpit = i;
            cockpit(i, p);
        } else if (is_black(p)) {
            e.black = i;
        } else if (e.last_cockpit) {
            e.end_camera++;
        }
    }
    return e;
}

void expect_the_flight_ended_by_itself(const flight_end& e) {
    EXPECT_GT(e.end_camera, 100u) << "the end camera watches the wreck";
    // A quit from the prompt shows no end camera: the flight ended by itself.
    EXPECT_GT(e.black, e.last_cockpit) << "and the flight ends";
}

void expect_a_clean_run(const vyr_run& r) {
    EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << r.stderr_text;
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("comms: GRP:Going Home"), std::string::npos);
    // Each hit that does not destroy the aircraft fails one of its systems.
    EXPECT_GE(count_of(r.stderr_text, " Fail (priority 3"), 1) << r.stderr_text;
}

void shot_down_over_the_sites(bool low) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(east_over_the_sites(low));
    expect_a_clean_run(r);
    if (::testing::Test::HasFatalFailure()) return;

    std::vector<std::filesystem::path> names = frame_names(f.frames());
    int climb_specks = 0, pass_specks = 0;
    size_t first = first_flight_frame(names);
    flight_end e = walk_the_flight(names, [&](size_t i, const png_frame& p) {
        int n = specks_in_the_sky(p);
        // Climbing out over the field little shows ahead; over the sites their rounds do.
        if (i < first + CLIMB_FRAMES) climb_specks = std::max(climb_specks, n);
        if (i > first + SITES_FRAMES) pass_specks = std::max(pass_specks, n);
    });
    ASSERT_GT(e.first, 0u);
    ASSERT_GT(e.last_cockpit, e.first + SITES_FRAMES) << "over the sites";
    EXPECT_GT(pass_specks, climb_specks + 3) << "rounds in the sky ahead";
    // Shot down in the air, not flown into the ground: sky above the nose to the last.
    png_frame p;
    ASSERT_TRUE(png_read_indexed(names[e.last_cockpit], p));
    EXPECT_TRUE(is_sky(colour_at(p, 100, 20)) && is_sky(colour_at(p, 540, 20)));
    expect_the_flight_ended_by_itself(e);
}

constexpr uint8_t HUD_DAY_GREEN = 208;

// The heading read off the scale: the label nearest the glass's middle and how far it stands
// from it (labels ten degrees apart are 33 pixels apart; the scale of the missile modes runs
// under the nose). -1 when none shows.
double hud_heading(const png_frame& p) {
    int best = -1, best_off = 1000;
    for (int tens = 0; tens < 36; tens++) {
        char label[4];
        std::snprintf(label, sizeof label, "%02d", tens);
        text_spot at = find_text(p, label, HUD_DAY_GREEN, 250, 130, 390, 165);
        if (at && std::abs(at.x + 5 - 320) < std::abs(best_off)) best = tens, best_off = at.x + 5 - 320;
    }
    return best < 0 ? -1 : std::fmod(best * 10 - best_off / 3.3 + 360, 360);
}

// The radar altitude in its box at the top right of the glass, in feet; -1 when none shows or
// only part of it can be read (digits over land of the display's own green are lost).
int hud_radar_altitude(const png_frame& p) {
    std::string text = read_text(p, "0123456789,", HUD_DAY_GREEN, 370, 30, 431, 56), digits;
    size_t comma = text.find(',');
    if (comma != std::string::npos && text.size() - comma != 4) return -1;
    for (char c : text)
        if (c != ',') digits += c;
    return digits.empty() ? -1 : std::atoi(digits.c_str());
}

constexpr int TURN_IN = 1520;

// The low approach with more throttle left, then Ctrl+\ to the joystick (its stick resting at
// the middle of its travel, 32768) and, over the river, a tight right turn held round the gun
// crew on the bridge with the first gun site on its rim: the stick over for the bank; once
// banked, a touch of left stick keeps the bank from steepening, the stick comes back for the
// pull, and power for the turn.
std::string circle_over_the_bridge() {
    std::string s = take_off_east(LOW_FASTER);
    s += "1260 key 0x1d down\n" + script_press(1261, "0x2b") + "1263 key 0x1d up\n";
    const int banked = TURN_IN + 45;
    s += std::to_string(TURN_IN) + " joy 0 38000\n";
    s += std::to_string(banked) + " joy 0 30500\n" + std::to_string(banked) + " joy 1 39500\n";
    s += script_press(banked, "0x0d", 55);
    return flown_until_the_end(s);
}

// Once the throttle is back: in ground mode (Page Down) the radar takes the strongest return
// ahead, the missile site 18,000 ft out, which is firing at the aircraft; Enter selects the
// AGM-65G and Space fires one. (A script's lines are played in their order, so a key pressed
// while an earlier line's key is still held waits for its release.)
constexpr int LAUNCH = 1306;
std::string maverick_at_the_missile_site() {
    std::string s = take_off_east(HIGH);
    s += script_press(1292, "0xe051") + script_press(1298, "0x1c") + script_press(LAUNCH, "0x39");
    return flown_until_the_end(s);
}

}  // namespace

TEST(WarFlight, EastOverTheSitesAt2700FeetTheirRoundsRiseAndTheAircraftIsShotDown) {
    shot_down_over_the_sites(false);
}

TEST(WarFlight, ALowSlowPassOverTheSitesIsShotDown) {
    shot_down_over_the_sites(true);
}

TEST(WarFlight, CircledLowOverTheBridgeWithAJoystickTheAircraftTurnsLevelUntilShotDown) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(circle_over_the_bridge(), 240, "VYR_JOYSTICK=1");
    expect_a_clean_run(r);
    if (::testing::Test::HasFatalFailure()) return;

    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t turn_in = flight_frame_at(first_flight_frame(names), TURN_IN);
    // From the turn-in on: the heading scale walks round one way, the radar altitude stays low,
    // and the horizon stands steep with the ground on the right, as a hard right turn shows it.
    double turned = 0, last = -1;
    int back = 0, low = 100000, high = -1, frames = 0, banked = 0;
    flight_end e = walk_the_flight(names, [&](size_t i, const png_frame& p) {
        if (i < turn_in) return;
        frames++;
        double heading = hud_heading(p);
        if (heading >= 0 && last >= 0) {
            double step = std::fmod(heading - last + 540, 360) - 180;
            turned += step;
            back += step < -2;
        }
        if (heading >= 0) last = heading;
        if (int feet = hud_radar_altitude(p); feet >= 0) low = std::min(low, feet), high = std::max(high, feet);
        rgb left = colour_at(p, 40, 100), right = colour_at(p, 600, 100);
        banked += is_sky(left) && right.g > right.b;
    });
    ASSERT_GT(e.first, 0u);
    ASSERT_GT(e.last_cockpit, turn_in + 100) << "turning over the sites";
    EXPECT_GE(turned, 270) << "round through south, west and north";
    EXPECT_EQ(back, 0) << "one way";
    EXPECT_GE(low, 700) << "low, and not flown into the ground";
    EXPECT_LE(high, 2000);
    EXPECT_GT(banked, frames * 3 / 4) << banked << " of " << frames;
    expect_the_flight_ended_by_itself(e);
}

TEST(WarFlight, AMaverickDestroysTheMissileSiteThatIsFiringAtTheAircraft) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    vyr_run r = f.run_clear_sky(maverick_at_the_missile_site());
    expect_a_clean_run(r);
    if (::testing::Test::HasFatalFailure()) return;

    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    EXPECT_TRUE(hud_shows_weapon_in(names, flight_frame_at(first, 1300), flight_frame_at(first, LAUNCH),
                                    "2 AGM-65G"));
    // The launch steps the designation on; the site's own missile has struck before the kill.
    const std::string& t = r.stderr_text;
    size_t ground = t.find("comms: GROUND MODE"), launch = t.find("AUTO TARGET OFF");
    size_t hit = t.find(" Fail (priority 3"), kill = t.find("kill: SA8 Romb (SAM)");
    ASSERT_NE(ground, std::string::npos) << t;
    ASSERT_NE(launch, std::string::npos) << t;
    ASSERT_NE(kill, std::string::npos) << t;
    EXPECT_LT(ground, launch);
    EXPECT_LT(launch, kill);
    EXPECT_LT(hit, kill);
    EXPECT_EQ(count_of(t, "kill: SA8"), 1);
    // The player's own kill scores, kept at exit.
    const std::string prefs = text_of(f.data / "prefs.cfg");
    const std::string key = "Quick Start Score (Air) 1=";
    size_t at = prefs.find(key);
    ASSERT_NE(at, std::string::npos) << prefs;
    EXPECT_GE(std::atoi(prefs.c_str() + at + key.size()), 401) << prefs;
}

// The displays: which page each key brings up, where the radar page goes, the selection, the
// radar page held between scans, the stores page, the caution grid, the flight data and the
// flicker of an electric failure, drawn onto a panorama-sized screen.
#include "tests/game/radar/radar_fixture.h"

#include <cstring>
#include <set>

#include "game/weapons/weapons.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "library/system/key.h"
#include "support/cockpit_files.h"
#include "support/temp_dir.h"

using namespace radar_fixture;

// Gives each test empty stations, freshly initialised displays and a blank screen whose pixels can
// be read back. The stations are globals that point into racks, so the fixture has to save and
// restore them around its own lifetime.
struct MfdTest : RadarTest {
    temp_dir dir{true};
    screen* pano = nullptr;
    store_slot racks[STATION_COUNT][3] = {};
    hardpoint saved_points[STATION_COUNT];
    void SetUp() override {
        RadarTest::SetUp();
        cockpit_write_files(dir.path);
        winfo_init_pylon_types();
        // The copy has to come before the clearing below, because TearDown restores the stations
        // from it.
        std::memcpy(saved_points, hardpoints, sizeof hardpoints);
        for (hardpoint& h : hardpoints) h = {};
        quickstart_kind = 0;
        game_mode = 0;
        mfd_init();
        pano = screen_create(1280, 580);
        screen_select(pano);
        // One byte a pixel, all zero, so any colour counted later was drawn by the test.
        std::memset(pano->pixels, 0, 1280 * 580);
    }
    void TearDown() override {
        // The screen is deselected before it is destroyed, so that drawing code is not left with a
        // freed target.
        screen_select(nullptr);
        screen_destroy(pano);
        // Stations filled by hang() point into this fixture's racks. Restoring them here keeps
        // those pointers from outliving the fixture.
        std::memcpy(hardpoints, saved_points, sizeof hardpoints);
        failure_flags[0] = failure_flags[2] = 0;
        quickstart_kind = 1;
        RadarTest::TearDown();
    }
    // x and y are relative to the display's top left corner, while the row stride is the whole
    // screen's 1280. There is no bounds check, so callers stay within the display's 140 by 140
    // pixels.
    uint8_t at(const mfd_screen& s, int x, int y) const {
        return pano->pixels[static_cast<size_t>(s.y + y) * 1280 + s.x + x];
    }
    // The upper bounds are exclusive. With the defaults the whole display is covered, which is
    // 19600 pixels.
    int count(const mfd_screen& s, uint8_t colour, int x0 = 0, int y0 = 0, int x1 = 140, int y1 = 140) const {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += at(s, x, y) == colour;
        return n;
    }
    // A station holding `count` stores of the type on a one-position pylon.
    void hang(int32_t station, int32_t type, int32_t n, int32_t pylon = 1) {
        // Only the first slot is filled. A count of 0 keeps the weapon type on the rack, which
        // differs from a station with type 0 that has nothing but its pylon.
        hardpoint& h = hardpoints[station];
        h.pylon_type = pylon;
        h.weapon_type = type;
        racks[station][0] = {type, n};
        h.slots = racks[station];
    }
};

// Going forward, the rows give flight data, map, radar, pod or Maverick, stores, caution, credits,
// then flight data again. A page on the other display is passed over: from radar with stores on
// the right, the left display goes straight to caution.
TEST_F(MfdTest, TheKeysStepThroughTheAvailablePagesAndSkipTheOtherDisplays) {
    struct row {
        int32_t left, right;
        bool pod, maverick, credits;
        int32_t key;
        int32_t want_left, want_right;
    };
    const row rows[] = {
        {MFD_FLIGHT_DATA, MFD_MAP, false, false, false, 0x1A, MFD_RADAR, MFD_MAP},  // map skipped
        {MFD_STORES, MFD_MAP, false, false, false, 0x1A, MFD_CAUTION, MFD_MAP},
        {MFD_STORES, MFD_MAP, false, false, false, 0x401A, MFD_RADAR, MFD_MAP},
        {MFD_RADAR, MFD_STORES, false, false, false, 0x1A, MFD_CAUTION, MFD_STORES},
        {MFD_RADAR, MFD_STORES, true, false, false, 0x1A, MFD_POD, MFD_STORES},
        {MFD_POD, MFD_STORES, true, true, false, 0x1A, MFD_CAUTION, MFD_STORES},
        {MFD_RADAR, MFD_STORES, false, true, false, 0x1A, MFD_MAVERICK, MFD_STORES},
        {MFD_CAUTION, MFD_STORES, false, false, true, 0x1A, MFD_CREDITS_A, MFD_STORES},
        {MFD_CREDITS_A, MFD_STORES, false, false, true, 0x1A, MFD_FLIGHT_DATA, MFD_STORES},
        {MFD_FLIGHT_DATA, MFD_STORES, false, false, false, 0x1A, MFD_MAP, MFD_STORES},
        {MFD_MAP, MFD_STORES, false, false, false, 0x401A, MFD_FLIGHT_DATA, MFD_STORES},
        {MFD_TACTICAL, MFD_STORES, false, false, false, 0x1A, MFD_RADAR, MFD_STORES},
        {MFD_STORES, MFD_MAP, false, false, false, 0x1B, MFD_STORES, MFD_RADAR},
        {MFD_STORES, MFD_MAP, false, false, false, 0x401B, MFD_STORES, MFD_FLIGHT_DATA},
    };
    for (const row& r : rows) {
        // The sensor is set before the recount so that the recount sees this row's pod, or its
        // absence.
        wpn_set_sensor(1, r.pod ? SENSOR_TARGETING : 0);
        wpn_recount_stores();
        // Type 28 at station 2 is what makes the Maverick page available; 0 takes it away again.
        hardpoints[2].weapon_type = r.maverick ? 28 : 0;
        mfd.left = r.left, mfd.right = r.right;
        mfd.credits_available = r.credits;
        if (r.key & 0xFF) {
            // The low byte picks the display, and the handler gets the full code because the high
            // byte carries the direction: 0x401A is the left key stepping backward.
            if ((r.key & 0xFF) == 0x1A)
                mfd_key_left(r.key);
            else
                mfd_key_right(r.key);
        }
        EXPECT_EQ(mfd.left, r.want_left) << r.left << "/" << r.right << " key " << std::hex << r.key;
        EXPECT_EQ(mfd.right, r.want_right) << r.left << "/" << r.right << " key " << std::hex << r.key;
    }
    // The second credits page is reached only by showing the credits.
    mfd.left = MFD_CAUTION;
    mfd.credits_available = 1;
    // The last row left flight data on the right, so by the order above the left display has
    // caution, credits, map, radar and stores to visit. Twelve presses go round those five more
    // than twice.
    for (int i = 0; i < 12; i++) {
        mfd_key_left(0x1A);
        EXPECT_NE(mfd.left, MFD_CREDITS_B);
    }
    // The pod is a global setting, so it is removed and recounted for the tests that follow.
    wpn_set_sensor(1, 0);
    wpn_recount_stores();
}

// The rows rank which page gives way first: stores before map, and flight data before caution,
// whichever side they are on. The selection moves to the display that received the radar, but
// stays put when the radar was already showing, as in the last row where it remains 1.
TEST_F(MfdTest, TheRadarPageGoesWhereThePriorityListSays) {
    struct row {
        int32_t left, right, want_left, want_right, selected;
    };
    const row rows[] = {
        {MFD_STORES, MFD_MAP, MFD_RADAR, MFD_MAP, 1},
        {MFD_MAP, MFD_STORES, MFD_MAP, MFD_RADAR, 2},
        {MFD_FLIGHT_DATA, MFD_CAUTION, MFD_RADAR, MFD_CAUTION, 1},
        {MFD_CAUTION, MFD_FLIGHT_DATA, MFD_CAUTION, MFD_RADAR, 2},
        {MFD_OFF, MFD_MAP, MFD_OFF, MFD_RADAR, 2},  // an off display ranks after every page
        {MFD_OFF, MFD_OFF, MFD_RADAR, MFD_OFF, 1},
        {MFD_STORES, MFD_RADAR, MFD_STORES, MFD_RADAR, 1},  // already shown
    };
    for (const row& r : rows) {
        mfd.left = r.left, mfd.right = r.right, mfd.selected = 1;
        mfd_show_radar();
        EXPECT_EQ(mfd.left, r.want_left) << r.left << "/" << r.right;
        EXPECT_EQ(mfd.right, r.want_right) << r.left << "/" << r.right;
        EXPECT_EQ(mfd.selected, r.selected) << r.left << "/" << r.right;
    }
    // R switches the radar on: the stores and map displays become radar and map.
    radar_power = 0;
    mfd.left = MFD_STORES, mfd.right = MFD_MAP;
    // With the power at 0 this key press switches the radar on, and the page placement follows
    // from it.
    radar_key_power(0x13);
    EXPECT_EQ(mfd.left, MFD_RADAR);
    EXPECT_EQ(mfd.selected, 1);
}

TEST_F(MfdTest, CtrlBringsADisplayThatIsOffBackOneStepFromTheMap) {
    mfd.left = MFD_STORES, mfd.right = MFD_MAP;
    // With the map on the right, forward from stores gives caution. The display therefore goes off
    // showing caution, and its return as radar shows that the earlier page is not what comes back.
    mfd_key_left(0x1A);  // forward
    mfd_toggle_left(0x201A);
    EXPECT_EQ(mfd.left, MFD_OFF);
    mfd_toggle_left(0x201A);
    EXPECT_EQ(mfd.left, MFD_RADAR);
    mfd.right = MFD_RADAR;
    mfd_toggle_left(0x201A);
    // One step from the map is normally radar, but the right display holds it now, so the search
    // moves on to stores.
    mfd_toggle_left(0x201A);
    EXPECT_EQ(mfd.left, MFD_STORES) << "the radar is on the other display";
    mfd_toggle_right(0x201B);
    EXPECT_EQ(mfd.right, MFD_OFF);
    mfd_draw();
    EXPECT_GT(count(mfd_right_screen, 0xDE), 20) << "\"MFD Off\" is written";
    // 0xD0 is the background of the display; at least 14000 of its 19600 pixels must have it, so
    // the page is blank apart from the text.
    EXPECT_GT(count(mfd_right_screen, 0xD0), 140 * 100);
}

TEST_F(MfdTest, TheSelectionMovesOnlyToAMapPodOrWorkingRadar) {
    struct row {
        int32_t right;
        int32_t power;
        int32_t want;
    };
    const row rows[] = {{MFD_MAP, 0, 2}, {MFD_STORES, 1, 1}, {MFD_RADAR, 0, 1}, {MFD_RADAR, 1, 2}, {MFD_POD, 0, 2}};
    for (const row& r : rows) {
        mfd.selected = 1;
        // Caution cannot hold the selection, but it stays there when the right display cannot take
        // it either, as with stores or an unpowered radar.
        mfd.left = MFD_CAUTION;
        mfd.right = r.right;
        radar_power = r.power;
        mfd_swap_selected(0x1E);
        EXPECT_EQ(mfd.selected, r.want) << r.right << " power " << r.power;
    }
    // The selection follows an actionable page when its own is not.
    mfd.selected = 1;
    mfd.left = MFD_STORES, mfd.right = MFD_MAP;
    mfd_resolve_selection();
    EXPECT_EQ(mfd.selected, 2);
    // Only 1 and 2 name a display, and any other value is treated as a fatal error rather than
    // corrected.
    mfd.selected = 3;
    EXPECT_FATAL(mfd_swap_selected(0x1E), "Which mfd are we talking about here, like????");
}

TEST_F(MfdTest, TheRadarPageKeepsItsPictureUntilTheNextScan) {
    mfd.left = MFD_RADAR;
    mfd.right = MFD_OFF;
    air_radar_ran = 1;
    // Advancing the count marks a new scan, which is what makes the radar page due for drawing.
    radar_scan_count++;
    mfd_draw();
    EXPECT_GT(count(mfd_left_screen, 0xDE), 100) << "scales, marks and texts";
    // Between scans the page is left as it is, whatever lies on it.
    gfx_fill_rect_clipped(mfd_left_screen.x, mfd_left_screen.y, mfd_left_screen.x + 139,
                          mfd_left_screen.y + 139, 0x01010101u);
    mfd_draw();
    // The fill's corners are inclusive, so it covers 140 by 140 pixels. All of them surviving
    // proves that the draw touched nothing.
    EXPECT_EQ(count(mfd_left_screen, 1), 140 * 140);
    radar_scan_count++;
    mfd_draw();
    // A new scan must repaint the whole page, background included, or some of the fill would
    // remain.
    EXPECT_EQ(count(mfd_left_screen, 1), 0);
    radar_power = 0;
    mfd_draw();
    EXPECT_GT(count(mfd_left_screen, 0xDE), 20) << "RADAR INACTIVE";
}

TEST_F(MfdTest, TheStoresPageShowsEachStationsPictureAndCount) {
    hang(0, 24, 1, 3);  // AMRAAM on the centre line: slot 4
    hang(7, 23, 2);     // two Sidewinders: slot 0
    hang(5, 0, 0, 1);   // an empty pylon: slot 1
    hardpoints[5].slots = racks[5];
    hang(9, WEAPON_GUN, 512);
    hang(3, 30, 0);     // a rack emptied of its bombs: no picture
    // Weapon and station are set together to match the Sidewinders at station 7, whose count is
    // then the one drawn bright.
    selected_weapon = 23;
    selected_station = 7;
    mfd.left = MFD_STORES;
    mfd.right = MFD_OFF;
    mfd_draw();
    const mfd_screen& s = mfd_left_screen;
    // Each probe is a cell's corner plus an offset that lands inside the picture. Colour 221
    // belongs to a picture and 208, which is 0xD0, to the bare background.
    EXPECT_EQ(at(s, 64 + 5, 22 + 20), 221) << "the AMRAAM's cell at slot 4";
    EXPECT_EQ(at(s, 1 + 4, 44 + 10), 221) << "the Sidewinders' at slot 0";
    EXPECT_EQ(at(s, 15 + 4, 44 + 10), 221) << "the empty pylon's at slot 1";
    EXPECT_EQ(at(s, 31 + 4, 38 + 10), 208) << "no picture for an emptied rack";
    // The selected station's count in the bright colour, the others dimmer.
    EXPECT_GT(count(s, 0xDE, 0, 140 - 56 - 2, 12, 140 - 56 + 8), 3);
    // Text heights are measured from the bottom edge, hence 140 - 56. With the margins, the window
    // covers rows 82 to 91 from the top.
    EXPECT_GT(count(s, 0xD9, 60, 140 - 56 - 2, 80, 140 - 56 + 8), 3);
    // The gun has no picture, only its count, at slot 9's place.
    EXPECT_GT(count(s, 0xD9, 78, 140 - 130 - 2, 100, 140 - 130 + 8), 5);
    // A store or pylon without a picture shows only its count, and never ends the flight.
    hang(2, 2, 1);
    // Pylon type 6 with no weapon tests a missing pylon picture, while station 2 above tests a
    // missing weapon picture.
    hang(4, 0, 0, 6);
    hardpoints[4].slots = racks[4];
    EXPECT_EQ(fatal_text_of([&] { mfd_draw(); }), "");
    EXPECT_EQ(at(s, 83 + 4, 30 + 10), 208) << "station 2, slot 5: no picture";
    EXPECT_EQ(at(s, 98 + 4, 38 + 10), 208) << "station 4, slot 6: no pylon picture";
    EXPECT_GT(count(s, 0xD9, 86, 140 - 56 - 2, 100, 140 - 56 + 8), 3) << "station 2's count";
    hardpoints[2] = hardpoints[4] = {};
    // A selected weapon of unknown type is fatal, unlike a hung store that merely lacks a picture.
    selected_weapon = 99;
    EXPECT_FATAL(mfd_draw(), "unknown weapon type 99 in mfd weapon display");
    selected_weapon = 0;
}

TEST_F(MfdTest, EachFailureLightsItsOwnCautionLabel) {
    mfd.left = MFD_CAUTION;
    mfd.right = MFD_OFF;
    mfd_draw();
    // With no failure set nothing may have the lit colour, which lets the loop below count 0xCC as
    // lit labels.
    EXPECT_EQ(count(mfd_left_screen, 0xCC), 0);
    for (const failure_label& f : failure_labels) {
        failure_flags[f.byte] = f.bit;
        // A fresh electric failure would flicker the display to noise. Dating it 5000 ticks back
        // puts it beyond the 2000 ticks of flicker, so the caution page stays up to be read.
        if (f.byte == 0 && f.bit == FAIL_ELECTRIC) electric_fail_time[0] = global_time - 5000;
        mfd_draw();
        // The label's cell in the grid: three columns, eight rows from the top.
        static const char* const grid[24] = {"BRAKE", "GUN",   "ELEC",  "FLAPS", "PYLON", "HUD",
                                             "GEAR",  "FUEL",  "AUTO",  "ENG",   "ECM",   "TF",
                                             "FIRE",  "OXY",   "HUD F", "BURN",  "TWAS",  "TGT F",
                                             "PRES",  "RADAR", "LASER", "HYD",   "RADIO", "RECON"};
        // The search has no end check, so every label in failure_labels must also appear in this
        // grid.
        int cell = 0;
        while (std::strcmp(grid[cell], f.label) != 0) cell++;
        int col = cell % 3, row = cell / 3;
        int x0 = col * 140 / 3 + 4, x1 = (col + 1) * 140 / 3 - 4;
        // Turns a height running from 1 at the top to -1 at the bottom into a pixel row. GEAR is
        // cell 6, so column 0 and row 2: 0.875 - 0.25 = 0.625, and (1 - 0.625) / 2 * 140 = 26.25,
        // giving 26.
        int yc = static_cast<int>((1 - (0.875 - row / 8.0)) / 2 * 140);
        int inside = count(mfd_left_screen, 0xCC, x0, yc - 4, x1, yc + 4);
        EXPECT_GT(inside, 5) << f.label;
        // The total over the display must equal the count in a slightly larger window round the
        // cell, so a label lit elsewhere makes the two differ.
        EXPECT_EQ(count(mfd_left_screen, 0xCC), count(mfd_left_screen, 0xCC, x0 - 3, yc - 8, x1 + 3, yc + 8))
            << f.label << " alone";
        // Cleared before the next label, so that one failure at a time is lit.
        failure_flags[f.byte] = 0;
    }
}

TEST_F(MfdTest, TheFlightDataPageWarnsOfTheGroundBelow500Feet) {
    mfd.left = MFD_FLIGHT_DATA;
    mfd.right = MFD_OFF;
    cockpit_data.height_above_ground = 400 * FT;
    mfd_draw();
    EXPECT_GT(count(mfd_left_screen, 0xCC), 10);
    EXPECT_GT(count(mfd_left_screen, 0xDB), 100);
    cockpit_data.height_above_ground = 800 * FT;
    mfd_draw();
    // The same page is drawn over the earlier one, so this also shows that the old warning is
    // erased.
    EXPECT_EQ(count(mfd_left_screen, 0xCC), 0);
    cockpit_data = {};
}

TEST_F(MfdTest, AnElectricFailureFlickersToNoiseAndBackFromAFixedSeed) {
    auto run = [&]() {
        // Starting each run from mfd_init, with the same pages and clock, is what allows the two
        // flicker sequences to be compared.
        mfd_init();
        mfd.left = MFD_STORES, mfd.right = MFD_MAP;
        failure_flags[0] = FAIL_ELECTRIC;
        global_time = 10000;
        electric_fail_time[0] = electric_fail_time[1] = global_time;
        std::vector<int32_t> pages;
        // Sixty draws 20 ticks apart cover 1200 ticks, which keeps the whole run inside the
        // flicker period.
        for (int i = 0; i < 60; i++) {
            global_time += 20;
            mfd_draw();
            // Both pages are packed in one number, which needs page numbers below 100: 3 and 5
            // would give 305, split again by / 100 and % 100.
            pages.push_back(mfd.left * 100 + mfd.right);
        }
        return pages;
    };
    std::vector<int32_t> first = run(), second = run();
    EXPECT_EQ(first, second);
    std::set<int32_t> left, right;
    for (int32_t p : first) left.insert(p / 100), right.insert(p % 100);
    // Both values must occur on each display, since a display stuck on noise or never disturbed
    // would not be flickering.
    EXPECT_TRUE(left.count(MFD_NOISE) && left.count(MFD_STORES));
    EXPECT_TRUE(right.count(MFD_NOISE) && right.count(MFD_MAP));
    // Past the first 2000 ticks the displays come back to their pages.
    global_time += 5000;
    mfd_draw();
    EXPECT_EQ(mfd.left, MFD_STORES);
    EXPECT_EQ(mfd.right, MFD_MAP);
    // A new flight forgets the pages saved in the last one.
    mfd_init();
    EXPECT_EQ(mfd.saved[0], 0);
    EXPECT_EQ(mfd.saved[1], 0);
    // The flag and the clock are globals, so they are put back for the tests that follow.
    failure_flags[0] = 0;
    global_time = 0;
}

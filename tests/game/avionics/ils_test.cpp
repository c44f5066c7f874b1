// The ILS: the airfield file read within its bounds, beacons filed under their airfields, the
// runway for the wind, the cockpit values with their capture flags, and the panel texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/avionics/ils.h"
#include "game/core/state.h"
#include "library/3dvisual/gndobjs.h"
#include "support/expect_fatal.h"

namespace {

// Positions here are fixed point with 256 units to the foot, so a value in feet is multiplied by
// FT before it is compared with ILS data.
constexpr int32_t FT = 256;
// One degree of a 32-bit binary angle, 2^32 / 360 rounded up. A full turn wraps around zero, so
// 270 * DEG becomes negative once stored as int32_t.
constexpr int32_t DEG = 11930465;
constexpr double NM = 6076.0 * 256;

// Writes the low byte first. Going through uint32_t keeps the shift unsigned, so -1 comes out as
// four 0xff bytes. The caller must leave four bytes from at inside the buffer.
void put_le32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Here x and y are already in 1/256 ft, unlike beacon_grid::add, which takes whole feet.
struct field {
    const char* name;
    const char* channel;
    int32_t x, y;
};

// An AIRFIELD.BIN image: the count as given, then the records.
std::vector<uint8_t> airfield_file(int32_t count, const std::vector<field>& fields) {
    // A 4-byte count, then 32 bytes per record: name at 0 (17 bytes), channel at 17 (7), x at 24
    // and y at 28. Short texts keep the zero fill behind them.
    std::vector<uint8_t> b(4 + 32 * fields.size(), 0);
    // The count is written independently of fields.size(), so a test can make the header disagree
    // with the records that follow.
    put_le32(b, 0, count);
    for (size_t k = 0; k < fields.size(); k++) {
        size_t at = 4 + 32 * k;
        // A name of 17 characters or more fills its field with no terminating zero, which leaves
        // termination to the reader under test.
        std::memcpy(&b[at], fields[k].name, std::min<size_t>(17, std::strlen(fields[k].name)));
        std::memcpy(&b[at + 17], fields[k].channel, std::min<size_t>(7, std::strlen(fields[k].channel)));
        put_le32(b, at + 24, fields[k].x);
        put_le32(b, at + 28, fields[k].y);
    }
    return b;
}

// A ground-object grid of our own holding beacons at (x, y) ft with headings in degrees.
struct beacon_grid {
    // After install() the lists point into the entries vectors and hold their sizes. A later add()
    // can move that storage, so install() must be called again before the grid is used.
    std::vector<gndobj_list> lists = std::vector<gndobj_list>(GNDOBJ_TILES);
    std::vector<std::vector<gndobj_entry>> entries = std::vector<std::vector<gndobj_entry>>(GNDOBJ_TILES);
    gndobj_list* saved = gndobjs_grid;
    void add(int32_t x_ft, int32_t y_ft, double heading_deg, uint16_t object = ILS_BEACON_OBJECT) {
        // Tiles are 16384 ft square and indexed by column, then row. For (511500, 532480) that
        // gives tx 31 and ty 32, so entry 2016, with offsets 3596 and 8192 inside the tile.
        // Coordinates must be non-negative and within 64 tiles.
        int32_t tx = x_ft / 16384, ty = y_ft / 16384;
        // Grid headings are 16-bit angles: 90 degrees becomes 16384, and 360 becomes 65536, which
        // the mask turns into 0.
        uint32_t angle = static_cast<uint32_t>(std::lround(heading_deg / 360.0 * 65536.0)) & 0xffff;
        entries[tx * 64 + ty].push_back({object, static_cast<uint16_t>(x_ft % 16384),
                                         static_cast<uint16_t>(y_ft % 16384),
                                         static_cast<uint16_t>(angle), 0, 0});
    }
    void install() {
        for (int i = 0; i < GNDOBJ_TILES; i++)
            lists[i] = {static_cast<int32_t>(entries[i].size()), entries[i].empty() ? nullptr : entries[i].data()};
        gndobjs_grid = lists.data();
    }
    // The destructor body runs before the vectors are freed, so the global grid pointer is put
    // back while the lists still exist.
    ~beacon_grid() { gndobjs_grid = saved; }
};

// The ILS works on globals, so the wind is saved at construction, and TearDown restores it,
// empties the airfield table and resets the selection for the next test.
struct Ils : testing::Test {
    int32_t saved_wind = wind_direction;
    void SetUp() override { trig_init(); }
    void TearDown() override {
        wind_direction = saved_wind;
        ils_read_airfield_image(nullptr, 0);
        ils_selected = 0;
    }
    // One airfield at the demo runway's middle with beacons 500 ft in from each threshold.
    static void demo_airfield(beacon_grid& g, const char* name = "KUNSAN") {
        // The airfields must be read before the beacons are collected, because beacons are filed
        // by their distance from an airfield. These two lie 4500 ft either side of the middle,
        // heading 90 in slot 0 and heading 270 in slot 1.
        std::vector<uint8_t> f = airfield_file(1, {{name, "108.3", 516000 * FT, 532480 * FT}});
        ils_read_airfield_image(f.data(), static_cast<int32_t>(f.size()));
        g.add(511500, 532480, 90);
        g.add(520500, 532480, 270);
        g.install();
        ils_collect_beacons();
        ils_selected = 0;
    }
};

TEST_F(Ils, TheFilesCountIsKeptToTheTableAndTheRecordsPresentAndItsTextsAreTerminated) {
    // The rows share one table and run in order, so a smaller count after a larger one also shows
    // that old records are cleared: "zero" follows a row that filled 512.
    struct row {
        const char* what;
        int32_t count;
        int32_t records;
        int32_t expect;
    } rows[] = {{"as given", 2, 2, 2},
                {"negative", -1, 2, 0},
                {"more than the records present", 5, 2, 2},
                {"more than the table", 513, 513, 512},
                {"zero", 0, 3, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<field> fields(r.records, field{"ABCDEFGHIJKLMNOPQRS", "1234567890", 1, 2});
        std::vector<uint8_t> f = airfield_file(r.count, fields);
        ils_read_airfield_image(f.data(), static_cast<int32_t>(f.size()));
        EXPECT_EQ(ils_get_airfield_count(), r.expect);
        if (r.expect > 0) {
            EXPECT_EQ(std::strlen(ils_airfields[0].name), 16u) << "cut at its last byte";
            EXPECT_EQ(std::strlen(ils_airfields[0].channel), 6u);
            EXPECT_EQ(ils_airfields[r.expect - 1].in_use, ILS_BEACON_OBJECT);
        }
        // A full table has no slot after its last airfield, so this check would read past the end
        // there.
        if (r.expect < ILS_AIRFIELDS) {
            EXPECT_EQ(ils_airfields[r.expect].in_use, 0);
        }
    }
    std::vector<uint8_t> tiny = {1, 0};
    ils_read_airfield_image(tiny.data(), 2);
    EXPECT_EQ(ils_get_airfield_count(), 0) << "shorter than its count: no airfield";
}

TEST_F(Ils, BeaconsAreFiledUnderTheirAirfieldAndAFifthOneIsFatal) {
    beacon_grid g;
    std::vector<uint8_t> f = airfield_file(2, {{"NORTH", "110.1", 100000 * FT, 100000 * FT},
                                               {"SOUTH", "110.2", 300000 * FT, 300000 * FT}});
    ils_read_airfield_image(f.data(), static_cast<int32_t>(f.size()));
    // Both this beacon and the object 1099 below lie in the same tile near NORTH. Finding this one
    // in slot 0 and nothing in slot 1 shows that the other was skipped by its object number.
    g.add(100000 + 8000, 100000, 0);   // within 9000 ft of NORTH
    g.add(300000, 300000 - 500, 184);  // SOUTH
    g.add(200000, 200000, 90);         // near neither: ignored
    g.add(100000, 100000, 90, 1099);   // not a beacon
    g.install();
    ils_collect_beacons();
    EXPECT_EQ(ils_airfields[0].beacons[0].object, ILS_BEACON_OBJECT);
    EXPECT_EQ(ils_airfields[0].beacons[0].x, (100000 + 8000) * FT);
    EXPECT_EQ(ils_airfields[0].beacons[0].runway_number, 36) << "heading 0 is runway 36";
    EXPECT_EQ(ils_airfields[0].beacons[1].object, 0);
    EXPECT_EQ(ils_airfields[1].beacons[0].runway_number, 18) << "184 degrees";

    // With the beacon already there, NORTH now has four, which is the limit. The one added at
    // 100500 makes the fifth.
    for (int i = 0; i < 3; i++) g.add(100000, 100000 + 100 * i, 90);
    g.install();
    // The image is read again so that the collection starts from a newly read table and the
    // beacons now in the grid are what counts towards the limit.
    ils_read_airfield_image(f.data(), static_cast<int32_t>(f.size()));
    EXPECT_EQ(fatal_text_of([] { ils_collect_beacons(); }), "") << "four fit";
    g.add(100000, 100500, 90);
    g.install();
    ils_read_airfield_image(f.data(), static_cast<int32_t>(f.size()));
    EXPECT_FATAL(ils_collect_beacons(), "Run out of room in ILS beacon list for this group!");
}

TEST_F(Ils, TheRunwayInUseIsTheOneClosestToTheWindTheFirstFiledOnATie) {
    // Differences are taken the short way round: wind 100 is 160 degrees from 260 but 70 from 170.
    // Wind 0 is an exact tie between 90 and 270. Wind 355 looks like a tie at 15 degrees, but 340
    // and 10 both round down to 16 bits, which moves 340 away from the wind and 10 towards it, so
    // slot 1 wins.
    struct row {
        double wind;
        std::vector<double> runways;
        int32_t chosen;  // slot
    } rows[] = {
        {100, {260, 170}, 1}, {270, {90, 270}, 1}, {90, {90, 270}, 0},
        {0, {90, 270}, 0},    {180, {350, 10}, 0}, {355, {340, 10}, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "wind " << r.wind);
        beacon_grid g;
        std::vector<uint8_t> f = airfield_file(1, {{"A", "1", 100000 * FT, 100000 * FT}});
        ils_read_airfield_image(f.data(), static_cast<int32_t>(f.size()));
        // Beacons 100 ft apart share a tile, so they are filed in the order of the row and the
        // slot number matches the index in runways.
        for (size_t i = 0; i < r.runways.size(); i++) g.add(100000 + 100 * static_cast<int32_t>(i), 100000, r.runways[i]);
        g.install();
        ils_collect_beacons();
        wind_direction = static_cast<int32_t>(static_cast<uint32_t>(std::lround(r.wind * DEG)));
        ASSERT_NE(ils_get_runway_beacon(), nullptr);
        EXPECT_EQ(ils_get_runway_beacon(), &ils_airfields[0].beacons[r.chosen]);
    }
    EXPECT_EQ(ils_runway_number(static_cast<binary_angle>(50u * DEG)), 5);
    char text[8];
    beacon_grid g;
    demo_airfield(g);
    wind_direction = static_cast<int32_t>(50u * DEG);
    // Wind 50 picks slot 0, heading 90. Its number is overwritten with a single digit to show the
    // leading zero in the text.
    ils_airfields[0].beacons[0].runway_number = 5;
    ils_format_runway(text);
    EXPECT_STREQ(text, "05");
}

TEST_F(Ils, WithoutABeaconEveryValueTakesItsNoBeaconForm) {
    ils_read_airfield_image(nullptr, 0);
    ils_aircraft a{516000 * FT, 500000 * FT, 1000 * FT, 0, 0, 200};
    ils_update_localiser(a);
    ils_update_glideslope(a);
    ils_update_capture(a);
    ils_update_time_to_go(a);
    ils_update_range(a);
    EXPECT_EQ(ils_localiser_deviation, -2140325407);
    EXPECT_EQ(ils_glideslope_deviation, 2140325407);
    EXPECT_EQ(ils_localiser_side, 1);
    EXPECT_EQ(ils_range, 0);
    EXPECT_EQ(ils_time_to_go, -1);
    // The three flags are packed into one number: 3 means localiser and glideslope set, intercept
    // clear.
    EXPECT_EQ(ils_localiser_flag + ils_glideslope_flag * 2 + ils_intercept_flag * 4, 3);
    char name[16], channel[16], runway[16];
    ils_format_name(name);
    ils_format_channel(channel);
    ils_format_runway(runway);
    EXPECT_STREQ(name, "NO ILS  ");
    EXPECT_STREQ(channel, "000.0");
    EXPECT_STREQ(runway, "00");
}

TEST_F(Ils, TheCaptureFlagsByAngleAndRangeAndFlyingAwayReversesTheDeviationOnly) {
    beacon_grid g;
    demo_airfield(g);
    // Wind 270 selects the eastern beacon, whose heading is 270.
    wind_direction = static_cast<int32_t>(270u * DEG);
    const runway_beacon* b = ils_get_runway_beacon();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->runway_number, 27);
    // The approach to runway 27 comes from the east: a point at the given bearing off the centre
    // line, seen from the beacon, at the given range, flying west along it.
    auto at = [&](double off_deg, double nm) {
        // Bearings run clockwise from north, so sine gives x and cosine gives y. With no offset
        // the aircraft is due east of the beacon, and its height follows a 3 degree slope, about
        // 1592 ft at 5 nm.
        double from = M_PI / 2 + off_deg * M_PI / 180.0;  // east of the beacon, turned
        return ils_aircraft{b->x + static_cast<int32_t>(std::lround(std::sin(from) * nm * NM)),
                            b->y + static_cast<int32_t>(std::lround(std::cos(from) * nm * NM)),
                            static_cast<int32_t>(nm * NM * std::tan(3 * M_PI / 180.0)),
                            b->heading, 0, 150};
    };
    // The pairs straddle the limits: 4.9 degrees clears both capture flags and 6 sets them,
    // intercept holds at 19.9 degrees but not at 20.1, and 13.01 nm loses it even on the centre
    // line.
    struct row {
        double off, nm;
        int32_t loc, gs, intercept;
    } rows[] = {
        {0, 5, 0, 0, 0},      {4.9, 5, 0, 0, 0},     {6, 5, 1, 1, 1},
        {19.9, 12.9, 1, 1, 1}, {20.1, 5, 1, 1, 0},   {0, 13.01, 1, 1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.off << " degrees at " << r.nm << " nm");
        ils_aircraft a = at(r.off, r.nm);
        ils_update_localiser(a);
        ils_update_glideslope(a);
        ils_update_capture(a);
        EXPECT_EQ(ils_localiser_flag, r.loc);
        EXPECT_EQ(ils_glideslope_flag, r.gs);
        EXPECT_EQ(ils_intercept_flag, r.intercept);
    }
    ils_aircraft a = at(2, 5);
    ils_update_localiser(a);
    int32_t towards = ils_localiser_deviation, side = ils_localiser_side;
    // A zero deviation would make the sign check below pass without proving anything.
    EXPECT_NE(towards, 0);
    // Adding half a turn wraps in 32 bits, so heading 270 becomes 90.
    a.heading = b->heading + 0x80000000u;  // flying away from the runway
    ils_update_localiser(a);
    EXPECT_EQ(ils_localiser_deviation, -towards);
    EXPECT_EQ(ils_localiser_side, side);
    a = at(0, 5);
    ils_update_capture(a);
    ils_update_time_to_go(a);
    // The integer steps matter: 5 nm is 30380 ft, divided by 255 gives 119, times 200 gives 23800.
    // Multiplying first would give 23827.
    EXPECT_EQ(ils_time_to_go, static_cast<int32_t>(5 * NM) / 256 / 255 * 200);
    a.knots = 0;
    ils_update_time_to_go(a);
    EXPECT_EQ(ils_time_to_go, -1) << "no airspeed";
}

TEST_F(Ils, Key7WalksTheAirfieldsWithBeaconsAndFromTheLastBackToTheFirst) {
    beacon_grid g;
    std::vector<uint8_t> f = airfield_file(4, {{"NONE", "1", 10000 * FT, 10000 * FT},
                                               {"ONE", "2", 100000 * FT, 100000 * FT},
                                               {"BARE", "3", 200000 * FT, 200000 * FT},
                                               {"THREE", "4", 300000 * FT, 300000 * FT}});
    ils_read_airfield_image(f.data(), static_cast<int32_t>(f.size()));
    g.add(100000, 100000, 90);
    g.add(300000, 300000, 90);
    g.install();
    ils_collect_beacons();
    // Starts on ONE. Slots 0 and 2 have no beacon nearby, yet 2 is passed over while 0 is still
    // reached by the wrap from the last airfield.
    ils_selected = 1;
    ils_select_next();
    EXPECT_EQ(ils_selected, 3) << "the airfield without a beacon is passed";
    ils_select_next();
    EXPECT_EQ(ils_selected, 0) << "after the last: the first, beacon or not";
    ils_select_next();
    EXPECT_EQ(ils_selected, 1);
}

TEST_F(Ils, ThePanelTextsCutOrPadTheNameToEight) {
    beacon_grid g;
    char name[16], channel[16];
    demo_airfield(g, "OSAN AIR BASE");
    ils_format_name(name);
    EXPECT_STREQ(name, "OSAN AIR");
    // The same grid gains two more beacons here, making four at this airfield, which is as many as
    // fit. A third call on this grid would be fatal.
    demo_airfield(g, "KUNSAN");
    ils_format_name(name);
    ils_format_channel(channel);
    EXPECT_STREQ(name, "KUNSAN  ");
    EXPECT_STREQ(channel, "108.3");
}

}  // namespace

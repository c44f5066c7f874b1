// Weapon-type and object-type tables: every fixed row, the copy rules, the invariants the
// launch paths rely on, and the object patch over a small stand-in object file.
#include "game/weapons/winfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/objects3d.h"
#include "support/expect_fatal.h"

namespace {

// One record's fields in their declared order, as numbers.
std::vector<double> dump(const weapon_info& w) {
    // The order here, in field_names and in the columns of expected_rows has to stay the same, or
    // a value is compared with another field's expectation. A double holds a 32-bit integer
    // exactly, so binary angles survive the conversion. The cone goes through uint32_t because an
    // angle with its top bit set could otherwise come out negative, while the hexadecimal text in
    // the table reads as positive.
    return {double(w.wclass),        double(w.guidance),       double(w.flags),
            double(w.armour_pierce), double(w.burst_length),   double(w.kind),
            double(w.damage),        double(w.decoy_odds),     double(w.thrust),
            double(w.burn_time),     double(w.burst_pause),    double(w.guide_distance),
            double(w.blast_radius),  double(w.min_elevation),  double(w.max_elevation),
            double(w.half_arc),      double(w.penetration),    double(w.min_range),
            double(w.max_range),     double(w.min_speed),      double(w.max_speed),
            double(w.launch_speed),  double(w.object),         double(w.reload),
            double(w.lat_accel),     double(uint32_t(w.cone)), w.drag,
            double(w.round_mass),    double(w.store_mass),     double(w.pod_object),
            double(w.pod_entries),   double(w.per_store),      double(w.var_object),
            double(w.var_count),     double(w.weight),         double(w.flame)};
}

// Only the failure message uses these names, indexed by the same f as the dumped values. Entry f
// belongs to column f + 1 of an expected row, since column 0 holds the type.
const char* const field_names[] = {
    "class",     "guidance",  "bits",      "armour pierce", "burst",      "kind",
    "damage",    "odds",      "thrust",    "burn",          "pause",      "guide dist",
    "blast",     "min elev",  "max elev",  "half arc",      "pen.",       "min range",
    "max range", "min speed", "max speed", "launch speed",  "object",     "reload",
    "lat. acc",  "cone",      "drag",      "round mass",    "store mass", "sub 1",
    "sub n",     "per store", "var 0",     "var 1",         "weight",     "flame"};

// type, then the fields in record order; angles as binary angles, drag and weight exactly.
const char* const expected_rows[][37] = {
    {"0", "0", "0", "0", "0",          "1",          "0",          "0", "1", "0",
     "0", "0", "0", "0", "0xc0000000", "0x40000000", "0x80000000", "0", "1", "1",
     "0", "1", "1", "0", "0",          "0",          "0x00b60b61", "0", "0", "0",
     "0", "0", "1", "0", "0",          "0",          "0"},  // Unarmed
    {"1", "1",      "0",      "3", "2",          "20",         "8",          "4", "1", "0",
     "0", "600",    "0",      "0", "0xd5555555", "0x0e38e38e", "0x2aaaaaab", "1", "0", "1024000",
     "0", "768000", "768000", "7", "10",         "0",          "0x00b60b61", "0", "0", "0",
     "0", "0",      "1",      "0", "0",          "1",          "0"},  // Chain Gun
    {"2",          "2",      "1",          "4",
     "4",          "1",      "4",          "50",
     "1",          "71680",  "1000",       "0",
     "52480",      "5120",   "0x00000000", "0x00000000",
     "0x00000000", "2",      "76800",      "4608000",
     "128000",     "332800", "7680",       "24",
     "100",        "53248",  "0x40000000", "5.2960526315789475e-08",
     "0",          "0",      "0",          "1",
     "1",          "0",      "0",          "0",
     "506"},  // AGM-114A
    {"4",          "1",          "0",          "1",   "1",      "2",          "4",
     "25",         "1",          "281600",     "600", "200",    "0",          "12800",
     "0xf8e38e39", "0x00000000", "0x038e38e4", "1",   "384000", "4608000",    "256000",
     "839680",     "7680",       "138",        "100", "0",      "0x00b60b61", "1.725e-07",
     "0",          "0",          "0",          "0",   "1",      "0",          "0",
     "0",          "495"},  // HydraM255
    {"6",          "2",      "3",          "4",
     "2",          "1",      "3",          "50",
     "20",         "268800", "600",        "0",
     "108480",     "12800",  "0x00000000", "0x00000000",
     "0x00000000", "2",      "168960",     "4224000",
     "204800",     "768000", "7680",       "133",
     "100",        "81920",  "0x0e38e38e", "1.245833333333334e-07",
     "0",          "0",      "0",          "0",
     "1",          "0",      "0",          "0",
     "500"},  // Stinger
    {"7",     "4", "0", "2",   "0",          "1",          "9",          "1",         "1", "0",
     "24000", "0", "0", "0",   "0xc0000000", "0x40000000", "0x80000000", "0",         "0", "25600",
     "0",     "1", "1", "477", "400",        "0",          "2560",       "2.875e-08", "0", "0",
     "0",     "0", "1", "0",   "0",          "0",          "0"},  // Flare
    {"8", "4", "0", "2",   "0",          "1",          "9",          "0",          "1", "0",
     "0", "0", "0", "0",   "0xc0000000", "0x40000000", "0x80000000", "0",          "0", "20480",
     "0", "1", "1", "478", "400",        "0",          "1280",       "1.4375e-06", "0", "0",
     "0", "0", "1", "0",   "0",          "0",          "0"},  // Chaff
    {"12",         "5", "0",      "3",         "2",      "2",      "6",          "255",
     "1",          "0", "20000",  "200",       "0",      "44800",  "0xf8e38e39", "0x00000000",
     "0x038e38e4", "1", "0",      "13516800",  "256000", "128000", "7680",       "668",
     "200",        "0", "0x2000", "1.725e-07", "550",    "20",     "0",          "0",
     "1",          "0", "0",      "0",         "495"},  // FAB500
    {"21", "1",       "0",       "3", "2",          "20",         "8",          "4", "1", "0",
     "0",  "600",     "0",       "0", "0xd5555555", "0x0e38e38e", "0x2aaaaaab", "1", "0", "1024000",
     "0",  "1280000", "1280000", "7", "4",          "0",          "0x00b60b61", "0", "0", "0",
     "0",  "0",       "512",     "0", "0",          "1",          "0"},  // GUN
    {"23",         "2",          "2",          "4",   "2",      "1",          "3",
     "50",         "20",         "268800",     "600", "0",      "108480",     "12800",
     "0x00000000", "0x00000000", "0x00000000", "2",   "168960", "14868480",   "204800",
     "691200",     "7680",       "9",          "100", "81920",  "0x0e38e38e", "0",
     "0",          "0",          "0",          "1",   "1",      "0",          "0",
     "188",        "500"},  // AIM-9L
    {"24",         "2",          "2",          "4",   "3",      "1",          "3",
     "50",         "20",         "268800",     "600", "0",      "108480",     "25600",
     "0x00000000", "0x00000000", "0x00000000", "2",   "168960", "40550400",   "204800",
     "993600",     "7680",       "1074",       "100", "81920",  "0x0e38e38e", "0",
     "0",          "0",          "0",          "1",   "1",      "0",          "0",
     "335",        "500"},  // AMRAAM
    {"28",         "2",      "2",          "4",
     "4",          "1",      "4",          "50",
     "20",         "71680",  "1000",       "0",
     "52480",      "5120",   "0x00000000", "0x00000000",
     "0x00000000", "2",      "76800",      "13516800",
     "128000",     "371520", "7680",       "1110",
     "100",        "53248",  "0x40000000", "1.324013157894737e-08",
     "0",          "0",      "0",          "1",
     "1",          "0",      "0",          "670",
     "506"},  // AGM-65G
    {"29",         "6",    "0",      "3",        "3", "10",     "6",          "100",
     "1",          "0",    "600",    "180000",   "0", "51200",  "0xc0000000", "0x40000000",
     "0x80000000", "4",    "0",      "13516800", "0", "768000", "1",          "1157",
     "200",        "0",    "0x9600", "0",        "0", "0",      "0",          "1",
     "1",          "1158", "1",      "483",      "0"},  // CBU-15
    {"30",         "5", "0",      "3",        "2",      "2",      "6",          "255",
     "1",          "0", "20000",  "200",      "0",      "44800",  "0xf8e38e39", "0x00000000",
     "0x038e38e4", "1", "0",      "13516800", "256000", "128000", "7680",       "1101",
     "200",        "0", "0x2000", "256000.0", "0",      "0",      "0",          "0",
     "1",          "0", "0",      "531",      "495"},  // MK-82
    {"36", "2",      "1", "3",     "3",          "10",         "6",          "100", "1", "0",
     "0",  "180000", "0", "51200", "0xc0000000", "0x40000000", "0x80000000", "4",   "0", "13516800",
     "0",  "128000", "1", "1127",  "200",        "0",          "0x9600",     "0",   "0", "0",
     "0",  "1",      "1", "1129",  "1",          "561",        "0"},  // GBU-12
    {"39", "5",      "0", "3",     "3",          "10",         "6",          "100", "1", "0",
     "0",  "180000", "0", "51200", "0xc0000000", "0x40000000", "0x80000000", "4",   "0", "13516800",
     "0",  "128000", "1", "1167",  "200",        "0",          "0x9600",     "0",   "0", "0",
     "0",  "1",      "1", "1168",  "1",          "950",        "0"},  // CBU-87B
    {"41",         "2",      "2",          "4",
     "4",          "1",      "4",          "50",
     "20",         "71680",  "1000",       "0",
     "52480",      "5120",   "0x00000000", "0x00000000",
     "0x00000000", "2",      "76800",      "62177280",
     "128000",     "742608", "7680",       "1115",
     "100",        "53248",  "0x40000000", "1.324013157894737e-08",
     "0",          "0",      "0",          "1",
     "1",          "0",      "0",          "796",
     "506"},  // AGM-88A
    {"47",         "3", "0",     "2",       "2", "12",     "7",          "50",
     "1",          "0", "0",     "240000",  "0", "7680",   "0xc0000000", "0x40000000",
     "0x80000000", "2", "76800", "4608000", "0", "691200", "691200",     "0",
     "1600",       "0", "76800", "0",       "0", "0",      "0",          "0",
     "1",          "0", "0",     "0",       "0"},  // Mortar
    {"53",         "1", "0",          "3",       "2", "10",     "2",          "4",
     "1",          "0", "0",          "1600",    "0", "0",      "0xc0000000", "0x40000000",
     "0x80000000", "0", "128000",     "1344000", "0", "768000", "768000",     "345",
     "10",         "0", "0x00b60b61", "0",       "0", "0",      "0",          "0",
     "1",          "0", "0",          "0",       "0"},  // AAA
    {"54",         "2",      "2",          "0",
     "2",          "1",      "1",          "50",
     "10",         "256000", "1000",       "0",
     "236800",     "15360",  "0x15b05b05", "0x40000000",
     "0x80000000", "0",      "1280000",    "6400000",
     "128000",     "768000", "76800",      "530",
     "12000",      "81920",  "0x15555555", "5.2960526315789475e-08",
     "0",          "0",      "0",          "0",
     "1",          "0",      "0",          "0",
     "0"},  // SAM-Radar
    {"58", "3",      "0", "3",     "3",          "10",         "6",          "100", "1", "0",
     "0",  "180000", "0", "51200", "0xc0000000", "0x40000000", "0x80000000", "4",   "0", "13516800",
     "0",  "128000", "1", "0",     "10",         "0",          "38400",      "0",   "0", "0",
     "0",  "0",      "1", "0",     "0",          "0",          "0"},  // Bomb
    {"62",         "1", "0",          "3",       "2", "10",     "2",          "4",
     "1",          "0", "0",          "1600",    "0", "0",      "0xc0000000", "0x40000000",
     "0x80000000", "0", "128000",     "2100000", "0", "768000", "768000",     "345",
     "10",         "0", "0x00b60b61", "0",       "0", "0",      "0",          "0",
     "1",          "0", "0",          "0",       "0"},  // ZSU23-AAA
    {"67",         "2",      "2",          "0",
     "2",          "1",      "1",          "50",
     "10",         "256000", "1000",       "0",
     "236800",     "15360",  "0x15b05b05", "0x40000000",
     "0x80000000", "0",      "1280000",    "6400000",
     "128000",     "768000", "76800",      "530",
     "12000",      "81920",  "0x15555555", "5.2960526315789475e-08",
     "0",          "0",      "0",          "0",
     "1",          "0",      "0",          "0",
     "0"},  // Patriot
    {"84",         "5", "0",      "3",        "0",      "2",      "6",          "5",
     "1",          "0", "20000",  "200",      "0",      "256",    "0xf8e38e39", "0x00000000",
     "0x038e38e4", "0", "0",      "13516800", "256000", "128000", "7680",       "1117",
     "200",        "0", "0x2000", "256000.0", "10",     "100",    "0",          "0",
     "1",          "0", "0",      "531",      "0"},  // !!Erf!!
    {"108",        "5", "0",      "3",        "0",      "2",      "6",          "5",
     "1",          "0", "20000",  "200",      "0",      "256",    "0xf8e38e39", "0x00000000",
     "0x038e38e4", "0", "0",      "13516800", "256000", "128000", "7680",       "1157",
     "200",        "0", "0x2000", "256000.0", "0",      "0",      "0",          "0",
     "1",          "0", "0",      "531",      "0"},  // (none)
};

// Rebuilds the weapon, pylon and pod tables before each test, so a test may overwrite rows, as the
// copy test does with type 58, without spoiling the next one. The object patch, which needs a
// table of objects to write to, has its own fixture below.
class WinfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        winfo_init();
        winfo_init_pylon_types();
        winfo_init_pod_types();
    }
};

TEST_F(WinfoTest, FixedRowsHoldTheirValues) {
    for (const auto& row : expected_rows) {
        int type = std::atoi(row[0]);
        std::vector<double> got = dump(weapon_table[type]);
        ASSERT_EQ(got.size(), 36u);
        // strtod reads plain, exponent and hexadecimal text alike, so one path serves the counts,
        // the drag and the angles. For the gun, type 21, f = 31 picks column 32, the text 512, and
        // compares it with per_store. Equality is exact: a value off by one bit fails.
        for (int f = 0; f < 36; f++)
            EXPECT_EQ(got[f], std::strtod(row[f + 1], nullptr))
                << "type " << type << " field " << field_names[f];
    }
}

TEST_F(WinfoTest, CopiesLeaveMassesAndVariableObjectToTheType) {
    // 13 copies 12 (round mass 550, store mass 20) and keeps none of them; 40 copies 58 but
    // sets its own canister; 85..107 copy 84 (masses 10 and 100) and get neither.
    EXPECT_EQ(weapon_table[13].round_mass, 0);
    EXPECT_EQ(weapon_table[13].store_mass, 0);
    // Blast radius 256 and damage 5 are type 84's own values and prove that the copy took place.
    // Without them the zero masses could just as well mean that the rows were never filled.
    for (int t = 85; t <= 107; t++) {
        EXPECT_EQ(weapon_table[t].round_mass, 0) << t;
        EXPECT_EQ(weapon_table[t].store_mass, 0) << t;
        EXPECT_EQ(weapon_table[t].blast_radius, 256) << t;
        EXPECT_EQ(weapon_table[t].damage, 5) << t;
    }
    // The use count is copied: 33 starts from 58, whose count is 0, and a type built from
    // one with a count keeps it while its own sub-object stays 0 unless it sets one.
    weapon_table[58].var_object = 1234;
    // Both values are set by hand because type 58 has 0 in each, which would hide the difference
    // between a copied field and one left out.
    weapon_table[58].var_count = 7;
    // The source comes first and the destination second. Afterwards the two fields differ: the
    // count 7 has come across, while the sub-object 1234 has not. A type that needs a sub-object
    // has to set its own, as type 40 does with 1168.
    winfo_copy_weapon(58, 33);
    EXPECT_EQ(weapon_table[33].var_object, 0);
    EXPECT_EQ(weapon_table[33].var_count, 7);
}

TEST_F(WinfoTest, EachLaunchPathHasTheClassItNeeds) {
    for (int t : {33, 34, 35, 40}) EXPECT_EQ(weapon_table[t].wclass, WCLASS_BOMB) << t;
    for (int t : {37, 38}) EXPECT_EQ(weapon_table[t].wclass, WCLASS_GUIDED) << t;
    // One store of these types holds several rounds: in the stores tests two pods of type 25 give
    // 38 rounds, 19 each. A per_store of 1 would turn a whole pod into a single rocket.
    for (int t : {22, 25, 26}) EXPECT_GT(weapon_table[t].per_store, 1) << t;
    // The Tank Gun never passes a range gate.
    EXPECT_EQ(weapon_table[50].max_range, -41856);
    for (int t = 0; t < WEAPON_TYPES; t++) {
        const weapon_info& w = weapon_table[t];
        // Comparing two truth values tests both directions at once: type 0 must have no class, and
        // a type with no class must be type 0.
        EXPECT_EQ(w.wclass == WCLASS_NONE, t == 0) << t;
        EXPECT_GE(w.wclass, WCLASS_NONE) << t;
        EXPECT_LE(w.wclass, WCLASS_DISPENSER) << t;
        EXPECT_GE(w.guidance, GUIDE_NONE) << t;
        EXPECT_LE(w.guidance, GUIDE_INFRARED) << t;
        // The cone is a binary angle, so it is compared unsigned: one with the top bit set is wide
        // and not negative.
        if (w.wclass == WCLASS_GUIDED) {
            EXPECT_GT(uint32_t(w.cone), 0u) << t;
        }
        if (w.wclass >= WCLASS_STRAIGHT && w.wclass <= WCLASS_NO_FLIGHT) {
            // Drones draw a random part of T = interval x the lowest reload percentage.
            const int32_t lowest = 80;
            // The division drops the fraction, so the smallest reload that passes is 3: 3 * 80 /
            // 100 = 2, while 2 * 80 / 100 = 1 fails. The gun's reload of 4 gives 3.
            EXPECT_GE(w.reload * lowest / 100, 2) << t;
            // The pause matters only for types with the burst flag; others may hold 0. With a
            // pause of 600, as the gun has, the result is 480.
            if (w.flags & WFLAG_BURST) {
                EXPECT_GE(w.burst_pause * lowest / 100, 2) << t;
            }
        }
    }
}

TEST_F(WinfoTest, TypesSharingAnObjectTakeItsVariableEntriesAlike) {
    // A store's object takes as many entries of the aircraft's variable list as its type
    // says; two types showing one object must say the same, or the list is one entry short.
    // The jettisoned stores (84 on) are never on the aircraft.
    std::map<int32_t, int> first_of;
    for (int t = 1; t < 84; t++) {
        const weapon_info& w = weapon_table[t];
        // Object 0 means there is nothing to show. Types that hold it share no list entries, and
        // without this line they would be compared with one another.
        if (!w.object) continue;
        // emplace leaves an existing entry alone and returns it, so the map keeps the first type
        // seen for an object, and later types are compared with that one. Equality carries over,
        // so this covers each pair. Types 1 and 21 both show object 7: 1 is stored, and 21 is then
        // checked against it.
        auto [it, fresh] = first_of.emplace(w.object, t);
        if (fresh) continue;
        const weapon_info& f = weapon_table[it->second];
        EXPECT_EQ(w.pod_entries, f.pod_entries)
            << "types " << it->second << " and " << t << " on object " << w.object;
        EXPECT_EQ(w.var_object, f.var_object)
            << "types " << it->second << " and " << t << " on object " << w.object;
    }
    // The values of our choosing that follow: the tail in the object's one slot, flames only
    // on rounds with a motor (the FAB500 and MK-82 keep the flame the table gives them).
    const struct {
        // The tails match the fixed rows: 1129 is what the GBU-12 carries and 1168 what the
        // CBU-87B carries. The flames are 500, as on the AIM-9L, or 495, as on the HydraM255, and
        // types with entries 0 and flame 0 show neither.
        int32_t type, entries, var_object, var_count, flame;
    } chosen[] = {
        {37, 1, 1129, 1, 0}, {38, 1, 1129, 1, 0}, {59, 1, 1129, 1, 0}, {40, 1, 1168, 1, 0},
        {9, 1, 0, 0, 500},   {73, 1, 0, 0, 500},  {74, 1, 0, 0, 500},  {75, 1, 0, 0, 500},
        {16, 1, 0, 0, 495},  {52, 1, 0, 0, 495},  {17, 1, 0, 0, 495},  {11, 0, 0, 0, 0},
        {42, 0, 0, 0, 0},    {20, 0, 0, 0, 0},    {13, 0, 0, 0, 0},    {14, 0, 0, 0, 0},
        {15, 0, 0, 0, 0},    {31, 0, 0, 0, 0},    {32, 0, 0, 0, 0},    {12, 0, 0, 0, 495},
        {30, 0, 0, 0, 495},
    };
    for (const auto& c : chosen) {
        const weapon_info& w = weapon_table[c.type];
        EXPECT_EQ(w.pod_entries, c.entries) << c.type;
        EXPECT_EQ(w.var_object, c.var_object) << c.type;
        EXPECT_EQ(w.var_count, c.var_count) << c.type;
        EXPECT_EQ(w.flame, c.flame) << c.type;
    }
}

TEST_F(WinfoTest, NamesDefaultAndType108HasNone) {
    // Types 20 and 107 have no name of their own and get the default text, which is a real string
    // and not a null pointer. The others are spread over the table, from type 0 to 81, so a list
    // that slipped by one entry would show.
    const std::pair<int, const char*> cases[] = {
        {0, "Unarmed"},         {20, "!!Erf!!"}, {23, "AIM-9L"},   {45, "DSHK Machine gun"},
        {76, "155mm Howitzer"}, {81, "SA7-SAM"}, {107, "!!Erf!!"},
    };
    for (auto [type, name] : cases) EXPECT_STREQ(weapon_names[type], name) << type;
    // The name array is one entry shorter than the weapon table: its last index is 107. Code that
    // loops to WEAPON_TYPES must not read weapon_names[108], which lies past the end.
    EXPECT_EQ(sizeof(weapon_names) / sizeof(weapon_names[0]), size_t(WEAPON_TYPES - 1));
}

TEST_F(WinfoTest, PylonAndPodRows) {
    // Positions is how many stores a rack holds. Pylon 5 with 3 is the one the stores tests load
    // with three MK-82, and pylon 6 takes 6. Row 0 has no object and still has one position, so a
    // store can hang without a visible pylon, as the AIM-9L does on station 8.
    const pylon_type pylons[8] = {{0, 1},    {639, 1},  {1073, 1}, {1082, 1},
                                  {1107, 1}, {1108, 3}, {1109, 6}, {1114, 3}};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pylon_types[i].object, pylons[i].object) << i;
        EXPECT_EQ(pylon_types[i].positions, pylons[i].positions) << i;
    }
    // Rows 4 and 5 carry the tank capacities: 2104 for the centre line and 2590 for one wing tank.
    // With both kinds fitted the total is 2104 + 2 * 2590 = 7284, as the stores test expects.
    const pod_type pods[6] = {{0, 0},      {1173, 573},  {0, 860},
                              {1181, 880}, {1083, 2104}, {1179, 2590}};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(pod_types[i].object, pods[i].object) << i;
        EXPECT_EQ(pod_types[i].value, pods[i].value) << i;
    }
}

TEST_F(WinfoTest, ObjectNameAndCategorySearches) {
    const struct {
        // A number that is not in the list gives Blue Flag with category 0 and no error: 2, 1101
        // and even -5 do so. Object 995 is really called that, so the name alone does not tell a
        // caller whether the search found anything. Category 0 does not tell either, since the gun
        // 429 has it too.
        int32_t object;
        const char* name;
        int32_t category;
    } cases[] = {
        {0, "!! Null Object !!", 0},    {1, "Bulk Fuel Store", 13}, {52, "Railway Station", 16},
        {46, "Early Warning Radar", 7}, {429, "Mk 45 5\" Gun", 0},  {995, "Blue Flag", 0},
        {994, "Red Flag", 0},           {2, "Blue Flag", 0},        {1101, "Blue Flag", 0},
        {-5, "Blue Flag", 0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(winfo_object_name(c.object), c.name) << c.object;
        EXPECT_EQ(winfo_object_category(c.object), c.category) << c.object;
    }
}

TEST_F(WinfoTest, RadarLookUps) {
    // Columns are object, parameter and range. Three objects share parameter 5 but not their
    // range: 77 and 526 have 12800 where 328 has 76800, so the range cannot be worked out from the
    // parameter.
    const int32_t cases[][3] = {
        {46, 10, 128000}, {77, 5, 12800}, {111, 10, 128000}, {328, 5, 76800}, {526, 5, 12800}};
    for (const auto& c : cases) {
        EXPECT_TRUE(winfo_is_radar_type(c[0]));
        EXPECT_EQ(winfo_radar_param(c[0]), c[1]) << c[0];
        EXPECT_EQ(winfo_radar_range(c[0]), c[2]) << c[0];
    }
    // Asking whether an object is a radar just gives false for other objects, but the two look-ups
    // are fatal for them. A caller that is not sure of the object has to ask first. The message
    // takes the name from the object list, which is how 222 comes out as MI 24 Talq.
    EXPECT_FALSE(winfo_is_radar_type(1));
    EXPECT_FATAL(winfo_radar_param(1), "Object 1(Bulk Fuel Store) not a radar");
    EXPECT_FATAL(winfo_radar_range(222), "Object 222(MI 24 Talq) not a radar");
}

// A stand-in object file: a few numbers defined, the rest absent.
class WinfoObjectsTest : public ::testing::Test {
  protected:
    // The vector is sized once and never grows, because table keeps pointers into it and a
    // reallocation would leave them dangling.
    std::vector<object_3d> defs = std::vector<object_3d>(WINFO_OBJECTS);
    std::vector<object_3d*> table = std::vector<object_3d*>(WINFO_OBJECTS, nullptr);
    object_3d** saved_table = nullptr;
    int32_t saved_count = 0;
    void SetUp() override {
        const int defined[] = {0,   1,   2,   7,   13,  38,  87,  219, 222,  231, 234,
                               313, 489, 499, 606, 640, 741, 994, 995, 1101, 1215};
        for (int n : defined) {
            defs[n] = {};
            defs[n].number = n;
            // The one flag set beforehand lets the test tell a flag word left alone from one that
            // was cleared or rewritten; with 0 a cleared word would pass.
            defs[n].flags = OBJ_RECEIVES_SHADOW;
            table[n] = &defs[n];
        }
        saved_table = objects3d_table;
        saved_count = objects3d_count;
        // The table has to be in place before winfo_init runs, since that call writes the patch
        // through objects3d_table. Pointer and count change together, so that no code walks one
        // table with the other's length.
        objects3d_table = table.data();
        objects3d_count = WINFO_OBJECTS;
        winfo_init();
    }
    // googletest calls this before the fixture is destroyed. The globals must stop pointing at
    // table by then, because its memory goes with the fixture.
    void TearDown() override {
        objects3d_table = saved_table;
        objects3d_count = saved_count;
    }
};

TEST_F(WinfoObjectsTest, PatchedAndUnpatchedObjects) {
    const struct {
        int32_t object;
        const char* long_name;
        const char* short_name;
        // The given rows differ widely in strength and armour, while the added rows share 50, 1
        // and 0 and vary in radar category, signature and threat range. An object outside the
        // patch gets 255, 255 and 1, and its number is written into both names.
        int32_t strength, armour, armoured, radar_category, signature, threat;
    } cases[] = {
        {0, "!! Null Object !!", "!!NULL!!", 255, 255, 0, 0, 10000, 0},
        {1, "Bulk Fuel Store", "FuelStore", 150, 3, 0, 4, 10000, 0},
        {13, "Trees (A)", "Trees", 30, 0, 0, 0, 10000, 0},
        {222, "MI 24 Talq", "MI24 Talq", 30, 1, 1, 2, 30000, 4595712},
        {231, "Vyr Tessaline", "Vyr", 75, 2, 1, 2, 30000, 36495360},
        {741, "PFM 1 AP Mine", "Mine", 255, 255, 1, 0, 10000, 0},
        {995, "Blue Flag", "Blue Flag", 255, 255, 1, 4, 10000, 0},
        {994, "Red Flag", "Red Flag", 255, 255, 1, 4, 10000, 0},
        // Rows of our own: the radar sees each kind as it sees the given rows of that kind.
        {219, "Truck (Military)", "Truck", 50, 1, 0, 3, 20000, 0},
        {87, "SA13 Strela (SAM)", "SA13(SAM)", 50, 1, 0, 3, 50000, 2560000},
        {489, "Meko 200 Class Frigate", "Frigate", 50, 1, 0, 3, 65535, 5120000},
        {38, "Barracks", "Barracks", 50, 1, 0, 4, 10000, 0},
        {499, "Meko 200 Class Frigate", "Frigate Bow", 50, 1, 0, 0, 10000, 0},  // a part of one
        {234, "MIG 29 Fulcrum", "MIG29", 50, 1, 0, 2, 30000, 0},
        {606, "Vyr Tessaline (HD)", "Vyr (HD)", 50, 1, 0, 2, 30000, 0},
        {7, "Tracer round", "Tracer", 50, 1, 0, 0, 10000, 0},
        {640, "Infantry", "Infantry", 50, 1, 0, 0, 10000, 0},
        {313, "UH60 Blackhawk", "!!Thing!!", 50, 1, 0, 0, 10000, 0},  // a part of one
        // Not in the patch: indestructible, armoured, unnamed and unseen by radar.
        {2, "!! Unnamed Object 2 !!", "!Unnamed 2!", 255, 255, 1, 0, 10000, 0},
        {1101, "!! Unnamed Object 1101 !!", "!Unnamed 1101!", 255, 255, 1, 0, 10000, 0},
        {1215, "!! Unnamed Object 1215 !!", "!Unnamed 1215!", 255, 255, 1, 0, 10000, 0},
    };
    for (const auto& c : cases) {
        const object_3d& d = defs[c.object];
        EXPECT_STREQ(d.long_name, c.long_name) << c.object;
        EXPECT_STREQ(d.name, c.short_name) << c.object;
        EXPECT_EQ(d.game[OBJ_GAME_STRENGTH], c.strength) << c.object;
        EXPECT_EQ(d.game[OBJ_GAME_ARMOUR], c.armour) << c.object;
        EXPECT_EQ(d.game[OBJ_GAME_ARMOURED], c.armoured) << c.object;
        EXPECT_EQ(d.game[OBJ_GAME_RADAR_CATEGORY], c.radar_category) << c.object;
        EXPECT_EQ(d.game[OBJ_GAME_RADAR_SIGNATURE], c.signature) << c.object;
        EXPECT_EQ(d.game[OBJ_GAME_THREAT_RANGE], c.threat) << c.object;
        // The shadow bit of the flag word is the renderer's and stays.
        EXPECT_EQ(d.flags, OBJ_RECEIVES_SHADOW) << c.object;
    }
}

TEST_F(WinfoObjectsTest, AbsentObjectsAreSkipped) {
    // Reaching this point already shows that winfo_init passed over the null entries in SetUp
    // without writing through them. The entry must also still be null: the patch does not create
    // objects.
    EXPECT_EQ(table[3], nullptr);
    EXPECT_EQ(table[46], nullptr);
    // A shorter object file: rows beyond its count are not touched.
    defs[1101].long_name[0] = 'x';
    // Ends a marker that replaces the name SetUp's patch wrote, so a second write would be
    // visible.
    defs[1101].long_name[1] = 0;
    // 1000 lies below 1101, and the table still has a pointer for 1101, so the count alone keeps
    // the patch away from it.
    objects3d_count = 1000;
    winfo_init();
    EXPECT_STREQ(defs[1101].long_name, "x");
}

}  // namespace

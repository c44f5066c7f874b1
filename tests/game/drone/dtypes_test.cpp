/*
 * Checks the drone type table and the formation templates against expected data and against rules
 * that must hold across them. Text rows are parsed into table entries and compared field by field
 * with the live table; a type without a row must equal one shared set of defaults. The other tests
 * need no expected rows: they walk the tables for consistent classes, weapons and places, and try
 * a few cases of the markings rule. The fixture calls drone_types_init before each test, so the
 * tests only read the tables and do not depend on each other's order.
 */
#include <map>
#include <sstream>

#include "game/weapons/winfo.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

// The filled types as the table of types lists them: type, class, movement mode, ship kind
// ("-" for no ship), alternate markings, the loaded slots as slot:weapon x rounds (U for
// unlimited), the primary slot.
const char* const EXPECTED[] = {
    "3 2 1 - n 0:60xU 1:58x4 p0",
    "34 2 0 - y p0",
    "54 4 4 - y 1:61x5 2:53x500 p1",
    "64 1 3 - n 0:1x1200 1:3x16 2:6x4 p0",
    "68 3 4 - n 1:50xU p1",
    "71 4 4 - y 1:56x1 p1",
    "74 5 4 - y 1:51x24 p1",
    "77 4 4 - y p0",
    "80 4 4 - n 2:67xU p2",
    "84 4 4 - y 2:69xU p2",
    "87 4 4 - y 2:70xU p2",
    "90 3 4 - y 1:50xU p1",
    "93 3 4 - y 1:50xU p1",
    "96 4 4 - n 1:61x4 p1",
    "99 4 4 - y 2:62xU p2",
    "100 4 4 - y 2:62xU p2",
    "103 1 3 - n p0",
    "130 7 4 1 n 2:62xU p2",
    "201 4 4 - y 2:81x5 p2",
    "203 4 4 - y 2:64xU p2",
    "204 5 4 - y 1:71xU p1",
    "205 5 4 - y 1:71xU p1",
    "206 5 4 - n 1:82xU p1",
    "207 5 4 - n 1:83x1 p1",
    "208 4 4 - y 2:53xU 3:81x5 p2",
    "211 4 4 - y 2:62xU p2",
    "214 6 4 - n p0",
    "215 6 4 - n p0",
    "216 4 4 - n p0",
    "219 4 4 - y p0",
    "222 1 3 - y 0:19x1470 1:52x40 2:75x4 p0",
    "225 2 2 - n 0:60x512 1:58x4 2:23x4 p0",
    "228 2 2 - y 0:60x700 1:58x4 2:75x4 p1",
    "231 2 2 - n 0:60x20675 1:58x0 2:23x0 3:72x0 p0",
    "234 2 2 - n 0:60x250 1:58x2 2:74x4 3:73x4 p1",
    "237 2 1 - y 0:60x250 1:58x8 2:52x40 p0",
    "240 3 4 - y 1:50xU p1",
    "244 3 4 - n 1:50xU p1",
    "253 7 4 2 n p0",
    "256 4 4 - y 1:61x11 p1",
    "257 6 4 - n p0",
    "299 5 4 - y 0:76xU p0",
    "307 1 3 - n 2:77xU p2",
    "316 7 4 5 n 1:78x4 2:53xU 3:68x4 p1",
    "320 7 4 3 n 0:53xU 1:80x4 2:79x36 p0",
    "347 7 4 4 n p0",
    "398 4 4 - y p0",
    "401 7 4 4 n p0",
    "416 7 4 4 y p0",
    "419 7 4 4 n p0",
    "422 4 4 - n p0",
    "426 4 4 - n p0",
    "447 6 4 - n p0",
    "450 4 4 - y 2:62xU p2",
    "453 2 2 - n 0:60x20675 1:58x0 2:23x0 3:72x0 p0",
    "456 3 4 - y 1:50xU p1",
    "460 4 4 - y p0",
    "464 4 4 - y p0",
    "469 4 4 - y 2:68xU p2",
    "472 6 4 - n p0",
    "473 6 4 - n p0",
    "484 7 4 2 n p0",
    "489 7 4 3 n 0:53xU 1:80x4 2:79x36 p0",
    "496 4 4 - y p0",
    "504 2 2 - n p0",
    "507 1 3 - y 0:19x500 2:23x4 p0",
    "514 7 4 5 n 0:53xU 1:80x4 2:79x36 p0",
    "516 7 4 4 n p0",
    "523 8 4 - n p0",
    "526 4 4 - y p0",
    "532 4 4 - y p0",
    "556 8 4 - n p0",
    "559 8 4 - y p0",
    "562 8 4 - n p0",
    "565 7 4 4 n p0",
    "571 7 4 2 n p0",
    "574 7 4 0 n p0",
    "577 2 2 - n 0:60x512 1:58x4 2:23x4 p0",
    "606 2 2 - n 0:60x1470 1:58x4 2:23x4 3:72x4 p0",
    "607 1 3 - n 0:19x1470 1:16x40 2:10x250 3:75x4 p0",
    "640 9 4 - n p0",
    "686 1 3 - n 0:52x40 p0",
    "743 9 4 - n p0",
    "792 5 4 - y 1:47xU p1",
    "852 9 4 - n 0:45x1000 1:45x1000 2:45x1000 3:45x1000 p2",
    "912 4 4 - y p0",
    "916 9 4 - n 0:46x500 1:46x500 2:46x500 3:46x500 p2",
    "917 9 4 - n 0:43x6 1:43x6 2:43x6 3:43x6 p2",
    "918 9 4 - n 0:44x6 1:44x6 2:44x6 3:44x6 p2",
    "919 9 4 - n 0:46x500 1:46x500 2:46x500 3:46x500 p2",
    "920 9 4 - n 0:43x6 1:43x6 2:43x6 3:43x6 p2",
    "921 9 4 - n 0:44x6 1:44x6 2:44x6 3:44x6 p2",
    "924 4 4 - n p0",
    "932 2 0 - n p0",
    "966 9 4 - n 0:45x1000 1:45x1000 2:45x1000 3:45x1000 p2",
    "984 9 4 - n p0",
    "987 9 4 - n 0:46x500 1:46x500 2:46x500 3:46x500 p2",
    "988 9 4 - n 0:48x6 1:48x6 2:48x6 3:48x6 p2",
    "989 9 4 - n 0:49x6 1:49x6 2:49x6 3:49x6 p2",
    "990 1 3 - y 0:19x1470 1:18x4 2:10x500 3:75x4 p0",
    "994 6 4 - n p0",
    "995 6 4 - n p0",
    "1013 9 4 - n p0",
    "1014 7 4 4 n p0",
    "1016 7 4 4 n p0",
    "1038 2 0 - n p0",
    "1045 5 4 - n 1:51x40 p1",
    "1050 3 4 - n 1:50xU p1",
    "1056 2 2 - n 0:60x200 1:52x64 2:75x4 p0",
    "1066 2 1 - n 0:60x500 1:58x8 2:52x40 3:75x2 p0",
    "1076 3 4 - n 1:50xU p1",
    "1085 2 0 - n p0",
    "1145 2 0 - n p0",
};

// Splits a row at whitespace: five fixed fields, then slot words and the primary slot, told apart
// by their first character. The row "80 4 4 - n 2:67xU p2" gives class 4, movement mode 4, ship
// kind 6, flags 0, weapon 67 with unlimited rounds in slot 2, and primary 2.
drone_type_entry parse(const std::string& row, int32_t* type) {
    std::istringstream in(row);
    // Zeroing matters: a slot the row leaves out must compare as weapon 0 with 0 rounds.
    drone_type_entry e{};
    std::string ship, alt, word;
    in >> *type >> e.drone_class >> e.movement_mode >> ship >> alt;
    // The dash is tested first because std::stoi throws on text without digits. It maps to 6, as 0
    // is a real ship kind, used by type 574.
    e.ship_kind = ship == "-" ? 6 : std::stoi(ship);
    e.flags = alt == "y" ? 2 : 0;
    while (in >> word) {
        if (word[0] == 'p') {
            e.primary = std::stoi(word.substr(1));
            continue;
        }
        // The slot is a single digit, so the weapon number starts at index 2. In "1:58x4" the x is
        // at index 4, which leaves two characters, "58", and the rounds "4" after it.
        int32_t slot = word[0] - '0';
        size_t x = word.find('x');
        e.weapons[slot] = std::stoi(word.substr(2, x - 2));
        std::string n = word.substr(x + 1);
        e.rounds[slot] = n == "U" ? UNLIMITED_ROUNDS : std::stoi(n);
    }
    return e;
}

using Types = DroneTest;

// Goes through the whole table, so a type filled in without a row here fails too, by differing
// from the defaults. A new type needs both its row and a higher row count.
TEST_F(Types, EveryEntryIsTheListedRowOrTheDefaults) {
    std::map<int32_t, drone_type_entry> rows;
    for (const char* r : EXPECTED) {
        int32_t type;
        drone_type_entry e = parse(r, &type);
        rows[type] = e;
    }
    // The map keeps one entry per type, so a type listed twice would overwrite its first row and
    // show up here as a smaller size.
    ASSERT_EQ(rows.size(), 113u);
    drone_type_entry defaults{};
    // Zero would not do as the default for these two fields, since movement mode 0 and ship kind 0
    // both occur in the rows.
    defaults.movement_mode = 4;
    defaults.ship_kind = 6;
    for (int32_t t = 0; t < DRONE_TYPES; t++) {
        auto it = rows.find(t);
        const drone_type_entry& want = it == rows.end() ? defaults : it->second;
        const drone_type_entry& got = drone_type_table[t];
        EXPECT_EQ(got.flags, want.flags) << t;
        EXPECT_EQ(got.drone_class, want.drone_class) << t;
        EXPECT_EQ(got.movement_mode, want.movement_mode) << t;
        EXPECT_EQ(got.ship_kind, want.ship_kind) << t;
        for (int s = 0; s < 5; s++) {
            EXPECT_EQ(got.weapons[s], want.weapons[s]) << t << " slot " << s;
            EXPECT_EQ(got.rounds[s], want.rounds[s]) << t << " slot " << s;
        }
        EXPECT_EQ(got.primary, want.primary) << t;
    }
}

TEST_F(Types, TheTableKeepsItsInvariants) {
    for (int32_t t = 0; t < DRONE_TYPES; t++) {
        const drone_type_entry& e = drone_type_table[t];
        // Comparing two booleans tests both directions: a ship must have a kind from 0 to 5, and
        // anything else must stay above 5.
        EXPECT_EQ(e.ship_kind <= 5, e.drone_class == CLASS_SHIP) << t;
        EXPECT_EQ(e.movement_mode <= 3,
                  e.drone_class == CLASS_HELICOPTER || e.drone_class == CLASS_FIXED_WING)
            << t;
        bool loaded = false;
        for (int s = 0; s < 5; s++) {
            // Weapon 0 marks an empty slot. A slot with a weapon but 0 rounds, as in type 231,
            // still counts as loaded.
            if (!e.weapons[s]) continue;
            loaded = true;
            EXPECT_LT(e.weapons[s], WEAPON_TYPES) << t;
        }
        // Unarmed types are exempt, because their primary slot is 0 by default and holds no
        // weapon.
        if (loaded) {
            EXPECT_NE(drone_type_primary_weapon(t), 0) << t << ": its primary slot";
        }
    }
}

// Type 93 has the alternate markings flag, so the result turns on side and zone alone: side 2 gets
// 1 except in zone 2, and sides 0 and 1 get 0. Type 244 lacks the flag and gets 0 even for side 2
// in zone 1, where type 93 gets 1.
TEST_F(Types, AlternateMarkingsOnTheEnemySideOutsideKorea) {
    const struct {
        int32_t zone, side, want;
    } rows[] = {{1, 2, 1}, {2, 2, 0}, {3, 2, 1}, {4, 2, 1}, {1, 1, 0}, {3, 1, 0}, {1, 0, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(drone_type_side_flag_in(93, r.side, r.zone), r.want) << r.zone << " " << r.side;
    EXPECT_EQ(drone_type_side_flag_in(244, 2, 1), 0) << "an M1A1 has no other markings";
}

TEST_F(Types, EveryTemplateHoldsWhatItsLeaderAndMembersNeed) {
    EXPECT_EQ(formation_table[0].count, 0);
    EXPECT_STREQ(formation_names[0], "NULL!!!");
    EXPECT_STREQ(formation_names[1], "Diamond of T80's\t\t\t\t{Enemy}[Korea|Syria]");
    // Starts at 1 because template 0 is the empty one, with a count of 0 that the lower bound
    // would reject.
    for (int32_t n = 1; n < FORMATIONS; n++) {
        const formation& f = formation_table[n];
        EXPECT_GE(f.count, 1) << n;
        EXPECT_LE(f.count, 16) << n;
        bool humans = false;
        for (int32_t k = 0; k < f.count; k++) {
            const formation_entry& e = f.entries[k];
            EXPECT_EQ(e.dz, 0) << n;
            EXPECT_NE(drone_type_class(e.type), CLASS_UNDEFINED) << n << " entry " << k;
            humans = humans || drone_type_class(e.type) == CLASS_HUMAN;
            // Comparing only with earlier entries meets each pair once and never an entry with
            // itself.
            for (int32_t j = 0; j < k; j++)
                EXPECT_FALSE(e.dx == f.entries[j].dx && e.dy == f.entries[j].dy)
                    << n << ": entries " << j << " and " << k << " share a place";
        }
        // Three soldiers make a casualty group: only the stretcher templates have three.
        bool casualty = f.count == 3 && f.entries[2].type == 1013;
        // The rule runs one way: a template of three with a human in it must have type 1013 as its
        // last entry.
        if (humans && f.count == 3) {
            EXPECT_TRUE(casualty) << n;
        }
    }
    const formation& diamond = formation_table[1];
    ASSERT_EQ(diamond.count, 4);
    // Offsets are in world units, 256 to the foot, so the first and last entries lie at 25600 and
    // -25600.
    EXPECT_EQ(diamond.entries[0].dy, 100 * FT);
    EXPECT_EQ(diamond.entries[3].dy, -100 * FT);
    EXPECT_EQ(formation_table[58].count, 9);
    EXPECT_EQ(formation_table[58].entries[8].dy, -512 * FT);
    EXPECT_EQ(formation_table[141].entries[2].type, 1013);
}

}  // namespace

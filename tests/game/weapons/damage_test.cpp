// Damage and destruction over a small world: ground objects on one tile, drones filed in the
// mobile lists, every call to the neighbours written to a log.
#include "game/weapons/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/menus/topten.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/core/random.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/gndmarks.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/world3d_setup.h"
#include "placed_drone.h"
#include "round_fixture.h"

namespace {

// World coordinates count 256 units to the foot, so a tile of 1 << 22 units is 16384 ft wide. Feet
// within a tile therefore fit the 16-bit words that ground() writes, and the corner of tile (5, 5)
// at 20971520 still leaves ample room in an int32_t for offsets.
constexpr int32_t FT = 256, TILE = 1 << 22;
constexpr int32_t GROUND_X = 5 * TILE, GROUND_Y = 5 * TILE;
// A test weapon: blast radius 1000 ft, damage 64, armoured power 5, soft power 3.
constexpr int32_t BOMB = 30, R = 1000 * FT;
// Generic objects: two buildings, a drone body.
constexpr int32_t HOUSE = 100, SHED = 101, TRUCK = 102, HELICOPTER = 222, USER_PLANE = 606,
                  SOLDIER = 640, CARRIER = 852, CONVOY = 1013, JET = 473;

// Shared by the recorders and the tests. Lines are compared as exact text, so a change of wording
// in a recorder has to be made in the expected logs as well. Tests with several cases clear it
// before each one.
std::vector<std::string> calls;
void note(const std::string& s) {
    calls.push_back(s);
}
std::string num(int64_t v) {
    return std::to_string(v);
}

// Positional initializers: the order of the lambdas must follow the order of the fields in
// damage_neighbour_calls. The first two also run drone_destroyed, because the tests look at the
// drone's state afterwards, while the rest only write a line, so a kill goes no further than the
// log.
const damage_neighbour_calls recorders = {
    [](drone* d) {
        note("destroyed " + num(d->inst.object));
        drone_destroyed(d);
    },
    [](drone* d, int32_t code) {
        note("human " + num(d->inst.object) + " code " + num(code));
        drone_destroyed(d);
    },
    [](drone* d) { note("remote kill " + num(d->inst.object)); },
    [](gndobj_entry*, gndobj_entry* k, drone* kd) {
        // An object wins over a drone when both pointers are set, and neither gives "none". Only
        // the pointers are tested here, so the line doesn't tell which object it was.
        note(std::string("static kill by ") + (k ? "object" : kd ? "drone" : "none"));
    },
    [](gndobj_entry*, int32_t v) { note("static kill value " + num(v)); },
    [](object_instance* i, gndobj_entry* k, drone* kd) {
        note("mobile kill " + num(i->object) + " by " +
             (k    ? "object"
              : kd ? num(kd->inst.object)
                   : "none"));
    },
    [](object_instance* i, int32_t v) {
        note("mobile kill " + num(i->object) + " value " + num(v));
    },
    [](drone* k, int32_t t) { note("killed by drone " + num(k->inst.object) + " type " + num(t)); },
    [](gndobj_entry* k, int32_t t) {
        note("killed by object " + num(k->object) + " type " + num(t));
    },
    [](int32_t task, int32_t n, int32_t code) {
        note("pass kill " + num(task) + " " + num(n) + " code " + num(code));
    },
    [](int32_t, int32_t, int32_t code) { note("pass gob code " + num(code)); },
    [](int32_t n) { note("send kill " + num(n)); },
    [](int32_t reason) { note("end flight " + num(reason)); },
    [](const char* text, int32_t priority, int32_t ticks) {
        note(std::string("message ") + text + " " + num(priority) + " " + num(ticks));
    },
    [](int32_t volume, int32_t pan) { note("hit sound " + num(volume) + " " + num(pan)); },
    [](int32_t sample) { note("radio " + num(sample)); },
    [] { return false; },
};

// Filed in the mobile lists, with its side.
struct test_drone : placed_drone {
    test_drone(int32_t object, int32_t x, int32_t y, int32_t z, int32_t side)
        : placed_drone(object, 0, x, y, z) {
        // The side sits in the flags from bit 1 up: side 1 is stored as 2 and side 3 as 6. Ground
        // entries use the same place, hence the 1 << 1 and 2 << 1 in the tests.
        d.inst.flags = static_cast<uint8_t>(side << 1);
        mobobj_link(&d.inst);
    }
    // The lists hold the address of the instance, so it has to leave them before the drone's
    // storage goes. In the test where the kill callback unlinks the trucks itself, this is a
    // second unlink of the same instance.
    ~test_drone() { mobobj_unlink(&d.inst); }
};

// The usual path of a test: set_object gives the object types their strength and armour, ground()
// or a test_drone puts them in the world, round_of() makes a round with a launcher, and a damage
// function is called with it. The result is read back from the entry's flags, from the drone's
// fields and from the log. Much of the state is global, so SetUp brings it to known values and
// tests clear user_drone before their local drone goes out of scope.
struct Damage : round_fixture {
    std::vector<uint8_t> file;
    void SetUp() override {
        obj3d_fixture::SetUp();
        install_rounds({1, 7, 11, 62, 257, 384, 385, 1110, HOUSE, SHED, TRUCK, HELICOPTER,
                        USER_PLANE, SOLDIER, CARRIER, CONVOY, JET, 990, 231});
        world3d_setup.dynamic_gndobjs = nullptr;
        craters_reset();
        explosions_reset();
        // The argument seeds the generator that draws the failures, which is separate from the one
        // game_random_set_seed sets. Tests that depend on particular failures seed it again
        // themselves.
        damage_flight_reset(1);
        // This copies the table, so a test may replace a single entry of damage_calls without
        // touching the recorders. The next SetUp puts the whole set back.
        damage_calls = recorders;
        calls.clear();
        // The camera stands 5000 ft south of the tile's corner and 10 ft up, looking level. Sound
        // volume, sound pan and the choice of explosion depend on it, so moving it changes
        // expected values.
        views_camera_viewpoint = level_at(GROUND_X, GROUND_Y - 5000 * FT, 10 * FT);
        flight_model.heading = 0;
        view_mode = 0;
        forces_set_type(0);
        player_invulnerable = 0;
        quickstart_score = 0;
        game_random_set_seed(1);
        for (uint8_t& f : failure_flags) f = 0;
        weapon_info& w = weapon_table[BOMB];
        w.blast_radius = R;
        w.damage = 64;
        // Armoured targets are measured against armour_pierce and soft ones against penetration.
        // The two differ here, 5 and 3, so that using the wrong one shows up in the amounts.
        w.armour_pierce = 5;
        w.penetration = 3;
        w.kind = 0;
        for (int32_t n : {HOUSE, SHED, TRUCK}) set_object(n, 250, 0, 0);
    }
    void TearDown() override {
        damage_calls_use_default();
        game_mode = 0;
        ground({});  // no ground objects left for the next test
        round_fixture::TearDown();
    }
    static object_3d* def(int32_t n) { return objects3d_table[n]; }
    // Writes to the definition, which all objects of that number share: a call changes those
    // already standing as well as those placed later. Leaving out damage_word sets it to 0, which
    // also drops a scoring flag set before.
    static void set_object(int32_t n, int32_t strength, int32_t armour, int32_t armoured,
                           int32_t damage_word = 0) {
        def(n)->game[OBJ_GAME_STRENGTH] = strength;
        def(n)->game[OBJ_GAME_ARMOUR] = armour;
        def(n)->game[OBJ_GAME_ARMOURED] = armoured;
        def(n)->game[OBJ_GAME_DAMAGE] = damage_word;
    }
    // Ground objects of tile (5, 5): object, x and y in feet within the tile, flags.
    struct placed {
        int32_t object, x_ft, y_ft, flags;
    };
    // Builds a whole ground object file in memory and installs it. It begins with 64 x 64 offsets
    // of four bytes, 16384 bytes in all, and the single tile's list follows: a 16-bit count, then
    // six 16-bit words for each object. Calling it again replaces the previous world, so
    // references from entry() should be taken afterwards.
    void ground(const std::vector<placed>& objects) {
        file.assign(4096 * 4, 0);
        auto put16 = [this](int v) {
            file.push_back(static_cast<uint8_t>(v));
            file.push_back(static_cast<uint8_t>(v >> 8));
        };
        // Taken while the file holds nothing but the offset table, so it is the place where the
        // list will start, 16384. Tile 5 * 64 + 5 = 325 keeps it in bytes 1300 to 1303, lowest
        // byte first.
        uint32_t off = static_cast<uint32_t>(file.size());
        int tile = 5 * 64 + 5;
        for (int i = 0; i < 4; i++) file[4 * tile + i] = static_cast<uint8_t>(off >> (8 * i));
        put16(static_cast<int>(objects.size()));
        for (const placed& p : objects) {
            put16(p.object);
            put16(p.x_ft);
            put16(p.y_ft);
            put16(0);
            put16(0);
            put16(p.flags);
        }
        // An install that ends in a fatal error gives its text here, and anything but an empty
        // text fails. ASSERT_EQ returns from this helper only, so the calling test would still run
        // on.
        ASSERT_EQ(fatal_text_of([&] {
                      gndobjs_install(file.data(), static_cast<int32_t>(file.size()),
                                      "GNDOBJS.BIN");
                  }),
                  "");
    }
    static gndobj_entry& entry(int i) { return gndobjs_grid[5 * 64 + 5].entries[i]; }
    // The damage a ground object has taken is kept inside its flags, from bit 3 up, above the
    // side. That is why 190 << 3 places an object that already has 190, and why writing the flags
    // afresh also repairs it.
    static int32_t accumulated(int i) { return (entry(i).flags & GNDOBJ_DAMAGE_MASK) >> 3; }
    // The vector owns the coordinates. Keep it in a named variable while its data() is in use, as
    // the tests do, since the pointer dies with a temporary.
    static std::vector<int32_t> at_feet(int32_t x_ft, int32_t y_ft, int32_t z_ft = 0) {
        return {GROUND_X + x_ft * FT, GROUND_Y + y_ft * FT, z_ft * FT};
    }
    // Fields not named here are zero. The launcher may be null, for a round nobody is credited
    // with; random matters in the modes where the amount comes from the round's own draw.
    static weapon_round round_of(int32_t type, target_handle* launcher, int32_t random = 0) {
        weapon_round r{};
        r.type = type;
        r.launcher = launcher;
        r.random = random;
        return r;
    }
    static int live_explosions(int32_t type) {
        int n = 0;
        for (const explosion& e : explosions) n += e.type == type;
        return n;
    }
    // Works for both rings, craters and other marks, as each has GROUND_MARK_COUNT slots. It
    // counts slots in use by that object and pays no regard to their order.
    static int live_marks(const ground_mark* ring, int32_t object) {
        int n = 0;
        for (int i = 0; i < GROUND_MARK_COUNT; i++) n += ring[i].object == object;
        return n;
    }
};

TEST_F(Damage, AmountHalvesBeyondHalfAndWholeRadiusAndEndsBeyondTwice) {
    // Each limit is tested on itself and one unit past it, so R / 2, R and 2 * R are the last
    // distances of their bands.
    const int32_t distances[] = {0, R / 2, R / 2 + 1, R, R + 1, 2 * R, 2 * R + 1};
    const struct {
        int32_t armoured, armour;
        // The rows follow one rule: passing R / 2 and passing R each halve the damage and take one
        // level off power minus armour, and each level below 0 halves it once more. With power 5
        // and armour 5 just past R, 64 becomes 16, the level is -2, and two more halvings leave 4.
        int32_t expected[7];
    } cases[] = {
        // power minus armour 1: full, full, half at one level less (no shift), ...
        {1, 4, {64, 64, 32, 32, 8, 8, 0}},
        {0, 2, {64, 64, 32, 32, 8, 8, 0}},
        // 0: each missing level halves once more
        {1, 5, {64, 64, 16, 16, 4, 4, 0}},
        {0, 3, {64, 64, 16, 16, 4, 4, 0}},
        // -2: a quarter even at point blank
        {1, 7, {16, 16, 4, 4, 1, 1, 0}},
        {0, 5, {16, 16, 4, 4, 1, 1, 0}},
    };
    weapon_round r = round_of(BOMB, nullptr);
    for (const auto& c : cases) {
        set_object(HOUSE, 250, c.armour, c.armoured);
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(damage_amount(HOUSE, &r, distances[i]), c.expected[i])
                << "armoured " << c.armoured << " armour " << c.armour << " at " << distances[i];
    }
}

TEST_F(Damage, AmountOfRandomKindsModesAndEnemyLaunchers) {
    set_object(HOUSE, 250, 2, 0);  // soft, power 1 left: the base damage at point blank
    test_drone enemy(TRUCK, GROUND_X, GROUND_Y, 0, 2), friendly(TRUCK, GROUND_X, GROUND_Y, 0, 1);
    // Kind 2: the draw mod 2d + 1, minus d, never below 0; the generator returns its state.
    weapon_table[BOMB].kind = 2;
    weapon_round r = round_of(BOMB, nullptr);
    // With d = 64 the draw is taken mod 129. Seed 100 gives 100 - 64 = 36, seed 10 would give -54
    // and ends at 0, 128 gives the highest value, 64, and 129 wraps to 0 and so also ends at 0.
    for (auto [seed, expected] : {std::pair{100, 36}, {10, 0}, {128, 64}, {129, 0}}) {
        game_random_set_seed(seed);
        EXPECT_EQ(damage_amount(HOUSE, &r, 0), expected) << seed;
    }
    // Back to the plain kind, so that the odd amounts below come from the game mode and not from
    // the random kind.
    weapon_table[BOMB].kind = 0;
    // Modes 1, 4 and 5 replace it by the round's own draw.
    const struct {
        int32_t mode, type, random, expected;
    } modes[] = {
        {1, 1, 8, 1}, {1, 1, 9, 0}, {5, 19, 4, 1}, {4, BOMB, 30, 18}, {5, BOMB, 23, 35},
    };
    for (const auto& m : modes) {
        game_mode = m.mode;
        weapon_round mr = round_of(m.type, enemy.handle(), m.random);
        EXPECT_EQ(damage_amount(HOUSE, &mr, 0), m.expected) << m.mode << " " << m.type;
    }
    game_mode = 0;
    // Enemy rounds by the forces table; others unchanged.
    for (int32_t forces : {-2, 0, 9}) {
        forces_set_type(forces);
        weapon_round er = round_of(BOMB, enemy.handle()), fr = round_of(BOMB, friendly.handle());
        // The expected value asks forces_damage_percent() itself, so this checks that the
        // percentage is applied, multiplied before the division and cut to a whole number. It does
        // not check the numbers in the forces table.
        EXPECT_EQ(damage_amount(HOUSE, &er, 0), 64 * forces_damage_percent() / 100) << forces;
        EXPECT_EQ(damage_amount(HOUSE, &fr, 0), 64);
    }
}

TEST_F(Damage, ComputerDronesSpareTheirOwnSidePlayersAndObjectsDoNot) {
    set_object(TRUCK, 250, 2, 0);
    set_object(HOUSE, 250, 2, 0);
    ground({{HOUSE, 100, 100, 1 << 1}});
    auto house_at = at_feet(100, 100);
    const int32_t* at = house_at.data();
    test_drone computer(TRUCK, GROUND_X, GROUND_Y, 0, 1), player(TRUCK, GROUND_X, GROUND_Y, 0, 1),
        other_side(TRUCK, GROUND_X, GROUND_Y, 0, 3);
    // What sets this drone apart from the computer one is controlling_player alone; side, type and
    // place are the same. Other tests give 0 for a player, so 0 counts as a player's number too.
    player.d.controlling_player = 1;
    // The site is the very object that is hit in the first loop, so that row is a ground object's
    // round falling on itself. In the second loop it is a neighbour on the target's side. It
    // spares its side both times. The handle is made by hand and has to be released by hand.
    target_handle* site = target_new_static(&entry(0), at);
    const struct {
        const char* who;
        target_handle* launcher;
        int32_t damage;
    } cases[] = {
        {"computer, same side", computer.handle(), 0},
        {"player, same side", player.handle(), 64},
        {"computer, other side", other_side.handle(), 64},
        {"ground site, same side", site, 0},
    };
    for (const auto& c : cases) {
        // Writes the side back and wipes the damage of the case before, so each case meets a whole
        // object.
        entry(0).flags = 1 << 1;
        weapon_round r = round_of(BOMB, c.launcher);
        EXPECT_EQ(damage_static_object(&entry(0), at, &r, at), c.damage) << c.who;
    }
    // The same rule for a mobile target.
    test_drone target(TRUCK, GROUND_X + 10 * FT, GROUND_Y, 0, 1);
    for (const auto& c : cases) {
        target.d.damage = 0;
        weapon_round r = round_of(BOMB, c.launcher);
        EXPECT_EQ(damage_mobile_object(&target.d.inst, &r, &target.d.vp.x), c.damage) << c.who;
    }
    target_release(site);
}

TEST_F(Damage, ChainExplosionRaisesTheRestOfItsPassOnly) {
    // A strong tank 300 ft ahead, nearly gone, and a shed 900 ft past it: a burst destroys the
    // tank, whose explosion (half its strength, over its own radius) reaches the shed harder.
    set_object(HOUSE, 200, 2, 0, 2000 << 8);
    set_object(SHED, 250, 2, 0);
    // The house starts at 190 of 200, so the bomb's 64 at point blank is enough. The shed stands
    // 900 ft from the impact: past half of the bomb's radius, but inside half of the 2000 ft one.
    ground({{HOUSE, 300, 100, 190 << 3}, {SHED, 1200, 100, 0}});
    test_drone player(USER_PLANE, GROUND_X, GROUND_Y, 20000 * FT, 0);
    player.d.controlling_player = 0;
    auto impact = at_feet(300, 100);
    weapon_round r = round_of(BOMB, player.handle());
    damage_apply_blast(impact.data(), &r);
    EXPECT_TRUE(entry(0).flags & GNDOBJ_DESTROYED);
    // 900 ft from the burst: within half the raised radius, so the raised damage whole.
    EXPECT_EQ(accumulated(1), 100);
    // The raised value is still there after the call returns, so it is the start of the next blast
    // that has to drop it. The second burst below shows that it does: 64 halved to 32, not 100.
    EXPECT_EQ(damage_override, 100);
    // The next burst starts from the weapon's own values: 900 ft is past R / 2, a half.
    damage_apply_blast(impact.data(), &r);
    EXPECT_EQ(accumulated(1), 100 + 32);
}

TEST_F(Damage, StrengthTwoFiftyFiveIsNeverDestroyed) {
    // A strength of 255 marks an object as indestructible. Damage stops at 254, one short of it,
    // although ten bombs of 64 would add up to 640.
    set_object(HOUSE, 255, 0, 0);
    set_object(TRUCK, 255, 0, 0);
    ground({{HOUSE, 100, 100, 0}, {HOUSE, 400, 100, 0}});
    test_drone player(USER_PLANE, GROUND_X, GROUND_Y, 20000 * FT, 0);
    player.d.controlling_player = 0;
    test_drone truck(TRUCK, GROUND_X + 100 * FT, GROUND_Y + 120 * FT, 0, 2);
    auto at = at_feet(100, 100);
    for (int i = 0; i < 10; i++) {
        weapon_round r = round_of(BOMB, player.handle());
        damage_hit_static(&entry(0), at.data(), &r, at.data());
        r = round_of(BOMB, player.handle());
        // The truck stands 20 ft from the house, so it takes direct hits and the area effect of
        // the hits on the house. Neither may push it past 254, where a byte would soon wrap round
        // to a small number.
        damage_hit_mobile(&truck.d.inst, &r, &truck.d.vp.x);
    }
    EXPECT_FALSE(entry(0).flags & GNDOBJ_DESTROYED);
    EXPECT_EQ(accumulated(0), 254) << "dented as far as it goes";
    EXPECT_EQ(accumulated(1), 0) << "the area pass leaves it out";
    EXPECT_FALSE(truck.d.inst.flags & INST_HIDDEN);
    EXPECT_EQ(truck.d.damage, 254);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Damage, InvulnerablePlayerIsNeverKilled) {
    set_object(USER_PLANE, 30, 0, 0);
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    plane.d.number = 7;
    user_drone = &plane.d;
    test_drone gunner(HELICOPTER, GROUND_X, GROUND_Y + 2000 * FT, 500 * FT, 2);
    // The invulnerable case has to come first, as the second one kills the plane. With 20 of 30
    // already taken, the same hit is fatal as soon as the protection is off.
    for (int32_t invulnerable : {1, 0}) {
        player_invulnerable = invulnerable;
        calls.clear();
        plane.d.damage = plane.d.previous_damage = 20;
        weapon_round r = round_of(BOMB, gunner.handle());
        damage_mobile_object(&plane.d.inst, &r, &plane.d.vp.x);
        if (invulnerable) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(plane.d.damage, 20);
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"end flight 4", "send kill 7",
                                                       "killed by drone 222 type 30"}));
            // A fatal hit on the user's plane leaves both damage values at 0 rather than at the
            // sum, so damage can't be used afterwards to tell that it was shot down.
            EXPECT_EQ(plane.d.damage, 0);
            EXPECT_EQ(plane.d.previous_damage, 0);
            EXPECT_EQ(damage_killer_object, HELICOPTER);
        }
    }
    user_drone = nullptr;
}

// What the debriefing reads of the end: the killer's type goes with the shot-down reason, and
// a flight that was already ending keeps its own reason and companion value.
TEST_F(Damage, AShotDownPlayerLeavesItsKillerWithTheEndOfTheFlight) {
    set_object(USER_PLANE, 30, 0, 0);
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    user_drone = &plane.d;
    test_drone gunner(HELICOPTER, GROUND_X, GROUND_Y + 2000 * FT, 500 * FT, 2);
    // The real function replaces the recorder here, because the test reads end_reason and
    // end_detail, which a line in the log would not set.
    damage_calls.end_flight = gameloop_end_flight;
    struct {
        int32_t reason_before, detail_before, reason, detail;
    } cases[] = {
        {0, 0, END_SHOT_DOWN, HELICOPTER},
        {END_CRASH_LANDING, 0, END_CRASH_LANDING, 0},
        {END_COLLISION, SHED, END_COLLISION, SHED},
    };
    for (const auto& c : cases) {
        gameloop_clear_end_reason();
        if (c.reason_before) {
            // Ends the flight the way a crash or a collision would before the fatal hit arrives.
            // The killer's type may be stored only if the shot-down reason was the one accepted;
            // otherwise HELICOPTER would stand beside a collision with SHED.
            gameloop_end_flight(c.reason_before);
            end_detail = c.detail_before;
        }
        plane.d.damage = plane.d.previous_damage = 20;
        weapon_round r = round_of(BOMB, gunner.handle());
        damage_mobile_object(&plane.d.inst, &r, &plane.d.vp.x);
        EXPECT_EQ(end_reason, c.reason) << c.reason_before;
        EXPECT_EQ(end_detail, c.detail) << c.reason_before;
    }
    gameloop_clear_end_reason();
    user_drone = nullptr;
}

TEST_F(Damage, InLockStepPlayTheUsersJetIsHitAsTheOthersSeeItAndLeavesTheWorldWhenKilled) {
    // The other machines see this jet as object 231: the same hit must kill it, or not, on all.
    set_object(USER_PLANE, 30, 0, 0);
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    plane.d.number = 7;
    user_drone = &plane.d;
    test_drone gunner(HELICOPTER, GROUND_X, GROUND_Y + 2000 * FT, 500 * FT, 2);
    net_own_index = 0;
    net_player_table[0].vehicle_type = USER_PLANE;
    const struct {
        const char* what;
        int32_t connection, mode, strength_231;
        std::vector<std::string> calls;
    } rows[] = {
        {"alone: reckoned as itself", 0, 0, 254, {"end flight 4", "send kill 7", "killed by drone 222 type 30"}},
        {"lock-step: as 231, which holds", 3, 2, 254, {}},
        {"lock-step: as 231, which falls", 3, 2, 21,
         {"end flight 4", "send kill 7", "destroyed 606", "killed by drone 222 type 30"}},
    };
    for (const auto& r : rows) {
        connection_type = r.connection;
        game_mode = r.mode;
        set_object(231, r.strength_231, 0, 0);
        calls.clear();
        plane.d.damage = plane.d.previous_damage = 20;
        weapon_round round = round_of(BOMB, gunner.handle());
        damage_mobile_object(&plane.d.inst, &round, &plane.d.vp.x);
        // Hit sounds and failure messages also come from hits that are survived, and which
        // failures appear depends on the draw. They are left out so that the comparison covers the
        // kill and its order.
        std::vector<std::string> kills;
        for (const std::string& c : calls)
            if (c.rfind("hit sound", 0) != 0 && c.rfind("message ", 0) != 0) kills.push_back(c);
        EXPECT_EQ(kills, r.calls) << r.what;
        EXPECT_EQ(plane.d.dead, r.strength_231 == 21 ? 1 : 0) << r.what;
    }
    connection_type = game_mode = 0;
    net_own_index = -1;
    user_drone = nullptr;
}

TEST_F(Damage, HitsOnThePlayerSoundAndTryTheFailures) {
    set_object(USER_PLANE, 200, 4, 0);  // soft power 3 less 4: a half
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    user_drone = &plane.d;
    test_drone gunner(TRUCK, GROUND_X, GROUND_Y + 2000 * FT, 0, 3);
    const struct {
        int32_t damage;  // of the weapon
        bool sound;
    } cases[] = {{19, false}, {20, true}, {64, true}};
    // The amounts are cut to whole numbers, so 19 gives 9 and 20 gives 10. The sound is heard for
    // 10 and not for 9, which puts the limit between these two.
    for (const auto& c : cases) {
        calls.clear();
        plane.d.damage = plane.d.previous_damage = 0;
        weapon_table[BOMB].damage = static_cast<uint8_t>(c.damage);
        weapon_round r = round_of(BOMB, gunner.handle());
        int32_t d = damage_mobile_object(&plane.d.inst, &r, &plane.d.vp.x);
        EXPECT_EQ(d, c.damage / 2);
        EXPECT_EQ(plane.d.damage, c.damage / 2);
        // previous_damage catching up with damage is the sign that a failure was tried, whether or
        // not anything broke.
        EXPECT_EQ(plane.d.previous_damage, c.damage / 2) << "a heavy hit always tries";
        // 63 is full volume and 32768, or 0x8000, the middle: a hit on the user's own plane is not
        // placed by distance or bearing.
        bool sound = std::find(calls.begin(), calls.end(), "hit sound 63 32768") != calls.end();
        EXPECT_EQ(sound, c.sound) << c.damage;
    }
    user_drone = nullptr;
}

TEST_F(Damage, KillCodesByKillerAndThoseFromThePartnerChecked) {
    set_object(SOLDIER, 10, 0, 0);
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    user_drone = &plane.d;
    test_drone side1(TRUCK, GROUND_X, GROUND_Y, 0, 1), side2(TRUCK, GROUND_X, GROUND_Y, 0, 2);
    ground({{HOUSE, 300, 100, 2 << 1}});
    auto site_at = at_feet(300, 100);
    target_handle* site = target_new_static(&entry(0), site_at.data());
    const struct {
        const char* who;
        target_handle* launcher;
        // The user's plane gives code 3 although its side is 1, so the user is tested before the
        // side. Others give their side as the code, for ground sites too. The remote kill is
        // reported for the user's own kills and not for the rest.
        std::vector<std::string> log;
    } cases[] = {
        {"player",
         plane.handle(),
         {"mobile kill 640 by 606", "remote kill 640", "human 640 code 3"}},
        {"side 1", side1.handle(), {"mobile kill 640 by 102", "human 640 code 1"}},
        {"side 2", side2.handle(), {"mobile kill 640 by 102", "human 640 code 2"}},
        {"ground site", site, {"mobile kill 640 by object", "human 640 code 2"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        // A new soldier for each case, because a dead drone is passed over and would leave the log
        // without its last line.
        test_drone soldier(SOLDIER, GROUND_X + 50 * FT, GROUND_Y, 0, 3);
        weapon_round r = round_of(BOMB, c.launcher);
        damage_kill_mobile(&soldier.d.inst, &r);
        EXPECT_EQ(calls, c.log) << c.who;
    }
    // Without a round, and from the partner with a code out of range: code 0.
    for (int32_t code : {-1, 0, 4, 200}) {
        calls.clear();
        test_drone soldier(SOLDIER, GROUND_X, GROUND_Y, 0, 3);
        if (code == 0)
            damage_kill_mobile(&soldier.d.inst, nullptr);
        else
            damage_destroy_mobile(&soldier.d.inst, code);
        EXPECT_EQ(calls.back(), "human 640 code 0") << code;
        EXPECT_TRUE(soldier.d.dead);
        // A valid code this time: had the second death been handled, the log would now end in code
        // 2.
        damage_destroy_mobile(&soldier.d.inst, 2);
        EXPECT_EQ(calls.back(), "human 640 code 0") << "a dead drone dies once";
    }
    // A launcher that is neither a ground nor a mobile object.
    int32_t p[3] = {1, 2, 3};
    target_handle* point = target_new_point(p);
    test_drone soldier(SOLDIER, GROUND_X, GROUND_Y, 0, 3);
    weapon_round strange = round_of(BOMB, point);
    EXPECT_FATAL(damage_kill_mobile(&soldier.d.inst, &strange), "Killed by something strange!");
    target_release(point);
    target_release(site);
    user_drone = nullptr;
}

TEST_F(Damage, KillsPassedToTheOtherMachine) {
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    user_drone = &plane.d;
    test_drone partner(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 2), side1(TRUCK, 0, 0, 0, 1),
        side2(TRUCK, 0, 0, 0, 2);
    two_player_number = 1;
    net_player_table[1].player_drone = &partner.d;
    const struct {
        int32_t mode;
        target_handle* launcher;
        int32_t task;
        const char* passed;
    } cases[] = {
        {2, partner.handle(), 1, "pass kill 1 5 code 3"},
        {2, plane.handle(), 1, "pass kill 1 5 code 1"},
        {3, plane.handle(), 1, "pass kill 1 5 code 3"},
        {6, side1.handle(), 1, "pass kill 0 5 code 2"},
        {6, side2.handle(), 4, "pass kill 4 5 code 1"},
        {0, plane.handle(), 1, nullptr},
    };
    for (const auto& c : cases) {
        calls.clear();
        game_mode = c.mode;
        test_drone truck(TRUCK, GROUND_X, GROUND_Y, 0, 3);
        truck.d.task_number = c.task;
        truck.d.number = 5;
        weapon_round r = round_of(BOMB, c.launcher);
        damage_kill_mobile(&truck.d.inst, &r);
        bool passed = false;
        for (const std::string& s : calls) passed |= c.passed && s == c.passed;
        EXPECT_EQ(passed, c.passed != nullptr) << c.mode << " " << (c.passed ? c.passed : "");
    }
    net_player_table[1].player_drone = nullptr;
    user_drone = nullptr;
}

TEST_F(Damage, DestructionEffectsByObject) {
    const struct {
        int32_t object, mode;
        std::vector<std::string> log;
        bool explosion;
    } cases[] = {
        {TRUCK, 0, {"destroyed 102"}, true},
        {TRUCK, 4, {}, true},  // the link destroys remote players' aircraft
        {JET, 4, {"destroyed 473"}, true},
        {SOLDIER, 0, {"human 640 code 2"}, false},
        {CARRIER, 0, {"destroyed 852", "mobile kill 102 value 2", "destroyed 102"}, true},
        {CONVOY,
         0,
         {"mobile kill 102 value 2", "destroyed 102", "mobile kill 640 value 2",
          "human 640 code 2"},
         true},
    };
    for (const auto& c : cases) {
        calls.clear();
        explosions_reset();
        game_mode = c.mode;
        test_drone victim(c.object, GROUND_X, GROUND_Y, 0, 1);
        test_drone rider(TRUCK, GROUND_X + 400 * FT, GROUND_Y, 0, 1),
            walker(SOLDIER, GROUND_X, GROUND_Y + 400 * FT, 0, 1);
        victim.d.linked[0] = &rider.d;
        victim.d.linked[1] = &walker.d;
        victim.d.speed = 1000;
        damage_destroy_mobile(&victim.d.inst, 2);
        // The first entry is the victim's own "mobile kill" line, the same in all cases. Skipping
        // it needs at least one entry in the log, so that record must come before anything else
        // happens.
        std::vector<std::string> log(calls.begin() + 1, calls.end());  // after its own record
        for (auto it = log.begin(); it != log.end();)
            it = it->rfind("hit sound", 0) == 0 ? log.erase(it) : it + 1;
        EXPECT_EQ(log, c.log) << c.object << " mode " << c.mode;
        EXPECT_EQ(live_explosions(EXPLOSION_GROUND) > 0, c.explosion) << c.object;
        EXPECT_TRUE(victim.d.inst.flags & INST_HIDDEN || c.mode == 4) << c.object;
        if (c.object == CONVOY) {
            EXPECT_TRUE(victim.d.dead);
            EXPECT_EQ(victim.d.speed, 0);
        }
    }
}

TEST_F(Damage, DestroyedGroundObjectIsRecordedExplodesAndLeavesAMark) {
    set_object(HOUSE, 60, 2, 0);
    ground({{HOUSE, 300, 100, 0}});
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 20000 * FT, 1);
    plane.d.controlling_player = 0;
    user_drone = &plane.d;
    auto at = at_feet(300, 100);
    for (int32_t mode : {0, 2}) {
        game_mode = mode;
        calls.clear();
        // The pass before left the entry with object 0 and the destroyed flag. Both have to be put
        // back, or the second mode would be hitting a ruin.
        entry(0).object = HOUSE;
        entry(0).flags = 0;
        weapon_round r = round_of(BOMB, plane.handle());
        EXPECT_EQ(damage_hit_static(&entry(0), at.data(), &r, at.data()), 64);
        EXPECT_TRUE(entry(0).flags & GNDOBJ_DESTROYED);
        EXPECT_EQ(entry(0).object, 0) << "the object has no damaged form: it is gone";
        EXPECT_EQ(calls[0], "static kill by drone");
        // In mode 2 the kill is passed on directly after it is recorded, ahead of any sound.
        // Reading calls[1] in mode 0 relies on the destruction writing something after its record
        // there as well.
        EXPECT_EQ(calls[1] == "pass gob code 1", mode == 2);
        size_t before = calls.size();
        damage_destroy_static(&entry(0), at.data(), &r);
        EXPECT_EQ(calls.size(), before) << "nothing more for a ruin";
    }
    EXPECT_GT(live_explosions(EXPLOSION_GROUND), 0);
    EXPECT_GT(live_marks(crater_ring, MARK_CRATER), 0);
    // One the other machine destroyed: its value recorded, not passed back.
    calls.clear();
    entry(0).object = HOUSE;
    entry(0).flags = 0;
    damage_destroy_static_quiet(&entry(0), at.data(), 9);
    EXPECT_EQ(calls[0], "static kill value 9");
    for (const std::string& c : calls) EXPECT_EQ(c.rfind("pass", 0), std::string::npos) << c;
    EXPECT_TRUE(entry(0).flags & GNDOBJ_DESTROYED);
    user_drone = nullptr;
}

TEST_F(Damage, BlastReachesEveryObjectEvenWhenKillsUnlinkThem) {
    set_object(TRUCK, 10, 0, 0);
    // The mobile lists keep the address of each instance, so the drones are allocated one by one;
    // held by value, they would move as the vector grows.
    std::vector<std::unique_ptr<test_drone>> trucks;
    for (int i = 0; i < 6; i++)
        trucks.push_back(
            std::make_unique<test_drone>(TRUCK, GROUND_X + i * 50 * FT, GROUND_Y, 0, 2));
    // The drone code takes a destroyed drone out of the lists at once.
    damage_calls.drone_destroyed = [](drone* d) {
        note("destroyed " + num(d->inst.object));
        drone_destroyed(d);
        mobobj_unlink(&d->inst);
    };
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 20000 * FT, 1);
    weapon_round r = round_of(BOMB, plane.handle());
    // The six trucks stand 50 ft apart from 0 to 250 ft, so this point is between 25 and 125 ft
    // from each. All are well inside half the radius and take far more than their strength of 10.
    auto at = at_feet(125, 0);
    damage_apply_blast(at.data(), &r);
    for (auto& t : trucks) EXPECT_TRUE(t->d.dead);
    // A dispenser bursts through its bomblets only.
    weapon_round cbu = round_of(11, plane.handle());
    EXPECT_EQ(damage_apply_blast(at.data(), &cbu), 0);
}

TEST_F(Damage, FriendlyFireWarningsCycle) {
    set_object(HOUSE, 60, 0, 0, OBJ_DAMAGE_SCORING);
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    user_drone = &plane.d;
    forces_set_type(3);
    weapon_round r = round_of(BOMB, plane.handle());
    // The first kill is let pass without a word, and after it four warnings go round, so the sixth
    // kill is told the same as the second.
    const char* said[] = {nullptr,         "HIT ALLIED TGT", "CEASE FIRE", "HOLD YOUR FIRE",
                          "FRIENDLY FIRE", "HIT ALLIED TGT", "CEASE FIRE"};
    const int32_t samples[] = {0, 204, 203, 205, 206, 204, 203};
    for (int i = 0; i < 7; i++) {
        calls.clear();
        damage_kill_reaction(&r, 1, HOUSE, nullptr);
        // Each kill adds 1000 * 9 / 15 + 1 = 601, including the first one that says nothing.
        EXPECT_EQ(quickstart_score, (i + 1) * (1000 * 9 / 15 + 1));
        if (!said[i]) {
            EXPECT_TRUE(calls.empty()) << i;
            continue;
        }
        EXPECT_EQ(calls, (std::vector<std::string>{std::string("message ") + said[i] + " 3 200",
                                                   "radio " + num(samples[i])}))
            << i;
    }
    // Objects that do not score raise nothing.
    calls.clear();
    damage_kill_reaction(&r, 1, SHED, nullptr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(quickstart_score, 7 * 601);
    user_drone = nullptr;
}

TEST_F(Damage, FailureTiersWithAFixedSeed) {
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    user_drone = &plane.d;
    global_time = 4321;
    // The generator from seed 1 gives 16838, 5758, 10113, ...
    const struct {
        uint32_t seed;
        double f;
        int32_t delta, damage;
        const char* message;  // "" the silent one, null nothing
        int byte;
        uint8_t bit;
    } cases[] = {
        {1, 0.0, 10, 0, nullptr, 0, 0},                  // level 10: too light
        {1, 0.0, 20, 0, "Laser Desgtr Fail", 1, 0x20},   // minor, 16838 % 8 = 6
        {1, -0.5, 40, 0, "Laser Desgtr Fail", 1, 0x20},  // 40 - 20: minor
        {1, 0.0, 40, 0, "Hud Flir Fail", 3, 0x02},       // medium, 16838 % 10 = 8
        {1, 0.5, 10, 0, "Hud Flir Fail", 3, 0x02},       // 10 + 32.5: medium
        {1, 0.0, 60, 0, "Pressure Loss", 1, 0x10},       // severe, 16838 % 6 = 2
        {1, 0.0, 20, 60, "Fuel Leak", 2, 0x40},          // 16838 % 10 > 7 forces severe: 5758 % 6
        {3, 0.0, 40, 0, "Hud Fail", 3, FAIL3_HUD},       // where the gun sight reads it
        {11, 0.0, 60, 0, "Surface Damage", 1, 0x40},     // where the flight model reads it
        {3, 0.0, 60, 0, "Electric Fail", 0, FAIL_ELECTRIC},
        {9, 0.0, 60, 0, "", 0, 0x20},
    };
    for (const auto& c : cases) {
        for (uint8_t& f : failure_flags) f = 0;
        electric_fail_time[0] = electric_fail_time[1] = 0;
        calls.clear();
        plane.d.damage = static_cast<uint8_t>(c.damage);
        damage_flight_reset(static_cast<int32_t>(c.seed));
        damage_random_failure(c.f, c.delta);
        SCOPED_TRACE(testing::Message() << c.seed << " " << c.f << " " << c.delta);
        int set = 0;
        for (uint8_t f : failure_flags) set += __builtin_popcount(f);
        if (!c.message) {
            EXPECT_EQ(set, 0);
            continue;
        }
        // Exactly one bit may be set over all the flag bytes; a second failure slipping in would
        // show here even if the expected one is present.
        EXPECT_EQ(set, 1);
        EXPECT_TRUE(failure_flags[c.byte] & c.bit);
        if (*c.message)
            EXPECT_EQ(calls,
                      (std::vector<std::string>{std::string("message ") + c.message + " 3 400"}));
        else
            EXPECT_TRUE(calls.empty());
        EXPECT_EQ(electric_fail_time[0], std::string(c.message) == "Electric Fail" ? 4321 : 0);
        // A failure already there says nothing again.
        calls.clear();
        // The same seed draws the same failure again. Its flag is already set, so the silence
        // comes from the flag and not from a different draw.
        damage_flight_reset(static_cast<int32_t>(c.seed));
        damage_random_failure(c.f, c.delta);
        EXPECT_TRUE(calls.empty());
    }
    user_drone = nullptr;
}

TEST_F(Damage, LightHitsSeldomBreakAnythingAndHeavyDamageForcesTheSevereTier) {
    test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 500 * FT, 1);
    user_drone = &plane.d;
    calls.clear();
    int attempted = 0, severe = 0;
    for (int32_t seed = 1; seed <= 2000; seed++) {
        damage_flight_reset(seed);
        plane.d.previous_damage = 30;
        plane.d.damage = 32;
        damage_player_hit();
        // A change from 30 to 32 is light and mostly passes without a try. Only a try moves
        // previous_damage up to 32, so this counts tries, not failures.
        attempted += plane.d.previous_damage == 32;
        for (uint8_t& f : failure_flags) f = 0;
        plane.d.damage = 60;
        damage_random_failure(-1.0, 0);  // level 0 unless forced
        for (uint8_t f : failure_flags) severe += f != 0;
        // Cleared again so that a failure from the next damage_player_hit doesn't find a full set
        // of flags.
        for (uint8_t& f : failure_flags) f = 0;
    }
    EXPECT_NEAR(attempted / 2000.0, 0.11, 0.02);
    // The forced tier needs a draw mod 10 of 8 or 9, two cases in ten. The seeds are fixed, so the
    // share is the same in each run and the margin only covers chance in the 2000 draws.
    EXPECT_NEAR(severe / 2000.0, 0.2, 0.03);
    // Unchanged damage, or an invulnerable player: nothing is drawn.
    damage_flight_reset(1);
    plane.d.previous_damage = plane.d.damage = 80;
    damage_player_hit();
    // The first number after seed 1 is still unused, which proves that the call before drew
    // nothing. Reading it moves the generator on, so the next check expects the second number.
    EXPECT_EQ(damage_failure_random(), 16838);
    player_invulnerable = 1;
    plane.d.damage = 120;
    damage_player_hit();
    EXPECT_EQ(damage_failure_random(), 5758);
    user_drone = nullptr;
}

TEST_F(Damage, ImpactNineteenFeetUpByTheCamera) {
    const struct {
        int32_t height_ft;
        bool steep;
        int32_t explosion;
        bool crater;
    } cases[] = {
        {19, false, EXPLOSION_GROUND, true},
        {19, true, EXPLOSION_AIR, true},
        {20, false, EXPLOSION_AIR, false},
        {20, true, EXPLOSION_AIR, false},
    };
    for (const auto& c : cases) {
        explosions_reset();
        craters_reset();
        calls.clear();
        // A full turn is 2 to the 32nd, so 0xC0000000 is three quarters of it, the same as 90
        // degrees down.
        matrix_from_angles(0, c.steep ? 0xC0000000u /* 90 down */ : 0, 0, views_camera_viewpoint.m);
        weapon_round r = round_of(BOMB, nullptr);
        auto at = at_feet(100, 100, c.height_ft);
        round_impact_effect(&r, 0, 0, at.data());
        SCOPED_TRACE(testing::Message() << c.height_ft << (c.steep ? " steep" : " level"));
        EXPECT_EQ(live_explosions(c.explosion), 1);
        EXPECT_EQ(live_marks(crater_ring, MARK_CRATER), c.crater ? 1 : 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].rfind("hit sound", 0), 0u);
    }
    // The no-crater flag; a round without a blast leaves nothing; the no-effect flag.
    craters_reset();
    weapon_round r = round_of(BOMB, nullptr);
    auto low = at_feet(100, 100, 0);
    round_impact_effect(&r, 0, 1, low.data());
    EXPECT_EQ(live_marks(crater_ring, MARK_CRATER), 0);
    explosions_reset();
    round_impact_effect(&r, 1, 0, low.data());
    EXPECT_EQ(live_explosions(EXPLOSION_GROUND) + live_explosions(EXPLOSION_AIR), 0);
    weapon_round gun = round_of(21, nullptr);
    round_impact_effect(&gun, 0, 0, low.data());
    EXPECT_EQ(live_explosions(EXPLOSION_GROUND) + live_explosions(EXPLOSION_AIR), 0);
    EXPECT_EQ(live_marks(crater_ring, MARK_CRATER) + live_marks(mark_ring, MARK_WRECK), 0);
}

TEST_F(Damage, DebrisOfLargeObjectsBurstsAtFourMorePoints) {
    // A 400 ft building: its bursts fall within its box, turned by its heading.
    object_3d* d = def(HOUSE);
    // The definition is shared, so this box belongs to HOUSE for the rest of the test. It is
    // square, which lets the limits below stay the same after the quarter turn passed as heading.
    d->radius = 400 * FT;
    d->height = 100 * FT;
    d->min_x = d->min_y = -200 * FT;
    d->max_x = d->max_y = 200 * FT;
    d->min_z = 0;
    d->max_z = 100 * FT;
    const struct {
        int32_t size, object;
        int bursts;
    } cases[] = {{0x9600 - 1, HOUSE, 1}, {0x9600, HOUSE, 5}, {0x40000, HOUSE, 5}, {0x9600, 0, 5}};
    // 0x9600 units are 150 ft. At that size four bursts join the central one, and a larger size
    // adds no more: it is still five, each no larger than 0x9600.
    auto centre = at_feet(1000, 1000, 0);
    for (const auto& c : cases) {
        explosions_reset();
        effect_spawn_debris(centre.data(), c.size, c.object, 0x40000000u, 0);
        int n = 0;
        for (const explosion& e : explosions) {
            if (e.type == EXPLOSION_FREE) continue;
            n++;
            EXPECT_LE(e.size, 0x9600) << "sizes are capped";
            int64_t dx = int64_t(e.x) - centre[0], dy = int64_t(e.y) - centre[1];
            if (c.object) {
                // One unit is allowed for rounding when the offset is turned by the heading.
                EXPECT_LE(std::abs(dx), 200 * FT + 1);
                EXPECT_LE(std::abs(dy), 200 * FT + 1);
            } else {
                // Without an object, each axis's offset pushed a further 150 ft out.
                EXPECT_TRUE(dx == 0 || std::abs(dx) >= 0x9600) << dx;
                EXPECT_TRUE(dy == 0 || std::abs(dy) >= 0x9600) << dy;
            }
        }
        EXPECT_EQ(n, c.bursts) << c.size << " " << c.object;
    }
}

TEST_F(Damage, SoundVolumeByDistanceOverSize) {
    const int32_t size = 256;  // q counts steps of 384 units
    const struct {
        // Past the first few steps the volume falls by 1 for every 4 of q: from 8 to 100 that is
        // 92 / 4 = 23, from 62 down to 39. It stops at 10. The rows 255, 256 and 4000 show that a
        // large q doesn't wrap and grow loud again.
        int32_t q, volume;
    } cases[] = {{0, 63},   {2, 63},   {3, 63},   {8, 62},   {100, 39},
                 {200, 14}, {216, 10}, {255, 10}, {256, 10}, {4000, 10}};
    viewpoint& c = views_camera_viewpoint;
    for (const auto& k : cases) {
        int32_t p[3] = {c.x + k.q * 384, c.y, c.z};
        EXPECT_EQ(effect_sound_volume(size, p), k.volume) << k.q;
    }
    int32_t p[3] = {c.x, c.y, c.z};
    // Without a positive size there is no sound at all, even right at the camera: 0, not the
    // lowest volume of 10.
    EXPECT_EQ(effect_sound_volume(0, p), 0);
    EXPECT_EQ(effect_sound_volume(-5, p), 0);
}

TEST_F(Damage, SoundPanByBearingFoldedToTheFront) {
    viewpoint& c = views_camera_viewpoint;
    const int32_t far = 100000 * FT;
    auto at = [&](double degrees) {
        double a = degrees * 3.14159265358979 / 180;
        // Bearing 0 is along +y and 90 along +x, so the sine goes with x. The point is far away to
        // keep the rounding to whole units well inside the allowed 48, which is less than a tenth
        // of a degree of bearing.
        return std::vector<int32_t>{c.x + int32_t(std::sin(a) * far),
                                    c.y + int32_t(std::cos(a) * far), c.z};
    };
    const struct {
        double bearing;
        int32_t pan;
    } cases[] = {
        {0, 0x8000},          {22.5, 0xc000},        {-22.5, 0x4000}, {44, 0x8000 + 32039},
        {90, 0x8000 + 32039}, {-90, 0x8000 - 32039}, {157.5, 0xc000}, {180, 0x8000},
    };
    for (const auto& k : cases) {
        auto p = at(k.bearing);
        EXPECT_NEAR(effect_sound_pan(p.data()), k.pan, 48) << k.bearing;
    }
    // Outside the cockpit views it is heard against the camera's heading.
    view_mode = 1;
    matrix_from_angles(0x40000000u, 0, 0, c.m);
    auto east = at(90);
    EXPECT_NEAR(effect_sound_pan(east.data()), 0x8000, 48);
}

// A gun against a helicopter 2,000 ft ahead: every round through the round code, 4 a hit
// (armoured power 2 less armour 1, at the instance itself) against strength 30.
struct GunAgainstHelicopter : Damage {
    // Flies the whole engagement once and returns the log with a line after each shot. It is
    // called twice and the logs are compared, so everything a run leaves behind, such as rounds,
    // explosions, craters, clock and random generators, is set again first.
    std::vector<std::string> fly() {
        std::vector<std::string> log;
        rounds_reset();
        rounds_flight_reset();
        explosions_reset();
        craters_reset();
        damage_flight_reset(1);
        lib_srand(1);
        lib_random_seed = 1;
        game_random_set_seed(1);
        global_time = 1000;
        set_step(10);
        calls.clear();
        // The definition's radius decides how near a round has to pass, so it is fixed here
        // instead of relying on the value from the model.
        def(HELICOPTER)->radius = 30 * FT;
        test_drone plane(USER_PLANE, GROUND_X, GROUND_Y, 1000 * FT, 1),
            heli(HELICOPTER, GROUND_X, GROUND_Y + 2000 * FT, 1000 * FT, 2);
        plane.d.controlling_player = 0;
        user_drone = &plane.d;
        for (int shot = 1; shot <= 9; shot++) {
            weapon_round* r = round_activate(round_launch_ballistic(
                21, level_at(GROUND_X, GROUND_Y + 20 * FT, 1000 * FT), plane.handle(), &plane.d));
            if (!r) return {"no round"};
            // Steps until the round has hit or run out, with 100 steps as a limit so that a round
            // which never ends can't hang the test. The clock moves 10 a step, the same as
            // set_step.
            for (int step = 0; step < 100 && rounds_live > 0; step++) {
                rounds_update();
                global_time += 10;
            }
            for (const std::string& c : calls) log.push_back(c);
            calls.clear();
            log.push_back("shot " + num(shot) + " damage " + num(heli.d.damage) +
                          (heli.d.inst.flags & INST_HIDDEN ? " destroyed" : ""));
        }
        log.push_back("explosions " + num(live_explosions(EXPLOSION_AIR)) + " " +
                      num(live_explosions(EXPLOSION_GROUND)));
        user_drone = nullptr;
        return log;
    }
};

TEST_F(GunAgainstHelicopter, KilledOnTheEighthHitTheSameEachTime) {
    // The expected lines count in fours, so a change in the weapon table is reported here at once
    // and not as a puzzling difference in the log.
    ASSERT_EQ(weapon_table[21].damage, 4);
    std::vector<std::string> first = fly(), second = fly();
    EXPECT_EQ(first, second);
    std::vector<std::string> expected;
    for (int shot = 1; shot <= 7; shot++)
        expected.push_back("shot " + num(shot) + " damage " + num(4 * shot));
    std::vector<std::string> kill(first.begin() + 7, first.end());
    // The first seven entries must be nothing but the shot lines, so none of these hits may call a
    // neighbour. Seven hits make 28 of 30.
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 7), expected);
    int records = 0, destroyed = 0;
    for (const std::string& s : first) {
        records += s == "mobile kill 222 by 606";
        destroyed += s == "destroyed 222";
    }
    EXPECT_EQ(records, 1) << "killed by the user drone: kill code 3";
    EXPECT_EQ(destroyed, 1);
    auto at = [&](const std::string& s) { return std::find(first.begin(), first.end(), s); };
    // The eighth hit would make 32 and kills. The helicopter keeps its 28, since the fatal amount
    // isn't added to its damage, which is why shots 8 and 9 both show 28.
    EXPECT_LT(at("mobile kill 222 by 606"), at("shot 8 damage 28 destroyed"));
    EXPECT_NE(at("shot 9 damage 28 destroyed"), first.end()) << "the wreck is not hit again";
    EXPECT_NE(at("remote kill 222"), first.end());
    EXPECT_NE(first.back(), "explosions 0 0") << "the helicopter blew up";
}

}  // namespace

// Drone weapon fire: the height floors by day and night, the range gate's exact ends, the
// firing arcs, what a shot returns, and the reload and fire-delay timing.
#include "game/weapons/drweapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/drone/drone.h"
#include "game/core/forces.h"
#include "game/core/random.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "placed_drone.h"
#include "round_fixture.h"

namespace {

constexpr int32_t FT = 256, TILE = 1 << 22;
constexpr int32_t X = 20 * TILE, Y = 20 * TILE;
enum : int32_t { CHAIN_GUN = 1, AGM_114A = 2, BOMB = 58, AAA = 53, SAM_RADAR = 54, MLRS = 51 };

// A site (object 84, 4 ft tall) at (X, Y) on the ground facing +y, and a helicopter.
struct DroneFire : round_fixture {
    placed_drone site{84, 0, X, Y, 0};
    placed_drone helicopter{222, 2, X, Y + 2000 * FT, 500 * FT};

    void SetUp() override {
        obj3d_fixture::SetUp();
        // Rounds: tracer, Hellfire, AAA tracer, SAM; shooters and targets.
        install_rounds({7, 24, 345, 530, 84, 222});
        view3d_params_cur.light_level = 0;
        forces_set_type(7);
        game_random_set_seed(12345);
    }
    void TearDown() override {
        view3d_params_cur.light_level = 0;
        forces_set_type(0);
        round_fixture::TearDown();
    }
    drone_shot fire(placed_drone& shooter, int32_t type) {
        return drone_fire_weapon(shooter.handle(), helicopter.handle(), type, &shooter.d);
    }
    // The helicopter at a bearing (degrees from +y) and ground distance from the shooter.
    void place(const placed_drone& from, double bearing, int32_t distance, int32_t z) {
        double a = bearing * M_PI / 180;
        helicopter.d.vp.x = from.d.vp.x + static_cast<int32_t>(std::lround(distance * std::sin(a)));
        helicopter.d.vp.y = from.d.vp.y + static_cast<int32_t>(std::lround(distance * std::cos(a)));
        helicopter.d.vp.z = z;
    }
};

TEST_F(DroneFire, HeightFloorsByKindAndLight) {
    const struct {
        int32_t type, height;
        bool night, fires;
    } cases[] = {
        // A missile site wants the target above 50 ft (at its shortest range, 5000 ft).
        {SAM_RADAR, 12800, false, false},
        {SAM_RADAR, 12801, false, true},
        // A gun: below 30 ft never, below 50 ft only by day.
        {AAA, 7679, false, false},
        {AAA, 7680, false, true},
        {AAA, 12799, false, true},
        {AAA, 12799, true, false},
        {AAA, 12800, true, true},
    };
    for (const auto& c : cases) {
        rounds_reset();
        view3d_params_cur.light_level = c.night ? 3 : 0;
        place(site, 0, weapon_table[c.type].min_range, c.height);
        drone_shot s = fire(site, c.type);
        EXPECT_EQ(s.result, c.fires ? SHOT_FIRED : SHOT_NONE)
            << c.type << " at " << c.height << (c.night ? " by night" : " by day");
        EXPECT_EQ(s.round != nullptr, c.fires);
    }
}

TEST_F(DroneFire, RangeGateHoldsBothEndsExactly) {
    // The gun reaches 128000 to 1344000 on the ground, whatever the height.
    const struct {
        int32_t distance;
        bool fires;
    } cases[] = {{127999, false}, {128000, true}, {1344000, true}, {1344001, false}};
    for (const auto& c : cases) {
        rounds_reset();
        place(site, 0, c.distance, 100 * FT);
        EXPECT_EQ(fire(site, AAA).result, c.fires ? SHOT_FIRED : SHOT_NONE) << c.distance;
    }
}

TEST_F(DroneFire, FiringArcs) {
    // The chain gun's 60-degree half-arc widened by its 1-degree cone; the AAA all round;
    // the Hellfire's 0.7 x 90 degrees, launched along the shooter's own heading.
    EXPECT_EQ(drone_fire_limit_a(AGM_114A), 751619276u);
    EXPECT_EQ(static_cast<int32_t>(drone_fire_limit_b(AGM_114A)), -751619276);
    EXPECT_EQ(drone_fire_limit_c(AGM_114A), 751619276u);
    EXPECT_EQ(drone_fire_limit_a(AAA), 0x7fffffffu);
    EXPECT_EQ(drone_fire_limit_b(AAA), 0xc0000000u);
    EXPECT_EQ(drone_fire_limit_c(AAA), 0x40000000u);
    placed_drone gunship{222, 2, X, Y, 500 * FT};
    const struct {
        placed_drone* shooter;
        int32_t type;
        double bearing;
        int32_t above;  // feet above the shooter, 2000 ft away
        bool fires;
        double launch_heading;
    } cases[] = {
        {&gunship, CHAIN_GUN, 60, 0, true, 60},
        {&gunship, CHAIN_GUN, -60, 0, true, -60},
        {&gunship, CHAIN_GUN, 62, 0, false, 0},
        {&gunship, CHAIN_GUN, 0, 600, true, 0},   // 16.7 degrees up
        {&gunship, CHAIN_GUN, 0, 900, false, 0},  // 24.2 degrees up
        {&site, AAA, 180, 500, true, 180},
        {&site, AAA, -120, 500, true, -120},
        // Aimed from the guidance distance (205 ft) ahead: 55 degrees there is 60.1, 60 is
        // 65.3, and 4000 ft up is 65.8.
        {&gunship, AGM_114A, 55, 0, true, 0},
        {&gunship, AGM_114A, -55, 0, true, 0},
        {&gunship, AGM_114A, 60, 0, false, 0},
        {&gunship, AGM_114A, 0, 4000, false, 0},
    };
    for (const auto& c : cases) {
        rounds_reset();
        place(*c.shooter, c.bearing, 2000 * FT, c.shooter->d.vp.z + c.above * FT);
        drone_shot s = fire(*c.shooter, c.type);
        EXPECT_EQ(s.result, c.fires ? SHOT_FIRED : SHOT_NONE) << c.type << " at " << c.bearing;
        if (!s.round) continue;
        binary_angle expected =
            static_cast<binary_angle>(std::lround(c.launch_heading / 360.0 * 4294967296.0));
        double off = static_cast<int32_t>(s.round->heading - expected) * 180.0 / 2147483648.0;
        EXPECT_NEAR(off, 0, 0.1) << c.type << " at " << c.bearing;
    }
}

// A drone filed in the mobile lists, to stand in the way.
struct filed_drone : placed_drone {
    filed_drone(int32_t x, int32_t y, int32_t z) : placed_drone(7, 0, x, y, z) {
        mobobj_link(&d.inst);
    }
    ~filed_drone() { mobobj_unlink(&d.inst); }
};

TEST_F(DroneFire, ShotResultsAndWhatARefusedShotLeaves) {
    // Refused: no round and no draw of the shared generator.
    place(site, 0, 100, 500 * FT);
    int32_t seed = game_random_get_seed();
    EXPECT_EQ(fire(site, AAA).result, SHOT_NONE);
    EXPECT_EQ(rounds_live, 0);
    EXPECT_EQ(game_random_get_seed(), seed);

    // The lead of a fast helicopter near the world's edge lies outside it.
    placed_drone edge_site{84, 0, 3500 * FT, Y, 0};
    place(edge_site, -90, 3000 * FT, 500 * FT);
    helicopter.d.vp.m = {{0, -FIX_ONE, 0, -FIX_ONE, 0, 0, 0, 0, FIX_ONE}};  // heading -x
    helicopter.d.speed = 600 * FT;
    EXPECT_EQ(fire(edge_site, AAA).result, SHOT_BLOCKED);
    helicopter.d.speed = 0;
    helicopter.d.vp.m = level_at(0, 0, 0).m;

    // Something in the way.
    place(site, 0, 3000 * FT, 500 * FT);
    {
        filed_drone truck(X, Y + 1500 * FT, 250 * FT);
        EXPECT_EQ(fire(site, AAA).result, SHOT_BLOCKED);
    }
    EXPECT_EQ(rounds_live, 0);

    drone_shot s = fire(site, AAA);
    ASSERT_EQ(s.result, SHOT_FIRED);
    EXPECT_EQ(s.round->type, AAA);
    EXPECT_TRUE(s.round->flags & ROUND_ACTIVE);
    EXPECT_EQ(s.round->launcher, site.handle());
    // Launched from 0.8 of the site's 4 ft.
    EXPECT_EQ(s.round->vp.z, 819);

    // A full pool takes nothing (the round just fired would stand in the way).
    rounds_reset();
    while (rounds_alloc()) {
    }
    EXPECT_EQ(fire(site, AAA).result, SHOT_NONE);
}

TEST_F(DroneFire, TheSightLineDecidesBeforeTheArc) {
    // A gunship turned away from a victim it cannot see is told the shot is blocked (and so
    // gives the target up), not merely that the victim is outside its arc.
    placed_drone gunship{222, 2, X, Y, 500 * FT};
    const struct {
        double bearing;
        bool in_the_way;
        int32_t want;
    } cases[] = {
        {0, false, SHOT_FIRED}, {0, true, SHOT_BLOCKED},   {90, false, SHOT_NONE},
        {90, true, SHOT_BLOCKED}, {180, false, SHOT_NONE}, {180, true, SHOT_BLOCKED},
    };
    for (const auto& c : cases) {
        rounds_reset();
        place(gunship, c.bearing, 3000 * FT, 500 * FT);
        int32_t mid_x = (gunship.d.vp.x + helicopter.d.vp.x) / 2;
        int32_t mid_y = (gunship.d.vp.y + helicopter.d.vp.y) / 2;
        std::optional<filed_drone> blocker;
        if (c.in_the_way) blocker.emplace(mid_x, mid_y, 500 * FT);
        EXPECT_EQ(fire(gunship, CHAIN_GUN).result, c.want)
            << c.bearing << (c.in_the_way ? " with something in the way" : "");
    }
}

TEST_F(DroneFire, WrongClassesAreFatalAndShellsLandAtTheirPoint) {
    place(site, 0, 3000 * FT, 500 * FT);
    weapon_table[BOMB].min_range = 0;  // let the bomb past the gates to its launch
    EXPECT_FATAL(fire(site, BOMB),
                 "Drone SA8 Romb (SAM) can't fire at MI 24 Talq with Bomb, "
                 "'cause we don't know how to.");
    int32_t aim[3] = {X, Y + 3000 * FT, 0};
    EXPECT_FATAL(drone_fire_shell(AAA, aim, site.handle()),
                 "Weapon type AAA trying to pretend it's a ballistic weapon.");
    weapon_round* r = drone_fire_shell(MLRS, aim, site.handle());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->flags & ROUND_ACTIVE);
    EXPECT_GT(r->shell.impact_time, global_time);
    EXPECT_EQ(wpn_max_stations(), 8);
    // A type outside the table fires nothing and reads nothing outside it.
    for (int32_t type : {-1, WEAPON_TYPES, 100000}) {
        EXPECT_EQ(fire(site, type).result, SHOT_NONE) << type;
        EXPECT_EQ(drone_weapon_reload_time(type, 1), 0) << type;
    }
}

// The draw the next call of the shared generator makes, leaving it unmoved.
int32_t next_draw() {
    int32_t seed = game_random_get_seed();
    int32_t draw = game_random();
    game_random_set_seed(seed);
    return draw;
}

TEST_F(DroneFire, ReloadInBurstsScaledByTheForces) {
    const struct {
        int32_t forces, shots;
        int32_t base;  // reload interval x reload percent
    } cases[] = {
        // Skill 100: bursts of 20; reload 10 or pause 600 at 100 percent.
        {7, 1, 10},
        {7, 19, 10},
        {7, 20, 600},
        {7, 40, 600},
        {7, 0, 600},
        // Skill 55: bursts of 11 at 118 percent.
        {-2, 11, 708},
        {-2, 12, 11},
        {-2, 20, 11},
    };
    for (const auto& c : cases) {
        forces_set_type(c.forces);
        int32_t draw = next_draw();
        EXPECT_EQ(drone_weapon_reload_time(CHAIN_GUN, c.shots), c.base + draw % (c.base / 2))
            << c.forces << " after " << c.shots;
    }
    // Nothing to halve: no division by zero, and the draw is still made.
    int32_t seed = game_random_get_seed();
    EXPECT_EQ(drone_weapon_reload_time(0, 1), 0);
    EXPECT_NE(game_random_get_seed(), seed);
}

TEST_F(DroneFire, EveryDroneWeaponHasARandomPartAtEveryForcesRow) {
    int32_t lowest = 1000;
    for (int32_t f = FORCES_TYPE_MIN; f <= FORCES_TYPE_MAX; f++) {
        forces_set_type(f);
        lowest = std::min(lowest, forces_reload_percent());
    }
    for (int32_t t = 1; t < WEAPON_TYPES; t++) {
        const weapon_info& w = weapon_table[t];
        if (w.wclass < WCLASS_STRAIGHT || w.wclass > WCLASS_NO_FLIGHT) continue;
        EXPECT_GE(w.reload * lowest / 100, 2) << t;
        if (w.flags & WFLAG_BURST) {
            EXPECT_GE(w.burst_pause * lowest / 100, 2) << t;
        }
    }
}

TEST_F(DroneFire, FireDelayByForcesOrTheHardest) {
    forces_set_type(0);
    int32_t draw = next_draw();
    EXPECT_EQ(drone_fire_delay(0), 1000 + draw % 1000);
    draw = next_draw();
    EXPECT_EQ(drone_fire_delay(1), 0 + draw % 1000) << "the hardest row";
    EXPECT_EQ(forces_type, 0) << "put back";
}

}  // namespace

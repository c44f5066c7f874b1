// Whole engagements on a tiny world (flat ground, a shooter and its target): each is flown
// twice with a new flight's resets between, and the two logs must match step for step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/drone/drone.h"
#include "game/weapons/collide.h"
#include "game/weapons/roundmove.h"
#include "game/weapons/rounds.h"
#include "library/3dvisual/view3d.h"
#include "round_fixture.h"

namespace {

constexpr int32_t FT = 256, TILE = 1 << 22;

std::vector<std::string> events;
int32_t last_blast[3];

std::string text(const char* format, auto... values) {
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// An aircraft (class 1) at a place, nose along +y, in the mobile lists.
struct flying_drone {
    drone d{};
    flying_drone(int32_t x, int32_t y, int32_t z) {
        d.vp = level_at(x, y, z);
        d.inst.object = 222;
        d.inst.vp = &d.vp;
        d.inst.user_type = 1;
        d.inst.owner = &d;
        d.drone_class = 1;
        // Flown by a player, who drops no decoys of its own: the tests release them.
        d.controlling_player = 0;
        mobobj_link(&d.inst);
    }
    ~flying_drone() {
        if (d.inst.tile_slot) mobobj_unlink(&d.inst);
    }
    target_handle* handle() { return drone_own_target_handle(&d); }
    void move(int32_t dx, int32_t dy, int32_t dz) {
        d.last_move[0] = dx, d.last_move[1] = dy, d.last_move[2] = dz;
        mobobj_move_by(&d.inst, dx, dy, dz);
    }
};

struct Scenarios : round_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        // Gun tracer 7, radar missile 9, Stinger 133, the aircraft 222, the motor flame 500;
        // flare 477 and chaff 478 are clouds nothing can hit.
        install_rounds({7, 9, 133, 222, 477, 478, 500}, {}, {477, 478});
        round_damage.hit_mobile = [](object_instance* i, weapon_round* r, const int32_t*) {
            events.push_back(text("type %d hits object %d", r->type, i->object));
        };
        round_damage.hit_static = [](gndobj_entry*, const int32_t*, weapon_round* r,
                                     const int32_t*) {
            events.push_back(text("type %d hits a ground object", r->type));
        };
        round_damage.blast = [](const int32_t* at, weapon_round* r) {
            std::copy(at, at + 3, last_blast);
            events.push_back(text("type %d bursts at %d %d %d", r->type, at[0], at[1], at[2]));
        };
        round_damage.impact_effect = [](weapon_round* r) {
            events.push_back(text("type %d ends", r->type));
        };
    }
    void TearDown() override {
        round_damage_use_default();
        round_fixture::TearDown();
    }
    // What a new flight resets, and the generators seeded as a flight would find them.
    static void new_flight() {
        rounds_reset();
        rounds_flight_reset();
        targets_reset();
        mobobj_reset();
        lib_random_seed = 1;
        lib_srand(1);
        global_time = 1000;
        game_mode = 0;
        view3d_params_cur.cloud_layer = 0;
        set_step(10);
        launch_plays().clear();
        events.clear();
    }
    // One simulation step of the rounds; a guided round's state joins the log.
    static void step(const weapon_round* watched, uint32_t generation) {
        global_time += static_cast<int32_t>(frame_step * 200 + 0.5);
        rounds_update();
        if (!round_still_live(watched, generation)) return;
        const weapon_round& r = *watched;
        events.push_back(text("t %d slot %d at %d %d %d speed %d locked %d reacquire %d",
                              global_time, static_cast<int>(watched - round_pool), r.vp.x, r.vp.y,
                              r.vp.z, r.speed, round_is_locked(&r) ? 1 : 0,
                              r.guided.reacquire_time));
    }
    template <class F>
    std::vector<std::string> fly_twice(F scenario) {
        new_flight();
        scenario();
        std::vector<std::string> first = events;
        new_flight();
        scenario();
        EXPECT_EQ(events, first) << "the second flight went otherwise";
        return first;
    }
};

bool logged(const std::vector<std::string>& log, const std::string& part) {
    for (const std::string& line : log)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(Scenarios, MissileLocksThenItsTargetFallsBehind) {
    // A Stinger fired at a helicopter 600 ft ahead flies its 424 ft launch phase straight;
    // the target is then too far aside to follow and soon behind it. At 10 frames a second
    // a step is long enough for the target to fall behind while still beside the last one.
    const struct {
        int32_t aside;  // feet
        bool burst;
    } cases[] = {{50, true}, {200, false}};  // three blast radii are 150 ft
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aside);
        bool locked_first = false, lost_for_good = false;
        std::vector<std::string> log = fly_twice([&] {
            set_step(20);
            flying_drone shooter(TILE, TILE, 1000 * FT);
            flying_drone heli(TILE + c.aside * FT, TILE + 600 * FT, 1000 * FT);
            shooter.d.speed = 100000;
            weapon_round* r = round_activate(round_launch_guided(
                6, shooter.d.vp, shooter.handle(), nullptr, heli.handle(), &shooter.d));
            ASSERT_NE(r, nullptr);
            uint32_t generation = r->generation;
            step(r, generation);
            locked_first = round_is_locked(r);
            for (int i = 0; i < 60 && round_still_live(r, generation); i++) step(r, generation);
            lost_for_good =
                round_still_live(r, generation) && r->guided.reacquire_time == 0x7fffffff;
        });
        EXPECT_TRUE(locked_first) << "locked on at launch";
        EXPECT_EQ(logged(log, "type 6 bursts"), c.burst);
        EXPECT_EQ(lost_for_good, !c.burst);
        EXPECT_FALSE(logged(log, "hits object")) << "passed beside it";
        if (c.burst) {
            EXPECT_EQ(log.back().rfind("type 6 bursts", 0), 0u) << "ended in the step it burst";
            EXPECT_NEAR(last_blast[1], TILE + 600 * FT, 8) << "moved beside the target";
            EXPECT_LE(last_blast[0], TILE + c.aside * FT);
        }
    }
}

TEST_F(Scenarios, ChaffForcedThroughTheMissilesRandomState) {
    // A radar missile (decoy odds 20) locked on a jet 3000 ft ahead; the jet drops chaff and
    // turns away. The missile's random state is set so that its next chance draw gives 40
    // (a success) or 41: decoyed onto the chaff, or still after the jet.
    const struct {
        int32_t state;
        bool decoyed;
    } cases[] = {{40, true}, {41, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        bool aimed_at_chaff = false, chaff_forgotten = false;
        int32_t wait = 0, jet_at[3] = {}, chaff_at[3] = {};
        std::vector<std::string> log = fly_twice([&] {
            flying_drone shooter(TILE, TILE, 1000 * FT);
            flying_drone jet(TILE, TILE + 3000 * FT, 1000 * FT);
            shooter.d.speed = 100000;
            weapon_round* r = round_activate(round_launch_guided(
                23, shooter.d.vp, shooter.handle(), nullptr, jet.handle(), &shooter.d));
            ASSERT_NE(r, nullptr);
            uint32_t generation = r->generation;
            for (int i = 0; i < 3; i++) step(r, generation);
            ASSERT_TRUE(round_is_locked(r));

            weapon_round* chaff =
                round_activate(round_launch_from_drone(8, jet.d.vp, jet.handle(), 0, &jet.d));
            ASSERT_NE(chaff, nullptr);
            target_set_mobile(&jet.d.chaff_handle, &chaff->inst);
            jet.d.chaff_time = global_time;
            r->random = c.state;
            jet.move(3000, 0, 0);
            step(r, generation);
            wait = r->guided.reacquire_time - global_time;
            for (int i = 0; i < 40 && round_still_live(r, generation); i++) {
                jet.move(3000, 0, 0);  // about 230 ft/s aside
                step(r, generation);
                if (round_still_live(r, generation) && r->guided.aim == &jet.d.chaff_handle)
                    aimed_at_chaff = true;
            }
            std::copy(&jet.d.vp.x, &jet.d.vp.x + 3, jet_at);
            std::copy(&chaff->vp.x, &chaff->vp.x + 3, chaff_at);
            // The chaff ends; the jet's decoy handle goes with it.
            if (round_still_live(chaff, chaff->generation)) rounds_free(chaff);
            chaff_forgotten = jet.d.chaff_handle.kind == TARGET_NONE && jet.d.chaff_time == 0;
        });
        EXPECT_EQ(aimed_at_chaff, c.decoyed);
        EXPECT_EQ(wait, c.decoyed ? 800 : 100) << "the next look at the jet";
        ASSERT_EQ(log.back().rfind("type 23 bursts", 0), 0u);
        // Three blast radii of the missile are 38400.
        const int32_t* near = c.decoyed ? chaff_at : jet_at;
        const int32_t* far = c.decoyed ? jet_at : chaff_at;
        auto apart = [](const int32_t* a) {
            return vector_length(a[0] - last_blast[0], a[1] - last_blast[1], a[2] - last_blast[2]);
        };
        EXPECT_LE(apart(near), 38400);
        EXPECT_GT(apart(far), 38400);
        EXPECT_TRUE(chaff_forgotten);
    }
}

TEST_F(Scenarios, PoolSaturatesAndRefusesQuietlyUntilRoundsEnd) {
    // A gun position fires 64 rounds a step. The pool is full after 16 steps; each round goes
    // 64000 a step and ends once past 1.5 times its range (1536000), in its 26th step.
    int refused_total = 0, played = 0, launched = 0;
    std::vector<std::string> log = fly_twice([&] {
        refused_total = launched = 0;
        int32_t site_at[3] = {TILE, TILE, 1000 * FT};
        target_handle* site = target_new_point(site_at);
        viewpoint muzzle = level_at(TILE, TILE, 1000 * FT);
        for (int s = 0; s < 30; s++) {
            int refused = 0;
            for (int i = 0; i < 64; i++) {
                weapon_round* r = round_launch_ballistic(21, muzzle, site, nullptr);
                if (!r) {
                    refused++;
                    continue;
                }
                launched++;
                round_activate(r);
            }
            refused_total += refused;
            global_time += 10;
            rounds_update();
            events.push_back(text("step %d refused %d live %d high %d hint %d", s, refused,
                                  rounds_live, rounds_high_water, rounds_hint));
        }
        played = static_cast<int>(launch_plays().size());
    });
    for (const char* line : {"step 15 refused 0 live 1024 high 1024 hint 1024",
                             "step 16 refused 64 live 1024 high 1025 hint 1024",
                             "step 25 refused 64 live 960 high 1025 hint 1024",
                             "step 26 refused 0 live 960 high 1025 hint 64"})
        EXPECT_TRUE(logged(log, line)) << line;
    EXPECT_EQ(refused_total, 10 * 64);
    EXPECT_EQ(played, launched) << "a refused round makes no sound";
    EXPECT_EQ(launched + refused_total, 30 * 64);
}

}  // namespace

// Whole engagements of the war on a small flat world: each is built from nothing and flown twice
// in one process, and the two logs (every drone's place and state, the rounds in the air and
// the war's generator at each step) must match line for line.
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/core/random.h"
#include "game/drone/airwater.h"
#include "game/drone/movement.h"
#include "game/drone/userdr.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/view3d.h"
#include "tests/game/warmodel/war_fixture.h"

namespace {

struct WarScenarios : WarTest {
    std::vector<drone*> watched;
    std::vector<std::string> log;
    struct watched_state {
        uint32_t moving;  // the moving flags
        const target_handle* target;
        int32_t y;
    };
    std::vector<std::vector<watched_state>> states;  // each step's, of every watched drone
    std::map<int32_t, int32_t> fired;                // rounds launched, by weapon type

    void SetUp() override {
        WarTest::SetUp();
        // Every object here can be hit: a radius as well as a height.
        for (int32_t n : {84, 99, 222, 234, 244, 90, 453}) define(n, 10);
        for (int32_t w : {7, 8, 50, 53, 60, 62, 69, 74}) define(weapon_table[w].object, 2);
        for (object_3d& o : defs) o.radius = 30 * FT;
        view3d_params_cur.cloud_layer = 0;
        view3d_params_cur.light_level = 0;
    }

    // A new flight: the pools, the lists and the generators as a flight starts them.
    void fresh_world() {
        war_shutdown();
        task_delete_all();
        mobobj_reset();
        gameplay_init_sectors();
        targets_reset();
        rounds_reset();
        flat_terrain();
        user_drone = nullptr;
        global_time = 0;
        frame_count = 0;
        frame_step = 0.01;  // the step of delta_time, in seconds
        frame_ticks = 2;
        lib_random_seed = 7;
        game_random_set_seed(7);
        watched.clear();
        held.clear();
        log.clear();
        states.clear();
        fired.clear();
    }
    // The flight's set-up once the mission's drones exist: the war first, so that every drone
    // movement links is filed.
    static void start_flight() {
        war_init();
        movement_start();
    }
    // Under way toward its second waypoint at the given speed.
    static void fly(drone* d, int32_t knots) {
        drone_start_moving(d);
        d->current_waypoint = d->first_waypoint->next;
        d->speed = knots * KNOTS;
        d->air_mode = AIR_NORMAL;
    }
    // Held on a straight level line northward, as a player flies it (the drones' flight model
    // keeps computer aircraft off the ground).
    std::vector<drone*> held;
    void hold_course(drone* d, int32_t knots) {
        d->controlling_player = 0;
        d->speed = knots * KNOTS;
        d->heading = 0;
        d->velocity[0] = d->velocity[2] = 0;
        d->velocity[1] = d->speed;
        held.push_back(d);
    }
    // One simulation step of a flight, in the game loop's order.
    void step() {
        global_time += 2;
        frame_count++;
        for (drone* d : held)
            if (!d->dead) mobobj_move_by(&d->inst, 0, fix_mul(d->velocity[1], delta_time), 0);
        movement_update_all();
        rounds_update();
        war_update();
        char line[96];
        for (const weapon_round& r : round_pool)
            if (r.type && r.launch_time == global_time) fired[r.type]++;
        std::snprintf(line, sizeof line, "%d rounds %d seeds %u %d %u", global_time, rounds_live,
                      war_get_seed(), game_random_get_seed(), lib_random_seed);
        std::string s = line;
        states.emplace_back();
        for (const drone* d : watched) {
            states.back().push_back(
                {d->flags & (DF_ADVANCING | DF_EVADING), d->current_target, d->vp.y});
            std::snprintf(line, sizeof line, " | %d %d %d %d t%d f%x", d->vp.x, d->vp.y, d->vp.z,
                          d->dead, d->current_target ? d->current_target->kind : -1,
                          d->flags & (DF_ADVANCING | DF_EVADING));
            s += line;
        }
        log.push_back(s);
    }
    // The scenario built by `build` and flown for `steps`, twice; both logs must match.
    void twice(const std::function<void()>& build, int steps, const std::function<void()>& check) {
        std::vector<std::string> first;
        for (int run = 0; run < 2; run++) {
            fresh_world();
            build();
            std::string fatal = fatal_of([&] {
                for (int i = 0; i < steps; i++) step();
            });
            ASSERT_EQ(fatal, "");
            check();
            if (run == 0) first = log;
        }
        ASSERT_EQ(first.size(), log.size());
        for (size_t i = 0; i < log.size(); i++) ASSERT_EQ(first[i], log[i]) << "step " << i;
    }
};

TEST_F(WarScenarios, ASamSiteShootsDownAHelicopterWhoseRouteCrossesIt) {
    drone* heli = nullptr;
    gameplay_object* site = nullptr;
    twice(
        [&] {
            for (int x = 30; x <= 34; x++)
                for (int y = 30; y <= 34; y++) gameplay_set_sector_side(2, x << 22, y << 22);
            gameplay_add_object(GP_SAM, MID, MID);
            site = gameplay_sector_grid[MID >> 22][MID >> 22].sam[0];
            gameplay_spawn_ground_objects();
            // The player parked on the ground a sector away, whose aircraft the site cannot
            // take: the sites look around the player.
            drone* player = make(new_task(1, 6), 453, {{-16000, 0, 0, 0}, {-15000, 0, 0, 0}});
            // An allied helicopter at 1500 ft, from 4 miles south over the site to the north.
            heli = make(new_task(1, 1), 222, {{0, -24000, 1500, 100}, {0, 24000, 1500, 100}});
            start_flight();
            user_drone = player;
            fly(heli, 100);
            watched = {heli};
        },
        100 * 120,
        [&] {
            EXPECT_NE(site->shots, 0) << "the site fires";
            EXPECT_TRUE(heli->dead) << "and brings the helicopter down";
        });
}

// The gun fires down to 30 ft by day; at night it holds fire below 50 ft.
TEST_F(WarScenarios, AZsuFiresAtALowJetByDayAndOnlyAboveFiftyFeetByNight) {
    const struct {
        const char* what;
        int32_t light, height_ft;
        bool fires;
    } cases[] = {
        {"day, 40 ft", 0, 40, true},
        {"night, 40 ft", 1, 40, false},
        {"night, 300 ft", 1, 300, true},
    };
    for (const auto& c : cases) {
        drone* jet = nullptr;
        twice(
            [&] {
                view3d_params_cur.light_level = c.light;
                make(new_task(2, 19), 99, {{0, 0, 0, 0}, {0, 100, 0, 0}});
                // An allied jet from the south, 1500 ft east of the gun.
                jet = make(new_task(1, 6), 453,
                           {{1500, -12000, c.height_ft, 400}, {1500, 30000, c.height_ft, 400}});
                start_flight();
                hold_course(jet, 400);
                watched = {jet};
            },
            100 * 40,
            [&] {
                EXPECT_EQ(fired[62] > 0, c.fires) << c.what << ": " << fired[62] << " rounds";
                EXPECT_NEAR(jet->vp.z / FT, c.height_ft, 10) << c.what;
            });
    }
    view3d_params_cur.light_level = 0;
}

// Four M1A1 against four T62 a mile apart, at rest at their middle waypoints:
// they shell each other until one side is down to a quarter, which falls back a waypoint while
// the other advances one.
TEST_F(WarScenarios, ABattleOfTwoFourTankTasksEndsInARetreat) {
    task* sides[2] = {};
    twice(
        [&] {
            const int32_t type[2] = {244, 90}, x_ft[2] = {-3000, 3000}, ahead[2] = {2000, -2000};
            for (int k = 0; k < 2; k++) {
                sides[k] = new_task(k + 1, 8, 1);
                for (int i = 0; i < 4; i++) {
                    int32_t x = x_ft[k], y = 300 * i, v = 12;
                    make(sides[k], type[k],
                         {{x - ahead[k], y, 0, v}, {x, y, 0, v}, {x + ahead[k], y, 0, v, 4}});
                }
            }
            start_flight();
            for (task* t : sides)
                for (drone* d = t->first; d; d = d->next) {
                    d->current_waypoint = d->first_waypoint->next;
                    d->flags &= ~(DF_ADVANCING | DF_EVADING);
                    watched.push_back(d);
                }
            battle_setup();
        },
        100 * 600,
        [&] {
            // The first step at which each task's lead tank moves, and which way.
            uint32_t moved[2] = {};
            size_t when[2] = {0, 0};
            for (int k = 0; k < 2; k++)
                for (size_t i = 0; i < states.size() && !moved[k]; i++) {
                    moved[k] = states[i][4 * k].moving;
                    when[k] = i;
                }
            int loser = moved[0] == DF_EVADING ? 0 : 1;
            EXPECT_EQ(moved[loser], DF_EVADING) << "one side falls back";
            EXPECT_EQ(moved[1 - loser], DF_ADVANCING) << "and the other goes forward";
            EXPECT_EQ(when[0], when[1]) << "in the same step";
            int32_t live[2] = {};
            for (int k = 0; k < 2; k++)
                for (drone* d = sides[k]->first; d; d = d->next) live[k] += !d->dead;
            EXPECT_LE(live[loser], 1) << "a quarter of its strength or less";
            EXPECT_GT(live[1 - loser], 1);
            EXPECT_GT(fired[50], 8) << "both sides shelled";
        });
}

// An enemy fighter's sweep toward the player's aircraft: its search takes the player, and it
// fires at it.
TEST_F(WarScenarios, AnEnemyFighterTakesThePlayersAircraftAsItsTarget) {
    drone* player = nullptr;
    drone* mig = nullptr;
    player_invulnerable = 1;
    twice(
        [&] {
            player = make(new_task(1, 6), 453, {{0, 0, 3000, 400}, {0, 40000, 3000, 400}});
            // A MIG 29 four miles north, flying south at the same height.
            mig = make(new_task(2, 6), 234, {{0, 24000, 3000, 450}, {0, -40000, 3000, 450}});
            start_flight();
            user_drone = player;
            hold_course(player, 400);
            fly(mig, 450);
            watched = {player, mig};
        },
        100 * 60,
        [&] {
            // Taken head-on, still to the north of the player, and kept.
            size_t taken = 0;
            while (taken < states.size() &&
                   states[taken][1].target != drone_own_target_handle(player))
                taken++;
            ASSERT_LT(taken, states.size()) << "the fighter takes the player";
            EXPECT_GT(states[taken][1].y, states[taken][0].y + 5000 * FT);
            EXPECT_EQ(mig->current_target, drone_own_target_handle(player));
            EXPECT_GT(fired[60] + fired[73] + fired[74], 0) << "it fires at the player";
        });
    player_invulnerable = 0;
}

}  // namespace

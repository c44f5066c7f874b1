#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/random.h"
#include "game/core/state.h"
#include "game/gameplay/gameplay.h"
#include "game/netplay/link.h"
#include "game/netplay/netplay.h"
#include "game/radar/radar.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/winfo.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

struct Remote : DroneTest {
    task *blue = nullptr, *red = nullptr;
    static inline int sends = 0;
    static void counted(const void*, int32_t) { sends++; }
    netplay_calls saved_calls{};
    void SetUp() override {
        DroneTest::SetUp();
        winfo_init();
        for (int32_t w : {1, 2, 4, 19})
            if (weapon_table[w].object > 0) define(weapon_table[w].object, 1);
        define(7, 1);  // the tracer
        define(345, 1);
        rounds_reset();
        saved_calls = netplay;
        netplay.send_all = counted;
        netplay.broadcast = counted;
        sends = 0;
        make_world();
        connection_type = 3;
        net_game_active = 1;
        net_own_index = 0;
        game_mode = 2;
    }
    // With the war on, the drones are filed in its sectors as they link.
    void make_world(bool war = false) {
        task_delete_all();
        mobobj_reset();
        if (war) {
            gameplay_init_sectors();
            targets_reset();
            war_init();
        }
        for (net_player& p : net_player_table) p = {}, p.slot = NET_SLOT_NONE;
        // Task 0 (blue) and task 1 (red), four aircraft each numbered 0..3.
        blue = new_task(1, 6);
        red = new_task(2, 6);
        for (task* t : {blue, red})
            for (int k = 0; k < 4; k++)
                make(t, 453, {{k * 500, 0, 3000, 300}, {k * 500, 9000, 3000, 300}});
        movement_start();
    }
    void TearDown() override {
        connection_type = 0;
        net_client_server = 0;
        net_game_active = 0;
        net_own_index = -1;
        game_mode = 0;
        netplay = saved_calls;
        rounds_reset();
        DroneTest::TearDown();
    }
    static void join(int32_t player, int32_t vehicle, bool is_blue) {
        net_player& p = net_player_table[player];
        p.slot = static_cast<uint8_t>(player);
        p.vehicle_type = vehicle;
        p.flags = is_blue ? NET_FLAG_BLUE : 0;
    }
    // This machine is player `own`'s, flying blue drone `own`, linked with the other player.
    void be_machine(int32_t own) {
        net_own_index = own;
        user_drone = drone_find_by_number(blue->number, own);
        user_drone->controlling_player = own;
        net_player_table[own].slot = static_cast<uint8_t>(own);
        net_player_table[own].player_drone = user_drone;
        join(1 - own, 606, true);
        multidr_assign_all();
    }
    // A bound player's state at (x, y, z) ft from the middle of the world.
    static void state(int32_t player, int32_t x_ft, int32_t y_ft, int32_t z_ft, int32_t knots) {
        net_player& p = net_player_table[player];
        p.state.position = {MID + x_ft * FT, MID + y_ft * FT, z_ft * FT};
        matrix_identity(p.state.orientation);
        p.speed = knots;
    }
};

TEST_F(Remote, PlayersBindByVehicleTeamAndGameMode) {
    const struct {
        int32_t player, vehicle;
        bool blue;
        task* Remote::*task_of;
        int32_t object;
    } rows[] = {
        {1, 606, false, &Remote::red, 231},  {2, 606, true, &Remote::blue, 231},
        {3, 0, true, &Remote::blue, 231},    {1, 64, true, &Remote::red, 64},
        {2, 222, false, &Remote::red, 990},  {3, 234, false, &Remote::blue, 234},
        {1, -7, false, &Remote::red, 231},   {2, 5000, true, &Remote::blue, 231},
        {3, 244, false, &Remote::red, 231},  // a tank is no aircraft: it flies as 231
    };
    for (const auto& r : rows) {
        for (net_player& p : net_player_table) p = {}, p.slot = NET_SLOT_NONE;
        join(r.player, r.vehicle, r.blue);
        multidr_assign_all();
        task* t = this->*r.task_of;
        drone* d = drone_find_by_number(t->number, r.player);
        ASSERT_NE(d, nullptr);
        const net_player& p = net_player_table[r.player];
        EXPECT_EQ(p.player_drone, d) << r.vehicle;
        EXPECT_EQ(p.drone_id, r.player | (t->number << 16)) << r.vehicle;
        EXPECT_EQ(d->controlling_player, r.player) << r.vehicle;
        EXPECT_EQ(d->inst.object, r.object) << r.vehicle;
        EXPECT_EQ(multidr_player_index(t->number, r.player), r.player);
        d->controlling_player = -1;
    }
    const struct {
        int32_t mode, task_index, side;
    } sides[] = {{1, 1, 2}, {4, 0, 2}, {6, 1, 2}, {2, 0, 1}, {3, 1, 1}, {5, 0, 1}, {5, 1, 2}};
    for (const auto& s : sides) {
        game_mode = s.mode;
        ASSERT_EQ(multidr_assign_drone(2, 453, s.task_index), 1);
        EXPECT_EQ(drone_side(net_player_table[2].player_drone), s.side) << s.mode;
    }
    game_mode = 0;
    EXPECT_NE(fatal_of([] { multidr_assign_drone(2, 453, 0); }), "");
}

TEST_F(Remote, TooFewTasksOrNoSuchNumberLeavesThePlayerUnbound) {
    EXPECT_EQ(multidr_assign_drone(1, 453, 5), 0) << "no sixth task, and no fatal error";
    EXPECT_EQ(multidr_assign_drone(9, 453, 0), 0) << "no drone numbered 9";
    EXPECT_EQ(net_player_table[9].player_drone, nullptr);
    EXPECT_EQ(multidr_player_index(0, 9), -1);
}

TEST_F(Remote, TheDeathmatchPruneHidesComputerDronesButKeepsTheFlagsOnTheEnemySide) {
    task* flags = new_task(1, 10);
    drone* keep[3];
    int32_t types[3] = {473, 994, 995};
    for (int k = 0; k < 3; k++)
        keep[k] = make(flags, types[k], {{0, 0, 0, 0}, {0, 100, 0, 0}});
    game_mode = 1;
    join(1, 606, false);
    multidr_assign_all();
    drone* bound = net_player_table[1].player_drone;
    ASSERT_NE(bound, nullptr);
    EXPECT_FALSE(bound->inst.flags & INST_HIDDEN);
    int hidden = 0;
    for (task* t : {blue, red})
        for (drone* d = t->first; d; d = d->next) hidden += d != bound && (d->inst.flags & INST_HIDDEN);
    EXPECT_EQ(hidden, 7);
    for (drone* k : keep) {
        EXPECT_FALSE(k->inst.flags & INST_HIDDEN) << k->inst.object;
        EXPECT_EQ(drone_side(k), 2) << k->inst.object;
    }
}

TEST_F(Remote, TheBoundDroneFollowsItsPlayersStateAndFiresEachLaunchOnce) {
    // Client-server play: the launch announced last is fired as the table holds it.
    net_client_server = 1;
    join(1, 606, false);
    multidr_assign_all();
    drone* d = net_player_table[1].player_drone;
    net_player& p = net_player_table[1];
    state(1, 2000, 3000, 4000, 450);
    p.weapon_type = 1;  // a gun burst
    EXPECT_EQ(fatal_of([] { multidr_update(); }), "");
    EXPECT_EQ(d->vp.x, MID + 2000 * FT);
    EXPECT_EQ(d->vp.z, 4000 * FT);
    EXPECT_EQ(d->speed, 450 * KNOTS);
    EXPECT_EQ(rounds_live, 4) << "a burst is four rounds";
    {
        // One step of the gun's launch speed over its reload interval apart along the nose, as
        // the player's own burst is spaced.
        std::vector<int32_t> along;
        for (const weapon_round& r : round_pool)
            if (r.type == 1) along.push_back(r.vp.y);
        std::sort(along.begin(), along.end());
        ASSERT_EQ(along.size(), 4u);
        const int32_t step = weapon_table[1].launch_speed / weapon_table[1].reload;
        for (size_t k = 1; k < along.size(); k++) EXPECT_NEAR(along[k] - along[k - 1], step, 1) << k;
    }
    multidr_update();
    EXPECT_EQ(rounds_live, 4) << "once";
    // Outside the world a state is not applied; the speed is held; (0, 0, 0) fires nothing.
    state(1, 0, 0, 4000, 99999);
    p.state.position.x = -5;
    multidr_update();
    EXPECT_EQ(d->vp.x, MID + 2000 * FT) << "off the world: stays";
    EXPECT_EQ(d->speed, 2000 * KNOTS);
    p.weapon_type = 1;
    p.state.position = {0, 0, 0};
    multidr_update();
    EXPECT_EQ(rounds_live, 4);
    // Another player's entry naming this drone does not move it.
    net_player& other = net_player_table[2];
    other = p;
    other.slot = 2;
    other.player_drone = nullptr;
    d->controlling_player = 1;
    state(1, 2000, 3000, 4000, 450);
    multidr_update();
    EXPECT_EQ(d->vp.x, MID + 2000 * FT);
}

TEST_F(Remote, EveryMachineOfALockStepGameFilesThePlayersJetsAlike) {
    // Players 0 and 1 fly blue drones 0 and 1. Each machine binds the other's drone, which files
    // that one anew, and its flight model moves its own jet in place; the world's lists must
    // still come out alike on both, or a choice made from them differs between the machines.
    auto name = [](const drone* d) {
        return std::to_string(d->task_number) + "." + std::to_string(d->number) + " ";
    };
    // A tile's mobile list and the blue side's aircraft listed in its war sector.
    auto tile = [&](int32_t y_ft) {
        int32_t x = MID >> 22, y = (MID + y_ft * FT) >> 22;
        std::string order;
        for (object_instance* i = mobobj_tiles[x][y]; i; i = i->tile_next)
            order += name(static_cast<const drone*>(i->owner));
        order += "| ";
        if (const sector_record* r = war_sector_grid[x][y].allied)
            for (int32_t k = 0; k < std::min(r->air_count, WAR_LIST); k++)
                order += name(static_cast<const drone*>(static_cast<object_instance*>(r->air[k]->object)->owner));
        return order;
    };
    constexpr int32_t NEXT_TILE = (1 << 22) / FT;
    define(453);  // drawn, so in the lists
    define(231);
    std::vector<std::string> seen[2];
    for (int32_t own : {0, 1}) {
        make_world(true);
        drone* mine = drone_find_by_number(blue->number, own);
        ASSERT_NE(mine, nullptr);
        net_own_index = own;
        user_drone = mine;
        mine->controlling_player = own;
        net_player_table[own].slot = static_cast<uint8_t>(own);
        net_player_table[own].player_drone = mine;
        join(1 - own, 606, true);
        multidr_assign_all();
        seen[own].push_back(tile(0));
        // Both jets fly on into the next tile north within one step.
        mine->vp.y += NEXT_TILE * FT;
        state(1 - own, (1 - own) * 500, NEXT_TILE, 3000, 300);
        multidr_update();
        seen[own].push_back(tile(0));
        seen[own].push_back(tile(NEXT_TILE));
        user_drone = nullptr;
        war_shutdown();
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[0][2].find("0.0 "), std::string::npos) << "the own jet is filed where it flew";
}

TEST_F(Remote, InLockStepPlayEveryMachineMakesAPlayersLaunchesInOneFrameFromItsExchangedState) {
    // Player 0 fires an AMRAAM and a gun burst at a red fighter and drops chaff. Its own machine
    // makes them in the frame it sends them for, from its jet as its state says; player 1's
    // machine takes the messages and makes the same rounds in that frame from the same state,
    // and both fighters react alike to the shooter.
    for (int32_t w : {8, 21, 24})
        if (weapon_table[w].object > 0) define(weapon_table[w].object, 1);
    define(453);
    define(231);
    static std::vector<std::vector<uint8_t>> wire;
    netplay.send_all = [](const void* data, int32_t length) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        wire.emplace_back(b, b + length);
    };
    struct seen {
        std::vector<std::string> rounds;
        uint32_t lib_seed;
        int32_t game_seed, war_seed;
        uint32_t fighter_flags;
        bool made_early, fighter_turned;
    } at[2];
    wire.clear();
    lib_looks_apart(true);
    for (int32_t own : {0, 1}) {
        make_world(true);
        rounds_reset();
        rounds_hint = 0;
        game_random_set_seed(77);
        war_set_seed(78);
        game_running = 1;
        drone* jet = drone_find_by_number(blue->number, 0);
        drone* fighter = drone_find_by_number(red->number, 2);
        fighter->flags |= DF_ARMED;
        be_machine(own);
        // Frame 5 is under way: player 0's state of frame 5 has been taken.
        net_state_frame = 5;
        net_state_taken[1 - own] = 5;
        net_state_early[1 - own] = 0;
        state(0, 100, 200, 4000, 400);
        if (own == 0) {
            jet->vp.x = net_player_table[0].state.position.x;
            jet->vp.y = net_player_table[0].state.position.y;
            jet->vp.z = net_player_table[0].state.position.z;
            matrix_identity(jet->vp.m);
            target_set_mobile(&designated_target, &fighter->inst);
            EXPECT_EQ(multidr_announce_weapon(24, 0, jet->vp), 1);
            EXPECT_EQ(multidr_announce_weapon(21, 0, jet->vp), 1);
            multidr_send_chaff();
            designated_target = {};
            ASSERT_EQ(wire.size(), 3u) << "each told the others at once";
        } else {
            for (const std::vector<uint8_t>& m : wire)
                net_receive_datagram(0, m.data(), static_cast<int32_t>(m.size()), 0);
        }
        // The rest of frame 5: nothing is made yet.
        lib_random_seed = 1;
        multidr_update();
        at[own].made_early = rounds_live != 0;
        // Frame 6, the one the launches were sent for.
        net_state_frame = 6;
        net_state_taken[1 - own] = 6;
        lib_random_seed = 1;
        multidr_update();
        for (int32_t i = 0; i < ROUND_POOL_SIZE; i++) {
            const weapon_round& r = round_pool[i];
            if (r.type == 0) continue;
            const drone* launcher = static_cast<const drone*>(
                static_cast<const object_instance*>(r.launcher->object)->owner);
            const object_instance* aim = r.guided.victim.kind == TARGET_MOBILE
                                             ? static_cast<const object_instance*>(r.guided.victim.object)
                                             : nullptr;
            at[own].rounds.push_back(
                std::to_string(i) + ": type " + std::to_string(r.type) + " from " +
                std::to_string(launcher->number) + " at " + std::to_string(r.vp.x) + "," +
                std::to_string(r.vp.y) + "," + std::to_string(r.vp.z) + " heading " +
                std::to_string(r.heading) + " seed " + std::to_string(r.random) +
                (aim ? " aimed at " + std::to_string(static_cast<const drone*>(aim->owner)->number) : ""));
        }
        at[own].lib_seed = lib_random_seed;
        at[own].game_seed = game_random_get_seed();
        at[own].war_seed = war_get_seed();
        at[own].fighter_flags = fighter->flags;
        at[own].fighter_turned = fighter->current_target == &jet->own_handle;
        user_drone = nullptr;
        game_running = 0;
        war_shutdown();
    }
    lib_looks_apart(false);
    for (int32_t own : {0, 1}) {
        SCOPED_TRACE(own == 0 ? "the shooter's machine" : "the other machine");
        EXPECT_FALSE(at[own].made_early);
        EXPECT_TRUE(at[own].fighter_turned) << "the fighter takes on the shooter";
        EXPECT_EQ(at[own].rounds.size(), 6u) << "the missile, four rounds of the burst, the chaff";
    }
    EXPECT_EQ(at[0].rounds, at[1].rounds);
    EXPECT_EQ(at[0].lib_seed, at[1].lib_seed);
    EXPECT_EQ(at[0].game_seed, at[1].game_seed);
    EXPECT_EQ(at[0].war_seed, at[1].war_seed);
    EXPECT_EQ(at[0].fighter_flags, at[1].fighter_flags);
}

TEST_F(Remote, HostileLaunchesAreDroppedWithoutEndingTheFlight) {
    join(1, 606, false);
    multidr_assign_all();
    drone* d = net_player_table[1].player_drone;
    drone* victim = drone_find_by_number(blue->number, 2);
    net_player& p = net_player_table[1];
    const struct {
        const char* what;
        int32_t weapon, kind, target0, target1;
        int rounds;
    } rows[] = {
        {"guided at a drone", 2, 2, 2, 0, 1},
        {"guided at nothing", 2, 0, 0, 0, 0},
        {"guided, kind 7", 2, 7, 2, 0, 0},
        {"guided at a drone number that is not there", 2, 2, 77, 0, 0},
        {"guided at a task that is not there", 2, 2, 2, 1000, 0},
        {"weapon 20", 20, 0, 0, 0, 0},
        {"weapon 29", 29, 0, 0, 0, 0},
        {"weapon 500", 500, 0, 0, 0, 0},
        {"weapon -3", -3, 0, 0, 0, 0},
        {"unguided", 4, 0, 0, 0, 1},
    };
    ASSERT_EQ(victim->number, 2);
    for (const auto& r : rows) {
        rounds_reset();
        state(1, 0, 0, 4000, 400);
        p.weapon_type = r.weapon;
        p.target_kind = r.kind;
        p.target[0] = r.target0;
        p.target[1] = r.target1;
        EXPECT_EQ(fatal_of([&] { multidr_remote_fire(d); }), "") << r.what;
        EXPECT_EQ(rounds_live, r.rounds) << r.what;
        EXPECT_EQ(p.weapon_type, 0) << r.what;
    }
}

TEST_F(Remote, OnlyABoundDronesDeathIsSent) {
    join(1, 606, false);
    multidr_assign_all();
    drone* bound = net_player_table[1].player_drone;
    drone* computer = drone_find_by_number(red->number, 3);
    multidr_remote_kill(computer);
    EXPECT_EQ(sends, 0) << "a computer drone's death is every machine's own";
    multidr_remote_kill(bound);
    EXPECT_TRUE(bound->dead);
    EXPECT_EQ(sends, 1);
    multidr_remote_kill(bound);
    EXPECT_EQ(sends, 1) << "once";
    // A restored drone is alive and visible again, as its vehicle.
    multidr_restore_drone(bound, 64);
    EXPECT_FALSE(bound->dead);
    EXPECT_FALSE(bound->inst.flags & INST_HIDDEN);
    EXPECT_EQ(bound->inst.object, 64);
}

}  // namespace

TEST_F(Remote, InLockStepPlayAPlayersJetMovesByItsExchangedStatesAlikeOnEveryMachine) {
    // Player 0 flies 60 ft north in a frame, then restarts far away. Its own machine's flight
    // model moved the jet to each state; the other machine applies the states. Both take the same
    // step's displacement, which a bomb the jet drops leaves with; a restart is no flight.
    const struct {
        int32_t y_ft;
        int32_t moved_ft;  // north, in the frame that reached y_ft
    } frames[] = {{200, 0}, {260, 60}, {320, 60}, {90000, 0}, {90010, 10}};
    std::vector<std::string> seen[2];
    for (int32_t own : {0, 1}) {
        make_world();
        be_machine(own);
        drone* jet = own == 0 ? user_drone : net_player_table[0].player_drone;
        ASSERT_NE(jet, nullptr);
        for (const auto& f : frames) {
            state(0, 100, f.y_ft, 4000, 400);
            if (own == 0) {
                jet->vp.x = net_player_table[0].state.position.x;
                jet->vp.y = net_player_table[0].state.position.y;
                jet->vp.z = net_player_table[0].state.position.z;
            }
            multidr_update();
            SCOPED_TRACE("machine " + std::to_string(own) + ", frame to " + std::to_string(f.y_ft));
            EXPECT_EQ(jet->last_move[0], 0);
            EXPECT_EQ(jet->last_move[1], f.moved_ft * FT);
            EXPECT_EQ(jet->last_move[2], 0);
            seen[own].push_back(std::to_string(jet->last_move[1]));
        }
        user_drone = nullptr;
    }
    EXPECT_EQ(seen[0], seen[1]);
}

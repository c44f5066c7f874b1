// Firing the player's weapons: the fire key's gates and latch, ripples alternating the
// mirror stations, a gate refused mid-ripple, the gun burst's count and its ground clamp, the
// launch points, flares against chaff, the gun sound's edges, a full pool and the recon photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "game/netplay/link.h"
#include "game/sound/sound.h"
#include "game/weapons/collide.h"
#include "stores_fixture.h"
#include "support/expect_fatal.h"

namespace {

using namespace stores_test;

// The release computer's answers, scripted per call.
std::vector<int32_t> cues;
size_t cue_calls = 0;
bool gun_solution = false;

struct Firing : stores_fixture {
    void SetUp() override {
        stores_fixture::SetUp();
        cues.clear();
        cue_calls = 0;
        gun_solution = false;
        weapons_computer.release_cue = [] {
            int32_t c = cue_calls < cues.size() ? cues[cue_calls] : 0;
            cue_calls++;
            return c;
        };
        weapons_computer.gun_solution = [] { return gun_solution; };
    }
    int32_t fire() { return weapons_release_key(0x39); }
};

TEST_F(Firing, TheFireKeysGates) {
    const struct {
        const char* what;
        void (*set)();
        int32_t result;
    } cases[] = {
        {"ready", [] {}, 1},
        {"the flight is ending", [] { end_reason = END_QUIT; }, 0},
        {"a new selection", [] { selection_latch = 1; }, 0},
        {"the pilot seat", [] { crew_role = 0; }, 0},
        {"not armed", [] { player_stores.weapons_armed = 0; }, 0},
        {"reloading", [] { player_stores.next_fire[24] = global_time + 1; }, 0},
        {"nothing left", [] { player_stores.rounds_left[24] = 0; }, 0},
        {"no station", [] { player_stores.station[24] = -1; }, 0},
    };
    for (const auto& c : cases) {
        fly();
        rounds_reset();
        select(24);
        c.set();
        EXPECT_EQ(fire(), c.result) << c.what;
        EXPECT_EQ(live_of_type(24), c.result) << c.what;
        end_reason = END_NONE;
        crew_role = 2;
    }
}

TEST_F(Firing, SpaceHeldAfterSelectingFiresNothingUntilReleased) {
    weapons_station_key(0x1C);
    ASSERT_EQ(selected_weapon, 24);
    EXPECT_EQ(fire(), 0);
    EXPECT_EQ(fire(), 0) << "the repeat entry while Space is held";
    weapons_clear_select_latch();  // the game loop, in a frame without Space
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(player_stores.rounds_left[24], 1);
    EXPECT_EQ(fire(), 0) << "reloading";
    global_time += weapon_table[24].reload;
    EXPECT_EQ(fire(), 1) << "from the mirror station";
    EXPECT_EQ(player_stores.rounds_left[24], 0);
    EXPECT_EQ(selected_weapon, 23) << "the last one gone: on to the next type";
}

TEST_F(Firing, ARippleAlternatesTheStationAndItsMirror) {
    player_stores.air_mode = 0;
    select(30);
    hardpoints[3].ripple = hardpoints[4].ripple = 4;
    weapons_set_stores_weight(5000);
    ASSERT_EQ(fire(), 1);
    std::vector<const weapon_round*> bombs = rounds_of_type(30);
    ASSERT_EQ(bombs.size(), 4u);
    // Station 3 is on part 10, station 4 on part 13; each takes its highest position first.
    const struct { int part, position; } expected[] = {{10, 2}, {13, 2}, {10, 1}, {13, 1}};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(bombs[i]->previous[0], part_x(expected[i].part)) << i;
        EXPECT_EQ(bombs[i]->previous[2], rack_z(expected[i].position)) << i;
    }
    EXPECT_EQ(wpn_station_total(3), 1);
    EXPECT_EQ(wpn_station_total(4), 1);
    EXPECT_EQ(player_stores.rounds_left[30], 2);
    EXPECT_EQ(weapons_get_stores_weight(), 5000.0f + 100 - 4 * 531) << "four bombs' weight off";
    EXPECT_EQ(flight_model.mass, 8500) << "MK-82 carry no mass of their own here";
    // One store left in all: one round, and the ripple stops.
    hardpoints[3].slots[0].count = 0;
    player_stores.rounds_left[30] = 1;
    weapons_restation_after_release();
    global_time += 200;
    rounds_reset();
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(live_of_type(30), 1);
    EXPECT_EQ(player_stores.rounds_left[30], 0);
}

TEST_F(Firing, BombsOfARippleAboveTwoLeaveUpToTwoPercentSlower) {
    flight_physics.u = 400.0;  // ft/s along the nose
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) flight_physics.dcm[i][k] = i == k;
    std::vector<int32_t> speeds;
    for (int32_t ripple : {2, 4, 6}) {
        fly();
        rounds_reset();
        player_stores.air_mode = 0;
        select(30);
        hardpoints[3].ripple = hardpoints[4].ripple = ripple;
        ASSERT_EQ(fire(), 1);
        for (const weapon_round* r : rounds_of_type(30)) speeds.push_back(r->velocity[1]);
    }
    ASSERT_EQ(speeds.size(), 12u);
    const int32_t full = speeds[0];
    EXPECT_GT(full, 0);
    EXPECT_EQ(speeds[1], full) << "a ripple of 2 keeps the aircraft's speed";
    for (size_t i = 2; i < speeds.size(); i++) {
        EXPECT_LT(speeds[i], full) << i;
        EXPECT_GE(speeds[i], full - full / 50) << i;
    }
    flight_physics = {};
}

TEST_F(Firing, AGateRefusedOnTheSecondRoundLeavesTheFirstAndNoReload) {
    player_stores.air_mode = 0;
    select(30);
    target_handle* t = target_new_point(std::array<int32_t, 3>{AIR_X, AIR_Y + 100000, 0}.data());
    designated_target = *t;
    cues = {1, 0};  // the cue holds for the first bomb only
    EXPECT_EQ(fire(), 0);
    EXPECT_EQ(live_of_type(30), 1);
    EXPECT_EQ(player_stores.rounds_left[30], 5);
    EXPECT_EQ(player_stores.next_fire[30], 0) << "no reload: the next press fires at once";
    cues = {1, 1};
    cue_calls = 0;
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(live_of_type(30), 3);
    EXPECT_EQ(player_stores.next_fire[30], global_time + 200);
    // Without a designated target there is no automatic release to wait for.
    designated_target = {};
    cues = {0, 0};
    cue_calls = 0;
    global_time += 200;
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(live_of_type(30), 5);
}

TEST_F(Firing, GunBurstRoundsByStepReloadAndGameMode) {
    const struct {
        int32_t game_mode, step_ticks, left, rounds;
    } cases[] = {
        {0, 10, 512, 2},                  // 10 ticks over a reload of 4
        {0, 2, 512, 1},                   // at least one
        {0, 40, 512, 10}, {0, 40, 3, 3},  // no more than the rounds on the position
        {4, 10, 512, 4},                  // linked games: always 4
        {1, 2, 512, 4},
    };
    for (const auto& c : cases) {
        fly();
        rounds_reset();
        hud_set_gun_auto(0);
        select(21);
        game_mode = c.game_mode;
        set_step(c.step_ticks);
        hardpoints[9].slots[0].count = c.left;
        player_stores.rounds_left[21] = c.left;
        EXPECT_EQ(fire(), 1);
        EXPECT_EQ(live_of_type(21), c.rounds) << c.game_mode << " " << c.step_ticks;
        EXPECT_EQ(player_stores.rounds_left[21], c.left - c.rounds);
        EXPECT_EQ(gun_fire_flag, 1);
        EXPECT_EQ(gun_sound_flag, 1);
    }
    game_mode = 0;
    set_step(10);
}

TEST_F(Firing, GunRoundsAreSpacedAlongTheNoseAndNeverStartBelowTheGround) {
    // Station 9 is on part 2. Level: each round one spacing further on.
    hud_set_gun_auto(0);
    select(21);
    set_step(20);
    ASSERT_EQ(fire(), 1);
    std::vector<const weapon_round*> level = rounds_of_type(21);
    ASSERT_EQ(level.size(), 5u);
    int32_t spacing = weapon_table[21].launch_speed / weapon_table[21].reload;
    for (size_t i = 0; i < level.size(); i++) {
        EXPECT_EQ(level[i]->previous[0], part_x(2));
        EXPECT_NEAR(level[i]->previous[1], AIR_Y + int32_t(i + 1) * spacing, 2) << i;
    }
    // Steeply down just above the ground: every spaced point lies below it.
    rounds_reset();
    player.vp.z = 2 * FT;
    matrix_from_angles(0, 0u - ANGLE_90 / 2, 0, player.vp.m);
    inst3d_update_tree(&player.inst);
    viewpoint from = wpn_get_launch_viewpoint(21);
    ASSERT_LT(from.m.m[5], 0) << "nose down";
    global_time += 10;
    ASSERT_EQ(fire(), 1);
    for (const weapon_round* r : rounds_of_type(21)) {
        EXPECT_EQ(r->previous[1], from.y) << "held at the launch point";
        EXPECT_EQ(r->previous[2], from.z);
    }
}

TEST_F(Firing, LaunchPointsComeFromTheStationsPartsAndRacks) {
    // Pylon type 0 has no pylon object: the part itself. Pylon type 5 has: its rack positions.
    const struct {
        int32_t type, part;
        int position;  // -1: the part itself
    } cases[] = {{23, 17, -1}, {24, 11, 0}, {25, 9, 0}, {30, 10, 0}, {21, 2, -1}};
    for (const auto& c : cases) {
        viewpoint vp = wpn_get_launch_viewpoint(c.type);
        EXPECT_EQ(vp.x, part_x(c.part)) << c.type;
        EXPECT_EQ(vp.z, c.position < 0 ? AIR_Z : rack_z(c.position)) << c.type;
    }
    viewpoint flare = wpn_get_launch_viewpoint(WEAPON_FLARE);
    EXPECT_EQ(flare.x, AIR_X);
    EXPECT_EQ(flare.z, AIR_Z - 5 * FT);
    EXPECT_EQ(wpn_get_launch_viewpoint(WEAPON_CHAFF).z, AIR_Z - 5 * FT);
    // Pod slot 0 is on part 0 of part 1; slot 3 on part 10 of the aircraft.
    EXPECT_EQ(wpn_get_sensor_viewpoint(0).z, rack_z(0));
    EXPECT_EQ(wpn_get_sensor_viewpoint(0).x, part_x(1));
    EXPECT_EQ(wpn_get_sensor_viewpoint(3).x, part_x(10));
    EXPECT_EQ(wpn_get_sensor_viewpoint(3).z, AIR_Z);
    EXPECT_FATAL(wpn_get_launch_viewpoint(2),
                 "Tried to get launch viewpoint for illegal/unknown weapon type");
    // Types without a launch path end the program.
    player_stores.station[47] = 9;
    player_stores.rounds_left[47] = 1;
    selected_weapon = 47;
    player_stores.weapons_armed = 1;
    EXPECT_FATAL(fire(), "can't fire weapon requested: Mortar(47).");
}

TEST_F(Firing, AFlareWaitsHalfAReloadAndChaffAWholeOne) {
    const int32_t reload = weapon_table[WEAPON_FLARE].reload;
    ASSERT_EQ(reload, weapon_table[WEAPON_CHAFF].reload);
    const struct {
        int32_t (*key)(int32_t);
        int32_t type, wait;
    } cases[] = {{wpn_release_flare, WEAPON_FLARE, reload / 2},
                 {wpn_release_chaff, WEAPON_CHAFF, reload}};
    for (const auto& c : cases) {
        int32_t start = global_time;
        EXPECT_EQ(c.key(0x21), 1);
        EXPECT_EQ(live_of_type(c.type), 1);
        EXPECT_EQ(player_stores.rounds_left[c.type], 95);
        global_time = start + c.wait - 1;
        EXPECT_EQ(c.key(0x21), 0) << c.type;
        global_time = start + c.wait;
        EXPECT_EQ(c.key(0x21), 1) << c.type;
        EXPECT_EQ(player_stores.rounds_left[c.type], 94);
        EXPECT_EQ(live_of_type(c.type), 2);
    }
    // The drones' decoy reaction goes through the same key for the user drone.
    player_stores.flare_request = 1;
    global_time += reload;
    weapons_decoy_check();
    EXPECT_EQ(player_stores.rounds_left[WEAPON_FLARE], 93);
    player_stores.rounds_left[WEAPON_CHAFF] = 0;
    global_time += reload;
    EXPECT_EQ(wpn_release_chaff(0x2E), 0) << "none left";
}

TEST_F(Firing, InLockStepPlayAReleaseIsToldTheOthersAndLeftForTheStepOfItsFrame) {
    // Every machine makes the player's round in the frame's step, the own one included: the key
    // makes nothing, tells the others once and counts the store off.
    static std::vector<int32_t> told;
    netplay.send_all = [](const void* data, int32_t length) {
        net_message m;
        if (net_read_message(static_cast<const uint8_t*>(data), length, &m)) told.push_back(m.type);
    };
    connection_type = 3;
    net_client_server = 0;
    net_game_active = 1;
    game_mode = 2;
    net_own_index = 0;
    net_state_frame = 9;
    const struct {
        int32_t type;
        int32_t (*key)(int32_t);
        int32_t message, releases, counted;
    } cases[] = {
        {24, nullptr, NET_WEAPON_FIRED, 1, 1},
        {21, nullptr, NET_WEAPON_FIRED, 1, 4},  // a burst of four
        {30, nullptr, NET_WEAPON_FIRED, 2, 2},  // a ripple of two
        {WEAPON_FLARE, wpn_release_flare, NET_FLARE, 1, 1},
        {WEAPON_CHAFF, wpn_release_chaff, NET_CHAFF, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        fly();
        rounds_reset();
        net_launch_clear();
        told.clear();
        hud_set_gun_auto(0);
        player_stores.air_mode = c.type == 30 ? 0 : 1;
        if (!c.key) select(c.type);
        int32_t before = player_stores.rounds_left[c.type];
        EXPECT_EQ(c.key ? c.key(0x21) : fire(), 1);
        EXPECT_EQ(rounds_live, 0) << "nothing at once";
        EXPECT_EQ(told, std::vector<int32_t>(static_cast<size_t>(c.releases), c.message));
        EXPECT_EQ(player_stores.rounds_left[c.type], before - c.counted);
        net_launch l{};
        for (int32_t i = 0; i < c.releases; i++) {
            ASSERT_TRUE(net_launch_take(0, 10, &l)) << "made in the next frame's step";
            EXPECT_EQ(l.weapon_type, c.type);
        }
        EXPECT_FALSE(net_launch_take(0, 10, &l));
    }
    connection_type = 0;
    net_game_active = 0;
    game_mode = 0;
    net_own_index = -1;
    netplay_use_default_calls();
}

TEST_F(Firing, GunSoundStartsOnlyInTheCockpitAndNearViewsAndStopsAfterTheBurst) {
    const struct {
        int32_t mode;
        int32_t on;
    } cases[] = {{0, 1}, {3, 1}, {4, 1}, {1, 0}, {5, 0}, {11, 0}};
    for (const auto& c : cases) {
        sound_gun_on = 0;
        gun_sound_prev = 0;
        view_mode = c.mode;
        gun_sound_flag = 1;
        weapons_update_frame();
        EXPECT_EQ(sound_gun_on, c.on) << "view " << c.mode;
        EXPECT_EQ(gun_sound_prev, 1);
        EXPECT_EQ(gun_sound_flag, 0);
        sound_gun_on = 1;
        weapons_update_frame();  // a step without a gun round
        EXPECT_EQ(sound_gun_on, 0) << "stops in view " << c.mode;
    }
    view_mode = VIEW_COCKPIT;
}

TEST_F(Firing, AFullPoolCountsOffGunAndDropsButNotMissiles) {
    for (int i = 0; i < ROUND_POOL_SIZE; i++) {
        weapon_round* r = rounds_alloc();
        ASSERT_NE(r, nullptr);
        r->type = 53;
    }
    select(24);
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(player_stores.rounds_left[24], 2) << "no round: nothing counted off";
    EXPECT_EQ(weapons_last_round, nullptr);
    hud_set_gun_auto(0);
    select(21);
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(player_stores.rounds_left[21], 510) << "as the system has it: the gun counts off";
    player_stores.air_mode = 0;
    select(30);
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(player_stores.rounds_left[30], 4) << "and so does the drop";
    rounds_reset();
}

TEST_F(Firing, RoundsStillFlyingAtTheNextFlightGiveBackTheirModels) {
    int before = pool_blocks_in_use();
    weapon_table[24].object = RACK;  // a model with parts, so it takes a block
    select(24);
    ASSERT_EQ(fire(), 1);
    EXPECT_GT(pool_blocks_in_use(), before);
    weapons_flight_reset();
    EXPECT_EQ(pool_blocks_in_use(), before);
    winfo_init();
}

TEST_F(Firing, UnlimitedWeaponsCountNothingOff) {
    unlimited_weapons = 1;
    select(24);
    float weight = weapons_get_stores_weight();
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(live_of_type(24), 1);
    EXPECT_EQ(player_stores.rounds_left[24], 2);
    EXPECT_EQ(weapons_get_stores_weight(), weight);
    unlimited_weapons = 0;
}

TEST_F(Firing, ReconPhotographsOneNewObjectAPress) {
    static const mission_object objects[] = {
        {6, 300, AIR_X + 100000, AIR_Y},  // an id above 255 is kept whole
        {3, 5, AIR_X, AIR_Y},             // not a recon target
        {6, 0, AIR_X, AIR_Y - 100000},    // id 0 ends nothing
        {6, 7, AIR_X + 839895, AIR_Y},    // just out of range
    };
    userdr_set_mission_objects(objects, 4);
    wpn_count_recon_objects();
    EXPECT_EQ(recon_total, 3);
    const char* said[] = {"RECON SENT", "RECON SENT", "NO RECON"};
    for (const char* s : said) {
        EXPECT_EQ(wpn_recon_photo(0x18), 1);
        EXPECT_STREQ(comms_last_message(), s);
    }
    ASSERT_EQ(recon_count, 2);
    EXPECT_EQ(recon_photographed[0], 300);
    EXPECT_EQ(recon_photographed[1], 0);
    failure_flags[4] = 0x01;  // "Recon Pod Fail"
    EXPECT_EQ(wpn_recon_photo(0x18), 0);
    failure_flags[4] = 0;
    // More targets than the list holds: it fills and then takes no more.
    std::vector<mission_object> many;
    for (int i = 0; i < RECON_LIST_SIZE + 5; i++) many.push_back({6, 1000 + i, AIR_X, AIR_Y});
    userdr_set_mission_objects(many.data(), static_cast<int32_t>(many.size()));
    wpn_count_recon_objects();
    for (int i = 0; i < RECON_LIST_SIZE + 5; i++) wpn_recon_photo(0x18);
    EXPECT_EQ(recon_count, RECON_LIST_SIZE);
    EXPECT_STREQ(comms_last_message(), "NO RECON");
}

// The same flight twice in one process, each after the flight reset from the same seeds: two
// mine dispensers' 42 rounds (21 flips of the second spread sign, so unreset signs show), two
// drone AAA rounds (one sound in three), a 9M114 (its side offset) and the pool's slots.
std::vector<std::string> flight_log;

struct TwoFlights : Firing {
    void SetUp() override {
        Firing::SetUp();
        loadout() = [] {
            wpn_set_hardpoint(4, 5);
            wpn_set_weapon(4, 40, 1, 3);
        };
        round_damage.hit_mobile = [](object_instance*, weapon_round* r, const int32_t*) {
            note("type %d hits", r->type);
        };
        round_damage.hit_static = [](gndobj_entry*, const int32_t*, weapon_round* r,
                                     const int32_t*) { note("type %d hits", r->type); };
        round_damage.blast = [](const int32_t* at, weapon_round* r) {
            note("type %d bursts at %d %d %d", r->type, at[0], at[1], at[2]);
        };
        round_damage.impact_effect = [](weapon_round* r) { note("type %d ends", r->type); };
    }
    void TearDown() override {
        round_damage_use_default();
        Firing::TearDown();
    }
    static void note(const char* format, auto... values) {
        char line[160];
        std::snprintf(line, sizeof line, format, values...);
        flight_log.push_back(line);
    }
    std::vector<std::string> flight() {
        flight_log.clear();
        launch_plays().clear();
        lib_random_seed = 1;
        lib_srand(1);
        global_time = 1000;
        weapons_flight_reset();
        weapons_compute_stores();
        player_stores.air_mode = 0;
        note("9M114 offset %d", round_missile_aim_offset());
        // A handle taken and given back: the next flight's search starts where this one's did.
        target_handle* h = target_alloc();
        note("handle %d", static_cast<int>(h - target_pool));
        target_release(h);
        select(40);
        EXPECT_EQ(fire(), 1);
        for (int i = 0; i < 2; i++) {
            round_activate(round_launch_ballistic(53, level_at(AIR_X, AIR_Y, 0), nullptr, nullptr));
            note("AAA %d: %zu sounds", i, launch_plays().size());
        }
        round_launch_guided(18, level_at(AIR_X, AIR_Y, 0), nullptr, nullptr,
                            drone_own_target_handle(&player), nullptr);
        note("9M114 offset %d", round_missile_aim_offset());
        for (int step = 1; step <= 240; step++) {
            global_time += 10;
            rounds_update();
            if (step % 40) continue;
            for (int i = 0; i < ROUND_POOL_SIZE; i++) {
                const weapon_round& r = round_pool[i];
                if (r.type)
                    note("step %d slot %d type %d at %d %d %d", step, i, r.type, r.vp.x, r.vp.y,
                         r.vp.z);
            }
        }
        return flight_log;
    }
};

TEST_F(TwoFlights, TheSecondFlightRepeatsTheFirst) {
    std::vector<std::string> first = flight();
    auto logged = [&](const std::string& part) {
        return std::count_if(first.begin(), first.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        });
    };
    // A bomb ripple is at least 2: two canisters, 40 bomblets and two mines.
    ASSERT_EQ(logged("type 11 bursts"), 40) << "the canisters opened";
    ASSERT_GE(logged("type 20 at"), 2) << "and laid their mines";
    ASSERT_EQ(logged("9M114 offset 840"), 1) << "drawn at its launch, 0 before";
    EXPECT_EQ(flight(), first);
}

}  // namespace

/*
 * Checks how the war model files aircraft, ground vehicles and radar coverage in records by side
 * and sector, and how it searches and draws from them. The tests link, move, hide or destroy
 * drones and read the records back through record(), where null means that the side has no record
 * in that sector. The ring search is driven with a selector that logs its calls. Draws come from
 * the war's own generator, so the tests that depend on one set its seed first.
 */
#include <algorithm>
#include <set>

#include "game/drone/userdr.h"
#include "tests/game/warmodel/war_fixture.h"

namespace {

using Sectors = WarTest;

constexpr int32_t MIG29 = 234, T80 = 90, RADAR_VEHICLE = 77;

// The list has eight places while air_count goes on counting, so the loop stops at 8. A set drops
// repeats, so a size of 8 means eight different aircraft.
std::set<const target_handle*> listed_air(const sector_record* r) {
    std::set<const target_handle*> s;
    for (int i = 0; i < std::min(r->air_count, 8); i++) s.insert(r->air[i]);
    return s;
}

TEST_F(Sectors, NineAircraftListEightCountNineAndALeavingListedOneRebuildsTheList) {
    war_init();
    task* t = new_task(2, 1);
    std::vector<drone*> jets;
    for (int i = 0; i < 9; i++) jets.push_back(place(t, MIG29, 100 * i, 0, 5000));
    const sector_record* r = record(2, S, S);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->air_count, 9);
    EXPECT_EQ(listed_air(r).count(&jets[8]->own_handle), 0u) << "the ninth is counted only";
    // A listed one leaves: the list is made again from the eight still there.
    mobobj_unlink(&jets[2]->inst);
    EXPECT_EQ(r->air_count, 8);
    std::set<const target_handle*> now = listed_air(r);
    EXPECT_EQ(now.size(), 8u);
    EXPECT_EQ(now.count(&jets[8]->own_handle), 1u) << "the unlisted one can now be found";
    EXPECT_EQ(now.count(&jets[2]->own_handle), 0u);
    // The player's aircraft entering a full list takes entry 0.
    task* ut = new_task(2, 6);
    // The eight left and this one make nine, so the list is full before the player's aircraft
    // comes in.
    place(t, MIG29, 900, 0, 5000);
    drone* player = place(ut, MIG29, 1000, 0, 5000);
    mobobj_unlink(&player->inst);
    // Set between the unlink and the link, so that the link finds the player's aircraft entering.
    // place() had already linked it as an ordinary drone, so the count goes 10, 9, 10.
    user_drone = player;
    mobobj_link(&player->inst);
    EXPECT_EQ(r->air_count, 10);
    EXPECT_EQ(r->air[0], &player->own_handle);
}

TEST_F(Sectors, EveryCountStaysRightThroughMovesHidingAndANewSide) {
    war_init();
    task* t = new_task(1, 9);
    drone* tank = place(t, T80, 0, 0, 0);
    drone* other = place(t, T80, 300, 0, 0);
    auto counts = [](int32_t side, int32_t x) {
        const sector_record* r = record(side, x, S);
        return r ? r->ground_count : -1;  // -1: no record
    };
    // The steps act in order on one tank, each from the state the last one left, so none can be
    // moved alone. The other tank stays put and keeps the allied record at S in being.
    const struct {
        const char* step;
        void (*act)(drone*);
        int32_t here, east, enemy_here;
    } steps[] = {
        {"filed", [](drone*) {}, 2, -1, -1},
        {"across the tile edge",
         [](drone* d) { mobobj_move_to(&d->inst, MID + (1 << 22) + 1000, MID, 0); }, 1, 1, -1},
        {"hidden while linked, then unlinked",
         [](drone* d) {
             // The flag changes while the tank is still counted at S + 1. The unlink must lower
             // that count all the same, or the record there would not be released.
             d->inst.flags |= INST_HIDDEN;
             mobobj_unlink(&d->inst);
         },
         1, -1, -1},
        {"linked while hidden", [](drone* d) { mobobj_link(&d->inst); }, 1, -1, -1},
        {"unhidden and linked again",
         [](drone* d) {
             // The tank was linked while hidden and so not counted: this unlink must leave the
             // count at 1, and the link after the flag is cleared makes it 2.
             mobobj_unlink(&d->inst);
             d->inst.flags &= static_cast<uint8_t>(~INST_HIDDEN);
             d->vp.x = MID + 100;
             mobobj_link(&d->inst);
         },
         2, -1, -1},
        {"rebound to the enemy while filed, then relinked",
         [](drone* d) {
             // The side sits in the flags from bit 1 up. The unlink must lower the allied count,
             // where the tank was filed, and not the enemy's, which its flags now name.
             d->inst.flags = static_cast<uint8_t>((d->inst.flags & ~INST_SIDE_MASK) | (2 << 1));
             mobobj_unlink(&d->inst);
             mobobj_link(&d->inst);
         },
         1, -1, 1},
        {"destroyed", [](drone* d) { drone_destroyed(d); }, 1, -1, -1},
    };
    for (const auto& s : steps) {
        s.act(tank);
        EXPECT_EQ(counts(1, S), s.here) << s.step;
        EXPECT_EQ(counts(1, S + 1), s.east) << s.step;
        EXPECT_EQ(counts(2, S), s.enemy_here) << s.step;
    }
    mobobj_unlink(&other->inst);
    EXPECT_EQ(record(1, S, S), nullptr) << "an empty record is released";
    EXPECT_EQ(war_allied_used, 0);
    // The peak was reached when the tank crossed the edge and S and S + 1 each had an allied
    // record.
    EXPECT_EQ(war_allied_peak, 2);
}

// A radar at sub-cell 97 of both axes looks east over a ridge of 480 ft: the floor climbs onto
// the ridge and the shadow behind it widens in proportion to the distance from the radar.
TEST_F(Sectors, TheRadarFloorClimbsOverARidgeAndWidensInItsShadow) {
    flat_terrain();
    for (int j = 0; j < TERRAIN_POSTS; j++) set_post(132, j, 480);
    for (int x = 30; x <= 35; x++)
        for (int y = 30; y <= 35; y++) gameplay_set_sector_side(1, x << 22, y << 22);
    gameplay_set_sector_side(3, 40 << 22, S << 22);
    task* t = new_task(1, 19);
    drone* radar = make(t, RADAR_VEHICLE, {{0, 0, 0, 0}, {0, 100, 0, 0}});
    // A third of the sector width 1 << 22, rounded down: sub-cells 96 to 98 make up sector 32.
    // Adding sub / 2 aims at the middle of a sub-cell, away from rounding at its edges.
    const int32_t sub = 0x155555;
    waypoint* w = radar->first_waypoint;
    waypoint_set_position(w, 97 * sub + sub / 2, 97 * sub + sub / 2, 0);
    drone* blind = make(t, RADAR_VEHICLE, {{0, 0, 0, 0}, {0, 100, 0, 0}});
    waypoint_set_position(blind->first_waypoint, (40 << 22) + 1000, MID + 1000, 0);
    drone_set_position(radar, w->x, w->y, 0);
    war_init();
    auto floor_at = [&](int32_t cx) {
        return war_allied_radar_floor(cx * sub + sub / 2, 97 * sub + sub / 2);
    };
    const int32_t base = 12800, ridge = 480 * FT;
    ASSERT_EQ(terrain_cell_max_height(99 * sub + sub / 2, 97 * sub + sub / 2), ridge);
    ASSERT_EQ(terrain_cell_max_height(100 * sub + sub / 2, 97 * sub + sub / 2), 0);
    // Sub-cell 100 is 3 from the radar with a floor of 480 ft; 101 is 4 away, so 480 / 3 * 4 = 640
    // ft; 102 is 5 away, so 640 / 4 * 5 = 800 ft.
    const struct {
        int32_t cell, floor;
    } row[] = {
        {96, base},  {97, base}, {98, ridge}, {99, ridge}, {100, ridge},
        {101, ridge / 3 * 4}, {102, ridge / 3 * 4 / 4 * 5}, {105, WAR_NOT_COVERED + 0},
    };
    for (const auto& c : row) EXPECT_EQ(floor_at(c.cell), c.floor) << "sub-cell " << c.cell;
    // Seven rings of a range-5 radar: 105 lies beyond them, in a sector without a record.
    EXPECT_EQ(war_allied_radar_at(101 * sub, 97 * sub), drone_own_target_handle(radar));
    EXPECT_EQ(war_allied_radar_down(S, S), 0);
    EXPECT_EQ(war_enemy_radar_floor(97 * sub, 97 * sub), WAR_NOT_COVERED);
    EXPECT_EQ(record(1, 40, S), nullptr) << "a radar over a sector of no side covers nothing";
    // The records of its coverage stay while drones pass through and leave.
    task* jets = new_task(1, 1);
    drone* j = place(jets, MIG29, 0, 0, 3000);
    mobobj_unlink(&j->inst);
    ASSERT_NE(record(1, S, S), nullptr);
    EXPECT_EQ(record(1, S, S)->air_count, 0);
    drone_destroyed(radar);
    EXPECT_EQ(war_allied_radar_down(S, S), 1) << "its coverage stays, but it is down";
}

// A selector that answers for the sectors it was given and notes every sector it was asked.
std::vector<std::pair<int32_t, int32_t>> asked;
std::set<std::pair<int32_t, int32_t>> answering;
target_handle answer_corner{}, answer_edge{}, answer_centre{};
// Repeated calls are logged too, which is how corners asked twice show in the size of the log.
target_handle* noting(const int32_t*, int32_t x, int32_t y, int32_t) {
    asked.emplace_back(x, y);
    if (!answering.count({x, y})) return nullptr;
    if (x == 32 && y == 32) return &answer_centre;
    return (x != 32 && y != 32) ? &answer_corner : &answer_edge;
}

TEST_F(Sectors, TheRingSearchAsksNearestRingsFirstAndCountsCornersTwice) {
    const int32_t at[3] = {MID + 1000, MID + 1000, 0};
    const int32_t T = 1 << 22;
    // Ring r has 8r sectors and its four corners are asked again, which makes 8r + 4: 12, 20 and
    // 28 for rings 1 to 3.
    const struct {
        int32_t minimum, maximum;
        size_t asked;
        int32_t farthest;
    } cases[] = {
        {0, 0, 1, 0},                      // the centre only
        {0, T, 1 + 12, 1},                 // centre and the first ring, corners twice
        {T * 3 / 2 + 1, 3 * T, 20 + 28, 3},  // above 1.5 sectors: no centre, no first ring
        {0, T * 7 / 2 + 1, 1 + 12 + 20 + 28, 3},  // above 3.5 sectors: still three rings
    };
    answering.clear();
    for (const auto& c : cases) {
        asked.clear();
        EXPECT_EQ(war_ring_search(noting, at, 2, c.minimum, c.maximum), nullptr);
        EXPECT_EQ(asked.size(), c.asked) << c.minimum << " " << c.maximum;
        int32_t far = 0, near = 99;
        for (auto& a : asked) {
            int32_t r = std::max(std::abs(a.first - 32), std::abs(a.second - 32));
            far = std::max(far, r);
            near = std::min(near, r);
        }
        EXPECT_EQ(far, c.farthest);
        if (c.minimum > T) {
            EXPECT_EQ(near, 2);
        }
    }
    // The centre's hit wins; then the first ring's, a corner twice as often as an edge.
    answering = {{32, 32}, {31, 31}, {31, 32}, {34, 34}};
    EXPECT_EQ(war_ring_search(noting, at, 2, 0, 3 * T), &answer_centre);
    answering.erase({32, 32});
    war_set_seed(12345);
    int corner = 0, edge = 0;
    // About 2000 corners and 1000 edges are expected, and the check accepts a ratio from 1.8 to
    // 2.2. The fixed seed makes every run draw the same.
    for (int i = 0; i < 3000; i++) {
        target_handle* h = war_ring_search(noting, at, 2, 0, 3 * T);
        corner += h == &answer_corner;
        edge += h == &answer_edge;
    }
    EXPECT_EQ(corner + edge, 3000) << "the ring at distance 2 is never reached";
    EXPECT_NEAR(static_cast<double>(corner) / edge, 2.0, 0.2);
}

TEST_F(Sectors, AnAircraftOnTheGroundIsNotPickedEvenWithAnotherOneUp) {
    war_init();
    task* t = new_task(2, 1);
    // Placed first, so it is entry 0: seed 0 draws it and seed 1 the other. A refused draw gives
    // null, with no second try.
    drone* parked = place(t, MIG29, 0, 0, 20);
    drone* flying = place(t, MIG29, 200, 0, 2000);
    const int32_t at[3] = {MID, MID, 0};
    // The pick is the seed modulo the two listed.
    war_set_seed(0);
    EXPECT_EQ(war_pick_air_entry(at, S, S, 2), nullptr) << "the parked one was drawn";
    war_set_seed(1);
    EXPECT_EQ(war_pick_air_entry(at, S, S, 2), &flying->own_handle);
    EXPECT_EQ(war_pick_air_entry(at, S, S, 1), nullptr) << "no allied record";
    (void)parked;
}

TEST_F(Sectors, TheWarGeneratorStepsTwiceAndStartsFromOneInLinkedPlay) {
    war_set_seed(1);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 4; i++) drawn.push_back(war_rand());
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 1103500926, 1067855711, 2125160354}));
    lib_random_seed = 12345;
    war_init();
    EXPECT_EQ(war_get_seed(), 1406936836);
    EXPECT_EQ(lib_random_seed, 2802067423u) << "the library keeps the second step";
    war_shutdown();
    // The library's seed of 777 plays no part now: the first draw is 1, just as after
    // war_set_seed(1).
    networked = 1;
    lib_random_seed = 777;
    war_init();
    EXPECT_EQ(war_rand(), 1);
    networked = 0;
}

}  // namespace

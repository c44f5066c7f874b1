#include "game/core/state.h"
#include "game/drone/movement.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

using Ground = DroneTest;

// Each member's offset from the first member, in feet: the shape of the block. (The leader
// starts at its template slot and keeps to its own waypoints, so it is left out.)
std::vector<std::pair<int32_t, int32_t>> offsets(const drone* d) {
    std::vector<std::pair<int32_t, int32_t>> r;
    const drone* o = d->members;
    for (const drone* m = d->members; m; m = m->next)
        r.emplace_back((m->vp.x - o->vp.x) / FT, (m->vp.y - o->vp.y) / FT);
    return r;
}

TEST_F(Ground, ABlockKeepsItsShapeOnALegAndTurnsItWithTheLeaderAtAWaypoint) {
    // A diamond of four tanks north 2000 ft, then east.
    task* t = new_task(2, 8);
    drone* d = make(t, 244, {{0, 0, 0, 20}, {0, 2000, 0, 20}, {3000, 2000, 0, 20}}, 1);
    movement_start();
    ASSERT_FALSE(d->flags & DF_COLUMN) << "open ground: a block";
    run(1);
    auto north = offsets(d);
    ASSERT_EQ(north.size(), 3u);
    ASSERT_NE(north[1], north[2]);
    run(20);
    EXPECT_EQ(offsets(d), north) << "the diamond drives as one";
    EXPECT_LT(ft(d->vp.y), 2000);
    // Past the corner the slots are turned a quarter to the right: (x, y) becomes (y, -x).
    run(40);
    ASSERT_GT(ft(d->vp.x), 100);
    auto east = offsets(d);
    for (size_t i = 0; i < east.size(); i++) {
        EXPECT_NEAR(east[i].first, north[i].second, 3) << i;
        EXPECT_NEAR(east[i].second, -north[i].first, 3) << i;
    }
}

TEST_F(Ground, ARaisedWaypointPutsTheFormationInColumnAndMembersFollowTheLeadersPath) {
    // The middle waypoint stands on a bridge deck, 20 ft up.
    task* t = new_task(2, 9);
    drone* d = make(t, 244,
                    {{0, 0, 0, 25}, {0, 1500, 20, 25}, {0, 5000, 0, 25}, {0, 8000, 0, 25},
                     {0, 15000, 0, 25}},
                    1);
    movement_start();
    EXPECT_TRUE(d->flags & DF_COLUMN);
    run(40);
    for (const drone* m = d->members; m; m = m->next) {
        EXPECT_EQ(m->current_waypoint, d->current_waypoint);
        EXPECT_LT(ft(m->vp.y), ft(d->vp.y)) << "behind the leader";
    }
    // Two waypoints beyond the bridge the route lies on open ground again: a block.
    run(170);
    EXPECT_FALSE(d->flags & DF_COLUMN);
}

TEST_F(Ground, LoopingVehiclesGoRoundAndOthersStopAtTheirLastWaypoint) {
    const struct {
        int32_t task_type;
        bool loops;
    } rows[] = {{21, true}, {9, false}};
    for (const auto& r : rows) {
        task_delete_all();
        mobobj_reset();
        task* t = new_task(2, r.task_type);
        drone* d = make(t, 219, {{0, 0, 0, 30}, {0, 600, 0, 30}, {600, 600, 0, 30}});
        movement_start();
        bool back_at_start = false;
        for (int s = 0; s < 60; s++) {
            run(1);
            back_at_start = back_at_start || d->current_waypoint == d->first_waypoint;
        }
        EXPECT_EQ(back_at_start, r.loops) << r.task_type;
        if (r.loops) {
            EXPECT_NE(d->speed, 0) << r.task_type;
        } else {
            EXPECT_EQ(d->speed, 0) << r.task_type;
            EXPECT_EQ(ft(d->vp.x), 600);
            EXPECT_EQ(ft(d->vp.y), 600);
        }
    }
}

TEST_F(Ground, ACarrierHoldsNineAircraftWhichRideWithItAndKeepTheirSlotWhenLaunched) {
    task* s = new_task(1, 17);
    drone* lha = make(s, 130, {{0, 0, 0, 15}, {0, 20000, 0, 15}});
    ship_setup(lha);
    ASSERT_TRUE(ship_is_carrier(lha));
    task* h = new_task(1, 1);
    std::vector<drone*> helos;
    for (int k = 0; k < 10; k++) helos.push_back(make(h, 64, {{0, 0, 0, 0}, {0, 900, 100, 60}}));
    for (int k = 0; k < 9; k++) EXPECT_TRUE(ship_park_on_carrier(helos[k])) << k;
    EXPECT_FALSE(ship_park_on_carrier(helos[9])) << "the deck is full";
    EXPECT_EQ(ship_carrier_of(helos[4]), lha);
    int32_t before[3], after[3];
    ship_slot_world_point(helos[4], before);
    movement_move_by(lha, 0, 1000 * FT, 0);
    ship_slot_world_point(helos[4], after);
    EXPECT_EQ(after[1] - before[1], 1000 * FT);
    EXPECT_EQ(after[0], before[0]);
    ship_launch_from_carrier(helos[4]);
    EXPECT_FALSE(helos[4]->flags & DF_ON_CARRIER);
    EXPECT_EQ(lha->inst.subs[lha->inst.sub_count - 5], nullptr) << "off the deck";
    // Its slot stays its own, to come back to.
    EXPECT_FALSE(ship_park_on_carrier(helos[9]));
    ship_repark(helos[4]);
    EXPECT_TRUE(helos[4]->flags & DF_ON_CARRIER);
}

}  // namespace

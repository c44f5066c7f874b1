/*
 * Checks the waypoint list a drone flies: how many it holds, how its points are lettered and
 * timed, how heights are kept and how a click on the map finds a point. SetUp gives each test a
 * new drone with no waypoints, and add appends to it through the same setters, so the order of the
 * add calls is the order of the route. The pool, the selected drone and the map view are shared,
 * so the tests compare or restore them.
 */
#include "library/graphics/view2d.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

struct Routes : DroneTest {
    drone* d = nullptr;
    void SetUp() override {
        DroneTest::SetUp();
        d = drone_new(new_task(1, 6));
    }
    waypoint* add(int32_t type, int32_t x_ft, int32_t y_ft, int32_t z_ft, int32_t speed) {
        waypoint* w = waypoint_add(d);
        waypoint_set_type(w, type);
        waypoint_set_position(w, MID + x_ft * FT, MID + y_ft * FT, z_ft * FT);
        waypoint_set_speed(w, speed);
        return w;
    }
};

// The limit belongs to one route and not to the pool: a second drone of the same task still gets
// waypoints when the first is full.
TEST_F(Routes, ARouteHoldsThirtyNineWaypointsAndTheFortiethIsRefused) {
    for (int i = 0; i < WAYPOINT_ROUTE_MAX; i++) ASSERT_NE(add(2, i, 0, 0, 100), nullptr);
    waypoint* last = waypoint_last(d->first_waypoint);
    // Counted after the route is full, so a refused add that still took a slot from the pool would
    // show as a difference.
    int32_t used = waypoint_pool_used();
    EXPECT_EQ(waypoint_add(d), nullptr);
    EXPECT_EQ(d->waypoint_count, 39);
    EXPECT_EQ(waypoint_last(d->first_waypoint), last) << "the last one is not written over";
    EXPECT_EQ(waypoint_pool_used(), used);
    EXPECT_EQ(waypoint_insert_after(d->first_waypoint), nullptr) << "nor inserted before it";
    drone* e = drone_new(d->home_task);
    EXPECT_EQ(waypoint_add(e)->type, WP_DEPARTURE);
    EXPECT_EQ(waypoint_add(e)->type, WP_TURNING);
}

TEST_F(Routes, NavigationAndTargetLettersRunApart) {
    // 21 navigation waypoints with four target waypoints among them, and one of a type that
    // keeps its letter.
    std::string nav, target;
    for (int i = 0; i < 26; i++) {
        int32_t type = i == 3 || i == 8 || i == 12 || i == 20 ? WP_TARGET : i == 15 ? 9 : 2;
        add(type, i, 0, 0, 100);
    }
    waypoint* initial = d->first_waypoint;
    for (int i = 0; i < 15; i++) initial = initial->next;
    // A letter that the lettering does not give out, set before waypoint_select, so it can only
    // survive if the pass skips this point.
    initial->letter = '?';
    waypoint_select(d->first_waypoint);
    for (waypoint* w = d->first_waypoint; w; w = w->next) {
        if (w->type == WP_TARGET) target += static_cast<char>(w->letter);
        if (w->type == 2) nav += static_cast<char>(w->letter);
    }
    EXPECT_EQ(initial->letter, '?') << "an initial point keeps its letter";
    // The 21 letters are A to S, which is 19, and then a and b. Capitals stop before the targets'
    // X, Y and Z.
    EXPECT_EQ(nav, "ABCDEFGHIJKLMNOPQRSab");
    EXPECT_EQ(target, "XYZx");
    EXPECT_EQ(waypoint_find_letter('b'), waypoint_last(d->first_waypoint));
}

// Times are in units of 200 to the second. 1100 ft at 500 ft/s is 2.2 s, cut to 2 s and so to 400.
// A leg's own time survives an unreachable predecessor, but its arrival does not.
TEST_F(Routes, LegsInWholeSecondsAndWaypointsThatAreNeverReached) {
    const struct {
        int32_t x_ft, z_ft, speed, leg_time, arrival;
    } rows[] = {
        {0, 0, 0, 0, 0},                // the first
        {1000, 0, 500 * FT, 400, 400},  // 1000 ft at 500 ft/s
        {2100, 0, 500 * FT, 400, 800},  // 1100 ft: still two whole seconds
        {2200, 0, 0, -1, -1},           // no speed
        {3200, 0, 500 * FT, 400, -1},   // after one never reached
    };
    for (const auto& r : rows) add(2, r.x_ft, 0, r.z_ft, r.speed);
    EXPECT_EQ(waypoint_recalc_all(), 1);
    waypoint* w = d->first_waypoint;
    for (const auto& r : rows) {
        EXPECT_EQ(w->leg_time, r.leg_time) << r.x_ft;
        EXPECT_EQ(w->arrival_time, r.arrival) << r.x_ft;
        w = w->next;
    }
    EXPECT_EQ(d->first_waypoint->next->leg_distance, 1000 * FT);
}

TEST_F(Routes, APointBelowGroundIsRaised) {
    waypoint* w = add(2, 0, 0, -500, 0);
    EXPECT_EQ(w->height, 0);
    waypoint_set_altitude(w, -20);
    EXPECT_EQ(w->height, 0);
    waypoint_set_altitude(w, 300 * FT);
    EXPECT_EQ(w->height, 300 * FT);
}

TEST_F(Routes, APickWithinElevenPixelsAndNotTwelve) {
    int32_t saved[VIEW2D_WORDS];
    view2d_save(saved);
    // 640,000 map units across 640 pixels make one pixel 1000 units.
    view2d_set_window(0, 0, 640, 480, MID - 320 * 1000, MID - 240 * 1000, MID + 320 * 1000,
                      MID + 240 * 1000);
    view2d_set_heading(0);
    waypoint* w = add(2, 0, 0, 0, 0);
    drone_select(d);
    view2d_point p = view2d_transform(w->x, w->y);
    int32_t sx, sy;
    view2d_window_to_screen(p.x, p.y, &sx, &sy);
    // Eleven off on both axes is over 15 pixels in a straight line, so the limit holds for each
    // axis by itself.
    EXPECT_EQ(waypoint_pick(sx + 11, sy - 11), w);
    EXPECT_EQ(waypoint_pick(sx + 12, sy), nullptr);
    EXPECT_EQ(waypoint_pick(sx, sy - 12), nullptr);
    // Another drone of the task is searched too, and becomes the planner's.
    drone* other = drone_new(d->home_task);
    waypoint* v = waypoint_add(other);
    waypoint_set_position(v, MID + 100 * FT, MID, 0);
    drone_select(d);
    view2d_point q = view2d_transform(v->x, v->y);
    view2d_window_to_screen(q.x, q.y, &sx, &sy);
    EXPECT_EQ(waypoint_pick(sx, sy), v);
    EXPECT_EQ(planner_drone, other);
    view2d_restore(saved);
}

}  // namespace

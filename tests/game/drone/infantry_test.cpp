/*
 * Drives soldiers, casualty groups and gun crews through walking, boarding, leaving, aiming and
 * dying, and checks the state kept in their human_body. The fixture replaces the movement data
 * with short artificial cycles, so the lengths of strides and falls are known. Tests then either
 * run every drone through steps, or call human_update on one shooter to watch it alone. Where a
 * situation would take long to reach, the body's action, flags and timers are written by hand
 * after movement_start and a first step or two.
 */
#include "game/core/state.h"
#include "game/drone/human.h"
#include "game/drone/movement.h"
#include "game/core/forces.h"
#include "game/weapons/damage.h"
#include "game/weapons/winfo.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

struct Infantry : DroneTest {
    void SetUp() override {
        DroneTest::SetUp();
        static bool loaded = false;
        // movement_files is global and outlives a test, so it is filled once for the whole run.
        if (!loaded) {
            // A walk whose stride cycle is 1000 ms and 5 ft; the rest loop and the once-only
            // animations short.
            for (int i = 0; i < MOVEMENT_FILES; i++) {
                movement_file& f = movement_files[i];
                // Kind 'L' covers the rest entry 0 and the walks 1 to 22; later entries are 'I'.
                // Entry 0 loops but keeps the short 300 ms cycle, because just 1 to 22 get the
                // walk's cycle and stride.
                f.kind = (i >= 1 && i <= 22) || i == 0 ? 'L' : 'I';
                f.frames = 2;
                f.cycle = i >= 1 && i <= 22 ? 1000 : 300;
                f.stride = i >= 1 && i <= 22 ? 1500 : 1;
                f.frame.assign(2, movement_frame{});
            }
            loaded = true;
        }
        frame_step = 0.01;
        human_reset();
        people_picked_up = people_set_down = 0;
        user_passengers = 0;
    }
    static human_body* body(drone* d) { return static_cast<human_body*>(d->body); }
    static void steps(int n) {
        for (int i = 0; i < n; i++) {
            movement_update_all();
            global_time += 1;
        }
    }
};

TEST_F(Infantry, ASoldierStopsOnlyAtTheEndOfAStride) {
    task* t = new_task(2, 9);
    drone* s = make(t, 916, {{0, 0, 0, 3}, {0, 100, 0, 3, 12}, {0, 400, 0, 3, 12}});
    movement_start();
    int within = 0;
    bool stopped = false;
    for (int i = 0; i < 6000 && !stopped; i++) {
        // Both conditions are read before the step, because the step that ends the walk may also
        // change the distance left and the stride flag. 0x500 is the 5 ft named in the check
        // below.
        bool was_close = s->remaining < 0x500 && body(s)->body_state == BODY_MOVING;
        bool stride_done = body(s)->flags & HB_STRIDE_DONE;
        steps(1);
        if (body(s)->body_state == BODY_REST && was_close) {
            stopped = true;
            EXPECT_TRUE(stride_done) << "stopped as a stride ended";
        } else if (was_close) {
            // Counts steps taken inside the distance without stopping; a soldier that halted as
            // soon as it came close would leave this near 0.
            within++;
        }
    }
    EXPECT_TRUE(stopped);
    EXPECT_GT(within, 3) << "walked on inside 5 ft until its stride was done";
    EXPECT_NEAR(ft(s->vp.y), 100, 6);
    EXPECT_EQ(body(s)->action, ACT_GUARD) << "a Human attack waypoint";
}

TEST_F(Infantry, FollowersWalkToTheirSlotsAroundTheWaypointNeverOntoIt) {
    task* t = new_task(2, 9);
    drone* leader = make(t, 0, {{0, 0, 0, 3}, {0, 300, 0, 3, 2}, {0, 900, 0, 3, 2}}, 90);
    movement_start();
    steps(2);
    const waypoint* w = leader->current_waypoint;
    EXPECT_EQ(body(leader)->dest[0], w->x);
    EXPECT_EQ(body(leader)->dest[1], w->y);
    int followers = 0;
    for (drone* m = leader->members; m; m = m->next, followers++) {
        human_body* b = body(m);
        EXPECT_EQ(b->leader, leader);
        EXPECT_FALSE(b->flags & HB_POINT_MAN);
        // The leader's destination is the waypoint itself, while a follower's x differs from it by
        // its place in the formation.
        EXPECT_NE(b->dest[0], w->x) << "its slot lies beside the point";
        EXPECT_EQ(b->body_state, BODY_MOVING);
    }
    EXPECT_EQ(followers, 3);
}

TEST_F(Infantry, ACasualtyGroupBoardsAsThreeAndDiesWithEitherBearer) {
    const struct {
        int killed;  // 0 front bearer, 1 rear bearer, 2 the casualty
        bool group_dies;
    } rows[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& r : rows) {
        task_delete_all();
        mobobj_reset();
        task* t = new_task(1, 9);
        drone* front = make(t, 0, {{0, 0, 0, 3}, {0, 300, 0, 3, 2}}, 141);
        movement_start();
        steps(2);
        drone *rear = nullptr, *casualty = nullptr;
        for (drone* m = front->members; m; m = m->next) (m->inst.object == 1013 ? casualty : rear) = m;
        ASSERT_NE(rear, nullptr);
        ASSERT_NE(casualty, nullptr);
        EXPECT_TRUE(body(front)->flags & HB_FRONT_BEARER);
        EXPECT_TRUE(body(rear)->flags & HB_REAR_BEARER);
        drone* victims[3] = {front, rear, casualty};
        damage_destroy_mobile(&victims[r.killed]->inst, 0);
        for (drone* d : victims) {
            bool dead = d->dead;
            // The one that was hit is dead in all three rows. Losing either bearer takes the other
            // two along; losing the casualty leaves both bearers alive.
            EXPECT_EQ(dead, d == victims[r.killed] || r.group_dies) << r.killed;
        }
    }
    // Boarding the player's aircraft: the front bearer brings the other two.
    task_delete_all();
    mobobj_reset();
    task* mine = new_task(1, 1);
    drone* heli = make(mine, 64, {{0, 40, 0, 0}, {0, 900, 500, 80}});
    task* t = new_task(1, 9);
    drone* front = make(t, 0, {{0, 0, 0, 3}, {0, 10, 0, 3, 14}}, 141);
    movement_start();
    user_drone = heli;
    steps(2);
    human_body* fb = body(front);
    // Boarding is entered by hand, as if the front bearer had already been called to the aircraft.
    // The other two get no such state, so the counts of 3 below show that they came aboard with
    // him.
    fb->flags |= HB_BOARDING | HB_NOTIFIED;
    fb->attached = heli;
    fb->action = ACT_BOARD;
    fb->move_mode = MOVE_INTO_VEHICLE;
    fb->wanted_speed = 0x870;
    fb->body_state = BODY_MOVING;
    for (int i = 0; i < 3000 && !(front->flags & DF_ABOARD); i++) {
        fb->flags |= HB_NOTIFIED;  // the aircraft sits on the ground
        steps(1);
    }
    EXPECT_TRUE(front->flags & DF_ABOARD);
    EXPECT_EQ(user_passengers, 3);
    EXPECT_EQ(people_picked_up, 3);
    user_drone = nullptr;
}

TEST_F(Infantry, ARidingGroupLeavesOneByOneToAlternateSides) {
    task* v = new_task(2, 1);
    drone* heli = make(v, 686, {{0, 0, 0, 0}, {0, 900, 0, 0}});
    task* t = new_task(2, 9);
    drone* leader = make(t, 0, {{0, 0, 0, 3}, {0, 900, 0, 3, 2}}, 90);
    // Both settings come before movement_start, so that the group is already aboard when it
    // starts.
    drone_set_onboard(leader, 1);
    leader->onboard = 1;
    movement_start();
    ASSERT_TRUE(leader->flags & DF_ABOARD);
    steps(1);
    std::vector<drone*> group = {leader};
    for (drone* m = leader->members; m; m = m->next) group.push_back(m);
    for (drone* s : group) human_vehicle_notify(s, heli);
    for (drone* s : group) {
        int32_t slot = static_cast<int32_t>(body(s)->flags & HB_SLOT_MASK);
        EXPECT_EQ(body(s)->action, ACT_LEAVE);
        // The wait grows by 30 clock units a slot: slot 0 leaves at once, slot 3 after 90, which
        // the 100 steps below cover.
        EXPECT_EQ(body(s)->hold_until, global_time + slot * 30) << slot;
    }
    steps(100);
    for (drone* s : group) {
        int32_t slot = static_cast<int32_t>(body(s)->flags & HB_SLOT_MASK);
        bool right = s->vp.x > heli->vp.x;
        EXPECT_EQ(right, slot % 2 == 0) << "even slots to the right, odd to the left: " << slot;
        EXPECT_FALSE(s->flags & DF_ABOARD);
    }
}

TEST_F(Infantry, ADeadSoldierFallsInSightAndThePointPassesOn) {
    task* t = new_task(2, 9);
    drone* leader = make(t, 0, {{0, 0, 0, 3}, {0, 300, 0, 3, 2}, {0, 900, 0, 3, 2}}, 90);
    movement_start();
    steps(2);
    int32_t live = t->live;
    damage_destroy_mobile(&leader->inst, 0);
    EXPECT_TRUE(leader->dead);
    EXPECT_EQ(t->live, live - 1);
    EXPECT_FALSE(leader->inst.flags & INST_HIDDEN) << "seen falling";
    EXPECT_EQ(body(leader)->body_state, BODY_DYING);
    EXPECT_EQ(body(leader)->animation, ANIM_DIE_N);
    EXPECT_TRUE(body(leader->members)->flags & HB_POINT_MAN);
    damage_destroy_mobile(&leader->members->inst, 0);
    EXPECT_EQ(body(leader->members)->animation, ANIM_DIE_N + 1) << "the next fall";
    // The once-only test animations last 300 ms, so one second is ample for the fall to end.
    steps(100);
    EXPECT_TRUE(body(leader)->flags & HB_DEATH_DONE);
}

}  // namespace

namespace {
TEST_F(Infantry, SoldiersAndGunsSwingAfterTheirTargetWithinTheirRates) {
    const struct {
        int32_t formation, type;  // the shooter: a rifleman's group, or a gun and its crew
        int32_t turn_rate, elevation_rate, elevation_limit;
    } rows[] = {{90, 916, 90, 10000, 10000}, {133, 852, 90, 5000, 1000}};
    for (const auto& r : rows) {
        task_delete_all();
        mobobj_reset();
        task* t = new_task(2, 9);
        drone* s = make(t, 0, {{0, 0, 0, 0}, {0, 100, 0, 0, 12}}, r.formation);
        task* air = new_task(1, 1);
        // A helicopter behind the shooter and high above it.
        drone* target = make(air, 64, {{0, -600, 900, 100}, {0, -9000, 900, 100}});
        movement_start();
        steps(1);
        s->current_target = &target->own_handle;
        human_body* b = body(s);
        // A gun turns through its leader drone but is elevated through its first crew member, so
        // the elevation is read there; a rifleman has both in his own body. animation_time serves
        // as the elevation here.
        human_body* aim_body = r.type == 852 ? body(s->members) : b;
        if (r.type != 852) {
            b->body_state = BODY_HOLD_STAND;
            b->hold_until = global_time + 100000;
            b->animation_time = 0;
        } else {
            b->next_check = global_time + 100000;  // no search: the target stays
        }
        binary_angle h = s->heading;
        int32_t e = aim_body->animation_time;
        // Limits for one step: at 90 degrees a second and 0.01 s the turn is 0.9 degrees, and an
        // elevation rate of 10000 gives 100. The half turn thus needs about 200 steps, and the
        // loop gives 300.
        int32_t most_turn = mul31(r.turn_rate * 11930465, delta_time);
        int32_t most_rise = mul31(r.elevation_rate, delta_time);
        for (int i = 0; i < 300; i++) {
            human_update(s);
            global_time += 1;
            // The unsigned difference cast to signed stays small even when the heading crosses
            // north.
            EXPECT_LE(std::abs(static_cast<int32_t>(s->heading - h)), most_turn + 1) << r.type;
            EXPECT_LE(std::abs(aim_body->animation_time - e), most_rise + 1) << r.type;
            h = s->heading;
            e = aim_body->animation_time;
        }
        EXPECT_NEAR(s->heading / 11930465.0, 180, 2) << "turned to face it";
        EXPECT_GT(aim_body->animation_time, 0) << "raised toward it";
        EXPECT_LE(aim_body->animation_time, r.elevation_limit);
    }
}

TEST_F(Infantry, ReloadTimesFollowTheBurstsAndTheForces) {
    const weapon_info& w = weapon_table[46];
    // Skill scales the burst length, but never below one shot. With n = 5, a shot count of 15 ends
    // the third burst and waits the pause, while 16 waits just the reload.
    int32_t n = std::max(1, w.burst_length * forces_skill_percent() / 100);
    int32_t plain = w.reload * forces_reload_percent() / 100;
    int32_t pause = ((w.flags & WFLAG_BURST) ? w.burst_pause : w.reload) * forces_reload_percent() / 100;
    EXPECT_EQ(human_reload_time(46, n * 3 + 1), plain);
    EXPECT_EQ(human_reload_time(46, n * 3), pause) << "a burst's end waits the pause";
    EXPECT_EQ(human_reload_time(0, 5), 0);
    EXPECT_EQ(human_reload_time(500, 5), 0);
}
}  // namespace

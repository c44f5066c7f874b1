/*
 * Checks the drone pool and the view keys against exact numbers. Each test builds its tasks with
 * new_task or task_new and hangs drones and their formation members on them, then looks at the
 * lists, counts and globals that the calls leave behind. Errors that would end the program are
 * caught by fatal_of, which hands back their text for matching. The view tests walk over the same
 * task and member lists, and keep their place in viewed_drone between presses.
 */
#include "game/avionics/views.h"
#include "game/core/forces.h"
#include "game/models/models.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

using Pool = DroneTest;

TEST_F(Pool, DronesAndMembersAreNumberedAndNoNumberRepeatsAfterADeletion) {
    task* t = new_task(2, 9);
    drone* d0 = drone_new(t);
    drone* d1 = drone_new(t);
    drone* d2 = drone_new(t);
    EXPECT_EQ(d0->number, 0);
    EXPECT_EQ(d1->number, 1);
    EXPECT_EQ(d2->number, 2);
    // Formation 1 is four tanks: the leader and three members, numbered from the leader's.
    const struct {
        drone* leader;
        // Equals 100 x (leader's number + 1) + 1: leader 0 starts at 101, leader 2 at 301.
        int32_t first_member;
    } rows[] = {{d0, 101}, {d1, 201}, {d2, 301}};
    for (const auto& r : rows) {
        drone_set_formation(r.leader, 1);
        std::vector<int32_t> numbers;
        for (drone* m = r.leader->members; m; m = m->next) numbers.push_back(m->number);
        // The head of the list is the newest member.
        EXPECT_EQ(numbers,
                  (std::vector<int32_t>{r.first_member + 2, r.first_member + 1, r.first_member}));
    }
    EXPECT_EQ(t->live, 3 + 9);
    drone_delete(d1);
    EXPECT_EQ(t->live, 2 + 6) << "a live drone leaves the count with its members";
    // Number 1 is free by now, but d2 still holds 2, so the next is 3 and the gap stays open.
    EXPECT_EQ(drone_new(t)->number, 3);
    drone_delete(d2);
    drone_delete(task_first_drone(t)->next);  // the drone numbered 3
    // Only d0 is left as a leader. Its members 101 to 103 do not count towards the highest, or
    // this would be 104.
    EXPECT_EQ(drone_new(t)->number, 1) << "one more than the highest left";
    // Tasks number the same way.
    task* t2 = task_new();
    task* t3 = task_new();
    EXPECT_EQ(t2->number, 1);
    EXPECT_EQ(t3->number, 2);
    task_delete(t2);
    // Tasks 0 and 2 remain, so the freed 1 is passed over here too.
    EXPECT_EQ(task_new()->number, 3);
}

TEST_F(Pool, The401stDroneIsFatalAndMembersCountAgainstThePool) {
    task* t = new_task(1, 9);
    drone* d = drone_new(t);
    drone_set_formation(d, 3);  // sixteen vehicles
    // The leader and its fifteen members already fill 16 places, so counting from 16 fills the
    // pool exactly.
    for (int i = 16; i < DRONE_POOL_SIZE; i++) drone_new(t);
    EXPECT_EQ(drone_pool_used(), DRONE_POOL_SIZE);
    EXPECT_NE(fatal_of([&] {
                  drone_new(t);
              }).find("Allocate Drone - too many drones used (MAX 400 (257k))"),
              std::string::npos);
}

TEST_F(Pool, DroneRandomStepsTheSeedAndReturnsMinusTheOldOne) {
    const struct {
        uint32_t seed;
        int32_t result;
        // The next seed packs two draws of the library generator, the first in the upper 16 bits.
        // Seed 1 draws 16838 and 5758, and 16838 x 65536 + 5758 = 1103500926.
        uint32_t next_seed;
    } rows[] = {{1, -1, 1103500926u}, {0, 0, 21468u}};
    for (const auto& r : rows) {
        drone d{};
        d.seed = r.seed;
        EXPECT_EQ(drone_random(&d), r.result) << r.seed;
        EXPECT_EQ(d.seed, r.next_seed) << r.seed;
        // The library's own seed is overwritten: it ends two steps on from the drone's seed,
        // whatever it held before.
        EXPECT_EQ(lib_random_seed, (r.seed * 1103515245u + 12345u) * 1103515245u + 12345u);
    }
}

TEST_F(Pool, AttentionRadiusByTaskTypeAndTheEnemysForces) {
    int32_t saved = forces_type;
    forces_type = -1;
    ASSERT_EQ(forces_attention_percent(), 50);
    const struct {
        // The percentage cuts side 2 only: type 15 gives 13516800 on side 1 and 50% of that,
        // 6758400, on side 2.
        int32_t side, type, radius;
    } rows[] = {{2, 15, 6758400}, {1, 15, 13516800}, {1, 3, 9461760}, {2, 10, 0}, {1, 1, 5406720}};
    for (const auto& r : rows) {
        task* t = new_task(r.side, r.type);
        EXPECT_EQ(drone_new(t)->attention, r.radius) << r.side << " " << r.type;
    }
    task* t = new_task(1, 1);
    drone* d = drone_new(t);
    // drone_new sets the radius itself, so the type is changed only afterwards; the fatal error
    // then comes from the call under test.
    t->type = 23;
    EXPECT_NE(fatal_of([&] {
                  drone_set_attention(d);
              }).find("Can't set attention level for unknown task type"),
              std::string::npos);
    forces_type = saved;
}

TEST_F(Pool, DeletingThePlannerDronePicksTheNextThenThePreviousThenNone) {
    task* t = new_task(1, 9);
    drone* a = drone_new(t);
    drone* b = drone_new(t);
    drone* c = drone_new(t);
    drone_select(b);
    // Each deletion moves the selection, and the next one relies on it: c is deleted as the
    // planner's drone only because b's deletion chose it.
    drone_delete(b);
    EXPECT_EQ(planner_drone, c) << "the middle one's successor";
    drone_delete(c);
    EXPECT_EQ(planner_drone, a) << "the last one's predecessor";
    drone_delete(a);
    EXPECT_EQ(planner_drone, nullptr);
    EXPECT_EQ(t->first, nullptr);
}

TEST_F(Pool, SideBitsAreFixedAtCreation) {
    task* t = new_task(2, 9);
    drone* d = drone_new(t);
    task_set_side(t, 1);
    drone* e = drone_new(t);
    EXPECT_EQ(drone_side(d), 2);
    EXPECT_EQ(drone_side(e), 1);
    // The task is on side 1 by now, so members on side 2 can only have it from their leader.
    drone_set_formation(d, 1);
    EXPECT_EQ(drone_side(d->members), 2) << "members take the leader's side";
}

TEST_F(Pool, SubObjectSetsSwitchAt90FeetAndTheClassSpeed) {
    // The MIG 29: its full set on the ground, nothing of it in the air.
    task* t = new_task(2, 6);
    drone* jet = drone_new(t);
    drone_set_object_type(jet, 234);
    EXPECT_TRUE(jet->flags & DF_FULL_SET);
    EXPECT_EQ(drone_sub_objects[0], 1199);
    drone* heli = drone_new(t);
    drone_set_object_type(heli, 990);
    const struct {
        // Both limits must hold for the full set: below 90 ft, and below 180 knots for the jet or
        // 60 for the helicopter.
        drone* d;
        int32_t z_ft, knots;
        bool full;
    } rows[] = {
        {jet, 0, 179, true}, {jet, 0, 181, false}, {jet, 89, 0, true},  {jet, 91, 0, false},
        {heli, 0, 59, true}, {heli, 0, 61, false}, {heli, 89, 0, true},
    };
    for (const auto& r : rows) {
        r.d->vp.z = r.z_ft * FT;
        r.d->speed = r.knots * KNOTS;
        drone_sub_object_lod(r.d);
        EXPECT_EQ((r.d->flags & DF_FULL_SET) != 0, r.full)
            << r.d->inst.object << " at " << r.z_ft << " ft " << r.knots << " kn";
    }
    // Both types put their full set in the same entries, so 859 replaces the jet's 1199. The last
    // row must leave the helicopter with its full set for this to hold.
    EXPECT_EQ(drone_sub_objects[0], 859) << "the helicopter's full set written back";
}

struct Views : DroneTest {
    std::vector<drone*> shown;
    // Each press's drone.
    std::vector<drone*> press(int32_t (*key)(int32_t), int n) {
        std::vector<drone*> out;
        for (int i = 0; i < n; i++) {
            key(0x58);
            out.push_back(viewed_drone);
        }
        return out;
    }
};

TEST_F(Views, TheWalkGoesThroughMembersAndTasksAndSkipsWhatIsNotShown) {
    task* a = new_task(1, 6);
    drone* jet = drone_new(a);
    drone_set_object_type(jet, 453);
    drone* truck = drone_new(a);
    drone_set_object_type(truck, 219);  // class 4: skipped
    task* b = new_task(2, 8);
    drone* tank = drone_new(b);
    drone_set_formation(tank, 1);  // a leader and three members
    drone* m3 = tank->members;
    drone* m2 = m3->next;
    drone* m1 = m2->next;
    drone* late = drone_new(b);
    drone_set_object_type(late, 130);
    late->start_time = 1000;  // not yet started
    drone* hidden = drone_new(b);
    drone_set_object_type(hidden, 64);
    hidden->inst.flags |= INST_HIDDEN;
    user_drone = jet;
    viewed_drone = nullptr;
    // Members come newest first, as their list is linked, and the sixth press wraps round to the
    // jet.
    EXPECT_EQ(press(drone_view_next, 6), (std::vector<drone*>{jet, tank, m3, m2, m1, jet}));
    EXPECT_EQ(view_mode, VIEW_DRONE);
    EXPECT_EQ(drone_camera_object, &jet->inst);
    EXPECT_EQ(press(drone_view_prev, 5), (std::vector<drone*>{m1, m2, m3, tank, jet}));
    // A start time equal to the clock counts as started, so late now joins the walk after m1,
    // while the hidden drone stays out.
    global_time = 1000;
    EXPECT_EQ(press(drone_view_next, 6), (std::vector<drone*>{tank, m3, m2, m1, late, jet}));
}

TEST_F(Views, ALapWithoutACandidateKeepsTheView) {
    task* a = new_task(1, 9);
    drone* t1 = drone_new(a);
    drone_set_object_type(t1, 219);
    drone* t2 = drone_new(a);
    drone_set_object_type(t2, 523);
    user_drone = nullptr;
    // The view starts on a drone the walk would skip, so view_mode staying 0 shows that a full lap
    // did not select it anew.
    viewed_drone = t1;
    view_mode = 0;
    drone_view_next(0x58);
    drone_view_prev(0x58);
    EXPECT_EQ(viewed_drone, t1);
    EXPECT_EQ(view_mode, 0);
}

}  // namespace

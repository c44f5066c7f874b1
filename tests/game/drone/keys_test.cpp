/*
 * Presses the player's keys through their handlers and checks the gear, brakes, lights and
 * wingmen, and then the map's sectors. The handlers work on global state, so the fixture resets
 * that state, makes a leader with two wingmen and points user_drone at the leader before a test. A
 * key starts a movement and frames carries it on, which is why states are checked both right after
 * a press and after some seconds.
 */
#include "game/core/state.h"
#include "game/drone/movement.h"
#include "game/gameplay/gameplay.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "tests/game/drone/drone_fixture.h"

namespace {

struct Keys : DroneTest {
    task* user = nullptr;
    drone *lead = nullptr, *wing1 = nullptr, *wing2 = nullptr;
    // userdr_sound_play takes a plain function, which has no test object to write to, so the list
    // is static and has to be cleared in SetUp.
    static inline std::vector<int32_t> samples;
    static int32_t heard(int32_t sample, int32_t, int32_t) {
        samples.push_back(sample);
        return 0;
    }
    void SetUp() override {
        DroneTest::SetUp();
        user = new_task(1, 6);
        task_set_user(user);
        lead = make(user, 606, {{0, 0, 3000, 300}, {0, 20000, 3000, 300}});
        auto route = std::initializer_list<point>{{500, 0, 3000, 300},
                                                  {500, 9000, 3000, 300},
                                                  {-4000, 9000, 3000, 300},
                                                  {-9000, 0, 1500, 250, WP_APPROACH},
                                                  {-8000, 0, 0, 150, 7}};
        wing1 = make(user, 453, route);
        wing2 = make(user, 453, route);
        movement_start();
        user_drone = lead;
        samples.clear();
        userdr_sound_play = heard;
        userdr_gear_state = GEAR_UP;
        userdr_airbrake_state = AIRBRAKE_CLOSED;
        userdr_wheel_brake = 0;
        userdr_lights = 0;
        flight_model.ground = 0;
        frames(0.01);  // the parts at rest
    }
    static void frames(double seconds) {
        // One call stands for a hundredth of a second, so frames(2.1) makes 210 calls.
        for (int i = 0; i < static_cast<int>(seconds * 100); i++) userdr_update_parts();
    }
};

TEST_F(Keys, GearGoesThroughItsStatesWithTheirSoundsAndIgnoresTheKeyMidway) {
    userdr_toggle_gear(0x22);
    EXPECT_EQ(userdr_gear_state, GEAR_LOWERING);
    userdr_toggle_gear(0x22);
    EXPECT_EQ(userdr_gear_state, GEAR_LOWERING) << "the key waits for the gear";
    // Doors and legs take about 2 seconds each, for the doors 90 degrees at 45 a second; the extra
    // tenth makes sure that the stage has ended. Raising runs the stages in reverse, so its sounds
    // are 45, then 46.
    frames(2.1);
    EXPECT_EQ(userdr_gear_state, GEAR_LEGS_LOWERING) << "doors open after 2 s at 45 deg/s";
    frames(2.1);
    EXPECT_EQ(userdr_gear_state, GEAR_DOWN);
    EXPECT_EQ(samples, (std::vector<int32_t>{46, 45}));
    userdr_toggle_gear(0x22);
    frames(4.3);
    EXPECT_EQ(userdr_gear_state, GEAR_UP);
    EXPECT_EQ(samples, (std::vector<int32_t>{46, 45, 45, 46}));
    // On the ground the key does nothing.
    flight_model.ground = 1;
    userdr_toggle_gear(0x22);
    EXPECT_EQ(userdr_gear_state, GEAR_UP);
}

TEST_F(Keys, SpeedBrakeOpensToItsTravelForTheSpeedAndTheWheelBrakeTogglesItsLight) {
    const struct {
        int32_t knots;
        double degrees;
    } rows[] = {{150, 45}, {400, 32.5}, {700, 20}};
    for (const auto& r : rows) {
        userdr_airbrake_state = AIRBRAKE_CLOSED;
        frames(2);
        flight_model.knots = r.knots;
        userdr_toggle_airbrake(0x30);
        // The light follows the key at once, before the brake has moved; in the same way it goes
        // out as closing begins.
        EXPECT_EQ(userdr_lights & LIGHT_SPEED_BRAKE, LIGHT_SPEED_BRAKE);
        frames(1.5);
        EXPECT_EQ(userdr_airbrake_state, AIRBRAKE_OPEN) << r.knots;
        EXPECT_NEAR(userdr_airbrake_angle() / 11930465.0, r.degrees, 0.6) << r.knots;
        userdr_toggle_airbrake(0x30);
        EXPECT_EQ(userdr_lights & LIGHT_SPEED_BRAKE, 0);
    }
    userdr_toggle_wheel_brake(0x11);
    EXPECT_EQ(userdr_lights, LIGHT_WHEEL_BRAKE);
    userdr_toggle_wheel_brake(0x11);
    EXPECT_EQ(userdr_lights, 0);
}

TEST_F(Keys, WingmanOrdersGoToTheFirstWingmanAloneOrToTheWholeGroup) {
    waypoint* was = wing1->current_waypoint;
    wingman_command(0x2003);  // Ctrl+2: follow me
    EXPECT_TRUE(wing1->flags & DF_FOLLOWING);
    EXPECT_FALSE(wing2->flags & DF_FOLLOWING) << "one wingman only";
    wingman_command(0x4002);  // Shift+1: the group goes home
    for (drone* w : {wing1, wing2}) {
        EXPECT_TRUE(w->flags & DF_GOING_HOME);
        EXPECT_FALSE(w->flags & DF_FOLLOWING);
        EXPECT_EQ(w->current_waypoint->type, WP_APPROACH);
    }
    // The waypoint kept for resuming is the one from before both orders, so following the leader
    // did not disturb it.
    EXPECT_EQ(wing1->resume_waypoint, was);
    wingman_command(0x2005);  // Ctrl+4: resume
    EXPECT_FALSE(wing1->flags & DF_GOING_HOME);
    EXPECT_EQ(wing1->current_waypoint, was);
    EXPECT_TRUE(wing2->flags & DF_GOING_HOME);
    // Attack without a designated target changes nothing.
    designated_target = {};
    wingman_command(0x2004);
    EXPECT_EQ(wing1->current_target, nullptr);
    EXPECT_NE(fatal_of([] { wingman_command(0x2009); }), "");
}

TEST_F(Keys, GameplayObjectsFillTheirKindsSlotsAndARemovalClosesTheGap) {
    gameplay_init_sectors();
    const int32_t x = MID, y = MID;
    gameplay_set_sector_side(2, x, y);
    EXPECT_EQ(gameplay_sector_side(x, y), 2);
    EXPECT_EQ(gameplay_sector_side(-1, y), 0) << "outside the map";
    // A sector is 2^22 units wide, so tanks 4096 units apart share one, which has four places for
    // this kind.
    for (int k = 0; k < 5; k++) gameplay_add_object(GP_TANKS, x + k * 4096, y);
    int32_t count = 0;
    gameplay_object** slots =
        gameplay_kind_slots(gameplay_sector_grid[x >> 22][y >> 22], GP_TANKS, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(gameplay_objects_used(), 4) << "the fifth found no slot";
    // Removing the second tank moves the later ones forward in their order and leaves the last
    // slot empty.
    gameplay_remove_object(GP_TANKS, x + 4096, y);
    const int32_t left[] = {x, x + 2 * 4096, x + 3 * 4096};
    for (int k = 0; k < 3; k++) EXPECT_EQ(slots[k]->x, left[k]) << k;
    EXPECT_EQ(slots[3], nullptr);
    // The front lies where a sector's neighbour has another side.
    gameplay_build_front_map();
    EXPECT_EQ(front_distance_map[x >> 22][y >> 22], 0);
    // The sector just east of x also borders another side and counts as front with distance 0, so
    // three sectors east is 2 away, not 3.
    EXPECT_EQ(front_distance_map[(x >> 22) + 3][y >> 22], 2);
    EXPECT_NE(fatal_of([&] { gameplay_add_object(9, x, y); }), "");
}

}  // namespace

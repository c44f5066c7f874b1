// Autoland: the route's last two waypoints give way to the approach and the landing point, the
// messages come in their order, and disengaging or the end of the flight gives the route back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/ils.h"
#include "game/core/state.h"
#include "game/drone/airwater.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/drone/waypoint.h"
#include "game/drone/movement.h"
#include "library/system/key.h"
#include "game/models/models.h"
#include "game/netplay/msgarea.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"

namespace {

constexpr int32_t FT = 256;

// The newest message-area lines, oldest first, since the area was wiped.
std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& line : msg_text)
        if (line[0]) out.push_back(line);
    return out;
}

struct Autoland : testing::Test {
    drone d{};
    std::vector<waypoint> route;
    gndobj_list* saved_grid = gndobjs_grid;
    std::vector<gndobj_list> lists = std::vector<gndobj_list>(GNDOBJ_TILES);
    gndobj_entry beacon{ILS_BEACON_OBJECT, 8000, 8000, 0x4000, 0, 0};  // heading 90: runway 09
    void SetUp() override {
        trig_init();
        msg_reset_area();
        // One airfield with its beacon in tile (10, 10).
        uint8_t file[36] = {1, 0, 0, 0, 'F', 'I', 'E', 'L', 'D'};
        int32_t x = (10 << 22) + 8000 * FT, y = x;
        for (int i = 0; i < 4; i++) {
            file[4 + 24 + i] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i));
            file[4 + 28 + i] = static_cast<uint8_t>(static_cast<uint32_t>(y) >> (8 * i));
        }
        ils_read_airfield_image(file, sizeof file);
        lists[10 * 64 + 10] = {1, &beacon};
        gndobjs_grid = lists.data();
        ils_collect_beacons();
        ils_selected = 0;
        wind_direction = static_cast<int32_t>(90u * 11930465u);
        user_drone = &d;
        autoland_reset();
    }
    void TearDown() override {
        autoland_reset();
        user_drone = nullptr;
        gndobjs_grid = saved_grid;
        ils_read_airfield_image(nullptr, 0);
    }
    void make_route(int n) {
        route.assign(n, waypoint{});
        for (int i = 0; i < n; i++) {
            route[i].prev = i > 0 ? &route[i - 1] : nullptr;
            route[i].next = i + 1 < n ? &route[i + 1] : nullptr;
            route[i].owner = &d;
            route[i].letter = static_cast<uint8_t>('a' + i);
        }
        d.first_waypoint = d.current_waypoint = n ? &route[0] : nullptr;
    }
    std::string letters() const {
        std::string s;
        for (const waypoint* w = d.first_waypoint; w && s.size() < 10; w = w->next) s += static_cast<char>(w->letter);
        return s;
    }
};

TEST_F(Autoland, AThreeWaypointRouteFliesTheApproachAndLandingPointsAndGetsItsEndBack) {
    make_route(3);
    autoland_toggle();
    EXPECT_EQ(autoland_engaged, 1);
    EXPECT_EQ(letters(), "ayz");
    EXPECT_EQ(d.current_waypoint, &autoland_approach_point);
    EXPECT_EQ(flight_model.autopilot_hold, 1) << "the player's flight model rests";
    const runway_beacon* b = ils_get_runway_beacon();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->runway_number, 9);
    EXPECT_EQ(autoland_landing_point.x, b->x);
    EXPECT_EQ(autoland_landing_point.height, 0);
    // Runway 09 points east: the approach point stands 16000 ft west of the beacon at 500 ft.
    EXPECT_NEAR(autoland_approach_point.x, b->x - 16000 * FT, 2);
    EXPECT_NEAR(autoland_approach_point.y, b->y, 2);
    EXPECT_EQ(autoland_approach_point.height, 500 * FT);
    autoland_toggle();
    EXPECT_EQ(autoland_engaged, 0);
    EXPECT_EQ(flight_model.autopilot_hold, 0);
    EXPECT_EQ(letters(), "abc");
    EXPECT_EQ(messages(), (std::vector<std::string>{"AUTO LAND DEBUG: autoland on",
                                                    "AUTO LAND DEBUG: autoland off"}));
}

TEST_F(Autoland, ShortRoutesEngageAndDisengageAtOnceWithTheirMessagesInOrder) {
    make_route(2);
    autoland_toggle();
    EXPECT_EQ(autoland_engaged, 0);
    EXPECT_EQ(letters(), "ab");
    EXPECT_EQ(messages(), (std::vector<std::string>{"AUTO LAND DEBUG: autoland on",
                                                    "AUTO LAND DEBUG: autoland off",
                                                    "AUTO LAND DEBUG: cant autoland only two waypoints"}));
    msg_reset_area();
    make_route(1);
    autoland_toggle();
    EXPECT_EQ(autoland_engaged, 0);
    EXPECT_EQ(letters(), "a");
    EXPECT_EQ(messages(), (std::vector<std::string>{"AUTO LAND DEBUG: autoland on",
                                                    "AUTO LAND DEBUG: things are a bit weird.",
                                                    "AUTO LAND DEBUG: autoland off"}));
    msg_reset_area();
    ils_read_airfield_image(nullptr, 0);
    make_route(3);
    autoland_toggle();
    EXPECT_EQ(autoland_engaged, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"AUTO LAND DEBUG: No ILS beacon."}));
}

TEST_F(Autoland, AFlightEndedWhileEngagedLeavesTheWaypointPoolAsItWas) {
    task_delete_all();
    task* t = task_new();
    drone* p = drone_new(t);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; i++) waypoint_add(p);
    int32_t used = waypoint_pool_used();
    user_drone = p;
    autoland_toggle();
    ASSERT_EQ(autoland_engaged, 1);
    autoland_reset();  // the flight's end
    EXPECT_EQ(autoland_engaged, 0);
    int n = 0;
    for (const waypoint* w = p->first_waypoint; w; w = w->next) {
        EXPECT_NE(w, &autoland_approach_point);
        EXPECT_NE(w, &autoland_landing_point);
        n++;
    }
    EXPECT_EQ(n, 4);
    task_delete_all();
    EXPECT_EQ(waypoint_pool_used(), used - 4);
    user_drone = &d;
}

TEST_F(Autoland, CtrlAHandsTheAircraftToTheDroneFlightWhichFliesItTowardTheApproach) {
    task_delete_all();
    drone_types_init();
    task* t = task_new();
    task_set_user(t);
    drone* p = drone_new(t);
    p->drone_class = CLASS_FIXED_WING;
    p->inst.object = USER_AIRCRAFT_OBJECT;
    // Ten miles west of the runway at 5000 ft, flying east at 250 kn.
    int32_t bx = (10 << 22) + 8000 * FT;
    for (int i = 0; i < 3; i++) {
        waypoint* w = waypoint_add(p);
        waypoint_set_position(w, bx - (60000 - 20000 * i) * FT, bx, 5000 * FT);
        waypoint_set_speed(w, 250 * 432);
    }
    p->current_waypoint = p->first_waypoint->next;
    p->vp = {bx - 60000 * FT, bx, 5000 * FT, {}};
    matrix_from_angles(0x40000000u, 0, 0, p->vp.m);
    p->flags |= DF_STARTED;
    p->controlling_player = 0;
    user_drone = p;
    flight_model.knots = 250;
    flight_model.heading = 0x40000000u;
    flight_model.pitch = flight_model.roll = 0;
    delta_time = 0x7fffffff / 100;
    avionics_bind_keys();
    key_dispatch(0x201E);
    ASSERT_EQ(autoland_engaged, 1);
    EXPECT_EQ(flight_model.autopilot_hold, 1);
    auto to_approach = [&] {
        int64_t dx = autoland_approach_point.x - static_cast<int64_t>(p->vp.x);
        int64_t dy = autoland_approach_point.y - static_cast<int64_t>(p->vp.y);
        return std::llabs(dx) + std::llabs(dy);
    };
    int64_t before = to_approach();
    for (int i = 0; i < 500; i++) movement_update_all();
    EXPECT_LT(to_approach(), before - 1000 * FT) << "flown on by the drone flight";
    EXPECT_GE(p->speed, 250 * 432) << "at least the fighter's least airborne speed";
    // Ctrl+A again: the flight model has it back and the drone update leaves it alone. It flies
    // on from where the drone flight left it, as fast and as turned, not from where it took over.
    flight_model.vp = &p->vp;
    flight_physics.ctl.power = 1.0;
    p->heading += 0x08000000u;
    p->pitch = 0x02000000u;
    matrix_from_angles(p->heading, p->pitch, 0, p->vp.m);
    viewpoint left = p->vp;
    key_dispatch(0x201E);
    EXPECT_EQ(autoland_engaged, 0);
    EXPECT_EQ(flight_model.autopilot_hold, 0);
    EXPECT_EQ(p->controlling_player, 0) << "the player's again";
    EXPECT_NEAR(p->vp.x, left.x, 256);
    EXPECT_NEAR(p->vp.y, left.y, 256);
    EXPECT_NEAR(p->vp.z, left.z, 256);
    EXPECT_NEAR(flight_model.knots, p->speed / 432, 2);
    EXPECT_NEAR(static_cast<int32_t>(flight_model.heading - p->heading), 0, 0x100000);
    EXPECT_NEAR(static_cast<int32_t>(flight_model.pitch - p->pitch), 0, 0x100000);
    EXPECT_EQ(flight_model.ground, 0);
    EXPECT_EQ(flight_physics.ctl.power, 1.0) << "in the air the throttle stays where it was";
    // Engaged again and brought down onto the runway at the end of the route: handed back on
    // its wheels, landed, the landing graded and recorded as the player's; a few degrees off the
    // runway (09) it is turned down it, wings level, but not when it is far off its heading.
    static std::vector<int32_t> grades;
    models_neighbours_reset();
    models_world.feature_at = [](int32_t, int32_t) { return static_cast<int32_t>(FEATURE_RUNWAY); };
    models_world.record_landing = [](int32_t g) { grades.push_back(g); };
    // The key on the ground before the landing leg hands it back as it stands, landing nothing.
    const struct {
        binary_angle heading;
        binary_angle handed_back;
        bool landing_leg;
    } downs[] = {{0x40000000u + 0x02000000u, 0x40000000u, true},   // about 3 degrees left of it
                 {0x40000000u - 0x04000000u, 0x40000000u, true},   // about 6 degrees right
                 {0x40000000u + 0x20000000u, 0x60000000u, true},   // 45 degrees off: left alone
                 {0x40000000u + 0x02000000u, 0x42000000u, false}};  // the key, short of it
    for (const auto& down : downs) {
        grades.clear();
        key_dispatch(0x201E);
        ASSERT_EQ(autoland_engaged, 1);
        for (int i = 0; i < 5; i++) movement_update_all();
        p->vp.z = terrain_height(p->vp.x, p->vp.y);
        p->heading = down.heading;
        p->pitch = 0x04000000u;
        p->roll = 0x01000000u;
        p->speed = 120 * 432;
        matrix_from_angles(p->heading, p->pitch, p->roll, p->vp.m);
        if (down.landing_leg) {
            p->current_waypoint = &autoland_landing_point;
            air_stop(p);
        } else {
            key_dispatch(0x201E);
        }
        EXPECT_EQ(autoland_engaged, 0);
        EXPECT_EQ(p->controlling_player, 0);
        EXPECT_EQ(flight_model.ground, 1);
        EXPECT_EQ(flight_model.landed, 1);
        EXPECT_NEAR(flight_model.knots, 120, 2);
        EXPECT_EQ(flight_physics.ctl.power, 0.0) << "the engine idles";
        EXPECT_NEAR(static_cast<int32_t>(flight_model.heading - down.handed_back), 0, 0x100000);
        if (down.handed_back == 0x40000000u) {
            EXPECT_NEAR(static_cast<int32_t>(flight_model.roll), 0, 0x100000) << "wings level";
            ASSERT_EQ(grades.size(), 1u) << "the landing is recorded";
            EXPECT_LT(grades[0], 3) << "a good landing";
        } else {
            EXPECT_EQ(grades.size(), down.landing_leg ? 1u : 0u);
        }
        viewpoint still = p->vp;
        for (int i = 0; i < 50; i++) movement_update_all();
        EXPECT_EQ(p->vp.x, still.x) << "the drone update leaves it alone";
        flight_physics.ctl.power = 1.0;
    }
    models_neighbours_reset();
    flight_model.vp = nullptr;
    key_remove_handler(0x201E);
    task_delete_all();
    user_drone = &d;
}

}  // namespace

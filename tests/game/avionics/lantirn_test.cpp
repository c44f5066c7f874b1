// The targeting pod: angles seen from a viewpoint, the reach of its line over flat ground and
// the cloud, when Alt+Space designates and releases a point, candidates by strength with their
// steps, the designated point the laser-guided bombs ask for, and the Maverick page's label.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/lantirn.h"
#include "game/core/state.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/screen.h"
#include "support/frame_text.h"

namespace {

// The factor is 2^32 / 360 and the fraction is cut off. The 64-bit step lets a negative angle
// wrap: -90 becomes roughly 0xC0000000.
binary_angle deg(double d) {
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.7111));
}
// Reading the angle as signed gives -180 up to just under 180, so half a turn, 0x80000000, comes
// out as -180 and not 180.
double degrees(binary_angle a) {
    return static_cast<int32_t>(a) * (180.0 / 2147483648.0);
}

// An aircraft over flat ground at height 0, the pod page on the selected right display, ground
// mode, the cloud far above.
struct Pod : testing::Test {
    // flight_model.vp points at this member, so TearDown clears the pointer before the fixture
    // goes.
    viewpoint aircraft{};
    view3d_params saved_params{};
    void SetUp() override {
        trig_init();
        saved_params = game_view_params;
        // Both limits are near the largest 32-bit value, so the aircraft is below the cloud unless
        // a test lowers them.
        game_view_params.cloud_base = 0x7FFFFFF0;
        game_view_params.cloud_top = 0x7FFFFFF8;
        fly(0x2000000, 0x2000000, 5000 * 256, 0, deg(-20));
        lantirn_init();
        mfd = {};
        mfd.pod_zoom = 1;
        mfd.left = MFD_RADAR;
        mfd.right = MFD_POD;
        mfd.selected = 2;
        player_stores.air_mode = 0;
        avionics_clear_failures();
        designated_target = {};
        radar_power = 0;
        radar_ground_mode = 0;
    }
    void TearDown() override {
        flight_model.vp = nullptr;
        game_view_params = saved_params;
        mfd = {};
        designated_target = {};
        cockpit_data = {};
    }
    // Writes the same attitude and height to the viewpoint and to cockpit_data, so code reading
    // either one sees the same flight. Heights are in 1/256 ft.
    void fly(int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch) {
        aircraft.x = x, aircraft.y = y, aircraft.z = z;
        matrix_from_angles(heading, pitch, 0, aircraft.m);
        flight_model.vp = &aircraft;
        cockpit_data.altitude = z;
        cockpit_data.heading = heading;
        cockpit_data.pitch = pitch;
        cockpit_data.roll = 0;
    }
    // Where the nose meets the flat ground at height 0.
    vector3 nose_on_ground() const {
        // Elements 3 to 5 of the matrix are the nose direction, with 2^31 standing for one. At
        // 5000 ft and 20 degrees down, t is 1280000 / 0.342, about 3.74 million units. This holds
        // only with the nose below the horizon: level flight would divide by zero and a climb
        // would give a point behind.
        double fz = aircraft.m.m[5] / 2147483648.0;
        double t = -aircraft.z / fz;
        return {static_cast<int32_t>(aircraft.x + aircraft.m.m[3] / 2147483648.0 * t),
                static_cast<int32_t>(aircraft.y + aircraft.m.m[4] / 2147483648.0 * t), 0};
    }
};

}  // namespace

TEST(PodAngles, AheadRightBehindAboveAndAtTheViewpoint) {
    trig_init();
    viewpoint vp{};
    // The viewpoint stands away from the origin, so the angles come out right only if its position
    // is subtracted first.
    vp.x = 1000, vp.y = 2000, vp.z = 3000;
    matrix_from_angles(0, 0, 0, vp.m);
    struct row {
        vector3 point;
        double azimuth, elevation;
    } rows[] = {
        {{1000, 12000, 3000}, 0, 0},          // ahead
        {{11000, 2000, 3000}, 90, 0},         // right
        {{-9000, 2000, 3000}, -90, 0},        // left
        {{1000, -8000, 3000}, -180, 0},       // behind: half a turn
        {{1000, 12000, 13000}, 0, 45},        // ahead and above
        {{1000, 2000, 13000}, 0, 90},         // straight above: no bearing
        {{1000, 2000, 3000}, 0, 0},           // at the viewpoint
    };
    for (const row& r : rows) {
        binary_angle az = 1, el = 1;
        view_world_to_angles(vp, r.point, &az, &el);
        EXPECT_NEAR(degrees(az), r.azimuth, 0.05) << r.point.x << "," << r.point.y;
        EXPECT_NEAR(degrees(el), r.elevation, 0.05) << r.point.x << "," << r.point.y;
    }
    binary_angle az, el;
    view_world_to_angles(vp, {1000, -8000, 3000}, &az, &el);
    // Checked exactly, because the signed reading in degrees jumps from nearly 180 to -180 here.
    EXPECT_EQ(az, 0x80000000u);
    // Turned viewpoints measure in their own frame.
    matrix_from_angles(ANGLE_90, 0, 0, vp.m);
    // With the viewpoint turned by 90 degrees, the point that was on its right is now straight
    // ahead.
    view_world_to_angles(vp, {11000, 2000, 3000}, &az, &el);
    EXPECT_NEAR(degrees(az), 0, 0.05);
}

TEST_F(Pod, TheReachMeetsFlatGroundWithin100UnitsAndNeverPassesItsMaximum) {
    // At 2 degrees down the line would need 1280000 / 0.0349, about 36.7 million units, to come
    // down from 5000 ft, which is past the pod's range; at 10 degrees up it never comes down.
    struct row {
        double pitch;
        bool meets;
    } rows[] = {{-20, true}, {-45, true}, {-80, true}, {-2, false}, {10, false}};
    for (const row& r : rows) {
        fly(0x2000000, 0x2000000, 5000 * 256, deg(30), deg(r.pitch));
        viewpoint start = aircraft;
        int32_t reach = lantirn_reach(LANTIRN_RANGE, start, 0);
        EXPECT_LE(reach, LANTIRN_RANGE) << r.pitch;
        if (r.meets) {
            vector3 g = nose_on_ground();
            // The straight-line distance from the aircraft to the point where the nose meets the
            // ground, worked out apart from the pod's own search.
            double t = std::hypot(double(g.x) - aircraft.x, double(g.y) - aircraft.y,
                                  double(aircraft.z));
            EXPECT_NEAR(reach, t, 100) << r.pitch;
            // Being short by up to 100 units is accepted but going past is not, since the point
            // would then be under the ground.
            EXPECT_LE(reach, t) << "the point stays above the ground";
        } else {
            // The search may stop a little before its maximum, so the last 200 units are allowed
            // for.
            EXPECT_GT(reach, LANTIRN_RANGE - 200) << r.pitch;
        }
    }
    // Above the cloud top a falling line ends where it enters the cloud: (altitude - top) x q.
    game_view_params.cloud_base = 2000 * 256;
    game_view_params.cloud_top = 3000 * 256;
    fly(0x2000000, 0x2000000, 4000 * 256, 0, deg(-30));
    // The quotient is a whole number, so it is computed here in the same way and not assumed to be
    // 2, the ideal value at 30 degrees. With 2, the 1000 ft down to the cloud top give 512000
    // units.
    int64_t q = int64_t{vector_length(aircraft.m.m[3], aircraft.m.m[4], aircraft.m.m[5])} /
                std::llabs(int64_t{aircraft.m.m[5]});
    EXPECT_EQ(lantirn_reach(LANTIRN_RANGE, aircraft, 0), 1000 * 256 * q);
    // A rising line above the cloud never enters it, so the whole range is returned.
    fly(0x2000000, 0x2000000, 4000 * 256, 0, deg(5));
    EXPECT_EQ(lantirn_reach(LANTIRN_RANGE, aircraft, 0), LANTIRN_RANGE);
    // A line that barely descends: the product is held at the maximum, not wrapped.
    fly(0x2000000, 0x2000000, 0x7000000, 0, deg(-0.001));
    EXPECT_EQ(lantirn_reach(LANTIRN_RANGE, aircraft, 0), LANTIRN_RANGE);
}

TEST_F(Pod, AltSpaceMarksThePointUnderTheCrossAndASecondOneReleasesIt) {
    lantirn_key_designate(0);
    ASSERT_EQ(lantirn.designated, 1);
    EXPECT_EQ(lantirn_get_active(), 1);
    vector3 g = nose_on_ground();
    EXPECT_NEAR(lantirn.point_x, g.x, 100);
    EXPECT_NEAR(lantirn.point_y, g.y, 100);
    int32_t x, y, z;
    // The result is 0 when a point has been written and -1 when there is none, which the release
    // below brings back.
    EXPECT_EQ(lantirn_get_designated_point(&x, &y, &z), 0);
    EXPECT_EQ(x, lantirn.point_x);
    EXPECT_EQ(z, 0) << "the ground height there";
    lantirn_key_designate(0);
    EXPECT_EQ(lantirn.designated, 0);
    EXPECT_EQ(lantirn_get_designated_point(&x, &y, &z), -1);
}

TEST_F(Pod, AltSpaceDoesNothingOffThePageAboveTheCloudInAirModeOrWithTheFailedPod) {
    // Each row changes one condition through a function without captures, so a refused designation
    // can have just that one cause.
    struct row {
        const char* why;
        void (*set)(Pod&);
    } rows[] = {
        {"the pod page on the other display", [](Pod&) { mfd.selected = 1; }},
        {"above the cloud base", [](Pod&) { game_view_params.cloud_base = 1000 * 256; }},
        {"air mode", [](Pod&) { player_stores.air_mode = 1; }},
        {"the pod failed", [](Pod&) { failure_flags[3] |= FAIL3_TARGET_FLIR; }},
        {"tracking", [](Pod&) { lantirn.track = 1; }},
    };
    for (const row& r : rows) {
        // Run again to take back the previous row's change, so that the conditions do not add up.
        SetUp();
        r.set(*this);
        lantirn_key_designate(0);
        EXPECT_EQ(lantirn.designated, 0) << r.why;
        // The latch is set even when the press is refused, so it records the key and not the
        // designation.
        EXPECT_EQ(lantirn.latch, 1) << r.why;
    }
    avionics_clear_failures();
}

TEST_F(Pod, ClimbingThroughTheCloudBaseDropsTheDesignation) {
    std::vector<uint8_t> pixels(1280 * 580, 0);
    screen* s = screen_create_on(1280, 580, 0, pixels.data());
    screen* was = screen_current();
    screen_select(s);
    lantirn_key_designate(0);
    ASSERT_EQ(lantirn.designated, 1);
    // The aircraft stays at 5000 ft and the cloud base comes down to 4000, which puts it above the
    // base just as a climb would. The designation is then dropped while the page is being drawn,
    // not at the moment the base changes.
    game_view_params.cloud_base = 4000 * 256;
    lantirn_draw_page(745, 330, 140, 140);
    EXPECT_EQ(lantirn.designated, 0);
    EXPECT_EQ(designated_target.kind, TARGET_NONE);
    // Only the display's rectangle is drawn on.
    for (int y = 0; y < 580; y++)
        for (int x = 0; x < 1280; x++)
            if (x < 745 || x >= 885 || y < 330 || y >= 470) {
                // A fatal check, so one stray pixel ends the test instead of reporting thousands.
                ASSERT_EQ(pixels[static_cast<size_t>(y) * 1280 + x], 0) << x << "," << y;
            }
    screen_select(was);
    screen_destroy(s);
}

namespace {

// Three ground objects in the radar's list, strongest first, with the ground radar on.
struct PodSteps : Pod {
    // Their contents are not looked at; the tests compare addresses to see which object was
    // picked.
    static inline gndobj_entry objects[3] = {};
    void SetUp() override {
        Pod::SetUp();
        radar_clear_contacts();
        ground_contact* previous = nullptr;
        for (int i = 0; i < 3; i++) {
            ground_contact* c = radar_new_ground_contact();
            c->handle.kind = TARGET_STATIC;
            c->handle.object = &objects[i];
            c->handle.x = 0x2000000 + i * 0x100000;
            c->handle.y = 0x2100000;
            // Strengths are 3000, 2000 and 1000, so the list order is also the order by strength.
            c->strength = 3000 - i * 1000;
            // The list is linked by hand in both directions, and ground_head and ground_tail are
            // set along with it, so it can be walked from either end.
            c->prev = previous;
            if (previous) {
                previous->next = c;
            } else {
                ground_head = c;
            }
            ground_tail = previous = c;
        }
        radar_power = 1;
        radar_ground_mode = 1;
        radar_air_mode = 0;
    }
    void TearDown() override {
        radar_clear_contacts();
        radar_power = radar_ground_mode = 0;
        // The air mode goes back on and the radar off before the base fixture clears the
        // designated target.
        radar_air_mode = 1;
        designation = {};
        Pod::TearDown();
    }
};

}  // namespace

TEST_F(PodSteps, StepsRunThroughTheCandidatesByStrengthAndWrapAround) {
    designation.auto_active = 0;
    lantirn_update_targets();
    EXPECT_EQ(designated_target.object, &objects[0]) << "none designated: the strongest";
    EXPECT_EQ(designation.auto_active, 1);
    designation.auto_active = 0;  // as the radar's step keys leave it
    const void* order[] = {&objects[1], &objects[2], &objects[0]};
    for (const void* o : order) {
        lantirn_request_next_target();
        lantirn_update_targets();
        EXPECT_EQ(designated_target.object, o);
        // The update uses up the request. Otherwise each later update would step again, which the
        // last check of this test rules out.
        EXPECT_EQ(lantirn.step, 0);
    }
    lantirn_request_previous_target();
    lantirn_update_targets();
    EXPECT_EQ(designated_target.object, &objects[2]) << "before the strongest, the weakest";
    lantirn_update_targets();
    EXPECT_EQ(designated_target.object, &objects[2]) << "no step: the same";
}

// The flight starts with the radar's automatic targeting on, which takes the strongest each
// time: the step keys on the pod's page turn it off, as they do on the radar's, or Backspace
// would never leave the first candidate.
TEST_F(PodSteps, BackspaceAndShiftBackspaceOnThePodPageStepWithAutomaticTargetingOn) {
    crew_role = 2;
    designation.auto_mode = designation.auto_active = 1;
    lantirn_update_targets();
    ASSERT_EQ(designated_target.object, &objects[0]);
    // Four steps go round the three candidates once and then one further, so the wrap is followed
    // by an ordinary step.
    const void* order[] = {&objects[1], &objects[2], &objects[0], &objects[1]};
    for (const void* o : order) {
        // The radar's own key handlers are called: with the pod's page selected they must pass the
        // step on to the pod and turn the automatic choice off.
        radar_next_target(0x0E);
        lantirn_update_targets();
        EXPECT_EQ(designated_target.object, o);
        EXPECT_EQ(designation.auto_active, 0);
    }
    radar_previous_target(0x400E);
    lantirn_update_targets();
    EXPECT_EQ(designated_target.object, &objects[0]);
    // Off the pod's page the keys are the radar's own again.
    mfd.selected = 1;
    radar_next_target(0x0E);
    EXPECT_EQ(lantirn.step, 0);
    EXPECT_EQ(designation.step, 1);
}

TEST_F(Pod, AGuidedBombAsksForTheRadarsGroundTargetWhenAPodIsFitted) {
    static gndobj_entry object{};
    designated_target = {};
    designated_target.kind = TARGET_STATIC;
    designated_target.object = &object;
    designated_target.domain = DOMAIN_SURFACE;
    designated_target.x = 0x2200000;
    designated_target.y = 0x2300000;
    // Neither display shows the pod's page, so the answer must depend on the fitted pod and not on
    // what is on view.
    mfd.left = mfd.right = MFD_RADAR;
    int32_t x, y, z;
    weapons_reset_stores();
    EXPECT_EQ(lantirn_get_designated_point(&x, &y, &z), -1) << "no pod fitted";
    wpn_set_sensor(0, SENSOR_TARGETING);
    // The sensor is set first and the stores counted after it; the check that the pod is fitted
    // comes after both.
    wpn_recount_stores();
    ASSERT_TRUE(wpn_targeting_pod_fitted());
    ASSERT_EQ(lantirn_get_designated_point(&x, &y, &z), 0);
    EXPECT_EQ(x, 0x2200000);
    EXPECT_EQ(y, 0x2300000);
    weapons_reset_stores();
}

TEST_F(Pod, TheMaverickPageNamesItselfWithItsFixedMagnificationAndTheWeapon) {
    png_frame f;
    f.width = 1280;
    f.height = 580;
    f.pixels.assign(1280 * 580, 0);
    screen* s = screen_create_on(1280, 580, 0, f.pixels.data());
    screen* was = screen_current();
    screen_select(s);
    struct row {
        int32_t weapon;
        const char* says;
    } rows[] = {{28, "No Target"}, {27, "Invalid Weapon"}};
    for (const row& r : rows) {
        // Refilled in place, because the screen draws straight into this buffer and would lose it
        // if it were allocated anew.
        std::fill(f.pixels.begin(), f.pixels.end(), 0);
        selected_weapon = r.weapon;
        // The pod's zoom is set to 1, so a page that used it would show 1:1. Finding 4:1 and no
        // 1:1 shows that the magnification is the page's own.
        mfd.pod_zoom = 1;
        lantirn_draw_mav_page(745, 330, 140, 140);
        for (const char* text : {"4:1", "MAV", r.says})
            EXPECT_TRUE(find_text(f, text, LANTIRN_COLOUR, 745, 330, 885, 470)) << text;
        EXPECT_FALSE(find_text(f, "1:1", LANTIRN_COLOUR, 745, 330, 885, 470));
    }
    selected_weapon = 0;
    screen_select(was);
    screen_destroy(s);
}

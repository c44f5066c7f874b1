// The camera views: which change of view is allowed from where, the weapon camera's hand-over,
// the target camera's return, the ejection and the end camera with their fades, the sound by
// view; night vision's switch and levels and the cockpit view's pan.
#include <gtest/gtest.h>

#include "game/avionics/avionics.h"
#include "game/avionics/pnvs.h"
#include "game/avionics/views.h"
#include "game/drone/airwater.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/initgame.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/system/key.h"
#include "support/flight_fixture.h"

namespace {

// The value that end_camera_timer and eject_seat.time hold once their sequence is over. A timer
// one short of it still counts as running.
constexpr int32_t FOREVER = 0x7fffffff;
// delta_time is a fraction of a second in 31 bits, so SECOND / 20 stands for a frame of 50 ms.
constexpr int32_t SECOND = 0x7fffffff;

struct ViewRules : testing::Test {
    // The last slot of the shared round pool. The pool outlives the test, so the slot is cleared
    // both before and after use.
    weapon_round* round = &round_pool[ROUND_POOL_SIZE - 1];
    object_instance drone_object{};
    // Also called by hand before each row of a table, so it must stay repeatable. The seat, link
    // and permission globals are left to the row itself.
    void SetUp() override {
        views_init();
        *round = {};
        designated_target = {};
    }
    // These globals are shared by the whole test program, so each goes back to its resting value.
    // The two view pointers are set to null because drone_object dies with the fixture and a
    // pointer kept by the views would dangle.
    void TearDown() override {
        *round = {};
        designated_target = {};
        view_set_tracked_object(nullptr);
        view_set_drone_object(nullptr);
        crew_role = 0;
        networked = 0;
        view_permission = 0;
        flight_model_hold = 0;
        end_camera_timer = 0;
        view_mode = VIEW_NONE;
    }
};

TEST_F(ViewRules, AChangeOfViewIsAllowedOnlyWhereItsRuleHolds) {
    // One attempted change of view. seat goes to crew_role and linked to networked, and round says
    // whether a round is tracked. A refusal returns 0 and leaves the view at from; an accepted
    // change returns 1 and leaves it at to. Restarting the current view can go either way: 7 to 7
    // is accepted, 1 to 1 is refused.
    struct row {
        int32_t from, to;
        int32_t seat, linked, drone_set, round, target_kind, permission;
        int32_t result, after;
        const char* what;
    } rows[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "F5 in the cockpit"},
        {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, "F6 in the chase view"},
        {0, 1, 0, 0, 0, 0, 0, 0, 1, 1, "F6 from the cockpit"},
        {7, 7, 0, 0, 0, 0, 0, 0, 1, 7, "F11 restarts the fly-by camera"},
        {9, 9, 0, 0, 0, 0, 0, 0, 1, 9, "F10 restarts the drop camera"},
        {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, "Shift+T"},
        {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, "Shift+O"},
        {0, 3, 0, 0, 0, 0, 0, 1, 1, 3, "autoland's own change"},
        {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, "the gunner and the cockpit"},
        {1, 0, 2, 0, 0, 0, 0, 0, 1, 0, "the single seat and the cockpit"},
        {0, 6, 0, 0, 0, 0, 0, 0, 0, 0, "F8 without a target"},
        {0, 6, 0, 0, 0, 0, 3, 0, 1, 6, "F8 on a fixed point"},
        {0, 10, 0, 0, 0, 0, 3, 0, 0, 0, "F9 on a fixed point"},
        {0, 10, 0, 0, 0, 0, 1, 0, 1, 10, "F9 on a ground object"},
        {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, "F7 with no round"},
        {6, 5, 0, 0, 0, 0, 3, 0, 1, 5, "F7 from the target camera"},
        {0, 5, 0, 0, 0, 1, 0, 0, 1, 5, "F7 with a round"},
        {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, "the drone camera without an object"},
        {2, 2, 0, 0, 1, 0, 0, 0, 1, 2, "the drone camera again"},
        {11, 1, 0, 0, 0, 0, 0, 0, 0, 11, "the end camera in single play"},
        {11, 0, 0, 0, 0, 0, 0, 0, 0, 11, "the end camera in single play, F5"},
        {8, 1, 0, 0, 0, 0, 0, 0, 0, 8, "the ejection in single play"},
        {0, 12, 0, 0, 0, 0, 0, 0, 0, 0, "view 12"},
        {0, 8, 0, 0, 0, 0, 0, 0, 1, 8, "the ejection"},
    };
    for (const row& r : rows) {
        SetUp();
        view_mode = r.from;
        crew_role = r.seat;
        networked = r.linked;
        view_set_drone_object(r.drone_set ? &drone_object : nullptr);
        // SetUp has just zeroed the round, so a row that tracks one has to give it a type again.
        if (r.round) {
            round->type = 1;
            view_set_tracked_object(round);
        } else {
            view_set_tracked_object(nullptr);
        }
        designated_target.kind = r.target_kind;
        view_permission = r.permission;
        EXPECT_EQ(set_view_mode(r.to), r.result) << r.what;
        EXPECT_EQ(view_mode, r.after) << r.what;
        // view_mode was written directly above, past set_view_mode, so cockpit_visible need not
        // match it until a change has been accepted.
        if (r.result) {
            EXPECT_EQ(cockpit_visible, view_mode == 0 ? 1 : 0) << r.what;
        }
    }
}

// The same change out of the end camera that single play refuses. Linked play lets it through, but
// only from the moment the timer reads FOREVER, which is why both sides of that value are tried.
TEST_F(ViewRules, LinkedPlayTakesAChangeOnlyOnceTheEndCameraIsOver) {
    networked = 1;
    view_mode = VIEW_END_CAMERA;
    end_camera_timer = FOREVER - 1;
    EXPECT_EQ(set_view_mode(VIEW_CHASE), 0);
    end_camera_timer = FOREVER;
    EXPECT_EQ(set_view_mode(VIEW_CHASE), 1);
    // A camera watching the partner takes no change at all.
    flight_model_hold = 1;
    EXPECT_EQ(set_view_mode(VIEW_DROP), 0);
}

// The seat is set before views_init each time. The gunner's starting mode is also passed through
// set_view_mode, because that seat is refused the cockpit and a wrong starting mode would leave it
// without a valid view.
TEST_F(ViewRules, TheGunnerStartsInTheChaseViewAndReturnsThere) {
    crew_role = 1;
    views_init();
    EXPECT_EQ(views_initial_mode(), VIEW_CHASE);
    EXPECT_EQ(set_view_mode(views_initial_mode()), 1);
    crew_role = 0;
    views_init();
    EXPECT_EQ(views_initial_mode(), VIEW_COCKPIT);
}

TEST(ViewSound, TheCockpitAndOwnAircraftViewsFollowTheEngine) {
    // The frequencies follow 11025 + 200 * (rpm - 60): 60 gives 11025, 80 gives 15025 and 100
    // gives 19025. Modes 0 and 3 turn volume 50 into 30 and replace the caller's pan with 0x8000,
    // while modes 1 and 2 pass both through unchanged. With ab at 0 the afterburner is silent in
    // either group.
    struct row {
        int32_t mode, volume, pan, rpm, ab;
        view_sound want;
    } rows[] = {
        {0, 50, 0x3000, 60, 0, {30, 0x8000, 11025, 0}},
        {3, 50, 0x3000, 100, 50, {30, 0x8000, 19025, 31}},
        {1, 50, 0x3000, 80, 0, {50, 0x3000, 15025, 0}},
        {1, 50, 0x3000, 80, 100, {50, 0x3000, 15025, 70}},
        {2, 40, 0x9000, 70, 50, {40, 0x9000, 13025, 20}},
    };
    for (const row& r : rows) {
        view_sound s = views_own_sound(r.mode, r.volume, r.pan, r.rpm, r.ab);
        EXPECT_EQ(s.volume, r.want.volume) << r.mode << " " << r.ab;
        EXPECT_EQ(s.pan, r.want.pan) << r.mode;
        EXPECT_EQ(s.frequency, r.want.frequency) << r.mode;
        EXPECT_EQ(s.afterburner, r.want.afterburner) << r.mode << " " << r.ab;
    }
}

TEST(NightVision, VSwitchesOnlyOutsideTheAutolandViewsAndTheEndCamera) {
    // The switch starts at 0 for each mode, so 1 afterwards means the toggle was taken and 0 that
    // it was refused. Modes 3, 4 and 11 refuse it.
    for (int32_t mode : {0, 1, 2, 3, 4, 5, 11}) {
        view_mode = mode;
        night_vision_on = 0;
        pnvs_toggle(0);
        EXPECT_EQ(night_vision_on, mode == 3 || mode == 4 || mode == 11 ? 0 : 1) << mode;
    }
    night_vision_on = 0;
    view_mode = VIEW_NONE;
}

TEST(NightVision, TheLevelsFollowTheDaylightAndTheWeather) {
    // Effects 3 to 5 grow as daylight fails: 0 at full daylight, 894784816 at half and 1789569634
    // at none, whatever the weather. Effects 6, 7 and 9 are a quarter of the daylight, so
    // 0x40000000 gives 0x10000000, but only in weather 0 and 1. In weather 2 and 3, effects 6 to 9
    // are all 0.
    struct row {
        int32_t daylight, weather;
        int32_t want[PNVS_EFFECTS];
    } rows[] = {
        {0x7fffffff, 0, {1, 1, 0, 0, 0, 0x1fffffff, 0x1fffffff, 0x7fffffff, 0x1fffffff}},
        {0, 0, {1, 1, 1789569634, 1789569634, 1789569634, 0, 0, 0x7fffffff, 0}},
        {0x40000000, 1, {1, 1, 894784816, 894784816, 894784816, 0x10000000, 0x10000000,
                         0x7fffffff, 0x10000000}},
        {0x40000000, 2, {1, 1, 894784816, 894784816, 894784816, 0, 0, 0, 0}},
        {0x7fffffff, 3, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        int32_t got[PNVS_EFFECTS];
        pnvs_levels(r.daylight, r.weather, got);
        // The levels are scaled in integers, so a difference of 2 in the last digits is accepted.
        // The message counts effects from 1, the array from 0.
        for (int i = 0; i < PNVS_EFFECTS; i++)
            EXPECT_NEAR(got[i], r.want[i], 2) << "daylight " << r.daylight << ", weather "
                                              << r.weather << ", effect " << i + 1;
    }
}

TEST(ViewPan, TheCockpitPanStopsAt90And45AndAnAutolandPanDropsTheTarget) {
    key_reset_for_tests();
    views_control_input = {};
    // Five updates of half a second give the pan 2.5 s, enough to run into its stop. Reaching
    // exactly the limit then shows the clamp and not the speed.
    delta_time = SECOND / 2;
    view_mode = VIEW_COCKPIT;
    // Alt is not released until the reset at the end, so it also applies to the F2 pan further
    // down.
    key_post_code(0x38);  // Alt held
    key_post_code(0x3B);  // F1: left
    for (int i = 0; i < 5; i++) view_pan_update();
    binary_angle yaw = 0, pitch = 0;
    view_get_pan(&yaw, &pitch);
    // A full circle is 2^32 units, so 0x40000000 is 90 degrees and 0x20000000 is 45. The signed
    // cast makes a pan to the left negative.
    EXPECT_EQ(static_cast<int32_t>(yaw), -0x40000000);
    // Adding 0x80 to a scan code makes it the release of that key. F1 has to come up before F2 is
    // tried alone.
    key_post_code(0x3B + 0x80);
    key_post_code(0x3C);  // F2: up
    for (int i = 0; i < 5; i++) view_pan_update();
    view_get_pan(&yaw, &pitch);
    EXPECT_EQ(static_cast<int32_t>(pitch), 0x20000000);
    // In the autoland cockpit a pan key drops the designation instead.
    designated_target.kind = TARGET_POINT;
    // F2 is still down from the step above, so this single update already sees a pan key.
    view_mode = VIEW_AUTOLAND;
    view_pan_update();
    EXPECT_EQ(designated_target.kind, TARGET_NONE);
    key_reset_for_tests();
    delta_time = 0;
    view_mode = VIEW_NONE;
}

// A flight's frames without the game loop: the clock moves 50 ms a frame. The test's world
// has no 3D objects, so the aircraft stays out of the pictures.
struct ViewFlight : FlightTest {
    // The fixture's own set-up comes before game_init, and TearDown undoes the two in reverse. The
    // aircraft is unlinked only when it holds a tile slot, that is, when it is in the world's
    // lists at all.
    void SetUp() override {
        FlightTest::SetUp();
        game_init();
        if (user_drone && user_drone->inst.tile_slot) mobobj_unlink(&user_drone->inst);
    }
    void TearDown() override {
        game_shutdown();
        FlightTest::TearDown();
    }
    // global_time counts 5 ms units, hence 10 a frame. SECOND / 20 is cut to a whole number, so 20
    // frames add up to 7 units less than a second; a limit at a full second is therefore crossed
    // one frame late.
    static void frames(int n) {
        for (int i = 0; i < n; i++) {
            delta_time = SECOND / 20;
            global_time += 10;
            views_update_camera();
        }
    }
};

TEST_F(ViewFlight, TheEndCameraCirclesForFourSecondsFadingInTheLastTwo) {
    ASSERT_EQ(view_mode, VIEW_COCKPIT);
    view_select_end_camera();
    ASSERT_EQ(view_mode, VIEW_END_CAMERA);
    world3d_reset_effects();  // the wreck's debris: no objects to draw it with here
    // 79 frames are 3.95 s, still inside the four seconds. Frame 80 falls 28 units short of them,
    // so two more frames are run to pass the end.
    frames(79);
    EXPECT_EQ(game_running, 1);
    EXPECT_EQ(set_view_mode(VIEW_CHASE), 0) << "no key changes the view meanwhile";
    EXPECT_GT(views_fade_levels().end, 0x70000000) << "near black at the end";
    frames(2);  // 4 s, within the frames' rounding
    EXPECT_EQ(end_camera_timer, FOREVER);
    EXPECT_EQ(game_running, 0);
    // Two seconds in, no fade yet.
    game_running = 1;
    // Start again, since the first run left the timer at FOREVER and game_running at 0. This time
    // 39 frames stop at 1.95 s, just before the fade, and two more reach 2.05 s, just after it has
    // begun.
    views_init();
    set_view_mode(VIEW_COCKPIT);
    view_select_end_camera();
    world3d_reset_effects();
    frames(39);
    EXPECT_EQ(views_fade_levels().end, 0);
    frames(2);
    EXPECT_GT(views_fade_levels().end, 0);
}

TEST_F(ViewFlight, AnUprightEjectionRisesAndFadesToBlackAnInvertedOneToRed) {
    ASSERT_NE(user_drone, nullptr);
    // Positions are in 1/256 ft. The 2000 ft keep the seat clear of the ground for the whole first
    // ejection, and z is read after the climb so that it is the height at which the seat leaves.
    user_drone->vp.z += 2000 * 256;  // high above the ground
    int32_t z = user_drone->vp.z;
    view_key_eject(0);
    ASSERT_EQ(view_mode, VIEW_EJECT);
    EXPECT_TRUE(warning_flags & WARN_NO_CONTROLS);
    // One second. The bound of 30 ft lies well under the 50 ft a second so that the seat's start
    // does not have to be exact. Black is expected by 4 s and the end by 5 s.
    frames(20);
    EXPECT_GT(eject_seat.seat.z, z + 30 * 256) << "rises at 50 ft a second";
    EXPECT_EQ(eject_seat.black, 0);
    frames(60);
    EXPECT_EQ(eject_seat.black, 1);
    EXPECT_EQ(eject_seat.red, 0);
    EXPECT_GT(views_fade_levels().black, 0);
    frames(20);
    EXPECT_EQ(eject_seat.time, FOREVER);
    EXPECT_EQ(game_running, 0);

    // Inverted, low: the seat goes into the ground and the picture turns red.
    game_running = 1;
    fade_shutdown();
    views_init();
    set_view_mode(VIEW_COCKPIT);
    warning_flags = 0;
    // Back to the original height plus 20 ft, because z already contains the 2000 ft climb.
    user_drone->vp.z = z - 2000 * 256 + 20 * 256;
    // Negating the first and third rows of three turns the aircraft half round about its second
    // axis. Two rows change sign, so the matrix remains a proper rotation; negating one alone
    // would mirror it.
    for (int i : {0, 1, 2, 6, 7, 8}) user_drone->vp.m.m[i] = -user_drone->vp.m.m[i];
    view_key_eject(0);
    frames(30);
    EXPECT_EQ(eject_seat.red, 1);
    EXPECT_EQ(eject_seat.black, 0);
    EXPECT_GT(views_fade_levels().red, 0);
}

TEST_F(ViewFlight, AGuidedMissileNearItsAimHandsOverToTheFlyByCamera) {
    winfo_init();
    // Takes the first guided type in the table, so the test does not depend on a weapon's number.
    // 0 doubles as "none found", which is why the search starts at 1 and the assertion follows.
    int32_t guided = 0;
    for (int32_t t = 1; t < WEAPON_TYPES && !guided; t++)
        if (weapon_table[t].wclass == WCLASS_GUIDED) guided = t;
    ASSERT_GT(guided, 0);
    weapon_round* r = &round_pool[ROUND_POOL_SIZE - 1];
    *r = {};
    r->type = guided;
    r->vp = user_drone->vp;
    r->vp.y += 3000 * 256;
    r->inst.object = 606;
    // The instance refers to the round's own viewpoint, so a change to r->vp moves the object too.
    r->inst.vp = &r->vp;
    r->guided.flags = GUIDED_LOCKED;
    r->guided.victim.kind = TARGET_POINT;
    r->guided.victim.x = r->vp.x;
    r->guided.victim.y = r->vp.y + 200 * 256;
    r->guided.victim.z = r->vp.z;
    view_set_tracked_object(r);
    ASSERT_EQ(set_view_mode(VIEW_WEAPON), 1);
    frames(1);
    EXPECT_EQ(view_mode, VIEW_WEAPON) << "200 ft short";
    // Only the aim point moves, from 200 ft ahead of the round to 150 ft. The 164 ft limit lies
    // between them, so distance alone causes the hand-over.
    r->guided.victim.y = r->vp.y + 150 * 256;
    frames(1);
    EXPECT_EQ(view_mode, VIEW_FLYBY) << "within 164 ft";
    // The round gone: the weapon camera hands over at once.
    ASSERT_EQ(set_view_mode(VIEW_WEAPON), 1);
    rounds_free(r);
    frames(1);
    EXPECT_EQ(view_mode, VIEW_FLYBY);
    *r = {};
}

TEST_F(ViewFlight, TheTargetCameraComesBackThreeSecondsAfterTheTargetIsDestroyed) {
    // A local entry that designated_target points to, so the designation has to be cleared before
    // the test returns.
    gndobj_entry entry{};
    entry.object = 46;
    designated_target = {};
    designated_target.kind = TARGET_STATIC;
    designated_target.object = &entry;
    designated_target.x = user_drone->vp.x;
    designated_target.y = user_drone->vp.y + 3000 * 256;
    for (int32_t mode : {VIEW_TARGET, VIEW_POINT}) {
        SCOPED_TRACE(mode);
        entry.flags = 0;
        set_view_mode(VIEW_COCKPIT);
        ASSERT_EQ(set_view_mode(mode), 1);
        frames(5);
        EXPECT_EQ(view_mode, mode);
        entry.flags = 1;  // destroyed
        // 60 frames fall 21 units short of 3 s and 20 frames 7 units short of 1 s, so the camera
        // must still be holding after them. The two frames that follow cross the limit.
        int32_t wait = mode == VIEW_TARGET ? 60 : 20;  // 3 s, 1 s
        frames(wait);
        EXPECT_EQ(view_mode, mode);
        // The designation is dropped while the camera is still waiting, and the return to the
        // cockpit has to happen without it.
        designated_target = {};
        frames(2);
        EXPECT_EQ(view_mode, VIEW_COCKPIT);
        // Rebuilt for the second pass, because VIEW_POINT is refused when nothing is designated.
        designated_target.kind = TARGET_STATIC;
        designated_target.object = &entry;
        designated_target.x = user_drone->vp.x;
        designated_target.y = user_drone->vp.y + 3000 * 256;
    }
    designated_target = {};
}

}  // namespace

// The drone camera names the flight mode the drones' flight model is in.
TEST(DroneCamera, TheStateLineNamesTheFlightModelsModes) {
    // 8 and -1 lie outside the named modes and must give the same text as AIR_NONE, so any number
    // can be passed without a check by the caller.
    const struct {
        int32_t mode;
        const char* name;
    } cases[] = {{AIR_NORMAL, "NORMAL FLIGHT"}, {AIR_TAKEOFF, "TAKING OFF"},
                 {AIR_LANDING, "LANDING"},      {AIR_ATTACK, "DOGFIGHTING"},
                 {AIR_ROLLING, "TAXIING"},      {AIR_NONE, "UNKNOWN"},
                 {8, "UNKNOWN"},                {-1, "UNKNOWN"}};
    for (const auto& c : cases) EXPECT_STREQ(view_drone_state_name(c.mode), c.name) << c.mode;
}

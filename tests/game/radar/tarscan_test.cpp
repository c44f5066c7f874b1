// The scan and the designation: signal strength by place and side, the contact order, close
// aircraft shown as one, auto target and the steps, the ACM fallback, and the radar off.
#include "tests/game/radar/radar_fixture.h"

#include <cmath>

#include "game/avionics/comms.h"

using namespace radar_fixture;

namespace {

// The strength worked by hand: cross-section x aspect factor, less the distance loss.
double expected_ground(double a, double b) {
    double d = std::sqrt(a * a + b * b);
    double factor = (b == 0 || a >= b) ? 0 : 1 - (a / b) / 16 * (d >= 0x4074000 ? 0x3F2A000 : d) / 0x4074000;
    return std::fabs(SIGNATURE * factor - (d >= 0x19C8000 ? 0x187E000 : d) / double(0x19C8000) * 20000);
}

}  // namespace

TEST_F(RadarTest, SignalStrengthFollowsAspectDistanceSideAndRadarClass) {
    struct row {
        int32_t right, ahead;  // 1/256 ft from the aircraft
    };
    const row places[] = {
        {0, 0x100000},       // ahead, near
        {0x100000, 0x100000}, // 45 degrees: no aspect
        {0x200000, 0},       // abeam
        {0, 0x4074000},      // at the aspect's limit
        {0, 0x19C8000},      // at the loss's limit
        {0, 0x5000000},      // beyond both
        {0x80000, 0x19C8000 - 1},
    };
    for (const row& p : places) {
        drone& d = *place(TANK, 2, 0, 0, 0, CLASS_TANK);
        mobobj_unlink(&d.inst);
        d.vp.x = own.x + p.right;
        d.vp.y = own.y + p.ahead;
        d.vp.z = 0;
        target_handle h{};
        target_set_mobile(&h, &d.inst);
        int32_t s = radar_signal_strength(&h, own.x, own.y);
        EXPECT_NEAR(s, expected_ground(p.right, p.ahead), 1.0) << p.right << ", " << p.ahead;
    }
    // Aircraft answer by side; an object with no radar class, or no object, is not seen.
    struct side_case {
        int32_t object, side, strength;
    };
    const side_case sides[] = {{JET, 0, 2}, {JET, 1, 1}, {JET, 3, 1}, {ROCK, 2, -1}};
    for (const side_case& c : sides) {
        drone& d = *place(c.object, c.side, 0, 20000, 2000);
        target_handle h{};
        target_set_mobile(&h, &d.inst);
        EXPECT_EQ(radar_signal_strength(&h, own.x, own.y), c.strength) << c.object << " side " << c.side;
    }
    drone& enemy = *place(JET, 2, 0, 20000, 2000);
    target_handle h{};
    target_set_mobile(&h, &enemy.inst);
    EXPECT_EQ(radar_signal_strength(&h, own.x, own.y),
              static_cast<int32_t>(std::fabs(SIGNATURE - 20000.0 * FT / 0x19C8000 * 20000)));
    target_handle point{};
    point.kind = TARGET_POINT;
    EXPECT_EQ(radar_signal_strength(&point, own.x, own.y), -1);
}

TEST_F(RadarTest, AnEqualStrengthGoesBeforeTheContactsOfItsStrength) {
    air_contact* first = radar_new_air_contact();
    air_contact* second = radar_new_air_contact();
    air_contact* strong = radar_new_air_contact();
    drone* a = place(JET, 0, 0, 20000, 0);  // no side: strength 2 each
    drone* b = place(JET, 0, 0, 30000, 0);
    drone* c = place(JET, 2, 0, 25000, 0);
    target_set_mobile(&first->handle, &a->inst);
    target_set_mobile(&second->handle, &b->inst);
    target_set_mobile(&strong->handle, &c->inst);
    radar_add_air_contact(first);
    radar_add_air_contact(second);
    radar_add_air_contact(strong);
    ASSERT_EQ(air_head, strong);
    EXPECT_EQ(air_head->next, second);
    EXPECT_EQ(air_tail, first);
    EXPECT_EQ(first->prev, second);
}

TEST_F(RadarTest, CloseAircraftShowAsOneAndTheDesignatedOneIsShown) {
    // 2 x the symbol size is 29 164 ft at 15 nm: 1000 ft apart is one group.
    drone* lead = place(JET, 2, 0, 40000, 0);
    drone* wing = place(JET, 2, 300, 41000, 0);
    drone* far = place(JET, 2, 0, 80000, 0);
    scan();
    radar_group_air_contacts();
    ASSERT_EQ(air_shown_count, 2);
    EXPECT_EQ(air_shown[0]->handle.object, &lead->inst) << "the stronger, nearer one leads";
    EXPECT_EQ(air_shown[1]->handle.object, &far->inst);
    EXPECT_EQ(air_shown[0]->group_leader, 1);
    target_set_mobile(&designated_target, &wing->inst);
    radar_group_air_contacts();
    ASSERT_EQ(air_shown_count, 2);
    EXPECT_EQ(air_shown[0]->handle.object, &wing->inst);
}

TEST_F(RadarTest, AutoTargetTakesTheStrongestUntilBackspaceThenStaysOnItsObject) {
    drone* near = place(JET, 2, 0, 30000, 0);
    drone* farther = place(JET, 2, 0, 60000, 0);
    scan();
    radar_designate_target();
    EXPECT_EQ(designated_target.object, &near->inst);
    radar_next_target(0x0E);
    EXPECT_STREQ(comms_last_message(), "AUTO TARGET OFF");
    radar_designate_target();
    EXPECT_EQ(designated_target.object, &farther->inst);
    // The other one comes nearer and grows stronger: the designation stays.
    farther->vp.y = own.y + 20000 * FT;
    scan();
    radar_designate_target();
    EXPECT_EQ(designated_target.object, &farther->inst);
    radar_previous_target(0x400E);
    radar_designate_target();
    EXPECT_EQ(designated_target.object, &near->inst);
    // T twice: automatic again, on the strongest.
    radar_toggle_auto_target(0x14);
    radar_toggle_auto_target(0x14);
    radar_designate_target();
    EXPECT_EQ(designated_target.object, &farther->inst);
}

TEST_F(RadarTest, SteppingFromTheTenthContactReturnsToTheFirst) {
    std::vector<drone*> jets;
    for (int32_t i = 0; i < 12; i++) jets.push_back(place(JET, 2, 0, 20000 + 6000 * i, 0));
    scan();
    radar_designate_target();
    ASSERT_EQ(air_shown_count, 12);
    designation.auto_active = 0;
    designated_target = air_shown[9]->handle;
    designation.step = 1;
    radar_designate_target();
    EXPECT_EQ(designated_target.object, air_shown[0]->handle.object);
    designation.step = 2;
    radar_designate_target();
    EXPECT_EQ(designated_target.object, air_shown[9]->handle.object);
}

TEST_F(RadarTest, AcmWithNoAircraftInRangeFallsBackToTenMiles) {
    radar.air_submode = AIR_ACM;
    radar_set_row(3);  // 6 nm
    place(JET, 2, 0, 7 * NM / FT, 0);
    scan();
    radar_designate_target();
    EXPECT_EQ(designated_target.kind, TARGET_NONE);
    EXPECT_EQ(radar.range_nm, 10);
    scan();
    radar_designate_target();
    EXPECT_NE(designated_target.kind, TARGET_NONE) << "seen at 10 nm";
}

TEST_F(RadarTest, TheRadarOffDropsTheDesignationUnlessAMaverickPageIsShown) {
    place(JET, 2, 0, 30000, 0);
    scan();
    radar_designate_target();
    ASSERT_NE(designated_target.kind, TARGET_NONE);
    radar_power = 0;
    mfd.right = MFD_MAVERICK;
    radar_designate_target();
    EXPECT_NE(designated_target.kind, TARGET_NONE);
    mfd.right = MFD_STORES;
    radar_designate_target();
    EXPECT_EQ(designated_target.kind, TARGET_NONE);
}

TEST_F(RadarTest, TheScanWindowFollowsModeAndRangeAndStopsAtUnknownOnes) {
    // A tank 5 tiles north is scanned at 15 nm TWS (7 tiles), not in ACM (4 tiles); one
    // two tiles behind never is.
    radar_air_mode = 1;
    place(JET, 2, 0, 5 * 16384, 2000);
    place(JET, 2, 0, -2 * 16384, 2000);
    tarscan_update(nullptr);
    EXPECT_EQ(scan_mobile_count, 1);
    radar.air_submode = AIR_ACM;
    tarscan_update(nullptr);
    EXPECT_EQ(scan_mobile_count, 0);
    radar.air_submode = AIR_TWS;
    radar.range_nm = 20;
    EXPECT_FATAL(tarscan_update(nullptr), "unknown radar range 20");
    radar.range_nm = 15;
    radar.air_submode = 3;
    EXPECT_FATAL(tarscan_update(nullptr), "unknown radar mode 3");
}

// The threat warning: emitters in their ring and sector by distance and bearing, every sector
// boundary, the full positions and missile lists, the anti-radiation missile's selection, the
// lamps, and the entries dropped with their emitters.
#include "tests/game/radar/radar_fixture.h"

#include <cmath>

#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"

using namespace radar_fixture;

namespace {
constexpr int32_t NM_FT = 6076;  // whole feet of a nautical mile, near enough for placing
constexpr int32_t FIGHTER = 231;

// The exact boundary (2k + 1) x 180 / n degrees as a binary angle, rounded.
uint32_t boundary(int32_t k, int32_t n) {
    // Adding n, half the divisor, rounds to nearest: for k = 0 and n = 12, 2^32 / 24 =
    // 178956970.67 gives 178956971, or 0x0AAAAAAB. The product needs 64 bits.
    return static_cast<uint32_t>(((2 * int64_t{k} + 1) * (int64_t{1} << 32) + n) / (2 * n));
}
}  // namespace

struct ThreatTest : RadarTest {
    void SetUp() override {
        RadarTest::SetUp();
        // This works after the base set-up because the installed object table points into the
        // fixture's own vectors.
        define(FIGHTER, 2, SIGNATURE);
        threat_init();
        emitter_flags = 0;
        selected_weapon = 0;
    }
    void TearDown() override {
        threat_release();
        selected_weapon = 0;
        RadarTest::TearDown();
    }
    // A drone at a distance and bearing (degrees right of the nose), level with the aircraft.
    drone* at_bearing(int32_t object, double nm, double degrees, int32_t drone_class = CLASS_FIXED_WING) {
        // Bearings run clockwise from north, so the sine gives feet to the right and the cosine
        // feet ahead: 10 nm at 90 degrees is 60760 ft right and 0 ahead.
        double a = degrees * M_PI / 180;
        return place(object, 2, static_cast<int32_t>(nm * NM_FT * std::sin(a)),
                     static_cast<int32_t>(nm * NM_FT * std::cos(a)), 0, drone_class);
    }
};

TEST_F(ThreatTest, EmittersGoToTheirRingAndSectorByDistanceAndBearing) {
    struct row {
        int32_t object;
        double nm, degrees;
        int32_t position;
    };
    // Positions 0 to 11 are the outer ring in steps of 30 degrees, 12 to 19 the inner one in steps
    // of 45, and -1 means not listed. A bearing goes to the nearest centre: 40 degrees in the
    // inner ring is nearest to 45, so 12 + 1 = 13, and -90 is 270, so 270 / 30 = 9. The rows at 79
    // and 81 nm straddle the fighter's range limit, those at 599 and 601 the SAM's, which stays in
    // the outer ring even at half a mile.
    const row rows[] = {
        {FIGHTER, 60, 0, 0},    {FIGHTER, 30, 40, 13},  {FIGHTER, 60, 180, 6},  {FIGHTER, 79, -90, 9},
        {FIGHTER, 81, 0, -1},   {SAM, 599, 30, 1},      {SAM, 0.5, 0, 0},       {SAM, 601, 0, -1},
        {EWR, 59, 150, 5},      {TANK, 1, 0, -1},  // no emitter: never shown
    };
    for (const row& r : rows) {
        drone* d = at_bearing(r.object, r.nm, r.degrees, r.object == SAM ? CLASS_STATIC : CLASS_FIXED_WING);
        threat_update_one(&d->own_handle);
        EXPECT_EQ(threat_find(&d->own_handle), r.position) << r.object << " at " << r.nm << " nm, " << r.degrees;
        // Forgotten before the next row, since several rows share position 0.
        threat_forget_handle(&d->own_handle);
        EXPECT_EQ(threat_find(&d->own_handle), -1);
    }
    // Moved nearer, an entry changes position and leaves the one it was in.
    drone* d = at_bearing(FIGHTER, 60, 0);
    threat_update_one(&d->own_handle);
    d->vp.y = own.y + 20 * NM_FT * FT;
    threat_update_one(&d->own_handle);
    EXPECT_EQ(threat_find(&d->own_handle), 12);
    EXPECT_EQ(threat->positions[0].count, 0);
    EXPECT_EQ(threat->positions[12].count, 1);
}

TEST_F(ThreatTest, EverySectorBoundaryBelongsToTheSectorBelowIt) {
    for (int32_t k = 0; k < 12; k++) {
        // Outer sectors are centred on multiples of 30 degrees, so sector k ends at 30k + 15. One
        // unit past the last end, 345 degrees, is sector 0 again.
        uint32_t b = boundary(k, 12);
        EXPECT_EQ(threat_outer_sector(b), k) << k;
        EXPECT_EQ(threat_outer_sector(b - 1), k) << k;
        EXPECT_EQ(threat_outer_sector(b + 1), (k + 1) % 12) << k;
    }
    for (int32_t k = 0; k < 8; k++) {
        uint32_t b = boundary(k, 8);
        EXPECT_EQ(threat_inner_sector(b), 12 + k) << k;
        EXPECT_EQ(threat_inner_sector(b - 1), 12 + k) << k;
        EXPECT_EQ(threat_inner_sector(b + 1), 12 + (k + 1) % 8) << k;
    }
    EXPECT_EQ(boundary(0, 12), 0x0AAAAAABu);
    EXPECT_EQ(boundary(0, 8), 0x10000000u);
    EXPECT_EQ(threat_outer_sector(ANGLE_180), 6);
    EXPECT_EQ(threat_inner_sector(ANGLE_180), 16);
    EXPECT_EQ(threat_outer_sector(0), 0);
}

TEST_F(ThreatTest, APositionShowsNineteenEmittersAndASectorTwentyMissiles) {
    for (int32_t i = 0; i < 20; i++) {
        drone* d = at_bearing(FIGHTER, 50 + i, 0);
        threat_update_one(&d->own_handle);
    }
    EXPECT_EQ(threat->positions[0].count, 19);
    // The strongest, nearest, first.
    for (const threat_entry* e = threat->positions[0].used; e && e->next; e = e->next)
        EXPECT_GE(e->strength, e->next->strength);
    static weapon_round rounds[21] = {};
    for (int32_t i = 0; i < 21; i++) {
        rounds[i].type = 23;
        rounds[i].vp.x = own.x;
        rounds[i].vp.y = own.y - 5000 * FT;  // dead astern
        // A smaller key is more urgent. Keys run from 100 down to 80, and the round with 80
        // arrives when the sector already holds 20, so it is turned away and 81 leads.
        threat_add_incoming_missile(&rounds[i], 100 - i);
    }
    // Dead astern is position 16; the missile lists count from the inner ring's first position,
    // 12, hence index 4.
    EXPECT_EQ(threat->missile_count[16 - 12], 20);
    EXPECT_EQ(threat->missiles[4][0].key, 81) << "the most urgent first";
    threat_clear_incoming();
    EXPECT_EQ(threat->missile_count[4], 0);
}

TEST_F(ThreatTest, TheAntiRadiationMissileSelectsTheStrongestAndStepsWithWrap) {
    gndobj_entry* far = place_static(EWR, 2, 0, 40 * NM_FT);
    gndobj_entry* near = place_static(EWR, 2, 10 * NM_FT, 10 * NM_FT);
    gndobj_entry* middle = place_static(EWR, 2, -10 * NM_FT, 20 * NM_FT);
    // The handles get full world points because a static entry holds only its place within its
    // tile. The distances are 40, about 14.1 and about 22.4 nm.
    int32_t pf[3] = {own.x, own.y + 40 * NM_FT * FT, 0}, pn[3] = {own.x + 10 * NM_FT * FT, own.y + 10 * NM_FT * FT, 0},
            pm[3] = {own.x - 10 * NM_FT * FT, own.y + 20 * NM_FT * FT, 0};
    target_handle* hf = target_new_static(far, pf);
    target_handle* hn = target_new_static(near, pn);
    target_handle* hm = target_new_static(middle, pm);
    for (target_handle* h : {hf, hn, hm}) threat_update_one(h);
    // With selected_weapon still 0 the three radars are listed all the same, but one is chosen
    // only once weapon 41 is selected.
    threat_update();
    ASSERT_EQ(threat->arm_count, 3);
    EXPECT_EQ(threat->selected, nullptr);
    selected_weapon = 41;
    threat_update();
    ASSERT_NE(threat->selected, nullptr);
    target_handle* first = threat->selected;
    EXPECT_EQ(first, threat->arm[0].handle) << "the strongest";
    EXPECT_EQ(designated_target.object, first->object);
    // Backspace steps through the three and comes round to the first.
    crew_role = 2;
    std::vector<target_handle*> seen;
    for (int i = 0; i < 3; i++) {
        radar_next_target(0x0E);
        threat_update();
        seen.push_back(threat->selected);
    }
    EXPECT_EQ(seen[2], first);
    EXPECT_NE(seen[0], seen[1]);
    // Going back from the first wraps to the last, which the forward steps reached second.
    radar_previous_target(0x400E);
    threat_update();
    EXPECT_EQ(threat->selected, seen[1]);
    selected_weapon = 0;
    threat_update();
    EXPECT_EQ(threat->selected, nullptr);
    for (target_handle* h : {hf, hn, hm}) target_release(h);
}

TEST_F(ThreatTest, TheLampsFollowTheThreatsListedAndTheMissilesDrawn) {
    drone* fighter = at_bearing(FIGHTER, 60, 0);
    drone* sam = at_bearing(SAM, 10, 90, CLASS_STATIC);
    target_handle player{};
    player.kind = TARGET_POINT;
    fighter->current_target = &player;  // targets no aircraft: dropped at the update
    threat_update_one(&fighter->own_handle);
    threat_update_one(&sam->own_handle);
    cockpit_data.height_above_ground = 1000 * FT;
    // The lamps reflect the entries present before this update drops any, so a lamp outlasts its
    // entry by one update. That is why the fighter here and the hidden site below each get a
    // second update before their lamp is checked.
    threat_update();
    EXPECT_EQ(threat_find(&fighter->own_handle), -1) << "its target is not the player";
    EXPECT_NE(emitter_flags & EMIT_SURFACE_THREAT, 0);
    EXPECT_NE(emitter_flags & EMIT_AIR_THREAT, 0) << "listed when the update began";
    threat_update();
    EXPECT_EQ(emitter_flags & EMIT_AIR_THREAT, 0);
    // A hidden site is dropped.
    sam->inst.flags |= INST_HIDDEN;
    threat_update();
    EXPECT_EQ(threat_find(&sam->own_handle), -1);
    threat_update();
    EXPECT_EQ(emitter_flags & EMIT_SURFACE_THREAT, 0);
    // Missiles light their lamps while drawn.
    static weapon_round radar_missile{}, heat_missile{};
    radar_missile.type = 24;  // AMRAAM, radar guided
    heat_missile.type = 23;   // AIM-9, infrared
    weapon_table[24].guidance = GUIDE_RADAR;
    weapon_table[23].guidance = GUIDE_INFRARED;
    for (weapon_round* r : {&radar_missile, &heat_missile}) {
        // 1000 ft due right is 90 degrees, inner sector 90 / 45 = 2, so position 12 + 2 = 14.
        r->vp.x = own.x + 1000 * FT;
        r->vp.y = own.y;
        threat_add_incoming_missile(r, 10);
    }
    // The missile lamps are read after a draw, so a screen and a 2D window are set up although no
    // pixel is checked.
    screen* s = screen_create(64, 64);
    screen_select(s);
    view2d_set_window(0, 0, 64, 64, -0x100000, -0x100000, 0x100000, 0x100000);
    threat_draw();
    EXPECT_NE(emitter_flags & 0x08, 0);
    EXPECT_EQ(threat->boxed, 14) << "the missiles' position, the most urgent";
    threat_clear_incoming();
    threat_draw();
    EXPECT_EQ(emitter_flags & 0x18, 0);
    screen_select(nullptr);
    screen_destroy(s);
    // The base tear-down does not reset this, and the height set above must not reach the next
    // test.
    cockpit_data = {};
}

// The radar's modes and keys: the range table by mode and direction, freezing the ground
// picture, the contact filter, auto ECM with the forces type, the own track, and which ground
// objects each ground sub-mode shows.
#include "tests/game/radar/radar_fixture.h"

#include "game/core/forces.h"
#include "game/weapons/weapons.h"

using namespace radar_fixture;

namespace {

struct range_case {
    int32_t submode;
    int32_t from_nm;  // 0: a range not in the table
    int32_t direction;
    int32_t to_nm;
};

int32_t row_of(int32_t nm, int32_t submode) {
    for (int32_t r = 0; r < 6; r++)
        if (radar_air_rows[r].nm == nm && (r < 3) == (submode == AIR_TWS)) return r;
    return -1;
}

}  // namespace

TEST_F(RadarTest, TheRangeStepsByModeAndDirection) {
    const range_case cases[] = {
        {AIR_TWS, 15, 1, 25}, {AIR_TWS, 25, 1, 35}, {AIR_TWS, 35, 1, 15}, {AIR_TWS, 15, 0, 35},
        {AIR_TWS, 35, 0, 25}, {AIR_TWS, 25, 0, 15}, {AIR_ACM, 10, 1, 8},  {AIR_ACM, 8, 1, 6},
        {AIR_ACM, 6, 1, 10},  {AIR_ACM, 6, 0, 8},   {AIR_ACM, 8, 0, 10},  {AIR_ACM, 10, 0, 6},
        // A range the mode has no row for takes the mode's default row.
        {AIR_TWS, 0, 1, 15},  {AIR_TWS, 0, 0, 15},  {AIR_ACM, 0, 1, 10},  {AIR_ACM, 0, 0, 10},
    };
    for (const range_case& c : cases) {
        radar.air_submode = c.submode;
        int32_t from = c.from_nm ? row_of(c.from_nm, c.submode) : (c.submode == AIR_TWS ? 4 : 1);
        radar_set_row(from);
        radar_cycle_range(c.direction);
        EXPECT_EQ(radar.range_nm, c.to_nm) << "mode " << c.submode << " from " << c.from_nm << " dir " << c.direction;
        EXPECT_EQ(radar.range, radar_air_rows[radar.row].range);
        EXPECT_EQ(radar.symbol, radar_air_rows[radar.row].symbol);
    }
    // RCR keeps its row.
    radar.air_submode = AIR_RCR;
    radar_set_row(1);
    radar_cycle_range(1);
    EXPECT_EQ(radar.range_nm, 25);
}

TEST_F(RadarTest, GroundZoomStepsWrapAndSetTheSymbolSize) {
    radar_air_mode = 0;
    radar_ground_mode = 1;
    const int32_t forward[] = {1, 2, 3, 0};
    const int32_t symbol[] = {0xED5800 / 60, 64810, 12962, 2592};
    for (int32_t z : forward) {
        radar_cycle_range(1);
        EXPECT_EQ(radar.zoom, z);
        EXPECT_EQ(radar.ground_symbol, symbol[z]);
    }
    radar_cycle_range(0);
    EXPECT_EQ(radar.zoom, 3);
    EXPECT_EQ(radar.zoom_window, 155545);
}

TEST_F(RadarTest, FreezingTwiceRestoresTheSubModeChosenBefore) {
    radar_air_mode = 0;
    radar_ground_mode = 1;
    mfd.left = MFD_RADAR;
    for (int32_t sub : {GND_GVT, GND_FTT}) {
        radar.ground_submode = sub;
        radar_key_freeze(0x23);
        EXPECT_EQ(radar_frozen, 1);
        EXPECT_EQ(radar.ground_submode, GND_FRZ);
        radar_key_mode(0x20);  // D does not leave the frozen picture
        EXPECT_EQ(radar.ground_submode, GND_FRZ);
        radar_key_freeze(0x23);
        EXPECT_EQ(radar_frozen, 0);
        EXPECT_EQ(radar.ground_submode, sub);
    }
    radar_power = 0;
    radar_key_freeze(0x23);
    EXPECT_EQ(radar_frozen, 0) << "only a radar that is on freezes";
}

TEST_F(RadarTest, TheFilterAtZeroKeepsEveryAircraftButTheEnemyOut) {
    drone* enemy = place(JET, 2, 0, 40000, 0);
    drone* friendly = place(JET, 1, 2000, 30000, 0);
    place(JET, 0, -2000, 20000, 0);  // no side: never a contact
    scan();
    ASSERT_NE(air_head, nullptr);
    ASSERT_NE(air_head->next, nullptr);
    EXPECT_EQ(air_head->next->next, nullptr);
    EXPECT_TRUE(air_head->handle.object == &friendly->inst || air_head->next->handle.object == &friendly->inst);
    radar_filter_or_scale_down(0x15);
    EXPECT_EQ(radar.filter, 0);
    scan();
    ASSERT_NE(air_head, nullptr);
    EXPECT_EQ(air_head->handle.object, &enemy->inst);
    EXPECT_EQ(air_head->next, nullptr);
    radar_filter_or_scale_up(0x4015);
    EXPECT_EQ(radar.filter, 1);
}

TEST_F(RadarTest, AutoEcmLowersTheForcesTypeAndGivesBackTheValueSaved) {
    forces_set_type(0);
    wpn_set_sensor(0, SENSOR_ECM);
    wpn_recount_stores();
    radar_key_auto_ecm(0x12);
    EXPECT_EQ(radar.auto_ecm, 1);
    EXPECT_EQ(forces_type, 0) << "never below 0";
    EXPECT_NE(emitter_flags & EMIT_AUTO_ECM, 0);
    forces_set_type(3);  // the player changes it meanwhile
    radar_key_auto_ecm(0x12);
    EXPECT_EQ(radar.auto_ecm, 0);
    EXPECT_EQ(forces_type, 0) << "the value saved when it was switched on";
    forces_set_type(4);
    radar_key_auto_ecm(0x12);
    EXPECT_EQ(forces_type, 3);
    radar_ecm_reset();
    EXPECT_EQ(forces_type, 4);
    EXPECT_EQ(emitter_flags & EMIT_AUTO_ECM, 0);
    // Without the pod it stays off.
    wpn_set_sensor(0, 0);
    wpn_recount_stores();
    radar_key_auto_ecm(0x12);
    EXPECT_EQ(radar.auto_ecm, 0);
    forces_set_type(2);
}

TEST_F(RadarTest, TheOwnTrackIsSpacedByTheZoomAndWrapsRound) {
    radar_air_mode = 0;
    radar_ground_mode = 1;
    radar_key_freeze(0x23);
    const int32_t spacing_ft[] = {1000, 100, 30, 10};
    for (int32_t zoom = 0; zoom < 4; zoom++) {
        radar.zoom = zoom;
        radar_track_head = radar_track_oldest = radar_track;
        radar_track_last[0] = own.x, radar_track_last[1] = own.y;
        own.y += spacing_ft[zoom] * FT;  // just at the spacing: nothing
        gndradar_track_update();
        EXPECT_EQ(radar_track_head, radar_track) << zoom;
        own.y += 1;
        gndradar_track_update();
        EXPECT_EQ(radar_track_head, radar_track + 1) << zoom;
    }
    radar.zoom = 0;
    radar_key_freeze(0x23);
    radar_key_freeze(0x23);  // frozen again: the ring starts afresh
    for (int32_t i = 0; i < RADAR_TRACK_ENTRIES + 5; i++) {
        own.y += 1001 * FT;
        gndradar_track_update();
    }
    // The head has come round and pushed the oldest entries out, one a step.
    EXPECT_EQ(radar_track_head, radar_track + 5);
    EXPECT_EQ(radar_track_oldest, radar_track + 6);
    EXPECT_EQ(radar_track_head->next, radar_track_oldest);
    // Points are ahead of the frozen origin along its heading.
    EXPECT_GT(radar_track_oldest->y, 0);
    EXPECT_EQ(radar_track_oldest->x, 0);
    radar.zoom = 4;
    EXPECT_FATAL(gndradar_track_update(), "unknown ground scale 4");
}

TEST_F(RadarTest, GroundContactsFollowTheRadarClassTheSubModeAndTheSectorLines) {
    radar_air_mode = 0;
    radar_ground_mode = 1;
    place(TANK, 2, 0, 20000, -5000 + 10, CLASS_TANK);
    gndobj_entry* ewr = place_static(EWR, 2, 1000, 30000);
    place_static(ROCK, 2, 0, 25000);
    // On the +-45 degree lines: not strictly inside.
    place(TANK, 2, 20000, 20000, -5000 + 10, CLASS_TANK);
    place(TANK, 2, -20000, 20000, -5000 + 10, CLASS_TANK);
    // Just inside them.
    drone* inside = place(TANK, 2, 19000, 20000, -5000 + 10, CLASS_TANK);
    scan();
    int32_t n = 0;
    for (const ground_contact* c = ground_head; c; c = c->next, n++)
        EXPECT_TRUE(c->handle.object != ewr) << "the radar is an FTT contact";
    EXPECT_EQ(n, 2);
    bool found = false;
    for (const ground_contact* c = ground_head; c; c = c->next) found |= c->handle.object == &inside->inst;
    EXPECT_TRUE(found);
    radar.ground_submode = GND_FTT;
    scan();
    ASSERT_NE(ground_head, nullptr);
    EXPECT_EQ(ground_head->handle.object, ewr);
    EXPECT_EQ(ground_head->next, nullptr);
}

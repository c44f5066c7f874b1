// The demo aircraft's stations: every store of the quick-start load leaves from its own place
// on the model, not from the aircraft's origin.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "stores_fixture.h"
#include "tools/mkdata/mkdata.h"

namespace {

using namespace stores_test;

struct DemoStations : stores_fixture {
    void SetUp() override {
        stores_fixture::SetUp();
        loadout() = nullptr;
        weapons_reset_stores();
        inst3d_free(&player.inst);
        objects3d_unload();
        // Every number a plain square, the aircraft's model with the demo data's stations.
        obj3d::object_file f;
        f.count = 1216;
        f.defs = {{PLAIN, round_square()}, {606, round_square()}};
        mkdata_aircraft_stations(f);
        f.shared = PLAIN;
        for (int n = 1; n < f.count; n++) {
            bool own = false;
            for (auto& d : f.defs) own = own || d.first == n;
            if (!own) f.same.push_back(n);
        }
        install_round_file(f);
        winfo_init_pylon_types();
        winfo_init_pod_types();
        inst3d_create(606, &player.inst, &player.vp, nullptr, 0);
        player.inst.user_type = 1;
        player.inst.owner = &player;
        inst3d_update_tree(&player.inst);
        user_drone = &player;
        loadout() = mixed_load;
        fly();
    }
    // Where a viewpoint lies from the aircraft, in whole feet (right, forward, up).
    static std::array<int32_t, 3> offset_ft(const viewpoint& v) {
        auto ft = [](int32_t d) { return static_cast<int32_t>(std::lround(d / double(FT))); };
        return {ft(v.x - AIR_X), ft(v.y - AIR_Y), ft(v.z - AIR_Z)};
    }
};

TEST_F(DemoStations, EachStoreLeavesFromItsStation) {
    const struct {
        const char* what;
        int32_t station;
        std::array<int32_t, 3> at;
    } stations[] = {
        {"the gun, in the nose", 9, {0, 30, 0}},  {"left wing-tip rail", 7, {-25, -28, 0}},
        {"right wing-tip rail", 8, {25, -28, 0}}, {"left outer pylon", 5, {-15, -16, -4}},
        {"right outer pylon", 6, {15, -16, -4}},  {"left rack", 3, {-10, -9, -4}},
        {"right rack", 4, {10, -9, -4}},          {"left inner pylon", 1, {-6, -4, -4}},
        {"right inner pylon", 2, {6, -4, -4}},
    };
    for (const auto& s : stations)
        EXPECT_EQ(offset_ft(wpn_station_viewpoint(s.station)), s.at) << s.what;
    // A rack's stores hang at their own positions.
    hardpoints[4].current = 1;
    EXPECT_EQ(offset_ft(wpn_station_viewpoint(4)), (std::array<int32_t, 3>{9, -9, -3}));
    hardpoints[4].current = 0;
    // The pods and tanks: the centre-line tank under the fuselage, the wing tanks inboard.
    EXPECT_EQ(offset_ft(wpn_get_sensor_viewpoint(0)), (std::array<int32_t, 3>{0, -2, -4}));
    EXPECT_EQ(offset_ft(wpn_get_sensor_viewpoint(5)), (std::array<int32_t, 3>{-6, -4, -2}));
    EXPECT_EQ(offset_ft(wpn_get_sensor_viewpoint(6)), (std::array<int32_t, 3>{6, -4, -2}));

    // Fired and jettisoned stores start there.
    select(23);
    ASSERT_EQ(weapons_release_key(0x39), 1);
    std::vector<const weapon_round*> aim9 = rounds_of_type(23);
    ASSERT_EQ(aim9.size(), 1u);
    EXPECT_EQ(offset_ft({aim9[0]->previous[0], aim9[0]->previous[1], aim9[0]->previous[2], {}}),
              (std::array<int32_t, 3>{-25, -28, 0}));
    wpn_jettison_tanks(0x24);
    std::vector<const weapon_round*> tank = rounds_of_type(95);
    ASSERT_EQ(tank.size(), 1u);
    EXPECT_EQ(offset_ft({tank[0]->previous[0], tank[0]->previous[1], tank[0]->previous[2], {}}),
              (std::array<int32_t, 3>{0, -2, -4}));
}

}  // namespace

/*
 * Checks that switching the war zone loads the new zone's world once and leaves the shared world3d
 * and preference state in order. The fixture replaces the world3d stages with recorders and empty
 * functions, and restores them afterwards. The single test walks a table in sequence: each row
 * starts in the zone the row before it left, so the rows cannot be reordered freely.
 */
#include "game/menus/frontend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/planmap.h"
#include "library/3dvisual/world3d.h"
#include "library/config/prefs.h"

namespace {

// The lambdas that fill this capture nothing, so it has to live outside the fixture.
std::vector<std::string> loads;

struct WarZone : ::testing::Test {
    void SetUp() override {
        world3d_stages = world3d_stock_stages;
        world3d_stages.terrain_load = [](const char* zone, const char* common) {
            loads.push_back(std::string(zone) + " " + common);
        };
        for (auto* stage :
             {&world3d_stages.features_load, &world3d_stages.objects3d_load,
              &world3d_stages.gndobjs_load, &world3d_stages.stars_load, &world3d_stages.pal3d_load,
              &world3d_stages.explosions_load, &world3d_stages.smoke_load})
            *stage = [] {};
        // Must follow the loop, which has just set this stage to an empty function. An unwanted
        // palette load then appears as an extra entry.
        world3d_stages.pal3d_load = [] { loads.push_back("palette"); };
        loads.clear();
    }
    void TearDown() override {
        world3d_stages = world3d_stock_stages;
        world3d_setup_ptr = nullptr;
    }
};

// The switch loads the zone's world (not the palette set) from its own directory, once.
TEST_F(WarZone, ChangingTheZoneLoadsItsWorldOnce) {
    const struct {
        int zone;
        std::vector<std::string> loaded;
        const char* zone_dir;
    } steps[] = {
        {2, {"korea.wz\\ 3ddata\\"}, "korea.wz\\"},
        {2, {}, "korea.wz\\"},
        {1, {"israel.wz\\ 3ddata\\"}, "israel.wz\\"},
        {3, {"cyprus.wz\\ 3ddata\\"}, "cyprus.wz\\"},
        {4, {"nevada.wz\\ 3ddata\\"}, "nevada.wz\\"},
        {0, {}, "nevada.wz\\"},
        {5, {}, "nevada.wz\\"},
    };
    int current = current_war_zone();
    for (const auto& s : steps) {
        loads.clear();
        map_base_colour = 212;
        // Asked for beforehand as a marker: a real switch must clear it without recording
        // "palette", while a repeated or out-of-range zone must leave it set.
        world3d_setup.flags = WORLD3D_LOAD_PALETTE;
        war_zone_set(s.zone);
        bool changed = !s.loaded.empty() || (s.zone >= 1 && s.zone <= 4 && s.zone != current);
        if (changed) current = s.zone;
        EXPECT_EQ(loads, s.loaded) << s.zone;
        EXPECT_EQ(current_war_zone(), current);
        EXPECT_STREQ(world3d_setup.zone_dir, s.zone_dir);
        EXPECT_STREQ(world3d_setup.common_dir, "3ddata\\");
        if (!s.loaded.empty()) {
            EXPECT_EQ(map_base_colour, 99);
            EXPECT_EQ(world3d_setup_ptr, &world3d_setup);
            // Both load bits are clear again, so the flight's own set-up loads no theatre.
            EXPECT_EQ(world3d_setup.flags, 0);
            int32_t pref = 0;
            EXPECT_TRUE(prefs_get_int("Set Map", &pref));
            EXPECT_EQ(pref, s.zone);
        } else {
            EXPECT_EQ(map_base_colour, 212) << s.zone;
            EXPECT_EQ(world3d_setup.flags, WORLD3D_LOAD_PALETTE);
        }
    }
}

}  // namespace

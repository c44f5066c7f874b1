/*
 * Writes detail settings to the preferences, loads them and checks that the values reaching the
 * renderer's globals are held within 0 to 14 for range, 0 to 4 for detail and 0 to 11 for smoke.
 */
#include <gtest/gtest.h>

#include "game/startup.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view3d.h"
#include "library/config/prefs.h"
#include "support/temp_dir.h"

namespace {

TEST(StartupPrefs, DetailSettingsAreCutToWhatTheRendererHolds) {
    temp_dir dir(true);
    const struct {
        int32_t range, detail, smoke;
        int32_t want_range, want_detail, want_smoke;
    } cases[] = {
        {99, -3, 31, 14, 0, 11}, {14, 4, 30, 14, 4, 11}, {-1, 7, -1, 0, 4, 0}, {7, 2, 3, 7, 2, 3}};
    // prefs_load_all writes straight into these globals, which outlive the test, so they are kept
    // here and put back at the end.
    view3d_params saved = game_view_params;
    int saved_smoke = smoke_density;
    for (const auto& c : cases) {
        prefs_set_int("Visual Range", c.range);
        prefs_set_int("Terrain Detail", c.detail);
        prefs_set_int("Smoke Density", c.smoke);
        prefs_load_all();
        EXPECT_EQ(game_view_params.visual_range, c.want_range) << c.range;
        EXPECT_EQ(game_view_params.terrain_detail, c.want_detail) << c.detail;
        // The density is a shift of the puffs a trail lays: 2^11 fill the whole ring.
        EXPECT_EQ(smoke_density, c.want_smoke) << c.smoke;
    }
    game_view_params = saved;
    smoke_density = saved_smoke;
}

}  // namespace

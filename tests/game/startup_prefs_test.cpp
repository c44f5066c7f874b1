#include <gtest/gtest.h>

#include "game/startup.h"
#include "library/3dvisual/view3d.h"
#include "library/config/prefs.h"
#include "support/temp_dir.h"

namespace {

TEST(StartupPrefs, DetailSettingsAreCutToWhatTheRendererHolds) {
    temp_dir dir(true);
    const struct {
        int32_t range, detail;
        int32_t want_range, want_detail;
    } cases[] = {{99, -3, 14, 0}, {14, 4, 14, 4}, {-1, 7, 0, 4}, {7, 2, 7, 2}};
    view3d_params saved = game_view_params;
    for (const auto& c : cases) {
        prefs_set_int("Visual Range", c.range);
        prefs_set_int("Terrain Detail", c.detail);
        prefs_load_all();
        EXPECT_EQ(game_view_params.visual_range, c.want_range) << c.range;
        EXPECT_EQ(game_view_params.terrain_detail, c.want_detail) << c.detail;
    }
    game_view_params = saved;
}

}  // namespace

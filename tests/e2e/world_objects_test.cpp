// What stands on each demo theatre's ground: the airfield's runway and buildings, the road to
// the town over the river, the lake and the sea, read back through the world's queries and
// drawn from a low camera (VYR_FRAMES keeps the pictures for a person to look at).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "bench/world_scenes.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "platform/png.h"
#include "support/demo_data.h"
#include "support/demo_view.h"
#include "support/temp_dir.h"

namespace {

namespace ws = world_scenes;

constexpr int W = demo_view::W, H = demo_view::H;
constexpr int32_t FT = 256;

struct world_objects : demo_view {};

TEST_F(world_objects, each_theatre_has_its_runway_road_river_lake_sea_and_scenery) {
    struct place {
        int32_t x_ft, y_ft;
        feature_kind kind;
    };
    // Where the flight starts on the runway, the runway's ends, the apron, the road, the river and
    // the lake, a field, and the sea beyond the world.
    const place places[] = {
        {512000, 532480, FEATURE_RUNWAY}, {511100, 532480, FEATURE_RUNWAY},
        {520900, 532480, FEATURE_RUNWAY}, {515000, 529800, FEATURE_TAXIWAY},
        {536000, 528000, FEATURE_ROAD},   {544200, 533000, FEATURE_RIVER},
        {546500, 550000, FEATURE_LAKE},   {535000, 540000, FEATURE_UNKNOWN},
        {-1000, 500000, FEATURE_OCEAN},   {500000, 1200000, FEATURE_OCEAN},
    };
    for (const char* zone : ws::THEATRES) {
        ws::load_theatre(zone);
        for (const place& p : places)
            EXPECT_EQ(feature_at_point(p.x_ft * FT, p.y_ft * FT), p.kind)
                << zone << " " << p.x_ft << "," << p.y_ft;
        // Every object placed is defined, none is a wreck, and the scenery is varied.
        ASSERT_NE(gndobjs_grid, nullptr);
        std::set<int> kinds;
        int objects = 0;
        for (int t = 0; t < GNDOBJ_TILES; t++)
            for (int k = 0; k < gndobjs_grid[t].count; k++) {
                const gndobj_entry& e = gndobjs_grid[t].entries[k];
                EXPECT_NE(objects3d_get(e.object), nullptr) << zone;
                EXPECT_EQ(e.flags & GNDOBJ_DESTROYED, 0) << zone;
                kinds.insert(e.object);
                objects++;
            }
        EXPECT_GE(kinds.size(), 10u) << zone;
        EXPECT_GT(objects, 50) << zone;
        // A building on the apron is found where it stands, and nothing above it.
        int32_t hangar[3] = {513600 * FT, 528500 * FT, 20 * FT}, out[3];
        EXPECT_NE(gndobj_near_point(hangar, out, nullptr), nullptr) << zone;
        hangar[2] = objects3d_max_height + FT;
        EXPECT_EQ(gndobj_near_point(hangar, out, nullptr), nullptr) << zone;
    }
}

TEST_F(world_objects, low_cameras_over_the_airfield_and_the_town_show_what_stands_there) {
    struct camera {
        const char* name;
        int32_t x_ft, y_ft, z_ft;
        binary_angle heading, pitch;
        uint8_t must_show;  // a colour of what the camera looks at
    };
    // Over the runway's west end looking along it toward the town; over the apron; at the
    // river looking up the road to the town; the bridge; over the town.
    const camera cameras[] = {
        {"runway", 510800, 532480, 30, ws::degrees(90), ws::degrees(-3), 51},
        {"apron", 512300, 527400, 80, ws::degrees(62), ws::degrees(-3), 52},
        {"road_to_town", 538000, 527600, 200, ws::degrees(79), ws::degrees(-5), 53},
        {"bridge", 542600, 527900, 120, ws::degrees(70), ws::degrees(-4), 134},
        {"town", 557500, 529500, 250, ws::degrees(45), ws::degrees(-8), 53},
    };
    for (const char* zone : ws::THEATRES) {
        ws::load_theatre(zone);
        for (const camera& c : cameras) {
            memset(scr->pixels, 0, W * H);
            view3d_params p = ws::params(10);
            view3d_set_params(p);
            viewpoint cam = {c.x_ft * FT, c.y_ft * FT, c.z_ft * FT, {}};
            matrix_from_angles(c.heading, c.pitch, 0, cam.m);
            render_world_view(cam);
            pal_apply();
            std::string name = std::string(zone).substr(0, std::string(zone).find('.')) +
                               "_objects_" + c.name + ".png";
            EXPECT_TRUE(platform::png_write_indexed((frames / name).string(), scr->pixels, W, H, W,
                                                    pal_working));
            EXPECT_GT(count(c.must_show), W * H / 400) << name;
        }
    }
}

}  // namespace

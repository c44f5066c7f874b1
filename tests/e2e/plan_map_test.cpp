// Each demo theatre's plan-view map at the planner's and the cockpit's settings: the whole
// theatre, and zoomed and turned over the airfield and the town (VYR_FRAMES keeps the pictures
// for a person to look at).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/world_scenes.h"
#include "library/3dvisual/planmap.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "platform/png.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

namespace {

namespace ws = world_scenes;

constexpr int W = 640, H = 480;
constexpr int32_t FT = 256;

struct plan_map : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;
    screen* scr = nullptr;

    void SetUp() override {
        ASSERT_TRUE(demo_data_enter(dir.path, frames));
        trig_init();
        scr = screen_create(W, H);
        screen_select(scr);
    }
    void TearDown() override {
        screen_select(nullptr);
        screen_destroy(scr);
        world3d_setup_ptr = nullptr;
        map_style = 0;
    }
    int count_in(int x1, int y1, int x2, int y2, int lo, int hi) const {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                int c = scr->pixels[y * W + x];
                n += c >= lo && c <= hi;
            }
        return n;
    }
};

TEST_F(plan_map, each_theatre_reads_as_a_map_whole_and_zoomed_on_the_airfield_and_the_town) {
    struct view {
        const char* name;
        int32_t cx_ft, cy_ft, half_ft;
        int heading_deg;
    };
    // The whole theatre and a little sea around it; the hills around the airfield and the town;
    // the airfield; the road, river and town.
    const view views[] = {
        {"theatre", 524288, 524288, 600000, 0},
        {"region", 530000, 530000, 70000, 45},
        {"airfield", 516000, 531500, 9000, 30},
        {"town", 552000, 532000, 12000, -20},
    };
    // The elevation bands fill each cell as an upright rectangle, which only approximates a
    // turned cell: they are drawn north up, as the cockpit's map always is.
    struct style {
        const char* name;
        int32_t style, base, contour, flags;
        bool turned;
    };
    const style styles[] = {
        {"planner", 0, 99, 250, MAP_FLAGS_PLANNER, true},
        {"planner_elevation", 1, 99, 250, MAP_FLAGS_PLANNER, false},
        {"cockpit", 1, 212, 1000, MAP_FLAGS_COCKPIT, false},
        {"contours", 0, 99, 250, MAP_FLAGS_PLANNER | MAP_CONTOURS, true},
    };
    for (const char* zone : ws::THEATRES) {
        ws::load_theatre(zone);
        for (const style& s : styles)
            for (const view& v : views) {
                memset(scr->pixels, 0, W * H);
                map_style = s.style;
                map_base_colour = s.base;
                map_set_params({s.contour, s.flags});
                // A square map window beside a margin, as the planner lays it out.
                int32_t h = v.half_ft * FT;
                view2d_set_window(80, 0, 480, 480, v.cx_ft * FT - h, v.cy_ft * FT - h,
                                  v.cx_ft * FT + h, v.cy_ft * FT + h);
                view2d_set_origin(0, 0);
                view2d_set_heading(s.turned ? ws::degrees(v.heading_deg) : 0);
                map_draw();
                pal_apply();
                std::string name = std::string(zone).substr(0, std::string(zone).find('.')) +
                                   "_map_" + s.name + "_" + v.name + ".png";
                EXPECT_TRUE(platform::png_write_indexed((frames / name).string(), scr->pixels, W, H,
                                                        W, pal_working));
                // Nothing outside the map window.
                EXPECT_EQ(count_in(0, 0, 79, H - 1, 1, 255), 0) << name;
                EXPECT_EQ(count_in(560, 0, W - 1, H - 1, 1, 255), 0) << name;
            }
    }
}

}  // namespace

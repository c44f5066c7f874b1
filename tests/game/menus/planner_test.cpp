// The planner on the Map Screen: its view, the layer threads' request words and compositing,
// the waypoint layer's command list, the overlay's rules, route editing and the task box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/drone/waypoint.h"
#include "game/gameplay/gameplay.h"
#include "game/menus/maps/planner.h"
#include "game/mission/mission.h"
#include "game/mission/stores.h"
#include <cstdio>
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "menus_fixture.h"
#include "../drone/drone_fixture.h"

namespace {

// GoogleTest's Test class leaves TestBody pure virtual, so the empty override is what lets this
// fixture be created as a plain member of another one.
struct drones_world : DroneTest {
    void TestBody() override {}
};

// Joins two complete fixtures: the menus as the base and the drone world as a member. GoogleTest
// runs SetUp and TearDown for the running test object alone, so those of world are called by hand,
// after the menus on the way up and before them on the way down.
struct Planner : MenusTest {
    drones_world world;
    void SetUp() override {
        MenusTest::SetUp();
        world.SetUp();
        // No layer starts with a request or a finished drawing left by an earlier test; these
        // words are globals and outlive the fixture.
        for (int l = 0; l < MAP_LAYERS; l++) map_request[l] = map_finished[l] = 0;
        map_view = {1000, MAP_CENTRE, MAP_CENTRE, 0};
        map_view_history_clear();
        // Key 2 lets the selected drone's route through to the waypoint layer and key 3 the other
        // drones' routes. With either off, the command list tests would miss part of the list they
        // expect.
        map_keys[2] = 1;
        map_keys[3] = 1;
    }
    void TearDown() override {
        // The abandoned overlay test swaps this hook for its own counter, so the real one is put
        // back here and later tests don't have their overlay request overwritten.
        map_layer_yield = thread_yield_if_due;
        world.TearDown();
        MenusTest::TearDown();
    }
    // A task of three fighters; the first is selected and flies A-B-C-D, D a target.
    task* t = nullptr;
    drone *lead = nullptr, *wing = nullptr, *third = nullptr;
    // Positions are in feet from MID, so B stands at MID + 4000 * FT on x. The lead has exactly
    // four waypoints, which the route arrays and the expected command counts below depend on.
    // Selection comes after the routes exist, and relettering last gives A to D.
    void make_task() {
        t = DroneTest::new_task(1, 6);
        lead = DroneTest::make(t, 606, {{0, 0, 500, 300}, {4000, 0, 500, 300},
                                        {4000, 4000, 500, 300}, {0, 4000, 500, 300, WP_TARGET}});
        wing = DroneTest::make(t, 606, {{100, 0, 500, 300}, {100, 900, 500, 300}});
        third = DroneTest::make(t, 606, {{200, 0, 500, 300}, {200, 900, 500, 300, WP_RECON}});
        task_set_planner_current(t);
        drone_select(lead);
        waypoint_select(lead->first_waypoint);
        waypoint_reletter();
    }
    // Gathers the op codes up to the terminating 0. The bound on MAPWAY_LIST keeps the walk inside
    // the array should the terminator be absent.
    static std::vector<int32_t> ops() {
        std::vector<int32_t> v;
        for (int i = 0; i < MAPWAY_LIST && mapway_list[i].op; i++) v.push_back(mapway_list[i].op);
        return v;
    }
};

// Scale is world units per pixel. The cap is 0x8000000 / 640 = 209715 = 0x33333, the scale at
// which 640 pixels span 0x8000000 units. The centre is held half a screen inside the band: at
// scale 1000 that is 320 * 1000 on x and 240 * 1000 on y.
TEST_F(Planner, TheViewKeepsItsLimitsAndItsHistory) {
    // The Part's edge cases, each from the same start: scale 1000 at the middle.
    const struct {
        const char* what;
        void (*act)();
        int32_t scale, x, y, history;
    } cases[] = {
        {"a scale below the floor", [] { map_view_set_scale(100); }, 256, MAP_CENTRE, MAP_CENTRE, 0},
        {"a scale above the width cap", [] { map_view_set_scale(300000); }, 0x33333, MAP_CENTRE,
         MAP_CENTRE, 0},
        {"the cap's edge stays", [] { map_view_set_scale(0x8000000 / 640); }, 0x8000000 / 640,
         MAP_CENTRE, MAP_CENTRE, 0},
        {"a centre left of the band", [] { map_view_set(0, 0, 1000); }, 1000, 0x2000000 + 320000,
         0x2000000 + 240000, 0},
        {"a centre right of the band", [] { map_view_set(0x0fffffff, 0x0fffffff, 1000); }, 1000,
         0xe000000 - 320000, 0xe000000 - 240000, 0},
        {"Back with no history", [] { map_view_back(); }, 0x33333, MAP_CENTRE, MAP_CENTRE, 0},
        {"Fit with an empty list",
         [] {
             mapway_clear();
             map_waypoint_bounds();
         },
         0x33333, MAP_CENTRE, MAP_CENTRE, 0},
        {"33 pushes keep 32, Back gives the 32nd",
         [] {
             // Pushes scales 1000 to 1032 onto a history of 32. Back then yields 1031, not 1032,
             // so a push onto a full history is dropped and the oldest entries stay; 31 remain
             // afterwards.
             for (int i = 0; i < 33; i++) {
                 map_view_set_scale(1000 + i);
                 map_view_push();
             }
             map_view_set_scale(5000);
             map_view_back();
         },
         1031, MAP_CENTRE, MAP_CENTRE, 31},
    };
    // The view and the history are reset for each case, because both are globals that the previous
    // act has changed.
    for (const auto& c : cases) {
        map_view = {1000, MAP_CENTRE, MAP_CENTRE, 12345};
        map_view_history_clear();
        c.act();
        EXPECT_EQ(map_view.scale, c.scale) << c.what;
        EXPECT_EQ(map_view.x, c.x) << c.what;
        EXPECT_EQ(map_view.y, c.y) << c.what;
        EXPECT_EQ(map_history_count, c.history) << c.what;
    }
}

// Press and release fall on the same pixel, so this is a click and not a dragged box. The scale
// goes from 16000 to 16000 / 16 = 1000, and the old view is pushed so that tool 2 can bring it
// back.
TEST_F(Planner, APlainZoomClickZoomsSixteenTimesAboutThePointAndStoresTheView) {
    map_view = {16000, MAP_CENTRE, MAP_CENTRE, 0};
    map_tool_run(1);
    int32_t x, y;
    // The clicked point is converted before the events are sent, since the zoom changes the view
    // this conversion uses.
    map_pixel_to_world(100, 120, &x, &y);
    event press{EV_MOUSE_CLICK, 1, 100, 120, 0}, release{EV_MOUSE_CLICK, 0, 100, 120, 0};
    map_ground_event(map_screen, &press);
    map_ground_event(map_screen, &release);
    EXPECT_EQ(map_view.scale, 1000);
    // The tolerance of 16000 units is one pixel at the scale in force when the click was made.
    EXPECT_NEAR(map_view.x, x, 16000);
    EXPECT_NEAR(map_view.y, y, 16000);
    EXPECT_EQ(map_history_count, 1);
    EXPECT_EQ(map_drag_state, 0);
    map_tool_run(2);
    EXPECT_EQ(map_view.scale, 16000) << "Back";
}

// A metre is about 840 units (0x0fffffff units are 319606 m), so at a scale near 42000 a kilometre
// covers about 20 pixels. One step of scale past 41993 drops the kilometre lines and leaves those
// ten times as far apart.
TEST_F(Planner, TheGridKeepsItsKilometreLinesBelowTheirScale) {
    screen* s = screen_create(640, 480);
    // Draws the grid alone on a cleared screen and counts the pixels in its colour, 203. The
    // bounds are recomputed after the view is assigned directly, because the assignment itself
    // does not update them.
    auto grid_pixels = [&](int32_t scale) {
        screen_select(s);
        screen_clear(0);
        map_view = {scale, MAP_CENTRE, MAP_CENTRE, 0};
        map_view_set_bounds();
        map_overlay_grid();
        return std::count(s->pixels, s->pixels + 640 * 480, 203);
    };
    const auto fine = grid_pixels(41993), coarse = grid_pixels(41994);
    EXPECT_GT(fine, 5 * coarse) << "a line every 20 pixels, then every 200";
    EXPECT_GT(coarse, 0);
    // The display bitmap is selected before the private screen is destroyed, so the current
    // drawing target does not point at freed memory.
    screen_select(ui_display_bitmap);
    screen_destroy(s);
}

TEST_F(Planner, MapKeysRedrawTheirLayerAndKeepTheirPreference) {
    const struct {
        int32_t n;
        int layer;
        const char* preference;
    } cases[] = {{1, LAYER_OVERLAY, "Key Grid Lines"}, {3, LAYER_WAYPOINTS, "Key Other Way"},
                 {4, LAYER_GROUND, "Key Hill Contours"}, {15, LAYER_OVERLAY, "Key Sides"},
                 {17, LAYER_GROUND, "Key Rails"}};
    // Requests are cleared per case, so a 2 can come from this key alone. The other layers must
    // stay at 0: a key costs a redraw of its own layer and no more.
    for (const auto& c : cases) {
        for (int l = 0; l < MAP_LAYERS; l++) map_request[l] = 0;
        mapkey_set(c.n, 0);
        for (int l = 0; l < MAP_LAYERS; l++)
            EXPECT_EQ(map_request[l], l == c.layer ? 2 : 0) << c.n << " layer " << l;
        // Starts at 7, a value no key is set to here, so a preference that was not written cannot
        // pass for the stored 0.
        int32_t v = 7;
        prefs_get_int(c.preference, &v);
        EXPECT_EQ(v, 0) << c.preference;
    }
    mapkey_set_sides(1);
    EXPECT_EQ(map_keys[15], 1);
    // Key numbers run from 1 to 17, and these are the first values outside at either end.
    for (int32_t n : {0, 18})
        EXPECT_NE(DroneTest::fatal_of([n] { mapkey_set(n, 1); }).find("Set Map Key ?"),
                  std::string::npos);
}

// --- the layer threads ---

int drawings = 0;
// Stands in for a drawing during which the user changes something twice. It asks again on the
// first call alone; otherwise each drawing would request the next and the passes would not settle.
void draw_twice_requested() {
    drawings++;
    if (drawings == 1) {
        map_redraw_ground();
        map_redraw_ground();
    }
}

// Requests are a state and not a queue, so the two made during the first drawing merge into one.
// Of the four passes, two draw and two find nothing to do. The finished word is a flag as well:
// two drawings leave it at 1.
TEST_F(Planner, TwoRequestsDuringADrawingGiveExactlyOneMoreDrawing) {
    drawings = 0;
    map_redraw_ground();
    for (int pass = 0; pass < 4; pass++) map_layer_pass(LAYER_GROUND, draw_twice_requested);
    EXPECT_EQ(drawings, 2);
    EXPECT_EQ(map_request[LAYER_GROUND], 0);
    EXPECT_EQ(map_finished[LAYER_GROUND], 1);
}

void count_drawing() {
    drawings++;
}

// Any nonzero overlay request, here 1 for a drawing under way, holds the waypoint layer back. The
// waiting passes must leave its own request standing, or the redraw would be lost once the overlay
// is done.
TEST_F(Planner, TheWaypointLayerWaitsWhileTheOverlayDraws) {
    drawings = 0;
    map_redraw_waypoints();
    map_request[LAYER_OVERLAY] = 1;
    map_layer_pass(LAYER_WAYPOINTS, count_drawing);
    map_layer_pass(LAYER_WAYPOINTS, count_drawing);
    EXPECT_EQ(drawings, 0);
    EXPECT_NE(map_request[LAYER_WAYPOINTS], 0) << "the request stays";
    map_request[LAYER_OVERLAY] = 0;
    map_layer_pass(LAYER_WAYPOINTS, count_drawing);
    EXPECT_EQ(drawings, 1);
    EXPECT_EQ(map_request[LAYER_WAYPOINTS], 0);
}

// Fills the ground surface with one recognisable colour and hides the map before the drawing
// returns, so the layer finishes when there is nowhere to show it.
void paint_ground_and_hide() {
    std::memset(map_surfaces[SURF_GROUND]->pixels, 77, 640 * 480);
    ui_set_visible(map_screen, 0);
}

// Shown without its display event, which loads the 3D palette set from the data files.
void show_map() {
    // Setting the flag directly bypasses the usual bookkeeping, so the layout is marked dirty by
    // hand before the flush.
    map_screen->flags |= UIF_VISIBLE;
    ui_layout_dirty = 1;
    ui_flush_layout();
}

// The finished flag has to survive the hidden period, as it is what tells the next composite that
// the ground surface holds new pixels. The colour is then followed from the ground surface through
// SURF_FINAL to the display.
TEST_F(Planner, ALayerFinishedWhileHiddenIsCompositedWhenShownAgain) {
    show_map();
    map_redraw_ground();
    map_layer_pass(LAYER_GROUND, paint_ground_and_hide);
    EXPECT_EQ(map_finished[LAYER_GROUND], 1);
    EXPECT_FALSE(ui_is_displayed(map_screen));
    show_map();
    // Compositing draws to the selected screen within its clip, so a target or clip left by
    // earlier drawing could keep the pixel from arriving.
    screen_select(ui_display_bitmap);
    screen_reset_clip();
    map_composite();
    EXPECT_EQ(map_surfaces[SURF_FINAL]->pixels[640 * 240 + 320], 77);
    // The display may be wider than the 640-pixel surfaces, so its own width is used as the row
    // stride.
    EXPECT_EQ(ui_display_bitmap->pixels[ui_display_bitmap->width * 240 + 320], 77);
    EXPECT_EQ(map_final_valid, 1);
}

int overlay_sectors = 0;
// Replaces the yield hook and plays another thread asking for a redraw during the tenth call. It
// returns 0 each time, so it is the changed request word, not the return value, that ends the
// drawing.
int abandon_after_ten() {
    if (++overlay_sectors == 10) map_request[LAYER_OVERLAY] = 2;
    return 0;
}

TEST_F(Planner, ANewRequestAbandonsTheOverlayAtOnce) {
    overlay_sectors = 0;
    map_layer_yield = abandon_after_ten;
    map_redraw_overlay();
    // Puts the word in the state of a drawing under way. The 2 left by the redraw call would
    // already read as a newer request.
    map_request[LAYER_OVERLAY] = 1;
    map_overlay_draw();
    // Exactly ten: after the request changes, the drawing does not get as far as another yield.
    EXPECT_EQ(overlay_sectors, 10);
}

// --- the layers ---

TEST_F(Planner, TheLineListDrawsOtherRoutesFirstFillsBeforeOutlinesAndLettersLast) {
    make_task();
    map_build_waypoint_lines();
    // For a route, 1 and 2 trace the line, then come the fills (8 first waypoint, 6 target mark, 7
    // others), then the outlines 5, 3 and 4 in the same roles. The selected route puts a letter,
    // 9, after each outline. For A-B-C-D with D a target this gives 8 7 7 6, then 5 9 4 9 4 9 3 9.
    const std::vector<int32_t> expected = {
        11,                          // others' style
        1, 2, 8, 7, 5, 4,            // the wingman
        1, 2, 8, 6, 5, 3,            // the third, its recon a target mark
        10,                          // the selected drone
        1, 2, 2, 2, 8, 7, 7, 6, 5, 9, 4, 9, 4, 9, 3, 9};
    EXPECT_EQ(ops(), expected);
    EXPECT_EQ(mapway_list[mapway_count].op, 0);
    waypoint* last = lead->first_waypoint;
    while (last->next) last = last->next;
    // The final command is the letter of the route's last waypoint, so its operand must be that
    // letter, D here.
    EXPECT_EQ(mapway_list[mapway_count - 1].a, last->letter);

    map_keys[3] = 0;
    map_build_waypoint_lines();
    // Entry 0 is still the style command 11, so with the other routes gone the selected drone's 10
    // moves up to entry 1.
    EXPECT_EQ(ops()[1], 10) << "key 3 off: only the selected route";
}

TEST_F(Planner, KeysTwoAndThreeChooseWhichRoutesReachTheLayer) {
    make_task();
    screen* s = map_surfaces[SURF_WAYPOINT];
    // Centred on the lead's square route. Its 4000 ft sides are 1,024,000 units, or 512 pixels at
    // this scale, so enough of both kinds of route falls on the surface to be counted.
    map_view = {2000, MID + 2000 * FT, MID + 2000 * FT, 0};
    const struct {
        int32_t key2, key3;
        bool selected, others;
    } cases[] = {{1, 1, true, true}, {0, 1, false, true}, {1, 0, true, false}, {0, 0, false, false}};
    for (const auto& c : cases) {
        map_keys[2] = c.key2;
        map_keys[3] = c.key3;
        map_build_waypoint_lines();
        // The cases share one surface, so the draw must also clear it: the second case expects
        // none of colour 251 right after the first has left some.
        map_waypoint_draw();
        const auto selected = std::count(s->pixels, s->pixels + 640 * 480, 251);
        const auto others = std::count(s->pixels, s->pixels + 640 * 480, 248);
        EXPECT_EQ(selected > 0, c.selected) << c.key2 << c.key3;
        EXPECT_EQ(others > 0, c.others) << c.key2 << c.key3;
    }
}

// A route of n waypoints without letters takes 3n commands, so these thirty drones of 35 waypoints
// ask for 30 * 105 = 3150. When the list runs out it is the other routes that are cut, although
// they come first in the list.
TEST_F(Planner, AnOverflowingTaskKeepsTheSelectedRouteWhole) {
    make_task();
    for (int i = 0; i < 30; i++)
        DroneTest::make(t, 606, {{0, 0, 500, 300}, {10, 10, 500, 300}, {20, 20, 500, 300},
                                 {30, 30, 500, 300}, {40, 40, 500, 300}, {50, 50, 500, 300},
                                 {60, 60, 500, 300}, {70, 70, 500, 300}, {80, 80, 500, 300},
                                 {90, 90, 500, 300}, {99, 99, 500, 300}, {10, 99, 500, 300},
                                 {20, 99, 500, 300}, {30, 99, 500, 300}, {40, 99, 500, 300},
                                 {50, 99, 500, 300}, {60, 99, 500, 300}, {70, 99, 500, 300},
                                 {80, 99, 500, 300}, {90, 99, 500, 300}, {99, 9, 500, 300},
                                 {99, 19, 500, 300}, {99, 29, 500, 300}, {99, 39, 500, 300},
                                 {99, 49, 500, 300}, {99, 59, 500, 300}, {99, 69, 500, 300},
                                 {99, 79, 500, 300}, {99, 89, 500, 300}, {9, 9, 500, 300},
                                 {9, 19, 500, 300}, {9, 29, 500, 300}, {9, 39, 500, 300},
                                 {9, 49, 500, 300}, {9, 59, 500, 300}});
    map_build_waypoint_lines();
    // Strictly less, because the terminator needs an entry of its own; the next check also indexes
    // the list with this count.
    ASSERT_LT(mapway_count, MAPWAY_LIST);
    EXPECT_EQ(mapway_list[mapway_count].op, 0);
    const std::vector<int32_t> v = ops();
    // Command 10 opens the selected route, which is last in the list, so everything from here to
    // the end belongs to it.
    auto ten = std::find(v.begin(), v.end(), 10);
    ASSERT_NE(ten, v.end());
    EXPECT_EQ(std::count(ten, v.end(), 9), 4) << "every letter of the selected route";
    // One opening command plus four for each of the four waypoints: a move or line, a fill, an
    // outline and a letter.
    EXPECT_EQ(v.end() - ten, 1 + 4 * 4);
}

TEST_F(Planner, AnUnknownCommandInTheListIsFatal) {
    mapway_clear();
    // Op 14 is outside the command set. The 0 after it ends the list, so a drawer that skipped the
    // bad entry would return normally and the test would fail.
    mapway_list[0] = {14, 0, 0};
    mapway_list[1] = {0, 0, 0};
    mapway_count = 1;
    EXPECT_NE(DroneTest::fatal_of([] { mapway_draw(1); }).find("Unknown Waypoint Redraw Command"),
              std::string::npos);
}

// The heading is rounded to a quarter turn and the base lies 6 degrees before it: 46 to 135 count
// as 90 and give 84. Around north the result wraps, 0 - 6 becoming 354. The cases sit on both
// sides of each boundary.
TEST_F(Planner, TheIlsWedgeTurnsWithTheRunwayQuarter) {
    const struct {
        int32_t heading, base;
    } cases[] = {{350, 354}, {0, 354}, {45, 354}, {46, 84}, {135, 84}, {136, 174},
                 {225, 174}, {226, 264}, {315, 264}, {316, 354}};
    for (const auto& c : cases) EXPECT_EQ(map_ils_base(c.heading), c.base) << c.heading;
}

TEST_F(Planner, ANeutralSectorIsNeitherShadedNorMarked) {
    gameplay_init_sectors();
    // A sector is 1 << 22 units wide, and adding 0x200000, half of that, gives its middle.
    const int32_t column = 32, row = 32, x = (column << 22) + 0x200000, y = (row << 22) + 0x200000;
    gameplay_add_object(GP_RECON, x, y);
    gameplay_add_object(GP_AAA, x, y);
    // The keys are turned on so that an empty screen for side 3 is due to the side and not to a
    // hidden symbol or shade.
    map_keys[6] = map_keys[10] = map_keys[15] = 1;
    screen* s = screen_create(640, 480);
    const struct {
        int32_t side;
        bool drawn;
    } cases[] = {{3, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        gameplay_set_sector_side(c.side, x, y);
        screen_select(s);
        screen_clear(0);
        // At 4000 units a pixel one sector is about 1048 pixels wide, so the sector under test
        // covers the whole screen.
        map_view = {4000, x, y, 0};
        map_view_set_bounds();
        // The shading is drawn with the 2D origin at the view's centre and the symbols with it at
        // 0. The origin is shared state, so it is put back between the two.
        view2d_set_origin(x, y);
        map_overlay_shade_allied(column, row);
        map_overlay_shade_enemy(column, row);
        view2d_set_origin(0, 0);
        map_overlay_symbols(column, row);
        const auto inked = 640 * 480 - std::count(s->pixels, s->pixels + 640 * 480, 0);
        EXPECT_EQ(inked > 0, c.drawn) << "side " << c.side;
    }
    screen_select(ui_display_bitmap);
    screen_destroy(s);
}

TEST_F(Planner, PointDataNamesTheHeightTheSideAndTheObject) {
    gameplay_init_sectors();
    gameplay_set_sector_side(2, MID, MID);
    char text[160];
    map_point_data_text(MID, MID, text, sizeof text);
    EXPECT_STREQ(text, "Ground Height:      0 feet\nTeritory: Enemy\nObject: No Object");
    map_point_data_text(-5, -5, text, sizeof text);
    EXPECT_NE(std::string(text).find("Teritory: Neutral"), std::string::npos) << "clamped";
    // A round trip through units must give the same metres back. The second value is close to
    // 2^28, where multiplying by even ten before dividing would overflow 32 bits.
    EXPECT_EQ(units_to_metres(metres_to_units(1000)), 1000);
    EXPECT_EQ(units_to_metres(0x0fffffff), 319606);
}

// --- editing ---

TEST_F(Planner, PressMoveAndReleaseOnTheMapEditTheRoute) {
    // Scale 100: the dead zone is 400 units on either axis.
    struct step {
        int32_t type, a, dx, dy;  // world offsets from waypoint B
    };
    const int32_t bx = MID + 4000 * FT, by = MID;
    // A move of 300 units stays in the dead zone, while 500 leaves it and starts a drag. In the
    // last case the press is 90000 units from B, 900 pixels away, so no waypoint is picked up; C,
    // already selected, goes to the pointer itself and not by the distance dragged.
    const struct {
        const char* what;
        int select;  // waypoint selected before the press
        std::vector<step> steps;
        int moved;   // the waypoint that moved (-1 none)
        int32_t to_dx, to_dy;
        int dirty;
    } cases[] = {
        {"a press and release in the dead zone selects only", 0,
         {{EV_MOUSE_CLICK, 1, 0, 0}, {EV_MOUSE_MOVE, 1, 300, 0}, {EV_MOUSE_CLICK, 0, 300, 0}},
         -1, 0, 0, 1},
        {"leaving the dead zone drags", 0,
         {{EV_MOUSE_CLICK, 1, 0, 0}, {EV_MOUSE_MOVE, 1, 500, 0}, {EV_MOUSE_MOVE, 1, 2000, 900},
          {EV_MOUSE_CLICK, 0, 2000, 900}},
         1, 2000, 900, 1},
        {"the first waypoint never moves", 0,
         {{EV_MOUSE_CLICK, 1, -4000 * FT, 0}, {EV_MOUSE_MOVE, 1, 5000, 0},
          {EV_MOUSE_CLICK, 0, 5000, 0}},
         -1, 0, 0, 1},
        {"a drag from empty ground moves the selected waypoint", 2,
         {{EV_MOUSE_CLICK, 1, 0, 90000}, {EV_MOUSE_MOVE, 1, 0, 91000},
          {EV_MOUSE_CLICK, 0, 0, 91000}},
         2, 0, 91000, 1},
    };
    for (const auto& c : cases) {
        // Drags alter the route, so the task is rebuilt for each case; make_task also renews the
        // pointers the old task held.
        task_delete_all();
        make_task();
        map_view = {100, bx, by, 0};
        mapway_press_x = mapway_press_y = 0;
        mission_dirty = 0;
        waypoint* route[4];
        int k = 0;
        // Waypoints are kept by index with their starting places, so the ones that should stay put
        // can be checked too. The array has room for just the lead's four.
        for (waypoint* w = lead->first_waypoint; w; w = w->next) route[k++] = w;
        int32_t before[4][2];
        for (int i = 0; i < 4; i++) before[i][0] = route[i]->x, before[i][1] = route[i]->y;
        waypoint_select(route[c.select]);
        for (const step& s : c.steps) {
            // The event's own pixel fields stay 0; the handler takes the world position from the
            // two arguments beside it.
            event ev{s.type, s.a, 0, 0, 0};
            mapway_notify(&ev, bx + s.dx, by + s.dy);
        }
        for (int i = 0; i < 4; i++) {
            const bool moved = i == c.moved;
            const int32_t ox = moved ? (i == 2 ? route[2]->x - before[2][0] + c.to_dx : 0) : 0;
            (void)ox;
            if (moved) {
                EXPECT_EQ(route[i]->x, bx + c.to_dx) << c.what;
                EXPECT_EQ(route[i]->y, by + c.to_dy) << c.what;
            } else {
                EXPECT_EQ(route[i]->x, before[i][0]) << c.what << " waypoint " << i;
                EXPECT_EQ(route[i]->y, before[i][1]) << c.what << " waypoint " << i;
            }
        }
        // The mission is marked changed in all four cases, even where no waypoint moved.
        EXPECT_EQ(mission_dirty, c.dirty) << c.what;
    }
    event other{EV_KEY, 0, 0, 0, 0};
    EXPECT_NE(DroneTest::fatal_of([&] { mapway_notify(&other, 0, 0); })
                  .find("Invalid EVENT for Notify Map Waypoint"),
              std::string::npos);
}

TEST_F(Planner, InsAndDelWithTheButtonsTheyShowAndTheTypesShown) {
    make_task();
    waypoint* a = lead->first_waypoint;
    waypoint* b = a->next;
    waypoint_select(b);
    waypoint_toolbox_refresh();
    EXPECT_TRUE(ui_get_visible(waypoint_insert_button));
    // The new waypoint goes in front of the selected one, halfway along the leg from A to B, and
    // becomes the selection. Letters follow route order at once, so it takes B and the old B
    // becomes C.
    waypoint_insert_click();
    waypoint* n = waypoint_selected();
    ASSERT_EQ(n, a->next);
    EXPECT_EQ(n->next, b);
    EXPECT_EQ(n->x, (a->x + b->x) / 2);
    EXPECT_EQ(n->height, a->height);
    EXPECT_EQ(n->letter, 'B');
    EXPECT_EQ(b->letter, 'C');

    waypoint* last = lead->first_waypoint;
    while (last->next) last = last->next;
    // Read before the click, so that the check afterwards does not go through last, which the
    // click may have removed.
    waypoint* before_last = last->prev;
    waypoint_select(last);
    waypoint_toolbox_refresh();
    EXPECT_FALSE(ui_get_visible(waypoint_delete_button)) << "hidden on the last";
    // Calls the handler directly, past the hidden button, to pin what it does with the selection
    // if it is reached all the same.
    waypoint_delete_click();
    EXPECT_EQ(waypoint_selected(), before_last) << "Del on the last selects the one before";

    // Turning after a Cap Start, before a Target, and at the end.
    task_delete_all();
    t = DroneTest::new_task(1, 6);
    drone* d = DroneTest::make(t, 606, {{0, 0, 500, 300}, {1, 0, 500, 300, WP_CAP_START},
                                        {2, 0, 500, 300}, {3, 0, 500, 300}, {4, 0, 500, 300, WP_TARGET},
                                        {5, 0, 500, 300}});
    task_set_planner_current(t);
    drone_select(d);
    std::vector<std::string> shown;
    // Starts at the second waypoint. Those without a type of their own are named by their
    // neighbours: the one after Cap Start reads Cap End, the one before the Target reads Initial
    // Point, and the route's end reads Landing.
    for (waypoint* w = d->first_waypoint->next; w; w = w->next) {
        waypoint_select(w);
        waypoint_info_refresh();
        shown.push_back(ui_get_text(waypoint_type_text));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Cap Start", "Cap End", "Initial Point", "Target",
                                               "Landing"}));
}

TEST_F(Planner, TheTypeCycleAndAnAltitudeBelowTheGround) {
    // Types 1 and 15 swap with each other, while 2, 8, 4, 6, 17, 3, 10, 11, 12, 13 and 14 form a
    // ring back to 2. The remaining inputs, 40 among them, enter the ring at 4.
    const int32_t cycle[][2] = {{1, 15}, {15, 1}, {2, 8},   {8, 4},   {4, 6},   {6, 17},
                                {17, 3}, {3, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 14},
                                {14, 2}, {0, 4},  {5, 4},   {7, 4},   {9, 4},   {16, 4}, {40, 4}};
    for (const auto& c : cycle) EXPECT_EQ(waypoint_type_cycle(c[0]), c[1]) << c[0];

    make_task();
    waypoint* b = lead->first_waypoint->next;
    waypoint_select(b);
    waypoint_info_refresh();
    waypoint_info_z = 0;
    b->height = -5000;  // the typed altitude and the ground both decide
    // A typed altitude of -3 ft lies below the terrain, so the edit must raise the waypoint and
    // then write the corrected height back to the box. Heights hold 256 units to the foot.
    waypoint_info_z = -3;
    waypoint_position_edit();
    EXPECT_GE(b->height, 0) << "raised to the terrain height";
    EXPECT_EQ(waypoint_info_z, b->height / 256) << "and the box shows it";
}

TEST_F(Planner, TheTaskBoxListsTheFirstTaskAndItsClicksSelect) {
    make_task();
    task* second = DroneTest::new_task(2, 6);
    DroneTest::make(second, 606, {{0, 0, 500, 300}, {1, 1, 500, 300}});
    task_set_planner_current(second);
    maptask_refresh(1);
    EXPECT_EQ(maptask_lines[0].kind, 1);
    EXPECT_EQ(maptask_lines[1].d, lead);
    EXPECT_EQ(maptask_lines[3].d, third);
    EXPECT_EQ(maptask_lines[4].kind, 0) << "only the first task's drones";
    maptask_click_line(2, 0);
    EXPECT_EQ(planner_drone_get(), wing);
    maptask_click_line(999, 0);
    maptask_click_line(5000, 0);
    EXPECT_EQ(planner_drone_get(), wing) << "lines past the table select nothing";
    // Clicking the task's own line makes that task current and selects its first drone, replacing
    // both the second task and the wingman.
    maptask_click_line(0, 0);
    EXPECT_EQ(task_planner_current(), t);
    EXPECT_EQ(planner_drone_get(), lead);
}

}  // namespace

// --- the payload window ---

struct Payload : Planner {
    void SetUp() override {
        Planner::SetUp();
        // Hardpoints 0..4 mirrored by 5..9 as the aircraft's wings are; 4 and 9 take pods.
        for (int32_t h = 0; h < PYLON_COUNT; h++) {
            payload_hardpoint& p = pylon_table[h];
            p = {};
            p.weapon = PAYLOAD_NONE;
            p.max_stores = 6;
            p.x = 50 + 40 * h;
            p.y = 260;
            // The mirror is stored one-based so that 0 can mean none: hardpoint 2 holds 8, meaning
            // hardpoint 7, and 7 holds 3, meaning 2.
            p.mirror = h < 5 ? h + 6 : h < 10 ? h - 4 : 0;
            p.weight_limit = 5000;
            p.salvo_size = 1;
        }
        for (int32_t h : {2, 7}) {
            pylon_table[h].allowed[15] = 3;  // MK-84
            pylon_table[h].allowed[5] = 1;   // Maverick
        }
        pylon_table[1].allowed[1] = 1;
        pylon_table[6].allowed[1] = 1;
        for (int32_t h : {4, 9})
            for (int32_t w = 20; w < 26; w++) pylon_table[h].allowed[w] = 1;
        pylon_table[4].allowed[15] = 1;  // refused all the same: a pod-only hardpoint
        for (int32_t w = 0; w < PAYLOAD_WEAPONS; w++) payload_weapons[w] = {};
        payload_weapons[15].weight = 2000;
        payload_weapons[5].weight = 300;
        payload_weapons[21].weight = 400;
        payload_weapons[22].weight = 450;
        payload_weapons[1].weight = 190;
        // Gives each store of a group its own place: for six stores the values are 0, 2, 4, 6, 8
        // and 1. Repeated places would put two pictures on top of each other.
        for (int n = 1; n <= 6; n++)
            for (int k = 0; k < n; k++) multi_store_positions[n - 1][k] = (k * 2) % 9;
        payload_refresh();
    }
    void TearDown() override {
        // The pylon table is global, so the load is cleared before the base fixture is taken down
        // and does not reach the next test.
        payload_clear();
        Planner::TearDown();
    }
    static int32_t total_weight() {
        int32_t sum = 0;
        for (const payload_hardpoint& p : pylon_table) sum += p.actual_weight;
        return sum;
    }
};

TEST_F(Payload, AMirrorIsLoadedAndRemovedWithItsHardpoint) {
    payload_choose_hardpoint(2);
    payload_choose_weapon(15);
    EXPECT_EQ(pylon_table[2].quantity, 0) << "three allowed: the count comes from the menu";
    // Two stores of 2000 go on each side, 8000 in all, which the all-up weight of 33992 includes.
    // Each hardpoint carries 4000, under its limit of 5000, so the G limit stays at 9.0.
    payload_load(15, 2);
    for (int32_t h : {2, 7}) {
        EXPECT_EQ(pylon_table[h].weapon, 15) << h;
        EXPECT_EQ(pylon_table[h].quantity, 2) << h;
        EXPECT_EQ(payload_pictures(h), 2) << h;
        EXPECT_EQ(pylon_table[h].actual_weight, 4000) << h;
    }
    EXPECT_EQ(payload_current, 11);
    EXPECT_STREQ(payload_weight_text(), "\tTOT AUW: 33992\t\tMAX G: 9.0");
    // Removal is asked for on the mirror side, to show that the link works in both directions.
    payload_remove(7);
    for (int32_t h : {2, 7}) {
        EXPECT_EQ(pylon_table[h].weapon, PAYLOAD_NONE) << h;
        EXPECT_EQ(pylon_table[h].quantity, 0) << h;
        EXPECT_EQ(payload_pictures(h), 0) << h;
    }
    EXPECT_EQ(payload_current, 7) << "the emptied hardpoint is chosen again";
}

TEST_F(Payload, MenuCountsStayWithinSixAndTheAllowedCount) {
    payload_choose_hardpoint(2);
    // Nine is cut to the six stores a hardpoint can hold and then to the three allowed for this
    // weapon.
    payload_load(15, 9);
    EXPECT_EQ(pylon_table[2].quantity, 3);
    payload_choose_hardpoint(1);
    payload_choose_weapon(1);
    EXPECT_EQ(pylon_table[1].quantity, 1) << "one allowed: loaded at once, no menu";
    EXPECT_EQ(pylon_table[6].quantity, 1);
}

// Loading weapon 5 on hardpoint 2 adds pod 21 on hardpoint 4 and pod 22 on 9; weapon 15 needs
// neither. A pod already on 4 stops the whole addition, so 9 stays empty in the third case.
TEST_F(Payload, GuidedWeaponsBringThePods) {
    const struct {
        int32_t pod4;  // what hardpoint 4 already holds
        int32_t weapon;
        int32_t pod4_after, pod9_after;
    } cases[] = {{PAYLOAD_NONE, 5, 21, 22}, {PAYLOAD_NONE, 15, PAYLOAD_NONE, PAYLOAD_NONE},
                 {21, 5, 21, PAYLOAD_NONE}};
    for (const auto& c : cases) {
        payload_clear();
        pylon_table[4].weapon = c.pod4;
        payload_choose_hardpoint(2);
        payload_load(c.weapon, 1);
        EXPECT_EQ(pylon_table[4].weapon, c.pod4_after) << c.weapon;
        EXPECT_EQ(pylon_table[9].weapon, c.pod9_after) << c.weapon;
        // Weights and pictures are checked just where the load placed the pods. The pod set by
        // hand in the third case was written straight into the table, without either.
        if (c.pod4 == PAYLOAD_NONE && c.pod4_after == 21) {
            EXPECT_EQ(pylon_table[4].actual_weight, 400);
            EXPECT_EQ(pylon_table[9].actual_weight, 450);
            EXPECT_EQ(payload_pictures(4), 1);
            EXPECT_EQ(payload_pictures(9), 1);
        }
    }
}

TEST_F(Payload, APodOnlyHardpointOffersOnlyPods) {
    payload_choose_hardpoint(4);
    for (int32_t w = 0; w < PAYLOAD_WEAPONS; w++) {
        char name[12];
        // Button names count from one, so weapon 20 is found as "Wpn 21".
        std::snprintf(name, sizeof name, "Wpn %d", w + 1);
        ui_object* o = find(payload_window, name);
        ASSERT_NE(o, nullptr);
        // Weapon 15 has an allowed count on hardpoint 4 but must stay hidden, because on a
        // pod-only hardpoint the weapon number must also be 20 or more.
        EXPECT_EQ(ui_get_visible(o), w >= 20 && pylon_table[4].allowed[w] > 0) << w;
    }
    payload_choose_weapon(15);
    EXPECT_EQ(pylon_table[4].weapon, PAYLOAD_NONE);
}

TEST_F(Payload, TheSalvoWindowAndTheGLimit) {
    payload_choose_hardpoint(2);
    payload_load(15, 3);
    EXPECT_STREQ(payload_weight_text(), "\tTOT AUW: 37992\t\tMAX G: 5.5") << "6000 over 5000";
    payload_accept();
    ASSERT_TRUE(payload_salvo_open()) << "bombs on hardpoint 2: the salvo sizes first";
    // Ten steps each way run past both ends of the range: the size stops at 2 * 3 = 6 going up and
    // at 1 coming down.
    for (int i = 0; i < 10; i++) payload_salvo_step(2, 1);
    EXPECT_EQ(pylon_table[2].salvo_size, 6) << "twice the quantity";
    for (int i = 0; i < 10; i++) payload_salvo_step(2, -1);
    EXPECT_EQ(pylon_table[2].salvo_size, 1);
}

TEST_F(Payload, AMissionLoadoutIsDrawnAndWeighedOnTheFirstPay) {
    payload_clear();
    for (int32_t h : {2, 7}) {
        // Written straight into the table, as a loadout that did not pass through payload_load,
        // with the weight still 0. The refresh has to produce the pictures and work out 2 * 2000
        // for each side.
        pylon_table[h].weapon = 15;
        pylon_table[h].quantity = 2;
        pylon_table[h].actual_weight = 0;
    }
    payload_refresh();
    for (int32_t h : {2, 7}) {
        EXPECT_EQ(payload_pictures(h), 2) << h;
        EXPECT_EQ(pylon_table[h].actual_weight, 4000) << h;
    }
    EXPECT_EQ(total_weight(), 8000);
    int32_t x0, y0, x1, y1;
    payload_picture_centre(2, 0, &x0, &y0);
    payload_picture_centre(2, 1, &x1, &y1);
    // Packs x and y into one number, so the check passes if the centres differ on either axis.
    EXPECT_NE(x0 * 1000 + y0, x1 * 1000 + y1) << "the two stores stand apart";
}

// --- the 3D view ---

TEST_F(Planner, PointModeCirclesTheFocusOnceInSixteenSeconds) {
    map_3d_set_mode(2);
    map_view_focus(MID, MID);
    map3d.heading = 0;
    // A step of zero seconds places the camera from its heading without turning it, which gives
    // the starting point for the circle.
    map_3d_camera_update(0);
    const int32_t x0 = map3d.x, y0 = map3d.y;
    EXPECT_EQ(x0, MID + 76800) << "300 ft from the point";
    EXPECT_EQ(map3d.z, 256000) << "1000 ft up";
    // Angles are 32-bit fractions of a full turn, so 0xd5555555 is 300 degrees, the same as 60
    // below the horizon.
    EXPECT_EQ(map3d.pitch, 0xd5555555u) << "looking down 60 degrees";
    for (int i = 0; i < 80; i++) map_3d_camera_update(0.1);
    // Eighty steps of 0.1 s are 8 s, half the sixteen-second turn, which puts the camera on the
    // opposite side of the focus. The margin of 2 units leaves room for rounding over the steps.
    EXPECT_NEAR(map3d.x, MID - 76800, 2) << "half a turn in 8 s";
    for (int i = 0; i < 80; i++) map_3d_camera_update(0.1);
    EXPECT_NEAR(map3d.x, x0, 2);
    EXPECT_NEAR(map3d.y, y0, 2);
}

TEST_F(Planner, FlyStopsNearTheFocusAndSatJumpsOntoIt) {
    map_3d_set_mode(3);
    map_view_mark(MID, MID);
    map_view_focus(MID + 200000, MID);
    // Allows 200 seconds of flight, then checks that the camera came to rest within 0x10000 units,
    // or 256 ft, instead of reaching the focus or passing it.
    for (int i = 0; i < 2000; i++) map_3d_camera_update(0.1);
    EXPECT_LT(std::abs(map3d.x - (MID + 200000)), 0x10000);
    EXPECT_EQ(map3d.z, 25600) << "100 ft over the (flat) ground";
    const int32_t x = map3d.x;
    map_3d_camera_update(0.1);
    EXPECT_EQ(map3d.x, x) << "within 256 ft nothing moves";

    map_3d_set_mode(1);
    map_view_focus(MID - 500000, MID + 300000);
    // A single step of 0.02 s is enough here: mode 1 takes the focus as its position at once,
    // where mode 3 has to travel to it.
    map_3d_camera_update(0.02);
    EXPECT_EQ(map3d.x, MID - 500000);
    EXPECT_EQ(map3d.y, MID + 300000);
    EXPECT_EQ(map3d.z, 2560000) << "10,000 ft up";
    EXPECT_EQ(map3d.pitch, 0xc0000000u) << "straight down";
}

TEST_F(Planner, TheGraphicFollowsTheBoxLessTheButtonRow) {
    ui_object_resize(map3d_box, 240, 200);
    for (ui_object* b : map3d_buttons) ui_set_visible(b, 1);
    map_3d_graphic_resize();
    EXPECT_EQ(ui_width(map3d_graphic), ui_width(map3d_box) - 2);
    // The 2 comes off both dimensions and the 18 is the button row, taken from the height while
    // the buttons are shown. The box is measured again instead of assuming 240 by 200, so the
    // check holds for whatever size the resize gave it.
    EXPECT_EQ(ui_height(map3d_graphic), ui_height(map3d_box) - 2 - 18);
    for (ui_object* b : map3d_buttons) ui_set_visible(b, 0);
    map_3d_graphic_resize();
    EXPECT_EQ(ui_height(map3d_graphic), ui_height(map3d_box) - 2);
}

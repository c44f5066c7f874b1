#include "library/3dvisual/planmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/polydraw.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "library/system/thread.h"
#include "support/obj3d_fixture.h"
#include "support/temp_dir.h"
#include "support/terrain_files.h"

namespace {

constexpr int W = 64;  // the map window: one tile of 2^22 units, 256 ft a pixel
constexpr int32_t TILE = 1 << 22;
constexpr int TX = 10, TY = 10;

void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Ground-object file: entries {object, x ft, y ft, flags} on tile (TX, TY).
struct entry {
    int object, x, y, flags;
};
std::vector<uint8_t> gndobjs_file(const std::vector<entry>& list) {
    std::vector<uint8_t> f(4096 * 4, 0);
    uint32_t off = static_cast<uint32_t>(f.size());
    for (int i = 0; i < 4; i++) f[4 * (TX * 64 + TY) + i] = static_cast<uint8_t>(off >> (8 * i));
    put16(f, static_cast<int>(list.size()));
    for (const entry& e : list)
        for (int v : {e.object, e.x, e.y, 0, 0, e.flags}) put16(f, v);
    return f;
}

// Feature files with no tile features and one super feature: a square of mode 2 in `colour`
// over the whole super-tile (sx, sy); none in the layer when sx is negative.
struct feature_images {
    std::vector<uint8_t> tiles, layer, super, super_layer;
    feature_images(int sx, int sy, uint8_t colour)
        : layer(64 * 64 * 4, 0), super_layer(16 * 16 * 4) {
        put32(tiles, 0);
        put32(super, 1);
        put32(super, 8);  // the record follows the offset table
        std::vector<uint8_t> block, list;
        put16(block, 4);
        for (auto c : {std::pair{8, 8}, {9, 8}, {9, 9}, {8, 9}})
            block.insert(block.end(), {0, static_cast<uint8_t>(c.first),
                                       static_cast<uint8_t>(c.second), 128, 128});
        put16(list, 1);
        list.insert(list.end(), {2, FEATURE_OCEAN, 4, colour, 0, 1, 2, 3});
        put32(super, 12);
        put32(super, static_cast<uint32_t>(12 + block.size()));
        put32(super, 0);
        super.insert(super.end(), block.begin(), block.end());
        super.insert(super.end(), list.begin(), list.end());
        if (sx >= 0) super_layer[4 * (sx * 16 + sy)] = 1;
    }
    void install() {
        ASSERT_TRUE(features_install(tiles.data(), static_cast<int32_t>(tiles.size()), layer.data(),
                                     static_cast<int32_t>(layer.size()), super.data(),
                                     static_cast<int32_t>(super.size()), super_layer.data(),
                                     static_cast<int32_t>(super_layer.size())));
    }
};

// Objects: 1 a map symbol with a square outline of +-16000 object units (about 4 pixels),
// 2 a map symbol without an outline, 3 no map symbol.
obj3d::object_file map_objects() {
    obj3d::object_file f;
    f.count = 4;
    obj3d::def with_outline = facing_square(), plain = facing_square(), hidden = facing_square();
    for (obj3d::def* d : {&with_outline, &plain, &hidden}) d->list.end();
    with_outline.flags = plain.flags = OBJ_MAP_SYMBOL;
    put16(with_outline.map_outline, 1);
    put16(with_outline.map_outline, 4);
    for (int v : {-16000, -16000, 16000, -16000, 16000, 16000, -16000, 16000})
        put16(with_outline.map_outline, v);
    f.defs = {{1, with_outline}, {2, plain}, {3, hidden}};
    return f;
}

int yields = 0;
int counting_yield() {
    return ++yields;
}

struct PlanMap : obj3d_fixture {
    temp_dir dir{true};
    terrain_files terrain;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(W * W, 0);
    screen* map_screen = nullptr;
    std::vector<uint8_t> gndobjs;
    gndobj_list dyn_list{};
    std::vector<gndobj_entry> dyn_entries;
    gndobj_list* dyn_grid[GNDOBJ_TILES] = {};

    void SetUp() override {
        obj3d_fixture::SetUp();
        polydraw_set_fillers(nullptr);
        ASSERT_EQ(install(map_objects()), "");
        for (int c = 0; c < 256; c++) pal3d_remap_map[c] = 2;
        pal3d_remap_map[134] = 200;
        map_screen = screen_create_on(W, W, 0, pixels.data());
        screen_select(map_screen);
        map_style = 0;
        map_base_colour = 99;
        map_yield_if_due = counting_yield;
        yields = 0;
        world3d_setup.dynamic_gndobjs = nullptr;
        world3d_setup_ptr = &world3d_setup;
        set_cells(0, 0, 0, 0);
        set_gndobjs({});
        // No features but the ones a test installs.
        feature_images none(-1, 0, 0);
        none.install();
    }
    void TearDown() override {
        map_yield_if_due = thread_yield_if_due;
        world3d_setup.dynamic_gndobjs = nullptr;
        world3d_setup_ptr = nullptr;
        map_style = 0;
        screen_select(nullptr);
        screen_destroy(map_screen);
        obj3d_fixture::TearDown();
    }
    // Every post of the grid alike: ramps, underlay of the two triangles, height.
    void set_cells(int ramp1, int ramp2, int underlay, uint16_t height_ft) {
        for (terrain_post& p : terrain.posts) {
            p.height = height_ft;
            p.flags = static_cast<uint8_t>(0x40 | ramp1 | ramp2 << 3);
            p.tex1 = (underlay & 1) ? 0x80 | 5 : 5;
            p.tex2 = (underlay & 2) ? 0x80 | 5 : 5;
        }
    }
    void load_terrain() {
        terrain.write("z.wz", "3d");
        terrain_load("Z.WZ\\", "3D\\");
        ASSERT_NE(terrain_grid, nullptr);
    }
    void set_gndobjs(const std::vector<entry>& list) {
        gndobjs = gndobjs_file(list);
        ASSERT_TRUE(gndobjs_install(gndobjs.data(), static_cast<int32_t>(gndobjs.size()), "G"));
    }
    void dynamic(std::vector<gndobj_entry> entries) {
        dyn_entries = std::move(entries);
        dyn_list = {static_cast<int32_t>(dyn_entries.size()), dyn_entries.data()};
        dyn_grid[TX * 64 + TY] = &dyn_list;
        world3d_setup.dynamic_gndobjs = dyn_grid;
    }
    // The map window over the world rectangle from (x, y), `size` units square, north up.
    void draw(int32_t flags, int32_t interval = 1000, int64_t x = int64_t(TX) * TILE,
              int64_t y = int64_t(TY) * TILE, int64_t size = TILE) {
        map_set_params({interval, flags});
        view2d_set_window(0, 0, W, W, static_cast<int32_t>(x), static_cast<int32_t>(y),
                          static_cast<int32_t>(x + size), static_cast<int32_t>(y + size));
        view2d_set_origin(0, 0);
        view2d_set_heading(0);
        map_draw();
    }
    std::set<int> colours() const { return {pixels.begin(), pixels.end()}; }
    // Without the window's top row and right column, which the elevation's rectangles (each
    // up to but not including its far corner) leave to the background.
    std::set<int> inner_colours() const {
        std::set<int> out;
        for (int y = 1; y < W; y++)
            for (int x = 0; x + 1 < W; x++) out.insert(pixels[y * W + x]);
        return out;
    }
    // The screen pixel of a place on the tile, in feet from its corner.
    static void screen_of_ft(int x, int y, int32_t* sx, int32_t* sy) {
        int32_t ox = view2d_state[V2D_ORIGIN_X], oy = view2d_state[V2D_ORIGIN_Y];
        view2d_set_origin(TX * TILE, TY * TILE);
        view2d_point p = view2d_transform(x * 256, y * 256);
        view2d_window_to_screen(p.x, p.y, sx, sy);
        view2d_set_origin(ox, oy);
    }
    uint8_t at_ft(int x, int y) const {
        int32_t sx, sy;
        screen_of_ft(x, y, &sx, &sy);
        return pixels[sy * W + sx];
    }
};

TEST_F(PlanMap, ReliefShadesEachTriangleByItsRampAndLeavesUnderlayToTheBackground) {
    struct row {
        const char* name;
        int ramp1, ramp2, underlay, style, base;
        std::set<int> expected;
    } rows[] = {
        {"ramp 0: light and dark", 0, 0, 0, 0, 99, {193, 194}},
        {"ramps 4 and 5", 4, 5, 0, 0, 99, {197, 198}},
        {"ramp 6: no slope shading", 6, 6, 0, 0, 99, {200}},
        {"first triangle underlay", 1, 1, 1, 0, 99, {192, 196}},
        {"all underlay: background 192", 2, 3, 3, 0, 99, {192}},
        {"all underlay, with a style: the base colour", 2, 3, 3, 1, 212, {212}},
    };
    for (const row& r : rows) {
        set_cells(r.ramp1, r.ramp2, r.underlay, 1000);
        load_terrain();
        map_style = r.style;
        map_base_colour = r.base;
        draw(MAP_FLAGS_COCKPIT | MAP_CONTOURS);
        EXPECT_EQ(colours(), r.expected) << r.name;
    }
}

TEST_F(PlanMap, ElevationBandsFollowTheHeightOnTheScaleOfThePeak) {
    // 3000 ft on the 6000 ft scale is level 34.4: band 8, dithered with band 9 by the
    // thresholds 0, 2 / 3, 1.
    struct row {
        const char* name;
        uint16_t height;
        int32_t peak;
        int32_t base;
        std::set<int> expected;
    } rows[] = {
        {"peak 0: the 6000 ft scale", 3000, 0, 99, {107, 108}},
        {"peak 500: the 6000 ft scale", 3000, 500, 99, {107, 108}},
        {"peak below 500: the 6000 ft scale", 3000, 300, 99, {107, 108}},
        {"peak 3500: twice as steep", 1700, 3500, 99, {107, 108}},
        {"sea level", 0, 0, 99, {99}},
        {"above the scale, base 99: 16 bands", 9000, 0, 99, {114}},
        {"above the scale, cockpit base: 11 bands", 9000, 0, 212, {222}},
        {"cockpit base mid-scale", 3000, 0, 212, {220, 221}},
    };
    for (const row& r : rows) {
        set_cells(0, 0, 0, r.height);
        load_terrain();
        terrain_peak_ft = r.peak;
        map_style = 1;
        map_base_colour = r.base;
        draw(MAP_FLAGS_COCKPIT);
        EXPECT_EQ(inner_colours(), r.expected) << r.name;
    }
    // Levels far beyond the bands (a peak just above 500 ft) stay in the top band.
    EXPECT_EQ(plan_elevation_colour(plan_elevation_level(30000, 501), 0, 99), 114);
    EXPECT_EQ(plan_elevation_colour(1e30f, 0, 212), 222);
    EXPECT_EQ(plan_elevation_colour(-6.0f, 0, 99), 101);
}

TEST_F(PlanMap, ContoursLieAtMultiplesOfTheIntervalAndNeverAtSeaLevel) {
    // Heights rise 100 ft a post eastward, from the tile's west edge (and on beyond).
    struct row {
        const char* name;
        int32_t interval;
        uint16_t base_ft;
        std::vector<int> lines_ft;  // feet east of the tile's corner, west to east
    } rows[] = {
        {"interval 1000: one line at 1000 ft", 1000, 900, {4096}},
        {"interval 250: 1000 and 1250 ft", 250, 900, {4096, 14336}},
        {"sea level to 400 ft: no line at 0", 1000, 0, {}},
    };
    for (const row& r : rows) {
        set_cells(0, 0, 0, 0);
        for (int i = 0; i < TERRAIN_POSTS; i++)
            for (int j = 0; j < TERRAIN_POSTS; j++)
                terrain.at(i, j).height =
                    static_cast<uint16_t>(std::max(0, r.base_ft + 100 * (i - 4 * TX)));
        load_terrain();
        draw(MAP_CONTOURS, r.interval);
        std::vector<int> found;
        for (int x = 0; x < W; x++) {
            int n = 0;
            for (int y = 0; y < W; y++) n += pixels[y * W + x] == 199;
            if (n > W / 2) found.push_back(x);
        }
        std::vector<int> columns;
        for (int ft : r.lines_ft) {
            int32_t sx, sy;
            screen_of_ft(ft, 0, &sx, &sy);
            columns.push_back(sx);
        }
        // The tables and the view's own transform may round a pixel apart.
        ASSERT_EQ(found.size(), columns.size()) << r.name;
        for (size_t i = 0; i < found.size(); i++) EXPECT_NEAR(found[i], columns[i], 1) << r.name;
    }
    // An interval below 10 is taken as 10: a line every 10 ft, and no division by zero.
    for (int32_t interval : {5, 0, -100}) {
        draw(MAP_CONTOURS, interval);
        std::set<int> xs;
        for (int i = 0; i < W * W; i++)
            if (pixels[i] == 199) xs.insert(i % W);
        EXPECT_GT(xs.size(), 15u) << interval;
    }
}

TEST_F(PlanMap, GroundObjectsShowTheirSideUnlessDestroyedNeutralOrNoMapSymbol) {
    struct row {
        const char* name;
        entry e;
        int expected;  // 0: nothing of 205..207 at its place
    } rows[] = {
        {"side 1", {1, 2000, 2000, 2}, 205},
        {"side 2", {1, 6000, 2000, 4}, 206},
        {"side 3", {1, 10000, 2000, 6}, 207},
        {"side 0", {1, 14000, 2000, 0}, 0},
        {"destroyed", {1, 2000, 8000, 3}, 0},
        {"no map symbol", {3, 6000, 8000, 2}, 0},
        {"a map symbol without an outline is a dot", {2, 10000, 8000, 4}, 206},
    };
    std::vector<entry> list;
    for (const row& r : rows) list.push_back(r.e);
    set_gndobjs(list);
    set_cells(0, 0, 3, 0);
    load_terrain();
    for (int32_t flags : {MAP_FLAGS_COCKPIT, int32_t{MAP_TERRAIN}}) {
        draw(flags);
        for (const row& r : rows) {
            uint8_t c = at_ft(r.e.x, r.e.y);
            if (r.expected)
                EXPECT_EQ(c, r.expected) << r.name << " flags " << flags;
            else
                EXPECT_TRUE(c < 205 || c > 207) << r.name << " flags " << flags;
        }
        // Outlines cover the square around the place, dots only the place.
        int side1 = 0;
        for (uint8_t p : pixels) side1 += p == 205;
        if (flags & MAP_OUTLINES)
            EXPECT_GE(side1, 36);
        else
            EXPECT_EQ(side1, 1);
    }
}

TEST_F(PlanMap, RotatableOutlinesTurnWithTheirHeadingAndWorldAlignedOnesDoNot) {
    // A bar from the object's origin forward along its y axis, 2000 by 16000 object units
    // (about 1 by 4 pixels).
    obj3d::object_file f;
    f.count = 3;
    obj3d::def rotatable = facing_square(), aligned;
    rotatable.list.end();
    aligned.kind = OBJ_WORLD_ALIGNED;
    aligned.list.end();
    for (obj3d::def* d : {&rotatable, &aligned}) {
        d->flags = OBJ_MAP_SYMBOL;
        put16(d->map_outline, 1);
        put16(d->map_outline, 4);
        for (int v : {-1000, 0, 1000, 0, 1000, 16000, -1000, 16000}) put16(d->map_outline, v);
    }
    f.defs = {{1, rotatable}, {2, aligned}};
    ASSERT_EQ(install(f), "");
    set_cells(0, 0, 3, 0);
    load_terrain();
    struct row {
        const char* name;
        int object, heading_deg;
        int dx, dy;  // the way the bar points on the map
    } rows[] = {
        {"rotatable, heading 0: north", 1, 0, 0, 1},
        {"rotatable, heading 90: east", 1, 90, 1, 0},
        {"rotatable, heading 180: south", 1, 180, 0, -1},
        {"rotatable, heading 270: west", 1, 270, -1, 0},
        {"world-aligned, heading 90: north", 2, 90, 0, 1},
    };
    for (const row& r : rows) {
        int heading = r.heading_deg * 65536 / 360;
        std::vector<uint8_t> file = gndobjs_file({{r.object, 8000, 8000, 2}});
        file[file.size() - 6] = static_cast<uint8_t>(heading);
        file[file.size() - 5] = static_cast<uint8_t>(heading >> 8);
        gndobjs = file;
        ASSERT_TRUE(gndobjs_install(gndobjs.data(), static_cast<int32_t>(gndobjs.size()), "G"));
        draw(MAP_FLAGS_COCKPIT);
        // Three pixels (768 ft) off the place: the bar's way and the three others.
        const int ways[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        for (const auto& w : ways)
            EXPECT_EQ(at_ft(8000 + 768 * w[0], 8000 + 768 * w[1]) == 205,
                      w[0] == r.dx && w[1] == r.dy)
                << r.name << " toward " << w[0] << "," << w[1];
    }
}

TEST_F(PlanMap, OnlyThePlannerYieldsAndDrawsTheDynamicGroundObjects) {
    set_cells(0, 0, 3, 0);
    load_terrain();
    dynamic({{1, 8000, 8000, 0, 0, 4}});
    struct row {
        const char* name;
        int32_t flags;
        bool yielded, dynamic_drawn;
    } rows[] = {
        {"planner", MAP_FLAGS_PLANNER, true, true},
        {"cockpit", MAP_FLAGS_COCKPIT, false, false},
    };
    for (const row& r : rows) {
        yields = 0;
        draw(r.flags);
        EXPECT_EQ(yields > 0, r.yielded) << r.name;
        EXPECT_EQ(at_ft(8000, 8000) == 206, r.dynamic_drawn) << r.name;
    }
}

TEST_F(PlanMap, SeaOutsideTheWorldIsDrawnFromTheSuperFeatures) {
    // Super-tile (5, 8) lies west of the world square, where no tile is.
    feature_images f(5, 8, 134);
    f.install();
    load_terrain();
    draw(MAP_FLAGS_PLANNER, 250, -0x3000000, 0x9000000, 0x2000000);
    EXPECT_EQ(colours(), std::set<int>{200});
    // The same window with no super feature is only background.
    feature_images none(5, 9, 134);
    none.install();
    draw(MAP_FLAGS_PLANNER, 250, -0x3000000, 0x9000000, 0x2000000);
    EXPECT_EQ(colours(), std::set<int>{192});
}

// The reload that runs while the map gives way: other objects, in freshly allocated lists;
// the other stages stay out of it.
std::vector<uint8_t> reloaded;
void reload_ground_objects() {
    reloaded = gndobjs_file({{1, 12000, 12000, 6}});
    gndobjs_install(reloaded.data(), static_cast<int32_t>(reloaded.size()), "G");
}
// Reloads at the yield numbered reload_at, the last of a whole drawing.
int reload_at = 0;
int reload_on_yield() {
    if (++yields == reload_at) {
        world3d_stages = world3d_stock_stages;
        world3d_stages.terrain_load = [](const char*, const char*) {};
        world3d_stages.features_load = [] {};
        world3d_stages.objects3d_load = [] {};
        world3d_stages.gndobjs_load = reload_ground_objects;
        world3d_stages.stars_load = [] {};
        world3d_stages.explosions_load = [] {};
        world3d_stages.smoke_load = [] {};
        world3d_stages.mobobj_reset = [] {};
        world3d_stages.gndobjs_init = [] {};
        world3d_stages.craters_reset = [] {};
        world3d_stages.fragments_reset = [] {};
        world3d_setup_t setup = world3d_setup;
        setup.flags = WORLD3D_LOAD_WORLD;
        // The set-up also draws a cloud offset: the other tests keep the view they had.
        auto* view = new view3d_state(view3d);
        world3d_init(&setup);
        view3d = *view;
        delete view;
        world3d_stages = world3d_stock_stages;
        world3d_setup_ptr = &world3d_setup;
    }
    return 1;
}

TEST_F(PlanMap, AReloadDuringAYieldStartsTheDrawingAgainOnTheNewWorld) {
    set_cells(0, 0, 3, 0);
    load_terrain();
    set_gndobjs({{1, 4000, 4000, 2}});
    draw(MAP_FLAGS_PLANNER);
    ASSERT_EQ(at_ft(4000, 4000), 205);
    // The reload comes at the last yield, when the old world is all drawn.
    reload_at = yields;
    yields = 0;
    map_yield_if_due = reload_on_yield;
    uint32_t generation = world3d_generation;
    draw(MAP_FLAGS_PLANNER);
    EXPECT_EQ(world3d_generation, generation + 1);
    // Only the new world's object is on the map; the old lists were freed by the reload.
    EXPECT_TRUE(at_ft(4000, 4000) < 205 || at_ft(4000, 4000) > 207);
    EXPECT_EQ(at_ft(12000, 12000), 207);
    EXPECT_EQ(yields, 2 * reload_at);
}

TEST_F(PlanMap, ABadMapOutlineIsAFatalErrorNamingTheObject) {
    struct row {
        const char* name;
        std::vector<int> words;  // int16 words of the outline block
    } rows[] = {
        {"negative polygon count", {-1}},
        {"too many polygons", {OBJ_MAP_POLYGONS + 1}},
        {"too many points", {1, OBJ_MAP_POINTS + 1}},
        {"points past the end of the file", {1, 40, 0, 0}},
    };
    for (const row& r : rows) {
        obj3d::object_file f = map_objects();
        // The last record, so that its blocks end with the file.
        f.defs[2].second.map_outline.clear();
        for (int w : r.words) put16(f.defs[2].second.map_outline, w);
        std::string text = install(f);
        EXPECT_NE(text.find("map outline"), std::string::npos) << r.name << ": " << text;
    }
}

}  // namespace

/*
 * Tests the frame pipeline, world set-up, effect ageing and effect reset by replacing entries of
 * the world3d_stages table with stubs that log their names. A test chooses the ranges the stubs
 * hand out, renders a frame or calls a world3d function, then compares the log with the expected
 * order or counts. The stubs are plain function pointers and can't capture, so what they share
 * with the tests lives in globals or statics. The fixture installs the stubs and empties that
 * state before a test and restores the stock table afterwards.
 */
#include "library/3dvisual/world3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/viewgrid.h"
#include "support/render3d.h"

namespace {

// Every stage writes its name (and the tile or sector it was called for) here.
std::vector<std::string> calls;
// Offsets from the camera's tile and sector, returned by the two set-up stubs in place of a real
// visibility result.
grid_range tiles_to_give, sectors_to_give;
// Tiles (absolute x, y) that the box test answers 0 for.
std::vector<std::pair<int32_t, int32_t>> hidden_tiles;

// Reads the global cell at the moment of the call, so the log keeps the position even though the
// pipeline reuses the same cell for the next step.
std::string at(const char* name, const grid_cell& c) {
    char text[64];
    snprintf(text, sizeof text, "%s %d,%d", name, c.x, c.y);
    return text;
}

// Works just for stages that take no arguments and return nothing; the others need a stub of their
// own below.
#define LOGGED(field) world3d_stages.field = [] { calls.push_back(#field); }

void log_every_stage() {
    // Starting from the stock table keeps a working function in an entry that is not replaced
    // here.
    world3d_stages = world3d_stock_stages;
    world3d_stages.terrain_load = [](const char* zone, const char* common) {
        calls.push_back(std::string("terrain_load ") + zone + " " + common);
    };
    LOGGED(features_load);
    LOGGED(objects3d_load);
    LOGGED(mobobj_reset);
    LOGGED(gndobjs_load);
    LOGGED(gndobjs_init);
    LOGGED(stars_load);
    LOGGED(craters_reset);
    LOGGED(explosions_load);
    LOGGED(smoke_load);
    LOGGED(fragments_reset);
    LOGGED(pal3d_load);
    LOGGED(mobobj_clear_callbacks);
    LOGGED(explosions_reset);
    LOGGED(smoke_reset);
    LOGGED(pal3d_clear_effects);
    LOGGED(craters_update);
    LOGGED(explosions_update);
    LOGGED(smoke_update);
    LOGGED(fragments_update);
    world3d_stages.set_camera = [](const viewpoint& cam) {
        calls.push_back("set_camera");
        // The camera is still set for real, because the pipeline turns the offsets into absolute
        // tiles and sectors from the camera's position.
        view3d_set_camera(cam);
    };
    LOGGED(objbuf_reset);
    LOGGED(pal3d_select_remap);
    LOGGED(sky_draw_background);
    world3d_stages.terrain_sectors_setup = [] {
        calls.push_back("terrain_sectors_setup");
        // A set-up stage delivers its result twice, as the global range that the loops walk and as
        // the returned count, so the stub has to fill both consistently.
        terrain_sector_range = sectors_to_give;
        return sectors_to_give.count;
    };
    world3d_stages.terrain_sector_visible = [] {
        calls.push_back(at("terrain_sector_visible", terrain_sector));
        return 1;
    };
    LOGGED(features_collect_super);
    world3d_stages.viewgrid_setup = [] {
        calls.push_back("viewgrid_setup");
        viewgrid_range = tiles_to_give;
        return tiles_to_give.count;
    };
    LOGGED(terrain_tiles_prepare);
    world3d_stages.viewgrid_tile_visible = [] {
        calls.push_back(at("viewgrid_tile_visible", viewgrid_tile));
        for (auto& h : hidden_tiles)
            if (h.first == viewgrid_tile.x && h.second == viewgrid_tile.y) return 0;
        return 2;
    };
    world3d_stages.terrain_collect_tile = [] {
        // The flag becomes a suffix, so a search for the plain name finds near and far tiles
        // alike.
        calls.push_back(viewgrid_tile.far_tile ? "terrain_collect_tile far"
                                               : "terrain_collect_tile");
    };
    LOGGED(features_collect_sector);
    LOGGED(gndobj_collect);
    LOGGED(sky_draw_extras);
    LOGGED(craters_collect);
    LOGGED(explosion_collect);
    LOGGED(smoke_collect);
    LOGGED(fragments_collect);
    world3d_stages.mobobj_collect_tile = [] {
        calls.push_back(at("mobobj_collect_tile", viewgrid_tile));
    };
    world3d_stages.objbuf_draw = [] {
        calls.push_back("objbuf_draw");
        return true;
    };
    LOGGED(pal3d_update);
    world3d_stages.yield_if_due = [] {
        calls.push_back("yield");
        return 0;
    };
}

// Both ends are included: range(-1, 0, 0, 1) holds 2 * 2 = 4 cells.
grid_range range(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    return {x0, x1, y0, y1, (x1 - x0 + 1) * (y1 - y0 + 1)};
}
constexpr grid_range EMPTY = {GRID_EMPTY_FIRST, GRID_EMPTY_LAST, GRID_EMPTY_FIRST, GRID_EMPTY_LAST,
                              0};

struct Pipeline : ::testing::Test {
    render3d_scene scene{64, 64};
    view3d_params params = view3d_default_params;

    void SetUp() override {
        log_every_stage();
        calls.clear();
        hidden_tiles.clear();
        tiles_to_give = sectors_to_give = EMPTY;
        // With no flags there are no yields and no shown clouds; a test turns on what it needs.
        params.flags = 0;
    }
    // The stage table and the frame callback are global, so leaving them in place would let later
    // tests run these stubs.
    void TearDown() override {
        world3d_stages = world3d_stock_stages;
        world3d_set_frame_callback(nullptr);
    }
    void render(int32_t x, int32_t y, int32_t z) {
        view3d_set_params(params);
        viewpoint cam = {x, y, z, {}};
        matrix_identity(cam.m);
        // Cleared right before the frame, so the log holds this frame's calls and nothing from the
        // preparation.
        calls.clear();
        render_world_view(cam);
    }
    // Matches by prefix, in call order: "mobobj_collect_tile" returns the entries of that stage
    // with their coordinates.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
};

TEST_F(Pipeline, FrameStagesRunInTheirOrder) {
    params.flags = VIEW_YIELD;
    sectors_to_give = range(0, 1, -1, -1);
    tiles_to_give = range(-1, 0, 0, 1);
    hidden_tiles = {{32, 33}};
    world3d_set_frame_callback([] { calls.push_back("frame callback"); });
    // Camera in tile (32, 32), sector (8, 8).
    render(0x8000000, 0x8000000, 0x100000);
    const std::vector<std::string> expected = {
        "set_camera",
        "objbuf_reset",
        "pal3d_select_remap",
        "sky_draw_background",
        "terrain_sectors_setup",
        "terrain_sector_visible 8,7",
        "features_collect_super",
        "yield",
        "terrain_sector_visible 9,7",
        "features_collect_super",
        "yield",
        "viewgrid_setup",
        "terrain_tiles_prepare",
        "viewgrid_tile_visible 31,32",
        "terrain_collect_tile",
        "features_collect_sector",
        "gndobj_collect",
        "viewgrid_tile_visible 31,33",
        "terrain_collect_tile",
        "features_collect_sector",
        "gndobj_collect",
        "yield",
        "viewgrid_tile_visible 32,32",
        "terrain_collect_tile",
        "features_collect_sector",
        "gndobj_collect",
        "viewgrid_tile_visible 32,33",
        "yield",
        "sky_draw_extras",
        "craters_collect",
        "explosion_collect",
        "smoke_collect",
        "fragments_collect",
        "frame callback",
        "mobobj_collect_tile 31,31",
        "mobobj_collect_tile 31,32",
        "mobobj_collect_tile 31,33",
        "mobobj_collect_tile 32,31",
        "mobobj_collect_tile 32,32",
        "mobobj_collect_tile 32,33",
        "mobobj_collect_tile 33,31",
        "mobobj_collect_tile 33,32",
        "mobobj_collect_tile 33,33",
        "objbuf_draw",
        "pal3d_update",
    };
    // The comparison fixes more than the order. A yield follows each sector and each column of
    // tiles, but none falls within the mobile pass. The hidden tile 32,33 gets no collect calls,
    // yet the mobile pass visits it, as it takes the 3 by 3 tiles around the camera whatever the
    // ground range was.
    EXPECT_EQ(calls, expected);
}

TEST_F(Pipeline, FarTilesAndGroundObjectsByOffset) {
    tiles_to_give = range(-5, 5, -5, 5);
    render(0x8000000, 0x8000000, 0x100000);
    std::vector<std::string> visits;
    int32_t dx = 0, dy = 0;
    for (auto& c : calls) {
        // A visibility entry comes before the collect entries of its tile, so dx and dy keep
        // naming the current tile until the next one. Other entries fail on the literal text
        // before a number is read and leave both unchanged.
        if (sscanf(c.c_str(), "viewgrid_tile_visible %d,%d", &dx, &dy) == 2) {
            dx -= 32;
            dy -= 32;
            continue;
        }
        if (c.rfind("terrain_collect_tile", 0) == 0) {
            bool far = c.find("far") != std::string::npos;
            // Near tiles are the 7 by 7 square around the camera; an offset of 4 on either axis is
            // enough to make a tile far.
            EXPECT_EQ(far, std::abs(dx) > 3 || std::abs(dy) > 3) << dx << "," << dy;
        }
        if (c == "gndobj_collect") {
            EXPECT_LE(std::abs(dx), 1);
            EXPECT_LE(std::abs(dy), 1);
        }
    }
    // No tile is hidden here, so the whole 11 by 11 range is collected, while ground objects are
    // limited to the 3 by 3 tiles around the camera.
    EXPECT_EQ(only("terrain_collect_tile").size(), 121u);
    EXPECT_EQ(only("gndobj_collect").size(), 9u);
    // Without the yield flag the loops never offer a switch.
    EXPECT_TRUE(only("yield").empty());
}

TEST_F(Pipeline, GroundIsHiddenInsideOrAboveAShownOrRealLayer) {
    sectors_to_give = range(0, 0, 0, 0);
    tiles_to_give = range(0, 0, 0, 0);
    // The base decides: a camera exactly at it has already lost the ground, and one unit lower
    // still has it. Above the base the ground goes if the cloud flag is set or the layer is 2 or
    // 3; with neither flag nor layer it stays, even above the top.
    const int32_t base = 0x300000, top = 0x500000;
    const struct {
        int32_t z;
        bool clouds;
        int32_t layer;
        bool ground;
    } cases[] = {
        {top + 0x1000, true, 0, false},  {top, true, 0, false},
        {base, true, 0, false},          {base - 1, true, 0, true},
        {base - 1, false, 2, true},      {top + 0x1000, false, 0, true},
        {top + 0x1000, false, 2, false}, {base + 0x1000, false, 3, false},
    };
    for (const auto& c : cases) {
        params.flags = c.clouds ? VIEW_CLOUDS : 0;
        params.cloud_layer = c.layer;
        params.cloud_base = base;
        params.cloud_top = top;
        render(0x8000000, 0x8000000, c.z);
        // The set-up stages are in the list too: a hidden ground is not handled as an empty range,
        // its stages are not called at all.
        const char* ground[] = {"terrain_sectors_setup",   "features_collect_super",
                                "viewgrid_setup",          "terrain_collect_tile",
                                "features_collect_sector", "gndobj_collect"};
        for (const char* g : ground)
            EXPECT_EQ(only(g).size(), c.ground ? 1u : 0u) << g << " z " << std::hex << c.z;
        // Sky, effects and mobile objects are there either way.
        EXPECT_EQ(only("sky_draw_extras").size(), 1u);
        EXPECT_EQ(only("explosion_collect").size(), 1u);
        EXPECT_EQ(only("mobobj_collect_tile").size(), 9u);
    }
}

TEST_F(Pipeline, EmptyRangesAreNeitherSteppedNorPrepared) {
    // Both set-up stubs return the empty range from SetUp, so the preparation of tiles must depend
    // on the count and not just on the set-up having run.
    render(0x8000000, 0x8000000, 0x100000);
    EXPECT_TRUE(only("terrain_tiles_prepare").empty());
    EXPECT_TRUE(only("viewgrid_tile_visible").empty());
    EXPECT_TRUE(only("terrain_sector_visible").empty());
}

TEST_F(Pipeline, MobilePassStaysInsideTheWorld) {
    const struct {
        int32_t x, y;
        std::vector<std::string> tiles;
    } cases[] = {
        {0x100,
         0x100,
         {"mobobj_collect_tile 0,0", "mobobj_collect_tile 0,1", "mobobj_collect_tile 1,0",
          "mobobj_collect_tile 1,1"}},
        {0x0fffffff,
         0x8000000,
         {"mobobj_collect_tile 62,31", "mobobj_collect_tile 62,32", "mobobj_collect_tile 62,33",
          "mobobj_collect_tile 63,31", "mobobj_collect_tile 63,32", "mobobj_collect_tile 63,33"}},
        {-0x400001, 0x8000000, {}},
    };
    for (const auto& c : cases) {
        render(c.x, c.y, 0x100000);
        EXPECT_EQ(only("mobobj_collect_tile"), c.tiles) << c.x;
    }
}

// A callback that moves a mobile object is seen by the mobile pass of the same frame.
int32_t moved_to = -1;
TEST_F(Pipeline, FrameCallbackRunsBeforeTheMobilePass) {
    // Files the object only if the callback has already moved it. Were the mobile pass to run
    // first, moved_to would still be -1 and nothing would be logged.
    world3d_stages.mobobj_collect_tile = [] {
        if (viewgrid_tile.x == 32 && viewgrid_tile.y == 32 && moved_to == 32)
            calls.push_back("moved object filed");
    };
    world3d_set_frame_callback([] { moved_to = 32; });
    moved_to = -1;
    render(0x8000000, 0x8000000, 0x100000);
    EXPECT_EQ(only("moved object filed").size(), 1u);
}

TEST_F(Pipeline, TileAndSectorOriginsMatchTheirCornersInViewSpace) {
    tiles_to_give = range(-11, 11, -11, 11);
    sectors_to_give = range(-4, 4, -4, 4);
    struct seen {
        int32_t x, y;
        vector3 origin;
    };
    // Static so that the stubs can reach them without a capture, and cleared because they keep
    // their contents if the test is repeated in one process.
    static std::vector<seen> tiles, sectors;
    tiles.clear();
    sectors.clear();
    world3d_stages.viewgrid_tile_visible = [] {
        tiles.push_back({viewgrid_tile.x, viewgrid_tile.y, viewgrid_tile.origin});
        // Answering 0 keeps the collectors out of it: the origins are recorded and the loop moves
        // on.
        return 0;
    };
    world3d_stages.terrain_sector_visible = [] {
        sectors.push_back({terrain_sector.x, terrain_sector.y, terrain_sector.origin});
        return 0;
    };
    view3d_set_params(params);
    viewpoint cam = {0x8123456, 0x7edcba9, 0x345678, {}};
    // Turned on all three axes, so an error in stepping along any world axis shows in the view
    // coordinates.
    matrix_from_angles(0x2345678u, 0xf8000000u, 0x01000000u, cam.m);
    render_world_view(cam);
    // Offsets -11..11 make 23 steps on each axis and -4..4 make 9, so 529 tiles and 81 sectors
    // must have been visited.
    ASSERT_EQ(tiles.size(), 23u * 23u);
    ASSERT_EQ(sectors.size(), 81u);
    auto close = [](const vector3& a, const vector3& b) {
        // Allows a few units of rounding between an origin reached by the pipeline and the one
        // transformed directly from world coordinates.
        return std::abs(a.x - b.x) <= 8 && std::abs(a.y - b.y) <= 8 && std::abs(a.z - b.z) <= 8;
    };
    for (const seen& t : tiles) {
        vector3 want;
        view3d_world_to_view(t.x << 22, t.y << 22, 0, want);
        EXPECT_TRUE(close(t.origin, want)) << t.x << "," << t.y << ": " << t.origin.x << " "
                                           << want.x << " " << t.origin.y << " " << want.y;
    }
    for (const seen& s : sectors) {
        vector3 want;
        // Unsigned arithmetic, because sectors below 6 wrap: sector 4 gives 0x10000000 -
        // 0x18000000 = 0xf8000000, which is -0x8000000 once cast back.
        view3d_world_to_view(static_cast<int32_t>((static_cast<uint32_t>(s.x) << 26) - 0x18000000u),
                             static_cast<int32_t>((static_cast<uint32_t>(s.y) << 26) - 0x18000000u),
                             0, want);
        EXPECT_TRUE(close(s.origin, want)) << s.x << "," << s.y;
    }
}

TEST_F(Pipeline, SensorViewLeavesOutGroundMarksSmokeFragmentsAndThePaletteUpdate) {
    tiles_to_give = range(0, 0, 0, 0);
    world3d_stages.sky_draw_extras = [] {
        calls.push_back("sky_draw_extras");
        // Stands for a sky stage that asks for glare. The request of 5 set before the call must
        // still be there after it, so a sensor picture can't change the palette effects of the
        // main view.
        pal3d_glare_request = 77;
    };
    pal3d_glare_request = 5;
    scene.clear(9);
    view3d_params sensor = view3d_default_params;
    sensor.flags = VIEW_CLOUDS | VIEW_SHADOWS | VIEW_OWN_OBJECT;
    sensor.terrain_detail = 3;
    viewpoint cam = {0x8000000, 0x8000000, 0x100000, {}};
    matrix_identity(cam.m);
    calls.clear();
    render_sensor_view(cam, sensor);
    for (const char* gone :
         {"craters_collect", "smoke_collect", "fragments_collect", "pal3d_update"})
        EXPECT_TRUE(only(gone).empty()) << gone;
    EXPECT_EQ(only("explosion_collect").size(), 1u);
    EXPECT_EQ(only("terrain_collect_tile").size(), 1u);
    EXPECT_EQ(pal3d_glare_request, 5);
    // The record passed in is adjusted before use: terrain detail drops from 3 to 1, object
    // textures become 2, and of the three flags the own object alone remains. The adjusted record
    // is still the current one after the call.
    EXPECT_EQ(view3d.params.terrain_detail, 1);
    EXPECT_EQ(view3d.params.object_textures, 2);
    EXPECT_EQ(view3d.params.flags, VIEW_OWN_OBJECT);
    // The background stub draws nothing, so the sensor view itself must have replaced the 9 with
    // colour 2 over the whole 64 by 64 surface.
    EXPECT_EQ(scene.count(2), 64 * 64);
}

TEST_F(Pipeline, InitLoadsWhatTheFlagsAskFor) {
    const struct {
        uint8_t flags;
        std::vector<std::string> expected;
    } cases[] = {
        {0,
         {"mobobj_reset", "gndobjs_init", "craters_reset", "explosions_load", "smoke_load",
          "fragments_reset"}},
        {WORLD3D_LOAD_PALETTE,
         {"mobobj_reset", "gndobjs_init", "craters_reset", "explosions_load", "smoke_load",
          "fragments_reset", "pal3d_load"}},
        {WORLD3D_LOAD_WORLD,
         {"terrain_load zone.wz\\ common\\", "features_load", "objects3d_load", "mobobj_reset",
          "gndobjs_load", "gndobjs_init", "stars_load", "craters_reset", "explosions_load",
          "smoke_load", "fragments_reset"}},
    };
    for (const auto& c : cases) {
        world3d_setup_t rec = {c.flags, "common\\", "zone.wz\\", nullptr};
        world3d_set_frame_callback([] {});
        // Set before the call so that the null check below proves that world3d_init drops it.
        world3d_set_object_callback([](object_instance*, int32_t) {});
        calls.clear();
        world3d_init(&rec);
        EXPECT_EQ(calls, c.expected) << int(c.flags);
        // The record is kept by pointer, not copied, so it has to live as long as the world is in
        // use.
        EXPECT_EQ(world3d_setup_ptr, &rec);
        EXPECT_EQ(world3d_get_object_callback(), nullptr);
        // No camera position can give this tile number, so a comparison with the camera's tile
        // can't match by chance after a set-up.
        EXPECT_EQ(view3d.tile_x, 0x7fffffff);
        EXPECT_EQ(view3d.params.visual_range, view3d_default_params.visual_range);
    }
    // The records were local to the loop, and the global would otherwise point at a dead one.
    world3d_setup_ptr = nullptr;
}

TEST_F(Pipeline, CloudGridHeightComesFromThePreviousViewRecord) {
    world3d_setup_t rec = {0, "common\\", "zone.wz\\", nullptr};
    // A test that ran earlier may have left another record current; this first call makes the
    // default one current, which the second call then judges by.
    world3d_init(&rec);  // the default record applied: no layer
    world3d_init(&rec);
    EXPECT_EQ(view3d.cloud_grid_height, 26000);
    params.cloud_layer = 1;
    view3d_set_params(params);
    // The height is decided from the record in force on entry, before the defaults replace it.
    // Layer 1 gives 14000 plus an offset of 0..2978, so at most 16978.
    world3d_init(&rec);
    int32_t r = view3d.cloud_offset;
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 2978);
    EXPECT_EQ(view3d.cloud_grid_height, 14000 + r);
    // The default record is current again, so the next set-up decides 26000.
    EXPECT_EQ(view3d.params.cloud_layer, 0);
    world3d_init(&rec);
    EXPECT_EQ(view3d.cloud_grid_height, 26000);
    world3d_setup_ptr = nullptr;
}

TEST_F(Pipeline, EffectsAgeInTicksOfTheStep) {
    const struct {
        // A step of 2^31 would be 200 ticks, so one tick is 10737418.24, and the result is rounded
        // to the nearest. Half a tick is 5368709.12, which puts 5368709 at 0 and 5368710 at 1; one
        // and a half is 16106127.36, which parts 16106127 from 16106128.
        int32_t delta, ticks;
    } cases[] = {{0x7fffffff, 200}, {0, 0},        {10737418, 1}, {5368709, 0}, {5368710, 1},
                 {0x40000000, 100}, {16106127, 1}, {16106128, 2}};
    for (const auto& c : cases) {
        calls.clear();
        world3d_update_effects(c.delta);
        EXPECT_EQ(world3d_effect_ticks, c.ticks) << c.delta;
        EXPECT_EQ(world3d_effect_delta, c.delta);
        // The four updates run even when the step comes to 0 ticks, so they must cope with zero.
        EXPECT_EQ(calls, (std::vector<std::string>{"craters_update", "explosions_update",
                                                   "smoke_update", "fragments_update"}));
    }
}

TEST_F(Pipeline, ResetEffectsEmptiesTheRingsAndDropsBothCallbacks) {
    world3d_set_frame_callback([] { calls.push_back("frame callback"); });
    world3d_set_object_callback([](object_instance*, int32_t) {});
    calls.clear();
    world3d_reset_effects();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"mobobj_clear_callbacks", "explosions_reset", "smoke_reset",
                                        "fragments_reset", "pal3d_clear_effects"}));
    EXPECT_EQ(world3d_get_object_callback(), nullptr);
    // There is no getter in use here for the frame callback, so a frame is rendered to show that
    // it no longer runs.
    render(0x8000000, 0x8000000, 0x100000);
    EXPECT_TRUE(only("frame callback").empty());
}

TEST_F(Pipeline, OneFrameAtATime) {
    world3d_set_frame_callback([] {
        // Removes itself first, so the inner frame does not call back again and nest without end
        // where the check is compiled out.
        world3d_set_frame_callback(nullptr);
        viewpoint cam = {0x8000000, 0x8000000, 0x100000, {}};
        matrix_identity(cam.m);
        render_world_view(cam);
    });
    view3d_set_params(params);
    viewpoint cam = {0x8000000, 0x8000000, 0x100000, {}};
    matrix_identity(cam.m);
    // In a debug build the statement runs in a child process that must die with this message. In a
    // release build it runs here in full and no death is expected.
    EXPECT_DEBUG_DEATH(render_world_view(cam), "one 3D frame at a time");
    // The child's changes do not reach this process, so in a debug build the callback is still set
    // at this point.
    world3d_set_frame_callback(nullptr);
}

}  // namespace

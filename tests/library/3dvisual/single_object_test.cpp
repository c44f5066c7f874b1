/*
 * Checks drawing one object by itself, either from an instance or from a ground object entry and
 * its tile. Both calls must clear the viewport and set up the view from the sensor parameters,
 * taking only sun and light from the caller, whether or not the object ends up visible. The shared
 * expect_single_scene verifies that part, and drawn_calls tells whether the single polygon was
 * drawn.
 */
#include <gtest/gtest.h>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/world3d.h"
#include "support/obj3d_fixture.h"

namespace {

constexpr int32_t TILE = 1 << 22, FT = 256;

struct SingleObject : obj3d_fixture {
    viewpoint camera = {8 * TILE + 1000 * FT, 9 * TILE, 40 * FT, {}};
    view3d_params caller = view3d_default_params;

    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        f.count = 200;
        obj3d::def d = facing_square(64);
        d.list.poly({2, 4, 20, 0, 1, 2, 3}).end();
        d.radius = 1024;
        d.height = 1024;
        f.defs.push_back({150, d});
        ASSERT_EQ(install(f), "");
        matrix_identity(camera.m);
        caller.sun_heading = 0x12340000;
        caller.sun_pitch = -0x10000000;
        caller.light_level = 0x100000;
        // This range and palette mode must not reach the view: expect_single_scene wants those of
        // view3d_sensor_params instead.
        caller.visual_range = 2;
        caller.palette_mode = 0;
    }
    void TearDown() override {
        view3d_set_params(view3d_default_params);
        obj3d_fixture::TearDown();
    }
    // The viewport is cleared to 0xd0 and the view set from the stock sensor record with the
    // caller's sun and light only.
    void expect_single_scene() {
        // The count covers the whole viewport even when the object is drawn, because the fixture's
        // fillers log calls without writing pixels.
        EXPECT_EQ(scene.count(0xd0), scene.width * scene.height);
        EXPECT_EQ(view3d.params.sun_heading, caller.sun_heading);
        EXPECT_EQ(view3d.params.sun_pitch, caller.sun_pitch);
        EXPECT_EQ(view3d.params.light_level, caller.light_level);
        EXPECT_EQ(view3d.params.palette_mode, view3d_sensor_params.palette_mode);
        EXPECT_EQ(view3d.params.visual_range, view3d_sensor_params.visual_range);
        EXPECT_EQ(view3d.camera.x, camera.x);
        EXPECT_EQ(view3d.camera.y, camera.y);
    }
};

TEST_F(SingleObject, an_instance_is_drawn_alone_at_its_distance) {
    viewpoint at = {camera.x, camera.y + 3000 * FT, camera.z + 50 * FT, {}};
    matrix_identity(at.m);
    object_instance inst = {};
    inst.object = 150;
    inst.vp = &at;
    // A value no real distance here would give, so the later check proves that the call computed
    // it.
    inst.distance = 0x7fffffff;
    scene.clear(7);
    render_single_object(camera, &inst, caller);
    expect_single_scene();
    EXPECT_EQ(inst.distance, approx_dist3d(0, 3000 * FT, 50 * FT));
    EXPECT_EQ(drawn_calls().size(), 1u);
    // Behind the camera it is cleared but not drawn.
    at.y = camera.y - 3000 * FT;
    // The instance points to at, so the move behind the camera reaches it without further setup;
    // the log still holds the first call and is emptied.
    drawn_calls().clear();
    render_single_object(camera, &inst, caller);
    EXPECT_EQ(drawn_calls().size(), 0u);
}

TEST_F(SingleObject, a_ground_object_is_drawn_at_its_place_in_the_given_tile) {
    // A tile is 16384 ft wide, so the same entry one tile back lies 3000 - 16384 = -13384 ft from
    // the camera, behind it.
    const struct {
        const char* name;
        uint16_t object;
        int32_t tile_x, tile_y;
        size_t drawn;
    } cases[] = {
        {"ahead in its tile", 150, 8, 9, 1}, {"the same entry in a tile behind", 150, 8, 8, 0},
        {"a removed entry", 0, 8, 9, 0},     {"a tile outside the world", 150, 64, 9, 0},
        {"a negative tile", 150, -1, 9, 0},
    };
    for (const auto& c : cases) {
        // 1000 ft east, 3000 ft north of the tile's corner: straight ahead of the camera.
        gndobj_entry e = {c.object, 1000, 3000, 0, 0, 0};
        scene.clear(7);
        drawn_calls().clear();
        render_single_gndobj(camera, e, c.tile_x, c.tile_y, caller);
        expect_single_scene();
        EXPECT_EQ(drawn_calls().size(), c.drawn) << c.name;
    }
}

}  // namespace

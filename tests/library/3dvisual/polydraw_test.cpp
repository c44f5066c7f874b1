/*
 * Checks how polygon records from a 3D object's face list turn into filler calls. Records built
 * byte by byte go to polygon_draw with prepared screen points and lights, and the calls logged in
 * drawn_calls are compared with tables of expected fillers and patterns. The global
 * polydraw_last_facing carries the facing result from a polygon to the detail polygon after it,
 * and the last test runs that chain through object_draw. View preferences are global too, so tests
 * that change them put the defaults back.
 */
#include "library/3dvisual/polydraw.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "library/3dvisual/inst3d.h"
#include "support/obj3d_fixture.h"

namespace {

// A record of the mode over points 0..3 with colours 16 and 40, normal 0, texture 1.
std::vector<uint8_t> record_of(int mode) {
    // Bytes go in reading order: mode, vertex count, colours, face normal, texture, then the
    // vertices. Mode 19 has two colours, a normal, a texture and four bytes for a vertex, so its
    // record is 2 + 2 + 1 + 1 + 4 * 4 = 22 bytes.
    std::vector<uint8_t> r = {static_cast<uint8_t>(mode), 4};
    // Indexed by mode. Modes 6 and 21 take no colour, so their vertices follow the count directly.
    const int colours[22] = {1, 1, 1, 2, 1, 1, 0, 2, 2, 1, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 2, 0};
    for (int i = 0; i < colours[mode]; i++) r.push_back(i ? 40 : 16);
    bool normal = mode >= 9 && mode <= 20,
         texture = mode == 7 || mode == 8 || mode == 15 || mode == 16 || mode == 19 || mode == 20;
    if (normal) r.push_back(0);
    if (texture) r.push_back(1);
    for (int v = 0; v < 4; v++) {
        r.push_back(static_cast<uint8_t>(v));
        // The vertex normal is 1 while the face normal is 0, so smooth and flat shading read
        // different entries of lights.
        if (mode >= 17 && mode <= 20) r.push_back(1);
        if (texture) {
            r.push_back(v == 1 || v == 2 ? 15 : 0);
            r.push_back(v >= 2 ? 15 : 0);
        }
    }
    return r;
}

struct RenderModes : obj3d_fixture {
    poly_vertex points[4] = {};
    int32_t lights[4] = {0x7fffffff, 0x40000000, 0, 0};

    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        f.count = 2;
        def_square(f);
        ASSERT_EQ(install(f), "");
        // Clockwise on the screen: front facing.
        const int xy[4][2] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
        for (int i = 0; i < 4; i++) {
            points[i].sx = xy[i][0];
            points[i].sy = xy[i][1];
            points[i].y = 1000;
        }
    }
    static void def_square(obj3d::object_file& f) {
        obj3d::def d = facing_square();
        d.list.end();
        f.defs = {{1, d}};
    }
};

// For mode 19, textures 1 gives textured_flat, 2 gives gouraud, 3 combines both and 0 falls back
// to flat, so texturing and smooth shading are chosen separately. With 4 nothing is drawn, yet the
// facing is still stored.
TEST_F(RenderModes, ModeAndPreferencesChooseTheFillerClipperAndFacing) {
    const struct {
        int mode, textures, palette;
        const char* filler;  // "" draws nothing
        clip_format clip;
        bool sets_facing;
    } cases[] = {
        {0, 3, 0, "pixel", CLIP_FLAT, false},
        {1, 3, 0, "line", CLIP_FLAT, false},
        {2, 3, 0, "flat", CLIP_FLAT, true},
        {3, 3, 0, "flat", CLIP_FLAT, true},
        {4, 3, 0, "stipple_50", CLIP_FLAT, true},
        {5, 3, 0, "stipple_25", CLIP_FLAT, true},
        {6, 3, 0, "translucent", CLIP_FLAT, true},
        {6, 0, 2, "", CLIP_FLAT, true},
        {7, 0, 0, "flat", CLIP_FLAT, true},
        {7, 1, 0, "textured", CLIP_TEX, true},
        {8, 0, 0, "flat", CLIP_FLAT, true},
        {8, 1, 0, "textured_raw", CLIP_TEX, true},
        {9, 3, 0, "pixel", CLIP_FLAT, false},
        {10, 3, 0, "line", CLIP_FLAT, false},
        {11, 3, 0, "flat", CLIP_FLAT, true},
        {12, 3, 0, "flat", CLIP_FLAT, true},
        {13, 3, 0, "stipple_50", CLIP_FLAT, true},
        {14, 3, 0, "stipple_25", CLIP_FLAT, true},
        {15, 2, 0, "flat", CLIP_FLAT, true},
        {15, 1, 0, "textured_flat", CLIP_TEX, true},
        {16, 0, 0, "flat", CLIP_FLAT, true},
        {16, 3, 0, "textured_transparent", CLIP_TEX, true},
        {17, 1, 0, "flat", CLIP_FLAT, true},
        {17, 2, 0, "gouraud", CLIP_GOURAUD, true},
        {18, 1, 0, "flat", CLIP_FLAT, true},
        {18, 3, 0, "gouraud", CLIP_GOURAUD, true},
        {19, 0, 0, "flat", CLIP_FLAT, true},
        {19, 1, 0, "textured_flat", CLIP_TEX, true},
        {19, 2, 0, "gouraud", CLIP_GOURAUD, true},
        {19, 3, 0, "textured_gouraud", CLIP_TEX_GOURAUD, true},
        {19, 4, 0, "", CLIP_FLAT, true},
        {20, 0, 0, "flat", CLIP_FLAT, true},
        {20, 1, 0, "textured_transparent", CLIP_TEX, true},
        {20, 2, 0, "gouraud", CLIP_GOURAUD, true},
        {20, 3, 0, "textured_gouraud_transparent", CLIP_TEX_GOURAUD, true},
        {21, 3, 0, "smear", CLIP_FLAT, true},
        {21, 0, 2, "", CLIP_FLAT, true},
    };
    for (auto& c : cases) {
        view3d.params.object_textures = c.textures;
        view3d.params.palette_mode = c.palette;
        drawn_calls().clear();
        // 77 is a marker: points and lines must leave it, while the other modes must overwrite it
        // even when no filler runs.
        polydraw_last_facing = 77;
        std::vector<uint8_t> r = record_of(c.mode);
        const uint8_t* after = polygon_draw(r.data(), points, lights);
        std::string what = std::to_string(c.mode) + "/" + std::to_string(c.textures) + "/" +
                           std::to_string(c.palette);
        // The returned pointer is where reading goes on, so it must be just past the record even
        // for a polygon that is not drawn.
        EXPECT_EQ(after, r.data() + r.size()) << what;
        if (*c.filler) {
            ASSERT_FALSE(drawn_calls().empty()) << what;
            EXPECT_EQ(drawn_calls()[0].filler, c.filler) << what;
        } else {
            EXPECT_TRUE(drawn_calls().empty()) << what;
        }
        EXPECT_EQ(polydraw_last_facing != 77, c.sets_facing) << what;
        EXPECT_EQ(render_mode_choice(c.mode, c.textures, c.palette).clip, c.clip) << what;
    }
    view3d.params = view3d_default_params;
}

TEST_F(RenderModes, ColoursAreLitThroughTheShadeTable) {
    // Colour 16 is the top of the ramp 5..16: full light keeps it, no light gives 5.
    const struct {
        int mode;
        int32_t light;
        // Modes 2 and 3 have no normal, so light 0 leaves their colours alone, while mode 11 drops
        // from 0x10 to 0x05. Modes 3 and 12 alternate 16 and 40, hence 0x2810.
        uint32_t pattern;
    } cases[] = {{11, 0x7fffffff, 0x10101010u}, {11, 0, 0x05050505u}, {2, 0, 0x10101010u},
                 {12, 0x7fffffff, 0x28102810u}, {3, 0, 0x28102810u},  {17, 0, 0x05050505u}};
    // With textures 0 mode 17 falls back to flat, which takes its light from the face normal; the
    // 0x40000000 of vertex normal 1 plays no part.
    view3d.params.object_textures = 0;
    for (auto& c : cases) {
        lights[0] = c.light;
        drawn_calls().clear();
        std::vector<uint8_t> r = record_of(c.mode);
        polygon_draw(r.data(), points, lights);
        ASSERT_EQ(drawn_calls().size(), 1u) << c.mode;
        EXPECT_EQ(drawn_calls()[0].pattern, c.pattern) << c.mode << " " << std::hex << c.light;
    }
    view3d.params = view3d_default_params;
}

TEST_F(RenderModes, BackFacesAreDroppedButDetailsAreNotTested) {
    std::swap(points[1], points[3]);  // counter-clockwise
    std::vector<uint8_t> r = record_of(2);
    polygon_draw(r.data(), points, lights);
    EXPECT_LT(polydraw_last_facing, 0);
    EXPECT_TRUE(drawn_calls().empty());
    polydraw_last_facing = 5;
    // The detail call neither tests nor stores the winding: it draws the same reversed points and
    // leaves the marker 5. Skipping a detail polygon is decided before this call.
    polygon_draw_detail(r.data(), points, lights);
    EXPECT_EQ(drawn_calls().size(), 1u);
    EXPECT_EQ(polydraw_last_facing, 5);
}

TEST_F(RenderModes, UnknownModeIsFatal) {
    std::vector<uint8_t> r = {22, 3, 0, 1, 2};
    EXPECT_FATAL(polygon_draw(r.data(), points, lights),
                 "Illegal render mode encountered in 3D object data. "
                 "(\\library\\3dvisual\\3dobjs2:");
}

TEST_F(RenderModes, ALineOfOneVertexDrawsNothing) {
    std::vector<uint8_t> r = {1, 1, 16, 0};
    polygon_draw(r.data(), points, lights);
    EXPECT_TRUE(drawn_calls().empty());
}

// An object half in view: a polygon wholly beyond the left plane sets the facing to -1, so
// its detail polygon is skipped; the visible one is clipped.
TEST_F(RenderModes, PolygonClippedAwaySkipsItsDetail) {
    obj3d::object_file f;
    f.count = 2;
    obj3d::def d;
    obj3d::set_points(d, {{-2000, 0, 64},
                          {-1800, 0, 64},
                          {-1800, 0, -64},
                          {-2000, 0, -64},
                          {-64, 0, 64},
                          {64, 0, 64},
                          {64, 0, -64},
                          {-64, 0, -64}});
    d.list.poly({2, 4, 1, 0, 1, 2, 3})
        .detail({2, 4, 2, 0, 1, 2, 3})
        .poly({2, 4, 3, 4, 5, 6, 7})
        .detail({2, 4, 4, 4, 5, 6, 7})
        .end();
    f.defs = {{1, d}};
    ASSERT_EQ(install(f), "");
    viewpoint vp = {0x8000000, 0x8000000 + 0x4000, 0x100000, {}};
    matrix_identity(vp.m);
    object_instance inst{};
    ASSERT_NE(inst3d_create(1, &inst, &vp, nullptr, 0), nullptr);
    object_draw(&inst);
    std::vector<uint32_t> colours;
    // Mode 2 repeats its one colour through the pattern, so the low byte names the polygon: 1 and
    // 2 lie on the left square, 3 and 4 on the visible one.
    for (auto& c : drawn_calls()) colours.push_back(c.pattern & 255);
    EXPECT_EQ(colours, (std::vector<uint32_t>{3, 4}));
}

}  // namespace

/*
 * Checks where shadows fall, which objects cast them and how the face list behind them is read.
 * The first test compares shadow_plane with worked positions. The Shadows fixture draws real
 * pixels into a small scene: place sets an object ahead of the camera, shadow_draw_instance draws
 * its shadow, and the helpers find it by its marker colour. The FaceList tests then cover the
 * record lengths and opcodes on which that walk depends. The palette remap and the mobile object
 * list are global, so they are reset around each Shadows test.
 */
#include "library/3dvisual/shadows.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/facelist.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/polydraw.h"
#include "support/obj3d_fixture.h"

namespace {

using obj3d::def;

constexpr int32_t X0 = 0x8000000, Y0 = 0x8000000;

// The plane is the sea or the cloud top, lowered where needed to 256 below the object but held at
// 0 or above. The height h is measured before that lowering and is not negative: at C + 100 the
// shadow goes to C + 100 - 256 = C - 156 while h stays 100, and at C - 500 h is 0.
TEST(ShadowPlane, UnderTheObjectNeverAboveItAndNeverBelowZero) {
    render3d_scene scene(16, 16);
    const int32_t C = 1000 << 8;
    const struct {
        const char* what;
        bool on_cloud_top;
        int32_t z, slope_x, slope_y;
        shadow_point want;
    } cases[] = {
        {"on the sea", false, 0, 0, 0, {X0, Y0, 0, 0}},
        {"just over the sea", false, 100, 0, 0, {X0, Y0, 0, 100}},
        {"over the sea", false, 0x10000, 0, 0, {X0, Y0, 0, 0x10000}},
        {"just over the cloud top", true, C + 100, 0, 0, {X0, Y0, C - 156, 100}},
        {"high over the cloud top", true, C + 0x10000, 0, 0, {X0, Y0, C, 0x10000}},
        {"under the cloud top", true, C - 500, 0, 0, {X0, Y0, C - 756, 0}},
        // Slopes of 1/8 and -1/4 displace by one and two drops.
        {"a low sun",
         true,
         C + 0x10000,
         0x10000000,
         -0x20000000,
         {X0 + 0x10000, Y0 - 0x20000, C, 0x10000}},
    };
    for (const auto& c : cases) {
        view3d_params p = view3d_default_params;
        p.cloud_top = C;
        view3d_set_params(p);
        // Written after view3d_set_params so that the slopes of the case are the ones in force.
        view3d.shadow_slope_x = c.slope_x;
        view3d.shadow_slope_y = c.slope_y;
        viewpoint vp = {X0, Y0, c.z, {}};
        shadow_point s = shadow_plane(vp, c.on_cloud_top);
        EXPECT_EQ(s.x, c.want.x) << c.what;
        EXPECT_EQ(s.y, c.want.y) << c.what;
        EXPECT_EQ(s.z, c.want.z) << c.what;
        EXPECT_EQ(s.h, c.want.h) << c.what;
        EXPECT_LE(s.z, std::max(c.z - 256, 0)) << c.what;
    }
}

// A flat square (object units) seen from above, clockwise on the screen of a camera behind it.
std::vector<std::vector<int>> flat_square(int x0, int x1, int y0, int y1) {
    // Taken as 0, 1, 2, 3 these corners make a front face; 3, 2, 1, 0 makes a back face of the
    // same square.
    return {{x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

struct Shadows : obj3d_fixture {
    viewpoint vp{}, receiver_vp{};
    object_instance inst{}, receiver{};

    void SetUp() override {
        obj3d_fixture::SetUp();
        // These tests read pixels from the scene, not drawn_calls, so the substitute fillers set
        // up by the base fixture are taken off.
        polydraw_set_fillers(nullptr);
        for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(i);
        // Shadow pixels come out through this entry. The scene is cleared to 0 and the polygons
        // have colour 9, so 77 can only mean shadow.
        pal3d_remap[2] = 77;
        mobobj_reset();
        // Looking along +y from 128 ft: the sea ahead fills the lower half.
        scene.camera_at(X0, Y0, 0x8000);
        view3d.shadow_slope_x = view3d.shadow_slope_y = 0;
        scene.clear(0);
    }
    void TearDown() override {
        // The list may have been given the address of the receiver member, so it is emptied while
        // that member still exists.
        mobobj_reset();
        for (int i = 0; i < 256; i++) pal3d_remap[i] = static_cast<uint8_t>(i);
        obj3d_fixture::TearDown();
    }
    // The instance and its viewpoint are members reused by each call, so a second call replaces
    // the object returned by the first. The check inside is EXPECT because ASSERT needs a function
    // returning void.
    object_instance* place(int32_t object, int32_t z) {
        vp = {X0, Y0 + 0x10000, z, {}};
        matrix_identity(vp.m);
        inst = {};
        EXPECT_NE(inst3d_create(object, &inst, &vp, nullptr, 0), nullptr);
        inst.distance = 0x10000;
        return &inst;
    }
    // Rows holding shadow pixels, and their count in the columns [x0, x1).
    int shadow_pixels(int x0 = 0, int x1 = 64) const {
        int n = 0;
        for (int y = 0; y < 64; y++)
            for (int x = x0; x < x1; x++) n += scene.at(x, y) == 77;
        return n;
    }
    int top_row() const {
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                if (scene.at(x, y) == 77) return y;
        return -1;
    }
};

TEST_F(Shadows, RotatableObjectsCastWorldAlignedOnesDoNot) {
    obj3d::object_file f;
    f.count = 3;
    def rot;
    obj3d::set_points(rot, flat_square(-1000, 1000, -1000, 1000));
    rot.flags = OBJ_CASTS_SHADOW;
    rot.list.poly({2, 4, 9, 0, 1, 2, 3}).end();
    def aligned;
    // Both definitions carry OBJ_CASTS_SHADOW and the same polygon record; the kind, with its own
    // point format, is what keeps this one from casting.
    aligned.kind = 1;
    aligned.flags = OBJ_CASTS_SHADOW;
    const uint8_t c[4][3] = {{31, 33, 32}, {33, 33, 32}, {33, 31, 32}, {31, 31, 32}};
    for (auto& p : c) aligned.points.insert(aligned.points.end(), {p[0], p[1], p[2], 32, 32, 32});
    // The points were appended as raw bytes, six to a point, without set_points, so the count is
    // given by hand: 24 bytes make 4 points.
    aligned.point_count = 4;
    aligned.list.poly({2, 4, 9, 0, 1, 2, 3}).end();
    f.defs = {{1, rot}, {2, aligned}};
    ASSERT_EQ(install(f), "");
    const struct {
        int32_t object;
        bool casts;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& k : cases) {
        scene.clear(0);
        shadow_draw_instance(place(k.object, 0x2000));
        EXPECT_EQ(shadow_pixels() > 20, k.casts) << k.object;
    }
    // The stipple leaves every other pixel: half of a solid square.
    scene.clear(0);
    shadow_draw_instance(place(1, 0x2000));
    int first = top_row(), on = 0, off = 0;
    for (int x = 0; x < 64; x++) {
        on += scene.at(x, first + 2) == 77;
        off += scene.at(x, first + 2) == 0;
    }
    EXPECT_GT(on, 2);
    EXPECT_GT(off, on);
}

// Over sea level the shadow lands on a receiving object's top when it falls inside its box.
TEST_F(Shadows, LandingOnAReceiverOrOnTheSea) {
    obj3d::object_file f;
    f.count = 3;
    // This definition has no OBJ_CASTS_SHADOW, and shadow_draw_instance still draws its shadow:
    // the flag is not a condition of that call.
    def caster;
    obj3d::set_points(caster, flat_square(-300, 300, -300, 300));
    caster.list.poly({2, 4, 9, 0, 1, 2, 3}).end();
    def top;
    // Two opposite corners span the box, and the face list stays empty: only the box, the flag and
    // the height matter to a shadow landing here.
    obj3d::set_points(top, {{-3000, -3000, -3000}, {3000, 3000, 3000}});
    top.flags = OBJ_RECEIVES_SHADOW;
    top.height = 0x4000;
    top.list.end();
    f.defs = {{1, caster}, {2, top}};
    ASSERT_EQ(install(f), "");
    const struct {
        const char* what;
        int32_t receiver_dx;  // from the caster; 0 under it
        int32_t flags;
        bool on_top;
    } cases[] = {{"under the caster", 0, OBJ_RECEIVES_SHADOW, true},
                 {"beside it", 0x200000, OBJ_RECEIVES_SHADOW, false}};
    int rows[2];
    for (int k = 0; k < 2; k++) {
        const auto& c = cases[k];
        mobobj_reset();
        receiver_vp = {X0 + c.receiver_dx, Y0 + 0x10000, 0, {}};
        matrix_identity(receiver_vp.m);
        receiver = {};
        ASSERT_NE(inst3d_create(2, &receiver, &receiver_vp, nullptr, 0), nullptr);
        mobobj_link(&receiver);
        scene.clear(0);
        // The caster is at 96 ft, between the top at 64 ft and the camera at 128 ft. At distance
        // 0x10000 the top lies 0x4000 below the camera, a slope of 1/4, and the sea 0x8000 below,
        // a slope of 1/2, so the shadow on the top must appear higher up.
        shadow_draw_instance(place(1, 0x6000));
        rows[k] = top_row();
        ASSERT_GE(rows[k], 0) << c.what;
        mobobj_unlink(&receiver);
    }
    // The top at 64 ft is seen nearer the horizon of a camera at 128 ft than the sea.
    EXPECT_LT(rows[0], rows[1] - 3);
}

// A point or a line polygon leaves the last winding to the polygon before it, which decides
// whether the detail polygon after them is drawn.
TEST_F(Shadows, PointsAndLinesKeepThePreviousWinding) {
    // If a point stored a winding of its own, the front and back rows for it would come out alike;
    // they have to differ.
    const struct {
        const char* what;
        bool first_faces;
        int skipped_mode;
        bool detail_drawn;
    } cases[] = {{"front, point", true, 0, true},
                 {"back, point", false, 0, false},
                 {"front, line", true, 1, true},
                 {"back, line", false, 10, false}};
    for (const auto& c : cases) {
        obj3d::object_file f;
        f.count = 2;
        def d;
        auto left = flat_square(-1500, -300, -500, 500), right = flat_square(300, 1500, -500, 500);
        // Vertices 0 to 3 are now the left square and 4 to 7 the right one, so the left columns
        // show the first polygon and the right columns its detail.
        left.insert(left.end(), right.begin(), right.end());
        obj3d::set_points(d, left);
        d.normals = {0, 0, 127};
        d.face_normals = 1;
        if (c.first_faces)
            d.list.poly({2, 4, 9, 0, 1, 2, 3});
        else
            d.list.poly({2, 4, 9, 3, 2, 1, 0});
        if (c.skipped_mode == 0) d.list.poly({0, 1, 9, 0});
        if (c.skipped_mode == 1) d.list.poly({1, 2, 9, 0, 1});
        if (c.skipped_mode == 10) d.list.poly({10, 2, 9, 0, 0, 1});
        d.list.detail({2, 4, 9, 4, 5, 6, 7}).end();
        f.defs = {{1, d}};
        ASSERT_EQ(install(f), "") << c.what;
        scene.clear(0);
        shadow_draw_instance(place(1, 0x2000));
        EXPECT_EQ(shadow_pixels(33, 64) > 10, c.detail_drawn) << c.what;
        EXPECT_EQ(shadow_pixels(0, 31) > 10, c.first_faces) << c.what;
        objects3d_unload();
    }
}

// Bytes of a polygon record of three vertices by mode, for the polygon of opcode 0 and the
// detail polygon of opcode 1, from the layouts' bits: colour 1, colour 2, face normal, vertex
// normals, texture with u and v. The shadows and the object drawer read records through it.
TEST(FaceList, BytesOfAPolygonRecordByModeAndLayout) {
    const int layouts[2][22] = {{0x01, 0x01, 0x01, 0x03, 0x01, 0x01, 0x00, 0x13, 0x13, 0x05, 0x05,
                                 0x05, 0x07, 0x05, 0x05, 0x17, 0x17, 0x0d, 0x0f, 0x1f, 0x1f, 0x00},
                                {0x01, 0x01, 0x01, 0x03, 0x01, 0x01, 0x00, 0x13, 0x10, 0x05, 0x05,
                                 0x05, 0x07, 0x05, 0x05, 0x17, 0x14, 0x0d, 0x0f, 0x1f, 0x1c, 0x00}};
    for (int detail = 0; detail < 2; detail++)
        for (int mode = 0; mode < 22; mode++) {
            int l = layouts[detail][mode];
            auto bit = [l](int b) { return (l >> b) & 1; };
            // Two bytes of mode and count, one for each colour, normal and texture, then three
            // vertices. Mode 20 as a polygon is 0x1f: 2 + 4 + 3 * 4 = 18. As a detail polygon it
            // is 0x1c, without colours: 2 + 2 + 3 * 4 = 16.
            int want = 2 + bit(0) + bit(1) + bit(2) + bit(4) + 3 * (1 + bit(3) + 2 * bit(4));
            std::vector<uint8_t> rec(64, 0);
            rec[0] = static_cast<uint8_t>(mode);
            rec[1] = 3;
            poly_record r;
            ASSERT_TRUE(poly_record_decode(rec.data(), 64, detail == 1, &r)) << mode;
            EXPECT_EQ(r.length, want) << "mode " << mode << (detail ? " detail" : "");
        }
    std::vector<uint8_t> rec = {22, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    poly_record r;
    EXPECT_FALSE(poly_record_decode(rec.data(), 12, false, &r));
}

struct counting_visitor final : facelist_visitor {
    int polygons = 0;
    int32_t winding = 0;
    uint32_t state() const override { return 0; }
    int32_t last_winding() const override { return winding; }
    void set_last_winding(int32_t w) override { winding = w; }
    const uint8_t* polygon(const uint8_t* rec) override {
        polygons++;
        // Steps over mode, count and one byte for each vertex, which fits only records without
        // colours, normals or textures. The lists below use mode 6 for that reason.
        return rec + 2 + rec[1];
    }
    bool detail(const uint8_t*) override { return true; }
    int32_t plane(const uint8_t*, int) override { return 0; }
    bool sub_instance(uint8_t) override { return true; }
};

TEST(FaceList, AnUnknownOpcodeIsFatal) {
    const struct {
        // Opcode 7 ends a list and 8 is the first unknown one. In {0, 6, 2, 0, 1, 8, 7} the
        // polygon record takes four bytes, so the walk counts one polygon before it stops at 8.
        std::vector<uint8_t> list;
        const char* fatal;
        int polygons;
    } cases[] = {{{7}, "", 0},
                 {{0, 6, 2, 0, 1, 7}, "", 1},
                 {{8}, "Illegal face type encountered in 3D object data.", 0},
                 {{0, 6, 2, 0, 1, 8, 7}, "Illegal face type encountered in 3D object data.", 1},
                 {{0xff}, "Illegal face type encountered in 3D object data.", 0}};
    for (const auto& c : cases) {
        counting_visitor v;
        std::string text = fatal_text_of([&] { facelist_walk(c.list.data(), v); });
        if (*c.fatal)
            EXPECT_NE(text.find(c.fatal), std::string::npos);
        else
            EXPECT_EQ(text, "");
        EXPECT_EQ(v.polygons, c.polygons);
    }
}

}  // namespace

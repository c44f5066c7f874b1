/*
 * Checks a view-volume clipper in a space where y is depth and the volume is |x| <= y, |z| <= y, y
 * >= 1. The tests run from classifying points, through cutting and projecting vertex chains and
 * testing their screen winding, to drawing into a 64 x 64 scene. The fixture owns the scene and
 * the vector behind the input chain, while clipped polygons come back as linked vertices that are
 * walked through next until null.
 */
#include "library/3dvisual/clip3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "library/3dvisual/view3d.h"
#include "support/render3d.h"

namespace {

struct Clip : ::testing::Test {
    render3d_scene scene{64, 64};
    std::vector<poly_vertex> in;

    // A chain of view-space points (z unscaled) with attributes.
    const poly_vertex* chain(std::initializer_list<std::array<int32_t, 6>> pts) {
        // Refills the one vector, so a chain from an earlier call is no longer usable once this
        // runs.
        in.clear();
        for (auto& p : pts) {
            poly_vertex v{};
            v.x = p[0];
            v.y = p[1];
            v.z = p[2];
            v.u = p[3];
            v.v = p[4];
            v.shade = p[5];
            in.push_back(v);
        }
        // Linked only after the last push_back, because growth can move the vertices and leave
        // earlier addresses dangling. The last next stays null from the value initialisation.
        for (size_t i = 0; i + 1 < in.size(); i++) in[i].next = &in[i + 1];
        return in.data();
    }
    static int length(const poly_vertex* c) {
        int n = 0;
        for (; c; c = c->next) n++;
        return n;
    }
};

// Bits 1 and 2 mean beyond -x and +x, 4 and 8 beyond -z and +z, and 0x80 nearer than y = 1. Behind
// the camera the side planes cross over, so a point can be beyond both of a pair: at y = -10, x =
// 10 gives 0x8f, but x = 11 loses bit 1 and gives 0x8e.
TEST_F(Clip, OutcodesOfPoints) {
    const struct {
        int32_t x, y, z, code;
    } cases[] = {
        {0, 100, 0, 0},        {100, 100, 100, 0}, {-100, 100, -100, 0},  // on the planes
        {-101, 100, 0, 1},     {101, 100, 0, 2},   {0, 100, -101, 4},    {0, 100, 101, 8},
        {200, 100, 200, 0x0a}, {0, 0, 0, 0x8f},    {0, -10, 0, 0x8f},    {11, -10, 0, 0x8e},
        {-11, -10, 0, 0x8d},   {10, -10, 0, 0x8f}, {0, -10, 11, 0x8b},   {0, -10, -11, 0x87},
        {20, -10, -20, 0x86},  {0, 1, 0, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(clip3d_outcode(c.x, c.y, c.z), c.code) << c.x << "," << c.y << "," << c.z;
}

TEST_F(Clip, PointSetsAgainstTheVolume) {
    const int32_t behind_y[3] = {-5, 0, -100};
    const int32_t ahead_y[3] = {100, 200, 300};
    const int32_t xs[3] = {0, 10, -10}, zs[3] = {0, 5, -5};
    const int32_t wide_x[3] = {0, 1000, -10};
    // The result is a verdict, not a mask: 0 is wholly outside, 1 needs clipping, 2 is wholly
    // inside. Zero therefore means the opposite of a zero point outcode.
    EXPECT_EQ(clip3d_outcode_poly(xs, behind_y, zs, 3), 0);
    EXPECT_EQ(clip3d_outcode_poly(xs, ahead_y, zs, 3), 2);
    EXPECT_EQ(clip3d_outcode_poly(wide_x, ahead_y, zs, 3), 1);
}

TEST_F(Clip, WhollyBehindIsRejectedAndOneBehindMakesAQuad) {
    EXPECT_EQ(clip3d_project_flat(
                  chain({{{0, -10, 0, 0, 0, 0}}, {{5, 0, 0, 0, 0, 0}}, {{0, -3, 5, 0, 0, 0}}})),
              nullptr);
    // The near plane cuts both edges that meet at the vertex with y = -1, so that one vertex is
    // replaced by two at y = 1 and three become four.
    poly_vertex* q = clip3d_project_flat(
        chain({{{0, -1, 0, 0, 0, 0}}, {{-50, 200, 0, 0, 0, 0}}, {{50, 200, 0, 0, 0, 0}}}));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(length(q), 4);
    int on_near = 0;
    for (poly_vertex* v = q; v; v = v->next) on_near += v->y == 1;
    EXPECT_EQ(on_near, 2);
}

TEST_F(Clip, DroppedPolygonReturnsNullAndThePoolStartsAgain) {
    // Cut by the left plane into nothing consistent: every vertex is beyond it but one edge.
    EXPECT_EQ(
        clip3d_project_flat(chain(
            {{{-500, 100, 0, 0, 0, 0}}, {{-400, 100, 10, 0, 0, 0}}, {{-450, 100, -10, 0, 0, 0}}})),
        nullptr);
    poly_vertex* c = clip3d_project_flat(
        chain({{{-10, 100, 0, 0, 0, 0}}, {{10, 100, 0, 0, 0, 0}}, {{0, 100, -10, 0, 0, 0}}}));
    ASSERT_NE(c, nullptr);
    // This triangle needs no cutting, yet its head is a pool entry and not the input. A later call
    // that starts again at entry 0 overwrites it.
    EXPECT_EQ(c, &clip3d_pool[0]);
}

TEST_F(Clip, RightPlaneProjectsToTheViewportEdge) {
    // The edge from x = 0 to x = 300 at depth 100 is cut at x = 100, where x equals y, and that
    // plane must land exactly on the viewport's last column.
    poly_vertex* c = clip3d_project_flat(
        chain({{{0, 100, 0, 0, 0, 0}}, {{300, 100, 0, 0, 0, 0}}, {{0, 100, -50, 0, 0, 0}}}));
    ASSERT_NE(c, nullptr);
    int32_t right = 0;
    for (poly_vertex* v = c; v; v = v->next) right = std::max(right, v->sx);
    EXPECT_EQ(right, view3d.vp_right);
}

TEST_F(Clip, ClippedWindingSkipsRepeatedScreenPoints) {
    poly_vertex v[7] = {};
    // Four coincident points come first, so a turn can only be measured from (5,5), (20,5) and
    // (20,20).
    const int32_t xy[7][2] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {20, 5}, {20, 20}, {5, 20}};
    for (int i = 0; i < 7; i++) {
        v[i].sx = xy[i][0];
        v[i].sy = xy[i][1];
        v[i].next = i < 6 ? &v[i + 1] : nullptr;
    }
    // Clockwise on the screen: front facing, so not negative.
    EXPECT_GE(poly3d_winding_clipped(v), 0);
    EXPECT_EQ(poly3d_winding(v), 0);  // the plain test reads only the first three
    // Reversed order faces away.
    poly_vertex r[4] = {};
    const int32_t back[4][2] = {{5, 5}, {5, 20}, {20, 20}, {20, 5}};
    for (int i = 0; i < 4; i++) {
        r[i].sx = back[i][0];
        r[i].sy = back[i][1];
        r[i].next = i < 3 ? &r[i + 1] : nullptr;
    }
    EXPECT_LT(poly3d_winding_clipped(r), 0);
    EXPECT_LT(poly3d_winding(r), 0);
    // Fewer than three distinct points: 0, which draws.
    for (int i = 0; i < 4; i++) r[i].sx = r[i].sy = 7;
    EXPECT_EQ(poly3d_winding_clipped(r), 0);
}

// Every output vertex lies in the volume and its attributes within the input's range.
TEST_F(Clip, ClippedVerticesStayInsideAndInterpolate) {
    // A fixed seed gives the same polygons on every run, which keeps the count of survivors at the
    // end steady.
    uint32_t seed = 12345;
    auto rnd = [&](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        // Needs 64 bits: the shade range 0 to 0x7fffffff spans 2^31 values, one more than int32_t
        // can hold.
        int64_t span = static_cast<int64_t>(hi) - lo + 1;
        return static_cast<int32_t>(lo + static_cast<int64_t>(seed >> 1) % span);
    };
    int kept = 0;
    for (int trial = 0; trial < 3000; trial++) {
        in.clear();
        int n = rnd(3, 6);
        int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX},
                hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        for (int i = 0; i < n; i++) {
            poly_vertex v{};
            v.x = rnd(-40000, 40000);
            v.y = rnd(-20000, 40000);
            v.z = rnd(-40000, 40000);
            v.u = rnd(0, 63) << 16;
            v.v = rnd(0, 63) << 16;
            v.shade = rnd(0, 0x7fffffff);
            int32_t a[3] = {v.u, v.v, v.shade};
            for (int k = 0; k < 3; k++)
                lo[k] = std::min(lo[k], a[k]), hi[k] = std::max(hi[k], a[k]);
            in.push_back(v);
        }
        for (int i = 0; i + 1 < n; i++) in[i].next = &in[i + 1];
        poly_vertex* c = clip3d_project_b(in.data());
        if (!c) continue;
        kept++;
        for (poly_vertex* v = c; v; v = v->next) {
            ASSERT_GE(v->y, 1);
            ASSERT_LE(std::abs(v->x), v->y);
            ASSERT_LE(std::abs(v->z), v->y);
            // Outcodes must describe the vertex after cutting, not the input point it came from.
            ASSERT_EQ(v->outcode, 0);
            int32_t a[3] = {v->u, v->v, v->shade};
            // No tolerance is given, so rounding in the interpolation must not step past the
            // extremes of the input.
            for (int k = 0; k < 3; k++) {
                ASSERT_GE(a[k], lo[k]) << "trial " << trial;
                ASSERT_LE(a[k], hi[k]) << "trial " << trial;
            }
            ASSERT_GE(v->sx, view3d.vp_left);
            ASSERT_LE(v->sx, view3d.vp_right);
            ASSERT_GE(v->sy, view3d.vp_top);
            ASSERT_LE(v->sy, view3d.vp_bottom);
        }
    }
    // Null results skip the checks above, so without this a clipper that rejected everything would
    // pass.
    EXPECT_GT(kept, 300);
}

TEST_F(Clip, LinesAreCutOntoTheVolume) {
    poly_vertex a{}, b{};
    a.x = 0, a.y = 100, a.z = 0;
    b.x = 300, b.y = 100, b.z = 0;
    poly_vertex* pa = &a;
    poly_vertex* pb = &b;
    // The ends go in as pointers to pointers, so the call can redirect one to a cut vertex. Read
    // the results through pa and pb, not a and b.
    ASSERT_EQ(clip3d_project_c(&pa, &pb), 1);
    EXPECT_EQ(pb->x, pb->y);
    EXPECT_EQ(pa->outcode | pb->outcode, 0);
    poly_vertex c{}, d{};
    // Both ends are beyond the left plane at different depths (-300 < -100 and -200 < -50), so
    // nothing of the line is left.
    c.x = -300, c.y = 100;
    d.x = -200, d.y = 50;
    pa = &c;
    pb = &d;
    EXPECT_EQ(clip3d_project_c(&pa, &pb), 0);
}

TEST_F(Clip, PointsArePlottedOnlyInside) {
    scene.clear(0);
    clip3d_plot_point(0, 1000, 0, 7);
    clip3d_plot_point(0, -1000, 0, 9);
    clip3d_plot_point(5000, 1000, 0, 9);
    EXPECT_EQ(scene.count(7), 1);
    EXPECT_EQ(scene.count(9), 0);
    // The view axis meets the screen between rows 31 and 32, so either row is accepted.
    EXPECT_EQ(scene.at(32, 31) == 7 || scene.at(32, 32) == 7, true);
}

}  // namespace

namespace {

// The clip-and-draw entries fill what is left inside the viewport, front faces only.
TEST_F(Clip, ClipAndDrawFillsOnlyTheViewport) {
    // Leaves an 8 pixel border on every side, columns and rows 8 to 55 being inside, so that spill
    // past the clip shows up as nonzero pixels.
    view3d_set_viewport(8, 8, 48, 48);
    const struct {
        bool reversed;
        bool drawn;
    } cases[] = {{false, true}, {true, false}};
    for (auto& c : cases) {
        scene.clear(0);
        // A wide triangle reaching past the right edge and behind the camera.
        const poly_vertex* t = c.reversed ? chain({{{5000, 100, -50, 0, 0, 0}},
                                                   {{0, 100, 50, 0, 0, 0}},
                                                   {{-50, -20, -50, 0, 0, 0}}})
                                          : chain({{{-50, -20, -50, 0, 0, 0}},
                                                   {{0, 100, 50, 0, 0, 0}},
                                                   {{5000, 100, -50, 0, 0, 0}}});
        poly3d_draw_gouraud(t, 0x10101010u);
        int inside = 0, outside = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                bool in = x >= 8 && x < 56 && y >= 8 && y < 56;
                (in ? inside : outside) += scene.at(x, y) != 0;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inside > 50, c.drawn) << inside;
    }
    // Back to the full scene, as the viewport is set through a free function and is not a member
    // of the fixture.
    view3d_set_viewport(0, 0, 64, 64);
}

}  // namespace

/*
 * Checks the craters, scorch marks and wrecks left on the ground: their size, heading, ageing, hit
 * tests and filing for drawing. Craters go into one ring and the other marks into a second, each
 * with its own next index, and the tests read both directly. The fixture installs five simple mark
 * objects before it resets the rings, since the reset stops with a fatal error when one of them is
 * missing. Headings depend on the shared random seed, so tests that check them set it first.
 */
#include "library/3dvisual/gndmarks.h"

#include <gtest/gtest.h>

#include "library/3dvisual/objbuf.h"
#include "support/obj3d_fixture.h"

namespace {

// ONE is the scale 1.0 in 8.24 fixed point.
constexpr int32_t ONE = 0x1000000, TILE = 1 << 22, FT = 256;

// The five mark objects as upright squares facing the camera; the scorch mark is colour 184
// while its state bit 0 is set and 49 after. The crater's radius and height are 1024 units.
obj3d::object_file mark_objects(int32_t leave_out = -1) {
    obj3d::object_file f;
    f.count = 400;
    for (int32_t n : {11, 62, 257, 384, 385}) {
        if (n == leave_out) continue;
        obj3d::def d = facing_square(64);
        if (n == 384) {
            obj3d::faces flash, dark;
            flash.poly({2, 4, 184, 0, 1, 2, 3}).end();
            dark.poly({2, 4, 49, 0, 1, 2, 3}).end();
            d.list.if_else(1, flash, dark).end();
        } else {
            // The other four objects get distinct colours: 24 for 11, 26 for 62, 25 for 257 and 20
            // for 385. None of them is a scorch colour.
            d.list.poly({2, 4, 20 + n % 7, 0, 1, 2, 3}).end();
        }
        d.radius = 1024;
        // The wreck is the tallest object, which makes it the one that sets the height limit for
        // marks.
        d.height = n == 62 ? 4096 : 1024;
        f.defs.push_back({n, d});
    }
    return f;
}

struct GroundMarks : obj3d_fixture {
    int32_t at[3] = {8 * TILE + 100, 9 * TILE + 100, 0};
    void SetUp() override {
        obj3d_fixture::SetUp();
        // Must come before the reset, which looks for the mark objects.
        ASSERT_EQ(install(mark_objects()), "");
        craters_reset();
        lib_random_seed = 1;
    }
    // Colours drawn for the mark, placed ahead of the camera.
    std::vector<uint32_t> drawn(const ground_mark& m) {
        scene.camera_at(m.x, m.y - 0x20000, 0x800);
        // Earlier calls are dropped, so the colours returned belong to this mark alone.
        drawn_calls().clear();
        display_entry e = {};
        e.type = DISPLAY_GROUND_MARK;
        e.depth = 0x20000;
        e.ref = const_cast<ground_mark*>(&m);
        ground_mark_draw(&e);
        std::vector<uint32_t> out;
        for (auto& c : drawn_calls()) out.push_back(c.pattern & 0xff);
        return out;
    }
};

TEST_F(GroundMarks, crater_scale_follows_the_blast_size) {
    // Up to 4096 the scale is size / 0x4000 but at least 1/64, so 4096 gives 1/4 and both 256 and
    // 0 give 1/64. The next sizes up give 1. For kind 0, sizes from 0x4000 give 1 + size / 0x4000,
    // at most 3: 0x5800 gives 1 + 1.375 = 2.375, while 0x20000 would give 9 and is held at 3.
    const struct {
        int32_t size, kind, scale;
    } cases[] = {
        {0x2a00, 1, ONE},
        {4096, 1, ONE / 4},
        {4352, 1, ONE},
        {256, 1, ONE / 64},
        {0, 1, ONE / 64},
        {0x5000, 0, ONE * 9 / 4},
        {0x20000, 0, 3 * ONE},
        {0x4000, 0, 2 * ONE},
        {0x3fff, 0, ONE},
        {4096, 0, ONE / 4},
        {0x5800, 0, ONE * 9 / 4 + ONE / 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crater_scale(c.size, c.kind), c.scale) << c.size << " kind " << c.kind;
        // Puts the next index back to 0, so that each case is found in the first slot.
        craters_reset();
        crater_add(at, c.size, c.kind);
        const ground_mark& m = crater_ring[0];
        EXPECT_EQ(m.object, c.kind == 1 ? 385 : 11);
        EXPECT_EQ(m.scale_x, c.scale);
        EXPECT_EQ(m.scale_z, c.scale);
    }
}

TEST_F(GroundMarks, headings_come_from_the_shared_seed) {
    lib_random_seed = 12345;
    // The product wraps at 32 bits. From 12345 the seed becomes 0xd3dc167e, and the mask drops the
    // top bit and the low half, which leaves a heading of 0x53dc0000.
    uint32_t expect = (12345u * 1103515245u + 12345u) & 0x7fff0000u;
    crater_add_scorch(at);
    EXPECT_EQ(mark_ring[0].heading, expect);
    EXPECT_EQ(lib_random_seed, 12345u * 1103515245u + 12345u);
    // A wreck takes the heading of its matrix and draws nothing from the seed.
    matrix3 m;
    matrix_rotation_heading(0x20000000, m);
    // Read after the scorch mark has drawn its heading, so that a draw made by the wreck would
    // show as a change.
    uint32_t seed = lib_random_seed;
    crater_add_wreck(at, m);
    EXPECT_EQ(lib_random_seed, seed);
    EXPECT_EQ(mark_ring[1].object, 62);
    // The angle goes into a matrix and is worked out from it again, so it comes back close but not
    // exact.
    EXPECT_NEAR(static_cast<double>(mark_ring[1].heading), 0x20000000, 0x100000);
}

TEST_F(GroundMarks, fixed_craters_file_their_object_at_full_size_in_the_crater_ring) {
    const struct {
        void (*add)(const int32_t*);
        int32_t object;
    } cases[] = {{crater_add_small, 11},
                 {crater_add_spare, 257},
                 {crater_add_spare_twin, 257},
                 {crater_add_large, 385}};
    for (const auto& c : cases) {
        craters_reset();
        lib_random_seed = 777;
        c.add(at);
        const ground_mark& m = crater_ring[0];
        EXPECT_EQ(m.object, c.object);
        EXPECT_EQ(m.x, at[0]);
        EXPECT_EQ(m.y, at[1]);
        EXPECT_EQ(m.scale_x, ONE);
        EXPECT_EQ(m.scale_y, ONE);
        EXPECT_EQ(m.scale_z, ONE);
        EXPECT_EQ(m.heading, (777u * 1103515245u + 12345u) & 0x7fff0000u) << c.object;
        EXPECT_EQ(crater_next, 1);
        // The other ring must be untouched, both its next index and its first slot.
        EXPECT_EQ(mark_next, 0);
        EXPECT_EQ(mark_ring[0].object, -1);
        // A crater, so it obstructs.
        int32_t inside[3] = {at[0] + 100, at[1], 10};
        EXPECT_EQ(crater_hit_test(inside), 1) << c.object;
        // Outside the world square nothing is filed.
        int32_t out[3] = {0x10000000, at[1], 0};
        c.add(out);
        EXPECT_EQ(crater_next, 1) << c.object;
    }
}

TEST_F(GroundMarks, a_scorch_mark_flashes_three_updates_and_is_gone_after_five) {
    ground_mark_add(at, MARK_SCORCH, 0);
    // A reference into the ring, so each pass of the loop sees the mark as the last update left
    // it.
    const ground_mark& m = mark_ring[0];
    std::vector<uint32_t> seen;
    // Each pass draws before it updates. The mark is bright when new and after one and two
    // updates, dark after three and four, and the fifth update empties its slot.
    for (int step = 0; step < 5; step++) {
        auto c = drawn(m);
        ASSERT_EQ(c.size(), 1u) << step;
        seen.push_back(c[0]);
        craters_update();
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{184, 184, 184, 49, 49}));
    EXPECT_EQ(m.object, -1);
}

TEST_F(GroundMarks, the_rings_wrap_on_their_own) {
    for (int i = 0; i < GROUND_MARK_COUNT; i++) {
        // Each crater is one unit further along x, so its position tells which one a slot holds.
        int32_t p[3] = {at[0] + i, at[1], 0};
        crater_add(p, 0x2a00, 1);
    }
    int32_t wreck_at[3] = {at[0], at[1] + 7, 0};
    matrix3 m;
    matrix_identity(m);
    crater_add_wreck(wreck_at, m);
    EXPECT_EQ(crater_next, 0);
    EXPECT_EQ(mark_next, 1);
    int32_t p[3] = {at[0] + 500, at[1], 0};
    // The ring is full and its index is back at 0, so this crater replaces the oldest one and
    // leaves slot 1 alone.
    crater_add(p, 0x2a00, 0);
    EXPECT_EQ(crater_ring[0].x, at[0] + 500);
    EXPECT_EQ(crater_ring[1].x, at[0] + 1);
    EXPECT_EQ(mark_ring[0].y, at[1] + 7);
    // Scorch marks age away; craters and wrecks stay.
    crater_add_scorch(at);
    // Ten updates are twice the life of a scorch mark, so a crater or wreck that aged in the same
    // way would be gone too.
    for (int i = 0; i < 10; i++) craters_update();
    EXPECT_EQ(mark_ring[0].object, 62);
    EXPECT_EQ(mark_ring[1].object, -1);
    EXPECT_EQ(crater_ring[5].object, 385);
    // Outside the world nothing is filed and the rings stay where they were.
    for (int32_t x : {-1, 0x10000000}) {
        // The two x values lie just outside the low and the high edge of the world.
        int32_t q[3] = {x, at[1], 0};
        crater_add(q, 0x2a00, 1);
        crater_add_scorch(q);
    }
    EXPECT_EQ(crater_next, 1);
    EXPECT_EQ(mark_next, 2);
}

TEST_F(GroundMarks, only_craters_are_hit) {
    crater_add(at, 0x2a00, 1);
    int32_t wreck_at[3] = {at[0] + 0x10000, at[1], 0};
    matrix3 m;
    matrix_identity(m);
    crater_add_wreck(wreck_at, m);
    // The limit is the height of the tallest mark object, 4096 from the wreck, although a wreck is
    // not hit itself.
    EXPECT_EQ(mark_height_limit, 4096);
    // At scale 1 the crater keeps its object's radius and height of 1024, so 700 is inside and
    // 1100 outside. The height is inclusive: 1024 hits and 1025 does not.
    const struct {
        const char* name;
        int32_t dx, dy, z, hit;
    } points[] = {
        {"centre", 0, 0, 0, 1},
        {"inside the radius", 700, 0, 500, 1},
        {"on the rim height", 0, 0, 1024, 1},
        {"above the crater", 0, 0, 1025, 0},
        {"outside the radius", 1100, 0, 0, 0},
        {"inside the wreck", 0x10000, 0, 100, 0},
    };
    for (const auto& p : points) {
        int32_t q[3] = {at[0] + p.dx, at[1] + p.dy, p.z};
        EXPECT_EQ(crater_hit_test(q), p.hit) << p.name;
    }
    // The second segment passes 2000 to the side of a radius of 1024, and the third runs above the
    // height limit of 4096. The last one would cross the crater but is turned down because it
    // starts at x = -5.
    const struct {
        const char* name;
        int32_t a[3], b[3];
        int hit;
    } segments[] = {
        {"across the crater", {at[0] - 5000, at[1], 200}, {at[0] + 5000, at[1], 200}, 1},
        {"passing beside it",
         {at[0] - 5000, at[1] + 2000, 200},
         {at[0] + 5000, at[1] + 2000, 200},
         0},
        {"high above", {at[0] - 5000, at[1], 6000}, {at[0] + 5000, at[1], 6000}, 0},
        {"through the wreck",
         {wreck_at[0] - 5000, at[1], 200},
         {wreck_at[0] + 5000, at[1], 200},
         0},
        {"from outside the world", {-5, at[1], 200}, {at[0] + 5000, at[1], 200}, 0},
    };
    for (const auto& s : segments) EXPECT_EQ(crater_segment_hit(s.a, s.b), s.hit) << s.name;
}

TEST_F(GroundMarks, marks_are_collected_only_below_the_cloud_layer) {
    crater_add(at, 0x2a00, 1);
    crater_add_scorch(at);
    const struct {
        int32_t camera_z, filed;
    } cases[] = {{2000 * FT, 2}, {26000 * FT, 0}, {30000 * FT, 0}};
    // One mark from each ring gives a count of 2 below the layer; inside it and above it neither
    // is filed.
    for (const auto& c : cases) {
        viewpoint cam = {at[0], at[1] - 0x40000, c.camera_z, {}};
        matrix_identity(cam.m);
        view3d_params p = view3d_default_params;
        p.cloud_base = 25000 * FT;
        p.cloud_top = 27000 * FT;
        view3d_set_params(p);
        view3d_set_camera(cam);
        objbuf_reset();
        craters_collect();
        EXPECT_EQ(objbuf_counts.used, c.filed) << c.camera_z;
    }
    view3d_set_params(view3d_default_params);
}

TEST_F(GroundMarks, a_missing_mark_object_is_fatal_at_set_up) {
    for (int32_t n : {11, 62, 257, 384, 385}) {
        // The fixture has already installed a full set, so that is unloaded before the incomplete
        // one goes in.
        objects3d_unload();
        ASSERT_EQ(install(mark_objects(n)), "");
        // The error text has to contain the number of the missing object.
        EXPECT_FATAL(craters_reset(), std::to_string(n)) << n;
    }
}

}  // namespace

#include "library/3dvisual/mobobjs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/viewgrid.h"
#include "support/obj3d_fixture.h"

namespace {

constexpr int32_t TILE = 1 << 22;
constexpr int32_t RADIUS = 0x10000;  // 256 ft

// A placed instance with its own viewpoint.
struct placed {
    viewpoint vp{};
    object_instance inst{};
    placed(int32_t x, int32_t y, int32_t z, int32_t object = 1) {
        vp = {x, y, z, {}};
        matrix_identity(vp.m);
        inst.object = object;
        inst.vp = &vp;
    }
};

std::vector<std::string> calls;
void log_link(object_instance* i) {
    calls.push_back("link " + std::to_string(i->vp->x));
}
void log_unlink(object_instance* i) {
    calls.push_back("unlink " + std::to_string(i->vp->x));
}

// Where the lists hold the instance, as "tx,ty", "" when in none; every list's links are
// checked on the way, so a head left pointing at a removed instance is caught.
std::string where(const object_instance* inst) {
    std::string found;
    for (int tx = 0; tx < MOBOBJ_TILES; tx++)
        for (int ty = 0; ty < MOBOBJ_TILES; ty++) {
            const object_instance* prev = nullptr;
            for (const object_instance* i = mobobj_tiles[tx][ty]; i; i = i->tile_next) {
                EXPECT_EQ(i->tile_prev, prev) << tx << "," << ty;
                if (i == inst) found += std::to_string(tx) + "," + std::to_string(ty);
                prev = i;
            }
        }
    return found;
}

// Object 1 collidable, 2 not; both of radius 256 ft.
struct MobileObjects : obj3d_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        f.count = 5;
        obj3d::def hit = facing_square(), ghost = facing_square();
        hit.list.end();
        ghost.list.end();
        hit.flags = OBJ_COLLIDABLE;
        hit.radius = ghost.radius = RADIUS;
        // 3: a box of +-64 object units.
        obj3d::def box;
        std::vector<std::vector<int>> corners;
        for (int i = 0; i < 8; i++)
            corners.push_back({(i & 1) ? 64 : -64, (i & 2) ? 64 : -64, (i & 4) ? 64 : -64});
        obj3d::set_points(box, corners);
        box.list.end();
        obj3d::def shaded = facing_square();
        shaded.list.end();
        shaded.flags = OBJ_CASTS_SHADOW;
        f.defs = {{1, hit}, {2, ghost}, {3, box}, {4, shaded}};
        ASSERT_EQ(install(f), "");
        mobobj_reset();
        calls.clear();
        mobobj_set_link_callback(log_link);
        mobobj_set_unlink_callback(log_unlink);
    }
    void TearDown() override {
        mobobj_reset();
        obj3d_fixture::TearDown();
    }
};

TEST_F(MobileObjects, moves_across_the_world_edge_relink_and_call_back) {
    placed a(0x0fffff00, TILE, 0);
    mobobj_link(&a.inst);
    ASSERT_EQ(where(&a.inst), "63,1");
    calls.clear();
    struct step {
        int32_t x;
        const char* tile;
        std::vector<std::string> calls;
    };
    const step steps[] = {
        {0x0fffffff, "63,1", {}},
        {0x10000000, "", {"unlink 268435455"}},
        {-1, "", {}},
        {0x0ffffff0, "63,1", {"link 268435440"}},
        {0x0ffffff0 - TILE, "62,1", {"unlink 268435440", "link 264241136"}},
        {0x0ffffff0 - TILE + 5, "62,1", {}},
    };
    for (const step& s : steps) {
        calls.clear();
        mobobj_move_to(&a.inst, s.x, a.vp.y, 100);
        EXPECT_EQ(where(&a.inst), s.tile) << s.x;
        EXPECT_EQ(calls, s.calls) << s.x;
        EXPECT_EQ(a.vp.x, s.x);
        EXPECT_EQ(a.vp.z, 100);
    }
    // By an offset, wrapping past the low edge.
    calls.clear();
    mobobj_move_by(&a.inst, -(0x0ffffff0 - TILE + 5) - 1, 0, 0);
    EXPECT_EQ(where(&a.inst), "");
    EXPECT_EQ(a.vp.x, -1);
}

TEST_F(MobileObjects, a_position_set_in_place_is_refiled_where_it_now_is) {
    placed a(5 * TILE + 10, TILE, 0);
    struct step {
        int32_t x;
        const char* tile;
        std::vector<std::string> calls;
    };
    const step steps[] = {
        {5 * TILE + 500, "5,1", {}},
        {6 * TILE + 500, "6,1", {"unlink 25166324", "link 25166324"}},
        {0x10000000, "", {"unlink 268435456"}},
        {6 * TILE, "", {}},  // no longer linked: left alone
    };
    mobobj_link(&a.inst);
    for (const step& s : steps) {
        calls.clear();
        a.vp.x = s.x;
        mobobj_refile(&a.inst);
        EXPECT_EQ(where(&a.inst), s.tile) << s.x;
        EXPECT_EQ(calls, s.calls) << s.x;
    }
}

TEST_F(MobileObjects, unlinking_what_no_list_holds_does_nothing_and_no_head_is_left_dangling) {
    placed listed(5 * TILE, 5 * TILE, 0), stray(5 * TILE + 10, 5 * TILE, 0);
    mobobj_link(&listed.inst);
    calls.clear();
    mobobj_unlink(&stray.inst);
    stray.inst.flags = INST_HIDDEN;
    mobobj_unlink(&stray.inst);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(mobobj_tiles[5][5], &listed.inst);
    // Written past its tile behind the lists' back: it still leaves the list it is in.
    listed.vp.x = 9 * TILE;
    mobobj_unlink(&listed.inst);
    EXPECT_EQ(mobobj_tiles[5][5], nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"unlink " + std::to_string(9 * TILE)});
    // Linked again at its new place, once; a second link is a fault a debug build stops at.
    mobobj_link(&listed.inst);
    EXPECT_EQ(where(&listed.inst), "9,5");
#ifndef NDEBUG
    EXPECT_DEATH(mobobj_link(&listed.inst), "linked twice");
#endif
}

struct Search : MobileObjects {
    // Three in tile (10, 10), linked a, b, c (so listed c, b, a), one in (11, 10), one far.
    std::unique_ptr<placed> a, b, c, d, far;
    int32_t centre[3] = {10 * TILE + TILE / 2, 10 * TILE + TILE / 2, 0};
    void SetUp() override {
        MobileObjects::SetUp();
        a = std::make_unique<placed>(centre[0], centre[1], 0);
        b = std::make_unique<placed>(centre[0] + 100, centre[1], 0, 2);
        c = std::make_unique<placed>(centre[0] - 100, centre[1], 0);
        d = std::make_unique<placed>(11 * TILE + 10, centre[1], 0);
        far = std::make_unique<placed>(20 * TILE, 20 * TILE, 0);
        for (auto* p : {a.get(), b.get(), c.get(), d.get(), far.get()}) mobobj_link(&p->inst);
    }
    object_instance* next() { return mobobj_search(centre, TILE, 1); }
};

TEST_F(Search, visits_tiles_in_order_and_each_list_from_its_head) {
    EXPECT_EQ(mobobj_search(centre, TILE, 0), &c->inst);
    EXPECT_EQ(next(), &b->inst);
    EXPECT_EQ(next(), &a->inst);
    EXPECT_EQ(next(), &d->inst);
    EXPECT_EQ(next(), nullptr);
    EXPECT_FATAL(next(), "Attempted to continue completed search.");
}

TEST_F(Search, a_start_outside_the_world_keeps_the_search_under_way) {
    EXPECT_EQ(mobobj_search(centre, TILE, 0), &c->inst);
    int32_t outside[3] = {-1, centre[1], 0};
    EXPECT_EQ(mobobj_search(outside, TILE, 0), nullptr);
    EXPECT_EQ(next(), &b->inst);
}

TEST_F(Search, goes_on_past_what_the_caller_unlinked_or_freed) {
    EXPECT_EQ(mobobj_search(centre, TILE, 0), &c->inst);
    mobobj_unlink(&c->inst);
    c.reset();  // freed: the search must not read it again
    EXPECT_EQ(next(), &b->inst);
    // The instance it would look at next is unlinked and freed too.
    mobobj_unlink(&a->inst);
    a.reset();
    EXPECT_EQ(next(), &d->inst);
    EXPECT_EQ(next(), nullptr);
}

TEST_F(Search, radius_and_the_world_edge_bound_the_tiles) {
    // Near the edge with a radius that overflows 32 bits in (x + r): the range still starts at
    // tile 0, so tile (10, 10) comes first.
    int32_t edge[3] = {0x0fffff00, 0x0fffff00, 0};
    placed corner(0x0ffffff0, 0x0ffffff0, 0);
    mobobj_link(&corner.inst);
    EXPECT_EQ(mobobj_search(edge, 0x7fffff00, 0), &c->inst);
    // A radius of 0 finds nothing, even at the instance's own place.
    EXPECT_EQ(mobobj_search(centre, 0, 0), nullptr);
}

TEST_F(MobileObjects, point_and_segment_queries) {
    placed first(10 * TILE - 300, 10 * TILE + 1000, 0),
        second(10 * TILE + 300, 10 * TILE + 1000, 0), ghost(10 * TILE + 20, 10 * TILE + 1000, 0, 2),
        older(11 * TILE - 300, 10 * TILE, 0), newer(11 * TILE - 300, 10 * TILE + 2000, 0);
    for (placed* p : {&first, &second, &ghost, &older, &newer}) mobobj_link(&p->inst);
    struct segment {
        const char* name;
        int32_t a[3], b[3];
        const object_instance* exclude;
        const object_instance* want;
    };
    const segment cases[] = {
        // Equal distances in tiles 9 and 10: the lower tile x wins; the ghost is not collidable.
        {"tie across tiles",
         {10 * TILE - 2000, 10 * TILE + 1000, 0},
         {10 * TILE + 2000, 10 * TILE + 1000, 0},
         nullptr,
         &first.inst},
        {"excluded",
         {10 * TILE - 2000, 10 * TILE + 1000, 0},
         {10 * TILE + 2000, 10 * TILE + 1000, 0},
         &first.inst,
         &second.inst},
        // Only the tiles the ends span are looked at.
        {"one tile",
         {10 * TILE, 10 * TILE, 0},
         {10 * TILE, 10 * TILE + 4000, 0},
         nullptr,
         &second.inst},
        // Equal distances in one list: the one nearer its head (linked last) wins.
        {"tie in a list",
         {11 * TILE - 1300, 10 * TILE + 1000, 0},
         {11 * TILE + 700, 10 * TILE + 1000, 0},
         nullptr,
         &newer.inst},
        {"beyond an end",
         {10 * TILE, 10 * TILE + 2000, 0},
         {10 * TILE, 10 * TILE + 4000, 0},
         nullptr,
         nullptr},
        {"off the world", {-1, 10 * TILE, 0}, {10 * TILE, 10 * TILE, 0}, nullptr, nullptr},
    };
    for (const segment& s : cases)
        EXPECT_EQ(mobobj_segment_hit(s.a, s.b, s.exclude, nullptr), s.want) << s.name;
    // The point query looks only in the point's own tile.
    int32_t p[3] = {10 * TILE + 1, 10 * TILE + 1000, 0};
    EXPECT_EQ(mobobj_near_point(p, nullptr, nullptr), &second.inst);
    int32_t q[3] = {10 * TILE - 1, 10 * TILE + 1000, 0};
    EXPECT_EQ(mobobj_near_point(q, nullptr, nullptr), &first.inst);
    EXPECT_EQ(mobobj_near_point(q, &first.inst, nullptr), nullptr);
}

TEST_F(MobileObjects, box_tests_strict_and_inclusive) {
    placed box(TILE, TILE, 0, 3);
    const object_3d* def = objects3d_get(3);
    struct point_case {
        int32_t dx, dy, dz;
        bool strictly, inclusive;
    };
    const point_case cases[] = {
        {0, 0, 0, true, true},
        {def->max_x, 0, 0, false, true},
        {def->max_x + 1, 0, 0, false, false},
        {0, 0, def->min_z, false, true},
    };
    for (const point_case& c : cases) {
        int32_t pt[3] = {TILE + c.dx, TILE + c.dy, c.dz};
        EXPECT_EQ(object_point_in_bounds(&box.inst, pt) != nullptr, c.strictly)
            << c.dx << " " << c.dz;
        EXPECT_EQ(object_point_in_box(&box.inst, pt), c.inclusive ? 1 : 0) << c.dx << " " << c.dz;
    }
}

std::vector<std::pair<int32_t, const void*>> filed;
void record_entry(const display_entry* e) {
    filed.push_back({e->type, e->ref});
}

// The camera looks along +y from tile (10, 10); the instances stand ahead of it (one behind).
struct Collect : MobileObjects {
    static constexpr int32_t BASE = 10000 * 256, TOP = 12000 * 256;
    int32_t cx = 10 * TILE + TILE / 2, cy = 10 * TILE + 0x100000;
    placed low{cx, cy + 0x100000, 1000 * 256}, high{cx, cy + 0x100000, 15000 * 256},
        behind{cx, 10 * TILE + 0x10000, 1000 * 256};
    void SetUp() override {
        MobileObjects::SetUp();
        for (placed* p : {&low, &high, &behind}) mobobj_link(&p->inst);
        for (int t : {DISPLAY_MOBILE, DISPLAY_SHADOW}) objbuf_set_drawer(t, record_entry);
    }
    void TearDown() override {
        for (int t : {DISPLAY_MOBILE, DISPLAY_SHADOW}) objbuf_set_drawer(t, nullptr);
        view3d_set_params(view3d_default_params);
        MobileObjects::TearDown();
    }
    // What one tile's collection files, far to near.
    std::vector<std::pair<int32_t, const void*>> collect(int32_t camera_ft, int32_t flags,
                                                         int32_t layer) {
        view3d_params p = view3d_default_params;
        p.flags = flags;
        p.cloud_layer = layer;
        p.cloud_base = BASE;
        p.cloud_top = TOP;
        p.sun_pitch = -0x40000000;  // overhead: shadows straight down
        view3d_set_params(p);
        view3d.params.cloud_base = BASE;  // a layer of field 1 sets its own heights
        view3d.params.cloud_top = TOP;
        viewpoint cam = {cx, cy, camera_ft * 256, {}};
        matrix_identity(cam.m);
        view3d_set_camera(cam);
        objbuf_reset();
        viewgrid_tile.x = 10;
        viewgrid_tile.y = 10;
        mobobj_collect_tile();
        filed.clear();
        objbuf_draw();
        return filed;
    }
};

TEST_F(Collect, cloud_layer_and_depth_window_choose_the_instances) {
    const void *l = &low.inst, *h = &high.inst;
    using list = std::vector<std::pair<int32_t, const void*>>;
    struct collect_case {
        const char* name;
        int32_t camera_ft, flags, layer;
        list want;
    };
    const collect_case cases[] = {
        {"below, clouds shown", 500, VIEW_CLOUDS, 0, {{DISPLAY_MOBILE, l}}},
        {"below, clouds not shown", 500, 0, 0, {{DISPLAY_MOBILE, h}, {DISPLAY_MOBILE, l}}},
        {"inside, clouds shown", 11000, VIEW_CLOUDS, 0, {}},
        {"inside, layer 1", 11000, 0, 1, {}},
        {"inside, layer 2 not shown", 11000, 0, 2, {{DISPLAY_MOBILE, h}}},
        {"above, clouds shown", 13000, VIEW_CLOUDS, 0, {{DISPLAY_MOBILE, h}}},
        {"above, nothing shown", 13000, 0, 0, {{DISPLAY_MOBILE, l}, {DISPLAY_MOBILE, h}}},
    };
    for (const collect_case& c : cases) {
        list got = collect(c.camera_ft, c.flags, c.layer);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST_F(Collect, shadows_within_2048_ft_in_depth) {
    // Only the shadow casters: one 1000 ft ahead, one 4096 ft ahead, both 100 ft up.
    mobobj_reset();
    placed near_one(cx, cy + 0x40000, 100 * 256, 4), far_one(cx, cy + 0x100000, 100 * 256, 4);
    mobobj_link(&near_one.inst);
    mobobj_link(&far_one.inst);
    auto got = collect(500, VIEW_SHADOWS, 0);
    int shadows = 0, mobiles = 0;
    for (auto& [type, ref] : got) {
        shadows += type == DISPLAY_SHADOW;
        mobiles += type == DISPLAY_MOBILE;
        if (type == DISPLAY_SHADOW) {
            EXPECT_EQ(ref, &near_one.inst);
        }
    }
    EXPECT_EQ(mobiles, 2);
    EXPECT_EQ(shadows, 1);
    // No shadows without the switch.
    got = collect(500, 0, 0);
    EXPECT_EQ(got.size(), 2u);
}

}  // namespace

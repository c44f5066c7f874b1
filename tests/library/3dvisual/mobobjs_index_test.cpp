// The segment index must give the answer the walk of the tile lists gives: the same instance,
// ties resolved the same way, after moves, links and unlinks made while it is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "support/obj3d_fixture.h"

namespace {

constexpr int32_t TILE = 1 << 22;
constexpr int32_t CELL = 1 << 18;  // 1024 ft
constexpr int32_t EDGE = 0x0fffffff;
constexpr int32_t FT = 256;

// Radii: 1 a fighter, 2 a shell, 3 a ship larger than a cell, 4 exactly a cell; 5 is not
// collidable; 6 has no radius at all.
constexpr int32_t RADII[] = {0, 40 * FT, 1 * FT, 3000 * FT, CELL, 40 * FT, 0};

struct thing {
    viewpoint vp{};
    object_instance inst{};
};

// A small generator of its own, so the layouts are the same on every run.
struct lcg {
    uint32_t s;
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
};

struct SegmentIndex : obj3d_fixture {
    std::vector<std::unique_ptr<thing>> things;

    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        f.count = 7;
        for (int n = 1; n <= 6; n++) {
            obj3d::def d = facing_square();
            d.list.end();
            d.flags = n == 5 ? 0 : OBJ_COLLIDABLE;
            d.radius = RADII[n];
            f.defs.push_back({n, d});
        }
        ASSERT_EQ(install(f), "");
        mobobj_reset();
    }
    void TearDown() override {
        mobobj_reset();
        for (auto& t : things)
            if (t->inst.tile_slot) mobobj_unlink(&t->inst);
        obj3d_fixture::TearDown();
    }

    thing* add(int32_t x, int32_t y, int32_t z, int32_t object) {
        things.push_back(std::make_unique<thing>());
        thing* t = things.back().get();
        t->vp = {x, y, z, {}};
        matrix_identity(t->vp.m);
        t->inst.object = object;
        t->inst.vp = &t->vp;
        mobobj_link(&t->inst);
        return t;
    }

    // A coordinate near where the index could go wrong: a cell's border, a tile's border, the
    // world's two edges, or anywhere in the block of tiles 20 to 22.
    static int32_t spot(lcg& g) {
        int32_t near = g.below(3 * FT) - 3 * FT / 2;
        switch (g.below(5)) {
            case 0:
                return 20 * TILE + g.below(48) * CELL + near;
            case 1:
                return (20 + g.below(3)) * TILE + near;
            case 2:
                return std::max(0, near + 2 * FT);
            case 3:
                return std::min(EDGE, EDGE - 2 * FT + near);
            default:
                return 20 * TILE + g.below(3 * TILE);
        }
    }

    void scatter(lcg& g, int count) {
        for (int i = 0; i < count; i++) {
            int32_t x = spot(g), y = spot(g), z = g.below(4000 * FT);
            thing* t = add(x, y, z, 1 + g.below(6));
            // Twins at the same place tie on distance.
            if (g.below(8) == 0) add(x, y, z, t->inst.object);
            // A stray stands across a tile border from the list that holds it.
            if (g.below(16) == 0) {
                thing* stray = add(x, y, z, 1);
                stray->vp.x = x >= TILE ? x - TILE : x + TILE;
            }
        }
    }

    // Segments: a shell's step, a fast round's step across several cells, a long one across
    // tiles, one standing still, and ones from just off the world.
    struct segment {
        int32_t a[3], b[3];
        const object_instance* exclude;
    };
    segment make_segment(lcg& g) {
        segment s{};
        const thing* from = things[g.below(static_cast<int32_t>(things.size()))].get();
        int32_t reach[] = {30 * FT, 8 * CELL, 3 * TILE / 2, 0, 600 * FT};
        int32_t r = reach[g.below(5)];
        for (int i = 0; i < 3; i++) {
            int32_t jitter = g.below(200 * FT) - 100 * FT;
            s.a[i] = from->vp.x * (i == 0) + from->vp.y * (i == 1) + from->vp.z * (i == 2) + jitter;
            s.b[i] = s.a[i] + (r ? g.below(2 * r + 1) - r : 0);
        }
        if (g.below(20) == 0) s.a[0] = -1;
        s.exclude = g.below(3) == 0 ? &from->inst : nullptr;
        return s;
    }

    // Every segment's answer with the index against the walk of the lists.
    void expect_same_answers(lcg& g, int count, const char* stage) {
        for (int i = 0; i < count; i++) {
            segment s = make_segment(g);
            const object_instance* want = mobobj_segment_hit_lists(s.a, s.b, s.exclude, nullptr);
            const object_instance* got = mobobj_segment_hit(s.a, s.b, s.exclude, nullptr);
            if (got != want) {
                std::ostringstream o;
                o << stage << " segment " << i << " (" << s.a[0] << "," << s.a[1] << "," << s.a[2]
                  << ")-(" << s.b[0] << "," << s.b[1] << "," << s.b[2] << ")";
                ADD_FAILURE() << o.str();
                return;
            }
        }
    }
};

TEST_F(SegmentIndex, answers_as_the_walk_of_the_lists_over_generated_layouts) {
    for (uint32_t seed : {1u, 7u, 2024u, 99991u}) {
        SCOPED_TRACE(seed);
        mobobj_reset();
        for (auto& t : things)
            if (t->inst.tile_slot) mobobj_unlink(&t->inst);
        things.clear();
        lcg g{seed};
        scatter(g, 400);
        mobobj_index_begin();
        expect_same_answers(g, 3000, "fresh");
        EXPECT_TRUE(mobobj_index_consistent());
        // While it is on: moves within a cell, across cells and across tiles, new links at the
        // heads of their lists, unlinks.
        for (int i = 0; i < 300; i++) {
            thing* t = things[g.below(static_cast<int32_t>(things.size()))].get();
            int32_t step[] = {FT, CELL, TILE};
            int32_t s = step[g.below(3)];
            mobobj_move_by(&t->inst, g.below(2 * s) - s, g.below(2 * s) - s, g.below(20 * FT));
            if (i % 7 == 0) add(spot(g), spot(g), g.below(4000 * FT), 1 + g.below(6));
            if (i % 11 == 0) mobobj_unlink(&things[g.below(static_cast<int32_t>(things.size()))]->inst);
        }
        EXPECT_TRUE(mobobj_index_consistent());
        expect_same_answers(g, 3000, "after moves");
        // A changed object is told, and the rebuilt index follows it.
        for (int i = 0; i < 40; i++) things[g.below(static_cast<int32_t>(things.size()))]->inst.object = 3;
        mobobj_index_dirty();
        expect_same_answers(g, 2000, "after object changes");
        mobobj_index_end();
        expect_same_answers(g, 200, "off");
    }
}

TEST_F(SegmentIndex, is_kept_between_scopes_and_put_right_at_the_next_ones_first_test) {
    // Between scopes the index is kept up by link, unlink and move, while other code moves
    // instances and changes their objects directly; the next scope's answers must still be the
    // lists'. Instances that say they move only through the lists are checked only after
    // mobobj_index_dirty.
    for (uint32_t seed : {3u, 4242u}) {
        SCOPED_TRACE(seed);
        mobobj_reset();
        things.clear();
        lcg g{seed};
        scatter(g, 300);
        std::vector<thing*> listed;
        for (int i = 0; i < 100; i++) {
            things.push_back(std::make_unique<thing>());
            thing* t = things.back().get();
            t->vp = {spot(g), spot(g), g.below(4000 * FT), {}};
            t->inst.object = 1 + g.below(2);
            t->inst.vp = &t->vp;
            t->inst.flags = INST_MOVED_BY_LISTS;
            mobobj_link(&t->inst);
            listed.push_back(t);
        }
        auto any = [&] { return things[g.below(static_cast<int32_t>(things.size()))].get(); };
        mobobj_index_begin();
        expect_same_answers(g, 1000, "first scope");
        mobobj_index_end();
        // Off: direct moves within a cell, across cells and out of the tile (a stray), objects
        // changed without a word, links and unlinks, moves through the lists.
        for (int i = 0; i < 120; i++) {
            thing* t = any();
            if (t->inst.flags & INST_MOVED_BY_LISTS) continue;
            int32_t step[] = {FT, CELL, 2 * TILE};
            int32_t s = step[i % 3];
            t->vp.x = std::clamp(t->vp.x + g.below(2 * s) - s, 0, EDGE);
            t->vp.y = std::clamp(t->vp.y + g.below(2 * s) - s, 0, EDGE);
            if (i % 4 == 0) t->inst.object = 1 + g.below(6);
        }
        for (int i = 0; i < 60; i++) {
            if (i % 3 == 0) add(spot(g), spot(g), g.below(4000 * FT), 1 + g.below(6));
            if (i % 5 == 0) mobobj_unlink(&any()->inst);
            thing* t = any();
            mobobj_move_by(&t->inst, g.below(2 * CELL) - CELL, g.below(2 * CELL) - CELL, 0);
        }
        for (thing* t : listed) mobobj_move_by(&t->inst, g.below(4 * CELL) - 2 * CELL, 0, FT);
        mobobj_index_begin();
        expect_same_answers(g, 2000, "after changes between scopes");
        EXPECT_TRUE(mobobj_index_consistent());
        mobobj_index_end();
        // A listed instance's object changed is told, and the whole index is checked again.
        for (int i = 0; i < 30; i++) listed[g.below(100)]->inst.object = 3 + g.below(4);
        mobobj_index_dirty();
        mobobj_index_begin();
        expect_same_answers(g, 2000, "after listed objects changed");
        EXPECT_TRUE(mobobj_index_consistent());
        mobobj_index_end();
    }
}

TEST_F(SegmentIndex, built_at_set_up_it_follows_what_changes_before_the_first_scope) {
    // A flight's set-up builds the index; links, unlinks, moves through the lists and direct
    // changes come before the first step's scope, which must still answer as the lists.
    lcg g{515};
    scatter(g, 300);
    mobobj_index_prepare();
    auto any = [&] { return things[g.below(static_cast<int32_t>(things.size()))].get(); };
    for (int i = 0; i < 80; i++) {
        if (i % 3 == 0) add(spot(g), spot(g), g.below(4000 * FT), 1 + g.below(6));
        if (i % 5 == 0) mobobj_unlink(&any()->inst);
        mobobj_move_by(&any()->inst, g.below(2 * CELL) - CELL, g.below(2 * CELL) - CELL, FT);
        thing* t = any();
        t->vp.x = std::clamp(t->vp.x + g.below(2 * FT) - FT, 0, EDGE);
        if (i % 9 == 0) any()->inst.object = 1 + g.below(6);
    }
    mobobj_index_dirty();
    mobobj_index_begin();
    expect_same_answers(g, 2000, "first scope after set-up");
    EXPECT_TRUE(mobobj_index_consistent());
    mobobj_index_end();
}

TEST_F(SegmentIndex, ties_and_borders) {
    // Two twins in one list, two across the border of tiles 20 and 21, a ship whose radius
    // reaches across a cell into the segment, a shell just inside its radius at a cell border.
    thing* older = add(20 * TILE + 5 * CELL, 20 * TILE + 100, 1000, 1);
    thing* newer = add(20 * TILE + 5 * CELL, 20 * TILE + 100, 1000, 1);
    thing* west = add(21 * TILE - 1, 21 * TILE + 100, 1000, 1);
    thing* east = add(21 * TILE + 1, 21 * TILE + 100, 1000, 1);
    thing* ship = add(22 * TILE + 8 * CELL, 22 * TILE + 8 * CELL, 0, 3);
    thing* shell = add(23 * TILE + CELL, 23 * TILE + 4 * FT, 1000, 2);
    struct row {
        const char* name;
        int32_t a[3], b[3];
        const object_instance* want;  // null: one of the two, as the lists answer
    };
    const row rows[] = {
        {"twins: the one nearer the list's head",
         {20 * TILE + 5 * CELL - 50 * FT, 20 * TILE, 1000},
         {20 * TILE + 5 * CELL + 50 * FT, 20 * TILE, 1000},
         &newer->inst},
        {"either side of a tile border",
         {21 * TILE - 50 * FT, 21 * TILE, 1000},
         {21 * TILE + 50 * FT, 21 * TILE, 1000},
         nullptr},
        {"a large radius two cells away",
         {22 * TILE + 8 * CELL + 2500 * FT, 22 * TILE + 8 * CELL - 100 * FT, 0},
         {22 * TILE + 8 * CELL + 2500 * FT, 22 * TILE + 8 * CELL + 100 * FT, 0},
         &ship->inst},
        {"a fast round across cells",
         {23 * TILE + CELL - 6 * CELL, 23 * TILE + 4 * FT + 200, 1000},
         {23 * TILE + CELL + 6 * CELL, 23 * TILE + 4 * FT + 200, 1000},
         &shell->inst},
    };
    mobobj_index_begin();
    for (const row& r : rows) {
        const object_instance* lists = mobobj_segment_hit_lists(r.a, r.b, nullptr, nullptr);
        EXPECT_EQ(mobobj_segment_hit(r.a, r.b, nullptr, nullptr), lists) << r.name;
        if (r.want)
            EXPECT_EQ(lists, r.want) << r.name;
        else
            EXPECT_TRUE(lists == &west->inst || lists == &east->inst) << r.name;
    }
    // Relinked, the older twin goes to its list's head and now wins the tie.
    mobobj_unlink(&older->inst);
    mobobj_link(&older->inst);
    EXPECT_EQ(mobobj_segment_hit(rows[0].a, rows[0].b, nullptr, nullptr), &older->inst);
    // Moved across the border, the eastern one is now in the lower tile's list, at its head.
    mobobj_move_by(&east->inst, -2, 0, 0);
    EXPECT_EQ(mobobj_segment_hit(rows[1].a, rows[1].b, nullptr, nullptr),
              mobobj_segment_hit_lists(rows[1].a, rows[1].b, nullptr, nullptr));
    EXPECT_TRUE(mobobj_index_consistent());
    mobobj_index_end();
}

TEST_F(SegmentIndex, long_lines_of_sight_look_only_along_their_strip_and_answer_as_the_lists) {
    // Long segments in several directions (along an axis, diagonal, shallow, steep, nearly
    // vertical), most running 100 or 300 ft from a cell border, with fighters and shells set
    // about them: a foot or two either side of their radius, and at 1.04% and 1.08% of their
    // distance from the start, which the arc cosine table rounds onto the line (hits however far
    // out, so the strip must reach them across the border), and at 1.25% and 1.6%, which it does
    // not; before, at and past both ends. Others are scattered over the cells the boxes cover.
    struct line {
        int32_t a[3], dx, dy, dz;
    };
    const int32_t x0 = 20 * TILE + 3 * CELL + 77, y0 = 20 * TILE + 3 * CELL;
    const line lines[] = {
        {{x0, y0 + 100 * FT, 2000 * FT}, 20 * CELL, 0, 0},
        {{x0, y0 + 300 * FT, 2000 * FT}, 20 * CELL, 0, 0},
        {{x0 + 100 * FT, y0 + 19 * CELL, 2000 * FT}, 0, -19 * CELL, 500 * FT},
        {{x0, y0 + 100 * FT, 2000 * FT}, 15 * CELL, 15 * CELL, 0},
        {{x0, y0 + 100 * FT, 2000 * FT}, 22 * CELL, 3 * CELL + 5, -1000 * FT},
        {{x0 + 300 * FT, y0, 2000 * FT}, -2 * CELL, 18 * CELL, 3000 * FT},
        {{x0 + 9 * CELL, y0 + 9 * CELL, 100 * FT}, 3 * CELL / 2, -CELL, 9000 * FT},
        {{x0, y0 + TILE - 4 * CELL, 2000 * FT}, 11 * CELL, 9 * CELL, 0},
        // Along the world's south and west edges, and down into its corner.
        {{x0, 100 * FT, 2000 * FT}, 20 * CELL, 0, 0},
        {{50 * FT, y0 + 18 * CELL, 2000 * FT}, 3 * CELL, -18 * CELL, 0},
        {{6 * CELL + 5, 5 * CELL, 2000 * FT}, -6 * CELL, -5 * CELL + 300 * FT, -500 * FT},
    };
    // Nothing larger than a fighter, so the strip is as narrow as it gets.
    lcg g{31337};
    const int small[] = {1, 2, 5, 6};
    for (int i = 0; i < 600; i++)
        add(20 * TILE + g.below(40 * CELL), 20 * TILE + g.below(40 * CELL), g.below(4000 * FT),
            small[g.below(4)]);
    mobobj_index_begin();
    // Each placed on its own among the scattered ones, so that no tie hides a miss.
    int hits = 0;
    auto expect_same = [&](const line& l, const char* what) {
        int32_t b[3] = {l.a[0] + l.dx, l.a[1] + l.dy, l.a[2] + l.dz};
        for (int way = 0; way < 2; way++) {
            const int32_t* from = way ? b : l.a;
            const int32_t* to = way ? l.a : b;
            const object_instance* lists = mobobj_segment_hit_lists(from, to, nullptr, nullptr);
            EXPECT_EQ(mobobj_segment_hit(from, to, nullptr, nullptr), lists)
                << what << ": line from " << from[0] << "," << from[1] << "," << from[2]
                << " to " << to[0] << "," << to[1] << "," << to[2];
            hits += lists != nullptr;
        }
    };
    for (const line& l : lines) {
        expect_same(l, "scattered only");
        double len = std::sqrt(double(l.dx) * l.dx + double(l.dy) * l.dy + double(l.dz) * l.dz);
        double u[3] = {l.dx / len, l.dy / len, l.dz / len};
        // Across the line, flat where it can be.
        double p[3] = {-u[1], u[0], 0};
        double pn = std::sqrt(p[0] * p[0] + p[1] * p[1]);
        if (pn < 1e-6) p[0] = 1, p[1] = 0, pn = 1;
        for (double& v : p) v /= pn;
        for (double t : {-0.002, 0.0, 0.01, 0.5, 0.6, 0.8, 0.95, 1.0, 1.0005})
            for (int object : {1, 2})
                for (double over : {-2.0, -1.0, 1.0, 2.0, 0.0104, 0.0108, 0.0125, 0.016})
                    for (double side : {1.0, -1.0}) {
                        double r = RADII[object];
                        double w = std::abs(t) * len;
                        double off = over < 0.5 && over > 0 ? over * w : r + over * FT;
                        int32_t at[3];
                        for (int i = 0; i < 3; i++)
                            at[i] = static_cast<int32_t>(std::lround(l.a[i] + u[i] * t * len +
                                                                     side * off * p[i]));
                        thing* placed = add(at[0], at[1], at[2], object);
                        expect_same(l, "placed");
                        mobobj_unlink(&placed->inst);
                    }
    }
    EXPECT_GT(hits, 500);
    mobobj_index_end();
}

TEST_F(SegmentIndex, a_short_step_meets_what_stands_within_reach_across_a_border) {
    // Fighters only, so the tests' reach is a fighter's radius and most steps' boxes, widened by
    // it, lie in one cell. A step close to a border must still look across it for a fighter
    // within its radius, but never into a tile its own box does not cover.
    const int32_t xb = 20 * TILE + 5 * CELL, yb = 20 * TILE + 7 * CELL, z = 1000 * FT;
    const int32_t mid = 20 * TILE + 2 * CELL + CELL / 2;
    struct row {
        const char* name;
        int32_t a[3], b[3];
        int32_t fighter[3];
        bool hit;
    };
    const row rows[] = {
        {"20 ft west of a cell border, the fighter 10 ft east of it",
         {xb - 20 * FT, mid, z}, {xb - 20 * FT, mid + 30 * FT, z},
         {xb + 10 * FT, mid + 15 * FT, z}, true},
        {"20 ft south of a cell border, the fighter 10 ft north of it",
         {mid, yb - 20 * FT, z}, {mid + 30 * FT, yb - 20 * FT, z},
         {mid + 15 * FT, yb + 10 * FT, z}, true},
        {"inside one cell, the fighter beside it",
         {xb + 300 * FT, mid, z}, {xb + 300 * FT, mid + 30 * FT, z},
         {xb + 320 * FT, mid + 15 * FT, z}, true},
        {"widened to the cell's last unit, the fighter beyond the border",
         {xb - 1 - 40 * FT, mid, z}, {xb - 1 - 40 * FT, mid + 30 * FT, z},
         {xb + 5 * FT, mid + 15 * FT, z}, false},
        {"a tile border: its own box covers only the west tile",
         {21 * TILE - 20 * FT, mid, z}, {21 * TILE - 20 * FT, mid + 30 * FT, z},
         {21 * TILE + 10 * FT, mid + 15 * FT, z}, false},
        {"at the world's west edge",
         {20 * FT, mid, z}, {20 * FT, mid + 30 * FT, z}, {5 * FT, mid + 15 * FT, z}, true},
    };
    lcg g{77};
    for (int i = 0; i < 200; i++)
        add(20 * TILE + g.below(40 * CELL), 20 * TILE + g.below(40 * CELL), g.below(4000 * FT), 1);
    mobobj_index_begin();
    for (const row& r : rows) {
        thing* f = add(r.fighter[0], r.fighter[1], r.fighter[2], 1);
        const object_instance* lists = mobobj_segment_hit_lists(r.a, r.b, nullptr, nullptr);
        EXPECT_EQ(lists, r.hit ? &f->inst : nullptr) << r.name;
        EXPECT_EQ(mobobj_segment_hit(r.a, r.b, nullptr, nullptr), lists) << r.name;
        mobobj_unlink(&f->inst);
    }
    mobobj_index_end();
}

TEST_F(SegmentIndex, a_short_step_is_answered_as_the_lists_answer_it) {
    // Rounds' steps whose boxes, widened by a fighter's radius, lie in one cell or cover two,
    // and 2 x 2 cells at a corner; what stands near them is placed (and moved) for each row.
    // A fighter 64 cells east shares the step's bucket but not its cell. Fighters, shells and
    // what cannot be hit only, so the reach is a fighter's radius; the always list holds a ship
    // larger than a cell and a stray standing outside the tile whose list holds it.
    const int32_t xb = 20 * TILE + 5 * CELL, yb = 20 * TILE + 7 * CELL, z = 1000 * FT;
    const int32_t mx = 20 * TILE + 2 * CELL + CELL / 2, my = 20 * TILE + 9 * CELL + CELL / 2;
    constexpr int FIGHTER = 1, SHELL = 2, SHIP = 3, GHOST = 5;
    constexpr int32_t NO = -1;  // not moved
    struct placed {
        int object;
        int32_t at[3];
        int32_t moved_to[3] = {NO, NO, NO};
        bool excluded = false;
        bool stray = false;  // set to moved_to directly, outside the tile whose list holds it
    };
    struct row {
        const char* name;
        int32_t a[3], b[3];
        std::vector<placed> near;
        int want;  // the placed one the step meets, or -1
    };
    const std::vector<row> rows = {
        {"one cell holding the round alone", {mx, my, z}, {mx + 30 * FT, my, z},
         {{SHELL, {mx, my, z}, {}, true}}, -1},
        {"one cell, empty", {mx, my, z}, {mx + 30 * FT, my, z}, {}, -1},
        {"one cell, a fighter on the step behind the round in the chain",
         {mx, my, z}, {mx + 30 * FT, my, z},
         {{FIGHTER, {mx + 15 * FT, my + 10 * FT, z}}, {SHELL, {mx, my, z}, {}, true}}, 0},
        {"one cell, a fighter across it and one 64 cells east in the same bucket",
         {mx, my, z}, {mx + 30 * FT, my, z},
         {{FIGHTER, {mx + 64 * CELL + 15 * FT, my, z}}, {FIGHTER, {mx + 300 * FT, my, z}}}, -1},
        {"the same bucket's other cell first, then a fighter on the step",
         {mx, my, z}, {mx + 30 * FT, my, z},
         {{FIGHTER, {mx + 15 * FT, my - 20 * FT, z}}, {FIGHTER, {mx + 64 * CELL, my, z}}}, 0},
        {"one cell, the fighter above the step beyond its radius",
         {mx, my, z}, {mx + 30 * FT, my, z}, {{FIGHTER, {mx + 15 * FT, my, z + 45 * FT}}}, -1},
        {"one cell, the fighter above the step within its radius",
         {mx, my, z}, {mx + 30 * FT, my, z}, {{FIGHTER, {mx + 15 * FT, my, z + 35 * FT}}}, 0},
        {"one cell, something that cannot be hit on the step",
         {mx, my, z}, {mx + 30 * FT, my, z}, {{GHOST, {mx + 15 * FT, my, z}}}, -1},
        {"two cells across an x border, the fighter east of it",
         {xb - 20 * FT, my, z}, {xb - 20 * FT, my + 30 * FT, z},
         {{SHELL, {xb - 20 * FT, my, z}, {}, true}, {FIGHTER, {xb + 10 * FT, my + 15 * FT, z}}}, 1},
        {"two cells across a y border, the fighter south of it",
         {mx, yb + 20 * FT, z}, {mx + 30 * FT, yb + 20 * FT, z},
         {{FIGHTER, {mx + 15 * FT, yb - 10 * FT, z}}}, 0},
        {"a step along a border, the fighter west of it",
         {xb, my, z}, {xb, my + 30 * FT, z}, {{FIGHTER, {xb - 30 * FT, my + 15 * FT, z}}}, 0},
        {"a step ending on a border, the fighter beside it beyond the border",
         {xb - 10 * FT, my, z}, {xb, my + 60 * FT, z}, {{FIGHTER, {xb + 20 * FT, my + 30 * FT, z}}},
         0},
        {"two cells, the second in a tile the step's box does not cover",
         {21 * TILE - 20 * FT, my, z}, {21 * TILE - 20 * FT, my + 30 * FT, z},
         {{FIGHTER, {21 * TILE + 10 * FT, my + 15 * FT, z}}}, -1},
        {"2 x 2 cells at a corner, the fighter in the diagonal one",
         {xb - 10 * FT, yb - 30 * FT, z}, {xb - 30 * FT, yb - 10 * FT, z},
         {{FIGHTER, {xb + 2 * FT, yb + 2 * FT, z}}}, 0},
        {"2 x 2 cells at a corner, the fighter in one off the diagonal",
         {xb - 20 * FT, yb - 30 * FT, z}, {xb - 20 * FT, yb - 5 * FT, z},
         {{FIGHTER, {xb + 10 * FT, yb - 15 * FT, z}}}, 0},
        {"at the world's west edge", {5 * FT, my, z}, {5 * FT, my + 30 * FT, z},
         {{FIGHTER, {1 * FT, my + 15 * FT, z}}}, 0},
        {"in the world's south-west corner", {5 * FT, 5 * FT, z}, {20 * FT, 5 * FT, z},
         {{FIGHTER, {10 * FT, 1 * FT, z}}}, 0},
        {"at the world's north-east corner", {EDGE - 5 * FT, EDGE, z}, {EDGE, EDGE - 5 * FT, z},
         {{FIGHTER, {EDGE, EDGE, z}}}, 0},
        {"the cells empty, a ship larger than a cell reaching the step",
         {mx, my, z}, {mx, my + 30 * FT, z}, {{SHIP, {mx + 2 * CELL, my + 15 * FT, z}}}, 0},
        {"the cell empty, a stray filed in the step's tile standing across its border",
         {21 * TILE - 20 * FT, my, z}, {21 * TILE - 20 * FT, my + 30 * FT, z},
         {{FIGHTER, {21 * TILE - 300 * FT, my, z}, {21 * TILE + 10 * FT, my + 15 * FT, z}, false,
           true}},
         0},
        {"moved onto the step within its cell after it was linked",
         {mx, my, z}, {mx + 30 * FT, my, z},
         {{FIGHTER, {mx + 200 * FT, my, z}, {mx + 15 * FT, my, z}}}, 0},
        {"moved onto the step from another cell", {mx, my, z}, {mx + 30 * FT, my, z},
         {{FIGHTER, {mx + 3 * CELL, my - CELL, z}, {mx + 15 * FT, my, z}}}, 0},
        {"moved onto the step from another tile", {mx, my, z}, {mx + 30 * FT, my, z},
         {{FIGHTER, {mx + 2 * TILE, my, z}, {mx + 15 * FT, my, z}}}, 0},
        {"moved off the step into the next cell", {xb - 40 * FT, my, z}, {xb - 60 * FT, my, z},
         {{FIGHTER, {xb - 50 * FT, my, z}, {xb + 41 * FT, my, z}}}, -1},
        {"moved off the step across a tile border", {mx, my, z}, {mx + 30 * FT, my, z},
         {{FIGHTER, {mx + 15 * FT, my, z}, {mx - TILE, my, z}}}, -1},
    };
    lcg g{4096};
    for (int i = 0; i < 200; i++)
        add(20 * TILE + g.below(40 * CELL), 20 * TILE + 20 * CELL + g.below(20 * CELL),
            g.below(4000 * FT), FIGHTER);
    mobobj_index_begin();
    for (const row& r : rows) {
        std::vector<thing*> made;
        const object_instance *ex_a = nullptr, *ex_b = nullptr;
        for (const placed& p : r.near) {
            thing* t = add(p.at[0], p.at[1], p.at[2], p.object);
            if (p.stray) {
                t->vp.x = p.moved_to[0], t->vp.y = p.moved_to[1], t->vp.z = p.moved_to[2];
                mobobj_index_dirty();
            } else if (p.moved_to[0] != NO) {
                mobobj_move_to(&t->inst, p.moved_to[0], p.moved_to[1], p.moved_to[2]);
            }
            if (p.excluded) (ex_a ? ex_b : ex_a) = &t->inst;
            made.push_back(t);
        }
        const object_instance* want = r.want >= 0 ? &made[r.want]->inst : nullptr;
        for (int way = 0; way < 2; way++) {
            const int32_t* from = way ? r.b : r.a;
            const int32_t* to = way ? r.a : r.b;
            const object_instance* lists = mobobj_segment_hit_lists(from, to, ex_a, ex_b);
            EXPECT_EQ(lists, want) << r.name;
            EXPECT_EQ(mobobj_segment_hit(from, to, ex_a, ex_b), lists) << r.name;
            EXPECT_EQ(mobobj_segment_hit(from, to, ex_b, ex_a), lists) << r.name;
        }
        for (thing* t : made) mobobj_unlink(&t->inst);
    }
    EXPECT_TRUE(mobobj_index_consistent());
    mobobj_index_end();
}

TEST_F(SegmentIndex, a_move_behind_its_back_shows_as_inconsistent) {
    thing* t = add(20 * TILE, 20 * TILE, 0, 1);
    add(20 * TILE + CELL * 3, 20 * TILE, 0, 1);
    mobobj_index_begin();
    int32_t a[3] = {20 * TILE, 20 * TILE, 0}, b[3] = {20 * TILE + 10, 20 * TILE, 0};
    EXPECT_EQ(mobobj_segment_hit(a, b, nullptr, nullptr), &t->inst);
    EXPECT_TRUE(mobobj_index_consistent());
    t->vp.x += 2 * CELL;  // not through mobobj_move_to
    EXPECT_FALSE(mobobj_index_consistent());
    mobobj_index_dirty();
    EXPECT_EQ(mobobj_segment_hit(a, b, nullptr, nullptr), nullptr);
    EXPECT_TRUE(mobobj_index_consistent());
    mobobj_index_end();
}

}  // namespace

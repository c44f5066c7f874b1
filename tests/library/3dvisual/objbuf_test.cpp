/*
 * Tests the display list that puts a frame's entries in drawing order. An entry is taken from a
 * fixed pool, filled in, inserted, and later passed to the drawer set for its type. The fixture
 * sets record() as the drawer for the types below DISPLAY_TYPES, so a draw leaves the entry
 * pointers in drawn, in the order they came out. Tests then compare those pointers with the order
 * expected from depth, type and tie key. A test that draws more than once must reset the list and
 * clear drawn between rounds.
 */
#include "library/3dvisual/objbuf.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "library/3dvisual/objects3d.h"
#include "support/expect_fatal.h"
#include "tools/mkdata/obj3d_build.h"

namespace {

// Holds pointers to pool entries, not copies, so tests compare which entry was drawn and not what
// it contained.
std::vector<const display_entry*> drawn;
void record(const display_entry* e) {
    drawn.push_back(e);
}

struct DisplayList : ::testing::Test {
    // Kept as members so that the installed bytes outlive SetUp; TearDown unloads the objects
    // before these vectors are destroyed.
    std::vector<uint8_t> objects, textures;
    void SetUp() override {
        // Object 1 stands up, object 2 lies flat on the ground.
        obj3d::object_file f;
        // Slots 0 to 2, with slot 0 left empty.
        f.count = 3;
        obj3d::def up, flat;
        // The z extent separates the two: 0 to 10 here, but 0 at both points of the other. The
        // draw order test relies on this to send only object 2 to the list that is drawn first.
        obj3d::set_points(up, {{0, 0, 0}, {10, 0, 10}});
        obj3d::set_points(flat, {{0, 0, 0}, {10, 10, 0}});
        up.list.end();
        flat.list.end();
        f.defs = {{1, up}, {2, flat}};
        objects = f.bytes();
        textures = obj3d::texture_file(207, {});
        ASSERT_TRUE(objects3d_install(objects.data(), static_cast<int32_t>(objects.size()),
                                      textures.data(), static_cast<int32_t>(textures.size())));
        for (int t = 0; t < DISPLAY_TYPES; t++) objbuf_set_drawer(t, record);
        objbuf_reset();
        drawn.clear();
    }
    void TearDown() override {
        for (int t = 0; t < DISPLAY_TYPES; t++) objbuf_set_drawer(t, nullptr);
        objects3d_unload();
    }
    // Fills in the entry before inserting it, because the insert files it by type, depth, object
    // number and tie key. The object number goes in data[0] and the terrain tie key in data[4].
    // The pool must have an entry left, since objbuf_alloc returns null once it is used up.
    display_entry* file(int32_t type, int32_t depth, int32_t word0 = 0, int32_t tie = 0) {
        display_entry* e = objbuf_alloc();
        e->type = type;
        e->depth = depth;
        e->data[0] = word0;
        e->data[4] = tie;
        objbuf_insert(e);
        return e;
    }
};

// The expected values fit three step sizes. Below 0x100000 a bucket spans 0x1000, so 0xfffff gives
// 255. From there to 0xffffff it spans 0x10000 on a base of 256, so 0x100000 gives 256 + 16 = 272.
// Up to 0x3ffffff it spans 0x40000 on a base of 512, so 0x1000000 gives 512 + 64 = 576. Deeper
// values share the last bucket, 767.
TEST_F(DisplayList, BucketsFollowTheLogarithmicSteps) {
    const struct {
        int32_t depth;
        int bucket;
    } cases[] = {{0, 0},           {0xfff, 0},       {0x1000, 1},      {0xfffff, 255},
                 {0x100000, 272},  {0xffffff, 511},  {0x1000000, 576}, {0x3ffffff, 767},
                 {0x4000000, 767}, {0x7fffffff, 767}};
    for (auto& c : cases) EXPECT_EQ(objbuf_bucket(c.depth), c.bucket) << std::hex << c.depth;
}

TEST_F(DisplayList, DrawsFarToNearWithItsTieRules) {
    display_entry* near_mobile = file(DISPLAY_MOBILE, 0x2000);
    display_entry* far_terrain = file(DISPLAY_TERRAIN, 0x5000000);
    display_entry* farther = file(DISPLAY_SMOKE, 0x6000000);  // same bucket, deeper first
    display_entry* tie5 = file(DISPLAY_TERRAIN, 0x40000, 0, 5);
    display_entry* tie9 = file(DISPLAY_TERRAIN, 0x40000, 0, 9);
    display_entry* mob_a = file(DISPLAY_MOBILE, 0x30000);
    display_entry* mob_b = file(DISPLAY_MOBILE, 0x30000);
    display_entry* behind1 = file(DISPLAY_EXPLOSION, -10);
    display_entry* behind2 = file(DISPLAY_FIREBALL, -5);
    // Both entries name flat object 2, so they are drawn before everything else whatever their
    // depth, even the one behind the camera. The standing object 1 takes its place by depth
    // instead.
    display_entry* flat_far = file(DISPLAY_GROUND_OBJECT, 0x10000, 2);
    display_entry* flat_behind = file(DISPLAY_GROUND_OBJECT, -0x1000, 2);
    display_entry* standing = file(DISPLAY_GROUND_OBJECT, 0x1000, 1);
    ASSERT_TRUE(objbuf_draw());
    // Pre-list and near list in reverse filing order; equal-depth mobiles in filing order;
    // equal-depth terrain by descending tie key.
    std::vector<const display_entry*> expected = {flat_behind, flat_far, farther, far_terrain,
                                                  tie9,        tie5,     mob_a,   mob_b,
                                                  near_mobile, standing, behind2, behind1};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(objbuf_counts.used, 12);
    // Only the explosion and the fireball count as near; the flat object at -0x1000 went to the
    // pre-list.
    EXPECT_EQ(objbuf_counts.near_count, 2);
}

// Many entries, as terrain from the camera out to the draw limit and a ring of cloud cells file
// them: drawn deepest first, equal depths in filing order but terrain by descending tie key, as
// one sorted list has them. Depths cluster at the borders of the spans the lists hold.
TEST_F(DisplayList, ManyEntriesDrawInTheOrderOfOneSortedList) {
    // The random range ends at from + spread - 1: 0x3fc0000 + 0x7c040000 - 1 is 0x7fffffff, the
    // largest depth an int32_t can hold.
    const struct {
        const char* what;
        int32_t from;
        uint32_t spread;
        std::vector<int32_t> depths;  // every third entry takes one of these
    } cases[] = {
        {"deep", 0x3fc0000, 0x7c040000u,
         {0x3fc0000, 0x3ffffff, 0x4000000, 0x40fffff, 0x4100000, 0x4a00000, 0x4a00001, 0x7fffffff,
          0x7ff00000, 0x5000000}},
        {"terrain", 0, 0x1c00000u,
         {0, 0xfff, 0x1000, 0xfffff, 0x100000, 0x103fff, 0x104000, 0x13ffff, 0xffffff, 0x1000000,
          0x1003fff, 0x1004000, 0x1bfffff}},
        {"all", 0, 0x7fffffffu,
         {0, 0xfffff, 0x100000, 0x3ffffff, 0x4000000, 0x40fffff, 0x4100000, 0x7fffffff}},
    };
    for (const auto& c : cases) {
        objbuf_reset();
        drawn.clear();
        // The fixed seed makes a failing order repeatable.
        std::mt19937 rng(42);
        std::vector<display_entry*> sorted;
        for (int k = 0; k < 1200; k++) {
            int32_t depth = k % 3 ? static_cast<int32_t>(c.from + rng() % c.spread)
                                  : c.depths[rng() % c.depths.size()];
            int32_t type = rng() % 2 ? DISPLAY_TERRAIN : DISPLAY_CLOUD;
            display_entry* e = file(type, depth, 0, static_cast<int32_t>(rng() % 4));
            auto at = sorted.begin();
            // Builds the reference order by plain insertion. The new entry stops before the first
            // shallower one, or before terrain of equal depth with a smaller tie key if it is
            // terrain itself. Otherwise it passes its equals and so keeps filing order: terrain
            // keys 1, 3, 3 filed at one depth come out as 3, 3, 1, the two 3s as filed.
            for (; at != sorted.end(); ++at) {
                const display_entry* o = *at;
                if (o->depth < e->depth) break;
                if (o->depth == e->depth && e->type == DISPLAY_TERRAIN &&
                    o->type == DISPLAY_TERRAIN && e->data[4] > o->data[4])
                    break;
            }
            sorted.insert(at, e);
        }
        ASSERT_TRUE(objbuf_draw());
        EXPECT_EQ(drawn, std::vector<const display_entry*>(sorted.begin(), sorted.end())) << c.what;
        // Drawn again after a reset, nothing filed before it is left in any list.
        objbuf_reset();
        drawn.clear();
        display_entry* one = file(DISPLAY_CLOUD, c.depths[0]);
        ASSERT_TRUE(objbuf_draw());
        EXPECT_EQ(drawn, std::vector<const display_entry*>{one}) << c.what;
    }
}

TEST_F(DisplayList, PoolHoldsExactlyItsEntriesUntilReset) {
    // Nothing is inserted here: the pool is used up by allocation alone, and dropped counts the
    // calls that got null.
    for (int i = 0; i < OBJBUF_ENTRIES; i++) ASSERT_NE(objbuf_alloc(), nullptr) << i;
    EXPECT_EQ(objbuf_counts.dropped, 0);
    EXPECT_EQ(objbuf_alloc(), nullptr);
    EXPECT_EQ(objbuf_alloc(), nullptr);
    EXPECT_EQ(objbuf_counts.dropped, 2);
    objbuf_reset();
    EXPECT_EQ(objbuf_counts.dropped, 0);
    EXPECT_NE(objbuf_alloc(), nullptr);
}

TEST_F(DisplayList, UnknownTypeIsFatal) {
    display_entry* e = objbuf_alloc();
    e->type = 9;
    e->depth = 100;
    // The insert accepts the unknown type; it is the draw that stops on it.
    objbuf_insert(e);
    EXPECT_FATAL(objbuf_draw(), "Unknown object type. (\\library\\3dvisual\\3dobjbuf:");
}

TEST_F(DisplayList, GroundObjectWithABadNumberIsFiledByDepth) {
    // Object 99 is past the three slots, so it has no shape to be judged flat by. It must be drawn
    // after the deeper terrain; in the pre-list it would come first.
    display_entry* e = file(DISPLAY_GROUND_OBJECT, 0x1000, 99);
    display_entry* far = file(DISPLAY_TERRAIN, 0x100000);
    ASSERT_TRUE(objbuf_draw());
    EXPECT_EQ(drawn, (std::vector<const display_entry*>{far, e}));
}

}  // namespace

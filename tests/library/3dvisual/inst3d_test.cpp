/*
 * Checks how an object definition is turned into a tree of instances and how that tree is then
 * placed and scaled. Creating a tree fills fixed sub-object entries from the definition and
 * variable ones, numbered 0, from a list given by the caller. An update then works out each
 * child's viewpoint from its parent's, and a new scale affects positions at the next update. The
 * fixture defines five small objects that between them cover the variable, offset and turned
 * cases.
 */
#include "library/3dvisual/inst3d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/obj3d_fixture.h"

namespace {

using obj3d::def;

constexpr int32_t ONE = obj3d::ONE;

def plain() {
    def d = facing_square();
    d.list.end();
    return d;
}

// The matrix is the unit matrix, so a child made from this entry faces as its parent does. Object
// 0 makes the entry variable.
obj3d::sub_entry entry(int32_t object, int32_t x = 0, int32_t y = 0, int32_t z = 0) {
    return {object, x, y, z, {ONE, 0, 0, 0, ONE, 0, 0, 0, ONE}};
}

// 1 plain; 2 two variable entries; 3 one variable entry; 4 a fixed child at an offset; 5 a
// child on its parent's position, turned a quarter.
struct Instances : obj3d_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        // Leaves numbers 6 and 7 inside the table but undefined, so asking for 7 tests a missing
        // definition and not a number out of range.
        f.count = 8;
        def two = plain(), one = plain(), fixed = plain(), turned = plain();
        two.subs = {entry(0), entry(0)};
        one.subs = {entry(0)};
        fixed.subs = {entry(1, 1000, 2000, 3000)};
        turned.subs = {{1, 0, 0, 0, {0, -ONE, 0, ONE, 0, 0, 0, 0, ONE}}};
        f.defs = {{1, plain()}, {2, two}, {3, one}, {4, fixed}, {5, turned}};
        ASSERT_EQ(install(f), "");
    }
};

TEST_F(Instances, WithoutSubObjectsNothingIsAllocated) {
    viewpoint vp{};
    object_instance inst{};
    inst.state = 0x77;
    inst.flags = INST_ALT_MARKINGS | 2;
    // The caller's own instance is filled in and returned, and with no children there is no block
    // to allocate.
    ASSERT_EQ(inst3d_create(1, &inst, &vp, nullptr, 0), &inst);
    EXPECT_EQ(inst.block, nullptr);
    EXPECT_EQ(inst.subs, nullptr);
    EXPECT_EQ(inst.vp, &vp);
    EXPECT_EQ(inst.local, nullptr);
    EXPECT_EQ(inst.state, 0x77u);  // the owner's
    EXPECT_EQ(inst.flags, 2);      // alternate markings cleared, side kept
    inst3d_free(&inst);
    EXPECT_EQ(inst.block, nullptr);
}

TEST_F(Instances, VariableEntriesTakeTheListInTreeOrder) {
    // The first entry of object 2 takes 3, whose own entry takes 4 before the second entry of
    // object 2 gets 1. The fixed child of object 4 takes nothing from the list.
    const int32_t list[] = {3, 4, 1};
    // Without an instance from the caller the top level is allocated too, and a null viewpoint is
    // accepted.
    object_instance* p = inst3d_create(2, nullptr, nullptr, list, 3);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->block, nullptr);
    ASSERT_EQ(p->sub_count, 2);
    ASSERT_NE(p->subs[0], nullptr);
    EXPECT_EQ(p->subs[0]->object, 3);
    ASSERT_EQ(p->subs[0]->sub_count, 1);
    EXPECT_EQ(p->subs[0]->subs[0]->object, 4);  // the child's entry comes second
    EXPECT_EQ(p->subs[1]->object, 1);
    EXPECT_EQ(p->subs[0]->user_type, 0);
    EXPECT_EQ(p->subs[0]->subs[0]->subs[0]->object, 1);  // fixed entry of object 4
    inst3d_free(p);
}

TEST_F(Instances, ZeroInTheListLeavesANullSlot) {
    const int32_t list[] = {0, 1};
    object_instance* p = inst3d_create(2, nullptr, nullptr, list, 2);
    ASSERT_NE(p, nullptr);
    // The zero uses up a place in the list and keeps its slot, so the second child stays at index
    // 1.
    EXPECT_EQ(p->subs[0], nullptr);
    EXPECT_EQ(p->subs[1]->object, 1);
    inst3d_update_tree(p);  // skips the null slot
    inst3d_free(p);
}

TEST_F(Instances, BadVariableListsAreFatal) {
    EXPECT_FATAL(inst3d_create(2, nullptr, nullptr, nullptr, 0),
                 "Variable sub-object list is a NULL pointer. (\\library\\3dvisual\\3dbuild:");
    const int32_t short_list[] = {1};
    // Object 2 has two variable entries, so one number is not enough.
    EXPECT_FATAL(inst3d_create(2, nullptr, nullptr, short_list, 1), "too short");
    const int32_t unknown[] = {7, 1};
    EXPECT_FATAL(inst3d_create(2, nullptr, nullptr, unknown, 2), "Unknown 3D object 7");
    // A variable chain that nests deeper than five levels.
    const int32_t deep[] = {3, 3, 3, 3, 3, 3, 1};
    // Object 3 has one variable entry, so each 3 in the list hangs one level below the last, and
    // six of them go past the limit.
    EXPECT_FATAL(inst3d_create(3, nullptr, nullptr, deep, 7), "nest too deep");
}

TEST_F(Instances, UpdateTurnsOffsetsIntoTheParentFrame) {
    viewpoint vp = {0x100000, 0x200000, 0x3000, {}};
    // Heading a quarter turn: the object's forward axis is world +x.
    vp.m = {{0, -ONE, 0, ONE, 0, 0, 0, 0, ONE}};
    object_instance inst{};
    ASSERT_NE(inst3d_create(4, &inst, &vp, nullptr, 0), nullptr);
    // A copy taken before the update, to be compared byte for byte afterwards.
    viewpoint before = vp;
    inst3d_update_tree(&inst);
    // The reference stays valid through the later updates, which write to the same viewpoint.
    const viewpoint& s = *inst.subs[0]->vp;
    // right (1000) goes to world -y, forward (2000) to world +x.
    EXPECT_NEAR(s.x, 0x100000 + 2000, 1);
    EXPECT_NEAR(s.y, 0x200000 - 1000, 1);
    EXPECT_NEAR(s.z, 0x3000 + 3000, 1);
    EXPECT_EQ(memcmp(&before, &vp, sizeof vp), 0);  // the top level is not touched

    // The offset (1000, 2000, 3000) becomes (500, 1000, 6000). The children get the factors at
    // once, but their positions change only with the next update.
    inst3d_set_scale(&inst, 0.5, 0.5, 2.0);
    EXPECT_EQ(inst.subs[0]->scale_z, 0x2000000);
    EXPECT_EQ(inst.subs[0]->scaled, 1);
    inst3d_update_tree(&inst);
    EXPECT_NEAR(s.x, 0x100000 + 1000, 1);
    EXPECT_NEAR(s.z, 0x3000 + 6000, 1);
    inst3d_free(&inst);
}

TEST_F(Instances, ZeroOffsetSitsOnTheParentWithTheCombinedTurn) {
    viewpoint vp = {12345, 67890, 555, {}};
    matrix_from_angles(0x10000000, 0x08000000, 0, vp.m);
    object_instance inst{};
    ASSERT_NE(inst3d_create(5, &inst, &vp, nullptr, 0), nullptr);
    inst3d_update_tree(&inst);
    const viewpoint& s = *inst.subs[0]->vp;
    EXPECT_EQ(s.x, 12345);
    EXPECT_EQ(s.y, 67890);
    EXPECT_EQ(s.z, 555);
    matrix3 expected;
    // The order matters: the child's own turn first, then the parent's. The result must match
    // exactly, so the same multiplication is used here.
    matrix_multiply(inst.subs[0]->local->m, vp.m, expected);
    for (int k = 0; k < 9; k++) EXPECT_EQ(s.m.m[k], expected.m[k]) << k;
    // Guards against a child that merely copied its parent's matrix.
    EXPECT_NE(s.m.m[0], vp.m.m[0]);
    inst3d_free(&inst);
}

}  // namespace

namespace {

// Scale factors become 8.24 truncated toward zero; a factor beyond the 8.24 range keeps its
// sign at the largest value rather than wrapping.
TEST_F(Instances, ScaleFactorsAreTruncatedAndLimited) {
    // A third is 5592405.33 in 8.24 and loses its fraction on either side of zero, where rounding
    // down would give -0x555556. 128.0 would be 0x80000000, one more than a signed 32-bit value
    // can hold, so it becomes 0x7fffffff. A factor that is not a number gives 0.
    const struct {
        double factor;
        int32_t fixed;
    } cases[] = {
        {1.0, 0x1000000},      {-0.5, -0x800000},        {1.0 / 3, 0x555555},
        {-1.0 / 3, -0x555555}, {127.9, 0x7fe66666},      {128.0, 0x7fffffff},
        {1e12, 0x7fffffff},    {-1e12, -0x7fffffff - 1}, {std::nan(""), 0},
    };
    for (auto& c : cases) {
        object_instance inst{};
        viewpoint vp{};
        ASSERT_NE(inst3d_create(4, &inst, &vp, nullptr, 0), nullptr);
        // y stays at 1.0 while x and z take the tested factor, so a mix-up of the axes would show.
        // The child is checked as well, since it takes the same factors.
        inst3d_set_scale(&inst, c.factor, 1.0, c.factor);
        EXPECT_EQ(inst.scale_x, c.fixed) << c.factor;
        EXPECT_EQ(inst.scale_y, 0x1000000) << c.factor;
        EXPECT_EQ(inst.subs[0]->scale_z, c.fixed) << c.factor;
        inst3d_free(&inst);
    }
}

}  // namespace

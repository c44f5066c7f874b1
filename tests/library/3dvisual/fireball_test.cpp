/*
 * Checks the fireball pool from start to end of life: a moving start takes a parent and its
 * children, updates age them by the global tick count, and an ended parent turns into two
 * short-lived embers. Live records are reached through the linked list at fireball_used, which the
 * tests walk to count and inspect them. Stage, a function of age and generation, then picks the
 * pair of objects drawn. The random seed, ticks and object table are globals, so the fixture sets
 * them up before each test and clears the table afterwards.
 */
#include "library/3dvisual/fireball.h"

#include <gtest/gtest.h>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/world3d.h"
#include "support/obj3d_fixture.h"

namespace {

// Generation 0 is what a start creates and 1 is an ember left by a parent that has ended.
int generation_count(int generation) {
    int n = 0;
    for (fireball* f = fireball_used; f; f = f->next) n += f->generation == generation;
    return n;
}

struct Fireballs : obj3d_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        fireballs_reset();
        // A fixed seed makes the random sizes, offsets and lifetimes repeat from run to run.
        lib_random_seed = 11;
        // The delta is a twentieth of FIX_ONE, while ageing goes by the ticks, ten for each
        // update.
        world3d_effect_delta = FIX_ONE / 20;
        world3d_effect_ticks = 10;
    }
    void TearDown() override {
        // The table outlives a test, so object numbers left in it would name definitions that the
        // next test has not installed.
        for (auto& pair : fireball_objects) pair[0] = pair[1] = 0;
        obj3d_fixture::TearDown();
    }
};

TEST_F(Fireballs, a_moving_fireball_spawns_twenty_children_and_two_embers_at_its_end) {
    const int32_t at[3] = {0x400000, 0x400000, 0x80000}, v[3] = {0x1000, 0, 0};
    fireball* parent = fireball_start_moving(at, 0x4000, v);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(fireball_count, 1 + FIREBALL_CHILDREN);
    EXPECT_GE(parent->lifetime, 800);
    EXPECT_LE(parent->lifetime, 1000);
    int children = 0;
    for (fireball* f = fireball_used; f; f = f->next) {
        EXPECT_EQ(f->type, FIREBALL_MOVING);
        EXPECT_EQ(f->generation, 0);
        if (f == parent) continue;
        children++;
        EXPECT_GE(f->size, 0x2000);
        EXPECT_LE(f->size, 0x4000);
        EXPECT_LE(std::abs(f->x - at[0]), 0x4000 / 8);
        // The spread is a quarter of the child's own size, not the parent's, with one unit allowed
        // for rounding.
        EXPECT_LE(std::abs(f->vx - v[0]), f->size / 4 + 1);
    }
    EXPECT_EQ(children, FIREBALL_CHILDREN);
    // The parent ends first: it leaves two of generation 1 where it was, and is freed.
    for (fireball* f = fireball_used; f; f = f->next)
        if (f != parent) f->lifetime = 100000;
    // Copied now because the parent's record is freed, and may be reused, before the value is
    // needed.
    int32_t life = parent->lifetime;
    int steps = 0;
    // The generation is tested as well as the type because an ember may take over the freed
    // record, which would then be moving again but of generation 1. The cap of 200 stops a parent
    // that never ends.
    while (parent->type == FIREBALL_MOVING && parent->generation == 0 && steps < 200) {
        fireballs_update();
        steps++;
    }
    // Rounded up: a life of 805 ticks needs (805 + 9) / 10 = 81 updates, and one of 800 needs 80.
    EXPECT_EQ(steps, (life + 9) / 10) << "ten ticks a step";
    EXPECT_EQ(fireball_count, 2 + FIREBALL_CHILDREN);
    EXPECT_EQ(generation_count(1), 2);
    for (fireball* f = fireball_used; f; f = f->next) {
        EXPECT_GE(f->z, f->size) << "held above the ground";
        if (f->generation != 1) continue;
        EXPECT_GE(f->lifetime, 400);
        EXPECT_LE(f->lifetime, 600);
        EXPECT_EQ(f->age, 0);
    }
    // Embers leave nothing behind.
    for (int step = 0; step < 100; step++) fireballs_update();
    // Embers live 600 ticks at most, or 60 updates, so 100 are plenty, while the children's 100000
    // ticks keep them all in the list.
    EXPECT_EQ(generation_count(1), 0);
    EXPECT_EQ(fireball_count, FIREBALL_CHILDREN);
}

TEST_F(Fireballs, the_pool_refuses_when_used_up) {
    const int32_t at[3] = {0x400000, 0x400000, 0x80000};
    // A static fireball takes a single record, so this loop empties the pool exactly.
    for (int i = 0; i < FIREBALL_COUNT; i++) ASSERT_NE(fireball_start_static(at, 0x1000), nullptr);
    EXPECT_EQ(fireball_start_static(at, 0x1000), nullptr);
    EXPECT_EQ(fireball_start_moving(at, 0x1000, nullptr), nullptr);
    fireballs_update();
    EXPECT_EQ(fireball_count, FIREBALL_COUNT) << "static fireballs stay";
}

TEST_F(Fireballs, the_stage_follows_the_age) {
    const struct {
        // The stage changes at 20, 50, 65 and 80 percent of the lifetime, each limit belonging to
        // the later stage: age 199 of 1000 is stage 0 and 200 is stage 1. Generation 1 has stage 5
        // from beginning to end.
        int32_t age, lifetime, generation;
        int stage;
    } cases[] = {{0, 1000, 0, 0},   {199, 1000, 0, 0}, {200, 1000, 0, 1}, {499, 1000, 0, 1},
                 {500, 1000, 0, 2}, {649, 1000, 0, 2}, {650, 1000, 0, 3}, {799, 1000, 0, 3},
                 {800, 1000, 0, 4}, {999, 1000, 0, 4}, {0, 400, 1, 5},    {399, 400, 1, 5}};
    for (const auto& c : cases) {
        fireball f = {};
        f.age = c.age;
        f.lifetime = c.lifetime;
        f.generation = c.generation;
        EXPECT_EQ(fireball_stage(f), c.stage) << c.age << " of " << c.lifetime;
    }
}

TEST_F(Fireballs, drawn_by_stage_with_its_two_objects_and_filed_as_type_seven) {
    obj3d::object_file file;
    file.count = 20;
    // Each object is one square coloured with its own number, so the low byte of a drawn pattern
    // tells which object it came from.
    for (int n = 10; n < 16; n++) {
        obj3d::def d = facing_square(64);
        d.list.poly({2, 4, n, 0, 1, 2, 3}).end();
        file.defs.push_back({n, d});
    }
    ASSERT_EQ(install(file), "");
    // Only stage 2 gets objects, so a wrong stage would draw nothing.
    for (int s = 0; s < FIREBALL_STAGES; s++) fireball_objects[s][0] = fireball_objects[s][1] = 0;
    fireball_objects[2][0] = 10;
    fireball_objects[2][1] = 11;
    const int32_t at[3] = {0x8000000, 0x8004000, 0x100000};
    scene.camera_at(0x8000000, 0x8000000, 0x100000);
    fireball* f = fireball_start_moving(at, 0x4000, nullptr);
    ASSERT_NE(f, nullptr);
    objbuf_reset();
    fireballs_collect();
    EXPECT_EQ(objbuf_counts.used, 1 + FIREBALL_CHILDREN);
    // 55 percent falls between the limits of stage 2, 50 and 65: a life of 800 gives age 440.
    f->age = f->lifetime * 55 / 100;
    display_entry e = {};
    e.type = DISPLAY_FIREBALL;
    e.depth = 0x4000;
    e.ref = f;
    drawn_calls().clear();
    fireball_draw(&e);
    ASSERT_EQ(drawn_calls().size(), 2u);
    EXPECT_EQ(drawn_calls()[0].pattern & 0xff, 10u);
    EXPECT_EQ(drawn_calls()[1].pattern & 0xff, 11u);
    // A stage without objects draws nothing.
    f->age = 0;
    drawn_calls().clear();
    fireball_draw(&e);
    EXPECT_TRUE(drawn_calls().empty());
}

TEST_F(Fireballs, a_corrupted_type_is_fatal) {
    const int32_t at[3] = {0x400000, 0x400000, 0x80000};
    const struct {
        int32_t type;
        const char* text;
    } cases[] = {{0, "Unknown fireball type."}, {7, "Invalid fireball type."}};
    for (const auto& c : cases) {
        // Also drops the record corrupted by the previous case, which the update would otherwise
        // meet again.
        fireballs_reset();
        fireball* f = fireball_start_static(at, 0x1000);
        f->type = c.type;
        EXPECT_FATAL(fireballs_update(), c.text);
    }
}

}  // namespace

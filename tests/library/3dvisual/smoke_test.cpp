/*
 * Checks the smoke puffs from laying to drawing. Puffs go into a global ring, either singly or as
 * a trail between two points, and then age by a global tick count, are filed for display by depth
 * and cloud band, and are drawn as one of eight sprites chosen by age. The tests read the ring by
 * slot number, so each relies on filling starting at slot 0. The fixture writes its own sprite
 * files before loading them and resets the shared state afterwards.
 */
#include "library/3dvisual/smoke.h"

#include <gtest/gtest.h>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/world3d.h"
#include "support/effect_files.h"
#include "support/expect_fatal.h"

namespace {

// Heights are held in 1/256 ft, so 25000 * FT is 25000 ft.
constexpr int32_t FT = 256;

// Frame k is colour 10 + k with a transparent border of four texels.
std::vector<uint8_t> frame_texels(int k) {
    // Texel 0 is the transparent one; the opaque part is the 24 x 24 square from 4 to 27.
    std::vector<uint8_t> t(32 * 32, 0);
    for (int y = 4; y < 28; y++)
        for (int x = 4; x < 28; x++) t[y * 32 + x] = static_cast<uint8_t>(10 + k);
    return t;
}

struct Smoke : effect_files {
    void SetUp() override {
        effect_files::SetUp();
        for (int k = 0; k < 8; k++)
            write("SMOKE" + std::to_string(k + 1) + ".BMP", frame_texels(k));
        smoke_unload();
        smoke_load();
        lib_random_seed = 99;
    }
    // The ring outlives the fixture, so puffs left here would shift the slots the next test reads.
    void TearDown() override {
        smoke_unload();
        smoke_reset();
        effect_files::TearDown();
    }
    int live() const {
        int n = 0;
        for (const smoke_puff& p : smoke_ring) n += p.type == SMOKE_PUFF;
        return n;
    }
};

// The shift is held to 0..11: -2 lays one puff and 40 lays 2^11 = 2048. Puffs sit at the start
// plus k steps of (to - from) >> shift, so the end point itself gets none. With shift 3 the x
// distance 0x800 gives steps of 0x100, and the last puff lies 7 steps along.
TEST_F(Smoke, a_trail_lays_two_to_the_shift_puffs_from_its_start) {
    const int32_t from[3] = {0x400000, 0x500000, 0x60000}, to[3] = {0x400800, 0x4ff000, 0x68000};
    const struct {
        int shift, puffs;
        int32_t last[3];
    } cases[] = {
        {0, 1, {0x400000, 0x500000, 0x60000}},
        {3, 8, {0x400000 + 7 * 0x100, 0x500000 - 7 * 0x200, 0x60000 + 7 * 0x1000}},
        {-2, 1, {0x400000, 0x500000, 0x60000}},
        {40, 2048, {0x400000 + 2047 * 1, 0x500000 - 2047 * 2, 0x60000 + 2047 * 16}},
    };
    for (const auto& c : cases) {
        smoke_reset();
        smoke_add(from, to, 0x800, 400, c.shift);
        EXPECT_EQ(live(), c.puffs) << c.shift;
        const smoke_puff& first = smoke_ring[0];
        EXPECT_EQ(first.x, from[0]);
        EXPECT_EQ(first.z, from[2]);
        const smoke_puff& last = smoke_ring[(c.puffs - 1) % SMOKE_COUNT];
        EXPECT_EQ(last.x, c.last[0]) << c.shift;
        EXPECT_EQ(last.y, c.last[1]) << c.shift;
        EXPECT_EQ(last.z, c.last[2]) << c.shift;
        // A trail's puffs live the given 400 ticks plus a random share of up to half as much
        // again.
        for (int i = 0; i < c.puffs; i++) {
            EXPECT_GE(smoke_ring[i].life, 400);
            EXPECT_LE(smoke_ring[i].life, 600);
        }
    }
}

TEST_F(Smoke, puffs_step_the_shared_seed_as_laid) {
    lib_random_seed = 5;
    // Laying one puff takes two steps of the generator, the first for its life and the second for
    // its rotation. Swapping them, or drawing once more, changes every later user of the seed.
    uint32_t s1 = 5u * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
    const int32_t from[3] = {0x400000, 0x400000, 0}, to[3] = {0x400000, 0x400000, 0};
    smoke_add(from, to, 0x800, 400, 0);
    // From seed 5 the 15-bit draw is 18655, so the rounded extra is (200 * 18655 + 16384) >> 15 =
    // 114 and the life is 514.
    EXPECT_EQ(smoke_ring[0].life,
              400 + ((200 * static_cast<int32_t>((s1 >> 16) & 0x7fff) + 16384) >> 15));
    EXPECT_EQ(smoke_ring[0].rotation, s2 & 0x7fff0000u);
    EXPECT_EQ(lib_random_seed, s2);
}

TEST_F(Smoke, the_ring_overwrites_its_oldest_and_ignores_puffs_outside_the_world) {
    // One puff more than the ring holds, so the last lands on slot 0 while slot 1 keeps the
    // second.
    for (int i = 0; i <= SMOKE_COUNT; i++) {
        int32_t at[3] = {1000 + i, 1000, 0};
        smoke_add_puff(at, 0x800, 400);
    }
    EXPECT_EQ(smoke_ring[0].x, 1000 + SMOKE_COUNT);
    EXPECT_EQ(smoke_ring[1].x, 1001);
    EXPECT_EQ(smoke_next, 1);
    // Valid x runs from 0 to 0x0fffffff; a refused puff must not use up a slot.
    for (int32_t x : {-1, 0x10000000}) {
        int32_t at[3] = {x, 1000, 0};
        smoke_add_puff(at, 0x800, 400);
    }
    EXPECT_EQ(smoke_next, 1);
}

// Three steps of 10 ticks bring the age to 30, which ends a life of 30 but not one of 31. A life
// of 0 is raised to at least 1.
TEST_F(Smoke, a_puff_ages_by_the_steps_ticks_and_ends_when_age_reaches_life) {
    const struct {
        int32_t life, ticks, steps;
        bool live;
    } cases[] = {{30, 10, 2, true}, {30, 10, 3, false}, {31, 10, 3, true}, {0, 1, 1, false}};
    for (const auto& c : cases) {
        smoke_reset();
        int32_t at[3] = {1000, 1000, 0};
        smoke_add_puff(at, 0x800, c.life);
        EXPECT_GE(smoke_ring[0].life, 1);
        world3d_effect_ticks = c.ticks;
        for (int i = 0; i < c.steps; i++) smoke_update();
        EXPECT_EQ(smoke_ring[0].type == SMOKE_PUFF, c.live) << c.life << " " << c.steps;
    }
    smoke_ring[3].type = 2;
    EXPECT_FATAL(smoke_update(), "Invalid smoke type.");
}

TEST_F(Smoke, a_puff_grows_and_runs_through_its_frames_by_age) {
    int32_t cx = 0x8000000, cy = 0x8000000;
    int32_t at[3] = {cx, cy + 0x10000, 0x100000};
    smoke_add_puff(at, 0x1000, 800);
    smoke_puff& p = smoke_ring[0];
    // The random rotation is cleared so that pixel counts differ by size alone.
    p.rotation = 0;
    scene.camera_at(cx, cy, 0x100000);
    display_entry e = {};
    e.type = DISPLAY_SMOKE;
    e.ref = &p;
    int previous = 0, first = 0;
    for (int k = 0; k < 8; k++) {
        // From just after life x k/8 to just before life x (k + 1)/8: frame k + 1 shows.
        for (int32_t age : {800 * k / 8 + 1, 800 * (k + 1) / 8 - 1}) {
            p.age = age;
            // The top three bits below the sign give the frame: age 301 of 800 is just over 3/8,
            // hence 3.
            EXPECT_EQ(smoke_age_fraction(p) >> 28, k) << age;
            scene.clear(0);
            smoke_draw(&e);
            int n = scene.count(static_cast<uint8_t>(10 + k));
            EXPECT_GE(n, previous) << "age " << age;
            if (!first) first = n;
            EXPECT_EQ(scene.count(0) + n, 64 * 64) << "one frame, unshaded";
            previous = n;
        }
    }
    // From its size to five times its size: the side grows fivefold.
    EXPECT_GT(previous, 8 * first);
    // Behind the camera nothing is drawn.
    scene.camera_at(cx, cy + 0x20000, 0x100000);
    scene.clear(0);
    smoke_draw(&e);
    EXPECT_EQ(scene.count(0), 64 * 64);
}

// A puff slightly behind the camera is still filed, but counted as near.
TEST_F(Smoke, collected_within_the_depth_window_on_the_cameras_side_of_the_cloud_band) {
    const struct {
        const char* name;
        int32_t camera_z, z, dy, palette_mode, filed;
        bool negative;
    } cases[] = {
        {"ahead", 2000, 1000, 0x20000, 0, 1, false},
        {"just behind, within the near end", 2000, 2000, -0x20000, 0, 1, true},
        {"behind the near end", 2000, 2000, -0x40000, 0, 0, false},
        {"beyond the far end", 2000, 1000, 0x400000, 0, 0, false},
        {"above the base, camera below", 2000, 25500, 0x20000, 0, 0, false},
        {"camera inside the band", 26000, 26000, 0x20000, 0, 0, false},
        {"above the top, camera above", 30000, 28000, 0x20000, 0, 1, false},
        {"below the top, camera above", 30000, 26500, 0x20000, 0, 0, false},
        {"sensor palette", 2000, 1000, 0x20000, 2, 0, false},
    };
    for (const auto& c : cases) {
        smoke_reset();
        view3d_params p = view3d_default_params;
        // No cloud layer in the weather: the band of the view parameters still decides.
        p.cloud_layer = 0;
        p.cloud_base = 25000 * FT;
        p.cloud_top = 27000 * FT;
        p.palette_mode = c.palette_mode;
        view3d_set_params(p);
        int32_t at[3] = {0x8000000, 0x8000000 + c.dy, c.z * FT};
        smoke_add_puff(at, 0x800, 400);
        scene.camera_at(0x8000000, 0x8000000, c.camera_z * FT);
        objbuf_reset();
        smoke_collect();
        EXPECT_EQ(objbuf_counts.used, c.filed) << c.name;
        if (c.filed) {
            EXPECT_EQ(objbuf_counts.near_count, c.negative ? 1 : 0) << c.name;
        }
    }
}

TEST_F(Smoke, a_sprite_of_the_wrong_size_is_fatal) {
    for (size_t size : {1023u, 1025u, 0u}) {
        write("SMOKE8.BMP", std::vector<uint8_t>(size, 1));
        smoke_unload();
        EXPECT_FATAL(smoke_load(), "SMOKE8.BMP") << size;
    }
}

}  // namespace

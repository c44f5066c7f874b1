/*
 * Breaks hand-built object trees into fragments and checks how the pieces fly, land and get filed
 * for drawing. The fixture writes a small terrain and a two-record feature file, loads them, then
 * resets the fragment and mark rings, the shared random seed and the frame step. The tests explode
 * a tree and read the results straight from the global arrays and counters, so they depend on that
 * reset. The landing test steps the update by hand, while the cloud test changes the global view
 * parameters and puts the defaults back itself.
 */
#include "library/3dvisual/fragment.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/gndmarks.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/world3d.h"
#include "support/expect_fatal.h"
#include "support/render3d.h"
#include "support/terrain_files.h"

namespace {

// With 256 units to the foot, a tile of 1 << 22 units is 16384 ft on a side.
constexpr int32_t TILE = 1 << 22, FT = 256;
constexpr int ROAD_TILE = 10, OCEAN_TILE = 11;

static_assert(!std::is_copy_constructible_v<fragment> && !std::is_copy_assignable_v<fragment>,
              "a copied record would keep pointing at the old record's viewpoint");

// Writes v low byte first and zero-fills the buffer up to at + 4 if it is shorter, so 0x102 is
// stored as 02 01 00 00.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, 0);
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Two tile records, each one polygon over its whole tile: a road, then the ocean.
struct feature_files {
    // The loader is handed raw pointers to these vectors, so they are held in the fixture and live
    // as long as the test does.
    std::vector<uint8_t> bin, layer = std::vector<uint8_t>(64 * 64 * 4, 0), super = {0, 0, 0, 0},
                              super_layer = std::vector<uint8_t>(16 * 16 * 4, 0);
    feature_files() {
        put32(bin, 0, 2);
        // Reserves both offset slots before the first record. The header is 12 bytes: the count
        // and two offsets. Without this the first start would be taken as 4, inside the header.
        bin.resize(12, 0);
        for (int r = 0; r < 2; r++) {
            // Taken before the record is appended: 12 for the first record and 48 for the second,
            // as a record is 36 bytes long.
            size_t start = bin.size();
            put32(bin, 4 + 4 * r, static_cast<uint32_t>(start));
            std::vector<uint8_t> rec(12, 0);
            put32(rec, 0, 12);
            rec.insert(rec.end(), {4, 0, 0, 128, 128, 0, 128, 144, 0, 144, 144, 0, 144, 128});
            // The second offset in the record is its size so far, 12 + 14 = 26, so it must be set
            // after the 14 bytes go in and before the last 10.
            put32(rec, 4, static_cast<uint32_t>(rec.size()));
            uint8_t kind = r == 0 ? FEATURE_ROAD : FEATURE_OCEAN;
            rec.insert(rec.end(), {1, 0, 2, kind, 4, 30, 0, 1, 2, 3});
            bin.insert(bin.end(), rec.begin(), rec.end());
        }
        // Layer words are indexed x * 64 + y and hold the record number counted from 1, as 0 fills
        // the tiles without a feature. Tile (10, 10) is word 650, at byte 2600.
        put32(layer, 4 * (ROAD_TILE * 64 + 10), 1);
        put32(layer, 4 * (OCEAN_TILE * 64 + 10), 2);
    }
};

// Flat at sea level but for a field 10 ft high around the middle of tile (20, 10).
struct Fragments : ::testing::Test {
    temp_dir dir{true};
    render3d_scene scene{64, 64};
    feature_files files;
    void SetUp() override {
        terrain_files ground;
        // There are four height samples to a tile, so the middle of tile (20, 10) is sample (82,
        // 42), and the field reaches four samples to each side of it.
        for (int i = 78; i <= 86; i++)
            for (int j = 38; j <= 46; j++) ground.at(i, j).height = 10;
        ground.write("z.wz", "3d");
        terrain_load("Z.WZ\\", "3D\\");
        ASSERT_NE(terrain_grid, nullptr);
        // A fatal error during the install is caught as text, so an empty string means the
        // hand-made file was accepted.
        std::string text = fatal_text_of([&] {
            features_install(files.bin.data(), static_cast<int32_t>(files.bin.size()),
                             files.layer.data(), static_cast<int32_t>(files.layer.size()),
                             files.super.data(), static_cast<int32_t>(files.super.size()),
                             files.super_layer.data(),
                             static_cast<int32_t>(files.super_layer.size()));
        });
        ASSERT_EQ(text, "");
        // Probes both tiles before any test runs, so that a mistake in the hand-made data shows up
        // here and not as a wrong landing later.
        ASSERT_EQ(feature_at_point(ROAD_TILE * TILE + 5, 10 * TILE + 5), FEATURE_ROAD);
        ASSERT_EQ(feature_at_point(OCEAN_TILE * TILE + 5, 10 * TILE + 5), FEATURE_OCEAN);
        fragments_reset();
        craters_reset();
        lib_random_seed = 3;
        world3d_effect_delta = FIX_ONE / 20;
    }
};

// A part of a tree: its own viewpoint and its sub-instances.
struct part {
    // The instance points at the viewpoint in the same object, and after attach at the vector's
    // storage, so a part must stay where it was built.
    viewpoint vp = {};
    object_instance inst = {};
    std::vector<object_instance*> subs;
    part(int32_t object, int32_t x, int32_t y, int32_t z) {
        vp = {x, y, z, {}};
        matrix_identity(vp.m);
        inst.object = object;
        // A state derived from the object number lets a test see that the state travelled with the
        // right object.
        inst.state = static_cast<uint32_t>(object * 3);
        inst.vp = &vp;
    }
    // The children are borrowed pointers that must outlive the tree. A null entry is allowed and
    // still counts in sub_count.
    void attach(std::initializer_list<object_instance*> s) {
        subs = s;
        inst.subs = subs.data();
        inst.sub_count = static_cast<int32_t>(subs.size());
    }
};

TEST_F(Fragments, a_tree_breaks_parent_first_and_depth_first) {
    part top(1, 0x400000, 0x400000, 0x10000), a(2, 0, 0, 0), b(3, 0, 0, 0), c(4, 0, 0, 0),
        b1(5, 0, 0, 0), b2(6, 0x123456, 0x654321, 0x1000);
    b.attach({&b1.inst, nullptr, &b2.inst});
    top.attach({&a.inst, &b.inst, &c.inst});
    fragment_explode_object(&top.inst);
    EXPECT_EQ(fragment_next, 6);
    // The null child of b makes no record. Part b and its children 5 and 6 come before c, which is
    // object 4 and so lands in the last slot.
    const int32_t order[6] = {1, 2, 3, 5, 6, 4};
    for (int i = 0; i < 6; i++) {
        const fragment& f = fragments[i];
        EXPECT_EQ(f.type, FRAGMENT_LIVE);
        EXPECT_EQ(f.inst.object, order[i]) << i;
        EXPECT_EQ(f.inst.state, static_cast<uint32_t>(order[i] * 3));
        EXPECT_EQ(f.inst.vp, &f.vp) << "the instance points into its own record";
        EXPECT_EQ(f.inst.subs, nullptr);
        EXPECT_EQ(f.inst.flags, INST_HIDDEN);
        // A unit axis, and never thrown downward.
        int64_t len2 = static_cast<int64_t>(f.axis.x) * f.axis.x +
                       static_cast<int64_t>(f.axis.y) * f.axis.y +
                       static_cast<int64_t>(f.axis.z) * f.axis.z;
        // A unit axis has length 1 << 31, so its squared length is 1 << 62, which is what 4 * (1
        // << 60) comes to. The squares are summed in 64 bits because they overflow 32.
        EXPECT_NEAR(static_cast<double>(len2) / (4.0 * (1LL << 60)), 1.0, 0.001);
        EXPECT_GE(f.vz, 0);
        // The limit is 0x4b00 = 19200 with a quarter added, 24000, as the distance is an
        // approximation.
        EXPECT_LE(approx_dist3d(f.vx, f.vy, f.vz), 0x4b00 * 5 / 4);
    }
    // Slot 4 holds b2, the part with a position of its own, so this shows that a piece starts from
    // its own viewpoint and not from its parent's.
    EXPECT_EQ(fragments[4].vp.x, 0x123456);
    EXPECT_EQ(fragments[4].vp.y, 0x654321);
    EXPECT_EQ(fragments[6].type, FRAGMENT_FREE);
    // Eight draws a fragment from the shared seed, the same for the same seed.
    lib_random_seed = 77;
    fragments_reset();
    fragment_explode_object(&a.inst);
    uint32_t after = lib_random_seed;
    vector3 axis = fragments[0].axis;
    lib_random_seed = 77;
    for (int i = 0; i < 8; i++) lib_random_step();
    EXPECT_EQ(after, lib_random_seed);
    lib_random_seed = 77;
    fragments_reset();
    fragment_explode_object(&a.inst);
    EXPECT_EQ(fragments[0].axis.x, axis.x);
}

TEST_F(Fragments, the_65th_fragment_replaces_the_first) {
    std::vector<part> parts;
    // Growing the vector would move the parts and leave their instances pointing at viewpoints in
    // freed storage.
    parts.reserve(FRAGMENT_COUNT + 1);
    for (int i = 0; i <= FRAGMENT_COUNT; i++) parts.emplace_back(100 + i, 0x400000, 0x400000, 0);
    for (auto& p : parts) fragment_explode_object(&p.inst);
    EXPECT_EQ(fragments[0].inst.object, 100 + FRAGMENT_COUNT);
    EXPECT_EQ(fragments[0].inst.vp, &fragments[0].vp);
    // One more than the ring holds overwrites slot 0 alone; slot 1 still has the second object,
    // and the next index has wrapped round to 1.
    EXPECT_EQ(fragments[1].inst.object, 101);
    EXPECT_EQ(fragment_next, 1);
}

TEST_F(Fragments, falling_fragments_lie_on_land_and_sink_in_water_with_a_scorch_mark) {
    const struct {
        const char* name;
        int tile;
        bool stays;
        int32_t ground, steps;
    } cases[] = {{"road", ROAD_TILE, true, 0, 32},
                 {"ocean", OCEAN_TILE, false, 0, 32},
                 {"a field 10 ft up", 20, true, 10 * FT, 28}};
    for (const auto& c : cases) {
        fragments_reset();
        craters_reset();
        part p(7, c.tile * TILE + TILE / 2, 10 * TILE + TILE / 2, 40 * FT);
        fragment_explode_object(&p.inst);
        fragment& f = fragments[0];
        // Held in place, so that only gravity moves it.
        f.vx = f.vy = f.vz = 0;
        int steps = 0;
        // The loop also ends when water frees the fragment. The cap of 200 stops it if the
        // fragment does not land, and the step count below then fails.
        while (f.type == FRAGMENT_LIVE && f.vp.z > c.ground && steps < 200) {
            fragments_update();
            steps++;
        }
        // 40 ft under 32 ft/s^2: about 1.6 s, 32 steps of 1/20 s; 30 ft about 1.4 s.
        EXPECT_NEAR(steps, c.steps, 2) << c.name;
        EXPECT_EQ(f.vp.z, c.ground) << c.name;
        EXPECT_EQ(f.type == FRAGMENT_LIVE, c.stays) << c.name;
        // An object of -1 marks an empty slot, so a fragment that comes to rest on land must have
        // left no mark.
        EXPECT_EQ(mark_ring[0].object, c.stays ? -1 : MARK_SCORCH) << c.name;
        if (!c.stays) {
            EXPECT_EQ(mark_ring[0].x, f.vp.x);
        }
        if (c.stays) {
            EXPECT_EQ(f.rate, 0);
            // The bitwise or is zero just when all three speeds are.
            EXPECT_EQ(f.vx | f.vy | f.vz, 0);
            fragments_update();
            EXPECT_EQ(f.vp.z, c.ground) << "it stays where it lies";
            // The camera stands 512 ft back along y and 16 ft above the fragment, which puts it in
            // view.
            scene.camera_at(f.vp.x, f.vp.y - 0x20000, f.vp.z + 0x1000);
            objbuf_reset();
            fragments_collect();
            EXPECT_EQ(objbuf_counts.used, 1) << "and is still drawn";
        }
    }
}

TEST_F(Fragments, collected_as_mobile_objects_outside_the_clouds) {
    part p(7, 0x8000000, 0x8020000, 0x1000);
    fragment_explode_object(&p.inst);
    // The cloud layer runs from 25000 to 27000 ft, so the cameras are below, inside and above it,
    // while the fragment stays near the ground.
    const struct { int32_t camera_z, filed; } cases[] = {{2000, 1}, {26000, 0}, {30000, 0}};
    for (const auto& c : cases) {
        view3d_params v = view3d_default_params;
        v.cloud_base = 25000 * FT;
        v.cloud_top = 27000 * FT;
        view3d_set_params(v);
        scene.camera_at(0x8000000, 0x8000000, c.camera_z * FT);
        objbuf_reset();
        fragments_collect();
        EXPECT_EQ(objbuf_counts.used, c.filed) << c.camera_z;
    }
    view3d_set_params(view3d_default_params);
    // Slot 2 was not filled by this test, so the error shows that the update also checks slots
    // past the last one used.
    fragments[2].type = 9;
    EXPECT_FATAL(fragments_update(), "Invalid fragment type.");
}

}  // namespace

// The demo data's 3D objects, loaded from its object file and drawn turning in front of the
// camera into frames written as pictures.
#include "library/3dvisual/objects3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/world3d.h"
#include "library/os/file.h"
#include "support/demo_data.h"
#include "support/render3d.h"
#include "support/temp_dir.h"

namespace {

struct demo_objects : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;

    void SetUp() override {
        ASSERT_TRUE(demo_data_enter(dir.path, frames));
        objects3d_unload();
        objects3d_load();
        // The theatre's glass table comes with the palette set.
        string_concat(world3d_setup.zone_dir, sizeof world3d_setup.zone_dir, "israel.wz\\", "");
        world3d_setup_ptr = &world3d_setup;
        pal3d_load();
    }
    void TearDown() override { objects3d_unload(); }
};

struct shown {
    int32_t object;
    uint32_t state;
    int32_t distance;  // camera distance, world units
    const int32_t* variables;
    int variable_count;
};

const int32_t STORE[] = {10};

TEST_F(demo_objects, turning_objects_are_drawn_into_frames) {
    ASSERT_EQ(objects3d_count, 1216);
    ASSERT_NE(objects3d_get(606), nullptr);
    render3d_scene scene(320, 200);
    const shown list[] = {{1, 0, 0x4000, nullptr, 0},  {14, 0, 0x4000, nullptr, 0},
                          {4, 0x23, 0x7000, STORE, 1}, {6, 0, 0xa000, nullptr, 0},
                          {8, 0, 0x7000, nullptr, 0},  {606, 0, 0x6000, nullptr, 0}};
    int frame = 0;
    for (const shown& s : list) {
        viewpoint vp{};
        object_instance inst{};
        ASSERT_NE(inst3d_create(s.object, &inst, &vp, s.variables, s.variable_count), nullptr);
        inst.state = s.state;
        std::set<size_t> looks;
        for (int step = 0; step < 8; step++) {
            scene.clear(0);
            // The camera sits south of the object, a little above, looking north.
            vp.x = 0x8000000;
            vp.y = 0x8000000 + s.distance;
            vp.z = 0x100000;
            binary_angle heading = static_cast<binary_angle>(step) * 0x08000000u;
            matrix_from_angles(s.object == 8 ? 0 : heading, 0, 0, vp.m);
            viewpoint cam = {0x8000000, 0x8000000, 0x100000 + 0x2000, {}};
            matrix_from_angles(0, 0xf8000000u, 0, cam.m);
            view3d_set_camera(cam);
            inst.distance = s.distance;
            object_draw(&inst);
            int drawn = static_cast<int>(scene.pixels.size()) - scene.count(0);
            EXPECT_GT(drawn, 150) << "object " << s.object << " step " << step;
            looks.insert(
                std::hash<std::string>{}(std::string(scene.pixels.begin(), scene.pixels.end())));
            char name[64];
            snprintf(name, sizeof name, "object%04d_%02d.png", s.object, step);
            EXPECT_TRUE(scene.write_png((frames / name).string()));
            frame++;
        }
        // Turning shows the object from other sides; the panel is not turned and a world-aligned
        // building never turns.
        if (s.object != 8 && s.object != 6) {
            EXPECT_GE(looks.size(), 4u) << "object " << s.object;
        }
        inst3d_free(&inst);
    }
    EXPECT_EQ(frame, 48);
}


// The missions' and the recognition screen's aircraft, armour, air-defence vehicles, train and
// ships: each has a shape of its own (not the small block every unnamed number shares), about as large as the real thing, that
// rounds can hit and that looks different from every side it turns.
TEST_F(demo_objects, the_missions_vehicles_have_their_own_shapes_of_their_real_size) {
    const object_3d* block = objects3d_get(10);
    ASSERT_NE(block, nullptr);
    render3d_scene scene(320, 200);
    const struct {
        int32_t object;
        double length_ft;  // the longest side, near enough
    } list[] = {{453, 56}, {234, 57}, {1056, 48}, {244, 32}, {93, 30},  {90, 28},
                {54, 22},  {201, 19}, {99, 21},   {203, 19}, {77, 26},  {523, 56},
                {559, 48}, {316, 127}, {320, 445},
                // and the rest of the recognition screen's aircraft, vehicles and ships
                {3, 57},    {225, 64},  {228, 56},  {237, 50},  {1066, 74}, {34, 132},  {932, 124},
                {1038, 145}, {1085, 153}, {1145, 165}, {456, 33}, {1050, 35}, {460, 36},
                {464, 25},  {299, 30},  {96, 21},   {208, 16},  {496, 21},  {256, 19},
                {450, 21},  {211, 21},  {87, 21},   {469, 20},  {80, 34},   {74, 23},
                {1045, 24}, {71, 44},   {204, 29},  {526, 26},  {912, 13},  {924, 15},
                {253, 252}, {484, 183}, {489, 384}, {514, 100}, {307, 50},  {507, 45}};
    for (const auto& v : list) {
        const object_3d* d = objects3d_get(v.object);
        ASSERT_NE(d, nullptr) << v.object;
        EXPECT_NE(d->faces, block->faces) << v.object << " still the shared block";
        EXPECT_TRUE(d->flags & OBJ_COLLIDABLE) << v.object;
        const double longest =
            std::max({d->max_x - d->min_x, d->max_y - d->min_y}) / 256.0;  // world units
        EXPECT_GT(longest, v.length_ft * 0.8) << v.object;
        EXPECT_LT(longest, v.length_ft * 1.25) << v.object;
        viewpoint vp{};
        object_instance inst{};
        ASSERT_NE(inst3d_create(v.object, &inst, &vp, nullptr, 0), nullptr);
        const int32_t distance = static_cast<int32_t>(v.length_ft * 256 * 1.6);
        std::set<size_t> looks;
        for (int step = 0; step < 8; step++) {
            scene.clear(0);
            vp = {0x8000000, 0x8000000 + distance, 0x100000, {}};
            matrix_from_angles(static_cast<binary_angle>(step) * 0x20000000u / 2, 0, 0, vp.m);
            viewpoint cam = {0x8000000, 0x8000000, 0x100000 + distance / 3, {}};
            matrix_from_angles(0, 0u - fix_atan2(distance / 3, distance), 0, cam.m);
            view3d_set_camera(cam);
            inst.distance = distance;
            object_draw(&inst);
            EXPECT_GT(static_cast<int>(scene.pixels.size()) - scene.count(0), 300)
                << "object " << v.object << " step " << step;
            looks.insert(
                std::hash<std::string>{}(std::string(scene.pixels.begin(), scene.pixels.end())));
            char name[64];
            snprintf(name, sizeof name, "vehicle%04d_%02d.png", v.object, step);
            EXPECT_TRUE(scene.write_png((frames / name).string()));
        }
        EXPECT_GE(looks.size(), 6u) << "object " << v.object;
        inst3d_free(&inst);
    }
}

}  // namespace

namespace {

// A 64x64 render read back as 16x16 cells (the centre pixel of each 4x4 block), one letter a
// ramp: r red, g green, b blue, y yellow, w grey; upper case for the brighter half; '.' empty.
std::string cells(const render3d_scene& s) {
    std::string out;
    for (int cy = 0; cy < 16; cy++) {
        for (int cx = 0; cx < 16; cx++) {
            int c = s.at(cx * 4 + 2, cy * 4 + 2);
            char ch = c == 0 ? '.' : '#';
            const char letters[] = "?rgbyw";
            for (int k = 1; k <= 5; k++) {
                const render3d_ramp& rp = RENDER3D_RAMPS[k];
                if (c >= rp.first && c < rp.first + rp.length) {
                    ch = letters[k];
                    if (c - rp.first >= rp.length / 2) ch = static_cast<char>(ch - 'a' + 'A');
                }
            }
            out += ch;
        }
        out += '\n';
    }
    return out;
}

int differing(const std::string& a, const std::string& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
    return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST_F(demo_objects, small_renders_match_their_pictures) {
    render3d_scene scene(64, 64);
    const struct {
        int32_t object;
        binary_angle heading;
        uint32_t state;
        int32_t distance;
        const char* picture;
    } cases[] = {
        {1, 0x18000000, 0, 0x2400,
         "................\n"
         "................\n"
         "................\n"
         "................\n"
         "....RRRRRRRRR...\n"
         "..RRRRRRRRRR....\n"
         "..RRRRRRRRRr....\n"
         "...RRRRRRRrr....\n"
         "...RRRRRRRr.....\n"
         "....RRRRRrr.....\n"
         "....RRRRRrr.....\n"
         ".....RRRRr......\n"
         ".......RRr......\n"
         "........R.......\n"
         "................\n"
         "................\n"},
        {14, 0x10000000, 0, 0x2400,
         "................\n"
         "................\n"
         "................\n"
         "................\n"
         "....GGggggGG....\n"
         "..GGggGggggg....\n"
         "..gggGGgGGgg....\n"
         "...GGgggggGG....\n"
         "...gBBBGGGgG....\n"
         "...ggBBBggg.....\n"
         "....GBBBgGG.....\n"
         ".....GgBGGG.....\n"
         ".......GGg......\n"
         ".........g......\n"
         "................\n"
         "................\n"},
        {4, 0xe0000000, 0x23, 0x4000,
         "................\n"
         "................\n"
         "................\n"
         "................\n"
         "................\n"
         "................\n"
         "......GGGG......\n"
         "....BBGGgggg....\n"
         "....YYBBBByyy...\n"
         ".....YYYBByy....\n"
         ".......YYyy.....\n"
         "........Yy......\n"
         "................\n"
         "................\n"
         "................\n"
         "................\n"},
    };
    const int32_t store[] = {10};
    for (auto& c : cases) {
        viewpoint vp{};
        object_instance inst{};
        ASSERT_NE(inst3d_create(c.object, &inst, &vp, store, 1), nullptr);
        inst.state = c.state;
        vp = {0x8000000, 0x8000000 + c.distance, 0x100000, {}};
        matrix_from_angles(c.heading, 0, 0, vp.m);
        // Looking down at the object's centre from a little above it.
        viewpoint cam = {0x8000000, 0x8000000, 0x100000 + 0x1800, {}};
        matrix_from_angles(0, 0u - fix_atan2(0x1800, c.distance), 0, cam.m);
        view3d_set_camera(cam);
        scene.clear(0);
        inst.distance = c.distance;
        object_draw(&inst);
        std::string got = cells(scene);
        // A few cells may change with the fill rules at the edges; the shape may not.
        EXPECT_LE(differing(got, c.picture), 6) << "object " << c.object << "\n" << got;
        char name[64];
        snprintf(name, sizeof name, "golden%04d.png", c.object);
        scene.write_png((frames / name).string());
        inst3d_free(&inst);
    }
}

}  // namespace

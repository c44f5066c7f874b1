// The demo data's 3D objects, loaded from its object file and drawn turning in front of the
// camera into frames written as pictures.
#include "library/3dvisual/objects3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/pal3d.h"
#include "support/render3d.h"
#include "support/temp_dir.h"

namespace {

struct demo_objects : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;

    void SetUp() override {
        std::string cmd = std::string(MKDATA_BINARY) + " '" + dir.path.string() + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::filesystem::current_path(dir.path);
        // VYR_FRAMES keeps the pictures for a person to look at.
        const char* keep = std::getenv("VYR_FRAMES");
        frames = keep ? std::filesystem::path(keep) : dir.path / "frames";
        std::filesystem::create_directories(frames);
        objects3d_unload();
        objects3d_load();
        pal3d_load_glass("israel.wz\\");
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

const int32_t STORE[] = {9};

TEST_F(demo_objects, turning_objects_are_drawn_into_frames) {
    ASSERT_EQ(objects3d_count, 1216);
    ASSERT_NE(objects3d_get(606), nullptr);
    render3d_scene scene(320, 200);
    const shown list[] = {{1, 0, 0x4000, nullptr, 0},  {3, 0, 0x4000, nullptr, 0},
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

}  // namespace

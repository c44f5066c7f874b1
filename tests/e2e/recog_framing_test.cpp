// The recognition screen's camera over the demo models: each is seen whole, whatever its size.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/menus/recog.h"
#include "library/3dvisual/objects3d.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(RecognitionCamera, EveryModelOfTheThreeListsFitsTheView) {
    temp_dir dir{true};
    std::filesystem::path frames;
    ASSERT_TRUE(demo_data_enter(dir.path, frames));
    std::vector<uint8_t> objects = read_all("3DDATA/3DOBJS.BIN"), textures = read_all("3DDATA/OBJTEXT.BIN");
    ASSERT_TRUE(objects3d_install(objects.data(), static_cast<int32_t>(objects.size()), textures.data(),
                                  static_cast<int32_t>(textures.size())));
    for (const int32_t* list : recog_lists)
        for (const int32_t* n = list; *n >= 0; n++) {
            const object_3d* def = objects3d_get(*n);
            if (!def) continue;
            recog_show_object(*n);
            // The camera sits at (0, -1.5 d, d / 2) looking at the origin; the view spans 90
            // degrees, so the model's sphere fits when the camera is sqrt 2 radii away or more.
            double from_camera = std::sqrt(2.5) * recog_framing_distance();
            EXPECT_GE(from_camera, std::sqrt(2.0) * def->radius)
                << "object " << *n << " (" << def->name << "), radius " << def->radius;
        }
    objects3d_unload();
}

}  // namespace

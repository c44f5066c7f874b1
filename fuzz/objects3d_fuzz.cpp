// The 3D object and texture files: any pair of images installs or ends in a fatal error, and
// the objects of an installed pair draw, and cast their shadows, without reading or writing out
// of bounds.
// Input: the object image's length (4 bytes, little-endian), the object image, the textures.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/shadows.h"
#include "support/render3d.h"

namespace {

// The images stay while they are installed: the definitions point into them.
std::vector<uint8_t> objects, textures;

render3d_scene& scene() {
    static render3d_scene made(160, 100);
    return made;
}

void draw_some(uint32_t first) {
    static const int32_t variables[] = {1, 2, 3, 4, 5, 6, 7, 8};
    int drawn = 0;
    for (int32_t k = 0; k < objects3d_count && drawn < 6; k++) {
        int32_t number = static_cast<int32_t>((first + static_cast<uint32_t>(k)) %
                                              static_cast<uint32_t>(objects3d_count));
        if (!objects3d_get(number)) continue;
        drawn++;
        viewpoint vp{};
        object_instance inst{};
        if (!inst3d_create(number, &inst, &vp, variables, 8)) continue;
        for (int32_t distance : {0x3000, 0x9000}) {
            vp = {0x8000000, 0x8000000 + distance, 0x100000, {}};
            matrix_from_angles(static_cast<binary_angle>(number) * 0x1000000u, 0, 0, vp.m);
            scene().camera_at(0x8000000, 0x8000000, 0x100000);
            inst.distance = distance;
            inst.state = first;
            object_draw(&inst);
            shadow_draw_instance(&inst);
        }
        inst3d_free(&inst);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    scene();  // kept for the whole run
    fuzz_pool_check pools;
    if (size < 4) return 0;
    uint32_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    size_t rest = size - 4;
    size_t split = length <= rest ? length : rest;
    objects3d_unload();
    objects.assign(data + 4, data + 4 + split);
    textures.assign(data + 4 + split, data + size);
    if (objects3d_install(objects.data(), static_cast<int32_t>(objects.size()), textures.data(),
                          static_cast<int32_t>(textures.size())))
        draw_some(length ^ static_cast<uint32_t>(size));
    objects3d_unload();
    return 0;
}

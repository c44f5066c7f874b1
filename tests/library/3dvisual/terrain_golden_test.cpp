// Golden frames of the terrain renderers: a small hand-built hill field drawn at 320x200 by
// each renderer. A changed picture is written (VYR_FRAMES, else the test's folder) with its
// hash, so a maintainer can look at it before taking the new hash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "library/3dvisual/terrcols.h"
#include "support/terrain_scene.h"

namespace {

uint32_t fnv(const std::vector<uint8_t>& pixels) {
    uint32_t h = 2166136261u;
    for (uint8_t p : pixels) h = (h ^ p) * 16777619u;
    return h;
}

struct golden {
    const char* name;
    int detail;
    int32_t feet;   // above the ground under the camera
    int low, high;  // a colour range the renderer must show
    uint32_t hash;
};

struct TerrainGolden : TerrainScene {
    void build() {
        for (int i = 96; i <= 160; i++)
            for (int j = 96; j <= 170; j++) {
                terrain_post& p = files.at(i, j);
                p.height =
                    static_cast<uint16_t>(1500 + 1200 * std::sin(i * 0.4) * std::cos(j * 0.3));
                p.light = static_cast<uint8_t>(140 + (i * 7 + j * 13) % 116);
                p.flags = static_cast<uint8_t>(((i + j) % 3 ? 0x40 : 0) | (i + j) % 7 |
                                               ((i * j) % 7) << 3);
                p.colour1 = 100;
                p.colour2 = 120;
                uint8_t tex = (i * 3 + j) % 11 == 0 ? 127 : (i + 2 * j) % 13 == 0 ? 100 : 5;
                p.tex1 = p.tex2 = tex;
            }
        load();
        terrain_load_colours("Z.WZ\\");
        for (int c = 0; c < 256; c++) pal3d_remap[c] = static_cast<uint8_t>(c);
    }
};

TEST_F(TerrainGolden, EachRendererDrawsItsPinnedFrame) {
    build();
    const golden cases[] = {
        {"flat", 0, 3000, 135, 154, 0x96b6b0cu},
        {"gouraud", 1, 9000, 83, 114, 0xfe333c98u},
        {"textured32", 2, 9000, 20, 23, 0x4d1eccceu},
        {"textured64", 3, 9000, 16, 23, 0x59071a2cu},
        {"perspective", 3, 1500, 20, 23, 0x8dda16dbu},
        {"gouraud_near", 1, 1500, 71, 134, 0x3a4a761cu},
        {"colourmap_near", 2, 1500, 50, 90, 0xd7b36377u},
    };
    const char* keep = std::getenv("VYR_FRAMES");
    std::filesystem::path out = keep ? std::filesystem::path(keep) : dir.path;
    for (const golden& g : cases) {
        int32_t x = 128 * TS_CELL + TS_CELL / 2, y = 112 * TS_CELL;
        look(x, y, terrain_height(x, y) + g.feet * TS_FT, 0x08000000, 0xf4000000u, g.detail);
        frame();
        int shown = 0;
        for (uint8_t p : scene.pixels) shown += p >= g.low && p <= g.high;
        EXPECT_GT(shown, 200) << g.name;
        uint32_t h = fnv(scene.pixels);
        if (h != g.hash) {
            scene.write_png((out / (std::string("golden_") + g.name + ".png")).string());
            ADD_FAILURE() << g.name << " drew a different frame: 0x" << std::hex << h << "u";
        }
    }
}

}  // namespace

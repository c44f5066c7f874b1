// Stand-in: no display modes yet, so colour_init fails and the intro is skipped.
#include "library/graphics/palette.h"

#include "library/system/memory.h"

struct pal_effect {
    int32_t level;
};

int colour_init(int, int) { return 0; }
void pal_set_colours(const uint8_t*, int, int, int) {}
pal_effect* pal_effect_create(int, int, int, int, int32_t level, int, int, int) {
    auto* e = static_cast<pal_effect*>(MEM_ALLOC(sizeof(pal_effect)));
    e->level = level;
    return e;
}
void pal_effect_destroy(pal_effect* node) { MEM_FREE(node); }
void pal_effect_set_level(pal_effect* node, int32_t level, int) {
    if (node) node->level = level;
}

// Stand-in shade table: level 0 is black (0), brighter levels step toward the colour itself.
uint8_t shade_table[256][256];
namespace {
struct shade_filler {
    shade_filler() {
        for (int c = 0; c < 256; c++)
            for (int l = 0; l < 256; l++) shade_table[c][l] = static_cast<uint8_t>(c);
    }
} shade_filled;
}  // namespace

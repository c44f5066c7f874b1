// Stand-in until the gameplay map is built: the nearest-object search over the static lists.
#include "game/gameplay/gameplay.h"
#include "library/3dvisual/gndobjs.h"

gndobj_entry* gameplay_nearest_ground_object(int32_t x, int32_t y) {
    if (!gndobjs_grid || x < 0 || y < 0) return nullptr;
    int32_t tx = x >> 22, ty = y >> 22;
    // Beyond 63 the flat index would land in another row or past the end of the grid.
    if (tx > 63 || ty > 63) return nullptr;
    int32_t fx = (x & 0x3fffff) >> 8, fy = (y & 0x3fffff) >> 8;
    gndobj_list& list = gndobjs_grid[tx * 64 + ty];
    gndobj_entry* best = nullptr;
    // Compared as squares, so no root is needed; differences of 60 and 80 make exactly 10000 and
    // are already too far.
    int64_t best_d = 100 * 100;
    for (int32_t i = 0; i < list.count; i++) {
        gndobj_entry& e = list.entries[i];
        if (e.object == 0 || e.object == 13 || e.object == 19 || e.object == 141 || e.object == 144)
            continue;
        int64_t dx = int64_t{e.x} - fx, dy = int64_t{e.y} - fy;
        int64_t d = dx * dx + dy * dy;
        if (d < best_d) {
            best_d = d;
            best = &e;
        }
    }
    return best;
}

// The mission's ships, aircraft and soldiers as shapes of lit boxes, with the variable places
// that the drones fill: parked aircraft on a carrier's deck.
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"

namespace {

constexpr int32_t FT = 256;  // world units; object units are 1/16 ft
constexpr int32_t LHA = 130;
constexpr int DECK_FT = 60;

obj3d::sub_entry place(int32_t x_ft, int32_t y_ft, int32_t z_ft) {
    return {0, x_ft * FT, y_ft * FT, z_ft * FT,
            {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}};
}

// Draws the variable places after the shape, so whatever stands there shows on top of it.
void draw_places(obj3d::def& d) {
    if (!d.list.b.empty() && d.list.b.back() == 7) d.list.b.pop_back();
    for (size_t i = 0; i < d.subs.size(); i++) d.list.sub(static_cast<int>(i));
    d.list.end();
    d.has_subs = true;
}

// The assault ship: a long dark hull with a flat flight deck and the island to starboard; the
// nine helicopter spots run down the port side of the deck, empty until aircraft park there.
obj3d::def lha() {
    const int L = 16 * 400, W = 16 * 52, D = 16 * DECK_FT;
    obj3d::def d = mkdata_boxes("LHA", "LHA assault ship",
                                {{-W + 160, W - 160, -L, L - 800, 0, D - 64, 52},
                                 {-W, W, -L + 160, L, D - 64, D, 54},
                                 {W - 320, W - 32, -1600, 2400, D, D + 16 * 50, 55},
                                 {W - 240, W - 112, 0, 800, D + 16 * 50, D + 16 * 80, 52}});
    for (int k = 0; k < 9; k++) d.subs.push_back(place(-20, 320 - 80 * k, DECK_FT));
    draw_places(d);
    return d;
}

}  // namespace

void mkdata_drone_objects(obj3d::object_file& f) {
    f.defs.push_back({LHA, lha()});
    mkdata_soldier_objects(f);
}

// Each theatre's enemy early-warning radar: on open land east of the airfield, so that the
// radar's fixed-target mode and the threat scope have an enemy emitter from the first minute.
#include "tools/mkdata/mkdata.h"

namespace {
constexpr double POST_FT = 4096;
constexpr double RUNWAY_X = 516000, RUNWAY_Y = 532480;  // the runway's middle
constexpr double NM_FT = 6076;

bool open_land(int theatre, double x, double y) {
    int i = static_cast<int>(x / POST_FT), j = static_cast<int>(y / POST_FT);
    for (int a = -2; a <= 2; a++)
        for (int b = -2; b <= 2; b++)
            if (mkdata_theatre_sea(theatre, i + a, j + b)) return false;
    return true;
}
}  // namespace

bool mkdata_enemy_radar_site(int theatre, double* x, double* y) {
    // From 12 nm east outwards, a little north or south of the centre line when the sea is there.
    for (double nm : {12.0, 13.0, 11.0, 14.0, 10.5, 15.0})
        for (double north : {6000.0, -6000.0, 12000.0, -12000.0, 0.0}) {
            double px = RUNWAY_X + nm * NM_FT, py = RUNWAY_Y + north;
            if (!open_land(theatre, px, py)) continue;
            *x = px;
            *y = py;
            return true;
        }
    return false;
}

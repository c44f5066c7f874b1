// Stand-in until the sky is built: flat ground below the horizon line and flat sky above it,
// with no haze band, cloud layer, sun or stars.
#include "library/3dvisual/sky.h"

#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrcols.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/gfx.h"

namespace {

constexpr uint8_t SKY_COLOUR = 156;
constexpr uint8_t CLOUD_TOP_COLOUR = 166;
constexpr binary_angle PITCH_80 = 0x38e38e39u;

bool layer_counts() {
    const view3d_params& p = view3d.params;
    return (p.flags & VIEW_CLOUDS) || p.cloud_layer == 1;
}

// Pitch as a signed angle, so that looking down is negative.
int32_t camera_pitch() {
    return static_cast<int32_t>(view3d.pitch);
}

// Fills the pixels of the viewport whose line of sight points above (or below) the horizontal
// plane; the boundary of a row is where the world height of the ray changes sign.
void fill_half(bool above, uint8_t colour) {
    const int32_t* m = view3d.matrix.m;
    const double w = view3d.vp_width, h = view3d.vp_height;
    if (w <= 0 || h <= 0 || view3d.aspect == 0) return;
    const double scale = view3d.aspect / 134217728.0;
    const double sign = above ? 1.0 : -1.0;
    const double a = sign * m[2], b = sign * m[5], c = sign * m[8];
    for (int32_t y = view3d.vp_top; y <= view3d.vp_bottom; y++) {
        double z = (2.0 * (view3d.vp_bottom - y + 0.5) / h - 1.0) / scale;
        double k = b + c * z;
        int32_t x1 = view3d.vp_left, x2 = view3d.vp_right;
        if (a == 0) {
            if (k <= 0) continue;
        } else {
            // a * px + k > 0, px = 2 (x - left + 0.5) / w - 1.
            double px0 = -k / a;
            double x0 = view3d.vp_left + (px0 + 1.0) * w / 2.0 - 0.5;
            if (a > 0) {
                if (x0 >= x2) continue;
                if (x0 >= x1) x1 = static_cast<int32_t>(x0) + 1;
            } else {
                if (x0 < x1) continue;
                if (x0 < x2) x2 = static_cast<int32_t>(x0);
            }
        }
        gfx_hline_clipped(x1, x2, y, colour);
    }
}

}  // namespace

void sky_draw_background() {
    if (view3d.cloud_position == 1 && layer_counts()) return;
    int32_t pitch = camera_pitch();
    if (pitch >= static_cast<int32_t>(PITCH_80)) return;
    bool on_top = view3d.cloud_position == 2 && layer_counts();
    uint8_t colour = pal3d_remap[on_top ? CLOUD_TOP_COLOUR : terrain_ground_colour & 255];
    if (pitch <= -static_cast<int32_t>(PITCH_80)) {
        view3d_clear(0x01010101u * colour);
        return;
    }
    fill_half(false, colour);
}

void sky_draw_extras() {
    int32_t pitch = camera_pitch();
    if (view3d.cloud_position == 1 && layer_counts()) {
        view3d_clear(0x01010101u * pal3d_remap[SKY_COLOUR]);
        return;
    }
    if (pitch <= -static_cast<int32_t>(PITCH_80)) return;
    if (pitch >= static_cast<int32_t>(PITCH_80)) {
        view3d_clear(0x01010101u * pal3d_remap[SKY_COLOUR]);
        return;
    }
    fill_half(true, SKY_COLOUR);
}

/*
 * Holds the one view3d record the renderer works from and fills it from settings, viewport and
 * camera. view3d_set_params copies and adjusts the settings and ends by updating the sun;
 * view3d_set_camera turns a viewpoint into grid positions, angles, lookup tables and the cloud and
 * shadow flags. Settings must go in before the camera, because those flags are computed from them
 * only there. The world-to-view functions use the stored camera and matrix, so they answer for the
 * last camera set.
 */
#include "library/3dvisual/view3d.h"

#include "library/3dvisual/terrain.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"

const view3d_params view3d_default_params = {
    14, -0x40000, 0x400000, 0, -0x40000000, 0, 6400000, 6912000, 2, 3, 0, 0, nullptr, 0x0a};
const view3d_params view3d_sensor_params = {
    14, -0x40000, 0x400000, 0, -0x40000000, 0, 6400000, 6912000, 2, 3, 0, 2, nullptr, 0x02};
view3d_params game_view_params = {7,       -0x40000, 0x400000, 0, -357913941, 0,       6400000,
                                  6912000, 2,        3,        0, 0,          nullptr, 0x0a};
double rotor_direction = 1.0;

view3d_state view3d = [] {
    view3d_state s{};
    s.params = view3d_default_params;
    s.cloud_grid_height = 26000;
    return s;
}();

namespace {
// What a new sun relights (the object reader registers the world-aligned objects).
void (*relight_hook)() = nullptr;

binary_angle sun_heading_done = 0;
int32_t sun_pitch_done = 0;
bool sun_valid = false;
bool relight_pending = true;

}  // namespace

// Only sets a flag; the next view3d_set_params reaches view3d_update_sun, which then runs even
// with unchanged angles.
void view3d_request_relight() {
    relight_pending = true;
}

void view3d_set_params(const view3d_params& params) {
    view3d_params& p = view3d.params;
    p = params;
    if (p.palette_mode == 2) {
        p.terrain_detail = 0;
        p.object_textures = 0;
        p.flags &= ~VIEW_CLOUDS;
    } else if (p.palette_mode == 1) {
        p.flags &= ~VIEW_CLOUDS;
    }
    // With an offset of 1000 the base is 14000 ft, stored as 14000 * 256 = 3584000, but the grid
    // height stays in plain feet, 15000.
    if (p.cloud_layer == 1) {
        p.cloud_base = (13000 + view3d.cloud_offset) << 8;
        p.cloud_top = (15000 + view3d.cloud_offset) << 8;
        view3d.cloud_grid_height = 14000 + view3d.cloud_offset;
    }
    view3d_update_sun();
}

void view3d_set_relight(void (*relight)()) {
    relight_hook = relight;
}

void view3d_update_sun() {
    const view3d_params& p = view3d.params;
    if (sun_valid && !relight_pending && p.sun_heading == sun_heading_done &&
        p.sun_pitch == sun_pitch_done)
        return;
    binary_angle pitch = static_cast<binary_angle>(p.sun_pitch);
    int32_t sh = fix_sin(p.sun_heading), ch = fix_cos(p.sun_heading);
    int32_t sp = fix_sin(pitch), cp = fix_cos(pitch);
    // The angles say where the light travels, so the vector toward the sun is its negative. At
    // pitch -90 degrees the sine is -1 and the cosine 0, and the result points straight up.
    view3d.sun = {-fix_mul(sh, cp), -fix_mul(ch, cp), -sp};
    if (relight_hook) relight_hook();
    relight_pending = false;
    sun_valid = true;
    sun_heading_done = p.sun_heading;
    sun_pitch_done = p.sun_pitch;
    // A sun lower than 10 degrees casts the shadows of a 10-degree sun.
    int32_t limited = p.sun_pitch > SUN_SHADOW_PITCH ? SUN_SHADOW_PITCH : p.sun_pitch;
    binary_angle lp = static_cast<binary_angle>(limited);
    int32_t lsp = fix_sin(lp), lcp = fix_cos(lp);
    if (lsp == 0) {
        view3d.shadow_slope_x = view3d.shadow_slope_y = 0;
        return;
    }
    // Horizontal shift per unit of height, at an eighth of the sines' scale. That leaves room for
    // slopes below 8; the 10-degree limit keeps them to about 5.67.
    view3d.shadow_slope_x = static_cast<int32_t>(-((static_cast<int64_t>(sh) * lcp >> 3) / lsp));
    view3d.shadow_slope_y = static_cast<int32_t>(-((static_cast<int64_t>(ch) * lcp >> 3) / lsp));
}

void view3d_invalidate_tiles() {
    // No camera gives these values: x >> 22 lies in -512..511 and x >> 26 in -32..31.
    view3d.tile_x = view3d.tile_y = 0x7fffffff;
    view3d.sector_x = view3d.sector_y = 0x7fffffff;
}

void view3d_set_viewport(int x, int y, int w, int h) {
    view3d.vp_left = x;
    view3d.vp_top = y;
    view3d.vp_width = w;
    view3d.vp_height = h;
    view3d.vp_right = x + w - 1;
    view3d.vp_bottom = y + h - 1;
    screen_set_clip(x, y, view3d.vp_right, view3d.vp_bottom);
    if (w > 0 && h > 0) {
        // w / h over 16, as a fraction of 2^31, so ratios below 16 fit; view3d_scale_z undoes the
        // 16 by shifting 27 instead of 31. For 640 x 480 this is 178956970, and z grows by 4/3.
        view3d.aspect = static_cast<int32_t>(static_cast<int64_t>(w) * 2147483647 / (h * 16));
        view3d.aspect_inverse =
            static_cast<int32_t>(static_cast<int64_t>(h) * 2147483647 / (w * 16));
    }
}

void view3d_clear(uint32_t pattern) {
    gfx_fill_rect_dither(
        pattern, gfx_rect{view3d.vp_left, view3d.vp_top, view3d.vp_width, view3d.vp_height});
}

void view3d_world_to_view(int32_t x, int32_t y, int32_t z, vector3& out) {
    const int32_t* m = view3d.matrix.m;
    // Differences wrap like the positions themselves.
    int32_t dx =
        static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(view3d.camera.x));
    int32_t dy =
        static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(view3d.camera.y));
    int32_t dz =
        static_cast<int32_t>(static_cast<uint32_t>(z) - static_cast<uint32_t>(view3d.camera.z));
    for (int r = 0; r < 3; r++) {
        int32_t v = fix_mul_sum3(m[r * 3], dx, m[r * 3 + 1], dy, m[r * 3 + 2], dz);
        (&out.x)[r] = v;
    }
}

void view3d_world_row_to_view(int32_t x, int32_t y, int32_t step, const int32_t* z, int n,
                              vector3* out) {
    if (n <= 0) return;
    const int32_t* m = view3d.matrix.m;
    const viewpoint& c = view3d.camera;
    int64_t dy_first = static_cast<int64_t>(y) - c.y;
    // The difference changes evenly with k, so if the first and the last fit 32 bits, those
    // between do too.
    int64_t dy_last = dy_first + static_cast<int64_t>(step) * (n - 1);
    // Where a difference wraps, as it does for points half the world from the camera, the
    // steps would not: each point then goes on its own.
    if (dy_first < INT32_MIN || dy_first > INT32_MAX || dy_last < INT32_MIN ||
        dy_last > INT32_MAX) {
        for (int k = 0; k < n; k++)
            view3d_world_to_view(x, static_cast<int32_t>(static_cast<uint32_t>(y) +
                                                         static_cast<uint32_t>(step) * k),
                                 z[k], out[k]);
        return;
    }
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(c.x));
    int32_t dy = static_cast<int32_t>(dy_first);
    // Kept unrounded: rounding happens once per output point, so no error builds up along the row.
    // Unsigned, so that an overflow is defined to wrap.
    uint64_t sum[3], along[3];
    for (int r = 0; r < 3; r++) {
        sum[r] = fix_prod(m[r * 3], dx) + fix_prod(m[r * 3 + 1], dy);
        along[r] = fix_prod(m[r * 3 + 1], step);
    }
    for (int k = 0; k < n; k++) {
        int32_t dz =
            static_cast<int32_t>(static_cast<uint32_t>(z[k]) - static_cast<uint32_t>(c.z));
        out[k] = {fix_round31(sum[0] + fix_prod(m[2], dz)),
                  fix_round31(sum[1] + fix_prod(m[5], dz)),
                  fix_round31(sum[2] + fix_prod(m[8], dz))};
        for (int r = 0; r < 3; r++) sum[r] += along[r];
    }
}

void view3d_set_camera(const viewpoint& camera) {
    view3d_state& s = view3d;
    s.camera = camera;
    int32_t ground = terrain_height(camera.x, camera.y);
    // A camera at or below the ground is lifted to 1 ft above it; the steps below use this z, not
    // the caller's.
    if (ground >= s.camera.z) s.camera.z = ground + 0x100;
    s.height_above_ground = s.camera.z - ground;
    int32_t x = s.camera.x, y = s.camera.y;
    s.in_world = x >= 0 && x <= 0x0fffffff && y >= 0 && y <= 0x0fffffff;
    // The arithmetic shift rounds down and the mask matches it, so x = -1 is tile -1 at position
    // 0x3fffff, never a negative position.
    s.tile_x = x >> 22;
    s.tile_y = y >> 22;
    s.tile_pos_x = x & 0x3fffff;
    s.tile_pos_y = y & 0x3fffff;
    // The sector grid starts 6 sectors before the world's origin (6 << 26 = 0x18000000), so
    // positions inside the world fall in sectors 6..9.
    int32_t sx = static_cast<int32_t>(static_cast<uint32_t>(x) + 0x18000000u);
    int32_t sy = static_cast<int32_t>(static_cast<uint32_t>(y) + 0x18000000u);
    s.sector_x = sx >> 26;
    s.sector_y = sy >> 26;
    s.sector_pos_x = sx & 0x3ffffff;
    s.sector_pos_y = sy & 0x3ffffff;
    s.matrix = s.camera.m;
    matrix_get_angles(s.matrix, &s.heading, &s.pitch, &s.roll);
    s.roll_sin = fix_sin(s.roll);
    s.roll_cos = fix_cos(s.roll);
    const int32_t* m = s.matrix.m;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 2; c++) {
            mul_table_17(m[r * 3 + c], s.sector_table[r][c]);
            mul_table_257(m[r * 3 + c], s.post_table[r][c]);
        }
        mul_table_257_z(m[r * 3 + 2], s.height_table[r]);
        for (int c = 0; c < 3; c++) {
            mul_table_65a(m[r * 3 + c], s.coarse_table[r][c]);
            mul_table_65b(m[r * 3 + c], s.fine_table[r][c]);
        }
    }
    // From the camera to its tile's lowest corner at height 0; other tiles are reached from the
    // result by adding table entries.
    vector3 t = {-s.tile_pos_x, -s.tile_pos_y, -s.camera.z};
    matrix_mul_vector(s.matrix, t, s.to_tile_origin);
    t = {-s.sector_pos_x, -s.sector_pos_y, -s.camera.z};
    matrix_mul_vector(s.matrix, t, s.to_sector_origin);
    const view3d_params& p = s.params;
    s.cloud_position = s.camera.z < p.cloud_base ? 0 : s.camera.z < p.cloud_top ? 1 : 2;
    // Pitch is negative for a raised sun, hence the <=. Below the cloud base shadows also need
    // cloud_layer 0; inside the cloud there are none.
    s.shadows_on = (p.flags & VIEW_SHADOWS) && p.light_level == 0 &&
                   p.sun_pitch <= SUN_SHADOW_PITCH &&
                   (s.cloud_position == 2 || (s.cloud_position == 0 && p.cloud_layer == 0));
}

// Pitch comes from the vertical part of the forward row, heading from its horizontal parts, roll
// from the vertical parts of the right and up rows.
void matrix_get_angles(const matrix3& m, binary_angle* heading, binary_angle* pitch,
                       binary_angle* roll) {
    binary_angle p = fix_asin(m.m[5]);
    *pitch = p;
    // Looking straight up or down, the forward row has no horizontal part to take a heading from,
    // so heading and roll are both set to 0.
    if (p == 0x40000000u || p == 0xC0000000u) {
        *heading = 0;
        *roll = 0;
        return;
    }
    *heading = fix_atan2(m.m[3], m.m[4]);
    *roll = fix_atan2(-m.m[2], m.m[8]);
}

binary_angle matrix_get_heading(const matrix3& m) {
    binary_angle h, p, r;
    matrix_get_angles(m, &h, &p, &r);
    return h;
}

/*
 * Paints the sky and ground of a frame, draws attitude balls and tests whether terrain hides one
 * point from another. The frame steps and the plain balls turn pitch and roll into a line with
 * horizon_compute, then fill long strips beside it through the 2D view. Near 80 degrees of pitch,
 * up or down, that gives way to one colour over the whole rectangle. sky_draw_background comes
 * before the terrain and sky_draw_extras after it, and a view that the first leaves unpainted is
 * cleared by the second.
 */
#include "library/3dvisual/sky.h"

#include <cstdlib>

#include "library/3dvisual/clouds.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/starmap.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrcols.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/viewgrid.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"

namespace {

constexpr uint8_t SKY_COLOUR = 156;
constexpr uint8_t HAZE_COLOUR = 166;
constexpr uint32_t HAZE_PATTERN = 166u | 167u << 8 | 166u << 16 | 167u << 24;
constexpr uint8_t CLOUD_TOP_COLOUR = 166;
// In binary angles a quarter turn is 0x40000000, so this is 80/90 of it. Replacing steeper
// horizons with a single fill keeps the cosine that horizon_compute divides by away from zero.
constexpr int32_t PITCH_80 = 0x38e38e39;
constexpr int32_t PITCH_90 = 0x40000000;
// Far beyond any window: the horizon polygons' outer edge.
constexpr int32_t FAR_UP = 1 << 28;
// The horizon's two points: 100 units sideways for each unit ahead.
constexpr int32_t SIDEWAYS = 2560000, AHEAD = 25600;
// Plane units, 1000 to a pixel. A square of half side 22000 covers a window of up to 31 x 31 at
// any roll, since the window's corner is 500 * 31 * 1.414 = 21920 from the centre.
constexpr int32_t BALL_HALF = 22000, BALL_RIM = 24000, BALL_BEND = 21000;

int32_t (*los_height)(int32_t, int32_t) = terrain_height;

// The multiplication copies the colour into all four pattern bytes: 156 (0x9c) gives 0x9c9c9c9c.
uint32_t solid(uint8_t c) {
    return 0x01010101u * c;
}

bool layer_counts() {
    const view3d_params& p = view3d.params;
    return (p.flags & VIEW_CLOUDS) || p.cloud_layer == 1;
}

bool clouds_shown() {
    return view3d.params.flags & VIEW_CLOUDS;
}

int32_t mul(int32_t a, int32_t b) {
    return fix_mul_sum3(a, b, 0, 0, 0, 0);
}

// The product needs 64 bits: 500 * 640 * 2560000 is far beyond 32. ahead must not be zero.
int32_t plane(int64_t units, int32_t v, int32_t ahead) {
    return static_cast<int32_t>(units * v / ahead);
}

// The 2D view's windows on a rectangle: plane units -500 w .. 500 w by -500 h .. 500 h.
void set_plane_view(int32_t x, int32_t y, int32_t w, int32_t h) {
    view2d_set_window(x, y, w, h, -500 * w, -500 * h, 500 * w, 500 * h);
    view2d_set_origin(0, 0);
    view2d_set_heading(0);
}

// The corners must follow each other around the outline, because they are linked in the order
// given.
void fill4(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
           int32_t dy, uint32_t pattern) {
    poly_vertex v[4] = {};
    const int32_t xy[4][2] = {{ax, ay}, {bx, by}, {cx, cy}, {dx, dy}};
    for (int i = 0; i < 4; i++) {
        v[i].x = xy[i][0];
        v[i].y = xy[i][1];
        v[i].next = i < 3 ? &v[i + 1] : nullptr;
    }
    view2d_draw_poly_flat(v, pattern);
}

void fill_below(const horizon_line& l, uint32_t pattern) {
    fill4(l.p1x - l.ux, l.p1y - l.uy, l.p1x, l.p1y, l.p2x, l.p2y, l.p2x - l.ux, l.p2y - l.uy,
          pattern);
}

void fill_above(const horizon_line& l, uint32_t pattern) {
    fill4(l.p1x, l.p1y, l.p1x + l.ux, l.p1y + l.uy, l.p2x + l.ux, l.p2y + l.uy, l.p2x, l.p2y,
          pattern);
}

horizon_line camera_horizon() {
    return horizon_compute(view3d.pitch, view3d.roll, view3d.vp_width, view3d.vp_height);
}

void set_camera_plane_view() {
    set_plane_view(view3d.vp_left, view3d.vp_top, view3d.vp_width, view3d.vp_height);
}

void draw_cloud_layer(bool range) {
    if (range && clouds_shown()) clouds_collect();
}

// Sky above the band, the haze band, then the cloud layer.
void draw_sky_and_band(bool range) {
    horizon_line l = camera_horizon();
    int32_t sr = fix_sin(view3d.roll), cr = fix_cos(view3d.roll);
    // The window is 1000 units per pixel row, so before view3d_scale_z the band is an eighth of
    // its height: 50000 units, or 50 rows, for a height of 400.
    int32_t k = view3d_scale_z(500 * view3d.vp_height / 4);
    int32_t kx = mul(k, -sr), ky = mul(k, cr);
    int32_t saved[VIEW2D_WORDS];
    view2d_save(saved);
    set_camera_plane_view();
    fill4(l.p1x + kx, l.p1y + ky, l.p1x + l.ux, l.p1y + l.uy, l.p2x + l.ux, l.p2y + l.uy,
          l.p2x + kx, l.p2y + ky, solid(SKY_COLOUR));
    // The shade runs from full at the horizon to 0 at the band's top, where it meets the sky fill.
    // With clouds shown and cloud_position other than 2, the band is one flat colour instead.
    if (view3d.cloud_position == 2 || !clouds_shown()) {
        poly_vertex v[4] = {};
        const int32_t xy[4][3] = {{l.p1x, l.p1y, 0x7fffffff},
                                  {l.p1x + kx, l.p1y + ky, 0},
                                  {l.p2x + kx, l.p2y + ky, 0},
                                  {l.p2x, l.p2y, 0x7fffffff}};
        for (int i = 0; i < 4; i++) {
            v[i].x = xy[i][0];
            v[i].y = xy[i][1];
            v[i].shade = xy[i][2];
            v[i].next = i < 3 ? &v[i + 1] : nullptr;
        }
        view2d_draw_poly_gouraud(v, HAZE_PATTERN);
    } else {
        fill4(l.p1x, l.p1y, l.p1x + kx, l.p1y + ky, l.p2x + kx, l.p2y + ky, l.p2x, l.p2y,
              solid(HAZE_COLOUR));
    }
    draw_cloud_layer(range);
    view2d_restore(saved);
    screen_set_clip(view3d.vp_left, view3d.vp_top, view3d.vp_right, view3d.vp_bottom);
}

// Pitch and roll of a viewpoint's forward and right vectors.
void ball_angles(const viewpoint& vp, int32_t* pitch, binary_angle* roll) {
    *pitch = static_cast<int32_t>(fix_asin(vp.m.m[5]));
    *roll = (*pitch == PITCH_90 || *pitch == -PITCH_90) ? 0 : fix_atan2(-vp.m.m[2], vp.m.m[8]);
}

// Steps shared by both balls; false when a whole-rectangle fill ended the drawing.
bool ball_begin(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pitch, uint32_t ground,
                uint32_t sky) {
    // The viewport and the 2D windows are not put back after a ball, so later drawing has to set
    // its own.
    view3d_set_viewport(x, y, w, h);
    set_plane_view(x, y, w, h);
    if (pitch > PITCH_80) {
        view3d_clear(sky);
        return false;
    }
    if (pitch < -PITCH_80) {
        view3d_clear(ground);
        return false;
    }
    return true;
}

}  // namespace

// Projects two level points far to the left and right. The pitch must keep its cosine clear of
// zero. With pitch and roll 0 and w = 640, P1.x is about 320000 * -2560000 / 25600 = -32000000, a
// hundred times the window's half width, so the line's ends stay well outside.
horizon_line horizon_compute(binary_angle pitch, binary_angle roll, int32_t w, int32_t h) {
    int32_t sp = fix_sin(pitch), cp = fix_cos(pitch);
    int32_t sr = fix_sin(roll), cr = fix_cos(roll);
    // A level point ahead drops below the view's centre as the nose rises; the roll turns it.
    int32_t ahead = mul(AHEAD, cp), up = -mul(AHEAD, sp);
    auto point = [&](int32_t side, int32_t* px, int32_t* py) {
        int32_t x = fix_mul_sum3(side, cr, up, -sr, 0, 0);
        int32_t z = view3d_scale_z(fix_mul_sum3(side, sr, up, cr, 0, 0));
        *px = plane(500LL * w, x, ahead);
        *py = plane(500LL * h, z, ahead);
    };
    horizon_line l;
    point(-SIDEWAYS, &l.p1x, &l.p1y);
    point(SIDEWAYS, &l.p2x, &l.p2y);
    l.ux = mul(FAR_UP, -sr);
    l.uy = mul(FAR_UP, cr);
    return l;
}

void sky_draw_background() {
    // Here, and with the nose 80 degrees or more up, sky_draw_extras clears the whole view, so
    // ground painted now would be lost.
    if (view3d.cloud_position == 1 && layer_counts()) return;
    int32_t pitch = static_cast<int32_t>(view3d.pitch);
    if (pitch >= PITCH_80) return;
    uint32_t ground = solid(pal3d_remap[terrain_ground_colour & 255]);
    uint32_t top = solid(pal3d_remap[CLOUD_TOP_COLOUR]);
    if (pitch <= -PITCH_80) {
        view3d_clear(view3d.cloud_position == 2 && layer_counts() ? top : ground);
        return;
    }
    int32_t saved[VIEW2D_WORDS];
    view2d_save(saved);
    set_camera_plane_view();
    fill_below(camera_horizon(), view3d.cloud_position == 2 && clouds_shown() ? top : ground);
    view2d_restore(saved);
    screen_set_clip(view3d.vp_left, view3d.vp_top, view3d.vp_right, view3d.vp_bottom);
}

// cloudgrid_setup runs on every call, even when the view becomes a single fill. A zero result
// suppresses both the preparation and the collection of clouds, and preparation has to precede
// collection.
void sky_draw_extras() {
    bool range = cloudgrid_setup() != 0;
    if (range && clouds_shown()) cloudgrid_prepare();
    uint32_t in_cloud = solid(pal3d_remap[SKY_COLOUR]);
    if (view3d.cloud_position == 1 && layer_counts()) {
        view3d_clear(in_cloud);
        return;
    }
    int32_t pitch = static_cast<int32_t>(view3d.pitch);
    if (pitch <= -PITCH_80) return;
    // No horizon is drawn this steeply, so the haze band is dropped, but clouds and then sun and
    // stars still follow the fill.
    if (pitch >= PITCH_80) {
        view3d_clear(in_cloud);
        draw_cloud_layer(range);
        sky_draw_sun_stars();
        return;
    }
    draw_sky_and_band(range);
    sky_draw_sun_stars();
}

void horizon_draw_ball(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pitch, binary_angle roll,
                       uint32_t ground, uint32_t sky) {
    if (!ball_begin(x, y, w, h, pitch, ground, sky)) return;
    horizon_line l = horizon_compute(static_cast<binary_angle>(pitch), roll, w, h);
    fill_below(l, ground);
    fill_above(l, sky);
}

void horizon_draw_view(int32_t x, int32_t y, int32_t w, int32_t h, const viewpoint& vp,
                       uint32_t ground, uint32_t sky) {
    int32_t pitch;
    binary_angle roll;
    ball_angles(vp, &pitch, &roll);
    horizon_draw_ball(x, y, w, h, pitch, roll, ground, sky);
}

void horizon_draw_view_marker(int32_t x, int32_t y, int32_t w, int32_t h, const viewpoint& vp,
                              uint32_t ground, uint32_t sky) {
    int32_t pitch;
    binary_angle roll;
    ball_angles(vp, &pitch, &roll);
    if (!ball_begin(x, y, w, h, pitch, ground, sky)) return;
    int32_t sr = fix_sin(roll), cr = fix_cos(roll);
    // A square corner (a, b) turned by the roll.
    auto tx = [&](int32_t a, int32_t b) { return fix_mul_sum3(a, cr, b, -sr, 0, 0); };
    auto ty = [&](int32_t a, int32_t b) { return fix_mul_sum3(a, sr, b, cr, 0, 0); };
    const int32_t H = BALL_HALF;
    // The flat halves meet on the rolled centre line whatever the pitch; only the disc drawn over
    // them shows the nose rising or falling.
    fill4(tx(-H, 0), ty(-H, 0), tx(H, 0), ty(H, 0), tx(H, -H), ty(H, -H), tx(-H, -H), ty(-H, -H),
          ground);
    fill4(tx(-H, H), ty(-H, H), tx(H, H), ty(H, H), tx(H, 0), ty(H, 0), tx(-H, 0), ty(-H, 0), sky);
    int64_t e = static_cast<int64_t>(fix_sin(static_cast<binary_angle>(pitch))) * BALL_BEND /
                fix_sin(static_cast<binary_angle>(PITCH_80));
    // A level nose keeps the flat halves, and the division by e below is avoided.
    if (e == 0) return;
    int64_t c = (static_cast<int64_t>(BALL_RIM) * BALL_RIM - e * e) / (2 * e);
    int32_t c32 = static_cast<int32_t>(c);
    int32_t radius = static_cast<int32_t>(std::llabs(c) + std::llabs(e));
    // The disc may be far larger than the window: the 2D view clips it.
    view2d_draw_disc(mul(c32, -sr), mul(c32, cr), radius, e > 0 ? sky : ground);
}

void terrain_line_of_sight_set_height(int32_t (*height)(int32_t, int32_t)) {
    los_height = height ? height : terrain_height;
}

int terrain_line_of_sight(const vector3& a, const vector3& b, int shift) {
    // The highest post of the whole grid, last row and column included, known from the load on.
    if (a.z > terrain_grid_top && b.z > terrain_grid_top) return 1;
    int64_t d[3] = {int64_t(b.x) - a.x, int64_t(b.y) - a.y, int64_t(b.z) - a.z};
    int64_t fine[3], coarse[3], p[3] = {a.x, a.y, a.z};
    for (int i = 0; i < 3; i++) {
        // All the fine steps together make one coarse step. With shift 3 the samples lie at 0/64
        // to 7/64 of the segment, then at 1/8 to 7/8, 15 in all; shift 0 tests only a.
        fine[i] = d[i] >> (2 * shift);
        coarse[i] = d[i] >> shift;
    }
    auto blocked = [&]() {
        // Ground exactly at the sample's height does not block.
        return los_height(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1])) > p[2];
    };
    int n = 1 << shift;
    for (int s = 0; s < n; s++) {
        if (blocked()) return 0;
        for (int i = 0; i < 3; i++) p[i] += fine[i];
    }
    for (int s = 0; s < n - 1; s++) {
        if (blocked()) return 0;
        for (int i = 0; i < 3; i++) p[i] += coarse[i];
    }
    return 1;
}

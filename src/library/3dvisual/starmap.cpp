/*
 * Holds the zone's star records and draws them with the sun, using the camera matrix to turn
 * directions into view space. stars_load reads the file and hands it to stars_install, which keeps
 * its own copy. sky_draw_sun_stars chooses by light level between the sun with glare and the star
 * field, and draws the sun over the stars.
 */
#include "library/3dvisual/starmap.h"

#include <cstring>
#include <string>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d_setup.h"
#include "library/debug/debug.h"
#include "library/graphics/poly.h"
#include "library/os/file.h"
#include "library/system/memory.h"

starmap_stars_t starmap_stars = {nullptr, 0};

// Higher light levels bring out more classes. Stars are drawn only from STAR_LIGHT_LEVEL up, which
// already exceeds 0x20000000, so just classes 3, 4 and 7 can be held back.
const int32_t star_class_threshold[16] = {
    0, 0, 0x20000000, 0x40000000, 0x60000000, 0, 0x20000000, 0x40000000, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

constexpr uint8_t SUN_COLOUR = 191;
constexpr uint8_t STAR_COLOUR = 168;
constexpr int32_t GLARE_CONE = 0x78000000;
constexpr int32_t SUN_EDGE = 0x7a120;

bool fits(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Screen position of a view-space point in front of the camera (z already scaled); false when
// the projection's quotient does not fit 31 bits.
bool project(int32_t x, int32_t y, int32_t z, int32_t* sx, int32_t* sy) {
    // y must be positive. x = 0 lands on the middle column and x = y on the right edge; rows are
    // counted up from the bottom.
    int64_t qx = ((static_cast<int64_t>(x) + y) * view3d.vp_width >> 1) / y;
    int64_t qy = ((static_cast<int64_t>(z) + y) * view3d.vp_height >> 1) / y;
    if (!fits(qx) || !fits(qy) || !fits(view3d.vp_left + qx) || !fits(view3d.vp_bottom - qy))
        return false;
    *sx = static_cast<int32_t>(view3d.vp_left + qx);
    *sy = static_cast<int32_t>(view3d.vp_bottom - qy);
    return true;
}

void sun_disc() {
    // The shift leaves room to add SUN_EDGE without overflow.
    vector3 s = {view3d.sun.x >> 8, view3d.sun.y >> 8, view3d.sun.z >> 8}, v;
    matrix_mul_vector(view3d.matrix, s, v);
    if (v.y <= 0) return;
    int32_t z = view3d_scale_z(v.z);
    int32_t x1, y1, x2, y2;
    if (!project(v.x, v.y, z, &x1, &y1) || !project(v.x + SUN_EDGE, v.y, z, &x2, &y2)) return;
    // The radius is the projected offset of SUN_EDGE: straight ahead at y = 2^23 in a view 640
    // wide, 339 - 320 = 19 pixels.
    disc_fill_flat(0x01010101u * pal3d_remap[SUN_COLOUR], x2 - x1, x1, y1);
}

void stars_draw() {
    int32_t light = view3d.params.light_level;
    for (int32_t i = 0; i < starmap_stars.count; i++) {
        const star_record& r = starmap_stars.stars[i];
        // The mask keeps the class inside the 16 thresholds and the colours 168 to 183.
        int c = r.star_class & 15;
        if (light < star_class_threshold[c]) continue;
        vector3 d = {(r.x - 32) * 4096, (r.y - 32) * 4096, (r.z - 32) * 4096}, v;
        matrix_mul_vector(view3d.matrix, d, v);
        clip3d_plot_point(v.x, v.y, v.z, pal3d_remap[STAR_COLOUR + c]);
    }
}

}  // namespace

void stars_unload() {
    if (starmap_stars.stars) mem_free(starmap_stars.stars, __FILE__, __LINE__);
    starmap_stars = {nullptr, 0};
}

bool stars_install(const uint8_t* data, int32_t size) {
    // The old stars go first, so a bad length leaves none installed.
    stars_unload();
    if (size < 0 || size % 4 != 0) {
        FATAL("STARMAP.BIN file length is not a multiple of (sizeof) star.", __FILE__, __LINE__);
        return false;
    }
    if (size == 0) return true;
    starmap_stars.stars = static_cast<star_record*>(MEM_ALLOC(static_cast<size_t>(size)));
    memcpy(starmap_stars.stars, data, static_cast<size_t>(size));
    starmap_stars.count = size / 4;
    return true;
}

void stars_load() {
    const world3d_setup_t* s = world3d_setup_ptr ? world3d_setup_ptr : &world3d_setup;
    std::string name = std::string(s->zone_dir) + "STARMAP.BIN";
    int32_t size = 0;
    void* data = load_variable_file(name.c_str(), &size, __FILE__, __LINE__);
    stars_install(static_cast<const uint8_t*>(data), data ? size : 0);
    if (data) mem_free(data, __FILE__, __LINE__);
}

void sky_draw_sun_stars() {
    const view3d_params& p = view3d.params;
    // With clouds on, sun and stars appear only when cloud_position is 2.
    if ((p.flags & VIEW_CLOUDS) && view3d.cloud_position != 2) return;
    bool sun_up = p.sun_pitch <= SUN_SHADOW_PITCH;
    if (p.light_level < STAR_LIGHT_LEVEL) {
        if (!sun_up) return;
        const int32_t* m = view3d.matrix.m;
        int32_t f = fix_mul_sum3(view3d.sun.x, m[3], view3d.sun.y, m[4], view3d.sun.z, m[5]);
        // f is the cosine between sun and view direction, so glare starts at 0.9375, about 20
        // degrees off. The excess is below 2^27, so times 16 it still fits int32.
        if (f > GLARE_CONE) pal3d_glare_request = (f - GLARE_CONE) * 16;
        sun_disc();
        return;
    }
    stars_draw();
    if (sun_up) sun_disc();
}

/*
 * Filters point effects by their depth in view space, files them in the display list, and later
 * turns the caller's view-space corners into clipped textured quads. An effect passes through here
 * twice: effect3d_file runs while the frame is collected, and effect3d_draw_sprite when its entry
 * is drawn. The camera, matrix and depth window in view3d must therefore be set before anything is
 * filed.
 */
#include "library/3dvisual/effect3d.h"

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/memory.h"

uint32_t effect3d_random() {
    return lib_looks_random_step() & 0x7fff0000u;
}

int32_t effect3d_random15() {
    return static_cast<int32_t>(effect3d_random() >> 16);
}

bool effect3d_camera_side(int32_t z) {
    const view3d_params& p = view3d.params;
    switch (view3d.cloud_position) {
        case 0:
            return z < p.cloud_base;
        case 2:
            return z > p.cloud_top;
        default:
            return false;
    }
}

bool effect3d_file(int32_t type, int32_t x, int32_t y, int32_t z, void* ref) {
    const view3d_params& p = view3d.params;
    const int32_t* m = view3d.matrix.m;
    int32_t dx = effect3d_wrap_sub(x, view3d.camera.x);
    int32_t dy = effect3d_wrap_sub(y, view3d.camera.y);
    int32_t dz = effect3d_wrap_sub(z, view3d.camera.z);
    int32_t d = fix_mul_sum3(m[3], dx, m[4], dy, m[5], dz);
    // A point outside the window is a success with nothing filed, so the caller goes on to its
    // next effect.
    if (!(p.nearest_depth < d && d < p.farthest_depth)) return true;
    display_entry* e = objbuf_alloc();
    if (!e) return false;
    int32_t dist = approx_dist3d(dx, dy, dz);
    e->type = type;
    // The key is the distance, not the forward depth, and only takes the depth's sign: a point
    // behind the camera gets a negative key.
    e->depth = d < 0 ? -dist : dist;
    e->ref = ref;
    objbuf_insert(e);
    return true;
}

int32_t effect3d_step(int32_t v) {
    return fix_mul(v, world3d_effect_delta);
}

const uint8_t* effect3d_load_sprite(const char* name, int32_t size) {
    char path[200];
    const world3d_setup_t* s = world3d_setup_ptr ? world3d_setup_ptr : &world3d_setup;
    string_concat(path, sizeof path, s->common_dir, name);
    int32_t got = 0;
    auto* data = static_cast<uint8_t*>(load_variable_file(path, &got, __FILE__, __LINE__));
    if (!data || got != size) {
        // A buffer of the wrong length is released before the error, since the caller gets null
        // and could not free it.
        if (data) MEM_FREE(data);
        FATAL("Bad sprite file %s: %d bytes, not %d", __FILE__, __LINE__, path, got, size);
        return nullptr;
    }
    return data;
}

void effect3d_draw_sprite(const int32_t* x, const int32_t* z, int32_t y, const int32_t* u,
                          const int32_t* v, const poly_texture* tex) {
    poly_vertex quad[4] = {};
    for (int i = 0; i < 4; i++) {
        quad[i].x = x[i];
        quad[i].y = y;
        quad[i].z = z[i];
        quad[i].u = u[i];
        quad[i].v = v[i];
        quad[i].next = i < 3 ? &quad[i + 1] : nullptr;
    }
    poly_vertex* c = clip3d_project_tex(quad);
    // The clipper returns null when nothing of the quad is left in view.
    if (c) poly_textured_raw(c, tex);
}

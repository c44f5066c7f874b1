/*
 * Draws an object's shadow by flattening its points onto a horizontal plane and walking its face
 * list with a visitor that fills the facing polygons in one colour. shadow_draw stores the
 * distance from the display entry, then shadow_draw_instance picks the level of detail, finds the
 * plane, tests the flattened box against the view, projects the points and starts the walk. One
 * shadow_state carries the results between these steps and the visitor. Sub-instances re-enter
 * shadow_draw_instance from inside the walk, with a state of their own.
 */
#include "library/3dvisual/shadows.h"

#include <algorithm>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/facelist.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/polydraw.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"

namespace {

constexpr uint8_t SHADOW_COLOUR = 2;
// The highest coordinate on either axis. Shifted right by 22 it gives 63, the last tile index
// land_on_object can use.
constexpr int32_t WORLD_LAST = 0x0fffffff;

// One shadow being drawn; sub-instances nest their own on the C++ stack.
struct shadow_state {
    object_instance* inst;
    const object_3d* def;
    uint32_t state;
    int32_t scaled, scale[3];
    shadow_point at;
    vector3 view;  // the shadow point in view space
    matrix3 to_world;
    // Kept here and not in polydraw_last_facing, so a shadow does not disturb the facing of
    // ordinary polygons.
    int32_t last_winding;
    bool clipped;
    poly_vertex* points;
};

// One buffer per nesting depth, because a sub-instance is drawn in the middle of its parent's walk
// and the parent's points are still needed afterwards.
poly_vertex point_buffers[OBJ_MAX_NESTING + 1][OBJ_MAX_POINTS];

// A definition point (or box corner) flattened onto the plane, in view space.
void flatten(const shadow_state& s, const int16_t* p, poly_vertex& out) {
    vector3 v = {p[0] * 16, p[1] * 16, p[2] * 16}, w;
    if (s.scaled) {
        v.x = inst3d_scale(v.x, s.scale[0]);
        v.y = inst3d_scale(v.y, s.scale[1]);
        v.z = inst3d_scale(v.z, s.scale[2]);
    }
    matrix_mul_vector(s.to_world, v, w);
    int64_t e = static_cast<int64_t>(s.at.h) + w.z;
    vector3 flat = {w.x + shadow_slide(e, view3d.shadow_slope_x),
                    w.y + shadow_slide(e, view3d.shadow_slope_y), 0},
            r;
    matrix_mul_vector(view3d.matrix, flat, r);
    out.x = s.view.x + r.x;
    out.y = s.view.y + r.y;
    out.z = view3d_scale_z(s.view.z + r.z);
}

// Returns 0 when the whole flattened box is beyond one boundary, 2 when all of it is inside, else
// 1 for clipping. Without bounds nothing can be ruled out, so the answer is 1.
int visibility(const shadow_state& s) {
    if (!s.def->has_bounds) return 1;
    int32_t and_code = -1, or_code = 0;
    for (int i = 0; i < 8; i++) {
        poly_vertex v;
        flatten(s, s.def->bounds[i], v);
        int32_t c = clip3d_outcode(v.x, v.y, v.z);
        and_code &= c;
        or_code |= c;
    }
    return and_code ? 0 : or_code ? 1 : 2;
}

// Projects the flattened points; one outside the view sends the shadow down the clipping path.
void project_points(shadow_state& s) {
    for (int i = 0; i < s.def->point_count; i++) {
        poly_vertex& p = s.points[i];
        flatten(s, s.def->points + 3 * i, p);
        p.outcode = clip3d_outcode(p.x, p.y, p.z);
        // Raised even when the box was found wholly inside, since the unclipped path would
        // otherwise use this point's placeholder screen position of 0, 0.
        if (p.outcode) s.clipped = true;
        p.sx = p.outcode ? 0 : view3d_project_x(p.x, p.y);
        p.sy = p.outcode ? 0 : view3d_project_y(p.z, p.y);
    }
}

// The chain of the listed points; its outcodes' common and combined bits.
poly_vertex* build_chain(const shadow_state& s, const uint8_t* idx, int n, int stride,
                         poly_vertex* chain, int32_t* and_code, int32_t* or_code) {
    *and_code = -1;
    *or_code = 0;
    for (int i = 0; i < n; i++) {
        // Copied, so that linking leaves the points ready for the next polygon. The stride is 1
        // for a plane's index list and the entry size for a record.
        chain[i] = s.points[idx[i * stride]];
        chain[i].next = i + 1 < n ? &chain[i + 1] : nullptr;
        *and_code &= chain[i].outcode;
        *or_code |= chain[i].outcode;
    }
    return chain;
}

struct shadow_visitor final : facelist_visitor {
    shadow_state& s;
    explicit shadow_visitor(shadow_state& st) : s(st) {}
    uint32_t state() const override { return s.state; }
    int32_t last_winding() const override { return s.last_winding; }
    void set_last_winding(int32_t w) override { s.last_winding = w; }

    const uint8_t* record(const uint8_t* rec, bool detail) {
        poly_record r;
        // The detail flag affects the length: detail records of three modes lack the colour bytes,
        // and a wrong flag would misplace the vertices and the next record.
        if (!poly_record_decode(rec, 1 << 20, detail, &r)) {
            FATAL("Illegal render mode encountered in 3D object data.", __FILE__, __LINE__);
            return nullptr;
        }
        const uint8_t* next = rec + r.length;
        // Points and lines cast nothing and leave the last winding alone.
        if (r.mode == 0 || r.mode == 9 || r.mode == 1 || r.mode == 10) return next;
        poly_vertex chain[256];
        int32_t and_code, or_code;
        poly_vertex* list = build_chain(s, r.verts, r.count, r.stride, chain, &and_code, &or_code);
        if (s.clipped && and_code) return next;
        if (s.clipped && or_code) {
            list = clip3d_poly_flat(or_code, list, 0);
            if (!list) {
                s.last_winding = -1;
                return next;
            }
            s.last_winding = poly3d_winding_clipped(list);
        } else {
            s.last_winding = poly3d_winding(list);
        }
        if (r.mode == 21 || s.last_winding < 0) return next;
        uint8_t colour = pal3d_remap[SHADOW_COLOUR];
        if (r.mode == 6)
            poly_stipple_mesh(list, colour);
        else
            poly_stipple_50(list, colour);
        return next;
    }
    const uint8_t* polygon(const uint8_t* rec) override { return record(rec, false); }
    bool detail(const uint8_t* rec) override { return record(rec, true) != nullptr; }
    // Gives the winding of the flattened plane, 0 for one without points and -1 for one out of
    // view.
    int32_t plane(const uint8_t* idx, int n) override {
        if (n == 0) return 0;
        poly_vertex chain[256];
        int32_t and_code, or_code;
        poly_vertex* list = build_chain(s, idx, n, 1, chain, &and_code, &or_code);
        if (!s.clipped || !or_code) return poly3d_winding(list);
        if (and_code) return -1;
        poly_vertex* c = clip3d_poly_flat(or_code, list, 0);
        return c ? poly3d_winding_clipped(c) : -1;
    }
    bool sub_instance(uint8_t slot) override {
        object_instance* inst = s.inst;
        if (!inst->subs || slot >= inst->sub_count || !inst->subs[slot]) return true;
        object_instance* sub = inst->subs[slot];
        sub->distance = inst->distance;
        // The push has to come before the draw, as the stack depth selects the point buffer and
        // the parent's must not be overwritten.
        if (!objstack_push()) return false;
        shadow_draw_instance(sub);
        return objstack_pop();
    }
};

bool in_world(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x <= WORLD_LAST && y <= WORLD_LAST;
}

// Over sea level the shadow may land on the top of a receiving object standing there.
void land_on_object(shadow_point& at, const viewpoint& vp) {
    // The position must lie within the world, which the caller checks, or the index leaves the
    // table. The first matching object in the tile's list wins.
    object_instance* o = mobobj_tiles[at.x >> 22][at.y >> 22];
    const int32_t point[3] = {at.x, at.y, 0};
    for (; o; o = o->tile_next) {
        const object_3d* d = objects3d_get(o->object);
        if (!d || !(d->flags & OBJ_RECEIVES_SHADOW) || !object_point_in_box(o, point)) continue;
        at.z = d->height;
        at.h = std::max<int64_t>(static_cast<int64_t>(vp.z) - at.z, 0);
        at.x = vp.x + shadow_slide(at.h, view3d.shadow_slope_x);
        at.y = vp.y + shadow_slide(at.h, view3d.shadow_slope_y);
        return;
    }
}

}  // namespace

void shadow_draw(const display_entry* e) {
    auto* inst = static_cast<object_instance*>(e->ref);
    if (!inst) return;
    inst->distance = e->depth;
    shadow_draw_instance(inst);
}

void shadow_draw_instance(object_instance* inst) {
    const object_3d* d = objects3d_get(inst->object);
    if (!d || !inst->vp) return;
    // Zeroed, so an object that is not rotatable stays unscaled.
    shadow_state s{};
    s.inst = inst;
    s.state = inst->state;
    if (d->kind == OBJ_ROTATABLE) {
        if (d->sub_count) inst3d_update_tree(inst);
        s.scaled = inst->scaled;
        s.scale[0] = inst->scale_x;
        s.scale[1] = inst->scale_y;
        s.scale[2] = inst->scale_z;
    }
    // A distance of -1 marks the last level. A definition with lod_distance 1000 is kept at
    // distance 1000 and passed over at 1500.
    while (d->lod_distance != -1 && d->lod_distance < inst->distance)
        d = objects3d_table[d->lod_next];
    s.def = d;
    const viewpoint& vp = *inst->vp;
    s.at = shadow_plane(vp, view3d.cloud_position != 0);
    if (s.at.z == 0 && in_world(s.at.x, s.at.y)) land_on_object(s.at, vp);
    view3d_world_to_view(s.at.x, s.at.y, s.at.z, s.view);
    // World-aligned objects are fixed to the ground and cast no shadow.
    if (d->kind == OBJ_WORLD_ALIGNED) return;
    // The transpose of a rotation is its inverse, so this turns object axes back to world axes. It
    // must be ready before visibility flattens the box.
    matrix_transpose(s.to_world, vp.m);
    int vis = visibility(s);
    if (vis == 0 || !d->faces) return;
    s.clipped = vis == 1;
    s.points = point_buffers[std::min(objstack_depth(), OBJ_MAX_NESTING)];
    // Has to follow the setting of clipped, which it may raise, and precede the walk, which reads
    // the projected points.
    project_points(s);
    shadow_visitor v(s);
    facelist_walk(d->faces, v);
}

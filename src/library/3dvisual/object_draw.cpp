// Object drawing: the face-list interpreter over the definitions the reader checked.
#include "library/3dvisual/objects3d.h"

#include "library/3dvisual/facelist.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d_format.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/polydraw.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"

using namespace objects3d_format;

// The source name of the drawing's fatal errors.
constexpr const char* DRAW_SOURCE = "\\library\\3dvisual\\3dobjs1";

namespace {

// ---- drawing ------------------------------------------------------------------------------

struct draw_state {
    object_instance* inst;
    const object_3d* def;
    uint32_t state;
    vector3 pos;  // view space
    // Starts at 0 in object_draw; each drawn polygon replaces it, and the face-list walker reads
    // and sets it through draw_visitor.
    int32_t last_facing;
    int32_t scale[3];
    int32_t scaled;
    matrix3 transposed;
    matrix3 to_view;
    // Set from bounds_visibility and raised by transform_points when a point has an outcode; it
    // selects the clipping polygon routines.
    bool clipped;
    poly_vertex* points;
    const int32_t* lights;
};

// The object being drawn. Helpers read it instead of taking parameters, so a nested object_draw
// must run between objstack_push and objstack_pop.
draw_state cur;
draw_state stack[OBJ_MAX_NESTING];
int depth = 0;

// One buffer per nesting level plus one for the outermost object: depth runs from 0 to
// OBJ_MAX_NESTING. A parent's points must survive the drawing of its sub-objects.
poly_vertex point_buffers[OBJ_MAX_NESTING + 1][OBJ_MAX_POINTS];
int32_t light_buffers[OBJ_MAX_NESTING + 1][OBJ_MAX_NORMALS];

// Exchanges remap entries 17 to 28 with 29 to 40, and the paired textures. It is its own inverse,
// so object_draw calls it again to restore both tables.
void swap_markings() {
    for (int i = 0; i < 12; i++) {
        uint8_t t = pal3d_remap[17 + i];
        pal3d_remap[17 + i] = pal3d_remap[29 + i];
        pal3d_remap[29 + i] = t;
    }
    for (auto& pair : MARKING_TEXTURES) {
        poly_texture* t = objects3d_textures[pair[0]];
        objects3d_textures[pair[0]] = objects3d_textures[pair[1]];
        objects3d_textures[pair[1]] = t;
    }
}

// A corner or point of the current object in view space.
void place_rotatable(const int16_t* p, vector3& out) {
    // Stored coordinates are in steps of 16 units, so a stored 10 becomes 160 before scaling and
    // rotation.
    vector3 v = {p[0] * 16, p[1] * 16, p[2] * 16};
    if (cur.scaled) {
        v.x = inst3d_scale(v.x, cur.scale[0]);
        v.y = inst3d_scale(v.y, cur.scale[1]);
        v.z = inst3d_scale(v.z, cur.scale[2]);
    }
    matrix_mul_vector(cur.to_view, v, out);
    out.x += cur.pos.x;
    out.y += cur.pos.y;
    out.z += cur.pos.z;
}

// Six bytes make a point: three coarse table indices, then three fine ones. Each view coordinate
// is the object's position plus six lookups, with no multiplication. load_record refuses bytes
// above 64, so the indices are not checked here.
void place_packed(const uint8_t* p, vector3& out) {
    int32_t* o = &out.x;
    const int32_t* base = &cur.pos.x;
    for (int r = 0; r < 3; r++) {
        int32_t s = base[r];
        for (int c = 0; c < 3; c++)
            s += view3d.coarse_table[r][c][p[c]] + view3d.fine_table[r][c][p[3 + c]];
        o[r] = s;
    }
}

void place(int i, bool corner, vector3& out) {
    const object_3d& d = *cur.def;
    if (d.kind == OBJ_WORLD_ALIGNED)
        place_packed(corner ? d.bounds_packed[i] : d.points_packed + 6 * i, out);
    else
        place_rotatable(corner ? d.bounds[i] : d.points + 3 * i, out);
}

// 0: wholly outside, 1: needs clipping, 2: wholly inside.
int bounds_visibility() {
    // Without bounds nothing shows that the object is inside, so it takes the clipping path.
    if (!cur.def->has_bounds) return 1;
    int32_t xs[8], ys[8], zs[8];
    for (int i = 0; i < 8; i++) {
        vector3 v;
        place(i, true, v);
        xs[i] = v.x;
        ys[i] = v.y;
        zs[i] = v.z;
    }
    return clip3d_outcode_poly(xs, ys, zs, 8);
}

// Transforms and projects the points; a point outside the volume (bounds that do not hold
// it) sends the object down the clipping path.
void transform_points() {
    int32_t or_code = 0;
    for (int i = 0; i < cur.def->point_count; i++) {
        vector3 v;
        place(i, false, v);
        poly_vertex& p = cur.points[i];
        p.x = v.x;
        p.y = v.y;
        p.z = view3d_scale_z(v.z);
        p.outcode = clip3d_outcode(p.x, p.y, p.z);
        or_code |= p.outcode;
        if (!p.outcode) {
            p.sx = view3d_project_x(p.x, p.y);
            p.sy = view3d_project_y(p.z, p.y);
        } else {
            // A point with an outcode is not projected. The raised clipped flag then keeps the
            // object's polygons off the path that does no clipping.
            p.sx = p.sy = 0;
        }
    }
    if (or_code) cur.clipped = true;
}

void light_normals(int32_t* lights) {
    const object_3d& d = *cur.def;
    // Without bit 2 only the face normals, which come first, are lit; the others keep the zero set
    // below.
    int n = (view3d.params.object_textures & 2) ? d.normal_count : d.face_normal_count;
    vector3 sun;
    // Turning the sun once into the object's axes spares rotating each normal.
    matrix_mul_vector(cur.inst->vp->m, view3d.sun, sun);
    for (int i = 0; i < OBJ_MAX_NORMALS; i++) lights[i] = 0;
    for (int i = 0; i < n; i++) lights[i] = normal_light(d.normals + 3 * i, sun);
}

// Works on copies because it links the vertices into a chain. The count comes from one byte of the
// face list, so 256 places are enough.
int32_t plane_facing(const uint8_t* idx, int n) {
    poly_vertex chain[256];
    int32_t and_code = -1, or_code = 0;
    for (int i = 0; i < n; i++) {
        chain[i] = cur.points[idx[i]];
        chain[i].next = i + 1 < n ? &chain[i + 1] : nullptr;
        and_code &= chain[i].outcode;
        or_code |= chain[i].outcode;
    }
    if (n == 0) return 0;
    if (!cur.clipped || !or_code) return poly3d_winding(chain);
    // All points share an outside bit, so nothing of the plane is in view and clipping is not
    // needed.
    if (and_code) return -1;
    poly_vertex* c = clip3d_poly_flat(or_code, chain, 0);
    return c ? poly3d_winding_clipped(c) : -1;
}

// An empty or out-of-range slot counts as success, so the walk goes on. The sub-instance takes its
// parent's distance and chooses its level of detail by that.
bool draw_sub(uint8_t slot) {
    object_instance* inst = cur.inst;
    if (!inst->subs || slot >= inst->sub_count || !inst->subs[slot]) return true;
    object_instance* sub = inst->subs[slot];
    sub->distance = inst->distance;
    if (!objstack_push()) return false;
    object_draw(sub);
    return objstack_pop();
}

// The drawing's reading of a face list, over the current object.
struct draw_visitor final : facelist_visitor {
    uint32_t state() const override { return cur.state; }
    int32_t last_winding() const override { return cur.last_facing; }
    void set_last_winding(int32_t w) override { cur.last_facing = w; }
    const uint8_t* polygon(const uint8_t* rec) override {
        // The polygon routines keep the facing in a global that other objects also use, so it is
        // loaded from cur before the call and copied back after it.
        polydraw_last_facing = cur.last_facing;
        const uint8_t* p = cur.clipped ? polygon_draw_clip(rec, cur.points, cur.lights)
                                       : polygon_draw(rec, cur.points, cur.lights);
        cur.last_facing = polydraw_last_facing;
        return p;
    }
    bool detail(const uint8_t* rec) override {
        return cur.clipped ? polygon_draw_detail_clip(rec, cur.points, cur.lights) != nullptr
                           : polygon_draw_detail(rec, cur.points, cur.lights) != nullptr;
    }
    int32_t plane(const uint8_t* idx, int n) override { return plane_facing(idx, n); }
    bool sub_instance(uint8_t slot) override { return draw_sub(slot); }
};

}  // namespace

bool objstack_push() {
    if (depth >= OBJ_MAX_NESTING) {
        FATAL("Error - object complexity exceeded normal limits.", DRAW_SOURCE, __LINE__);
        return false;
    }
    // Only the pointers to points and lights are saved; their contents stay in the buffers of this
    // depth, which deeper objects do not use.
    stack[depth++] = cur;
    return true;
}

bool objstack_pop() {
    if (depth <= 0) {
        FATAL("Error - attempted to recurse back past start of object stack.", DRAW_SOURCE,
              __LINE__);
        return false;
    }
    cur = stack[--depth];
    return true;
}

int objstack_depth() {
    return depth;
}

// Picks the level of detail, sets up cur, tests the bounds, then transforms, lights and walks the
// face list. Expects inst->distance and inst->vp to be set.
void object_draw(object_instance* inst) {
    const object_3d* d = objects3d_get(inst->object);
    if (!d) {
        FATAL("Unknown 3D object %d", DRAW_SOURCE, __LINE__, inst->object);
        return;
    }
    cur.inst = inst;
    cur.state = inst->state;
    cur.last_facing = 0;
    if (d->kind == OBJ_ROTATABLE) {
        cur.scaled = inst->scaled;
        cur.scale[0] = inst->scale_x;
        cur.scale[1] = inst->scale_y;
        cur.scale[2] = inst->scale_z;
    } else {
        cur.scaled = 0;
    }
    bool markings =
        (inst->flags & INST_ALT_MARKINGS) && objects3d_texture_count >= OBJ_MIN_TEXTURES;
    if (markings) swap_markings();
    int32_t steps = 0;
    // With limits 1000, 5000 and -1, a distance of 3000 takes one step and stops at the second
    // definition. The loader has checked that chains end and name existing objects.
    while (d->lod_distance != -1 && d->lod_distance < inst->distance) {
        d = objects3d_table[d->lod_next];
        steps++;
    }
    cur.def = d;
    // Done for the outermost object only: one tree update places the sub-instances before draw_sub
    // reaches them. The callback runs first, ahead of the update and the reading of the position.
    if (d->kind == OBJ_ROTATABLE && depth == 0) {
        if (world3d_object_callback fn = world3d_get_object_callback()) fn(inst, steps);
        if (d->sub_count) inst3d_update_tree(inst);
    }
    view3d_world_to_view(inst->vp->x, inst->vp->y, inst->vp->z, cur.pos);
    if (d->kind == OBJ_ROTATABLE) {
        matrix_transpose(cur.transposed, inst->vp->m);
        // Object to world to view in one matrix, so place_rotatable needs a single multiplication
        // per point.
        matrix_multiply(view3d.matrix, cur.transposed, cur.to_view);
    }
    int vis = bounds_visibility();
    if (vis != 0) {
        cur.clipped = vis == 1;
        cur.points = point_buffers[depth];
        transform_points();
        if (d->kind == OBJ_ROTATABLE) {
            light_normals(light_buffers[depth]);
            cur.lights = light_buffers[depth];
        } else {
            cur.lights = d->light_table;
        }
        if (d->faces) {
            draw_visitor v;
            facelist_walk(d->faces, v);
        }
    }
    // Reached for invisible objects too; otherwise the swapped tables would carry over to the next
    // object.
    if (markings) swap_markings();
}

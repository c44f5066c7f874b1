#include "library/3dvisual/mobobjs.h"

#include <algorithm>
#include <cassert>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/viewgrid.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

object_instance* mobobj_tiles[MOBOBJ_TILES][MOBOBJ_TILES];

namespace {

constexpr int32_t WORLD_MAX = 0x0fffffff;
constexpr int32_t SHADOW_DEPTH_LIMIT = 0x80000;

mobobj_callback link_callback = nullptr;
mobobj_callback unlink_callback = nullptr;

// The area search holds the instance it will look at next, never the one it returned, and
// unlinking that instance moves it on: the caller may unlink or free its result freely.
struct search_state {
    int active;
    object_instance* next;
    int32_t x, y, z, radius;
    int32_t x_first, x_last, y_first, y_last;
    int32_t tile_x, tile_y;
} search;

bool in_world(int32_t x, int32_t y) {
    return x >= 0 && x <= WORLD_MAX && y >= 0 && y <= WORLD_MAX;
}

int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Forward depth of a world point from the camera.
int32_t forward_depth(int32_t x, int32_t y, int32_t z) {
    const int32_t* m = view3d.matrix.m;
    return fix_mul_sum3(m[3], wrap_sub(x, view3d.camera.x), m[4], wrap_sub(y, view3d.camera.y),
                        m[5], wrap_sub(z, view3d.camera.z));
}

int32_t signed_distance(int32_t x, int32_t y, int32_t z, int32_t d) {
    int32_t r = approx_dist3d(wrap_sub(x, view3d.camera.x), wrap_sub(y, view3d.camera.y),
                              wrap_sub(z, view3d.camera.z));
    return d < 0 ? -r : r;
}

const object_3d* collidable(const object_instance* inst, const object_instance* a,
                            const object_instance* b) {
    if (inst == a || inst == b) return nullptr;
    const object_3d* def = objects3d_get(inst->object);
    return def && (def->flags & OBJ_COLLIDABLE) ? def : nullptr;
}

int32_t clip_tile(int64_t v) {
    int64_t t = v >> 22;
    return static_cast<int32_t>(t < 0 ? 0 : t > MOBOBJ_TILES - 1 ? MOBOBJ_TILES - 1 : t);
}

bool within(int32_t v, int32_t a, int32_t b, int32_t r) {
    int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    return v >= lo - r && v <= hi + r;
}

// The offset of a point in the instance's frame: one rounded dot product per matrix row.
void local_offset(const object_instance* inst, const int32_t* p, int32_t out[3]) {
    const viewpoint& vp = *inst->vp;
    int32_t dx = wrap_sub(p[0], vp.x), dy = wrap_sub(p[1], vp.y), dz = wrap_sub(p[2], vp.z);
    for (int r = 0; r < 3; r++)
        out[r] = fix_mul_sum3(vp.m.m[r * 3], dx, vp.m.m[r * 3 + 1], dy, vp.m.m[r * 3 + 2], dz);
}

}  // namespace

void mobobj_reset() {
    for (auto& row : mobobj_tiles)
        for (auto& head : row) head = nullptr;
    mobobj_clear_callbacks();
}

void mobobj_clear_callbacks() {
    link_callback = unlink_callback = nullptr;
    search.active = 0;
    search.next = nullptr;
}

void mobobj_set_link_callback(mobobj_callback fn) {
    link_callback = fn;
}
void mobobj_set_unlink_callback(mobobj_callback fn) {
    unlink_callback = fn;
}

void mobobj_link(object_instance* inst) {
    int32_t x = inst->vp->x, y = inst->vp->y;
    if (!in_world(x, y)) return;
    assert(inst->tile_slot == 0 && "instance linked twice");
    object_instance*& head = mobobj_tiles[x >> 22][y >> 22];
    inst->tile_prev = nullptr;
    inst->tile_next = head;
    if (head) head->tile_prev = inst;
    head = inst;
    inst->tile_slot = 1 + (x >> 22) * MOBOBJ_TILES + (y >> 22);
    if (link_callback) link_callback(inst);
}

void mobobj_unlink(object_instance* inst) {
    // The list it is filed in, wherever its position now is.
    int32_t slot = inst->tile_slot - 1;
    if (slot < 0 || slot >= MOBOBJ_TILES * MOBOBJ_TILES) return;
    if (search.active && search.next == inst) search.next = inst->tile_next;
    if (inst->tile_prev)
        inst->tile_prev->tile_next = inst->tile_next;
    else
        mobobj_tiles[slot / MOBOBJ_TILES][slot % MOBOBJ_TILES] = inst->tile_next;
    if (inst->tile_next) inst->tile_next->tile_prev = inst->tile_prev;
    inst->tile_slot = 0;
    if (unlink_callback) unlink_callback(inst);
}

void mobobj_move_to(object_instance* inst, int32_t x, int32_t y, int32_t z) {
    viewpoint& vp = *inst->vp;
    if ((vp.x >> 22) == (x >> 22) && (vp.y >> 22) == (y >> 22)) {
        vp.x = x, vp.y = y, vp.z = z;
        return;
    }
    mobobj_unlink(inst);
    vp.x = x, vp.y = y, vp.z = z;
    mobobj_link(inst);
}

void mobobj_move_by(object_instance* inst, int32_t dx, int32_t dy, int32_t dz) {
    const viewpoint& vp = *inst->vp;
    mobobj_move_to(inst, static_cast<int32_t>(static_cast<uint32_t>(vp.x) + dx),
                   static_cast<int32_t>(static_cast<uint32_t>(vp.y) + dy),
                   static_cast<int32_t>(static_cast<uint32_t>(vp.z) + dz));
}

void mobobj_collect_tile() {
    int32_t tx = viewgrid_tile.x, ty = viewgrid_tile.y;
    if (tx < 0 || tx >= MOBOBJ_TILES || ty < 0 || ty >= MOBOBJ_TILES) return;
    const view3d_params& p = view3d.params;
    bool shown = p.flags & VIEW_CLOUDS;
    int cp = view3d.cloud_position;
    if (cp == 1 && (shown || p.cloud_layer == 1)) return;
    bool normal = cp == 0 || (!shown && p.cloud_layer == 0);
    for (object_instance* inst = mobobj_tiles[tx][ty]; inst; inst = inst->tile_next) {
        const viewpoint& vp = *inst->vp;
        if (normal ? shown && vp.z >= p.cloud_base : vp.z <= p.cloud_top) continue;
        int32_t d = forward_depth(vp.x, vp.y, vp.z);
        if (!(p.nearest_depth < d && d < p.farthest_depth)) continue;
        display_entry* e = objbuf_alloc();
        if (!e) return;
        e->type = DISPLAY_MOBILE;
        e->depth = signed_distance(vp.x, vp.y, vp.z, d);
        e->ref = inst;
        const object_3d* def = objects3d_get(inst->object);
        display_entry* s = nullptr;
        if (view3d.shadows_on && def && (def->flags & OBJ_CASTS_SHADOW)) {
            shadow_point sp = shadow_plane(vp, !normal);
            int32_t sd = forward_depth(sp.x, sp.y, sp.z);
            if (p.nearest_depth < sd && sd < SHADOW_DEPTH_LIMIT) {
                s = objbuf_alloc();
                if (!s) {
                    objbuf_insert(e);
                    return;
                }
                s->type = DISPLAY_SHADOW;
                s->depth = signed_distance(sp.x, sp.y, sp.z, sd);
                s->data[0] = sp.x, s->data[1] = sp.y, s->data[2] = sp.z;
                s->ref = inst;
            }
        }
        // The shadow lies under the object on the ground, over it on the cloud top.
        if (s && normal) objbuf_insert(s);
        objbuf_insert(e);
        if (s && !normal) objbuf_insert(s);
    }
}

void mobobj_draw(const display_entry* e) {
    auto* inst = static_cast<object_instance*>(e->ref);
    if (!inst) return;
    const view3d_params& p = view3d.params;
    if (inst == p.own_object && !(p.flags & VIEW_OWN_OBJECT)) return;
    inst->distance = e->depth;
    object_draw(inst);
}

object_instance* mobobj_near_point(const int32_t* point, const object_instance* exclude_a,
                                   const object_instance* exclude_b) {
    if (!in_world(point[0], point[1])) return nullptr;
    for (object_instance* inst = mobobj_tiles[point[0] >> 22][point[1] >> 22]; inst;
         inst = inst->tile_next) {
        const object_3d* def = collidable(inst, exclude_a, exclude_b);
        if (!def) continue;
        const viewpoint& vp = *inst->vp;
        if (approx_dist3d(wrap_sub(point[0], vp.x), wrap_sub(point[1], vp.y),
                          wrap_sub(point[2], vp.z)) < def->radius)
            return inst;
    }
    return nullptr;
}

object_instance* mobobj_segment_hit(const int32_t* a, const int32_t* b,
                                    const object_instance* exclude_a,
                                    const object_instance* exclude_b) {
    if (!in_world(a[0], a[1]) || !in_world(b[0], b[1])) return nullptr;
    int32_t x0 = a[0] >> 22, x1 = b[0] >> 22, y0 = a[1] >> 22, y1 = b[1] >> 22;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    vector3 va = {a[0], a[1], a[2]}, vb = {b[0], b[1], b[2]};
    object_instance* best = nullptr;
    int32_t best_distance = 0x7fffffff;
    for (int32_t tx = x0; tx <= x1; tx++)
        for (int32_t ty = y0; ty <= y1; ty++)
            for (object_instance* inst = mobobj_tiles[tx][ty]; inst; inst = inst->tile_next) {
                const object_3d* def = collidable(inst, exclude_a, exclude_b);
                if (!def) continue;
                const viewpoint& vp = *inst->vp;
                int32_t r = def->radius;
                if (!within(vp.x, a[0], b[0], r) || !within(vp.y, a[1], b[1], r) ||
                    !within(vp.z, a[2], b[2], r))
                    continue;
                int32_t d = point_segment_distance(va, vb, vector3{vp.x, vp.y, vp.z});
                if (d < r && d < best_distance) {
                    best = inst;
                    best_distance = d;
                }
            }
    return best;
}

object_instance* mobobj_search(const int32_t* centre, int32_t radius, int resume) {
    search_state& s = search;
    if (resume) {
        if (!s.active) {
            fatal_error("Attempted to continue completed search.", __FILE__, __LINE__);
            return nullptr;
        }
    } else {
        if (!in_world(centre[0], centre[1])) return nullptr;
        s.x = centre[0], s.y = centre[1], s.z = centre[2];
        s.radius = radius;
        // 64 bits: a centre near the edge with a large radius leaves the 32-bit range.
        s.x_first = clip_tile(static_cast<int64_t>(s.x) - radius);
        s.x_last = clip_tile(static_cast<int64_t>(s.x) + radius);
        s.y_first = clip_tile(static_cast<int64_t>(s.y) - radius);
        s.y_last = clip_tile(static_cast<int64_t>(s.y) + radius);
        // A negative radius still looks at the centre's own tile.
        s.x_first = std::min(s.x_first, s.x >> 22), s.x_last = std::max(s.x_last, s.x >> 22);
        s.y_first = std::min(s.y_first, s.y >> 22), s.y_last = std::max(s.y_last, s.y >> 22);
        s.tile_x = s.x_first, s.tile_y = s.y_first;
        s.next = mobobj_tiles[s.tile_x][s.tile_y];
        s.active = 1;
    }
    for (;;) {
        while (s.next) {
            object_instance* inst = s.next;
            s.next = inst->tile_next;
            const viewpoint& vp = *inst->vp;
            if (approx_dist3d(wrap_sub(vp.x, s.x), wrap_sub(vp.y, s.y), wrap_sub(vp.z, s.z)) <
                s.radius)
                return inst;
        }
        if (++s.tile_y > s.y_last) {
            s.tile_y = s.y_first;
            if (++s.tile_x > s.x_last) {
                s.active = 0;
                return nullptr;
            }
        }
        s.next = mobobj_tiles[s.tile_x][s.tile_y];
    }
}

object_instance* object_point_in_bounds(object_instance* inst, const int32_t* point) {
    const object_3d* def = objects3d_get(inst->object);
    if (def && inst->vp) {
        int32_t l[3];
        local_offset(inst, point, l);
        if (def->min_x < l[0] && l[0] < def->max_x && def->min_y < l[1] && l[1] < def->max_y &&
            def->min_z < l[2] && l[2] < def->max_z)
            return inst;
    }
    for (int i = 0; i < inst->sub_count; i++)
        if (inst->subs && inst->subs[i])
            if (object_instance* hit = object_point_in_bounds(inst->subs[i], point)) return hit;
    return nullptr;
}

int object_point_in_box(const object_instance* inst, const int32_t* point) {
    const object_3d* def = objects3d_get(inst->object);
    if (!def || !inst->vp) return 0;
    int32_t l[3];
    local_offset(inst, point, l);
    return def->min_x <= l[0] && l[0] <= def->max_x && def->min_y <= l[1] && l[1] <= def->max_y &&
           def->min_z <= l[2] && l[2] <= def->max_z;
}

int32_t shadow_slide(int64_t drop, int32_t slope) {
    int64_t q = 8 * drop * slope;
    return static_cast<int32_t>((q >> 31) + ((q >> 30) & 1));
}

shadow_point shadow_plane(const viewpoint& vp, bool on_cloud_top) {
    int32_t top = view3d.params.cloud_top;
    int64_t under = on_cloud_top ? top : terrain_height(vp.x, vp.y);
    int64_t h = std::max<int64_t>(static_cast<int64_t>(vp.z) - under, 0);
    shadow_point s;
    s.x = vp.x + shadow_slide(h, view3d.shadow_slope_x);
    s.y = vp.y + shadow_slide(h, view3d.shadow_slope_y);
    s.h = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
    int64_t g = on_cloud_top ? top : terrain_height(s.x, s.y);
    int64_t z = std::min<int64_t>(static_cast<int64_t>(vp.z) - 256, g);
    s.z = z > 0 ? static_cast<int32_t>(z) : 0;
    return s;
}

#include "library/3dvisual/mobobjs.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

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

// Both ends inside the world: the world's range is all the bits below its top ones.
bool both_in_world(const int32_t* a, const int32_t* b) {
    static_assert((WORLD_MAX & (WORLD_MAX + 1)) == 0);
    return (static_cast<uint32_t>(a[0] | a[1] | b[0] | b[1]) & ~uint32_t(WORLD_MAX)) == 0;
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

// The segment a-b made ready at its first candidate: most segments have none. A quick probe
// passes over candidates that the floating-point bound shows far from the segment and works out
// the distances of the others from the bound too, so the unit vectors are made only when a
// rounding is too close to call.
struct lazy_probe {
    const int32_t *a, *b;
    bool quick;
    bool ready = false, bound_ready = false;
    // Left unset until asked for: a step's thousands of segments mostly have no candidate.
    segment_probe probe;
    segment_bound bound;
    lazy_probe(const int32_t* from, const int32_t* to, bool quick_test)
        : a(from), b(to), quick(quick_test) {}
    const segment_probe& get() {
        if (!ready) probe = segment_probe_of({a[0], a[1], a[2]}, {b[0], b[1], b[2]}), ready = true;
        return probe;
    }
    const segment_bound& get_bound() {
        if (!bound_ready)
            bound = segment_bound_of({a[0], a[1], a[2]}, {b[0], b[1], b[2]}), bound_ready = true;
        return bound;
    }
    // point_segment_distance(get(), at), or at least r where the bound passes the point over.
    int32_t distance(const vector3& at, int32_t r) {
        if (quick)
            if (int32_t d = segment_bound_distance(get_bound(), at, r); d >= 0) return d;
        return point_segment_distance(get(), at);
    }
};

// The instance's distance from the segment a-b when it is collidable, not excluded and within
// its radius of it; -1 otherwise.
int32_t hit_distance(const object_instance* inst, const int32_t* a, const int32_t* b,
                     lazy_probe& probe, const object_instance* exclude_a,
                     const object_instance* exclude_b) {
    const object_3d* def = collidable(inst, exclude_a, exclude_b);
    if (!def) return -1;
    const viewpoint& vp = *inst->vp;
    int32_t r = def->radius;
    if (!within(vp.x, a[0], b[0], r) || !within(vp.y, a[1], b[1], r) ||
        !within(vp.z, a[2], b[2], r))
        return -1;
    int32_t d = probe.distance(vector3{vp.x, vp.y, vp.z}, r);
    return d < r ? d : -1;
}

// The walk of the tile lists the segment's box covers; quick passes over far candidates early.
object_instance* walk_lists(const int32_t* a, const int32_t* b, const object_instance* exclude_a,
                            const object_instance* exclude_b, bool quick) {
    if (!in_world(a[0], a[1]) || !in_world(b[0], b[1])) return nullptr;
    int32_t x0 = a[0] >> 22, x1 = b[0] >> 22, y0 = a[1] >> 22, y1 = b[1] >> 22;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    lazy_probe probe(a, b, quick);
    object_instance* best = nullptr;
    int32_t best_distance = 0x7fffffff;
    for (int32_t tx = x0; tx <= x1; tx++)
        for (int32_t ty = y0; ty <= y1; ty++)
            for (object_instance* inst = mobobj_tiles[tx][ty]; inst; inst = inst->tile_next) {
                int32_t d = hit_distance(inst, a, b, probe, exclude_a, exclude_b);
                if (d >= 0 && d < best_distance) {
                    best = inst;
                    best_distance = d;
                }
            }
    return best;
}

// The offset of a point in the instance's frame: one rounded dot product per matrix row.
void local_offset(const object_instance* inst, const int32_t* p, int32_t out[3]) {
    const viewpoint& vp = *inst->vp;
    int32_t dx = wrap_sub(p[0], vp.x), dy = wrap_sub(p[1], vp.y), dz = wrap_sub(p[2], vp.z);
    for (int r = 0; r < 3; r++)
        out[r] = fix_mul_sum3(vp.m.m[r * 3], dx, vp.m.m[r * 3 + 1], dy, vp.m.m[r * 3 + 2], dz);
}

}  // namespace

// The segment index. Cells of 1024 ft hashed into buckets; instances larger than a cell, with
// no definition, or standing outside the tile whose list holds them are on one list tested
// always. Each entry keeps its place in the tile lists' order, so equal distances resolve as the
// walk of the lists resolves them, and what the tests need of its instance, the position
// included, so they read the instance only to tell an excluded one. Once built it is kept up by
// link, unlink and move between scopes too; at a scope's first test the entries are checked
// against their instances (a sweep of the entries, far quicker than a build's walk of the
// lists), which puts right whatever moved or changed outside the lists meanwhile. Instances that
// move only through the lists are left out of that check unless an object has changed.
namespace {

constexpr int CELL_SHIFT = 18;
constexpr int32_t CELL_SIZE = 1 << CELL_SHIFT;
constexpr int CELLS_PER_TILE_SHIFT = 22 - CELL_SHIFT;
constexpr int INDEX_BUCKETS = 4096;
constexpr int INDEX_CAPACITY = 4096;
constexpr int32_t ALWAYS = -1;
// A segment covering more cells than this is tested by the walk of the lists.
constexpr int64_t MAX_QUERY_CELLS = 256;
// A segment whose box covers more cells than this looks only at the strip along its line.
constexpr int64_t STRIP_FROM_CELLS = 8;

// What a test reads of every candidate, side by side; the rest of the entry apart.
struct index_place {
    const object_instance* inst;
    int32_t x, y, z;  // the instance's position as it was filed, moved or checked
    int32_t radius;   // -1 when it cannot be hit
    int32_t cell;     // cx << 10 | cy, or ALWAYS
    int32_t next;     // in its bucket or the always list; -1 at the end
    int32_t slot;     // the tile list holding it, tx * MOBOBJ_TILES + ty
};
struct index_entry {
    object_instance* inst;  // null when free
    const viewpoint* vp;    // the instance's
    int32_t prev;           // in its bucket or the always list; -1 at the start
    int64_t rank;           // order within its tile list: smaller is nearer the head
    int32_t object;         // the instance's when it was last looked at
    int32_t object_radius;  // that object's radius, what it adds to the tests' reach
    int32_t watch;          // its place among those checked at a scope's start; -1 when none
    bool large;             // larger than a cell or without a definition: always tested
    bool listed_moves;      // moved only through the lists: no check at a scope's start
};

struct segment_index {
    bool on, built, failed;
    bool checked;      // the entries checked against their instances since the scope began
    bool check_all;    // those moved only through the lists too: an object has changed
    bool resting;  // kept up, but the tests walk the lists
    bool usable;   // built and not failed: kept up by link, unlink and move
    bool ready;    // usable, on, not resting and checked: the tests use it as it is
    int32_t heads[INDEX_BUCKETS];
    int32_t always;
    int32_t free_head;  // entries given back; -1 when none
    int32_t unused;     // entries from here on were never handed out since the build
    int32_t reach;   // the largest radius of an entry filed in a cell
    int64_t newest;  // the rank of the next instance linked, which goes to its list's head
    int32_t watched_count;  // entries checked at a scope's start: those not moved by the lists
    int32_t watched[INDEX_CAPACITY];
    index_place places[INDEX_CAPACITY];
    index_entry entries[INDEX_CAPACITY];
};
segment_index seg_index;

// After any change of on, resting, built, checked or failed.
void refresh_ready() {
    segment_index& x = seg_index;
    x.usable = x.built && !x.failed;
    x.ready = x.usable && x.on && !x.resting && x.checked;
}

int32_t& list_head(int32_t cell) {
    if (cell == ALWAYS) return seg_index.always;
    int32_t cx = cell >> 10, cy = cell & 1023;
    return seg_index.heads[((cx & 63) << 6) | (cy & 63)];
}

// Told by the place, which a move writes anyway.
index_entry* entry_of(const object_instance* inst) {
    int32_t k = inst->index_slot - 1;
    if (k < 0 || k >= seg_index.unused || seg_index.places[k].inst != inst) return nullptr;
    return &seg_index.entries[k];
}

// The cell of a position in the tile list of the slot, or ALWAYS when it stands outside it.
int32_t position_cell(const viewpoint& vp, int32_t slot) {
    if (!in_world(vp.x, vp.y) || slot != (vp.x >> 22) * MOBOBJ_TILES + (vp.y >> 22))
        return ALWAYS;
    return (vp.x >> CELL_SHIFT) << 10 | (vp.y >> CELL_SHIFT);
}

// What an entry holds of its instance, as the instance now is.
struct entry_view {
    int32_t cell, radius, object_radius;
    bool large;
};
[[gnu::always_inline]] inline entry_view view_of(const object_instance* inst) {
    const object_3d* def = objects3d_get(inst->object);
    int32_t radius = def && (def->flags & OBJ_COLLIDABLE) ? def->radius : -1;
    bool large = !def || def->radius > CELL_SIZE;
    int32_t cell = large ? ALWAYS : position_cell(*inst->vp, inst->tile_slot - 1);
    if (cell != ALWAYS) seg_index.reach = std::max(seg_index.reach, def->radius);
    return {cell, radius, def ? def->radius : 0, large};
}

void chain(int32_t k) {
    index_place& e = seg_index.places[k];
    int32_t& head = list_head(e.cell);
    seg_index.entries[k].prev = -1;
    e.next = head;
    if (head >= 0) seg_index.entries[head].prev = k;
    head = k;
}

void unchain(int32_t k) {
    index_place& e = seg_index.places[k];
    int32_t prev = seg_index.entries[k].prev;
    if (prev >= 0)
        seg_index.places[prev].next = e.next;
    else
        list_head(e.cell) = e.next;
    if (e.next >= 0) seg_index.entries[e.next].prev = prev;
}

void place_at(index_place& e, const viewpoint& vp) {
    e.x = vp.x, e.y = vp.y, e.z = vp.z;
}

void index_file(object_instance* inst, int64_t rank) {
    int32_t k = seg_index.free_head;
    if (k >= 0) {
        seg_index.free_head = seg_index.places[k].next;
    } else if (seg_index.unused < INDEX_CAPACITY) {
        k = seg_index.unused++;
    } else {
        seg_index.failed = true;
        refresh_ready();
        return;
    }
    index_entry& e = seg_index.entries[k];
    index_place& p = seg_index.places[k];
    entry_view v = view_of(inst);
    e.inst = inst;
    e.vp = inst->vp;
    e.rank = rank;
    e.object = inst->object;
    e.object_radius = v.object_radius;
    e.large = v.large;
    e.listed_moves = inst->flags & INST_MOVED_BY_LISTS;
    e.watch = -1;
    if (!e.listed_moves) {
        e.watch = seg_index.watched_count;
        seg_index.watched[seg_index.watched_count++] = k;
    }
    place_at(p, *inst->vp);
    p.inst = inst;
    p.cell = v.cell;
    p.radius = v.radius;
    p.slot = inst->tile_slot - 1;
    chain(k);
    inst->index_slot = k + 1;
}

void index_unfile(object_instance* inst) {
    index_entry* e = entry_of(inst);
    if (!e) return;
    int32_t k = static_cast<int32_t>(e - seg_index.entries);
    unchain(k);
    if (e->watch >= 0) {
        int32_t last = seg_index.watched[--seg_index.watched_count];
        seg_index.watched[e->watch] = last;
        seg_index.entries[last].watch = e->watch;
    }
    e->inst = nullptr;
    seg_index.places[k].inst = nullptr;
    seg_index.places[k].next = seg_index.free_head;
    seg_index.free_head = k;
    inst->index_slot = 0;
}

void refile_entry(int32_t k, int32_t cell) {
    index_place& e = seg_index.places[k];
    if (cell == e.cell) return;
    unchain(k);
    e.cell = cell;
    chain(k);
}

// After a move within the tile it stands in: the object is the same, so only the position and
// with it the cell can change.
[[gnu::noinline]] void index_changed_cell(int32_t k) {
    index_place& p = seg_index.places[k];
    int32_t cell = seg_index.entries[k].large ? ALWAYS : position_cell(*p.inst->vp, p.slot);
    if (cell != ALWAYS) seg_index.reach = std::max(seg_index.reach, p.radius);
    refile_entry(k, cell);
}

[[gnu::always_inline]] inline void index_moved(object_instance* inst, bool new_cell) {
    uint32_t k = static_cast<uint32_t>(inst->index_slot - 1);
    if (k >= static_cast<uint32_t>(seg_index.unused) || seg_index.places[k].inst != inst) return;
    place_at(seg_index.places[k], *inst->vp);
    if (new_cell) index_changed_cell(static_cast<int32_t>(k));
}

// Kept up, whether a scope is on or not.
bool index_usable() {
    return seg_index.usable;
}

// Every entry made to hold its instance as it now is. Link and unlink always go through the
// lists, so the entries are the linked instances; what can have changed unseen is a position
// (and with it the cell), the object or the instance's viewpoint.
void check_entry(int32_t k) {
    segment_index& x = seg_index;
    index_entry& e = x.entries[k];
    const object_instance* inst = e.inst;
    index_place& p = x.places[k];
    if (inst->object == e.object && inst->vp == e.vp) {
        // The same object seen through the same viewpoint: only the position can have moved,
        // and with it the cell.
        const viewpoint& at = *e.vp;
        place_at(p, at);
        int32_t cell = e.large ? ALWAYS : position_cell(at, p.slot);
        if (cell != ALWAYS) x.reach = std::max(x.reach, e.object_radius);
        refile_entry(k, cell);
        return;
    }
    entry_view v = view_of(inst);
    e.vp = inst->vp;
    e.object = inst->object;
    e.object_radius = v.object_radius;
    e.large = v.large;
    place_at(p, *inst->vp);
    p.radius = v.radius;
    refile_entry(k, v.cell);
}

// The order of the checks changes only the order within a bucket, which no answer depends on.
void index_check() {
    segment_index& x = seg_index;
    bool all = x.check_all;
    x.checked = true;
    x.check_all = false;
    refresh_ready();
    if (all) {
        for (int32_t k = 0; k < x.unused; k++)
            if (x.entries[k].inst) check_entry(k);
        return;
    }
    for (int32_t i = 0; i < x.watched_count; i++) check_entry(x.watched[i]);
}

void index_build() {
    segment_index& x = seg_index;
    x.built = true;
    x.checked = true;
    x.check_all = false;
    x.failed = false;
    x.reach = 0;
    x.always = -1;
    std::fill(std::begin(x.heads), std::end(x.heads), -1);
    x.free_head = -1;
    x.unused = 0;
    x.watched_count = 0;
    x.newest = -1;
    int64_t rank = 0;
    for (int tx = 0; tx < MOBOBJ_TILES && !x.failed; tx++)
        for (int ty = 0; ty < MOBOBJ_TILES && !x.failed; ty++)
            for (object_instance* inst = mobobj_tiles[tx][ty]; inst && !x.failed;
                 inst = inst->tile_next)
                index_file(inst, rank++);
    refresh_ready();
}

// Not excluded, collidable, and within its radius of the segment's box. The excluded first: a
// round's own entry is nearly always the one candidate in reach.
[[gnu::always_inline]] inline bool near_box(const index_place& e, const int32_t* a,
                                            const int32_t* b, const object_instance* exclude_a,
                                            const object_instance* exclude_b) {
    int32_t r = e.radius;
    return e.inst != exclude_a && e.inst != exclude_b && r >= 0 && within(e.x, a[0], b[0], r) &&
           within(e.y, a[1], b[1], r) && within(e.z, a[2], b[2], r);
}

// The best hit so far, compared as the walk of the lists compares: the smaller distance, then
// the earlier tile, then the earlier place in the tile's list.
struct segment_best {
    object_instance* inst = nullptr;
    int32_t distance = 0x7fffffff;
    int32_t tile = 0;
    int64_t rank = 0;
};

struct segment_query {
    const int32_t *a, *b;
    const object_instance *exclude_a, *exclude_b;
    int32_t x0, x1, y0, y1;  // the tiles
    lazy_probe probe;
    segment_best best;

    // As hit_distance, from what the entry holds: the instance is looked at only once the
    // position is near.
    void consider(int32_t k) {
        int32_t slot = seg_index.places[k].slot;
        int32_t tx = slot / MOBOBJ_TILES, ty = slot % MOBOBJ_TILES;
        if (tx < x0 || tx > x1 || ty < y0 || ty > y1) return;
        consider_in_tiles(k);
    }
    void consider_in_tiles(int32_t k) {
        const index_place& e = seg_index.places[k];
        int32_t slot = e.slot;
        int32_t r = e.radius;
        if (!near_box(e, a, b, exclude_a, exclude_b)) return;
        const index_entry& c = seg_index.entries[k];
        int32_t d = probe.distance(vector3{e.x, e.y, e.z}, r);
        if (d >= r || d > best.distance) return;
        if (d == best.distance && best.inst &&
            (slot > best.tile || (slot == best.tile && c.rank > best.rank)))
            return;
        best = {c.inst, d, slot, c.rank};
    }
};

// Visits the cells of the box [cx0, cx1] x [cy0, cy1] that come within the bound's reach of the
// segment's line, seen from above (no nearer in three dimensions): column by column along the
// axis it runs more along, the band of the line's rows in each column widened by the reach.
template <class Visit>
void visit_strip(const segment_bound& line, int64_t reach, int32_t cx0, int32_t cx1, int32_t cy0,
                 int32_t cy1, Visit&& visit) {
    bool along_x = std::abs(line.dx) >= std::abs(line.dy);
    double au = along_x ? line.ax : line.ay, av = along_x ? line.ay : line.ax;
    double slope = along_x ? line.dy / line.dx : line.dx / line.dy;
    // A perpendicular reach is this much across the columns; a little more for the rounding.
    double half = (segment_bound_reach(line, static_cast<int32_t>(reach)) + 16) *
                  std::sqrt(1 + slope * slope);
    int32_t m0 = along_x ? cx0 : cy0, m1 = along_x ? cx1 : cy1;
    int32_t n0 = along_x ? cy0 : cx0, n1 = along_x ? cy1 : cx1;
    // In cells: the line's row at a column's near edge steps by the slope from one column to
    // the next (a sum whose rounding stays far under the 16 units above), the band from the
    // lower of the column's two edges to the higher, widened by half.
    double v = (av + (double(m0) * CELL_SIZE - au) * slope) / CELL_SIZE;
    double width = half / CELL_SIZE;
    double lo_off = std::min(slope, 0.0) - width, hi_off = std::max(slope, 0.0) + width;
    for (int32_t m = m0; m <= m1; m++, v += slope) {
        // Held first, then truncated, which rounds down there: the first is never below 0,
        // the last never below -1, and it is truncated one row up.
        int32_t first = static_cast<int32_t>(std::clamp(v + lo_off, double(n0), double(n1 + 1)));
        int32_t last =
            static_cast<int32_t>(std::clamp(v + hi_off, double(n0 - 1), double(n1)) + 1) - 1;
        for (int32_t n = first; n <= last; n++) along_x ? visit(m, n) : visit(n, m);
    }
}

// Visits the cells of the segment's box widened by reach, within the query's tiles, or only the
// strip along the line of a long one. False when the box is too large for the index.
template <class Visit>
bool visit_box(segment_query& q, int64_t reach, Visit&& visit) {
    const int32_t *a = q.a, *b = q.b;
    auto cells = [&](int32_t u, int32_t v, int32_t t0, int32_t t1, int32_t* c0, int32_t* c1) {
        int64_t lo = std::max<int64_t>(std::min(u, v) - reach, 0);
        int64_t hi = std::min<int64_t>(std::max<int64_t>(u, v) + reach, WORLD_MAX);
        *c0 = std::max(static_cast<int32_t>(lo >> CELL_SHIFT), t0 << CELLS_PER_TILE_SHIFT);
        *c1 = std::min(static_cast<int32_t>(hi >> CELL_SHIFT),
                       ((t1 + 1) << CELLS_PER_TILE_SHIFT) - 1);
    };
    int32_t cx0, cx1, cy0, cy1;
    cells(a[0], b[0], q.x0, q.x1, &cx0, &cx1);
    cells(a[1], b[1], q.y0, q.y1, &cy0, &cy1);
    int64_t box_cells = int64_t(cx1 - cx0 + 1) * (cy1 - cy0 + 1);
    const segment_bound* line = box_cells > STRIP_FROM_CELLS ? &q.probe.get_bound() : nullptr;
    if (line && line->usable && (line->dx != 0 || line->dy != 0)) {
        if (std::max(cx1 - cx0, cy1 - cy0) >= MAX_QUERY_CELLS) return false;
        visit_strip(*line, reach, cx0, cx1, cy0, cy1, visit);
    } else {
        if (box_cells > MAX_QUERY_CELLS) return false;
        for (int32_t cx = cx0; cx <= cx1; cx++)
            for (int32_t cy = cy0; cy <= cy1; cy++) visit(cx, cy);
    }
    return true;
}

}  // namespace

void mobobj_index_prepare() {
    if (!index_usable()) index_build();
}

void mobobj_index_begin() {
    seg_index.on = true;
    seg_index.checked = false;
    // A full index is built again from the lists.
    if (seg_index.failed) seg_index.built = false;
    seg_index.resting = false;
    refresh_ready();
}

void mobobj_index_end() {
    assert(mobobj_index_consistent() && "an instance moved or changed behind the index's back");
    seg_index.on = false;
    refresh_ready();
}

bool mobobj_index_on() {
    return seg_index.on;
}

bool mobobj_index_rest(bool resting) {
    bool was = seg_index.resting;
    seg_index.resting = resting;
    refresh_ready();
    return was;
}

void mobobj_index_dirty() {
    seg_index.checked = false;
    seg_index.check_all = true;
    refresh_ready();
}



bool mobobj_index_consistent() {
    // Between scopes, and in one before its first test, the index may lag behind.
    if (!seg_index.on || !index_usable() || !seg_index.checked) return true;
    int32_t filed = 0, reach = seg_index.reach;
    for (int tx = 0; tx < MOBOBJ_TILES; tx++)
        for (int ty = 0; ty < MOBOBJ_TILES; ty++)
            for (object_instance* inst = mobobj_tiles[tx][ty]; inst; inst = inst->tile_next) {
                const index_entry* e = entry_of(inst);
                entry_view v = view_of(inst);
                seg_index.reach = reach;
                // Filed where it stands as it is, and no larger than the tests' reach.
                if (!e) return false;
                const index_place& p = seg_index.places[e - seg_index.entries];
                const viewpoint& at = *inst->vp;
                if (p.cell != v.cell || p.radius != v.radius || e->vp != inst->vp ||
                    p.slot != inst->tile_slot - 1 || e->large != v.large || p.x != at.x ||
                    p.y != at.y || p.z != at.z)
                    return false;
                int32_t cell = v.cell;
                if (cell != ALWAYS && objects3d_get(inst->object)->radius > reach) return false;
                filed++;
            }
    int32_t held = 0;
    for (int32_t k = 0; k < seg_index.unused; k++) held += seg_index.entries[k].inst != nullptr;
    return held == filed;
}

void mobobj_reset() {
    for (auto& row : mobobj_tiles)
        for (auto& head : row) head = nullptr;
    mobobj_clear_callbacks();
    seg_index.on = false;
    seg_index.built = false;
    refresh_ready();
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
    if (index_usable()) index_file(inst, seg_index.newest--);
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
    if (index_usable()) index_unfile(inst);
    if (unlink_callback) unlink_callback(inst);
}

namespace {

// A move to another tile: out of its list and into the new tile's.
[[gnu::noinline]] void relink_at(object_instance* inst, int32_t x, int32_t y, int32_t z) {
    mobobj_unlink(inst);
    viewpoint& vp = *inst->vp;
    vp.x = x, vp.y = y, vp.z = z;
    mobobj_link(inst);
}

}  // namespace

void mobobj_move_to(object_instance* inst, int32_t x, int32_t y, int32_t z) {
    viewpoint& vp = *inst->vp;
    // The bits that differ: none from the tile's up keeps the lists, none from the cell's up the
    // index's chains, as for most steps of most rounds.
    uint32_t moved = static_cast<uint32_t>(vp.x ^ x) | static_cast<uint32_t>(vp.y ^ y);
    if (moved >> 22 == 0) {
        vp.x = x, vp.y = y, vp.z = z;
        if (inst->tile_slot && index_usable()) index_moved(inst, moved >> CELL_SHIFT != 0);
        return;
    }
    relink_at(inst, x, y, z);
}

void mobobj_refile(object_instance* inst) {
    if (!inst->tile_slot) return;
    int32_t x = inst->vp->x, y = inst->vp->y;
    if (in_world(x, y) && inst->tile_slot == 1 + (x >> 22) * MOBOBJ_TILES + (y >> 22)) {
        if (index_usable()) index_moved(inst, true);
        return;
    }
    mobobj_unlink(inst);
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

object_instance* mobobj_segment_hit_lists(const int32_t* a, const int32_t* b,
                                          const object_instance* exclude_a,
                                          const object_instance* exclude_b) {
    return walk_lists(a, b, exclude_a, exclude_b, false);
}

namespace {

// The cells along one axis that a box from lo to hi widened by reach covers, within the world
// and within the tiles from lo's to hi's.
[[gnu::always_inline]] inline void box_cells(int32_t lo, int32_t hi, int64_t reach, int32_t* c0,
                                             int32_t* c1) {
    *c0 = std::max(static_cast<int32_t>(std::max<int64_t>(lo - reach, 0) >> CELL_SHIFT),
                   (lo >> 22) << CELLS_PER_TILE_SHIFT);
    *c1 = std::min(static_cast<int32_t>(std::min<int64_t>(hi + reach, WORLD_MAX) >> CELL_SHIFT),
                   ((hi >> 22) << CELLS_PER_TILE_SHIFT) + (1 << CELLS_PER_TILE_SHIFT) - 1);
}

// The index's answer for a segment inside the world.
object_instance* index_segment_hit(const int32_t* a, const int32_t* b,
                                   const object_instance* exclude_a,
                                   const object_instance* exclude_b) {
    segment_query q{a,
                    b,
                    exclude_a,
                    exclude_b,
                    std::min(a[0], b[0]) >> 22,
                    std::max(a[0], b[0]) >> 22,
                    std::min(a[1], b[1]) >> 22,
                    std::max(a[1], b[1]) >> 22,
                    lazy_probe{a, b, true},
                    {}};
    // A cell's entries stand in its tile, which is inside the query's tiles.
    auto visit = [&](int32_t cx, int32_t cy) {
        int32_t cell = cx << 10 | cy;
        for (int32_t k = seg_index.heads[((cx & 63) << 6) | (cy & 63)]; k >= 0;
             k = seg_index.places[k].next)
            if (seg_index.places[k].cell == cell) q.consider_in_tiles(k);
    };
    if (!visit_box(q, seg_index.reach, visit)) return walk_lists(a, b, exclude_a, exclude_b, true);
    for (int32_t k = seg_index.always; k >= 0; k = seg_index.places[k].next) q.consider(k);
    return q.best.inst;
}

// The smaller and the larger of two coordinates inside the world (no overflow), without a
// branch: which end of a step lies west or south is a coin toss.
[[gnu::always_inline]] inline void order(int32_t u, int32_t v, int32_t* lo, int32_t* hi) {
    int32_t d = v - u;
    int32_t m = d >> 31;  // all ones when v is the smaller
    *lo = u + (d & m);
    *hi = v - (d & m);
}

// Most segments are a round's short step: its box, widened by the reach, lies in one cell
// (inside the world and one tile, so no clipping can change it) or covers two, whose chains
// nearly always hold the round alone. True when it covers no more than two cells and neither
// they nor the always list hold anything the query would test further (near_box): no hit, known
// without the query's set-up. Both ends are inside the world.
[[gnu::always_inline]] inline bool short_step_clear(const int32_t* a, const int32_t* b,
                                                    const object_instance* exclude_a,
                                                    const object_instance* exclude_b) {
    int32_t xlo, xhi, ylo, yhi;
    order(a[0], b[0], &xlo, &xhi);
    order(a[1], b[1], &ylo, &yhi);
    // near_box for an entry filed in the cell, which stands inside the world: the unsigned sums
    // of a coordinate and a radius never wrap. The tests are combined without branches, as
    // whether the round's own entry comes first in its chain is a coin toss; only a candidate,
    // which is rare, branches.
    auto clear = [&](int32_t k, int32_t cell) {
        for (; k >= 0; k = seg_index.places[k].next) {
            const index_place& e = seg_index.places[k];
            uint32_t r = static_cast<uint32_t>(e.radius);
            uint32_t x = static_cast<uint32_t>(e.x), y = static_cast<uint32_t>(e.y);
            bool near = (e.cell == cell) & (e.inst != exclude_b) & (e.inst != exclude_a) &
                        (e.radius >= 0) & (x + r >= static_cast<uint32_t>(xlo)) &
                        (static_cast<uint32_t>(xhi) + r >= x) &
                        (y + r >= static_cast<uint32_t>(ylo)) &
                        (static_cast<uint32_t>(yhi) + r >= y);
            if (near && within(e.z, a[2], b[2], e.radius)) return false;
        }
        return true;
    };
    auto clear_cell = [&](int32_t cx, int32_t cy) {
        return clear(seg_index.heads[((cx & 63) << 6) | (cy & 63)], cx << 10 | cy);
    };
    // The reach is at most a cell and the ends are inside the world: no overflow.
    int32_t reach = seg_index.reach;
    assert(reach <= CELL_SIZE);
    int32_t x0 = xlo - reach, x1 = xhi + reach, y0 = ylo - reach, y1 = yhi + reach;
    // Both sides of the widened box in one cell: the same bits from the cell's up (a negative
    // side differs in the sign).
    if (static_cast<uint32_t>((x0 ^ x1) | (y0 ^ y1)) >> CELL_SHIFT == 0) {
        if (!clear_cell(x0 >> CELL_SHIFT, y0 >> CELL_SHIFT)) return false;
    } else {
        int32_t cx0, cx1, cy0, cy1;
        box_cells(xlo, xhi, reach, &cx0, &cx1);
        box_cells(ylo, yhi, reach, &cy0, &cy1);
        int32_t across = (cx1 - cx0) + (cy1 - cy0);
        if (across > 1 || !clear_cell(cx0, cy0) || (across && !clear_cell(cx1, cy1)))
            return false;
    }
    for (int32_t k = seg_index.always; k >= 0; k = seg_index.places[k].next)
        if (near_box(seg_index.places[k], a, b, exclude_a, exclude_b)) return false;
    return true;
}

// The answer in full: the index set up or put right when it has to be, or the lists walked.
[[gnu::noinline]] object_instance* segment_hit_in_full(const int32_t* a, const int32_t* b,
                                                       const object_instance* exclude_a,
                                                       const object_instance* exclude_b) {
    if (!seg_index.ready) {
        if (!seg_index.on || seg_index.resting)
            return walk_lists(a, b, exclude_a, exclude_b, true);
        if (!in_world(a[0], a[1]) || !in_world(b[0], b[1])) return nullptr;
        if (!seg_index.built)
            index_build();
        else if (!seg_index.checked)
            index_check();
        if (seg_index.failed) return walk_lists(a, b, exclude_a, exclude_b, true);
    } else if (!both_in_world(a, b)) {
        return nullptr;
    }
    object_instance* hit = index_segment_hit(a, b, exclude_a, exclude_b);
    assert(hit == mobobj_segment_hit_lists(a, b, exclude_a, exclude_b) &&
           "the index and the lists disagree");
    return hit;
}

}  // namespace

object_instance* mobobj_segment_hit(const int32_t* a, const int32_t* b,
                                    const object_instance* exclude_a,
                                    const object_instance* exclude_b) {
    assert(seg_index.ready == (seg_index.on && !seg_index.resting && seg_index.built &&
                               seg_index.checked && !seg_index.failed));
    if (seg_index.ready && both_in_world(a, b) && short_step_clear(a, b, exclude_a, exclude_b)) {
        assert(!mobobj_segment_hit_lists(a, b, exclude_a, exclude_b) &&
               "a short step passes over what the lists meet");
        return nullptr;
    }
    return segment_hit_in_full(a, b, exclude_a, exclude_b);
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

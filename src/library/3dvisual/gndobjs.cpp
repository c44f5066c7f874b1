/*
 * Turns a theatre's file of placed objects into 4096 tile lists over one entry array, then serves
 * drawing and hit queries by walking a tile's static list and after it the dynamic one from the
 * world set-up record. gndobjs_install checks the image, copies it and publishes gndobjs_grid
 * last; it looks up object numbers, so the object definitions must be loaded first. World places
 * are worked out from tile and entry when needed, at height 0. Queries return pointers into the
 * live lists, so a new install leaves earlier static ones dangling. The area search keeps its
 * progress in one shared gndobj_search_state.
 */
#include "library/3dvisual/gndobjs.h"

#include <algorithm>
#include <string>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/viewgrid.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/memory.h"

gndobj_list* gndobjs_grid = nullptr;
gndobj_search_t gndobj_search_state;

namespace {

// 64 tiles of 2^22 units each, less one: 64 x 4194304 - 1.
constexpr int32_t WORLD_MAX = 0x0fffffff;
constexpr int32_t TABLE_BYTES = GNDOBJ_TILES * 4;
constexpr int32_t ENTRY_BYTES = 12;

// Objects the theatres place as wrecks from the start.
constexpr uint16_t PRE_DESTROYED[] = {125, 127, 387, 441, 442, 482, 483, 505, 890, 906, 908};

// These two blocks own the static lists; gndobjs_grid is a second pointer to the first, set once
// both are filled.
gndobj_list* grid_block = nullptr;
gndobj_entry* entry_block = nullptr;
object_instance spare_instance;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 does not fit a
// signed int.
uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool in_world(int32_t x, int32_t y) {
    return x >= 0 && x <= WORLD_MAX && y >= 0 && y <= WORLD_MAX;
}

// Clearing the pointers makes a second call harmless and static lookups answer null until an
// install succeeds.
void free_blocks() {
    if (grid_block) MEM_FREE(grid_block);
    if (entry_block) MEM_FREE(entry_block);
    grid_block = nullptr;
    entry_block = nullptr;
    gndobjs_grid = nullptr;
}

int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The static (kind 0) or dynamic (kind 1) list of a tile; null when it has none.
const gndobj_list* tile_list(int kind, int32_t tx, int32_t ty) {
    // No range check here: callers keep both tile numbers within 0 to 63. Tile (2, 3) is list 131.
    int i = tx * 64 + ty;
    if (kind == 0) return gndobjs_grid ? &gndobjs_grid[i] : nullptr;
    auto* dyn = static_cast<gndobj_list* const*>(
        world3d_setup_ptr ? world3d_setup_ptr->dynamic_gndobjs : world3d_setup.dynamic_gndobjs);
    return dyn ? dyn[i] : nullptr;
}

struct placed {
    int32_t x, y;
};
// A foot is 256 world units and a tile 16384 feet. In tile 1 an entry x of 16 gives 4194304 + 4096
// = 4198400.
placed place_of(const gndobj_entry& e, int32_t tx, int32_t ty) {
    return {(tx << 22) + (e.x << 8), (ty << 22) + (e.y << 8)};
}

void put_out(int32_t* out, placed p) {
    if (!out) return;
    out[0] = p.x, out[1] = p.y, out[2] = 0;
}

// Visits the live entries of a tile, static list then dynamic; fn returns true to stop.
template <class Fn>
bool each_entry(int kind, int32_t tx, int32_t ty, Fn&& fn) {
    const gndobj_list* l = tile_list(kind, tx, ty);
    if (!l || !l->entries) return false;
    for (int32_t i = 0; i < l->count; i++) {
        gndobj_entry& e = l->entries[i];
        // A removed entry keeps its slot with object 0, so it is stepped over and does not end the
        // walk.
        if (e.object && fn(e, place_of(e, tx, ty))) return true;
    }
    return false;
}

const object_3d* collidable(const gndobj_entry& e, const gndobj_entry* exclude) {
    if (&e == exclude) return nullptr;
    const object_3d* def = objects3d_get(e.object);
    return def && (def->flags & OBJ_COLLIDABLE) ? def : nullptr;
}

// Takes 64 bits because a centre plus or minus a radius can leave the 32-bit range. The shift
// rounds down, so -1 gives tile -1, which is then held at 0.
int32_t clip_tile(int64_t v) {
    int64_t t = v >> 22;
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, 63));
}

bool within(int32_t v, int32_t a, int32_t b, int32_t r) {
    int64_t lo = std::min(a, b), hi = std::max(a, b);
    return v >= lo - r && v <= hi + r;
}

}  // namespace

bool gndobjs_install(const uint8_t* data, int32_t size, const char* name) {
    // The old lists go before the new image is checked, so a failed install leaves no static
    // lists. Clearing the search makes resuming it across a load a fatal error.
    free_blocks();
    gndobj_search_state = {};
    if (!data || size < TABLE_BYTES) {
        fatal_error("%s: shorter than its tile table (%d bytes)", __FILE__, __LINE__, name, size);
        return false;
    }
    // One pass checks every list before anything is kept.
    int64_t total = 0;
    for (int i = 0; i < GNDOBJ_TILES; i++) {
        uint32_t off = le32(data + 4 * i);
        if (!off) continue;
        // The sum is 64-bit because an offset near 2^32 would wrap and pass. The two bytes hold
        // the list's count.
        if (off < TABLE_BYTES || static_cast<int64_t>(off) + 2 > size) {
            fatal_error("%s: tile %d list offset %u lies outside the file", __FILE__, __LINE__,
                        name, i, off);
            return false;
        }
        int16_t n = static_cast<int16_t>(le16(data + off));
        // Three entries at offset 16384 need 16384 + 2 + 36 = 16422 bytes.
        if (n < 0 || static_cast<int64_t>(off) + 2 + static_cast<int64_t>(n) * ENTRY_BYTES > size) {
            fatal_error("%s: tile %d list of %d entries runs past the end", __FILE__, __LINE__,
                        name, i, n);
            return false;
        }
        for (int k = 0; k < n; k++) {
            uint16_t object = le16(data + off + 2 + k * ENTRY_BYTES);
            if (object && !objects3d_get(object)) {
                fatal_error("%s: tile %d names object %u, which the object file lacks", __FILE__,
                            __LINE__, name, i, object);
                return false;
            }
        }
        // Counted per tile: two tiles naming the same offset get separate copies, so changing an
        // entry of one leaves the other alone.
        total += n;
    }
    grid_block = static_cast<gndobj_list*>(MEM_ALLOC(sizeof(gndobj_list) * GNDOBJ_TILES));
    // Room for at least one entry, so a theatre without objects does not ask for zero bytes.
    entry_block = static_cast<gndobj_entry*>(
        MEM_ALLOC(sizeof(gndobj_entry) * static_cast<size_t>(std::max<int64_t>(total, 1))));
    gndobj_entry* next = entry_block;
    for (int i = 0; i < GNDOBJ_TILES; i++) {
        uint32_t off = le32(data + 4 * i);
        int16_t n = off ? static_cast<int16_t>(le16(data + off)) : 0;
        // At this point next is the tile's first entry; the inner loop then moves it on by n, as
        // the first pass counted.
        grid_block[i] = {n, n ? next : nullptr};
        for (int k = 0; k < n; k++, next++) {
            const uint8_t* p = data + off + 2 + k * ENTRY_BYTES;
            *next = {le16(p), le16(p + 2), le16(p + 4), le16(p + 6), le16(p + 8), le16(p + 10)};
            if (std::find(std::begin(PRE_DESTROYED), std::end(PRE_DESTROYED), next->object) !=
                std::end(PRE_DESTROYED))
                next->flags |= GNDOBJ_DESTROYED;
        }
    }
    gndobjs_grid = grid_block;
    return true;
}

void gndobjs_load() {
    const world3d_setup_t* s = world3d_setup_ptr ? world3d_setup_ptr : &world3d_setup;
    std::string name = std::string(s->zone_dir) + "GNDOBJS.BIN";
    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(load_variable_file(name.c_str(), &size, __FILE__, __LINE__));
    // Called even when the load gave null, so that install reports the failure. It copies what it
    // keeps, which is why the buffer can be freed straight after.
    gndobjs_install(data, size, name.c_str());
    if (data) MEM_FREE(data);
}

void gndobjs_init() {
    spare_instance = {};
}

namespace {

int32_t gndobj_forward_depth(placed at) {
    const int32_t* m = view3d.matrix.m;
    int32_t dx = wrap_sub(at.x, view3d.camera.x), dy = wrap_sub(at.y, view3d.camera.y);
    // The offset from the camera along the matrix's second row. The object stands at height 0, so
    // its height difference is minus the camera's height.
    return fix_mul_sum3(m[3], dx, m[4], dy, m[5], -view3d.camera.z);
}

void gndobj_fill(display_entry* de, const gndobj_entry& e, placed at, int32_t forward) {
    int32_t dist = approx_dist3d(wrap_sub(at.x, view3d.camera.x), wrap_sub(at.y, view3d.camera.y),
                                 -view3d.camera.z);
    de->type = DISPLAY_GROUND_OBJECT;
    // The sign tells front from back: an object behind the camera gets a negative depth. The data
    // slots below are read back by number in gndobj_draw, so change both together.
    de->depth = forward < 0 ? -dist : dist;
    de->data[0] = e.object;
    de->data[1] = at.x;
    de->data[2] = at.y;
    // Moves the 16-bit heading to the top of a 32-bit angle: 0x4000 becomes 0x40000000. The
    // unsigned shift keeps headings from 0x8000 up well defined.
    de->data[3] = static_cast<int32_t>(static_cast<uint32_t>(e.heading) << 16);
    de->data[4] = (e.flags & GNDOBJ_ALT_MARKINGS) ? 1 : 0;
    de->data[5] = e.state;
}

}  // namespace

void gndobj_collect() {
    int32_t tx = viewgrid_tile.x, ty = viewgrid_tile.y;
    if (tx < 0 || tx > 63 || ty < 0 || ty > 63) return;
    const view3d_params& p = view3d.params;
    bool full = false;
    for (int kind = 0; kind < 2 && !full; kind++)
        full = each_entry(kind, tx, ty, [&](const gndobj_entry& e, placed at) {
            int32_t d = gndobj_forward_depth(at);
            if (!(p.nearest_depth < d && d < p.farthest_depth)) return false;
            display_entry* de = objbuf_alloc();
            // Without a free display entry the walk stops, and full then keeps the dynamic list
            // from being tried.
            if (!de) return true;
            gndobj_fill(de, e, at, d);
            objbuf_insert(de);
            return false;
        });
}

bool gndobj_display_entry(display_entry* de, const gndobj_entry& e, int32_t tile_x,
                          int32_t tile_y) {
    if (tile_x < 0 || tile_x > 63 || tile_y < 0 || tile_y > 63 || !e.object) return false;
    placed at = place_of(e, tile_x, tile_y);
    *de = {};
    // A forward depth of 0 counts as in front, so the depth here is the plain distance even for an
    // object behind the camera.
    gndobj_fill(de, e, at, 0);
    return true;
}

void gndobj_draw(const display_entry* e) {
    const object_3d* def = objects3d_get(e->data[0]);
    if (!def) return;
    viewpoint vp = {e->data[1], e->data[2], 0, {}};
    // Objects of other kinds are drawn unturned, whatever heading their entry holds.
    if (def->kind == OBJ_ROTATABLE)
        matrix_rotation_heading(static_cast<binary_angle>(e->data[3]), vp.m);
    else
        matrix_identity(vp.m);
    // The instance and its viewpoint live on the stack for this one call, with no sub-instances.
    object_instance inst = {};
    inst.object = e->data[0];
    inst.distance = e->depth;
    inst.vp = &vp;
    inst.state = static_cast<uint32_t>(e->data[5]);
    inst.flags = e->data[4] ? INST_ALT_MARKINGS : 0;
    object_draw(&inst);
}

void gndobj_next_state(gndobj_entry* e) {
    const object_3d* def = objects3d_get(e->object);
    int32_t next = def ? def->game[OBJ_GAME_NEXT_STATE] : -1;
    // A missing definition, a negative number or one above 0xffff removes the entry, as does a
    // next state of 0. Place, state and flags stay as they were.
    e->object = next < 0 || next > 0xffff ? 0 : static_cast<uint16_t>(next);
}

gndobj_entry* gndobj_near_point(const int32_t* point, int32_t* out, const gndobj_entry* exclude) {
    // A point above the tallest object can meet none, so no list is read.
    if (!in_world(point[0], point[1]) || point[2] > objects3d_max_height) return nullptr;
    gndobj_entry* found = nullptr;
    // Looks in the point's own tile alone and takes the first match, not the nearest; a static
    // object therefore wins over a dynamic one.
    for (int kind = 0; kind < 2 && !found; kind++)
        each_entry(kind, point[0] >> 22, point[1] >> 22, [&](gndobj_entry& e, placed at) {
            const object_3d* def = collidable(e, exclude);
            if (!def || def->height < point[2]) return false;
            if (approx_dist2d(wrap_sub(point[0], at.x), wrap_sub(point[1], at.y)) >= def->radius)
                return false;
            found = &e;
            put_out(out, at);
            return true;
        });
    return found;
}

gndobj_entry* gndobj_segment_hit(const int32_t* a, const int32_t* b, int32_t* out,
                                 const gndobj_entry* exclude) {
    if (!in_world(a[0], a[1]) || !in_world(b[0], b[1])) return nullptr;
    if (a[2] > objects3d_max_height && b[2] > objects3d_max_height) return nullptr;
    // The tiles of the segment's own box, not widened by any radius: an object standing in a tile
    // outside it is not tested.
    int32_t x0 = std::min(a[0], b[0]) >> 22, x1 = std::max(a[0], b[0]) >> 22;
    int32_t y0 = std::min(a[1], b[1]) >> 22, y1 = std::max(a[1], b[1]) >> 22;
    // Made ready at the first candidate: most segments have none.
    segment_probe probe{};
    bool probe_ready = false;
    gndobj_entry* best = nullptr;
    int32_t best_distance = 0x7fffffff;
    for (int kind = 0; kind < 2; kind++)
        for (int32_t tx = x0; tx <= x1; tx++)
            for (int32_t ty = y0; ty <= y1; ty++)
                each_entry(kind, tx, ty, [&](gndobj_entry& e, placed at) {
                    const object_3d* def = collidable(e, exclude);
                    // Passed over when both ends are above the object; with one end lower, the
                    // distance test decides.
                    if (!def || (a[2] > def->height && b[2] > def->height)) return false;
                    int32_t r = def->radius;
                    if (!within(at.x, a[0], b[0], r) || !within(at.y, a[1], b[1], r)) return false;
                    if (!probe_ready)
                        probe = segment_probe_of({a[0], a[1], a[2]}, {b[0], b[1], b[2]}),
                        probe_ready = true;
                    // Measured to the object's foot at height 0, so its radius acts as a sphere
                    // around that point.
                    int32_t d = point_segment_distance(probe, vector3{at.x, at.y, 0});
                    // Strictly nearer, so on equal distances the first one met stays: static
                    // before dynamic, then the lower tile x, then the lower tile y. out follows
                    // each new best.
                    if (d < r && d < best_distance) {
                        best = &e;
                        best_distance = d;
                        put_out(out, at);
                    }
                    return false;
                });
    return best;
}

gndobj_entry* gndobj_search(const int32_t* centre, int32_t radius, int32_t* out, int resume) {
    gndobj_search_t& s = gndobj_search_state;
    if (resume) {
        if (s.state == GNDOBJ_SEARCH_INVALID) {
            fatal_error("Attempted to continue invalid search.", __FILE__, __LINE__);
            return nullptr;
        }
        if (s.state == GNDOBJ_SEARCH_COMPLETED) {
            fatal_error("Attempted to continue completed search.", __FILE__, __LINE__);
            return nullptr;
        }
        if (s.state != GNDOBJ_SEARCH_STATIC && s.state != GNDOBJ_SEARCH_DYNAMIC) {
            fatal_error("Invalid search type.", __FILE__, __LINE__);
            return nullptr;
        }
    } else {
        // A refused start leaves the state of an earlier search as it was. Objects stand at height
        // 0, so a centre higher than the radius is given up at once.
        if (!in_world(centre[0], centre[1]) || radius < centre[2]) return nullptr;
        s.x = centre[0], s.y = centre[1], s.z = centre[2], s.radius = radius;
        // With x 4198400 and radius 8192 the low side is 4190208, in tile 0, and the high side
        // 4206592, in tile 1. The centre's own tile stays included even for a negative radius.
        s.x_first = std::min(clip_tile(static_cast<int64_t>(s.x) - radius), s.x >> 22);
        s.x_last = std::max(clip_tile(static_cast<int64_t>(s.x) + radius), s.x >> 22);
        s.y_first = std::min(clip_tile(static_cast<int64_t>(s.y) - radius), s.y >> 22);
        s.y_last = std::max(clip_tile(static_cast<int64_t>(s.y) + radius), s.y >> 22);
        s.tile_x = s.x_first, s.tile_y = s.y_first;
        s.state = GNDOBJ_SEARCH_STATIC;
        s.index = 0;
    }
    for (;;) {
        // The list is read again each call; the index is checked against its count now.
        const gndobj_list* l = tile_list(s.state - 1, s.tile_x, s.tile_y);
        while (l && l->entries && s.index < l->count) {
            // The index moves on before the entry is returned, so a resumed call starts with the
            // one after it.
            gndobj_entry& e = l->entries[s.index++];
            if (!e.object) continue;
            placed at = place_of(e, s.tile_x, s.tile_y);
            if (approx_dist3d(wrap_sub(at.x, s.x), wrap_sub(at.y, s.y), s.z) < s.radius) {
                put_out(out, at);
                return &e;
            }
        }
        s.index = 0;
        // Dynamic entries follow the static ones of the same tile; a tile without a dynamic list
        // goes straight on to the next tile.
        if (s.state == GNDOBJ_SEARCH_STATIC && tile_list(1, s.tile_x, s.tile_y)) {
            s.state = GNDOBJ_SEARCH_DYNAMIC;
            continue;
        }
        s.state = GNDOBJ_SEARCH_STATIC;
        if (++s.tile_y > s.y_last) {
            s.tile_y = s.y_first;
            if (++s.tile_x > s.x_last) {
                // From here a resume is a fatal error until a new search is started.
                s.state = GNDOBJ_SEARCH_COMPLETED;
                return nullptr;
            }
        }
    }
}

gndobj_entry* gndobj_find_at(const int32_t* point) {
    if (!in_world(point[0], point[1])) return nullptr;
    // Drops the tile bits and then the fraction of a foot, to compare with what entries store:
    // 4198655 leaves 4351, which is foot 16.
    int32_t fx = (point[0] & 0x3fffff) >> 8, fy = (point[1] & 0x3fffff) >> 8;
    gndobj_entry* found = nullptr;
    for (int kind = 0; kind < 2 && !found; kind++)
        each_entry(kind, point[0] >> 22, point[1] >> 22, [&](gndobj_entry& e, placed) {
            if (e.x != fx || e.y != fy) return false;
            found = &e;
            return true;
        });
    return found;
}

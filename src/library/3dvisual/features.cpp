/*
 * Loads the flat ground features of the terrain tiles and of the larger super squares, draws them
 * in the 3D view and on the map, and tells what kind lies at a point. features_load passes four
 * files to features_install, which checks them and fills the shared tiles and supers; the drawing
 * code then walks the packed bytes without bounds checks of its own. A layer maps a grid square to
 * a record, and record_of is the way in for every drawing or query. features_collect_sector also
 * depends on viewgrid_tile and view3d being set for the tile at hand.
 */
#include "library/3dvisual/features.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/planmap.h"
#include "library/3dvisual/terrcols.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/viewgrid.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/graphics/gfx.h"
#include "library/graphics/view2d.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/memory.h"

const char* const feature_kind_names[8] = {"Unknown", "River",   "Lake",   "Ocean",
                                           "Road",    "Railway", "Runway", "Taxiway"};

namespace {

constexpr int32_t WORLD_MAX = 0x0fffffff;
// Both layers hold one four-byte record number per square, 64 x 64 tiles and 16 x 16 super
// squares.
constexpr int32_t LAYER_BYTES = 64 * 64 * 4, SUPER_LAYER_BYTES = 16 * 16 * 4;
// VF_FINE adds two bytes to a vertex and VF_FINEST two more, the latter counting only together
// with VF_FINE. A tile vertex is thus 3, 5 or 7 bytes long, and a block can only be walked from
// its start.
constexpr uint8_t VF_FINE = 4, VF_FINEST = 8, VF_FAR = 16;
constexpr int MAX_MODE = 5;
const char* const ILLEGAL_MODE =
    "Illegal render mode encountered in feature or super feature data.";

// One record, checked: its vertices unpacked once (the flight model asks every step) and
// where its lists start in the file image.
struct feature_record {
    int count = 0;
    int32_t vx[FEATURE_MAX_VERTICES], vy[FEATURE_MAX_VERTICES];
    uint8_t flags[FEATURE_MAX_VERTICES];
    const uint8_t* block = nullptr;  // packed vertices, for the per-frame transform
    const uint8_t* near_list = nullptr;
    const uint8_t* far_list = nullptr;
};

// The records hold pointers into bytes, so bytes must not be resized or replaced while records is
// in use, and a copy of the struct would still point into the original's buffer.
struct feature_file {
    std::vector<uint8_t> bytes;
    std::vector<feature_record> records;  // 1-based: records[0] unused
    std::vector<int32_t> layer;           // record number, 0 none
};
feature_file tiles, supers;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    // The top byte is widened before the shift, since a value of 128 or more would not fit a
    // signed int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Byte length of a list entry's colour field.
int colour_bytes(int mode) {
    // Mode 3 alternates two colours; the other modes have one.
    return mode == 3 ? 2 : 1;
}

// Walks a list in avail bytes: every entry whole, its mode known, its indices below count and,
// for a far list, on flagged vertices. Null when it is sound, else what is wrong.
const char* check_list(const uint8_t* p, int64_t avail, int count, const uint8_t* flags, bool far) {
    if (avail < 2) return "polygon list runs past the end";
    int16_t n = static_cast<int16_t>(le16(p));
    if (n < 0) return "negative polygon count";
    int64_t at = 2;
    for (int k = 0; k < n; k++) {
        // An entry is a mode, a kind and a vertex count, a byte each, then the colours and the
        // indices. In mode 3 with four vertices that makes 3 + 2 + 4 = 9 bytes.
        if (at + 3 > avail) return "polygon list runs past the end";
        int mode = p[at], verts = p[at + 2];
        if (mode > MAX_MODE) return ILLEGAL_MODE;
        int64_t idx = at + 3 + colour_bytes(mode);
        if (idx + verts > avail) return "polygon list runs past the end";
        for (int v = 0; v < verts; v++) {
            int i = p[idx + v];
            // A record without a vertex block has a count of 0, so any index in its lists is
            // refused here.
            if (i >= count) return "vertex index beyond the vertex block";
            if (far && flags && !(flags[i] & VF_FAR)) return "far list names an unflagged vertex";
        }
        at = idx + verts;
    }
    return nullptr;
}

// Returns false so that a check can report and leave in one statement.
bool fail(const char* file, const char* what, int record) {
    fatal_error("%s: record %d: %s", __FILE__, __LINE__, file, record, what);
    return false;
}

// Checks a .BIN image and unpacks its records; super files use the five-byte vertices.
bool install_file(feature_file& f, const uint8_t* data, int32_t size, const char* name,
                  bool super) {
    f = {};
    if (!data || size < 4) return fail(name, "shorter than its record count", 0);
    // The image is copied, so the caller may free its buffer once this returns.
    f.bytes.assign(data, data + size);
    const uint8_t* base = f.bytes.data();
    uint32_t n = le32(base);
    // Worked in 64 bits because a damaged count could overflow 32. Three records need 4 + 12 = 16
    // bytes.
    if (4 + 4 * static_cast<int64_t>(n) > size)
        return fail(name, "offset table runs past the end", 0);
    f.records.resize(static_cast<size_t>(n) + 1);
    std::vector<uint32_t> seen;
    for (uint32_t i = 1; i <= n; i++) {
        // The table's entry i sits at byte 4 i: the last one overlaps the first record's bytes
        // only in a damaged file, which the bounds below catch.
        if (4 * static_cast<int64_t>(i) + 4 > size)
            return fail(name, "offset table runs past the end", i);
        uint32_t off = le32(base + 4 * i);
        // A zero offset leaves the record empty but keeps its number, so later records stay in
        // step with the layer.
        if (!off) continue;
        if (static_cast<int64_t>(off) + 12 > size)
            return fail(name, "record lies outside the file", i);
        // Each offset is compared with all earlier ones, so the cost grows with the square of the
        // record count; this happens at load only.
        for (uint32_t o : seen)
            if (o == off) return fail(name, "record named twice in the offset table", i);
        seen.push_back(off);
        feature_record& r = f.records[i];
        const uint8_t* rec = base + off;
        // A record starts with three offsets, to the vertices, the near list and the far list,
        // counted from the record's own start. Zero means it has none.
        uint32_t fields[3] = {le32(rec), le32(rec + 4), le32(rec + 8)};
        int64_t at[3];
        for (int k = 0; k < 3; k++) {
            at[k] = static_cast<int64_t>(off) + fields[k];
            if (fields[k] && at[k] >= size) return fail(name, "offset lies outside the file", i);
        }
        if (fields[0]) {
            poly_vertex v[FEATURE_MAX_VERTICES];
            int c = super ? features_unpack_super_vertices(base + at[0], size - at[0], v)
                          : features_unpack_vertices(base + at[0], size - at[0], v);
            // The unpacking has measured every vertex against the end of the file and capped the
            // count, so the flag loop below needs no checks.
            if (c < 0) return fail(name, "vertex block too long or past the end", i);
            r.count = c;
            r.block = base + at[0];
            // The flag bytes of tile vertices, for the far list.
            const uint8_t* p = r.block + 2;
            for (int k = 0; k < c; k++) {
                r.vx[k] = v[k].x, r.vy[k] = v[k].y;
                if (super) {
                    r.flags[k] = VF_FAR;
                    p += 5;
                } else {
                    r.flags[k] = p[0];
                    p += 3 + ((p[0] & VF_FINE) ? 2 + ((p[0] & VF_FINEST) ? 2 : 0) : 0);
                }
            }
        }
        // The lists come after the vertices because their indices are checked against r.count and
        // r.flags.
        for (int k = 1; k < 3; k++) {
            if (!fields[k]) continue;
            const char* why =
                check_list(base + at[k], size - at[k], r.count, r.flags, k == 2 && !super);
            if (why) return fail(name, why, i);
            (k == 1 ? r.near_list : r.far_list) = base + at[k];
        }
    }
    return true;
}

bool install_layer(feature_file& f, const uint8_t* data, int32_t size, int32_t expected,
                   const char* name, const char* records_name) {
    if (!data || size != expected) {
        fatal_error("%s: %d bytes, not %d", __FILE__, __LINE__, name, size, expected);
        return false;
    }
    f.layer.assign(static_cast<size_t>(expected / 4), 0);
    for (int i = 0; i < expected / 4; i++) {
        uint32_t v = le32(data + 4 * i);
        // The record count includes the unused entry 0, so this admits 0 to n. It also means the
        // records file has to be installed before its layer.
        if (v >= f.records.size()) {
            // Either file may be the damaged one: a records file cut short, or a bad entry.
            fatal_error("%s: entry %d names record %u of %d in %s", __FILE__, __LINE__, name, i,
                        v, static_cast<int>(f.records.size()) - 1, records_name);
            return false;
        }
        f.layer[i] = static_cast<int32_t>(v);
    }
    return true;
}

// Null covers an index outside the layer, a square with no record and a record with nothing in it,
// so callers need one test.
const feature_record* record_of(const feature_file& f, int index) {
    if (index < 0 || static_cast<size_t>(index) >= f.layer.size()) return nullptr;
    int32_t r = f.layer[index];
    const feature_record* rec = r ? &f.records[r] : nullptr;
    return rec && (rec->block || rec->near_list || rec->far_list) ? rec : nullptr;
}

feature_kind point_in_record(const feature_record& r, int32_t x, int32_t y) {
    if (!r.near_list) return FEATURE_UNKNOWN;
    poly_vertex v[FEATURE_MAX_VERTICES];
    // Only x and y are filled in, relative to the square's corner, so the point must be given
    // relative to that corner too.
    for (int k = 0; k < r.count; k++) v[k].x = r.vx[k], v[k].y = r.vy[k];
    return features_point_in_polys(r.near_list, v, x, y);
}

// ---- Drawing --------------------------------------------------------------------------------

// Per-frame view-space steps of the three refinement levels, [level][row][column][byte]:
// coarse (b - 128) << 18, fine (b - 32) << 12, finest (b - 32) << 6.
int32_t steps[3][3][2][256];
matrix3 steps_matrix;
bool steps_valid = false;

void prepare_steps() {
    // The tables hold 4608 products and depend on the matrix alone, so they are rebuilt only when
    // its bytes change. Tiles of one frame share them, and a vertex then costs additions instead
    // of multiplications.
    if (steps_valid && memcmp(&steps_matrix, &view3d.matrix, sizeof steps_matrix) == 0) return;
    steps_matrix = view3d.matrix;
    steps_valid = true;
    const int32_t* m = view3d.matrix.m;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 2; col++) {
            int32_t e = m[row * 3 + col];
            for (int b = 0; b < 256; b++) {
                steps[0][row][col][b] = fix_mul(e, (b - 128) << 18);
                steps[1][row][col][b] = fix_mul(e, (b - 32) << 12);
                steps[2][row][col][b] = fix_mul(e, (b - 32) << 6);
            }
        }
}

// Features are flat, so only the matrix columns for x and y contribute; the height comes in
// through the tile's origin.
void add_step(poly_vertex& v, int level, uint8_t bx, uint8_t by) {
    v.x += steps[level][0][0][bx] + steps[level][0][1][by];
    v.y += steps[level][1][0][bx] + steps[level][1][1][by];
    v.z += steps[level][2][0][bx] + steps[level][2][1][by];
}

// Transforms the block's vertices (only the far-flagged ones for a far list) to view space,
// projected when the tile is wholly in view, outcoded when it is not.
void transform(const uint8_t* block, bool far, bool clipping, poly_vertex* out) {
    int n = le16(block);
    const uint8_t* p = block + 2;
    const vector3& o = viewgrid_tile.origin;
    for (int k = 0; k < n; k++) {
        uint8_t fl = p[0];
        int len = 3 + ((fl & VF_FINE) ? 2 + ((fl & VF_FINEST) ? 2 : 0) : 0);
        // With far set, unflagged vertices leave their slot in out unwritten. check_list has made
        // sure that a tile's far list names flagged ones only.
        if (!far || (fl & VF_FAR)) {
            poly_vertex& v = out[k];
            v = {};
            v.x = o.x, v.y = o.y, v.z = o.z;
            add_step(v, 0, p[1], p[2]);
            if (fl & VF_FINE) {
                add_step(v, 1, p[3], p[4]);
                if (fl & VF_FINEST) add_step(v, 2, p[5], p[6]);
            }
            // The scaling has to wait until all steps are summed, and has to precede the outcode
            // and the projection, which both take the scaled z.
            v.z = view3d_scale_z(v.z);
            v.outcode = clipping ? clip3d_outcode(v.x, v.y, v.z) : 0;
            // A vertex outside the view is not projected, since its depth may be zero or negative;
            // its polygon or line goes through the clipper instead.
            if (!v.outcode) {
                v.sx = view3d_project_x(v.x, v.y);
                v.sy = view3d_project_y(v.z, v.y);
            }
        }
        p += len;
    }
}

uint32_t hazed(const poly_vertex& v, uint8_t colour) {
    return terrain_haze_colour(static_cast<uint32_t>(approx_dist3d(v.x, v.y, v.z)), colour);
}

// The polygon's vertices copied into a chain; returns the OR of their outcodes.
int32_t gather_chain(const uint8_t* idx, int n, const poly_vertex* verts, poly_vertex* chain,
                     int32_t* and_code) {
    int32_t or_code = 0;
    *and_code = -1;
    for (int k = 0; k < n; k++) {
        // Vertices are copied because several polygons may share them and each needs its own next
        // links, which clipping may also change.
        chain[k] = verts[idx[k]];
        chain[k].next = k + 1 < n ? &chain[k + 1] : nullptr;
        *and_code &= chain[k].outcode;
        or_code |= chain[k].outcode;
    }
    return or_code;
}

void draw_polygon(int mode, const uint8_t* colour, const uint8_t* idx, int n, poly_vertex* verts,
                  bool clipping) {
    if (n < 3) return;
    poly_vertex chain[FEATURE_MAX_VERTICES];
    int32_t and_code;
    int32_t or_code = gather_chain(idx, n, verts, chain, &and_code);
    // A bit set in every outcode means that all vertices lie beyond the same edge, so nothing can
    // be seen.
    if (clipping && and_code) return;
    poly_vertex* head = chain;
    if (clipping && or_code) head = clip3d_poly_flat(or_code, chain, 0);
    if (!head) return;
    switch (mode) {
        case 2:
            // The haze is taken at the first listed vertex and used for the whole polygon. Modes 3
            // to 5 go through the palette remap without haze.
            poly_flat(head, hazed(verts[idx[0]], colour[0]));
            break;
        case 3: {
            uint32_t a = pal3d_remap[colour[0]], b = pal3d_remap[colour[1]];
            // Alternates the two colours byte by byte: 0x12 and 0x34 give 0x34123412.
            poly_flat(head, a | b << 8 | a << 16 | b << 24);
            break;
        }
        case 4:
            poly_stipple_50(head, pal3d_remap[colour[0]]);
            break;
        default:
            poly_stipple_25(head, pal3d_remap[colour[0]]);
            break;
    }
}

void draw_list(const uint8_t* list, poly_vertex* verts, bool clipping) {
    int n = le16(list);
    const uint8_t* p = list + 2;
    for (int k = 0; k < n; k++) {
        int mode = p[0], count = p[2];
        const uint8_t* colour = p + 3;
        const uint8_t* idx = colour + colour_bytes(mode);
        // Moved to the next entry before the switch, so a case may break early without losing the
        // place in the list.
        p = idx + count;
        switch (mode) {
            case 0:
                for (int i = 0; i < count; i++) {
                    const poly_vertex& v = verts[idx[i]];
                    if (!v.outcode)
                        gfx_put_pixel_clipped(v.sx, v.sy,
                                              static_cast<uint8_t>(hazed(v, colour[0])));
                }
                break;
            case 1: {
                if (count < 2) break;
                // One colour for the whole line, hazed by the distance of its first vertex.
                uint8_t c = static_cast<uint8_t>(hazed(verts[idx[0]], colour[0]));
                for (int i = 0; i + 1 < count; i++) {
                    // The pointers are set afresh for each segment, as the clipper gets their
                    // addresses and can point them at cut ends.
                    poly_vertex *a = &verts[idx[i]], *b = &verts[idx[i + 1]];
                    if (clipping && (a->outcode || b->outcode) && !clip3d_poly_c(&a, &b)) continue;
                    gfx_line(c, a->sx, a->sy, b->sx, b->sy);
                }
                break;
            }
            case 2:
            case 3:
            case 4:
            case 5:
                draw_polygon(mode, colour, idx, count, verts, clipping);
                break;
            default:
                // Checked at load; kept for lists that were not.
                fatal_error("%s", __FILE__, __LINE__, ILLEGAL_MODE);
                return;
        }
    }
}

// ---- The plan-view map -----------------------------------------------------------------------

int32_t map_saturate(int64_t v) {
    // Clamping keeps a far vertex on its own side of the map window, where wrapping could throw it
    // to the other side.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Map-plane positions of the block's vertices; every vertex gets its outcode, since vertices may
// reach into the neighbouring tiles beyond the map window.
void map_transform(const uint8_t* block, bool super, int32_t ox, int32_t oy, poly_vertex* out) {
    const map_rotation_t& R = map_rotation;
    int n = le16(block);
    const uint8_t* p = block + 2;
    for (int k = 0; k < n; k++) {
        // cx, sx: the x offset times the cosine and the sine; cy, sy likewise for y.
        int64_t cx, sx, cy, sy;
        if (super) {
            // A super vertex adds a whole-sector part, from bytes 1 and 2, to an offset within the
            // sector, from bytes 3 and 4. Both are looked up already multiplied by the cosine and
            // sine.
            cx = int64_t(R.sector[0][p[1]]) + R.coarse[0][p[3]];
            sx = int64_t(R.sector[1][p[1]]) + R.coarse[1][p[3]];
            cy = int64_t(R.sector[0][p[2]]) + R.coarse[0][p[4]];
            sy = int64_t(R.sector[1][p[2]]) + R.coarse[1][p[4]];
            p += 5;
        } else {
            uint8_t fl = p[0];
            cx = R.coarse[0][p[1]], sx = R.coarse[1][p[1]];
            cy = R.coarse[0][p[2]], sy = R.coarse[1][p[2]];
            int len = 3;
            if (fl & VF_FINE) {
                cx += R.fine[0][p[3]], sx += R.fine[1][p[3]];
                cy += R.fine[0][p[4]], sy += R.fine[1][p[4]];
                len += 2;
                if (fl & VF_FINEST) {
                    cx += R.finest[0][p[5]], sx += R.finest[1][p[5]];
                    cy += R.finest[0][p[6]], sy += R.finest[1][p[6]];
                    len += 2;
                }
            }
            p += len;
        }
        poly_vertex& v = out[k];
        v = {};
        // Rotates the offset, then moves it to the square's origin. With cosine 0 and sine 1, an
        // offset of (10, 0) lands at (ox, oy + 10).
        v.x = map_saturate(ox + cx - sy);
        v.y = map_saturate(oy + sx + cy);
        v.outcode = view2d_outcode(v.x, v.y);
        if (!v.outcode) view2d_window_to_screen(v.x, v.y, &v.sx, &v.sy);
    }
}

void map_polygon(int mode, const uint8_t* colour, const uint8_t* idx, int n, poly_vertex* verts) {
    if (n < 3) return;
    poly_vertex chain[FEATURE_MAX_VERTICES];
    int32_t and_code;
    int32_t or_code = gather_chain(idx, n, verts, chain, &and_code);
    // The outcodes are tested in every case here, as the map has no counterpart to the clipping
    // flag of the 3D view.
    if (and_code) return;
    poly_vertex* head = chain;
    if (or_code) head = view2d_clip_poly_screen(or_code, chain, &chain[n - 1], 0);
    if (!head) return;
    uint32_t a = pal3d_remap_map[colour[0]];
    switch (mode) {
        case 2:
            // Repeats the colour in all four bytes, so 0x12 becomes 0x12121212.
            poly_flat(head, a * 0x01010101u);
            break;
        case 3: {
            uint32_t b = pal3d_remap_map[colour[1]];
            poly_flat(head, a | b << 8 | a << 16 | b << 24);
            break;
        }
        case 4:
            poly_stipple_50(head, static_cast<uint8_t>(a));
            break;
        default:
            poly_stipple_25(head, static_cast<uint8_t>(a));
            break;
    }
}

void map_list(const uint8_t* list, poly_vertex* verts) {
    int n = le16(list);
    const uint8_t* p = list + 2;
    for (int k = 0; k < n; k++) {
        int mode = p[0], count = p[2];
        const uint8_t* colour = p + 3;
        const uint8_t* idx = colour + colour_bytes(mode);
        p = idx + count;
        uint8_t c = pal3d_remap_map[colour[0]];
        switch (mode) {
            case 0:
                for (int i = 0; i < count; i++)
                    if (!verts[idx[i]].outcode)
                        gfx_put_pixel_clipped(verts[idx[i]].sx, verts[idx[i]].sy, c);
                break;
            case 1:
                for (int i = 0; i + 1 < count; i++) {
                    // Copies, because the clipper writes the cut ends back into x and y while the
                    // next segment still needs the shared vertex whole.
                    poly_vertex a = verts[idx[i]], b = verts[idx[i + 1]];
                    if ((a.outcode || b.outcode) &&
                        !view2d_clip_line_screen(&a.x, &a.y, a.outcode, &b.x, &b.y, b.outcode))
                        continue;
                    // The outcodes were passed by value and still tell which case this is: after
                    // clipping x and y hold screen positions, otherwise sx and sy do.
                    if (a.outcode || b.outcode)
                        gfx_line(c, a.x, a.y, b.x, b.y);
                    else
                        gfx_line(c, a.sx, a.sy, b.sx, b.sy);
                }
                break;
            case 2:
            case 3:
            case 4:
            case 5:
                map_polygon(mode, colour, idx, count, verts);
                break;
            default:
                fatal_error("%s", __FILE__, __LINE__, ILLEGAL_MODE);
                return;
        }
    }
}

void map_record(const feature_record* r, bool super, int32_t ox, int32_t oy) {
    // The map uses the near list at any scale; a record with only a far list does not appear on
    // it.
    if (!r || !r->block || !r->near_list) return;
    poly_vertex verts[FEATURE_MAX_VERTICES];
    map_transform(r->block, super, ox, oy, verts);
    map_list(r->near_list, verts);
}

std::string zone_file(const char* leaf) {
    const world3d_setup_t* s = world3d_setup_ptr ? world3d_setup_ptr : &world3d_setup;
    // The names are simply joined, so zone_dir has to end in its separator.
    return std::string(s->zone_dir) + leaf;
}

std::vector<uint8_t> read_whole(const std::string& name) {
    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(load_variable_file(name.c_str(), &size, __FILE__, __LINE__));
    // A file that fails to load gives an empty vector, which the install step then reports as too
    // short or of the wrong size.
    std::vector<uint8_t> out;
    if (data) {
        out.assign(data, data + size);
        mem_free(data, __FILE__, __LINE__);
    }
    return out;
}

}  // namespace

// Returns the vertex count, or -1 when the count is negative or too large or a vertex would run
// past avail. The array out must have room for FEATURE_MAX_VERTICES entries.
int features_unpack_vertices(const uint8_t* block, int64_t avail, poly_vertex* out) {
    if (avail < 2) return -1;
    int16_t n = static_cast<int16_t>(le16(block));
    if (n < 0 || n > FEATURE_MAX_VERTICES) return -1;
    int64_t at = 2;
    for (int k = 0; k < n; k++) {
        if (at + 3 > avail) return -1;
        uint8_t fl = block[at];
        int len = 3 + ((fl & VF_FINE) ? 2 + ((fl & VF_FINEST) ? 2 : 0) : 0);
        if (at + len > avail) return -1;
        const uint8_t* p = block + at;
        // Each level divides a step of the one before into 64. Coarse 130, fine 48 and finest 33
        // give 2 x 262144 + 16 x 4096 + 64 = 589888. The multiplications stand in for shifts
        // because the differences may be negative.
        int32_t x = (p[1] - 128) * (1 << 18), y = (p[2] - 128) * (1 << 18);
        if (fl & VF_FINE) {
            x += (p[3] - 32) * (1 << 12), y += (p[4] - 32) * (1 << 12);
            if (fl & VF_FINEST) x += (p[5] - 32) * (1 << 6), y += (p[6] - 32) * (1 << 6);
        }
        out[k] = {};
        out[k].x = x, out[k].y = y;
        at += len;
    }
    return n;
}

int features_unpack_super_vertices(const uint8_t* block, int64_t avail, poly_vertex* out) {
    if (avail < 2) return -1;
    int16_t n = static_cast<int16_t>(le16(block));
    if (n < 0 || n > FEATURE_MAX_VERTICES || 2 + 5 * static_cast<int64_t>(n) > avail) return -1;
    for (int k = 0; k < n; k++) {
        const uint8_t* p = block + 2 + 5 * k;
        out[k] = {};
        // Sector offsets reach +-8 sectors of 2^26: 64-bit, then wrapped like positions.
        int64_t x = static_cast<int64_t>(p[1] - 8) * (1 << 26) + (p[3] - 128) * (1 << 18);
        int64_t y = static_cast<int64_t>(p[2] - 8) * (1 << 26) + (p[4] - 128) * (1 << 18);
        out[k].x = static_cast<int32_t>(static_cast<uint32_t>(x));
        out[k].y = static_cast<int32_t>(static_cast<uint32_t>(y));
    }
    return n;
}

feature_kind features_point_in_polys(const uint8_t* list, const poly_vertex* vertices, int32_t x,
                                     int32_t y) {
    int n = le16(list);
    const uint8_t* p = list + 2;
    for (int k = 0; k < n; k++) {
        int mode = p[0], kind = p[1], count = p[2];
        if (mode > MAX_MODE) {
            fatal_error("%s", __FILE__, __LINE__, ILLEGAL_MODE);
            return FEATURE_UNKNOWN;
        }
        const uint8_t* idx = p + 3 + colour_bytes(mode);
        // Set before the skip below, so points and lines are still stepped over.
        p = idx + count;
        // Modes 0 and 1 are points and lines, which enclose no area and so never answer for a
        // point.
        if (mode < 2 || count < 3) continue;
        poly_vertex chain[FEATURE_MAX_VERTICES];
        for (int i = 0; i < count; i++) {
            chain[i] = vertices[idx[i]];
            chain[i].next = i + 1 < count ? &chain[i + 1] : nullptr;
        }
        // Where polygons overlap, the first in the list decides the kind.
        if (point_in_polygon(chain, x, y)) return static_cast<feature_kind>(kind);
    }
    return FEATURE_UNKNOWN;
}

bool features_install(const uint8_t* features, int32_t features_size, const uint8_t* layer,
                      int32_t layer_size, const uint8_t* super, int32_t super_size,
                      const uint8_t* super_layer, int32_t super_layer_size) {
    // The chain stops at the first failure, and its order puts each records file before the layer
    // that is checked against it.
    bool ok = install_file(tiles, features, features_size, "FEATURES.BIN", false) &&
              install_layer(tiles, layer, layer_size, LAYER_BYTES, "FEATURE1.LYR",
                            "FEATURES.BIN") &&
              install_file(supers, super, super_size, "SUPER.BIN", true) &&
              install_layer(supers, super_layer, super_layer_size, SUPER_LAYER_BYTES, "SUPER1.LYR",
                            "SUPER.BIN");
    // One bad file empties both sets, so drawing and queries find no features rather than half of
    // them.
    if (!ok) tiles = {}, supers = {};
    return ok;
}

void features_load() {
    std::vector<uint8_t> f = read_whole(zone_file("FEATURES.BIN"));
    std::vector<uint8_t> l = read_whole(zone_file("FEATURE1.LYR"));
    std::vector<uint8_t> s = read_whole(zone_file("SUPER.BIN"));
    std::vector<uint8_t> sl = read_whole(zone_file("SUPER1.LYR"));
    features_install(f.data(), static_cast<int32_t>(f.size()), l.data(),
                     static_cast<int32_t>(l.size()), s.data(), static_cast<int32_t>(s.size()),
                     sl.data(), static_cast<int32_t>(sl.size()));
}

void features_collect_super() {}

void features_collect_sector() {
    int32_t tx = viewgrid_tile.x, ty = viewgrid_tile.y;
    if (tx < 0 || tx > 63 || ty < 0 || ty > 63) return;
    const feature_record* r = record_of(tiles, tx * 64 + ty);
    if (!r || !r->block) return;
    // A far tile without a far list falls back to the near one. The flag then has to be false as
    // well, or transform would leave out vertices the near list needs.
    bool far = viewgrid_tile.far_tile && r->far_list;
    const uint8_t* list = far ? r->far_list : r->near_list;
    if (!list) return;
    prepare_steps();
    // A visible value of 2 means that the tile lies wholly in view, which spares the outcodes and
    // the clipping.
    bool clipping = viewgrid_tile.visible != 2;
    poly_vertex verts[FEATURE_MAX_VERTICES];
    transform(r->block, far, clipping, verts);
    draw_list(list, verts, clipping);
}

void features_map_tile(int32_t tx, int32_t ty, int32_t ox, int32_t oy) {
    if (tx < 0 || tx > 63 || ty < 0 || ty > 63) return;
    // Tiles are stored column by column: tile (3, 5) is entry 3 x 64 + 5 = 197.
    map_record(record_of(tiles, tx * 64 + ty), false, ox, oy);
}

void features_map_super(int32_t sx, int32_t sy, int32_t ox, int32_t oy) {
    if (sx < 0 || sx > 15 || sy < 0 || sy > 15) return;
    map_record(record_of(supers, sx * 16 + sy), true, ox, oy);
}

feature_kind feature_at_point(int32_t x, int32_t y) {
    if (x >= 0 && x <= WORLD_MAX && y >= 0 && y <= WORLD_MAX) {
        // A tile is 2^22 units wide, so the upper bits choose the tile and the lower 22 the place
        // in it: x = 0xC12345 is 0x12345 into tile 3.
        if (const feature_record* r = record_of(tiles, (x >> 22) * 64 + (y >> 22))) {
            feature_kind k = point_in_record(*r, x & 0x3fffff, y & 0x3fffff);
            // A tile that has no answer here does not end the search; the super square under the
            // same point is asked next.
            if (k) return k;
        }
    }
    // The super grid begins six squares of 2^26 before the world's origin, so (0, 0) falls in
    // square (6, 6), entry 102. The sum is made in 64 bits as x may lie near the end of the 32-bit
    // range.
    int64_t sx = static_cast<int64_t>(x) + 0x18000000, sy = static_cast<int64_t>(y) + 0x18000000;
    if (sx < 0 || sx > 0x3fffffff || sy < 0 || sy > 0x3fffffff) return FEATURE_UNKNOWN;
    const feature_record* r = record_of(supers, static_cast<int>((sx >> 26) * 16 + (sy >> 26)));
    if (!r) return FEATURE_UNKNOWN;
    return point_in_record(*r, static_cast<int32_t>(sx & 0x3ffffff),
                           static_cast<int32_t>(sy & 0x3ffffff));
}

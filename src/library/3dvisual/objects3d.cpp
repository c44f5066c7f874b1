// The object and texture files: read once, every size, count, index and face-list offset checked.
#include "library/3dvisual/objects3d.h"

#include <cstring>
#include <vector>

#include "library/3dvisual/objects3d_format.h"
#include "library/3dvisual/polydraw.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/memory.h"

// Turns two file images into the definition and texture tables that drawing indexes with few
// checks of its own. Textures are read first, because polygons are checked against them; then come
// the object records, the links between objects and last the face lists. Definitions point both
// into the images and into the vectors kept here, so the images must stay in memory and the
// vectors must not be resized until objects3d_unload. The public tables are set only when all
// checks have passed. The light tables start at zero and are filled by objects3d_relight.
object_3d** objects3d_table = nullptr;
int32_t objects3d_count = 0;
int32_t objects3d_max_height = 0;
poly_texture** objects3d_textures = nullptr;
int32_t objects3d_texture_count = 0;


using namespace objects3d_format;

namespace {

// The last field load_record reads from the fixed part is the eighth game word, at 0x9c + 28 =
// 0xb8, which ends at 0xbc.
constexpr int RECORD_SIZE = 0xbc;
// Four bytes of object number, 12 of position and 36 of matrix make 52.
constexpr int SUB_ENTRY_SIZE = 52;
constexpr int32_t MAX_OBJECTS = 65536;
constexpr int32_t MAX_TEXTURES = 4096;
// Nesting of face lists inside face lists (splitting planes and branches).
constexpr int FACE_MAX_DEPTH = 32;


// Owns the arrays an object_3d points to. load_objects links the two once all records are read.
struct object_store {
    std::vector<sub_object_entry> subs;
    std::vector<int16_t> points;
    std::vector<uint8_t> packed;
    std::vector<int8_t> normals;
    std::vector<int32_t> light;
};

struct texture_dims {
    int width, height;
};

// Set as the last table step of objects3d_install and cleared by objects3d_unload; while it is
// set, objects3d_load does nothing.
bool loaded = false;
std::vector<object_3d> defs;
std::vector<object_store> stores;
// Indexed by object number, with null for numbers the file leaves empty, so numbers need no
// translation.
std::vector<object_3d*> table;
std::vector<poly_texture> textures;
std::vector<poly_texture*> texture_table;
// Width and rows of each texture, kept for uv_inside.
std::vector<texture_dims> dims;

// ---- loading ------------------------------------------------------------------------------

struct loader {
    const uint8_t* file;
    int64_t size;
    int32_t count = 0;               // object numbers in the file
    const object_3d* obj = nullptr;  // the definition being checked, for the message
    std::vector<uint8_t> marks;      // face-list walks: 0 unseen, 1 on the current path, 2 done
    std::vector<int16_t> rest;       // done ops: deepest nesting of the lists the rest calls
    std::vector<int32_t> owner;      // the object whose walk marked the op

    // Returns false so that a check can report and leave in one statement. The message names the
    // object only while obj is set.
    bool fail(const char* what) {
        if (obj)
            FATAL("Bad 3D object %d \"%s\" in 3DOBJS.BIN: %s", __FILE__, __LINE__, obj->number,
                  obj->name, what);
        else
            FATAL("Bad 3D object file 3DOBJS.BIN: %s", __FILE__, __LINE__, what);
        return false;
    }
    // The sum is made in 64 bits, so a 32-bit offset plus a block size cannot wrap round and pass.
    bool fits(int64_t at, int64_t n) const { return at >= 0 && n >= 0 && at + n <= size; }
};

bool fail_texture(const char* what, int number) {
    FATAL("Bad texture %d in OBJTEXT.BIN: %s", __FILE__, __LINE__, number, what);
    return false;
}

bool load_textures(uint8_t* data, int64_t size) {
    if (size < 4) return fail_texture("file too short", -1);
    uint32_t m = get_le32(data);
    if (m > MAX_TEXTURES || 4 + 4 * static_cast<int64_t>(m) > size)
        return fail_texture("texture count does not fit the file", -1);
    // Short files are padded with null entries up to OBJ_MIN_TEXTURES, the count object_draw
    // requires before it swaps marking textures.
    int32_t count =
        static_cast<int32_t>(m) < OBJ_MIN_TEXTURES ? OBJ_MIN_TEXTURES : static_cast<int32_t>(m);
    textures.assign(count, poly_texture{});
    texture_table.assign(count, nullptr);
    dims.assign(count, texture_dims{0, 0});
    for (int32_t i = 0; i < static_cast<int32_t>(m); i++) {
        uint32_t off = get_le32(data + 4 + 4 * i);
        // A zero offset leaves the number without a texture, and check_polygon refuses polygons
        // that name it.
        if (!off) continue;
        if (static_cast<int64_t>(off) + 12 > size)
            return fail_texture("record outside the file", i);
        uint32_t code = get_le32(data + off);
        if (code > 9) return fail_texture("unknown width code", i);
        uint32_t texels = get_le32(data + off + 4);
        int w = poly_texture_width(static_cast<int32_t>(code));
        // With a width of 64, 4096 texels make 64 rows, while 4100 are refused. The first test
        // also refuses an empty texture, and the last caps the size at 2^20.
        if (texels < static_cast<uint32_t>(w) || texels % w || texels > (1u << 20))
            return fail_texture("size is not whole rows", i);
        if (static_cast<int64_t>(off) + 12 + texels > size)
            return fail_texture("texels outside the file", i);
        // The pixel slot is the texels' address in memory; the image keeps its offset.
        textures[i] = {static_cast<int32_t>(code), static_cast<int32_t>(texels), data + off + 12};
        // The vector got its full size above, so this address stays valid until the unload.
        texture_table[i] = &textures[i];
        dims[i] = {w, static_cast<int>(texels / w)};
    }
    return true;
}

// Offset of a block (0: none) turned into a file position, with n bytes that must fit.
bool block_at(loader& L, int64_t record, int field, int64_t n, int64_t* at) {
    // Offsets count from the start of the record and are unsigned, so a block never begins before
    // its record.
    uint32_t rel = get_le32(L.file + record + field);
    if (!rel) {
        *at = 0;
        return true;
    }
    *at = record + rel;
    if (!L.fits(*at, n)) return L.fail("a block lies outside the file");
    return true;
}

// place_packed uses these bytes as table indices without a test of its own.
bool packed_ok(const uint8_t* p, int n) {
    for (int i = 0; i < n; i++)
        if (p[i] > 64) return false;
    return true;
}

// Fills one definition from its fixed fields and optional blocks. Links to other objects and the
// contents of the face list wait until all records are known.
bool load_record(loader& L, int32_t number, int64_t at, object_3d& d, object_store& s) {
    const uint8_t* r = L.file + at;
    d = {};
    d.number = number;
    // Each copy stops one byte short of its record field: 0x48 to 0x58 is 16 bytes and 0x58 to
    // 0x98 is 64, so the last byte of a name that fills its field is left out.
    memcpy(d.name, r + 0x48, 15);
    memcpy(d.long_name, r + 0x58, 63);
    // Set after the names are copied, so that failures from here on can print them.
    L.obj = &d;
    d.kind = le32s(r);
    if (d.kind != OBJ_ROTATABLE && d.kind != OBJ_WORLD_ALIGNED) return L.fail("unknown kind");
    d.lod_distance = le32s(r + 4);
    d.lod_next = le32s(r + 8);
    // All six box values are written through this pointer, so they must stay adjacent int32
    // members beginning with min_x.
    int32_t* box = &d.min_x;
    for (int i = 0; i < 6; i++) box[i] = le32s(r + 0x0c + 4 * i);
    d.radius = le32s(r + 0x24);
    d.height = le32s(r + 0x28);
    d.flags = le32s(r + 0x98);
    for (int i = 0; i < 8; i++) d.game[i] = le32s(r + 0x9c + 4 * i);
    bool packed = d.kind == OBJ_WORLD_ALIGNED;

    int64_t b;
    if (!block_at(L, at, 0x2c, 4, &b)) return false;
    if (b) {
        int32_t n = le32s(L.file + b);
        if (n < 0 || n > 255) return L.fail("bad sub-object count");
        if (!L.fits(b + 4, static_cast<int64_t>(n) * SUB_ENTRY_SIZE))
            return L.fail("sub-object list outside the file");
        s.subs.resize(n);
        for (int32_t i = 0; i < n; i++) {
            const uint8_t* e = L.file + b + 4 + i * SUB_ENTRY_SIZE;
            sub_object_entry& se = s.subs[i];
            se.object = le32s(e);
            se.place.x = le32s(e + 4);
            se.place.y = le32s(e + 8);
            se.place.z = le32s(e + 12);
            for (int k = 0; k < 9; k++) se.place.m.m[k] = le32s(e + 16 + 4 * k);
            // Only the range can be tested here, as the named object may not be read yet;
            // tree_height tests that it exists.
            if (se.object < 0 || se.object >= L.count)
                return L.fail("sub-object number out of range");
        }
        d.sub_count = n;
    }
    if (!block_at(L, at, 0x30, 48, &b)) return false;
    if (b) {
        d.has_bounds = true;
        if (packed) {
            // Both forms take 48 bytes: eight corners of six packed bytes, or of three 16-bit
            // coordinates.
            if (!packed_ok(L.file + b, 48)) return L.fail("packed bounds byte above 64");
            memcpy(d.bounds_packed, L.file + b, 48);
        } else {
            for (int i = 0; i < 8; i++)
                for (int k = 0; k < 3; k++) d.bounds[i][k] = le16s(L.file + b + 6 * i + 2 * k);
        }
    }
    if (!block_at(L, at, 0x34, 2, &b)) return false;
    if (b) {
        int n = le16s(L.file + b);
        // transform_points writes this many vertices into a buffer of OBJ_MAX_POINTS.
        if (n < 0 || n > OBJ_MAX_POINTS) return L.fail("bad point count");
        if (!L.fits(b + 2, 6 * n)) return L.fail("points outside the file");
        d.point_count = n;
        if (packed) {
            if (!packed_ok(L.file + b + 2, 6 * n)) return L.fail("packed point byte above 64");
            s.packed.assign(L.file + b + 2, L.file + b + 2 + 6 * n);
        } else {
            s.points.resize(3 * n);
            for (int i = 0; i < 3 * n; i++) s.points[i] = le16s(L.file + b + 2 + 2 * i);
        }
    }
    if (!block_at(L, at, 0x38, 4, &b)) return false;
    if (b) {
        int total = le16s(L.file + b), faces = le16s(L.file + b + 2);
        // Face normals are the first part of the list, so their count cannot exceed the total.
        // light_normals may light that part alone.
        if (total < 0 || total > OBJ_MAX_NORMALS || faces < 0 || faces > total)
            return L.fail("bad normal counts");
        if (!L.fits(b + 4, 3 * total)) return L.fail("normals outside the file");
        d.normal_count = total;
        d.face_normal_count = faces;
        s.normals.resize(3 * total);
        for (int i = 0; i < 3 * total; i++) s.normals[i] = static_cast<int8_t>(L.file[b + 4 + i]);
    }
    // Full size whatever the normal count is, and zero until the first relight.
    s.light.assign(OBJ_MAX_NORMALS, 0);
    if (!block_at(L, at, 0x3c, 1, &b)) return false;
    // Only the first byte is tested here; check_list follows the list once every object and
    // texture is loaded.
    d.faces = b ? L.file + b : nullptr;
    if (!block_at(L, at, 0x40, 2, &b)) return false;
    if (b) {
        int polys = le16s(L.file + b);
        if (polys < 0 || polys > OBJ_MAP_POLYGONS) return L.fail("bad map outline polygon count");
        int64_t p = b + 2;
        // Polygons follow one another with no offsets, so each length gives the next position: 5
        // points take 2 + 4 * 5 = 22 bytes.
        for (int k = 0; k < polys; k++) {
            if (!L.fits(p, 2)) return L.fail("map outline outside the file");
            int n = le16s(L.file + p);
            if (n < 0 || n > OBJ_MAP_POINTS) return L.fail("bad map outline point count");
            if (!L.fits(p + 2, 4 * n)) return L.fail("map outline outside the file");
            p += 2 + 4 * n;
        }
        // The outline stays in file form inside the image, with its counts already checked.
        d.map_outline = L.file + b;
    }
    if (!block_at(L, at, 0x44, packed ? 4 * d.normal_count : 0, &b)) return false;
    return true;
}

// Texture coordinates must stay inside the texture, and inside its markings partner.
bool uv_inside(int texture, int u, int v) {
    // A coordinate must be below the size: in a texture 64 wide, 63 passes and 64 fails. A missing
    // marking partner is accepted, since it has no size to test against.
    auto inside = [&](int t) {
        return !texture_table[t] || (u < dims[t].width && v < dims[t].height);
    };
    if (!inside(texture)) return false;
    // swap_markings can put the partner texture under the same polygon, so the coordinates must
    // fit both.
    for (auto& pair : MARKING_TEXTURES)
        for (int k = 0; k < 2; k++)
            if (pair[k] == texture && !inside(pair[1 - k])) return false;
    return true;
}

// Decodes the record and tests its indices against the counts of L.obj, which must be the object
// that owns the list. The length is set only on success.
bool check_polygon(loader& L, int64_t at, bool detail, int64_t* length) {
    poly_record r;
    if (!poly_record_decode(L.file + at, L.size - at, detail, &r)) {
        // The decoder answers only yes or no, so the mode byte is read again to tell an illegal
        // mode from a record that runs out of the file.
        if (L.fits(at, 1) && L.file[at] >= RENDER_MODES)
            return L.fail("Illegal render mode encountered in 3D object data.");
        return L.fail("polygon record outside the file");
    }
    const object_3d& d = *L.obj;
    if (r.normal >= d.normal_count) return L.fail("polygon normal out of range");
    // A negative texture number means the polygon has none.
    if (r.texture >= 0 &&
        (r.texture >= static_cast<int>(texture_table.size()) || !texture_table[r.texture]))
        return L.fail("polygon names a missing texture");
    for (int i = 0; i < r.count; i++) {
        const uint8_t* e = r.verts + i * r.stride;
        if (e[0] >= d.point_count) return L.fail("polygon point out of range");
        int k = 1;
        // The index moves on only when vertex normals are present, so u is read from e[2] with
        // them and from e[1] without.
        if (r.vertex_normals && e[k++] >= d.normal_count)
            return L.fail("vertex normal out of range");
        if (r.uv && !uv_inside(r.texture, e[k], e[k + 1]))
            return L.fail("texture coordinate outside the texture");
    }
    *length = r.length;
    return true;
}

// Offsets are signed and count from the end of their two-byte field: at 100, a value of 10 leads
// to 112 and -20 leads to 82. Backward jumps are possible, which is why check_list looks for
// cycles.
bool jump(loader& L, int64_t field, int64_t* target) {
    if (!L.fits(field, 2)) return L.fail("face list outside the file");
    *target = field + 2 + le16s(L.file + field);
    if (!L.fits(*target, 1)) return L.fail("face-list jump outside the file");
    return true;
}

// Checks the list at pos and every list it names; height is its nesting (1 without
// sub-lists), which bounds the drawing's recursion.
bool check_list(loader& L, int64_t pos, int depth, int* height) {
    // Bounds the recursion of this check itself, before any height is known.
    if (depth > FACE_MAX_DEPTH) return L.fail("face lists nest too deep");
    std::vector<int64_t> path;
    std::vector<int> below;  // per op of the path: the height of the lists it names
    // Nesting still ahead in a list that this one runs into; 0 when the list ends by itself.
    int joined = 0;
    bool ok = true;
    // Checks a list named by the current op and keeps the greatest height among those the op
    // names.
    auto sub_list = [&](int64_t at) {
        int h = 0;
        if (!check_list(L, at, depth + 1, &h)) return false;
        if (h > below.back()) below.back() = h;
        return true;
    };
    while (ok) {
        if (!L.fits(pos, 1)) {
            ok = L.fail("face list outside the file");
            break;
        }
        // Another record may share these bytes: its indices were checked against other counts.
        if (L.marks[pos] && L.owner[pos] != L.obj->number) L.marks[pos] = 0;
        if (L.marks[pos] == 2) {  // joins a list already checked
            joined = L.rest[pos];
            break;
        }
        // Marks are shared by the whole recursion, so a sub-list that jumps back into a list
        // calling it is caught here too.
        if (L.marks[pos] == 1) {
            ok = L.fail("face-list jumps form a cycle");
            break;
        }
        L.marks[pos] = 1;
        L.owner[pos] = L.obj->number;
        path.push_back(pos);
        below.push_back(0);
        uint8_t op = L.file[pos];
        int64_t p = pos + 1, next = 0, t = 0, length = 0;
        switch (op) {
            case OP_POLYGON:
                ok = check_polygon(L, p, false, &length);
                pos = p + length;
                break;
            case OP_DETAIL: {
                if (!L.fits(p, 1)) {
                    ok = L.fail("face list outside the file");
                    break;
                }
                int declared = L.file[p];
                ok = check_polygon(L, p + 1, true, &length);
                // The list goes on after the declared length, so a record of another length would
                // put the next op at the wrong byte.
                if (ok && length != declared)
                    ok = L.fail("detail polygon length disagrees with its record");
                pos = p + 1 + declared;
                break;
            }
            case OP_PLANE: {
                if (!L.fits(p, 1)) {
                    ok = L.fail("face list outside the file");
                    break;
                }
                int n = L.file[p];
                // The point indices are followed by three two-byte jumps, hence n + 6: with n = 4,
                // ten bytes, and the jumps start at p + 5.
                if (!L.fits(p + 1, n + 6)) {
                    ok = L.fail("face list outside the file");
                    break;
                }
                for (int i = 0; i < n && ok; i++)
                    if (L.file[p + 1 + i] >= L.obj->point_count)
                        ok = L.fail("plane point out of range");
                int64_t f = p + 1 + n;
                // The first jump is where this list goes on; the other two name sub-lists. The
                // order of the tests matters, as each one stops the chain on failure.
                ok = ok && jump(L, f, &next) && jump(L, f + 2, &t) && sub_list(t) &&
                     jump(L, f + 4, &t) && sub_list(t);
                pos = next;
                break;
            }
            case OP_IF:
                // The jumps begin four bytes into the record: first the continuation, then the
                // branch's list.
                ok = jump(L, p + 4, &next) && jump(L, p + 6, &t) && sub_list(t);
                pos = next;
                break;
            case OP_IF_ELSE:
                ok = jump(L, p + 4, &next) && jump(L, p + 6, &t) && sub_list(t) &&
                     jump(L, p + 8, &t) && sub_list(t);
                pos = next;
                break;
            case OP_SWITCH: {
                if (!L.fits(p, 8)) {
                    ok = L.fail("face list outside the file");
                    break;
                }
                int count = L.file[p];
                // Shifting a 32-bit value by 32 or more is undefined in C++.
                if (L.file[p + 5] > 31) {
                    ok = L.fail("branch shift above 31");
                    break;
                }
                ok = jump(L, p + 6, &next);
                // One jump per case follows the continuation: a count of 3 reads p + 8, p + 10 and
                // p + 12.
                for (int i = 0; i < count && ok; i++)
                    ok = jump(L, p + 8 + 2 * i, &t) && sub_list(t);
                pos = next;
                break;
            }
            // The slot's value is not tested against the object here; draw_sub skips slots the
            // instance does not have.
            case OP_SUB:
                if (!L.fits(p, 1)) ok = L.fail("face list outside the file");
                pos = p + 1;
                break;
            case OP_END:
                // An impossible position, which ends the loop below without an error.
                pos = -1;
                break;
            default:
                ok = L.fail("Illegal face type encountered in 3D object data.");
                break;
        }
        if (pos < 0) break;
    }
    if (!ok) return false;
    int deepest = joined;
    // Runs backwards so that each op gets the deepest nesting from itself to the end, which is
    // what a list joining there needs. Heights 0, 2, 1 give rests 2, 2, 1 and a list height of 3.
    for (size_t i = path.size(); i-- > 0;) {
        if (below[i] > deepest) deepest = below[i];
        L.marks[path[i]] = 2;
        L.rest[path[i]] = static_cast<int16_t>(deepest);
    }
    *height = deepest + 1;
    // Joining a checked list adds nesting without descending into it, so the test on depth alone
    // would miss it.
    if (*height > FACE_MAX_DEPTH) return L.fail("face lists nest too deep");
    return true;
}

// Height of the sub-object tree below object n; -1 after a fatal error.
int tree_height(loader& L, int32_t n, std::vector<int8_t>& state, std::vector<int8_t>& height) {
    // States are 0 for unseen, 1 for on the current path and 2 for done. Finished heights are
    // reused, so a shared sub-object is walked once.
    if (state[n] == 2) return height[n];
    const object_3d& d = *table[n];
    L.obj = &d;
    if (state[n] == 1) return L.fail("sub-objects contain themselves"), -1;
    state[n] = 1;
    int h = 0;
    for (int i = 0; i < d.sub_count; i++) {
        int32_t c = d.subs[i].object;
        // Number 0 stands for no object in a sub entry: it adds no height and needs no definition.
        if (c == 0) continue;
        if (!table[c]) {
            L.obj = &d;
            return L.fail("sub-object names a missing object"), -1;
        }
        int ch = tree_height(L, c, state, height);
        if (ch < 0) return -1;
        if (ch + 1 > h) h = ch + 1;
    }
    // The recursion left L.obj at a descendant; messages from here on must name this object again.
    L.obj = &d;
    // An object without sub-objects has height 0 and each level adds 1, matching the one
    // objstack_push that draw_sub makes per level.
    if (h > OBJ_MAX_NESTING) return L.fail("sub-objects nest more than five levels"), -1;
    state[n] = 2;
    height[n] = static_cast<int8_t>(h);
    return h;
}

// The order of the passes matters: links can be followed only when all records are read, and face
// lists need the final counts of their object.
bool load_objects(uint8_t* data, int64_t size) {
    loader L{data, size, 0, nullptr, {}, {}, {}};
    if (size < 4) return L.fail("file too short");
    uint32_t n = get_le32(data);
    if (n > MAX_OBJECTS || 4 + 4 * static_cast<int64_t>(n) > size)
        return L.fail("object count does not fit the file");
    L.count = static_cast<int32_t>(n);
    // Sized once before any address is taken, since table and the definitions keep pointers into
    // these vectors.
    defs.assign(n, object_3d{});
    stores.assign(n, object_store{});
    table.assign(n, nullptr);
    objects3d_max_height = 0;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t off = get_le32(data + 4 + 4 * i);
        if (!off) continue;
        // Cleared so that a bad offset is not reported under the name of the previous object.
        L.obj = nullptr;
        if (!L.fits(off, RECORD_SIZE)) return L.fail("a record lies outside the file");
        if (!load_record(L, static_cast<int32_t>(i), off, defs[i], stores[i])) return false;
        table[i] = &defs[i];
        if (defs[i].height > objects3d_max_height) objects3d_max_height = defs[i].height;
    }
    for (uint32_t i = 0; i < n; i++) {
        object_3d* d = table[i];
        if (!d) continue;
        object_store& s = stores[i];
        d->subs = s.subs.empty() ? nullptr : s.subs.data();
        d->points = s.points.empty() ? nullptr : s.points.data();
        d->points_packed = s.packed.empty() ? nullptr : s.packed.data();
        d->normals = s.normals.empty() ? nullptr : s.normals.data();
        d->light_table = s.light.data();
    }
    // Level-of-detail chains end, and name only objects that exist.
    for (uint32_t i = 0; i < n; i++) {
        const object_3d* d = table[i];
        if (!d) continue;
        L.obj = d;
        const object_3d* c = d;
        for (uint32_t steps = 0; c->lod_distance != -1; steps++) {
            if (c->lod_next < 0 || c->lod_next >= L.count || !table[c->lod_next])
                return L.fail("next level of detail names a missing object");
            // A chain without repeats visits at most n objects, so reaching n steps proves a
            // cycle. object_draw follows these chains with no limit.
            if (steps >= n) return L.fail("levels of detail form a cycle");
            c = table[c->lod_next];
        }
    }
    std::vector<int8_t> state(n, 0), height(n, 0);
    for (uint32_t i = 0; i < n; i++)
        if (table[i] && tree_height(L, static_cast<int32_t>(i), state, height) < 0) return false;
    // One mark per byte of the file, because a jump may land on any byte.
    L.marks.assign(static_cast<size_t>(size), 0);
    L.rest.assign(static_cast<size_t>(size), 0);
    L.owner.assign(static_cast<size_t>(size), 0);
    for (uint32_t i = 0; i < n; i++) {
        const object_3d* d = table[i];
        if (!d || !d->faces) continue;
        L.obj = d;
        int height = 0;
        if (!check_list(L, d->faces - data, 0, &height)) return false;
    }
    return true;
}

// The world-aligned objects' light follows the sun.
struct relight_registered {
    // Registered by a static object's constructor, so no set-up call is needed to connect the
    // relighting.
    relight_registered() { view3d_set_relight(objects3d_relight); }
} relight_registered_entry;

}  // namespace

// Takes the images without copying them, so the caller must keep them until objects3d_unload. A
// failure leaves the tables empty.
bool objects3d_install(uint8_t* objects, int32_t objects_size, uint8_t* texture_file,
                       int32_t textures_size) {
    // Also frees the images of an earlier objects3d_load.
    objects3d_unload();
    if (!load_textures(texture_file, textures_size) || !load_objects(objects, objects_size)) {
        objects3d_unload();
        return false;
    }
    objects3d_table = table.data();
    objects3d_count = static_cast<int32_t>(table.size());
    objects3d_textures = texture_table.data();
    objects3d_texture_count = static_cast<int32_t>(texture_table.size());
    polydraw_set_textures(objects3d_textures, objects3d_texture_count);
    loaded = true;
    // The new light tables hold zeros until objects3d_relight has run.
    view3d_request_relight();
    return true;
}

namespace {
// The file images objects3d_load read; installed images of other callers stay theirs.
uint8_t* loaded_objects = nullptr;
uint8_t* loaded_textures = nullptr;
}  // namespace

// Works with nothing loaded too. The tables and the polygon drawer's textures are dropped before
// the images they point into are freed.
void objects3d_unload() {
    loaded = false;
    defs.clear();
    stores.clear();
    table.clear();
    textures.clear();
    texture_table.clear();
    dims.clear();
    objects3d_table = nullptr;
    objects3d_textures = nullptr;
    objects3d_count = objects3d_texture_count = 0;
    polydraw_set_textures(nullptr, 0);
    objects3d_max_height = 0;
    for (uint8_t** image : {&loaded_objects, &loaded_textures}) {
        if (*image) mem_free(*image, __FILE__, __LINE__);
        *image = nullptr;
    }
}

void objects3d_load() {
    if (loaded) return;
    int32_t osize = 0, tsize = 0;
    auto* objects =
        static_cast<uint8_t*>(load_variable_file("3DDATA\\3DOBJS.BIN", &osize, __FILE__, __LINE__));
    if (!objects) {
        FATAL("Cannot open : Load File %s", __FILE__, __LINE__, "3DDATA\\3DOBJS.BIN");
        return;
    }
    auto* tex = static_cast<uint8_t*>(
        load_variable_file("3DDATA\\OBJTEXT.BIN", &tsize, __FILE__, __LINE__));
    if (!tex) {
        FATAL("Cannot open : Load File %s", __FILE__, __LINE__, "3DDATA\\OBJTEXT.BIN");
        return;
    }
    // Both images stay until the unload: the definitions point into them.
    objects3d_install(objects, osize, tex, tsize);
    // Recorded only after the install, which begins with an unload that would free these images
    // before they are read.
    loaded_objects = objects;
    loaded_textures = tex;
}

// Answers null for a number outside the table, for one the file leaves empty, and for any number
// when nothing is loaded.
const object_3d* objects3d_get(int32_t number) {
    if (number < 0 || number >= objects3d_count) return nullptr;
    return objects3d_table[number];
}

// World-aligned objects do not turn, so the sun is used in world axes and one table serves all
// instances. Rotatable objects are skipped; light_normals lights them at each drawing.
void objects3d_relight() {
    for (int32_t i = 0; i < objects3d_count; i++) {
        object_3d* d = objects3d_table[i];
        if (!d || d->kind != OBJ_WORLD_ALIGNED) continue;
        for (int k = 0; k < d->normal_count; k++) {
            const int8_t* nv = d->normals + 3 * k;
            d->light_table[k] = normal_light(nv, view3d.sun);
        }
    }
}


// Builds 3D object and texture files in memory: face-list assembly with relative jumps,
// definition records and the two file layouts. Used by the demo data and by the tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace obj3d {

// Low byte first, and only the low 16 bits are kept: 0x1234 becomes 34 12, and -2 becomes fe ff.
inline void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The wide parameter takes signed values, unsigned masks and sizes alike; the low 32 bits are
// stored, low byte first.
inline void put32(std::vector<uint8_t>& b, int64_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes that must already exist. It fills in offsets that are known only once the
// data before them has been laid out.
inline void set32(std::vector<uint8_t>& b, size_t at, int64_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A face list; the lists that ops 2 to 5 name are laid out right after their op, so every
// list is position independent.
struct faces {
    std::vector<uint8_t> b;

    // The record goes in as given, mode first, with no length byte. Each value is cut to a byte,
    // so point and normal indices must stay below 256.
    faces& poly(std::initializer_list<int> record) {
        b.push_back(0);
        for (int v : record) b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Unlike poly, this stores the record's length: seven values give 1, 7 and then the seven
    // bytes.
    faces& detail(std::initializer_list<int> record) {
        b.push_back(1);
        b.push_back(static_cast<uint8_t>(record.size()));
        for (int v : record) b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Each jump counts from the end of its own 16-bit field. The first leads past both lists, the
    // second to `back`, the third to `front`. With 10 bytes in `back` and 6 in `front` they are
    // 20, 2 and 10.
    faces& plane(std::initializer_list<int> points, const faces& back, const faces& front) {
        b.push_back(2);
        b.push_back(static_cast<uint8_t>(points.size()));
        for (int v : points) b.push_back(static_cast<uint8_t>(v));
        int bs = static_cast<int>(back.b.size()), fs = static_cast<int>(front.b.size());
        put16(b, 4 + bs + fs);
        put16(b, 2);
        put16(b, bs);
        append(back);
        return append(front);
    }
    // The first jump skips the body and the second, 0, enters it directly. A body of 10 bytes
    // gives 12 and 0.
    faces& if_set(uint32_t mask, const faces& body) {
        b.push_back(3);
        put32(b, mask);
        put16(b, 2 + static_cast<int>(body.b.size()));
        put16(b, 0);
        return append(body);
    }
    // The three jumps work as in plane: past both lists, to `set`, to `clear`. A branch that draws
    // nothing still needs its own end(), as the hull's missing turret has.
    faces& if_else(uint32_t mask, const faces& set, const faces& clear) {
        b.push_back(4);
        put32(b, mask);
        int ss = static_cast<int>(set.b.size()), cs = static_cast<int>(clear.b.size());
        put16(b, 4 + ss + cs);
        put16(b, 2);
        put16(b, ss);
        append(set);
        return append(clear);
    }
    // The mask applies after the shift: mask 3 with shift 4 picks by bits 4 and 5. Four lists of
    // 10 bytes give a skip of 48 and entries 6, 14, 22 and 30, each counted from the end of its
    // own field.
    faces& select(uint32_t mask, int shift, const std::vector<faces>& lists) {
        b.push_back(5);
        int c = static_cast<int>(lists.size());
        b.push_back(static_cast<uint8_t>(c));
        put32(b, mask);
        b.push_back(static_cast<uint8_t>(shift));
        int total = 0;
        for (auto& l : lists) total += static_cast<int>(l.b.size());
        put16(b, 2 * c + total);
        int before = 0;
        for (int i = 0; i < c; i++) {
            // Entry i's field sits 2i bytes after the first; its list follows all fields.
            put16(b, 2 * (c - i - 1) + before);
            before += static_cast<int>(lists[i].b.size());
        }
        for (auto& l : lists) append(l);
        return *this;
    }
    faces& sub(int slot) {
        b.push_back(6);
        b.push_back(static_cast<uint8_t>(slot));
        return *this;
    }
    faces& end() {
        b.push_back(7);
        return *this;
    }
    // A plain byte copy is enough, since no jump depends on where a list starts.
    faces& append(const faces& f) {
        b.insert(b.end(), f.b.begin(), f.b.end());
        return *this;
    }
};

// Written as 13 values in this order, 52 bytes. The position is in sixteenths of an object unit,
// so a turret 64 units up has z = 64 * 16.
struct sub_entry {
    int32_t object;
    int32_t x, y, z;
    int32_t m[9];
};

constexpr int32_t ONE = 0x7fffffff;

struct def {
    int32_t kind = 0;
    // An object with a far version gives a distance here and that version's number in lod_next;
    // others keep these defaults.
    int32_t lod_distance = -1;
    int32_t lod_next = 0;
    int32_t box[6] = {};  // min x, max x, min y, max y, min z, max z
    int32_t radius = 0, height = 0;
    std::string name = "OBJ", long_name = "Object";
    int32_t flags = 0;
    int32_t game[8] = {};  // the game data words
    std::vector<sub_entry> subs;
    // Forces a sub-object block with a count of 0 when `subs` is empty.
    bool has_subs = false;
    std::vector<uint8_t> bounds;  // 48 bytes: 8 x 3 int16 or 8 x 6 packed
    std::vector<uint8_t> points;  // 6 bytes each
    // Must match the bytes in `points`; at 0 the point block is left out even if `points` holds
    // data.
    int point_count = 0;
    std::vector<int8_t> normals;  // 3 each
    // How many of the normals, counted from the first, belong to faces. Vertex normals follow
    // them: the textured box has 6 of 14.
    int face_normals = 0;
    faces list;
    bool has_faces = true;
    std::vector<uint8_t> map_outline;  // the plan-view map's polygons, when any
};

// Record layout of one definition: header, then its blocks.
inline std::vector<uint8_t> record(const def& d) {
    // The zeroed header matters: a block that is left out keeps offset 0, and the names keep their
    // terminators.
    std::vector<uint8_t> r(0xbc, 0);
    set32(r, 0x00, d.kind);
    set32(r, 0x04, d.lod_distance);
    set32(r, 0x08, d.lod_next);
    for (int i = 0; i < 6; i++) set32(r, 0x0c + 4 * i, d.box[i]);
    set32(r, 0x24, d.radius);
    set32(r, 0x28, d.height);
    // At most 15 characters go into a 16-byte field, and below 63 into a 64-byte one, so longer
    // names are cut and still end in a zero.
    memcpy(r.data() + 0x48, d.name.c_str(), d.name.size() < 15 ? d.name.size() : 15);
    memcpy(r.data() + 0x58, d.long_name.c_str(), d.long_name.size() < 63 ? d.long_name.size() : 63);
    set32(r, 0x98, d.flags);
    for (int i = 0; i < 8; i++) set32(r, 0x9c + 4 * i, d.game[i]);
    // The offset is taken before the bytes are added and counts from the start of the record, so
    // the first block lands at 0xbc and a record can be placed anywhere in the file.
    auto block = [&](int field, const std::vector<uint8_t>& bytes) {
        set32(r, field, static_cast<int64_t>(r.size()));
        r.insert(r.end(), bytes.begin(), bytes.end());
    };
    if (d.has_subs || !d.subs.empty()) {
        std::vector<uint8_t> s;
        put32(s, static_cast<int64_t>(d.subs.size()));
        for (auto& e : d.subs) {
            put32(s, e.object);
            put32(s, e.x);
            put32(s, e.y);
            put32(s, e.z);
            for (int v : e.m) put32(s, v);
        }
        block(0x2c, s);
    }
    if (!d.bounds.empty()) block(0x30, d.bounds);
    if (d.point_count) {
        std::vector<uint8_t> p;
        put16(p, d.point_count);
        p.insert(p.end(), d.points.begin(), d.points.end());
        block(0x34, p);
    }
    if (!d.normals.empty()) {
        std::vector<uint8_t> n;
        put16(n, static_cast<int>(d.normals.size() / 3));
        put16(n, d.face_normals);
        for (int8_t v : d.normals) n.push_back(static_cast<uint8_t>(v));
        block(0x38, n);
        // Kind 1 also gets four zeroed bytes per normal: 24 for six normals.
        if (d.kind == 1) block(0x44, std::vector<uint8_t>(d.normals.size() / 3 * 4, 0));
    }
    if (d.has_faces) block(0x3c, d.list.b);
    if (!d.map_outline.empty()) block(0x40, d.map_outline);
    return r;
}

// The object file: count, offsets, records; numbers in `same` share the record of `shared`.
struct object_file {
    int32_t count = 0;
    std::vector<std::pair<int32_t, def>> defs;
    std::vector<int32_t> same;
    int32_t shared = 0;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> f;
        put32(f, count);
        // The table is reserved before any record so that offsets, which count from the start of
        // the file, are final. With 1216 numbers the first record begins at 4868. A number nobody
        // fills keeps offset 0.
        f.resize(4 + 4 * static_cast<size_t>(count), 0);
        for (auto& [n, d] : defs) {
            // `n` must be from 0 to count - 1. If a number occurs twice, the later definition wins
            // and the earlier record stays in the file unreferenced.
            set32(f, 4 + 4 * static_cast<size_t>(n), static_cast<int64_t>(f.size()));
            std::vector<uint8_t> r = record(d);
            f.insert(f.end(), r.begin(), r.end());
        }
        // Runs after the loop above because it reads the finished table entry back. If `shared`
        // has no definition, the numbers in `same` get offset 0.
        uint32_t at = 0;
        for (auto& [n, d] : defs)
            if (n == shared)
                at = f[4 + 4 * n] | f[5 + 4 * n] << 8 | f[6 + 4 * n] << 16 | f[7 + 4 * n] << 24;
        for (int32_t n : same) set32(f, 4 + 4 * static_cast<size_t>(n), at);
        return f;
    }
};

struct texture {
    int32_t number;
    // A code, not a pixel count: the demo textures use 2 for 64 texels and 0 for 16.
    int32_t width_code;
    int32_t height;
    std::vector<uint8_t> texels;  // width x height
};

// Laid out like the object file, with 12 bytes before each texture's texels: width code, texel
// count and a zero. Every number must be below `count`, so the demo's highest, 206, needs 207.
inline std::vector<uint8_t> texture_file(int32_t count, const std::vector<texture>& list) {
    std::vector<uint8_t> f;
    put32(f, count);
    f.resize(4 + 4 * static_cast<size_t>(count), 0);
    for (auto& t : list) {
        set32(f, 4 + 4 * static_cast<size_t>(t.number), static_cast<int64_t>(f.size()));
        put32(f, t.width_code);
        put32(f, static_cast<int64_t>(t.texels.size()));
        put32(f, 0);
        f.insert(f.end(), t.texels.begin(), t.texels.end());
    }
    return f;
}

// Rotatable points (object units) and their axis box as the bounds.
inline void set_points(def& d, const std::vector<std::vector<int>>& pts) {
    d.points.clear();
    // Starting from the opposite extremes lets the first point set both limits; `pts` must
    // therefore not be empty.
    int lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
    for (auto& p : pts)
        for (int k = 0; k < 3; k++) {
            put16(d.points, p[k]);
            if (p[k] < lo[k]) lo[k] = p[k];
            if (p[k] > hi[k]) hi[k] = p[k];
        }
    d.point_count = static_cast<int>(pts.size());
    d.bounds.clear();
    // Bit 0 of the corner number picks x, bit 1 y and bit 2 z: corner 5 is high x, low y, high z.
    for (int i = 0; i < 8; i++) {
        put16(d.bounds, (i & 1) ? hi[0] : lo[0]);
        put16(d.bounds, (i & 2) ? hi[1] : lo[1]);
        put16(d.bounds, (i & 4) ? hi[2] : lo[2]);
    }
    // The box, height and radius are in sixteenths of an object unit, unlike the points: 256
    // becomes 4096.
    for (int k = 0; k < 3; k++) {
        d.box[2 * k] = lo[k] * 16;
        d.box[2 * k + 1] = hi[k] * 16;
    }
    d.height = hi[2] * 16;
    // Half the sum of the three extents is never less than half the box's diagonal, and needs no
    // square root. A cube from -256 to 256 gets 12288.
    int r = 0;
    for (int k = 0; k < 3; k++) r += (hi[k] - lo[k]) * 16;
    d.radius = r / 2;
}

}  // namespace obj3d

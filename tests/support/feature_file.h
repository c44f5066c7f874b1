// The bytes of a features file and its layer: vertex blocks, polygon lists and records, for
// tests that install features of their own.
#pragma once
#include <cstdint>
#include <vector>

namespace feature_file {

inline void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A list entry: mode, kind, colour, vertex indices.
struct poly_entry {
    int mode, kind, colour;
    std::vector<int> idx;
};
inline std::vector<uint8_t> list_bytes(const std::vector<poly_entry>& entries) {
    std::vector<uint8_t> l;
    put16(l, static_cast<int>(entries.size()));
    for (const poly_entry& e : entries) {
        l.insert(l.end(), {static_cast<uint8_t>(e.mode), static_cast<uint8_t>(e.kind),
                           static_cast<uint8_t>(e.idx.size()), static_cast<uint8_t>(e.colour)});
        if (e.mode == 3) l.push_back(static_cast<uint8_t>(e.colour));
        for (int i : e.idx) l.push_back(static_cast<uint8_t>(i));
    }
    return l;
}
// A record: vertex block bytes, near and far lists (an empty list vector means none).
struct record {
    std::vector<uint8_t> block;
    std::vector<poly_entry> near_list, far_list;
    bool has_far = false;
};
inline std::vector<uint8_t> record_bytes(const record& r) {
    std::vector<uint8_t> b(12, 0);
    set32(b, 0, 12);
    b.insert(b.end(), r.block.begin(), r.block.end());
    set32(b, 4, static_cast<uint32_t>(b.size()));
    std::vector<uint8_t> n = list_bytes(r.near_list);
    b.insert(b.end(), n.begin(), n.end());
    if (r.has_far) {
        set32(b, 8, static_cast<uint32_t>(b.size()));
        std::vector<uint8_t> f = list_bytes(r.far_list);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}
inline std::vector<uint8_t> bin_file(const std::vector<record>& records) {
    std::vector<uint8_t> f;
    put32(f, static_cast<uint32_t>(records.size()));
    f.resize(4 + 4 * records.size(), 0);
    for (size_t i = 0; i < records.size(); i++) {
        set32(f, 4 * (i + 1), static_cast<uint32_t>(f.size()));
        std::vector<uint8_t> r = record_bytes(records[i]);
        f.insert(f.end(), r.begin(), r.end());
    }
    return f;
}

// Tile vertices at whole coarse steps (flag byte given), and super vertices.
inline std::vector<uint8_t> tile_block(const std::vector<std::vector<int>>& v) {
    std::vector<uint8_t> b;
    put16(b, static_cast<int>(v.size()));
    for (const auto& q : v)
        for (int x : q) b.push_back(static_cast<uint8_t>(x));
    return b;
}
inline std::vector<uint8_t> super_block(const std::vector<std::vector<int>>& v) {
    std::vector<uint8_t> b;
    put16(b, static_cast<int>(v.size()));
    for (const auto& q : v)
        b.insert(b.end(), {0, static_cast<uint8_t>(q[0]), static_cast<uint8_t>(q[1]),
                           static_cast<uint8_t>(q[2]), static_cast<uint8_t>(q[3])});
    return b;
}

}  // namespace feature_file

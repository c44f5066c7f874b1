// Reads back the frame dumps: 8-bit indexed PNG files with filter 0 rows, as the headless
// backend writes them.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct indexed_frame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height palette indices
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False when the file is missing or not such a PNG.
inline bool png_read_indexed(const std::string& path, indexed_frame* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 |
               f[at + 3];
    };
    if (f.size() < 8) return false;
    std::vector<uint8_t> packed;
    for (size_t at = 8; at + 12 <= f.size();) {
        uint32_t len = u32(at);
        if (len > f.size() - at - 12) return false;
        std::string type(f.begin() + at + 4, f.begin() + at + 8);
        if (type == "IHDR" && len >= 13) {
            out->width = static_cast<int>(u32(at + 8));
            out->height = static_cast<int>(u32(at + 12));
            if (f[at + 16] != 8 || f[at + 17] != 3) return false;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), f.begin() + at + 8, f.begin() + at + 8 + len);
        }
        at += 12 + len;
    }
    if (out->width <= 0 || out->height <= 0 || out->width > 4096 || out->height > 4096)
        return false;
    std::vector<uint8_t> raw(static_cast<size_t>(out->height) * (out->width + 1));
    uLongf raw_size = raw.size();
    if (uncompress(raw.data(), &raw_size, packed.data(), packed.size()) != Z_OK ||
        raw_size != raw.size())
        return false;
    out->pixels.clear();
    for (int y = 0; y < out->height; y++) {
        const uint8_t* row = raw.data() + static_cast<size_t>(y) * (out->width + 1);
        if (row[0] != 0) return false;
        out->pixels.insert(out->pixels.end(), row + 1, row + 1 + out->width);
    }
    return true;
}

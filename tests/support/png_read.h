// Reads back the indexed PNG frames that VYR_DUMP writes (8-bit indexed, filter 0 rows).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Rows are packed without padding: pixel (x, y) is at y * width + x, and its colour starts at 3 *
// index in the palette.
struct png_frame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // palette indices, width x height
    std::vector<uint8_t> palette;  // RGB triples
};

// Walks the chunks, joins the image data, inflates it and strips the filter bytes. On false, `out`
// may already be partly filled.
inline bool png_read_indexed(const std::filesystem::path& path, png_frame& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 8) return false;
    auto be32 = [&](size_t at) {
        return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) |
               d[at + 3];
    };
    std::vector<uint8_t> packed;
    // Starts after the 8-byte signature. A chunk is length, type, n data bytes and a checksum, 12
    // + n in all: the 13-byte IHDR at 8 puts the next chunk at 33.
    for (size_t at = 8; at + 8 <= d.size();) {
        uint32_t n = be32(at);
        if (at + 12 + n > d.size()) return false;
        const uint8_t* type = &d[at + 4];
        const uint8_t* data = &d[at + 8];
        if (!memcmp(type, "IHDR", 4)) {
            out.width = static_cast<int>(be32(at + 8));
            out.height = static_cast<int>(be32(at + 12));
            if (data[8] != 8 || data[9] != 3) return false;
        } else if (!memcmp(type, "PLTE", 4)) {
            out.palette.assign(data, data + n);
        } else if (!memcmp(type, "IDAT", 4)) {
            // The image data is one zlib stream that may be split over several chunks, so it is
            // joined before inflating.
            packed.insert(packed.end(), data, data + n);
        }
        at += 12 + n;
    }
    // Each row has one filter byte in front: a 64 x 64 frame inflates to 64 * 65 = 4160 bytes, and
    // any other size is refused.
    std::vector<uint8_t> raw(static_cast<size_t>(out.height) * (out.width + 1));
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, packed.data(), packed.size()) != Z_OK || size != raw.size())
        return false;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; y++) {
        // Other filters store differences from neighbouring bytes, so copying such a row as it is
        // would give wrong pixels.
        if (raw[static_cast<size_t>(y) * (out.width + 1)] != 0) return false;
        memcpy(&out.pixels[static_cast<size_t>(y) * out.width],
               &raw[static_cast<size_t>(y) * (out.width + 1) + 1], out.width);
    }
    return true;
}

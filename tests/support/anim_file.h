// Builds ANIM files byte by byte for the player's tests.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct anim_file {
    std::vector<uint8_t> bytes;

    void put16(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void put32(uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    }
    anim_file(int frames, int width, int height, const char* magic = "ANIM") {
        bytes.assign(magic, magic + 4);
        put16(static_cast<uint32_t>(frames));
        put16(static_cast<uint32_t>(width));
        put16(static_cast<uint32_t>(height));
        put16(0);
    }
    // Flags, size, the palette size when flags hold 0x20, then palette and image.
    anim_file& frame(uint8_t flags, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& image) {
        bytes.push_back(flags);
        put32(static_cast<uint32_t>(palette.size() + image.size()));
        if (flags & 0x20) put32(static_cast<uint32_t>(palette.size()));
        bytes.insert(bytes.end(), palette.begin(), palette.end());
        bytes.insert(bytes.end(), image.begin(), image.end());
        return *this;
    }
    bool write(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }
};

// 256 6-bit triples, every one (n, n, n).
inline std::vector<uint8_t> anim_grey_palette(uint8_t n) { return std::vector<uint8_t>(768, n); }

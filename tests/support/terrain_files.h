// A small hand-built theatre for the terrain tests: a grid of posts and texture, colour-map and
// colour files of the right sizes, written into a zone folder and a common folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"

struct terrain_files {
    std::vector<terrain_post> posts;

    terrain_files()
        : posts(TERRAIN_POSTS * TERRAIN_POSTS, terrain_post{0, 255, 100, 100, 0x40, 127, 127}) {}
    terrain_post& at(int i, int j) { return posts[static_cast<size_t>(i) * TERRAIN_POSTS + j]; }

    static void write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::vector<uint8_t> grid_bytes() const {
        std::vector<uint8_t> b;
        for (const terrain_post& p : posts) {
            b.push_back(static_cast<uint8_t>(p.height));
            b.push_back(static_cast<uint8_t>(p.height >> 8));
            for (uint8_t v : {p.light, p.colour1, p.colour2, p.flags, p.tex1, p.tex2})
                b.push_back(v);
        }
        return b;
    }
    // Texel value of texture n of a bank at (u, v): tells bank, texture and position apart.
    static uint8_t texel(int bank, int n, int u, int v, int size) {
        return static_cast<uint8_t>(bank * 128 + (n % 32) * 4 + (u * 2 / size) +
                                    2 * (v * 2 / size));
    }
    static std::vector<uint8_t> texture_file(int count, int size, int offset) {
        std::vector<uint8_t> b;
        for (int bank = 0; bank < 2; bank++)
            for (int n = 0; n < count; n++)
                for (int v = 0; v < size; v++)
                    for (int u = 0; u < size; u++) b.push_back(texel(bank, n + offset, u, v, size));
        return b;
    }
    // Map byte k of texture n in block b.
    static uint8_t map_colour(int b, int n, int k) {
        return static_cast<uint8_t>(b * 60 + n + k % 2);
    }

    // zone and common are folders under the working folder ("z.wz", "3d").
    void write(const std::filesystem::path& zone, const std::filesystem::path& common) const {
        write_bytes(zone / "GRIDPOST.BIN", grid_bytes());
        write_bytes(zone / "TERRTEXT.BMP", texture_file(TERRAIN_TEXTURES, 32, 0));
        write_bytes(zone / "TEXT64.RAW", texture_file(TERRAIN_TEXTURES, 64, 0));
        write_bytes(zone / "TEXT64SP.RAW", texture_file(TERRAIN_SPECIALS, 64, 97));
        std::vector<uint8_t> maps;
        for (int b = 0; b < 4; b++)
            for (int n = 0; n < TERRAIN_TEXTURES; n++)
                for (int k = 0; k < 64; k++) maps.push_back(map_colour(b, n, k));
        write_bytes(common / "TERRTEXT.CMP", maps);
        std::vector<uint8_t> rgb;
        for (int c = 0; c < 64; c++)
            for (int k = 0; k < 3; k++) rgb.push_back(static_cast<uint8_t>(c * 4 + k));
        write_bytes(zone / "TERRAIN.RGB", rgb);
        write_bytes(zone / "TERRCOLS.BIN", {0, 0});
    }
};

/*
 * Builds a whole PNG in memory, then writes it to disk in one go. png_write_indexed appends the
 * signature and the chunks to one byte vector, with the pixels zlib-compressed. png_dump_frame
 * sits on top and keeps its counter and settings in function statics, so they are read once and
 * the whole process shares one numbering.
 */
#include "platform/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"

namespace platform {

namespace {
// PNG stores numbers high byte first: 320 is written as 00 00 01 40.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    // The length counts the data alone, but the checksum covers type and data, so start is taken
    // after the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<uint32_t>(crc));
}
}  // namespace

bool png_write_indexed(const std::string& path, const uint8_t* pixels, int width, int height,
                       int pitch, const uint8_t* palette_rgb) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    put_u32(ihdr, width);
    put_u32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8-bit indexed
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "PLTE", std::vector<uint8_t>(palette_rgb, palette_rgb + 768));
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width + 1));
    for (int y = 0; y < height; y++) {
        // Each row is led by a filter byte, 0 for none; 320 x 200 pixels thus give 200 * 321 =
        // 64200 bytes.
        raw.push_back(0);
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        raw.insert(raw.end(), row, row + width);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packed_size);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may go out only at fclose, so its result counts too; it stands first so that
    // a short write still closes the file.
    return fclose(f) == 0 && ok;
}

void png_dump_frame(const uint8_t* pixels, int width, int height, int pitch,
                    const uint8_t* palette_rgb) {
    static int frame = 0;
    static std::string dir = env_get("VYR_DUMP");
    // Compressing every frame costs more than running a long flight; a test may take one in n.
    static int every = std::max(1, atoi(env_get("VYR_DUMP_EVERY", "1").c_str()));
    if (dir.empty()) return;
    // With every at 3, frames 0, 3 and 6 are written.
    if (frame % every != 0) {
        frame++;
        return;
    }
    char name[32];
    snprintf(name, sizeof name, "/frame%06d.png", frame++);
    png_write_indexed(dir + name, pixels, width, height, pitch, palette_rgb);
}

}  // namespace platform

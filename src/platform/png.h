// Frame dumps: an 8-bit frame and its palette written as an indexed PNG.
#pragma once
#include <cstdint>
#include <string>

namespace platform {
bool png_write_indexed(const std::string& path, const uint8_t* pixels, int width, int height,
                       int pitch, const uint8_t* palette_rgb);
// Writes frame%06d.png into VYR_DUMP when that is set, only every VYR_DUMP_EVERY-th frame when
// that is set (the names keep the frame's number); counts frames itself.
void png_dump_frame(const uint8_t* pixels, int width, int height, int pitch,
                    const uint8_t* palette_rgb);
}  // namespace platform

// IFF PBM pictures: reading into 8-bit buffers, and screenshots of the current screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Null *pixels: allocates width x height (mem_alloc) and stores it there, the caller's to free
// on success (a failure frees it and leaves *pixels null); otherwise writes into the caller's
// buffer of rows x stride bytes. 0 when an argument is null or there is no BODY.
int load_picture_file(const char* name, uint8_t** pixels, int32_t stride, int32_t rows,
                      int32_t offset, uint8_t* palette, int32_t* width_out, int32_t* height_out);
int load_picture(const char* name, uint8_t** pixels, int32_t* width_out, int32_t* height_out,
                 int32_t offset, uint8_t* palette);
int load_picture_into(const char* name, uint8_t* pixels, int32_t stride, int32_t rows,
                      int32_t offset, uint8_t* palette);

// The reader over a file image already in memory; same arguments and results. A fault names
// the file `name` when one is given.
int picture_decode(const uint8_t* data, size_t size, uint8_t** pixels, int32_t stride, int32_t rows,
                   int32_t offset, uint8_t* palette, int32_t* width_out, int32_t* height_out,
                   const char* name = nullptr);

// A whole PBM file: BMHD, CMAP (768 bytes) and BODY, uncompressed or ByteRun1 per row.
std::vector<uint8_t> picture_encode(const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t pitch, const uint8_t* palette, bool compress);

// Writes the current screen to the first free "SHOT%04d.LBM", with the device's palette.
void screen_shot();

// IFF PBM pictures. Files are outside input: every length, size and run is checked against the
// file image and the destination before it is used.
#include "library/graphics/picture.h"

#include <cstdio>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/memory.h"

// A fault names the file being read, when there is one, before the message.
#define LOADGFX_FATAL(msg) loadgfx_fatal(msg, __LINE__)
#define SHOT_FATAL(msg) fatal_error(msg, "library\\graphics\\shot", __LINE__)

namespace {

// Sides come from 16-bit header fields. This cap holds an allocated picture to 4096 x 4096 =
// 16,777,216 bytes, so row and size products also fit in int32.
constexpr int32_t PICTURE_MAX_SIDE = 4096;

// Shared by the faults raised at any depth of a read, and set through `naming`. Null means the
// message goes out without a file name.
const char* decoding_name = nullptr;

void loadgfx_fatal(const char* message, int line) {
    // Name and message are passed as arguments, not as the format, so a '%' in a file name is
    // printed as it is.
    if (decoding_name)
        fatal_error("%s %s", "library\\graphics\\loadgfx", line, decoding_name, message);
    else
        fatal_error("%s", "library\\graphics\\loadgfx", line, message);
}

// The name of the file a decode reads, for the length of the decode (also when a fatal error
// unwinds it).
struct naming {
    const char* saved;
    // Nesting works because the previous name is kept: load_picture_file sets the name,
    // picture_decode sets it again, and each puts back what it found.
    explicit naming(const char* name) : saved(decoding_name) { decoding_name = name; }
    ~naming() { decoding_name = saved; }
};

// Reads four bytes at p, so callers first check that many remain. Short ids carry their trailing
// blank, as in "PBM ".
bool is_id(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void put_be16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void put_id(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(id[i]));
}

// What read_chunks gathers for the decode. body points into the file image and is not a copy, so
// the image must outlive the unpacking. When a chunk type repeats, the later one wins.
struct chunks {
    int32_t width = 0, height = 0, compression = 0;
    bool header = false;
    const uint8_t* body = nullptr;
    uint32_t body_size = 0;
};

// Walks the chunks of the form; false after a fatal error (which may return in tests).
bool read_chunks(const uint8_t* data, size_t size, uint8_t* palette, chunks& c) {
    if (size < 12 || !is_id(data, "FORM")) {
        LOADGFX_FATAL("Not a FORM File");
        return false;
    }
    if (!is_id(data + 8, "PBM ")) {
        LOADGFX_FATAL("Not a PBM File");
        return false;
    }
    // The length counts from byte 8, so it includes the four bytes of the form type. The size test
    // above keeps size - 8 from wrapping.
    uint32_t form = get_be32(data + 4);
    if (form < 4 || form > size - 8) {
        LOADGFX_FATAL("Picture file is shorter than its FORM length");
        return false;
    }
    // Bytes after the FORM are ignored. A form of 4 gives end = 12 = pos: the walk finds no chunks
    // and still succeeds, and picture_decode then returns 0 for want of a body.
    size_t pos = 12, end = 8 + static_cast<size_t>(form);
    while (pos < end) {
        if (end - pos < 8) {
            LOADGFX_FATAL("Picture chunk header past the end of the FORM");
            return false;
        }
        const uint8_t* id = data + pos;
        uint32_t len = get_be32(data + pos + 4);
        pos += 8;
        // Compared with what remains instead of adding len to pos, so a huge length cannot wrap
        // past the test.
        if (len > end - pos) {
            LOADGFX_FATAL("Picture chunk longer than the FORM");
            return false;
        }
        const uint8_t* chunk = data + pos;
        if (is_id(id, "BMHD")) {
            if (len < 20) {
                LOADGFX_FATAL("Picture BMHD chunk too short");
                return false;
            }
            c.width = get_be16(chunk);
            c.height = get_be16(chunk + 2);
            c.compression = chunk[10];
            c.header = true;
        } else if (is_id(id, "CMAP")) {
            // Written as soon as the chunk is met, so the caller's palette can already have
            // changed when a later chunk fails.
            if (palette) {
                // A short colour map leaves the missing entries black.
                size_t n = len < 768 ? len : 768;
                std::memset(palette, 0, 768);
                std::memcpy(palette, chunk, n);
            }
        } else if (is_id(id, "BODY")) {
            c.body = chunk;
            c.body_size = len;
        }
        // Chunks are padded to an even length; a missing last pad byte is tolerated.
        size_t skip = static_cast<size_t>(len) + (len & 1);
        pos = skip > end - pos ? end : pos + skip;
    }
    return true;
}

struct destination {
    uint8_t* pixels;
    size_t size;  // bytes the destination holds: rows x stride
    int32_t stride, rows, offset;
};

// Drops a pixel whose final index, offset included, is past the buffer. The callers clip columns
// to the stride, but the offset can still push the last rows over the end.
void put(const destination& d, int32_t y, int32_t x, uint8_t v) {
    size_t at = static_cast<size_t>(d.offset) + static_cast<size_t>(y) * d.stride + x;
    if (at < d.size) d.pixels[at] = v;
}

bool unpack_raw(const chunks& c, const destination& d, int32_t rows) {
    int32_t row_len = c.width + (c.width & 1);
    // One test up front covers the reads of the whole loop. Rows are stored padded to even length:
    // a width of 5 takes 6 bytes a row, and the pad is skipped, not copied.
    if (static_cast<uint64_t>(row_len) * rows > c.body_size) {
        LOADGFX_FATAL("Picture BODY shorter than its rows");
        return false;
    }
    int32_t cols = c.width < d.stride ? c.width : d.stride;
    for (int32_t y = 0; y < rows; y++) {
        const uint8_t* src = c.body + static_cast<size_t>(y) * row_len;
        for (int32_t x = 0; x < cols; x++) put(d, y, x, src[x]);
    }
    return true;
}

bool unpack_byterun(const chunks& c, const destination& d, int32_t rows) {
    int32_t row_len = c.width + (c.width & 1);
    // The pad byte is decoded as part of its row. In a buffer allocated by picture_decode the
    // stride equals the width, which clips the pad off.
    int32_t cols = row_len < d.stride ? row_len : d.stride;
    const uint8_t* p = c.body;
    const uint8_t* end = c.body + c.body_size;
    int32_t y = 0, x = 0;
    // Running out of data is not a fault here: the rows not reached keep what the destination
    // held.
    while (p < end && y < rows) {
        auto n = static_cast<int8_t>(*p++);
        if (n == -128) continue;
        // A control byte of 0..127 is followed by n + 1 literal bytes; a negative one repeats the
        // next byte 1 - n times. 0xFD is -3, so four copies; -128 does nothing.
        if (n >= 0) {
            int32_t count = n + 1;
            if (end - p < count) {
                LOADGFX_FATAL("Picture BODY run past the end of the chunk");
                return false;
            }
            // x advances past the clipped columns too, because the end of a row is found by
            // counting decoded bytes, not drawn ones.
            for (int32_t i = 0; i < count; i++, x++)
                if (x < cols) put(d, y, x, p[i]);
            p += count;
        } else {
            if (p == end) {
                LOADGFX_FATAL("Picture BODY run past the end of the chunk");
                return false;
            }
            uint8_t v = *p++;
            for (int32_t i = 0; i < 1 - n; i++, x++)
                if (x < cols) put(d, y, x, v);
        }
        // Runs do not carry over into the next row: whatever a run holds beyond row_len is
        // discarded.
        if (x >= row_len) {
            y++;
            x = 0;
        }
    }
    return true;
}

}  // namespace

int picture_decode(const uint8_t* data, size_t size, uint8_t** pixels, int32_t stride, int32_t rows,
                   int32_t offset, uint8_t* palette, int32_t* width_out, int32_t* height_out,
                   const char* name) {
    if (!data || !pixels) return 0;
    naming named(name);
    chunks c;
    if (!read_chunks(data, size, palette, c)) return 0;
    // Reported before the body is looked at, so a caller can receive the size even when the result
    // is 0.
    if (c.header) {
        if (width_out) *width_out = c.width;
        if (height_out) *height_out = c.height;
    }
    if (!c.body) return 0;
    if (!c.header || c.width <= 0 || c.height <= 0 || c.width > PICTURE_MAX_SIDE ||
        c.height > PICTURE_MAX_SIDE) {
        LOADGFX_FATAL("Picture size not valid");
        return 0;
    }
    // A buffer allocated here is the caller's only on success: a bad body frees it, also when
    // the fatal error unwinds instead of returning.
    struct owned_buffer {
        uint8_t** at = nullptr;
        ~owned_buffer() {
            if (!at) return;
            MEM_FREE(*at);
            *at = nullptr;
        }
    } owned;
    if (!*pixels) {
        *pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(c.width) * c.height));
        if (!*pixels) {
            LOADGFX_FATAL("could not malloc memory ");
            return 0;
        }
        // From here a failed decode releases the buffer through `owned`; clearing `at` after a
        // good unpack hands it to the caller.
        owned.at = pixels;
        stride = c.width;
        rows = c.height;
        offset = 0;
    }
    // Reached with such values only for a caller's own buffer. The size and palette are filled in
    // and no pixel is drawn, yet the call succeeds.
    if (stride <= 0 || rows <= 0 || offset < 0) return 1;
    // More destination rows than the picture has would read past the BODY.
    if (rows > c.height) rows = c.height;
    destination d{*pixels, static_cast<size_t>(stride) * rows, stride, rows, offset};
    // Any nonzero compression code is read as ByteRun1.
    bool ok = c.compression == 0 ? unpack_raw(c, d, rows) : unpack_byterun(c, d, rows);
    if (ok) owned.at = nullptr;
    return ok ? 1 : 0;
}

int load_picture_file(const char* name, uint8_t** pixels, int32_t stride, int32_t rows,
                      int32_t offset, uint8_t* palette, int32_t* width_out, int32_t* height_out) {
    if (!name || !pixels) return 0;
    naming named(name);
    if (!file_exists(name)) {
        LOADGFX_FATAL("File doesn't exist");
        return 0;
    }
    int32_t size = 0;
    auto* image = static_cast<uint8_t*>(load_variable_file(name, &size, __FILE__, __LINE__));
    if (!image) {
        LOADGFX_FATAL("File doesn't exist");
        return 0;
    }
    int r = picture_decode(image, static_cast<size_t>(size), pixels, stride, rows, offset, palette,
                           width_out, height_out, name);
    // Freed after the decode, since the BODY is unpacked straight from this image.
    MEM_FREE(image);
    return r;
}

int load_picture(const char* name, uint8_t** pixels, int32_t* width_out, int32_t* height_out,
                 int32_t offset, uint8_t* palette) {
    // The zero stride and rows are replaced by the picture's own size when *pixels is null.
    return load_picture_file(name, pixels, 0, 0, offset, palette, width_out, height_out);
}

int load_picture_into(const char* name, uint8_t* pixels, int32_t stride, int32_t rows,
                      int32_t offset, uint8_t* palette) {
    // A null here would make the decode allocate a buffer into the local parameter, which the
    // caller could never see or free.
    if (!pixels) return 0;
    return load_picture_file(name, &pixels, stride, rows, offset, palette, nullptr, nullptr);
}

std::vector<uint8_t> picture_encode(const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t pitch, const uint8_t* palette, bool compress) {
    std::vector<uint8_t> body;
    int32_t row_len = width + (width & 1);
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* row = pixels + static_cast<intptr_t>(y) * pitch;
        if (!compress) {
            body.insert(body.end(), row, row + width);
            if (width & 1) body.push_back(0);
            continue;
        }
        // ByteRun1 over the padded row: repeats of 3 or more become runs, the rest literals.
        std::vector<uint8_t> src(row, row + width);
        src.resize(static_cast<size_t>(row_len), 0);
        int32_t x = 0;
        while (x < row_len) {
            int32_t run = 1;
            while (x + run < row_len && run < 128 && src[x + run] == src[x]) run++;
            // The run length is capped at 128, giving control byte -127, so the no-op value -128
            // is never written. The row 7 7 9 9 9 9 becomes 01 07 07 FD 09.
            if (run >= 3) {
                body.push_back(static_cast<uint8_t>(1 - run));
                body.push_back(src[x]);
                x += run;
                continue;
            }
            int32_t start = x, count = 0;
            while (x < row_len && count < 128) {
                // Stops the literals where a run of three begins. It cannot fire on the first
                // byte, as the run test above has just failed there, so count is at least 1.
                if (x + 2 < row_len && src[x] == src[x + 1] && src[x] == src[x + 2]) break;
                x++;
                count++;
            }
            body.push_back(static_cast<uint8_t>(count - 1));
            body.insert(body.end(), src.begin() + start, src.begin() + start + count);
        }
    }
    std::vector<uint8_t> out;
    put_id(out, "FORM");
    // Placeholder for the FORM length, patched once the total is known.
    put_be32(out, 0);
    put_id(out, "PBM ");
    put_id(out, "BMHD");
    put_be32(out, 20);
    put_be16(out, width);
    put_be16(out, height);
    put_be16(out, 0);
    put_be16(out, 0);
    // The third byte lands at index 10 of the BMHD, where read_chunks looks for the compression
    // code.
    out.insert(out.end(), {8, 0, static_cast<uint8_t>(compress ? 1 : 0), 0});
    put_be16(out, 0);
    out.insert(out.end(), {1, 1});
    put_be16(out, width);
    put_be16(out, height);
    put_id(out, "CMAP");
    put_be32(out, 768);
    out.insert(out.end(), palette, palette + 768);
    put_id(out, "BODY");
    put_be32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // The pad is left out of the BODY length but counted in the FORM length.
    if (body.size() & 1) out.push_back(0);
    // Leaves out the id and the length field: a raw 320 x 200 picture makes 824 + 64000 = 64824
    // bytes and a form of 64816.
    uint32_t form = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; i++) out[4 + i] = static_cast<uint8_t>(form >> (24 - 8 * i));
    return out;
}

void screen_shot() {
    if (!scr.current || !scr.pixels) return;
    char name[16];
    int n = 0;
    for (;; n++) {
        // Keeps the number at four digits, so the name takes 13 bytes with its terminator. The
        // first gap is used: with 0000 and 0002 present, the shot becomes 0001.
        if (n >= 10000) {
            SHOT_FATAL("Too many screen shots.");
            return;
        }
        snprintf(name, sizeof name, "SHOT%04d.LBM", n);
        if (!file_exists(name)) break;
    }
    uint8_t palette[768];
    pal_get_colours(palette, 0, 256);
    // Odd widths get their pad byte per row, so the file reads back.
    std::vector<uint8_t> file =
        picture_encode(scr.pixels, scr.width, scr.height, scr.pitch, palette, false);
    if (!save_file(name, file.data(), static_cast<int32_t>(file.size()), __FILE__, __LINE__))
        fprintf(stderr, "screen_shot: cannot write %s\n", name);
}

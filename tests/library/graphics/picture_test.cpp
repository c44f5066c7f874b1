/*
 * Builds picture files byte by byte in memory and checks what the decoder, the encoder, the
 * loaders by name and the screenshot writer make of them. The small builders nest: chunks are made
 * first and then wrapped in a form, which takes its length from them. Most decoding goes through
 * one helper that supplies a guarded buffer and catches the fatal error, so a test can look at the
 * result, the pixels, the guard and the message together. Tests that let the decoder allocate pass
 * a null pointer instead and free the buffer themselves.
 */
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/system/memory.h"
#include "support/expect_fatal.h"
#include "support/fatal_capture.h"
#include "support/graphics_fixture.h"
#include "support/temp_dir.h"

namespace {

using bytes = std::vector<uint8_t>;

// Most significant byte first, as IFF lengths are stored. The shift has to be signed, since the
// loop ends when it drops to -8.
void be32(bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length field counts the data alone. The zero that brings odd data to an even size follows it
// uncounted, so a reader must step over it to find the next chunk.
bytes chunk(const char* id, const bytes& data, bool pad = true) {
    bytes out(id, id + 4);
    be32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) out.push_back(0);
    return out;
}

// The 20-byte bitmap header with big-endian sizes, so width and height must fit 16 bits. The 8 is
// the number of bit planes and byte 10 is the compression, 0 for raw rows and 1 for byte runs.
bytes bmhd(int w, int h, int compression) {
    bytes b = {static_cast<uint8_t>(w >> 8),
               static_cast<uint8_t>(w),
               static_cast<uint8_t>(h >> 8),
               static_cast<uint8_t>(h),
               0,
               0,
               0,
               0,
               8,
               0,
               static_cast<uint8_t>(compression),
               0,
               0,
               0,
               1,
               1,
               0,
               0,
               0,
               0};
    return chunk("BMHD", b);
}

// The length covers the type and the chunks but not the eight bytes before them. The type needs
// four characters, hence the trailing space in the default.
bytes form(const std::vector<bytes>& chunks, const char* type = "PBM ") {
    bytes body(type, type + 4);
    for (const bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    bytes out = {'F', 'O', 'R', 'M'};
    be32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Decodes into a buffer of rows x stride bytes with guard bytes after it.
struct decoded {
    // Stays 0 when the fatal error unwinds out of the decoder before it can return a value.
    int result;
    bytes pixels;
    bool guard_intact;
    // Empty when the decode raised no fatal error.
    std::string fatal;
};

// Passing a pointer that is already set makes the decoder write into this buffer instead of
// allocating one. The pixels start as 0xEE too, so a place the decoder never wrote can be told
// apart from a decoded 0.
decoded decode_into(const bytes& file, int stride, int rows, uint8_t* palette = nullptr) {
    decoded d{};
    bytes buf(static_cast<size_t>(stride) * rows + 16, 0xEE);
    uint8_t* p = buf.data();
    d.fatal = fatal_text_of([&] {
        d.result = picture_decode(file.data(), file.size(), &p, stride, rows, 0, palette, nullptr,
                                  nullptr);
    });
    d.pixels.assign(buf.begin(), buf.end() - 16);
    d.guard_intact = true;
    for (size_t i = buf.size() - 16; i < buf.size(); i++) d.guard_intact &= buf[i] == 0xEE;
    return d;
}

struct PictureTest : GraphicsTest {};

}  // namespace

TEST_F(PictureTest, ByteRunRows) {
    // A control byte n up to 127 copies the next n + 1 bytes, and one above 128 repeats the next
    // byte 257 - n times: 0xFF gives two, 0xFD four. Packed rows have an even length, so at width
    // 3 the fourth byte is unpacked and dropped. A body that ends on a whole run but short of the
    // row still succeeds and leaves the remaining pixels as they were.
    struct row {
        const char* what;
        int width;
        bytes body;
        bytes want;  // stride = width, one row
    } rows[] = {
        {"repeat 0xFF twice", 2, {0xFF, 0x05}, {5, 5}},
        {"two literals of one", 2, {0x00, 0x07, 0x00, 0x08}, {7, 8}},
        {"0x80 is skipped", 2, {0x80, 0x01, 1, 2}, {1, 2}},
        {"odd width: pad byte dropped", 3, {0x03, 1, 2, 3, 9}, {1, 2, 3}},
        {"a repeat across the pad", 3, {0xFD, 4}, {4, 4, 4}},
        {"a run that stops early", 4, {0x01, 6, 6}, {6, 6, 0xEE, 0xEE}},
    };
    for (const row& r : rows) {
        bytes file = form({bmhd(r.width, 1, 1), chunk("BODY", r.body)});
        decoded d = decode_into(file, r.width, 1);
        EXPECT_EQ(d.result, 1) << r.what;
        EXPECT_EQ(d.pixels, r.want) << r.what;
        EXPECT_TRUE(d.guard_intact) << r.what;
    }
}

TEST_F(PictureTest, RawOddWidthSkipsThePadByte) {
    bytes body;
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 321; x++) body.push_back(static_cast<uint8_t>(y * 100 + x % 50));
        body.push_back(0xAB);  // pad
    }
    bytes file = form({bmhd(321, 2, 0), chunk("BODY", body)});
    // A null pointer with zero stride and rows asks for a buffer of the picture's own size, which
    // the caller then owns. Its rows are packed tightly, so row 1 begins at 321 although the file
    // stores 322 bytes a row.
    uint8_t* p = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(picture_decode(file.data(), file.size(), &p, 0, 0, 0, nullptr, &w, &h), 1);
    EXPECT_EQ(w, 321);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(p[320], 320 % 50);
    EXPECT_EQ(p[321], 100) << "row 1 starts after the pad byte";
    mem_free(p, __FILE__, __LINE__);
}

// Pixels hold y * 10 + x, so a row that started at the wrong place would show in the tens. The
// decoder must pass over the right half of each row it keeps, in raw and packed form alike.
TEST_F(PictureTest, ABigPictureKeepsItsTopLeftInASmallBuffer) {
    bytes body;
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) body.push_back(static_cast<uint8_t>(y * 10 + x));
    for (int compression : {0, 1}) {
        bytes packed = body;
        if (compression) {
            // Each row as one literal run of 8.
            packed.clear();
            // Control byte 7 announces eight literal bytes.
            for (int y = 0; y < 6; y++) {
                packed.push_back(7);
                packed.insert(packed.end(), body.begin() + y * 8, body.begin() + y * 8 + 8);
            }
        }
        decoded d = decode_into(form({bmhd(8, 6, compression), chunk("BODY", packed)}), 4, 3);
        EXPECT_EQ(d.pixels, (bytes{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23})) << compression;
        EXPECT_TRUE(d.guard_intact);
    }
}

TEST_F(PictureTest, ChunksInAnyOrderUnknownOnesSkipped) {
    bytes cmap(768);
    for (int i = 0; i < 768; i++) cmap[i] = static_cast<uint8_t>(i * 7);
    // BODY comes before the header that gives its size, so it can't be decoded as it is met. The
    // three bytes of ANNO are odd, which also makes the search step over a pad byte.
    bytes file = form({chunk("ANNO", {'o', 'd', 'd'}), chunk("BODY", {1, 2, 3, 4}),
                       chunk("CMAP", cmap), bmhd(2, 2, 0)});
    uint8_t palette[768] = {};
    decoded d = decode_into(file, 2, 2, palette);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, (bytes{1, 2, 3, 4}));
    EXPECT_EQ(0, memcmp(palette, cmap.data(), 768));

    // A missing BODY is an ordinary failure, reported by the return value and not by a fatal
    // error.
    decoded none = decode_into(form({bmhd(2, 2, 0), chunk("CMAP", cmap)}), 2, 2);
    EXPECT_EQ(none.result, 0) << "no BODY";
    EXPECT_EQ(none.fatal, "");
}

TEST_F(PictureTest, BadFilesEndInAFatalErrorNeverOutOfBounds) {
    bytes good_body = {1, 2, 3, 4};
    bytes short_form = form({bmhd(2, 2, 0), chunk("BODY", good_body)});
    // Byte 7 is the low byte of the FORM length, which now claims ten bytes more than the file
    // has.
    short_form[7] += 10;
    bytes long_chunk = form({bmhd(2, 2, 0), chunk("BODY", good_body)});
    long_chunk[long_chunk.size() - 5] = 40;  // BODY length past the form
    // Each file breaks one rule, and the message must name the matching part. In the run cases
    // 0x05 asks for six literals where two follow, and 0xFE asks for a repeat whose byte would be
    // past the end. The pad byte after that one-byte body must not be taken for it.
    struct row {
        const char* what;
        bytes file;
        const char* fatal;
    } rows[] = {
        {"no FORM", {'F', 'O', 'R', 'X', 0, 0, 0, 4, 'P', 'B', 'M', ' '}, "Not a FORM File"},
        {"shorter than a header", {'F', 'O', 'R'}, "Not a FORM File"},
        {"not PBM", form({bmhd(2, 2, 0)}, "ILBM"), "Not a PBM File"},
        {"FORM length past the file", short_form, "FORM length"},
        {"chunk length past the form", long_chunk, "longer than the FORM"},
        {"BMHD too short", form({chunk("BMHD", {0, 2, 0, 2}), chunk("BODY", good_body)}), "BMHD"},
        {"zero width", form({bmhd(0, 2, 0), chunk("BODY", good_body)}), "size"},
        {"body without header", form({chunk("BODY", good_body)}), "size"},
        {"raw body too short", form({bmhd(2, 3, 0), chunk("BODY", good_body)}), "BODY"},
        {"literal run past the body", form({bmhd(4, 1, 1), chunk("BODY", {0x05, 1, 2})}), "BODY"},
        {"repeat without its byte", form({bmhd(4, 1, 1), chunk("BODY", {0xFE})}), "BODY"},
        {"truncated chunk header",
         [] {
             bytes f = form({bmhd(2, 2, 0), chunk("BODY", {1, 2, 3, 4})});
             bytes tail = {'C', 'M', 'A'};
             f.insert(f.end(), tail.begin(), tail.end());
             // The FORM length grows with the three stray bytes, so they count as the start of a
             // chunk and not as data after the form.
             f[7] += 3;
             return f;
         }(),
         "chunk header"},
    };
    for (const row& r : rows) {
        decoded d = decode_into(r.file, 4, 4);
        EXPECT_NE(d.fatal.find(r.fatal), std::string::npos) << r.what << ": " << d.fatal;
        // The message also has to carry the source path the decoder reports.
        EXPECT_NE(d.fatal.find("library\\graphics\\loadgfx"), std::string::npos) << r.what;
        EXPECT_TRUE(d.guard_intact) << r.what;
    }
}

namespace {
// Allocations less releases, so 0 after a decode means that nothing is still held. It is set back
// before each run to keep one failure from spreading to the next.
int heap_live = 0;
void* counted_alloc(size_t n) {
    heap_live++;
    return malloc(n);
}
void counted_release(void* p) {
    heap_live--;
    free(p);
}
}  // namespace

TEST_F(PictureTest, AFailedDecodeFreesTheBufferItAllocated) {
    // 640 x 480, too big for the pools: the buffer comes from the heap, which counts.
    bytes raw_short(640 * 100, 7);
    // The raw body holds 100 of 480 rows. In the last file 0x81 first unpacks 128 pixels of 3, so
    // the failure comes after part of the buffer has been written.
    struct row {
        const char* what;
        bytes file;
    } rows[] = {
        {"raw body too short", form({bmhd(640, 480, 0), chunk("BODY", raw_short)})},
        {"literal run past the body", form({bmhd(640, 480, 1), chunk("BODY", {0x7F, 1, 2})})},
        {"repeat without its byte", form({bmhd(640, 480, 1), chunk("BODY", {0x81, 3, 0xFE})})},
    };
    mem_set_heap_for_tests(counted_alloc, counted_release);
    for (const row& r : rows) {
        // Whether the fatal error returns (as in the fuzzer) or unwinds, nothing stays behind.
        for (bool unwinds : {false, true}) {
            heap_live = 0;
            uint8_t* p = nullptr;
            // Neither result the decoder gives, so the later check for 0 proves that it returned.
            int result = -1;
            auto decode = [&] {
                result = picture_decode(r.file.data(), r.file.size(), &p, 0, 0, 0, nullptr,
                                        nullptr, nullptr);
            };
            if (unwinds) {
                EXPECT_NE(fatal_text_of(decode), "") << r.what;
            } else {
                // With this in place the fatal error is counted and control comes back to the
                // decoder, which then has to clean up and return by itself.
                fatal_capture fatal;
                decode();
                EXPECT_EQ(fatal_capture::count, 1) << r.what;
                EXPECT_EQ(result, 0) << r.what;
            }
            // The caller's pointer must be null again, or it would be left pointing at freed
            // memory.
            EXPECT_EQ(p, nullptr) << r.what << (unwinds ? ", unwinding" : "");
            EXPECT_EQ(heap_live, 0) << r.what << (unwinds ? ", unwinding" : "");
        }
    }
    // Puts the normal heap back for later tests. The checks above are EXPECT and not ASSERT, so a
    // failed one still gets here.
    mem_set_heap_for_tests(nullptr, nullptr);
}

TEST_F(PictureTest, AShortColourMapLeavesTheRestBlack) {
    uint8_t palette[768];
    // A fill other than 0, so the zeros checked below must have been written by the decoder. The
    // three CMAP bytes set entry 0 alone.
    memset(palette, 0x55, sizeof palette);
    decode_into(form({bmhd(2, 1, 0), chunk("CMAP", {9, 9, 9}), chunk("BODY", {1, 2})}), 2, 1,
                palette);
    EXPECT_EQ(palette[2], 9);
    EXPECT_EQ(palette[3], 0);
    EXPECT_EQ(palette[767], 0);
}

TEST_F(PictureTest, FilesByName) {
    temp_dir dir(true);
    bytes file = form({bmhd(2, 2, 0), chunk("BODY", {5, 6, 7, 8})});
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream("pic.lbm", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());
    uint8_t buf[4] = {};
    EXPECT_EQ(load_picture_into("pic.lbm", buf, 2, 2, 0, nullptr), 1);
    EXPECT_EQ(buf[3], 8);
    // No buffer to load into gives 0, without a fatal error.
    EXPECT_EQ(load_picture_into("pic.lbm", nullptr, 2, 2, 0, nullptr), 0);

    uint8_t* mine = nullptr;
    int32_t w = 0, h = 0;
    EXPECT_EQ(load_picture("pic.lbm", &mine, &w, &h, 0, nullptr), 1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine[0], 5);
    uint8_t before = mine[0];
    // The pointer still holds the first picture. The call reports success but leaves the pointer
    // and its pixels alone, so there is one buffer to free.
    EXPECT_EQ(load_picture("pic.lbm", &mine, &w, &h, 0, nullptr), 1)
        << "a set pointer gets nothing";
    EXPECT_EQ(mine[0], before);
    mem_free(mine, __FILE__, __LINE__);

    EXPECT_FATAL(load_picture_into("none.lbm", buf, 2, 2, 0, nullptr), "File doesn't exist");
}

TEST_F(PictureTest, ScreenshotsTakeTheFirstFreeNumber) {
    temp_dir dir(true);
    ASSERT_EQ(video_select_mode(1), 1);
    screen* s = screen_create(640, 480);
    screen_select(s);
    screen_clear(0x03030303);
    screen_shot();
    ASSERT_TRUE(std::filesystem::exists("SHOT0000.LBM"));
    // 8 for the FORM header, then 816 = 4 for the type, 28 for BMHD, 776 for CMAP and 8 for the
    // BODY header, then 640 * 480 raw pixels.
    EXPECT_EQ(std::filesystem::file_size("SHOT0000.LBM"), 8u + 816 + 307200);
    // These three steps leave numbers 0 and 2 taken and 1 free. The next shot must fill the gap
    // and not go on after the highest number.
    std::filesystem::copy_file("SHOT0000.LBM", "SHOT0002.LBM");
    std::filesystem::remove("SHOT0000.LBM");
    std::filesystem::copy_file("SHOT0002.LBM", "SHOT0000.LBM");
    screen_shot();
    EXPECT_TRUE(std::filesystem::exists("SHOT0001.LBM"));
    EXPECT_FALSE(std::filesystem::exists("SHOT0003.LBM"));
    screen_destroy(s);
}

TEST_F(PictureTest, AShotLoadsBackWithTheFadedPalette) {
    temp_dir dir(true);
    ASSERT_EQ(video_select_mode(1), 1);
    uint8_t master[768];
    for (int i = 0; i < 768; i++) master[i] = static_cast<uint8_t>(i);
    pal_set_colours(master, 0, 256, 1);
    // Half way to black over the whole palette, so the colours on the display differ from the
    // master ones and show which of them the shot saves.
    pal_effect* half = pal_effect_create(0, 0, 0, 256, 0x40000000, 0, 0, 0);
    // An odd width: the rows get their pad byte, so the file reads back.
    std::vector<uint8_t> px(5 * 3);
    for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint8_t>(10 + i);
    // The screen draws on px itself, which therefore has to outlive it.
    screen* s = screen_create_on(5, 3, 0, px.data());
    screen_select(s);
    screen_shot();
    uint8_t* back = nullptr;
    uint8_t palette[768];
    int32_t w = 0, h = 0;
    ASSERT_EQ(load_picture_file("SHOT0000.LBM", &back, 0, 0, 0, palette, &w, &h), 1);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    // The loaded rows are 5 bytes apart with no pad byte between them, so they compare directly
    // with px.
    EXPECT_EQ(0, memcmp(back, px.data(), px.size()));
    uint8_t device[768];
    pal_get_colours(device, 0, 256);
    EXPECT_EQ(0, memcmp(palette, device, 768));
    // Red of entry 50 is byte 150 of the master, and half of that is 75.
    EXPECT_EQ(palette[50 * 3], 75) << "the palette as seen, faded";
    mem_free(back, __FILE__, __LINE__);
    pal_effect_destroy(half);
    screen_destroy(s);
}

TEST_F(PictureTest, TheWriterRoundTripsBothBodies) {
    // A control byte covers at most 128 pixels, so the 300 and 301 wide rows have to be split. The
    // widths 301, 9, 1 and 7 are odd and need a pad byte, which must not show up in the decoded
    // pixels.
    struct row {
        const char* what;
        int width, height;
        uint8_t (*pixel)(int x, int y);
    } rows[] = {
        {"one colour, runs longer than 128", 300, 2, [](int, int) -> uint8_t { return 9; }},
        {"no repeats, literals longer than 128", 301, 2,
         [](int x, int y) -> uint8_t { return static_cast<uint8_t>(x + y); }},
        {"pairs, never worth a run", 9, 3,
         [](int x, int) -> uint8_t { return static_cast<uint8_t>(x / 2); }},
        {"one pixel wide", 1, 4, [](int, int y) -> uint8_t { return static_cast<uint8_t>(y); }},
        {"runs and literals mixed", 7, 4,
         [](int x, int y) -> uint8_t { return static_cast<uint8_t>(x < 4 ? 3 : x * 13 + y); }},
    };
    uint8_t palette[768] = {1, 2, 3};
    for (const row& r : rows) {
        std::vector<uint8_t> px(static_cast<size_t>(r.width) * r.height);
        for (int y = 0; y < r.height; y++)
            for (int x = 0; x < r.width; x++)
                px[static_cast<size_t>(y) * r.width + x] = r.pixel(x, y);
        for (bool compress : {false, true}) {
            // The fourth argument is the distance between source rows, here equal to the width.
            bytes file = picture_encode(px.data(), r.width, r.height, r.width, palette, compress);
            EXPECT_EQ(file.size() % 2, 0u) << r.what;
            // Stride and rows match the picture exactly, so a pixel lost or added in a row moves
            // what follows and fails the comparison.
            decoded d = decode_into(file, r.width, r.height);
            EXPECT_EQ(d.fatal, "") << r.what;
            EXPECT_EQ(d.pixels, px) << r.what << (compress ? ", compressed" : "");
        }
    }
}

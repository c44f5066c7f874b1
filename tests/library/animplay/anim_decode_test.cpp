/*
 * Feeds small hand-made byte streams to the animation decoders and checks the resulting pixels,
 * and which inputs are refused. The block, mask and raw decoders take data and its size, then the
 * screen with its pitch, width and height, and return false when the data runs out. Screens start
 * filled with a known value, so pixels that must stay untouched can be told from written ones. One
 * table of block cases serves both the decoding test and the test that cuts the same data short.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "library/animplay/anim.h"

namespace {

constexpr uint8_t OLD = 0x55;  // what the screen held before the frame

// One 8 x 8 block on a screen of pitch 8, starting from OLD.
struct block_case {
    const char* name;
    std::vector<uint8_t> data;
    std::function<uint8_t(int x, int y)> expect;
};

// Packs a row into bits bytes with pixel 0 in the lowest bits and the low byte first. With 3 bits
// and index x, a row is 0xFAC688, stored as 88 C6 FA, so pixels cross byte borders. An index must
// be below 1 << bits or it spills into the next pixel.
std::vector<uint8_t> packed_rows(int bits, const std::function<int(int x, int y)>& index) {
    std::vector<uint8_t> out;
    for (int y = 0; y < 8; y++) {
        uint32_t v = 0;
        for (int x = 0; x < 8; x++) v |= static_cast<uint32_t>(index(x, y)) << (x * bits);
        for (int i = 0; i < bits; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return out;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<block_case> block_cases() {
    std::vector<block_case> cases;
    // A block starts with its type. Types 1 to 4 follow it with 2, 4, 8 or 16 colours and then the
    // packed indices, so the 8 colour block takes 1 + 8 + 24 = 33 bytes.
    cases.push_back({"fill", {0, 7}, [](int, int) { return uint8_t{7}; }});
    cases.push_back({"2 colours",
                     concat({1, 20, 21}, packed_rows(1, [](int x, int y) { return (x + y) & 1; })),
                     [](int x, int y) { return uint8_t(20 + ((x + y) & 1)); }});
    cases.push_back(
        {"4 colours",
         concat({2, 30, 31, 32, 33}, packed_rows(2, [](int x, int y) { return (x + 2 * y) & 3; })),
         [](int x, int y) { return uint8_t(30 + ((x + 2 * y) & 3)); }});
    cases.push_back(
        {"8 colours",
         concat({3, 40, 41, 42, 43, 44, 45, 46, 47}, packed_rows(3, [](int x, int) { return x; })),
         [](int x, int) { return uint8_t(40 + x); }});
    std::vector<uint8_t> sixteen = {4};
    for (int i = 0; i < 16; i++) sixteen.push_back(static_cast<uint8_t>(100 + i));
    cases.push_back({"16 colours",
                     concat(sixteen, packed_rows(4, [](int x, int y) { return (x * 2 + y) & 15; })),
                     [](int x, int y) { return uint8_t(100 + ((x * 2 + y) & 15)); }});
    cases.push_back({"unchanged", {5}, [](int, int) { return OLD; }});
    // Rows 0 and 2: column 0 of row 0, columns 6 and 7 of row 2.
    cases.push_back({"row and column masks", {6, 0x05, 0x01, 0xC0, 9, 8, 7}, [](int x, int y) {
                         if (y == 0 && x == 0) return uint8_t{9};
                         if (y == 2 && x == 6) return uint8_t{8};
                         if (y == 2 && x == 7) return uint8_t{7};
                         return OLD;
                     }});
    // Type 7 has no row mask: eight column masks always come first, one for each row, and the
    // pixels follow.
    cases.push_back({"column masks", {7, 0x80, 0, 0, 0, 0, 0, 0, 0x03, 1, 2, 3}, [](int x, int y) {
                         if (y == 0 && x == 7) return uint8_t{1};
                         if (y == 7 && x == 0) return uint8_t{2};
                         if (y == 7 && x == 1) return uint8_t{3};
                         return OLD;
                     }});
    // An unknown type leaves the block alone but still uses up one byte after the type.
    cases.push_back({"unknown type", {8, 0xEE}, [](int, int) { return OLD; }});
    cases.push_back({"unknown type 255", {255, 0}, [](int, int) { return OLD; }});
    return cases;
}

}  // namespace

TEST(AnimBlocks, EachBlockTypeDecodes) {
    for (const block_case& c : block_cases()) {
        std::vector<uint8_t> screen(64, OLD);
        ASSERT_TRUE(anim_decode_blocks(c.data.data(), static_cast<int32_t>(c.data.size()),
                                       screen.data(), 8, 8, 8))
            << c.name;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                ASSERT_EQ(screen[y * 8 + x], c.expect(x, y)) << c.name << " at " << x << "," << y;
    }
}

TEST(AnimBlocks, EveryCutShortBlockFailsWithoutWritingPastTheData) {
    for (const block_case& c : block_cases()) {
        // A one byte block has no partial form, and empty input is already covered by cut 0 of the
        // other cases.
        if (c.data.size() < 2) continue;
        for (size_t cut = 0; cut < c.data.size(); cut++) {
            // Copied to a vector of exactly cut bytes, so the rest of the block is not there to be
            // read by mistake. At cut 0 the pointer may be null, and the size alone has to stop
            // the decoder.
            std::vector<uint8_t> data(c.data.begin(), c.data.begin() + static_cast<long>(cut));
            std::vector<uint8_t> screen(64, OLD);
            EXPECT_FALSE(
                anim_decode_blocks(data.data(), static_cast<int32_t>(cut), screen.data(), 8, 8, 8))
                << c.name << " cut at " << cut;
        }
    }
}

TEST(AnimBlocks, BlocksRunLeftToRightThenDown) {
    // 16 x 16: four blocks, each filled with its number; the unknown type takes its extra byte.
    std::vector<uint8_t> data = {0, 1, 8, 0xFF, 0, 3, 0, 4};
    std::vector<uint8_t> screen(16 * 16, OLD);
    ASSERT_TRUE(anim_decode_blocks(data.data(), static_cast<int32_t>(data.size()), screen.data(),
                                   16, 16, 16));
    EXPECT_EQ(screen[0], 1);
    EXPECT_EQ(screen[15], OLD);
    EXPECT_EQ(screen[8 * 16], 3);
    EXPECT_EQ(screen[15 * 16 + 15], 4);
}

TEST(AnimMask, SetBitsTakeTheNextPixelsInOrder) {
    // 16 x 2: row 0 changes pixel 0 and pixel 15, row 1 pixels 8..11 and 12 (low nibble, its
    // highest bit leftmost).
    std::vector<uint8_t> data = {0x80, 0x01, 0x00, 0xF8, 0xEE, 1, 2, 3, 4, 5, 6, 7};
    std::vector<uint8_t> screen(32, OLD);
    ASSERT_TRUE(
        anim_decode_mask(data.data(), static_cast<int32_t>(data.size()), screen.data(), 16, 16, 2));
    std::vector<uint8_t> expect(32, OLD);
    expect[0] = 1;
    expect[15] = 2;
    for (int i = 0; i < 5; i++) expect[16 + 8 + i] = static_cast<uint8_t>(3 + i);
    EXPECT_EQ(screen, expect);
}

TEST(AnimMask, ShortDataFails) {
    struct row {
        const char* what;
        std::vector<uint8_t> data;
    } rows[] = {
        {"masks cut", {0x80}},
        {"no skipped byte", {0x80, 0x00}},
        {"pixels missing", {0x80, 0x01, 0xEE, 9}},
    };
    for (const row& r : rows) {
        std::vector<uint8_t> screen(16, OLD);
        EXPECT_FALSE(anim_decode_mask(r.data.data(), static_cast<int32_t>(r.data.size()),
                                      screen.data(), 16, 16, 1))
            << r.what;
    }
}

TEST(AnimRaw, CopiesRowsIntoThePitch) {
    std::vector<uint8_t> data(16);
    for (int i = 0; i < 16; i++) data[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> screen(2 * 12, OLD);  // pitch 12 for 8 pixels
    ASSERT_TRUE(anim_decode_raw(data.data(), 16, screen.data(), 12, 8, 2));
    EXPECT_EQ(screen[0], 0);
    EXPECT_EQ(screen[7], 7);
    // The source rows are packed without gaps, while the screen keeps 4 bytes after each row that
    // must not be touched. Source byte 8 therefore lands at offset 12.
    EXPECT_EQ(screen[8], OLD);
    EXPECT_EQ(screen[12], 8);
    EXPECT_FALSE(anim_decode_raw(data.data(), 15, screen.data(), 12, 8, 2));
}

TEST(AnimPalette, RunListsMustStayInsideTheirBytesAndTheTable) {
    struct row {
        const char* what;
        // A list is the number of runs, then for each run its first entry, its length and three
        // bytes an entry. One run of 2 takes 1 + 2 + 6 = 9 bytes, so 8 bytes are too few.
        std::vector<uint8_t> list;
        bool ok;
    } rows[] = {
        {"no runs", {0}, true},
        {"one run", {1, 10, 2, 1, 2, 3, 4, 5, 6}, true},
        {"to the last entry", {1, 255, 1, 0, 0, 0}, true},
        {"empty", {}, false},
        {"run cut short", {1, 10, 2, 1, 2, 3, 4, 5}, false},
        {"past entry 255", {1, 255, 2, 0, 0, 0, 0, 0, 0}, false},
        {"second run missing", {2, 0, 1, 0, 0, 0}, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(anim_palette_runs_valid(r.list.data(), static_cast<int32_t>(r.list.size())), r.ok)
            << r.what;
}

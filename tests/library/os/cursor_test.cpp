/*
 * Checks how a byte_cursor walks a buffer: each successful read moves it on, and a read that does
 * not fit clears ok for good. Line reading differs, as running out of complete lines ends the loop
 * without counting as a failure.
 */
#include "library/os/cursor.h"

#include <gtest/gtest.h>

#include <string>

TEST(ByteCursor, FieldsInOrderThenAFailureThatSticks) {
    // The reads take 1 + 2 + 4 + 3 bytes, the string's zero included, and leave one of eleven.
    // Numbers are little-endian: fe ff ff ff is 0xfffffffe, or -2 when signed.
    const uint8_t bytes[] = {0x01, 0x34, 0x12, 0xfe, 0xff, 0xff, 0xff, 'a', 'b', 0, 0x07};
    byte_cursor c(bytes, sizeof bytes);
    EXPECT_EQ(c.u8(), 1);
    EXPECT_EQ(c.le16(), 0x1234);
    EXPECT_EQ(c.le32s(), -2);
    EXPECT_STREQ(c.cstring(), "ab");
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.le16(), 0);  // one byte left: fails
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.u8(), 0);  // and stays failed, though a byte is left
    EXPECT_EQ(c.left, 1);
}

TEST(ByteCursor, RefusesWhatRunsPastTheEnd) {
    const uint8_t unterminated[] = {'a', 'b', 'c'};
    struct {
        const char* what;
        bool (*read)(byte_cursor&);
    } cases[] = {
        {"a string without its zero", [](byte_cursor& c) { return c.cstring() != nullptr; }},
        {"a take longer than the rest", [](byte_cursor& c) { return c.take(4) != nullptr; }},
        {"a negative take", [](byte_cursor& c) { return c.take(-1) != nullptr; }},
        {"a 32-bit number from three bytes", [](byte_cursor& c) { return c.le32() != 0; }},
    };
    for (auto& k : cases) {
        // A fresh cursor for each case, because a failure sticks.
        byte_cursor c(unterminated, sizeof unterminated);
        EXPECT_FALSE(k.read(c)) << k.what;
        EXPECT_FALSE(c.ok) << k.what;
    }
}

TEST(ByteCursor, LinesEndAtTheirFeedAndAnUnendedLastLineIsNone) {
    std::string text = "one\n\ntwo\nthree";
    byte_cursor c(text.data(), static_cast<int32_t>(text.size()));
    std::string got;
    const char* line;
    int32_t n;
    while (c.line(&line, &n)) got += "[" + std::string(line, n) + "]";
    EXPECT_EQ(got, "[one][][two]");
    EXPECT_TRUE(c.ok);
    // The five bytes of "three" stay unread.
    EXPECT_EQ(c.left, 5);
}

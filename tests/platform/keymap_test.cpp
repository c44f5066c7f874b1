#include "platform/keymap.h"

#include <gtest/gtest.h>

namespace {

TEST(Keymap, SetOneCodesBecomeKeyMessages) {
    struct row {
        uint32_t code;
        bool numlock;
        uint32_t vk;
        uint32_t key_data;
    } rows[] = {
        {0x1E, true, 0, 0x1E << 16},
        {0x48, true, 0x68, 0x48 << 16},   // keypad 8 with NumLock
        {0x48, false, 0, 0x48 << 16},     // keypad 8 without: no keypad key
        {0x52, true, 0x60, 0x52 << 16},   // keypad 0
        {0x53, true, 0, 0x53 << 16},      // keypad decimal is not among them
        {0x37, false, 0x6A, 0x37 << 16},  // * + - / whatever NumLock says
        {0x4E, false, 0x6B, 0x4E << 16},
        {0x4A, false, 0x6D, 0x4A << 16},
        {0xE035, false, 0x6F, (0x35 << 16) | (1u << 24)},
        {0xE048, true, 0, (0x48 << 16) | (1u << 24)},  // the arrow shares keypad 8's scan code
        {0xE01C, true, 0, (0x1C << 16) | (1u << 24)},
    };
    for (const row& r : rows) {
        platform::key_message m = platform::keymap_from_set1(r.code, r.numlock);
        EXPECT_EQ(m.vk, r.vk) << std::hex << r.code;
        EXPECT_EQ(m.key_data, r.key_data) << std::hex << r.code;
    }
}

TEST(Keymap, SdlScancodesBecomeSetOneCodes) {
    // SDL scancodes are the USB usage numbers.
    struct row {
        int sdl;
        uint32_t set1;
    } rows[] = {
        {4, 0x1E},      // A
        {44, 0x39},     // Space
        {82, 0xE048},   // Up
        {96, 0x48},     // keypad 8
        {88, 0xE01C},   // keypad Enter
        {84, 0xE035},   // keypad divide
        {100, 0x56},    // the ISO key
        {228, 0xE01D},  // right Ctrl
        {230, 0xE038},  // right Alt
        {229, 0x36},    // right Shift
        {69, 0x58},     // F12
        {227, 0},       // left GUI: no set-1 code here
    };
    for (const row& r : rows) EXPECT_EQ(platform::keymap_set1_from_sdl(r.sdl), r.set1) << r.sdl;
}

}  // namespace

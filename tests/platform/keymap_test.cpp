#include "platform/keymap.h"
#include "platform/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

namespace {

TEST(Keymap, SetOneCodesBecomeKeyStrokes) {
    struct row {
        uint32_t code;
        bool numlock;
        uint32_t scan;
        bool extended, keypad;
    } rows[] = {
        {0x1E, true, 0x1E, false, false},
        {0x48, true, 0x48, false, true},    // keypad 8 with NumLock
        {0x48, false, 0x48, false, false},  // keypad 8 without: no keypad key
        {0x52, true, 0x52, false, true},    // keypad 0
        {0x53, true, 0x53, false, false},   // keypad decimal is not among them
        {0x37, false, 0x37, false, true},   // * + - / whatever NumLock says
        {0x4E, false, 0x4E, false, true},
        {0x4A, false, 0x4A, false, true},
        {0xE035, false, 0x35, true, true},
        {0xE048, true, 0x48, true, false},  // the arrow shares keypad 8's scan code
        {0xE01C, true, 0x1C, true, false},
    };
    for (const row& r : rows) {
        platform::key_stroke k = platform::keymap_stroke(r.code, r.numlock);
        EXPECT_EQ(k.scan, r.scan) << std::hex << r.code;
        EXPECT_EQ(k.extended, r.extended) << std::hex << r.code;
        EXPECT_EQ(k.keypad, r.keypad) << std::hex << r.code;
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

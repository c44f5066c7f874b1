/*
 * Checks the splitting of a command line into fixed-size argv entries, then the request channel
 * and the release of Alt when focus returns. The splitter fills an array the caller owns and
 * returns the number of entries, counting the program name it puts in entry 0. The activation test
 * works on global key, event and window state, so it drains the queue before it reads an event.
 */
#include "library/system/winmain.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandLine, SplitsAtEveryBlank) {
    struct row {
        const char* line;
        int count;
        const char* third;  // entry 2, when there is one
    } rows[] = {
        {"", 1, nullptr},       {"a b", 3, "b"},   {"a  b", 4, ""},
        {"a ", 2, nullptr},     {"one", 2, nullptr}, {"x y z", 4, "y"},
    };
    // A blank closes an entry even if nothing stands before it: "a  b" gives the name, "a", "" and
    // "b", so 4. A blank at the end opens no further entry, so "a " gives 2.
    for (const row& r : rows) {
        char argv[ARGV_ENTRIES][ARGV_ENTRY_SIZE];
        int argc = win_split_command_line(r.line, argv);
        EXPECT_EQ(argc, r.count) << '"' << r.line << '"';
        EXPECT_STREQ(argv[0], "application");
        if (r.third) {
            EXPECT_STREQ(argv[2], r.third) << r.line;
        }
    }
}

TEST(CommandLine, KeepsTheListsBounds) {
    std::string line;
    for (int i = 0; i < 40; i++) line += "w" + std::to_string(i) + " ";
    line += std::string(100, 'L');
    char argv[ARGV_ENTRIES][ARGV_ENTRY_SIZE];
    EXPECT_EQ(win_split_command_line(line.c_str(), argv), ARGV_ENTRIES);
    // Entry 0 is the program name, so entry i holds word i - 1 and entry 31 holds w30; the later
    // words are dropped.
    EXPECT_STREQ(argv[31], "w30");

    char one[ARGV_ENTRIES][ARGV_ENTRY_SIZE];
    std::string longword(100, 'L');
    EXPECT_EQ(win_split_command_line(longword.c_str(), one), 2);
    // Of the 100 letters 63 are kept, followed by the terminator on which this std::string
    // conversion relies.
    EXPECT_EQ(std::string(one[1]), std::string(63, 'L'));
}

TEST(RequestChannel, UnknownCodesAnswerZero) {
    wm_args_word w{7};
    EXPECT_EQ(wm_user_request(23, &w), 0);
    EXPECT_EQ(wm_user_request(-1, &w), 0);
    EXPECT_EQ(w.word, 7);
}

TEST(RequestChannel, CursorShapeOutsideTheTableIsTheFirst) {
    for (int index : {0, 11, -3}) {
        wm_args_word w{index};
        wm_user_request(WM_SET_CURSOR_SHAPE, &w);
        EXPECT_EQ(win_cursor_shape(), 1) << index;
    }
    wm_args_word w{7};
    wm_user_request(WM_SET_CURSOR_SHAPE, &w);
    EXPECT_EQ(win_cursor_shape(), 7);
}

#include "library/system/event.h"
#include "library/system/key.h"

TEST(Activation, RegainingTheFullScreenFocusReleasesAlt) {
    event ev;
    while (event_get(&ev)) {
    }
    bool was_fullscreen = window_fullscreen;
    win_activate(1);  // the first activation only marks itself
    if (!was_fullscreen) {
        EXPECT_FALSE(event_get(&ev));
    }
    while (event_get(&ev)) {
    }

    window_set_fullscreen();
    key_post_code(0x1D);  // Ctrl held across the switch
    key_post_code(0x38);  // the Alt of the task switch
    while (event_get(&ev)) {
    }
    win_activate(0);
    EXPECT_EQ(global_app_active.load(), 0);
    win_activate(1);
    EXPECT_EQ(global_app_active.load(), 1);
    ASSERT_TRUE(event_get(&ev));
    EXPECT_EQ(ev.type, EV_KEY);
    EXPECT_EQ(ev.a, 0xB8 | 0x2000);
    EXPECT_EQ(key_is_down(0x38), 0);
    key_post_code(0x9D);
    while (event_get(&ev)) {
    }
}

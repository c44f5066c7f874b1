/*
 * Checks how option words from the command line or an environment variable end up in joy_timeout,
 * throttle_reversal and global_cd_path. A later word overwrites an earlier one, so the order of
 * the calls decides which source wins. A malformed path ends the process, so those cases run in
 * child processes.
 */
#include "game/cmdline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/flight/control.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/joystick.h"

namespace {

struct CmdlineTest : ::testing::Test {
    // 100000 and 0 are the marks for "not touched" that the tests compare with.
    void SetUp() override {
        joy_timeout = 100000;
        throttle_reversal = 0;
        unsetenv("VYR_TEST_TALQGS");
    }
    // Puts a program name in front, as argv has it, so the options start at index 1.
    void parse(std::vector<const char*> words) {
        words.insert(words.begin(), "application");
        cmdline_parse(static_cast<int>(words.size()), words.data());
    }
};

}  // namespace

TEST_F(CmdlineTest, OptionTable) {
    // -J is multiplied by 100, a missing number counts as 0, and a product too large for 32 bits
    // stops at the limit. The -Q results match a remainder by 2 that keeps its sign: 3 gives 1, 2
    // gives 0, -1 gives -1.
    struct row {
        std::vector<const char*> words;
        int32_t joy;
        int32_t throttle;
    } rows[] = {
        {{"-J5"}, 500, 0},
        {{"-J"}, 0, 0},
        {{"/j12"}, 1200, 0},
        {{"-Q3"}, 100000, 1},
        {{"-Q-1"}, 100000, -1},
        {{"/q2"}, 100000, 0},
        {{"-X", "-", "/"}, 100000, 0},
        {{"-J99999999999"}, INT32_MAX, 0},
        {{"-J-99999999999"}, INT32_MIN, 0},
        {{"-J1", "-J2"}, 200, 0},
    };
    for (const row& r : rows) {
        SetUp();
        parse(r.words);
        EXPECT_EQ(joy_timeout, r.joy) << r.words[0];
        EXPECT_EQ(throttle_reversal, r.throttle) << r.words[0];
    }
}

TEST_F(CmdlineTest, EnvironmentFirstThenCommandLineWins) {
    // Spaces, a tab and a newline all separate words.
    setenv("VYR_TEST_TALQGS", "  -J7\t-Q1\n ", 1);
    cmdline_parse_environment("VYR_TEST_TALQGS");
    EXPECT_EQ(joy_timeout, 700);
    EXPECT_EQ(throttle_reversal, 1);
    parse({"-J3"});
    EXPECT_EQ(joy_timeout, 300);
    // -J3 says nothing about the throttle, so the environment's value survives.
    EXPECT_EQ(throttle_reversal, 1);
}

TEST_F(CmdlineTest, EmptyOrMissingEnvironmentChangesNothing) {
    cmdline_parse_environment("VYR_TEST_TALQGS");
    setenv("VYR_TEST_TALQGS", "", 1);
    cmdline_parse_environment("VYR_TEST_TALQGS");
    EXPECT_EQ(joy_timeout, 100000);
}

TEST_F(CmdlineTest, EnvironmentKeepsAtMost127Words) {
    std::string many;
    for (int i = 0; i < 127; i++) many += "-J1 ";
    // Were this word kept, the timeout would be 900 and not 100.
    many += "-J9";  // the 128th word is dropped
    setenv("VYR_TEST_TALQGS", many.c_str(), 1);
    cmdline_parse_environment("VYR_TEST_TALQGS");
    EXPECT_EQ(joy_timeout, 100);
}

TEST_F(CmdlineTest, PlainWordIsTheCdRomPath) {
    // The path is put in upper case, slashes become backslashes and a closing backslash is added.
    parse({"d:/games"});
    ASSERT_NE(global_cd_path, nullptr);
    EXPECT_STREQ(global_cd_path, "D:\\GAMES\\");
    parse({"D:\\DATA"});
    EXPECT_STREQ(global_cd_path, "D:\\DATA\\");
}

TEST(CmdlineDeath, MalformedCdRomPaths) {
    struct row {
        const char* word;
        const char* message;
    } rows[] = {
        {"D", "CD Rom Path Too Short"},
        {"DD\\x", "CD Rom Path has no drive specified"},
        {"D:x", "CD Rom Path has no directory separator after drive component"},
    };
    for (const row& r : rows) {
        const char* words[] = {"application", r.word};
        // debug_init runs in the child only, so it leaves this process alone.
        EXPECT_EXIT(
            {
                debug_init();
                cmdline_parse(2, words);
            },
            ::testing::ExitedWithCode(10), r.message)
            << r.word;
    }
}

/*
 * Checks how app_split_command_line fills a fixed argument table: entry 0 is a set program name,
 * words follow from entry 1, and both the entry count and each word's length are capped.
 */
#include "app/app.h"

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
    // Each single blank separates, so "a  b" has an empty entry 2, while the trailing blank in "a
    // " adds none.
    for (const row& r : rows) {
        char argv[ARGV_ENTRIES][ARGV_ENTRY_SIZE];
        int argc = app_split_command_line(r.line, argv);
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
    EXPECT_EQ(app_split_command_line(line.c_str(), argv), ARGV_ENTRIES);
    // Words start at entry 1, so entry 31 holds w30.
    EXPECT_STREQ(argv[31], "w30");

    char one[ARGV_ENTRIES][ARGV_ENTRY_SIZE];
    std::string longword(100, 'L');
    EXPECT_EQ(app_split_command_line(longword.c_str(), one), 2);
    EXPECT_EQ(std::string(one[1]), std::string(63, 'L'));
}

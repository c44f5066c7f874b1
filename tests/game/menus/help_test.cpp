#include "game/menus/help/help.h"

#include <fstream>

#include "game/menus/menus_fixture.h"
#include "support/temp_dir.h"

namespace {

struct Help : ::testing::Test {
    temp_dir dir{true};
    void SetUp() override {
        std::filesystem::create_directories("MANUAL");
        // Names in every letter case; the last two are no pages of the table.
        for (const char* n : {"page0003.lbm", "PAGE0101.LBM", "Page0102.Lbm", "page0105.lbm",
                              "page0300.lbm", "page0399.lbm", "page12345.lbm", "pagex.lbm"})
            std::ofstream("MANUAL/" + std::string(n)) << "x";
        help_scan_pages();
    }
};

TEST_F(Help, PagesAreFoundFromTheListingInAnyCase) {
    std::vector<int> present;
    for (int p = 0; p < HELP_PAGES; p++)
        if (help_page_present[p]) present.push_back(p);
    EXPECT_EQ(present, (std::vector<int>{3, 101, 102, 105, 300, 399}));
}

TEST_F(Help, PageAndChapterNavigationSkipsMissingPages) {
    const struct {
        help_move move;
        int32_t from, to;
    } cases[] = {
        {HELP_BACK_PAGE, 3, -1},          {HELP_BACK_PAGE, 102, 101},
        {HELP_BACK_PAGE, 300, 105},       {HELP_FORWARD_PAGE, 105, 300},
        {HELP_FORWARD_PAGE, 399, -1},     {HELP_FORWARD_CHAPTER, 3, 101},
        {HELP_FORWARD_CHAPTER, 105, 300}, {HELP_FORWARD_CHAPTER, 300, -1},
        {HELP_BACK_CHAPTER, 105, 101},    {HELP_BACK_CHAPTER, 101, 3},
        {HELP_BACK_CHAPTER, 300, 300},    {HELP_BACK_CHAPTER, 3, 3},
    };
    // From the first page of a chapter the search starts at the previous chapter's start, so
    // with chapter 2 empty it comes back to 300.
    for (const auto& c : cases)
        EXPECT_EQ(help_target(c.move, c.from), c.to) << c.move << " from " << c.from;
    // Contents lines: the first page from 0 whose number ends in the target.
    EXPECT_EQ(help_contents_target(3), 3);
    EXPECT_EQ(help_contents_target(5), 105);
    EXPECT_EQ(help_contents_target(99), 399);
    EXPECT_EQ(help_contents_target(7), -1);
}

TEST_F(Help, GoingToAMissingPageKeepsThePicture) {
    help_goto_page(105);
    EXPECT_EQ(help_page, 105);
    help_goto_page(20000);
    EXPECT_EQ(help_page, HELP_PAGES - 1) << "clamped";
}

}  // namespace

/*
 * Checks the quick start score tables from the insertion of a score to its reload from the
 * preferences. topten_insert puts a score into the table picked by quickstart_kind, makes its row
 * the editing row and gives that row's name the key focus. Key events sent to that name's handler
 * then build the name. Tables, editing row and focus are globals, so the fixture refills them
 * before a test and drops the focus after it.
 */
#include "game/menus/topten.h"

#include <cstring>

#include "game/menus/menus_fixture.h"
#include "support/temp_dir.h"

namespace {

struct TopTen : MenusTest {
    void SetUp() override {
        MenusTest::SetUp();
        fill();
    }
    // Kept apart from SetUp so that a loop over cases can start each one from the same table.
    static void fill() {
        // Kind 1 sends insertions to the air table; kind 2 sends them to the ground table.
        quickstart_kind = 1;
        for (int n = 0; n < TOPTEN_ROWS; n++) {
            topten_air[n].score = 1000 - 100 * n;  // 1000, 900 .. 100
            snprintf(topten_air[n].name, sizeof topten_air[n].name, "P%d", n);
            topten_ground[n] = {0, "Blank"};
        }
        topten_editing_row = -1;
    }
    void TearDown() override {
        ui_key_focus = nullptr;
        MenusTest::TearDown();
    }
    static std::vector<int32_t> scores() {
        std::vector<int32_t> s;
        for (const auto& e : topten_air) s.push_back(e.score);
        return s;
    }
    // Needs a row open for editing, since a topten_editing_row of -1 would index before the array.
    // The event goes straight to the handler and does not pass through the key focus.
    static void type(int32_t ch) {
        ui_object* o = topten_names[topten_editing_row];
        event ev{EV_KEY, 0x1e, ch, 0, 0};
        o->handler(o, &ev);
    }
};

TEST_F(TopTen, AScoreTakesItsPlaceAndOpensItsName) {
    const struct {
        int32_t score;
        int row;  // -1: not entered
        std::vector<int32_t> after;
    } cases[] = {
        {1500, 0, {1500, 1000, 900, 800, 700, 600, 500, 400, 300, 200}},
        {650, 4, {1000, 900, 800, 700, 650, 600, 500, 400, 300, 200}},
        {700, 4, {1000, 900, 800, 700, 700, 600, 500, 400, 300, 200}},  // ties keep the older above
        {100,
         9,
         {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},  // equal to the tenth: dropped
        {99, -1, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
        {0, -1, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        fill();
        topten_insert(c.score);
        EXPECT_EQ(scores(), c.after);
        EXPECT_EQ(topten_editing_row, c.row);
        EXPECT_STREQ(ui_get_text(topten_last_score), std::to_string(c.score).c_str());
        EXPECT_TRUE(ui_get_visible(topten_last_score));
        if (c.row >= 0) {
            EXPECT_EQ(ui_key_focus, topten_names[c.row]);
            EXPECT_STREQ(topten_air[c.row].name, "");
            // The entries below moved down whole.
            if (c.row < 9) {
                // With 650 in row 4, the old fifth entry, P4, must now be in row 5 with its name.
                EXPECT_STREQ(topten_air[c.row + 1].name, ("P" + std::to_string(c.row)).c_str());
            }
        }
    }
}

TEST_F(TopTen, TheNameIsTypedOnTheListAndOnlyPrintableCharactersGoIn) {
    topten_insert(950);
    ASSERT_EQ(topten_editing_row, 1);
    // After the x come backspace, an equals sign, tab, delete and a zero; when all are handled the
    // name must read "Ace", without the x.
    for (int32_t ch :
         {int32_t{'A'}, int32_t{'c'}, int32_t{'e'}, int32_t{'x'}, 8, int32_t{'='}, 9, 0x7f, 0})
        type(ch);
    EXPECT_STREQ(topten_air[1].name, "Ace");
    EXPECT_STREQ(ui_get_text(topten_names[1]), "Ace");
    EXPECT_EQ(ui_key_focus, topten_names[1]);
    type(10);
    EXPECT_EQ(ui_key_focus, nullptr) << "Enter ends the entry";
    EXPECT_STREQ(topten_air[1].name, "Ace");
    // A name is cut at 30 typed characters.
    topten_start_name_entry(1);
    for (int i = 0; i < 40; i++) type('a' + i % 26);
    EXPECT_EQ(strlen(topten_air[1].name), 30u);
    // Escape empties it, and the empty name is kept.
    type(27);
    EXPECT_STREQ(topten_air[1].name, "");
}

TEST_F(TopTen, TheTablesSurviveASaveAndAReloadAndBadNamesAreCleaned) {
    temp_dir dir(true);
    prefs_load("prefs.cfg");
    topten_insert(950);
    for (int32_t ch : {int32_t{'Z'}, int32_t{'o'}, int32_t{'e'}, 10}) type(ch);
    quickstart_kind = 2;
    // The ground table holds zeros, so 40 takes its first row and pushes a "Blank" down to the
    // second.
    topten_insert(40);
    type('G');
    type(10);
    // The names in the preferences count from 1, so 10 is topten_air[9]. An octal escape takes at
    // most three digits, which keeps the c a letter of its own. The tab and the control character
    // must both come back as blanks.
    prefs_set_string("Quick Start Name (Air) 10", "a\tb\001c");
    prefs_save();
    std::vector<int32_t> air = scores();
    // Both tables are emptied so that what is compared below can come from the file alone.
    for (auto& e : topten_air) e = {};
    for (auto& e : topten_ground) e = {};
    prefs_load("prefs.cfg");
    topten_load();
    EXPECT_EQ(scores(), air);
    EXPECT_STREQ(topten_air[1].name, "Zoe");
    EXPECT_EQ(topten_ground[0].score, 40);
    EXPECT_STREQ(topten_ground[0].name, "G");
    EXPECT_STREQ(topten_ground[1].name, "Blank");
    EXPECT_STREQ(topten_air[9].name, "a b c");
    prefs_load(nullptr);
}

}  // namespace

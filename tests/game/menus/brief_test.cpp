/*
 * Feeds directives and whole texts to the briefing parser, then reads the entries and subtitles it
 * leaves in shared globals, and presses the real button objects to check movement, visibility and
 * layout. The fixture puts a linked route behind selected_waypoint, against which the waypoint
 * letters in directives are looked up. Since the entry table outlives a single parse, the parsing
 * tests call brief_reset before a new text. The speech names are checked without the fixture, so
 * that test saves and restores the globals it changes.
 */
#include "game/menus/brief.h"

#include <gtest/gtest.h>

#include <string>

#include "game/drone/drone.h"
#include "game/drone/waypoint.h"
#include "game/menus/debrief.h"
#include "game/menus/maps.h"
#include "game/menus/menus_fixture.h"
#include "game/mission/logbook.h"
#include "support/expect_fatal.h"

namespace {

// The Map Screen with a route of three waypoints lettered A, B and C.
struct BriefTest : MenusTest {
    // selected_waypoint points into this array, so the pointer must be cleared before the fixture
    // is destroyed.
    waypoint route[3] = {};
    void SetUp() override {
        MenusTest::SetUp();
        const int32_t xs[3] = {1000, 2000, 3000};
        // The y of a point is ten times its x, so a mixed-up coordinate or point shows in the
        // result: FLY AC must give 1000, 10000, 3000, 30000. A has no prev and C no next, which
        // ends the chain on both sides.
        for (int i = 0; i < 3; i++) {
            route[i].letter = static_cast<uint8_t>('A' + i);
            route[i].x = xs[i];
            route[i].y = 10 * xs[i];
            route[i].prev = i ? &route[i - 1] : nullptr;
            route[i].next = i < 2 ? &route[i + 1] : nullptr;
        }
        selected_waypoint = &route[0];
        game_mode = 0;
    }
    void TearDown() override {
        selected_waypoint = nullptr;
        brief_reset();
        MenusTest::TearDown();
    }
    // Calls the object's own handler directly, so the result does not depend on pointer position
    // or on which screen is up.
    static void press(ui_object* o) {
        event ev{EV_SELECT, 0, 0, 0, 0};
        o->handler(o, &ev);
    }
};

TEST_F(BriefTest, DirectivesBecomeTheirEntries) {
    // Keywords match as prefixes and in either case, and what follows becomes the text, so
    // TRACKING is TRACK with "ING". In KEY the first letter sets a, the second b and a plus sign
    // sets c: A S + gives 1, 2, 1, while the unknown X leaves zeros.
    const struct {
        const char* directive;
        int32_t count;  // entries added
        brief_command entry;
    } cases[] = {
        {"track Approach", 1, {BRIEF_TRACK, 0, 0, 0, 0, "Approach"}},
        {"TRACKING", 1, {BRIEF_TRACK, 0, 0, 0, 0, "ING"}},
        {"TRACK", 1, {BRIEF_TRACK, 0, 0, 0, 0, ""}},
        {"FLY AC", 1, {BRIEF_FLY, 1000, 10000, 3000, 30000, ""}},
        {"FLY A C", 0, {}},  // the blank is taken as the end letter
        {"FLY AZ", 0, {}},
        {"ROTATE B", 1, {BRIEF_ROTATE, 2000, 20000, 0, 0, ""}},
        {"ROTATE Q", 0, {}},
        {"KEY A S +", 1, {BRIEF_KEY, 1, 2, 1, 0, ""}},
        {"key e e -", 1, {BRIEF_KEY, 2, 3, 0, 0, ""}},
        {"KEY X", 1, {BRIEF_KEY, 0, 0, 0, 0, ""}},
        {"SPEECH 12", 1, {BRIEF_SPEECH, 12, 0, 0, 0, ""}},
        {"SYNC 35", 1, {BRIEF_SYNC, 35, 0, 0, 0, ""}},
        {"RESYNC", 1, {BRIEF_RESYNC, 0, 0, 0, 0, ""}},
        {"NOPAY", 1, {BRIEF_NOPAY, 0, 0, 0, 0, ""}},
        {"PAY", 1, {BRIEF_PAY, 0, 0, 0, 0, ""}},
        {"NO3D", 1, {BRIEF_NO3D, 0, 0, 0, 0, ""}},
    };
    // The reset makes entry 0 belong to the current directive. The count is asserted first,
    // because a directive with an unknown waypoint adds no entry to compare.
    for (const auto& c : cases) {
        brief_reset();
        brief_parse_command(c.directive);
        ASSERT_EQ(brief_count, c.count) << c.directive;
        if (!c.count) continue;
        const brief_command& e = brief_commands[0];
        EXPECT_EQ(e.code, c.entry.code) << c.directive;
        EXPECT_EQ(e.text, c.entry.text) << c.directive;
        EXPECT_EQ((std::vector<int32_t>{e.a, e.b, e.c, e.d}),
                  (std::vector<int32_t>{c.entry.a, c.entry.b, c.entry.c, c.entry.d}))
            << c.directive;
    }
    // An unknown keyword is fatal and quotes the whole directive, unlike an unknown waypoint
    // letter, which just drops the entry.
    EXPECT_NE(fatal_text_of([] { brief_parse_command("WIBBLE 3"); })
                  .find("Add Unknown Briefing Command WIBBLE 3"),
              std::string::npos);
}

TEST_F(BriefTest, TextSplitsIntoProseAndDirectives) {
    brief_reset();
    // White space around prose is trimmed, and white space alone between two directives makes no
    // entry, which is why this text gives five entries and not more.
    brief_load_text("  Take off east. {TRACK One}\n \t{FIT} Climb to 3000.\n{ZOOM}   \n");
    ASSERT_EQ(brief_count, 5);
    const int32_t codes[5] = {BRIEF_PROSE, BRIEF_TRACK, BRIEF_FIT, BRIEF_PROSE, BRIEF_ZOOM};
    for (int i = 0; i < 5; i++) EXPECT_EQ(brief_commands[i].code, codes[i]) << i;
    EXPECT_EQ(brief_commands[0].text, "Take off east.");
    EXPECT_EQ(brief_commands[3].text, "Climb to 3000.");
    // Field b of a prose entry is its offset in brief_subtitles: "Take off east." has 14
    // characters and the line feed makes 15.
    EXPECT_EQ(brief_commands[3].b, 15);  // after the first prose and its line feed
    EXPECT_EQ(brief_subtitles, "Take off east.\nClimb to 3000.\n");
    EXPECT_EQ(brief_track_count, 1);
    EXPECT_STREQ(ui_get_text(subtitles_text), brief_subtitles.c_str());
    // A directive with no closing brace runs to the end of the text.
    brief_reset();
    brief_load_text("Last words {TRACK End");
    ASSERT_EQ(brief_count, 2);
    EXPECT_EQ(brief_commands[1].text, "End");
}

TEST_F(BriefTest, ALongDirectiveIsCutAndAFullTableKeepsTheProseOnly) {
    brief_reset();
    // With "TRACK " the directive is 126 characters long. The cut counts those 6 keyword
    // characters too, so the name keeps BRIEF_DIRECTIVE_MAX - 6. The cut-off rest is skipped up to
    // the brace and does not turn into prose.
    std::string name(120, 'x');
    brief_load_text(("{TRACK " + name + "}after").c_str());
    ASSERT_EQ(brief_count, 2);
    EXPECT_EQ(brief_commands[0].text.size(), static_cast<size_t>(BRIEF_DIRECTIVE_MAX - 6));
    EXPECT_EQ(brief_commands[1].text, "after");

    brief_reset();
    std::string text;
    // The 130 directives are more than the table holds. Later ones are dropped, and the closing
    // prose gets no entry but still reaches the subtitles.
    for (int i = 0; i < 130; i++) text += "{ZOOM}";
    text += "still read";
    brief_load_text(text.c_str());
    EXPECT_EQ(brief_count, BRIEF_COMMANDS);
    EXPECT_EQ(brief_commands[BRIEF_COMMANDS - 1].code, BRIEF_ZOOM);
    EXPECT_EQ(brief_subtitles, "still read\n");
}

TEST_F(BriefTest, NavigationWalksTheTracks) {
    brief_run("{TRACK One}first{TRACK Two}second{TRACK Three}third");
    // Entries: 0 One, 1 prose, 2 Two, 3 prose, 4 Three, 5 prose.
    ASSERT_EQ(brief_count, 6);
    EXPECT_EQ(brief_current, 0);
    EXPECT_TRUE(ui_get_visible(subtitles_box));
    for (ui_object* b : brief_nav_buttons) EXPECT_TRUE(ui_get_visible(b));
    // Forward goes to the next track, or to the last entry when none follows: 0, 2, 4, 5. Back
    // goes to the track before the current one, so from 5, inside track Three, it lands on 2 and
    // not on 4. Back from the first track gives -1 and stops playing. The last button jumps to the
    // end and hides the subtitles, and going back shows them again.
    const struct {
        int button;  // 0 "<<", 1 "<", 2 ">", 3 ">>"
        int32_t current, playing;
        bool subtitles;
    } steps[] = {
        {2, 2, 1, true},  {2, 4, 1, true},  {2, 5, 1, true}, {1, 2, 1, true},
        {1, 0, 1, true},  {1, -1, 0, true}, {2, 0, 1, true}, {3, 5, 1, false},
        {1, 2, 1, true},  {0, 0, 1, true},
    };
    // The rows are one continuous walk: a row starts where the one before it stopped, so their
    // order matters.
    for (const auto& s : steps) {
        press(brief_nav_buttons[s.button]);
        EXPECT_EQ(brief_current, s.current) << s.button;
        EXPECT_EQ(brief_playing, s.playing) << s.button;
        EXPECT_EQ(ui_get_visible(subtitles_box) != 0, s.subtitles) << s.button;
    }
    // The subtitles show the current track's prose.
    press(brief_nav_buttons[2]);
    // The walk ended on track One, so this press reaches track Two, whose prose is the second
    // subtitle line, counted from 0.
    EXPECT_EQ(subtitles_text->first_line, 1);
}

TEST_F(BriefTest, NoTextHidesTheSubtitlesAndTheTitleButtonTogglesThem) {
    brief_run(nullptr);
    EXPECT_FALSE(ui_get_visible(subtitles_box));
    for (ui_object* b : brief_nav_buttons) EXPECT_FALSE(ui_get_visible(b));
    EXPECT_EQ(ui_height(subtitles_box), 50);
    EXPECT_TRUE(ui_get_visible(brief_title_button));
    EXPECT_TRUE(ui_get_visible(brief_takeoff_button));
    EXPECT_STREQ(ui_get_text(brief_title_button), "Briefing");
    ui_screen_show(map_screen);
    ui_flush_layout();
    press(brief_title_button);
    EXPECT_TRUE(ui_get_visible(subtitles_box));
    ui_flush_layout();
    press(brief_title_button);
    EXPECT_FALSE(ui_get_visible(subtitles_box));
}

TEST_F(BriefTest, MinMaxTogglesTheSubtitlesHeightAboutTheBottomEdge) {
    brief_run("text");
    // The box starts at its small height of 50, so the first press enlarges it. The bottom edge
    // stays at 478, which puts the top at 268 for 210 and at 428 for 50. The text and scroll bar
    // stay 20 lower than the box, 190 or 30.
    const int32_t heights[3] = {210, 50, 210};
    for (int32_t h : heights) {
        press(subtitles_minmax);
        ui_flush_layout();
        EXPECT_EQ(ui_height(subtitles_box), h);
        EXPECT_EQ(ui_rel_y1(subtitles_box), 478 - h);
        EXPECT_EQ(ui_rel_x1(subtitles_box), 70);
        EXPECT_EQ(ui_width(subtitles_box), 500);
        EXPECT_EQ(ui_height(subtitles_text), h - 20);
        EXPECT_EQ(ui_width(subtitles_text), 470);
        EXPECT_EQ(ui_height(subtitles_scrollbar), h - 20);
    }
}

TEST(BriefSpeech, NamesByKindAndZone) {
    pilot_log log{};
    // Level 4 and speech number 7 differ so that a name shows which one it used: kinds 1 and 5
    // give 04, kind 4 gives the next level, 05, kind 2 gives 00 and the others 07. Kind 10 ignores
    // the zone, while the other kinds tried in zone 4 leave the name empty.
    log.campaign_level = 4;
    pilot_log* saved = log_current;
    // The log is a local, so log_current must be put back before the test returns. The checks are
    // EXPECT and not ASSERT, so a failed one still reaches the restoring lines.
    log_current = &log;
    int saved_zone = war_zone;
    brief_speech_number = 7;
    const struct {
        int zone;
        int32_t kind;
        const char* name;
    } cases[] = {
        {1, 1, "speech\\israll04.raw"}, {2, 2, "speech\\koreal00.raw"},
        {3, 3, "speech\\cypusc07.raw"}, {1, 4, "speech\\israld05.raw"},
        {2, 5, "speech\\koreae04.raw"}, {3, 6, "speech\\cypuss07.raw"},
        {1, 7, "speech\\isralo07.raw"}, {2, 8, "speech\\koreap07.raw"},
        {3, 9, "speech\\cypusf07.raw"}, {1, 10, "speech\\usat07.raw"},
        {4, 10, "speech\\usat07.raw"},  {4, 6, "speech\\.raw"},
        {4, 1, "speech\\.raw"},
    };
    for (const auto& c : cases) {
        war_zone = c.zone;
        EXPECT_STREQ(brief_speech_name(c.kind), c.name) << c.zone << " " << c.kind;
    }
    EXPECT_NE(fatal_text_of([] { brief_speech_name(0); }).find("speech ??"), std::string::npos);
    war_zone = saved_zone;
    log_current = saved;
}

}  // namespace

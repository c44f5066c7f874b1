/*
 * Checks the message area from typed key to drawn pixel. Keys fill msg_input, and Enter passes the
 * line to the command runner if it starts with a slash, or else to msg_chat_sender, which the
 * fixture replaces to collect what is sent. Answers go into msg_text, where new lines enter at
 * index 23 and push the others up. Settings, text, input and clock are all globals, so each test
 * starts from reset_settings and a fixed global_time. The drawing tests use a screen over their
 * own pixel buffer and must let go of it before the buffer ends.
 */
#include "game/netplay/msgarea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/avionics/display_settings.h"
#include "game/core/state.h"
#include "game/netplay/link.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/system/event.h"

namespace {

// Keyboard scan codes, the first argument of msg_input_key; the character typed is passed
// separately as the second.
constexpr int32_t ESC = 0x01, BACKSPACE = 0x0E, ENTER = 0x1C, UP = 0x48, DELETE = 0x53, KEY_A = 0x1E;

struct MsgArea : ::testing::Test {
    std::vector<std::string> sent;
    // Lets the replaced chat sender, a lambda without captures, reach the running fixture.
    static MsgArea* self;

    // Every setting the commands change, as a run starts.
    static void reset_settings() {
        // Also used between the rows of a test, so that old answers are wiped and each switch
        // command starts from a known state. The values given here are the ones a refused command
        // is expected to leave.
        msg_reset_area();
        msg_lines = 5;
        msg_scroll_seconds = 5;
        msg_blank_seconds = 30;
        msg_text_colour = 1;
        msg_shadow_level = 1;
        msg_quack = 0;
        sound_warning_percent = 100;
        sound_warning_delay = 0;
        speech_sample_rate = 22000;
        views_close_zoom = 0;
        mfd_ground_names = 1;
    }
    void SetUp() override {
        self = this;
        global_time = 1000;
        reset_settings();
        msg_chat_sender = [](const char* text) { self->sent.push_back(text); };
    }
    void TearDown() override {
        // The replaced sender reaches this fixture through self, so the real one is put back
        // before the fixture goes.
        msg_chat_sender = net_send_chat;
        reset_settings();
    }

    // The lines added since the area was wiped, oldest first.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        bool started = false;
        for (const auto& l : msg_text) {
            // Empty lines before the first text are unused room and are skipped. Later empty ones
            // are part of the answer, such as the second line of /help, and are kept.
            if (l[0]) started = true;
            if (started) out.push_back(l);
        }
        return out;
    }
    void type(const char* text) {
        // The same code serves for each character, even "/" and a space, because the text comes
        // from the second argument alone.
        for (const char* p = text; *p; p++) msg_input_key(0x10, *p);  // any letter key's code
    }
};
MsgArea* MsgArea::self = nullptr;

TEST_F(MsgArea, CommandsAnswerAndSetWhatTheyName) {
    // In a refused row, value is the setting's default, which proves that nothing was changed. The
    // limits differ by command: 24 is allowed for lines, while 0 is refused for scroll and blank.
    // An empty answer means that the command says nothing, as for shadow level 9.
    struct row {
        const char* line;
        std::vector<std::string> answer;
        int32_t* setting;  // null for none
        int32_t value;
    } rows[] = {
        {"/lines 24", {"Number of message lines set to: 24"}, &msg_lines, 24},
        {"/lines 25", {"Number of message lines has to be between 1 and 24"}, &msg_lines, 5},
        {"/lines 0", {"Number of message lines has to be between 1 and 24"}, &msg_lines, 5},
        {"/scroll 0", {"Scroll delay has to be between 0 and 60 seconds"}, &msg_scroll_seconds, 5},
        {"/scroll 59", {"Scroll delay set to: 59"}, &msg_scroll_seconds, 59},
        {"/blank 0", {"Blank time has to be between 0 and 360 seconds"}, &msg_blank_seconds, 30},
        {"/blank 359", {"Blank time set to: 359"}, &msg_blank_seconds, 359},
        {"/threat volume", {"Not enough arguments"}, &sound_warning_percent, 100},
        {"/threat volume 150", {"Threat warning set to 150 percent of it's original volume."}, &sound_warning_percent, 150},
        {"/threat volume 201", {"Volume can be set to between 0 and 200 percent."}, &sound_warning_percent, 100},
        {"/threat delay 11", {"Threat warning sound can be set to 0 - 10 second delay only."}, &sound_warning_delay, 0},
        {"/threat loud 1", {"loud is not a correct argument for the threat warning command."}, nullptr, 0},
        {"/text colour 35", {"Message text colour set to palette number: 35"}, &msg_text_colour, 35},
        {"/text colour 256", {}, &msg_text_colour, 1},
        {"/text shadow 8", {"Message shadow level set to : 8"}, &msg_shadow_level, 8},
        {"/text shadow 9", {}, &msg_shadow_level, 1},
        {"/text", {"Not enough arguments"}, nullptr, 0},
        {"/speech 8000", {"Speech sample not changed, still: 22000"}, &speech_sample_rate, 22000},
        {"/speech 11025", {"Speech sample speed set to : 11025"}, &speech_sample_rate, 11025},
        {"/quack", {"Quack messages are ON."}, &msg_quack, 1},
        {"/zoom", {"You can now zoom closer to the Vyr. Cool."}, &views_close_zoom, 1},
        {"/name ground", {"Ground targets are now not named."}, &mfd_ground_names, 0},
        {"/name air", {"air is not a correct argument for the name command."}, &mfd_ground_names, 1},
        {"/credits tv", {"tv is not a correct argument for the credits command."}, nullptr, 0},
        {"/fly away", {"Unknown command"}, nullptr, 0},
        {"/helpmeplease", {"Unknown command"}, nullptr, 0},
        // Words are cut at 9 characters: the command word with its "/", and each argument.
        {"/lines 000000024", {"Number of message lines set to: 24"}, &msg_lines, 24},
        {"/lines 0000000024", {"Number of message lines set to: 2"}, &msg_lines, 2},
        {"/name groundless", {"groundles is not a correct argument for the name command."}, nullptr, 0},
        {"   /lines    7  ", {"Number of message lines set to: 7"}, &msg_lines, 7},
        {"/help lines", {"Syntax: /lines x (where x is number of lines).", " ", " "}, nullptr, 0},
        {"/help zoom", {"Syntax: /zoom (changes distance you are allowed to zoom", " in and out in external views.)", " "}, nullptr, 0},
        {"/help nothing", {}, nullptr, 0},
        {"/help",
         {"Commands available are:", "", "lines, scroll, blank, help, text, ", "threat.",
          "To get help about a command type: /help command_name"},
         nullptr, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        reset_settings();
        // The cut at 9 characters is seen in the results: "0000000024" loses its last digit and is
        // read as 2, while "000000024" just fits and gives 24.
        msg_run_command(r.line);
        EXPECT_EQ(lines(), r.answer);
        if (r.setting) {
            EXPECT_EQ(*r.setting, r.value);
        }
    }
}

TEST_F(MsgArea, CreditsInTheLinesTakeTheWholeAreaAndNameNoOne) {
    msg_run_command("/credits multi");
    // The credits change the display settings themselves, which is why reset_settings has to cover
    // the number of lines, the colour and the shadow.
    EXPECT_EQ(msg_lines, 24);
    EXPECT_EQ(msg_text_colour, 35);
    EXPECT_EQ(msg_shadow_level, 8);
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "Vyr (Development Crew) Credits:");
    EXPECT_EQ(l[1], "");
}

TEST_F(MsgArea, InputKeysEditSendAndRecall) {
    msg_open_chat(0x4032);
    ASSERT_EQ(chat_line_open, 1);
    // An empty input is 80 spaces and not an empty string; the spaces after the text are dropped
    // when the line is sent.
    EXPECT_EQ(std::string(msg_input), std::string(80, ' '));
    type("hellp");
    msg_input_key(BACKSPACE, 8);
    type("o %s");
    msg_input_key(ENTER, 13);
    EXPECT_EQ(chat_line_open, 0);
    ASSERT_EQ(sent, std::vector<std::string>{"hello %s"}) << "a format in a chat line is only text";

    msg_start_input();
    msg_input_key(UP, 0);
    // Up brings back the last line sent and puts the cursor behind it, at 8 for "hello %s".
    EXPECT_EQ(std::string(msg_input, 8), "hello %s");
    EXPECT_EQ(msg_input_position, 8);
    // Delete works to the left of the cursor here: from position 8 the two presses take away the
    // "s" and then the "%", leaving spaces.
    msg_input_key(DELETE, 0);
    msg_input_key(DELETE, 0);
    EXPECT_EQ(std::string(msg_input, 8), "hello   ");
    msg_input_key(ESC, 27);
    EXPECT_EQ(chat_line_open, 0);
    EXPECT_EQ(sent.size(), 1u) << "Esc sends nothing";

    msg_start_input();
    msg_input_key(BACKSPACE, 8);  // at the start: stays there
    EXPECT_EQ(msg_input_position, 0);
    // Five characters more than the line holds. The extra ones are dropped, the position stops at
    // 80, and the line sent has exactly 80 letters.
    for (int i = 0; i < 85; i++) msg_input_key(KEY_A, 'a');
    EXPECT_EQ(msg_input_position, 80);
    msg_input_key(0x3B, 0);  // a key without a character
    EXPECT_EQ(msg_input_position, 80);
    msg_input_key(ENTER, 13);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], std::string(80, 'a'));

    msg_start_input();
    type("/lines 3");
    msg_input_key(ENTER, 13);
    EXPECT_EQ(msg_lines, 3) << "a slash line is a command, not chat";
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(MsgArea, TheQueuedKeysGoToTheInputUntilItCloses) {
    // The line open before the keys came, or opened by Shift+M taken from the queue before them
    // (pressed while a flight loads, the keys typed after it wait in the queue with it).
    for (bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "Shift+M" : "open");
        sent.clear();
        // The queue is global and the first round leaves its state behind, so it is emptied before
        // each one.
        event_reset_for_tests();
        if (!by_key) msg_start_input();
        // A pressed and released, Enter, then A again. The release, marked by 0x80, must not type
        // a second letter, and the last A must stay in the queue because Enter has closed the
        // line.
        for (int32_t code : {KEY_A, KEY_A | 0x80, ENTER, KEY_A}) {
            event ev{EV_KEY, code, 0, 0, 0};
            event_post(&ev);
        }
        // The keys are already queued at this point, so opening the chat line has to read the
        // queue itself, with no call to msg_handle_keys.
        if (by_key)
            msg_open_chat(0x4032);
        else
            msg_handle_keys();
        EXPECT_EQ(sent, std::vector<std::string>{"a"});
        EXPECT_EQ(chat_line_open, 0);
        event ev;
        EXPECT_EQ(event_get(&ev), 1) << "the key after Enter is the flight's";
        EXPECT_EQ(ev.a, KEY_A);
        EXPECT_EQ(event_get(&ev), 0);
    }
    event_reset_for_tests();
}

TEST_F(MsgArea, LinesScrollAfterTheScrollTimeAndBlankAfterTheBlankTime) {
    std::vector<uint8_t> px(640 * 480);
    screen* s = screen_create_on(640, 480, 0, px.data());
    screen_select(s);
    msg_add_line("one");
    // The clock has 200 ticks a second. After exactly 5 seconds nothing moves; one tick more and
    // the area scrolls.
    global_time += 5 * 200;
    msg_draw_area();
    EXPECT_STREQ(msg_text[23], "one") << "not yet past the scroll time";
    global_time += 1;
    msg_draw_area();
    // Scrolling adds a line holding only "> " at the bottom, which moves the text up by one.
    EXPECT_STREQ(msg_text[23], "> ");
    EXPECT_STREQ(msg_text[22], "one");

    msg_add_line("two");
    // The scroll time has passed as well, but blanking comes first: "two" stays at the bottom
    // instead of being moved up.
    global_time += 30 * 200 + 1;
    msg_draw_area();
    EXPECT_STREQ(msg_text[22], "") << "blanked but the newest";
    EXPECT_STREQ(msg_text[23], "two");
    std::fill(px.begin(), px.end(), 0);
    // The newest line is still in msg_text but is no longer drawn, so the cleared buffer stays all
    // zero.
    msg_draw_area();
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), 640 * 480) << "nothing drawn";
    // The screen draws into px, so it is destroyed before the vector goes out of scope.
    screen_destroy(s);
    screen_reset_for_tests();
}

// The pixels of the area's top left as rows of '.' (0 untouched), 's' (shadow) and 'T' (text).
struct AreaFrame : MsgArea {
    // Filled with 0xFF because a shadow pixel is 0 and text is drawn in colour 7, so the three
    // kinds can be told apart.
    std::vector<uint8_t> px = std::vector<uint8_t>(64 * 80, 0xFF);
    screen* s = nullptr;
    void SetUp() override {
        // Runs first because it sets the text colour to its default, which is changed to 7 only
        // afterwards.
        MsgArea::SetUp();
        screen_reset_for_tests();
        s = screen_create_on(64, 80, 0, px.data());
        screen_select(s);
        msg_text_colour = 7;
    }
    void TearDown() override {
        screen_destroy(s);
        screen_reset_for_tests();
        MsgArea::TearDown();
    }
    // Rows are joined by line breaks with none after the last, to match the pictures in the tests.
    // The rectangle has to lie inside the 64 by 80 buffer.
    std::string art(int x, int y, int w, int h) const {
        std::string out;
        for (int r = 0; r < h; r++) {
            if (r) out += '\n';
            for (int c = 0; c < w; c++) {
                uint8_t v = px[static_cast<size_t>((y + r) * 64 + x + c)];
                out += v == 0xFF ? '.' : v == 0 ? 's' : 'T';
            }
        }
        return out;
    }
};

TEST_F(AreaFrame, ShadowLevelsZeroOneAndEight) {
    // Levels 0 and 1 give the same picture, a shadow one pixel right and down; level 8 puts shadow
    // on all eight sides. The picture starts at y = 9, so the row above the text is checked too.
    struct row {
        int32_t level;
        const char* art;
    } rows[] = {
        {0, "......\n...T..\n...Ts.\n...Ts.\n...Ts.\n...Ts.\n...Ts.\n...Ts.\n....s.\n......"},
        {1, "......\n...T..\n...Ts.\n...Ts.\n...Ts.\n...Ts.\n...Ts.\n...Ts.\n....s.\n......"},
        {8, "..sss.\n..sTs.\n..sTs.\n..sTs.\n..sTs.\n..sTs.\n..sTs.\n..sTs.\n..sss.\n......"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.level);
        std::fill(px.begin(), px.end(), 0xFF);
        msg_reset_area();
        msg_lines = 2;
        msg_shadow_level = r.level;
        msg_add_line("|");  // the newest line, the second shown, at y = 10
        msg_draw_area();
        // The line break in front makes a failed comparison print each picture from the start of a
        // line.
        EXPECT_EQ("\n" + art(0, 9, 6, 10), std::string("\n") + r.art);
    }
}

TEST_F(AreaFrame, InputLineWithItsCursor) {
    msg_lines = 1;
    msg_start_input();
    type("|");
    msg_draw_area();
    // ":- |" from x = 1 at y = 15, outlined; the cursor 20 pixels after the typed text's width.
    std::string input = art(0, 14, 30, 11);
    EXPECT_NE(input.find('T'), std::string::npos);
    // The width depends on the selected font, so the font is chosen before measuring.
    font_select(&font_5x9);
    int32_t cursor_x = font_string_width("|") + 20;
    // The cursor is a bar 5 pixels wide at y = 24, the seventh row of this picture, with its
    // shadow one pixel right and down.
    EXPECT_EQ(art(cursor_x, 10 + 8, 6, 10),
              "......\n......\n......\n......\n......\n......\nTTTTT.\n.sssss\n......\n......");
}

}  // namespace

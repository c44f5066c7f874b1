/*
 * Drives the modem and link code one pass at a time over in-memory serial lines, with the timer
 * advanced by hand, so that time outs of minutes run at once. The modem functions work on
 * whichever pair_modem record modem_use chose last, and a test must choose its record before it
 * calls them. One fixture holds a single record and plays the modem by answering its commands; the
 * other holds two records on the two ends of one line and runs them in turn. What happened is read
 * back from the record's message lines and job, the bytes written, and calls to the modem_screen
 * hooks. Those hooks are shared by all tests here, so both fixtures set the defaults first and put
 * them back at the end.
 */
#include "game/netplay/modem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/netplay/netplay.h"
#include "library/config/prefs.h"
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "support/secure_pair.h"

namespace {

// A start at or past the end gives an empty string, so the iterator is never moved beyond the
// vector.
std::string text_of(const std::vector<uint8_t>& v, size_t from = 0) {
    return from < v.size() ? std::string(v.begin() + static_cast<long>(from), v.end()) : std::string();
}

// Copies only the first line_count entries; whatever stands in the rest of the array is not looked
// at.
std::vector<std::string> lines_of(const pair_modem& m) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < m.line_count; i++) out.emplace_back(m.lines[i]);
    return out;
}

bool has_line(const pair_modem& m, const std::string& line) {
    for (const std::string& l : lines_of(m))
        if (l == line) return true;
    return false;
}

// Takes the place of the record's open_port, so opening a port leaves the in-memory line that the
// fixture set in use.
void no_port(pair_modem&, int32_t) {}

// One machine's modem dialogue on an in-memory line; the test's end of the line plays the modem:
// each command (up to its CR) gets the reply its table gives, "OK" by default, or nothing when
// the modem is mute.
struct ModemDialogue : ::testing::Test, secure_pair {
    pair_modem m{};
    std::map<std::string, std::string> replies;
    bool mute = false;
    // Counts the bytes of pipe.a.written that have already been taken into command. A test that
    // clears written must zero this too, or the first commands of its next round would be skipped
    // and go unanswered.
    size_t heard = 0;
    std::string command;
    int32_t dial_off = 0, hang_up_off = 0;
    // The hooks are lambdas without captures, so they reach the running fixture through this
    // pointer.
    static ModemDialogue* self;

    // The order matters: the default hooks go in before the two counting ones that replace them,
    // and the record is chosen before the profiles are loaded, because they are stored in the
    // chosen record.
    void SetUp() override {
        self = this;
        start();
        m.line = &line_a;
        m.link = &a;
        m.open_port = no_port;
        line_a.settings.line_mode = SERIAL_LINE_MODEM;
        modem_screen_use_defaults();
        modem_screen.dial_button_off = [] { self->dial_off++; };
        modem_screen.hang_up_button_off = [] { self->hang_up_off++; };
        modem_use(&m);
        prefs_load(nullptr);
        modemprf_load_profiles();
    }
    void TearDown() override {
        modem_use(nullptr);
        modem_screen_use_defaults();
        stop();
    }
    // Writes at the far end of the pipe, so the text arrives as input on line_a.
    void say(const std::string& text) { pipe.b.write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), 0); }
    // Takes the newly written bytes one by one and answers at each CR, so "AT&FE0&C1%C0\rATS0=0\r"
    // gets two replies. A command not yet ended by its CR stays in the buffer for the next call.
    // The keys of replies include the CR.
    void answer_commands() {
        const std::vector<uint8_t>& w = pipe.a.written;
        for (; heard < w.size(); heard++) {
            char c = static_cast<char>(w[heard]);
            command += c;
            if (c != '\r') continue;
            if (!mute) {
                auto r = replies.find(command);
                // Only the outer CR LF pairs are added here, so a table entry that stands for
                // several modem lines has to carry the ones between them itself.
                say("\r\n" + (r == replies.end() ? std::string("OK") : r->second) + "\r\n");
            }
            command.clear();
        }
    }
    // Passes of the thread, 10 ms apart, until the job is idle (or the limit).
    void run(int32_t passes = 20000) {
        // The job has to be set before the call, since an idle record gets no pass at all. The
        // default limit of 20000 passes stands for 200 seconds of timer time.
        for (int32_t i = 0; i < passes && m.job != JOB_IDLE; i++) {
            // Answering comes before the pass, so the reply to a command written in one pass is
            // there to be read in the next.
            answer_commands();
            modem_thread_pass();
            timer_advance(1);
        }
    }
    std::string written() const { return text_of(pipe.a.written); }
};
ModemDialogue* ModemDialogue::self = nullptr;

TEST_F(ModemDialogue, TheReplyReaderByLine) {
    struct row {
        const char* what;
        const char* last_command;
        const char* bytes;
        int32_t result;
    } rows[] = {
        {"the echo dropped (E1)", "ATZ\r", "ATZ\r\r\nOK\r\n", MODEM_OK},
        {"no echo (E0)", "ATZ\r", "\r\nOK\r\n", MODEM_OK},
        {"CONNECT with a speed", "ATA\r", "\r\nCONNECT 9600\r\n", MODEM_CONNECT},
        {"NO ANSWER", "ATDT 5\r", "\r\nNO ANSWER\r\n", MODEM_NO_ANSWER},
        {"numeric 5", "ATA\r", "5\r", 5},
        {"numeric 12 is nothing yet", "ATA\r", "12\r", MODEM_NOTHING_YET},
        {"numeric 10", "ATA\r", "10\r", MODEM_TIMED_OUT},
        {"an unknown word", "ATZ\r", "\r\nFOO\r\n", MODEM_UNEXPECTED},
        {"a percent sign is only text", "AT%C0\r", "\r\n%s%n%d\r\n", MODEM_UNEXPECTED},
    };
    // Each row sends its command first, because the reader compares the echo with the last command
    // sent. The modem's side is written by hand here, as answer_commands is not called.
    for (const row& c : rows) {
        modem_send(c.last_command, 1000);
        say(c.bytes);
        int32_t r = MODEM_NOTHING_YET;
        // One call takes at most a little of the input, so it is repeated until there is a result.
        // The limit ends the row for "12", which stays at nothing yet for all 100 calls.
        for (int i = 0; i < 100 && r == MODEM_NOTHING_YET; i++) r = serial_receive_checked();
        EXPECT_EQ(r, c.result) << c.what;
        // Drops what the reader left behind, so the next row starts on an empty line.
        while (serial_read_byte() >= 0) {
        }
    }
}

TEST_F(ModemDialogue, ALineLongerThanTheBufferAndSilence) {
    modem_send("ATZ\r", 1000);
    say(std::string(300, 'A'));
    int32_t r = MODEM_NOTHING_YET;
    int i = 0;
    // Each call takes one byte, so i ends as the number of bytes read. The 300 letters hold no
    // line end, and the result comes from the full buffer alone.
    for (; i < 400 && r == MODEM_NOTHING_YET; i++) r = serial_receive_checked();
    EXPECT_EQ(r, MODEM_UNEXPECTED);
    EXPECT_EQ(i, MODEM_REPLY_SIZE) << "the buffer starts again once full";
    while (serial_read_byte() >= 0) {
    }

    // The time limit given to modem_send is still within bounds when reached: with 1000, an
    // elapsed value of 1000 goes on waiting and 1001 is a time out.
    modem_send("ATZ\r", 1000);
    m.elapsed = 1000;
    EXPECT_EQ(serial_receive_checked(), MODEM_NOTHING_YET);
    m.elapsed = 1001;
    EXPECT_EQ(serial_receive_checked(), MODEM_TIMED_OUT);
}

TEST_F(ModemDialogue, TheReplyDisplay) {
    modem_send("ATA\r", 1000);
    say("\r\nCONNECT 9600\r\n");
    int32_t r = MODEM_NOTHING_YET;
    while (r == MODEM_NOTHING_YET) r = serial_receive_checked();
    // Clearing here leaves only the lines of the four calls below, one line for each call in the
    // same order.
    modemprf_clear_messages();
    // A good reply is shown by its own text, which is still held from the reading above; the other
    // three codes have fixed messages.
    modem_show_reply(r, true);
    modem_show_reply(MODEM_NOTHING_YET, true);
    modem_show_reply(MODEM_TIMED_OUT, false);
    modem_show_reply(25, false);
    EXPECT_EQ(lines_of(m), (std::vector<std::string>{"CONNECT 9600", "Checksum Error!", "Unknown error!",
                                                      "Transmission error!"}));
}

TEST_F(ModemDialogue, InitialisingSendsTheHangUpThenTheProfileExactly) {
    // What goes out for each modem type. A profile's bars become CRs: "AT&FE0&C1%C0|ATS0=0|" is
    // sent as two commands, each ended by its own CR.
    const char* expected[5] = {
        "AT&FE0&C1%C0\rATS0=0\r",
        "AT&F1E0&C1&K0\rATS0=0\r",
        "AT&F1E0&C1&K3S46=0\rATS0=0\rAT%LCD=\"Quorin\"\r",
        "AT&FE0&C1%C0\rAT-SSE=1#VLS=5\rATS0=0\r",
        "AT&FE0X7&K1\rATS0=0\r",
    };
    for (int32_t type = 0; type < 5; type++) {
        // written and heard are reset together, so each type is compared from its first byte and
        // its commands are still answered.
        pipe.a.written.clear();
        heard = 0;
        m.settings.modem_type = type;
        modem_initialise();
        run();
        // The hang-up goes first for each type, and only after its reply do the profile's commands
        // follow.
        EXPECT_EQ(written(), std::string("+++ATH0\r") + expected[type]) << type;
        EXPECT_EQ(m.job, JOB_IDLE);
        EXPECT_TRUE(has_line(m, "Initialise Modem"));
        if (type == 2) {
            EXPECT_TRUE(has_line(m, "AT%LCD=\"Quorin\"")) << "a command with '%' is shown as it is";
        }
    }
}

// With no reply to come, the hang-up is sent three times in all, and no profile command follows.
// The job ends idle instead of trying for ever.
TEST_F(ModemDialogue, ThreeHangUpTimeOutsGiveUp) {
    mute = true;
    modem_initialise();
    run();
    EXPECT_EQ(written(), "+++ATH0\r+++ATH0\r+++ATH0\r");
    EXPECT_EQ(lines_of(m).back(), "Esc pressed, aborted, reset modem and retry");
    EXPECT_EQ(m.job, JOB_IDLE);
}

// The extra ATS0=0 is sent because auto_answer was set; the flag is cleared with it, and the
// hang-up button is switched off exactly once.
TEST_F(ModemDialogue, AHangUpAfterAutoAnswerTurnsItOff) {
    m.auto_answer = true;
    modem_hang_up(true, true);
    run();
    EXPECT_EQ(written(), "+++ATH0\rATS0=0\r");
    EXPECT_FALSE(m.auto_answer);
    EXPECT_EQ(hang_up_off, 1);
    EXPECT_TRUE(has_line(m, "Hangup Phone"));
}

TEST_F(ModemDialogue, ADialEndsOnBusyOrNoAnswer) {
    // The three words are different results of the reader, but each must end the dial in the same
    // way: the word as the last line, the button off once, no second try and no link.
    for (const char* word : {"BUSY", "NO ANSWER", "NO DIALTONE"}) {
        pipe.a.written.clear();
        heard = 0;
        dial_off = 0;
        std::snprintf(m.settings.phone, sizeof m.settings.phone, "555*0100");
        replies["ATDT 555*0100\r"] = word;
        // The job is entered directly at phase 1, without the button press that would normally
        // lead there, so the dial command is the first thing written.
        m.answer_mode = ANSWER_DIALLING;
        m.phase = 1;
        m.job = JOB_DIAL;
        run();
        EXPECT_EQ(written(), "ATDT 555*0100\r") << word;
        EXPECT_EQ(lines_of(m).back(), word);
        EXPECT_EQ(dial_off, 1) << word;
        EXPECT_EQ(m.answer_mode, ANSWER_NONE);
        EXPECT_EQ(m.networked, 0);
    }
}

TEST_F(ModemDialogue, AFailedWaitForACallSendsOnlyTheAutoAnswerOff) {
    // Two modem lines in one answer: OK to the command itself, then the failed call. The first
    // must not end the wait, and after the second no +++ATH0 is sent.
    replies["ATS0=1\r"] = "OK\r\n\r\nNO CARRIER";
    m.phase = 1;
    m.job = JOB_AWAIT_CALL;
    run();
    EXPECT_EQ(written(), "ATS0=1\rATS0=0\r");
    EXPECT_FALSE(m.auto_answer);
    EXPECT_EQ(m.job, JOB_IDLE);
}

TEST_F(ModemDialogue, RingThenConnectStartsTheLinkTest) {
    replies["ATS0=1\r"] = "OK\r\n\r\nRING\r\n\r\nRING\r\n\r\nCONNECT 19200";
    m.settings.connection = CONNECT_MODEM;
    m.phase = 1;
    m.job = JOB_AWAIT_CALL;
    // run would go on past the point of interest until the job is idle, so this loop stops as soon
    // as the link job begins. At that moment networked is already 1 and "Testing Link" is already
    // shown.
    for (int i = 0; i < 200 && m.job != JOB_LINK; i++) {
        answer_commands();
        modem_thread_pass();
        timer_advance(1);
    }
    EXPECT_EQ(m.job, JOB_LINK);
    EXPECT_EQ(m.networked, 1);
    std::vector<std::string> l = lines_of(m);
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.end()),
              (std::vector<std::string>{"Awaiting phone call", "ATS0=1", "OK", "RING", "RING", "CONNECT 19200",
                                        "Testing Link"}));
}

TEST_F(ModemDialogue, AWaitThatTimesOutSaysSoOnce) {
    mute = true;
    m.phase = 1;
    m.job = JOB_AWAIT_CALL;
    // The job never becomes idle here, so all 31000 passes are made, 310 seconds of timer time.
    // That is long enough to show that the message is not repeated on later passes.
    run(31000);
    int32_t unknown = 0;
    for (const std::string& l : lines_of(m)) unknown += l == "Unknown error!";
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(m.job, JOB_AWAIT_CALL) << "it waits until the user hangs up";
}

TEST_F(ModemDialogue, ProfilesFromThePreferences) {
    // SetUp has already loaded the profiles, which writes the defaults that are missing. The
    // preferences are started again so that MODEM1 is missing once more.
    prefs_load(nullptr);
    prefs_set_string("MODEM0", "Old-Modem|ATZ|");
    prefs_set_string("MODEM2", "no bar here");
    prefs_set_string("MODEM7", "Mine|AT&F|ATX3|");
    prefs_set_int("MODEM_TYPE", 9);
    modemprf_load_profiles();
    // A stored profile is a name, a bar and then the commands, and only the part after the first
    // bar is kept: "Mine|AT&F|ATX3|" becomes "AT&F|ATX3|". Text without a bar gives an empty
    // profile.
    EXPECT_STREQ(m.profiles[0], "AT&FE0&C1%C0|ATS0=0|") << "a minus sign in slot 0 brings the default back";
    EXPECT_STREQ(prefs_lookup("MODEM0"), modem_profiles[0]);
    EXPECT_STREQ(prefs_lookup("MODEM_CONNECTION0"), "");
    EXPECT_STREQ(m.profiles[1], "AT&F1E0&C1&K0|ATS0=0|");
    EXPECT_STREQ(prefs_lookup("MODEM1"), modem_profiles[1]) << "a missing default is written";
    EXPECT_STREQ(m.profiles[2], "");
    EXPECT_STREQ(m.profiles[7], "AT&F|ATX3|");
    EXPECT_STREQ(m.profiles[8], "");
    // Slot 8 has no default, so it stays empty in the record and nothing is written for it.
    EXPECT_EQ(prefs_lookup("MODEM8"), nullptr);
    // A stored type of 9 is out of range; it becomes 0 in the record and in the preferences as
    // well.
    EXPECT_EQ(m.settings.modem_type, 0);
    EXPECT_STREQ(prefs_lookup("MODEM_TYPE"), "0");
}

TEST_F(ModemDialogue, MessageLinesScrollAfterTwelve) {
    modemprf_clear_messages();
    for (int i = 1; i <= 14; i++) modemprf_message_line(("line " + std::to_string(i)).c_str());
    std::vector<std::string> l = lines_of(m);
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l.front(), "line 3");
    EXPECT_EQ(l.back(), "line 14");
    modemprf_clear_messages();
    EXPECT_TRUE(lines_of(m).empty());
}

// Two machines joined by a cable, each with its own dialogue, run pass by pass in turn.
struct LinkedMachines : ::testing::Test, secure_pair {
    pair_modem one{}, two{};
    static LinkedMachines* self;
    // The hook calls of each machine, in order. They are kept under the record in use at the time
    // of the call, which is how one set of shared hooks can serve two machines.
    std::map<const pair_modem*, std::vector<std::string>> pressed;

    static void note(const std::string& what) { self->pressed[&modem_current()].push_back(what); }

    void SetUp() override {
        self = this;
        start();
        one.line = &line_a;
        one.link = &a;
        two.line = &line_b;
        two.link = &b;
        for (pair_modem* m : {&one, &two}) m->open_port = no_port;
        // The two machines must differ in this setting, or linking ends in the clash of both being
        // player 1.
        two.settings.player_two = 1;
        modem_screen_use_defaults();
        modem_screen.start_checks = [] { note("start checks"); };
        modem_screen.press_map = [](int32_t code) { note("map " + std::to_string(code)); };
        modem_screen.press_load_mission = [] { note("load mission"); };
        modem_screen.select_mission_line = [](int32_t line) { note("line " + std::to_string(line)); };
        modem_screen.press_takeoff = [] { note("takeoff"); };
        // Both machines share the test's single thread, so code that yields while it waits has to
        // bring its partner forward by a pass, or the wait could not end.
        modem_yield = [] { self->both(1); };
    }
    void TearDown() override {
        // modem_yield is a global that reaches this fixture through self, so it must not outlive
        // the test.
        modem_yield = thread_yield;
        modem_use(nullptr);
        modem_screen_use_defaults();
        stop();
    }
    void on(pair_modem& m) { modem_use(&m); }
    // Both records as new, on their ends of the line, player 2 on the second.
    void fresh_machines(int32_t game_type) {
        // Assigning an empty record also drops its hook, line and link, which is why they are all
        // set again. The secure links, the bytes still on the lines and the pressed log are not
        // touched; a test that repeats has to see to those itself.
        for (pair_modem* m : {&one, &two}) {
            *m = pair_modem{};
            m->open_port = no_port;
            m->settings.game_type = game_type;
        }
        one.line = &line_a;
        one.link = &a;
        two.line = &line_b;
        two.link = &b;
        two.settings.player_two = 1;
    }
    // Passes of both machines; the machine in use is kept.
    void both(int32_t passes) {
        // A pass changes the record in use. It is put back because this also runs from
        // modem_yield, in the middle of code that goes on working with its own record.
        pair_modem* was = &modem_current();
        for (int32_t i = 0; i < passes; i++) {
            // Machine one always goes first and the timer moves once a round, so both see the same
            // time and each run is repeatable.
            for (pair_modem* m : {&one, &two}) {
                modem_use(m);
                modem_thread_pass();
            }
            timer_advance(1);
        }
        modem_use(was);
    }
    // Leaves m as the record in use, and both keeps it so. After two presses the second machine is
    // therefore still chosen.
    void press_start(pair_modem& m) {
        on(m);
        modem_start_game_pressed();
    }
};
LinkedMachines* LinkedMachines::self = nullptr;

TEST_F(LinkedMachines, CombatLinksExchangesAndMergesAlike) {
    one.settings.weather = 1;
    one.settings.crashing = 1;
    two.settings.weather = 3;
    two.settings.night = 1;
    press_start(one);
    press_start(two);
    // Fifty rounds, half a second of timer time, are enough for the whole exchange.
    both(50);
    for (pair_modem* m : {&one, &two}) {
        SCOPED_TRACE(m == &one ? "player 1" : "player 2");
        EXPECT_EQ(lines_of(*m), (std::vector<std::string>{"Testing Link", "Machines Linked", "Menu data sent",
                                                           "Received other machine's menu data",
                                                           "Updating Menu Buttons"}));
        EXPECT_EQ(m->job, JOB_IDLE);
        // Both sides end with the same merged settings: weather 1 and 3 give 3, and night and
        // crashing, each turned on by one player only, are on for both.
        EXPECT_EQ(m->settings.weather, 3);
        EXPECT_EQ(m->settings.night, 1);
        EXPECT_EQ(m->settings.crashing, 1);
        EXPECT_EQ(pressed[m], std::vector<std::string>{"start checks"});
    }
}

TEST_F(LinkedMachines, AClashShowsOnBothAndStartGameOnEitherRecoversIt) {
    two.settings.player_two = 0;
    press_start(one);
    press_start(two);
    both(50);
    for (pair_modem* m : {&one, &two}) {
        EXPECT_EQ(lines_of(*m).back(), "Error, both players set to Red Leader!");
        // A clash does not end the link job. Both machines stay linked at step 9, where a new
        // Start Game from either side can take them on.
        EXPECT_EQ(m->link_step, 9);
        EXPECT_EQ(m->job, JOB_LINK);
    }
    two.settings.player_two = 1;
    // Only machine two presses again; machine one leaves step 9 because of what it receives. The
    // single "start checks" in each log shows that the clash itself pressed nothing.
    press_start(two);
    both(50);
    for (pair_modem* m : {&one, &two}) {
        EXPECT_EQ(lines_of(*m).back(), "Updating Menu Buttons");
        EXPECT_EQ(m->job, JOB_IDLE);
        EXPECT_EQ(pressed[m], std::vector<std::string>{"start checks"});
    }
}

TEST_F(LinkedMachines, AGameTypeClashNamesBothTypes) {
    two.settings.game_type = 2;
    press_start(one);
    press_start(two);
    both(50);
    std::vector<std::string> l = lines_of(one);
    ASSERT_GE(l.size(), 2u);
    // The message takes two lines. Each machine names its partner's game type first and its own
    // last, so the two texts mirror each other.
    EXPECT_EQ(l[l.size() - 2], "Error, both players must pick Single Missions or ");
    EXPECT_EQ(l.back(), "Combat!");
    l = lines_of(two);
    EXPECT_EQ(l[l.size() - 2], "Error, both players must pick Combat or ");
    EXPECT_EQ(l.back(), "Single Missions!");
    EXPECT_EQ(one.link_step, 9);
    EXPECT_EQ(two.link_step, 9);
}

// Player 2 presses what player 1 pressed, in order; the zone may be left as the start set it.
TEST_F(LinkedMachines, CooperativePlayerTwoFollowsPlayerOnesChoices) {
    struct row {
        const char* what;
        bool map_first;
        std::vector<std::string> pressed;
    } rows[] = {
        {"zone, lines, load, takeoff", true,
         {"start checks", "map 14", "line 3", "line -1", "load mission", "takeoff"}},
        {"a line without a zone", false, {"start checks", "line 3", "line -1", "load mission", "takeoff"}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // The log belongs to the fixture and not to the records, so fresh_machines does not empty
        // it.
        pressed.clear();
        fresh_machines(2);
        press_start(one);
        press_start(two);
        both(50);
        EXPECT_EQ(one.link_step == 6 || one.link_step == 7, true);
        // Player 2 waits at step 3 for the first choice. The second row sends a mission line there
        // instead of a map, and that has to be accepted too.
        EXPECT_EQ(two.link_step, 3);
        // press_start left machine two in use, and the choices must be sent from player 1.
        on(one);
        // The third value is the mission line; -1 is passed on like any other line number.
        int32_t line3[5] = {0, 0, 3, 0, 0}, none[5] = {0, 0, -1, 0, 0};
        if (c.map_first) pair_send_menu_choice(14, nullptr);
        pair_send_menu_choice(17, line3);
        pair_send_menu_choice(17, none);
        pair_send_menu_choice(16, nullptr);
        pair_send_menu_choice(18, nullptr);
        // All the choices were queued on the line without a pass between them, so player 2 has to
        // take them one after another in the order sent.
        both(20);
        EXPECT_EQ(pressed[&two], c.pressed);
        for (pair_modem* m : {&one, &two}) {
            EXPECT_EQ(m->job, JOB_IDLE);
            EXPECT_EQ(m->link_step, 0);
        }
    }
}

// Player 1's map, mission and takeoff choices over a modem: the line is checked after each, and
// a line found lost leaves the mission screens and tells the caller, which then does nothing.
TEST_F(LinkedMachines, AMissionChoiceOverALostModemLineLeavesTheMissionScreens) {
    struct row {
        const char* what;
        int32_t connection, action, partner_step;
        bool carrier;
        int32_t lost;
    } rows[] = {
        {"modem, carrier on", 2, 14, 3, true, 0},
        {"modem, carrier lost after a map choice", 2, 14, 3, false, 1},
        {"modem, carrier lost after a mission line", 2, 17, 4, false, 1},
        {"modem, carrier lost after takeoff", 2, 18, 5, false, 1},
        {"modem, carrier lost after Start Game is not checked", 2, 12, 9, false, 0},
        {"cable", 1, 14, 3, true, 0},
    };
    int32_t left = 0;
    // A lambda without captures can use a static but not the local count, so the static points to
    // the count of this run.
    static int32_t* left_count;
    left_count = &left;
    modem_screen.leave_mission_screens = [] { (*left_count)++; };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        fresh_machines(2);
        // The machines are linked as if by cable with the carrier on, so that a lost line from the
        // row before cannot disturb the set-up. The row's own connection and carrier are set only
        // afterwards.
        line_a.settings.line_mode = SERIAL_LINE_DIRECT;
        pipe.a.dsr_on = true;
        links_relay_reset();
        press_start(one);
        press_start(two);
        both(50);
        ASSERT_EQ(two.link_step, 3);
        // Puts the partner straight at the step that expects the action, without playing through
        // the earlier choices: 3 for a map, 4 for a mission line, 5 for takeoff.
        two.link_step = two.receive_step = c.partner_step;
        on(one);
        one.settings.connection = c.connection;
        if (c.connection == 2) line_a.settings.line_mode = SERIAL_LINE_MODEM;
        pipe.a.dsr_on = c.carrier;
        // These are globals that fresh_machines does not reset, so each row sets them before it
        // calls the relay.
        connection_type = c.connection;
        game_mode = 2;
        two_player_number = 1;
        left = 0;
        modemprf_clear_messages();
        int32_t ev[5] = {13, 0, 0, 0, 0};
        EXPECT_EQ(links_relay_menu_choice(c.action, ev), c.lost);
        EXPECT_EQ(left > 0, c.lost != 0);
        if (c.lost) {
            EXPECT_TRUE(has_line(one, "NO CARRIER"));
            EXPECT_TRUE(has_line(one, "Data link lost - Resetting modem"));
            // The job has only been started, as no pass is run after the choice; the messages and
            // networked are already changed when the relay returns.
            EXPECT_EQ(one.job, JOB_INITIALISE);
            EXPECT_EQ(one.networked, 0);
        } else {
            EXPECT_FALSE(has_line(one, "NO CARRIER"));
            EXPECT_EQ(one.networked, 1);
        }
        // Empties both ends, since bytes left by this row would be read by the next row's new
        // records.
        while (serial_line_read(&line_a) >= 0 || serial_line_read(&line_b) >= 0) {
        }
    }
    line_a.settings.line_mode = SERIAL_LINE_DIRECT;
    pipe.a.dsr_on = true;
    connection_type = game_mode = 0;
    links_relay_reset();
}

TEST_F(LinkedMachines, APartnersBadByteResetsTheLinkAtEveryStep) {
    struct row {
        const char* what;
        int32_t step, game_type, player_two;
        std::vector<uint8_t> frame;
    } rows[] = {
        {"menu record with game type 5", 1, 1, 0, {3, 5, 1, 0, 0, 0, 0}},
        {"menu record with weather 4", 1, 1, 0, {3, 1, 1, 4, 0, 0, 0}},
        {"menu record with night 2", 1, 1, 0, {3, 1, 1, 0, 2, 0, 0}},
        {"map code 99", 3, 2, 1, {99}},
        {"mission code 70", 4, 2, 1, {70}},
        {"takeoff code 17", 5, 2, 1, {17}},
        {"step 9 code 13", 9, 1, 0, {13}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        one = pair_modem{};
        one.line = &line_a;
        one.link = &a;
        one.open_port = no_port;
        one.settings.game_type = c.game_type;
        one.settings.player_two = c.player_two;
        // secure_reset works on the link chosen by secure_use, so each end is chosen and reset in
        // turn and both start the row alike.
        for (secure_link* k : {&a, &b}) {
            secure_use(k);
            secure_reset();
        }
        on(one);
        one.job = JOB_LINK;
        one.link_step = c.step;
        one.networked = 1;
        // The frame is sent from the partner's end without running machine two. Afterwards machine
        // one has to be chosen again before its passes.
        secure_use(&b);
        tx_secure(c.frame.data(), static_cast<int32_t>(c.frame.size()));
        on(one);
        // The loop does not advance the timer, so the reset is owed to the bad byte and not to a
        // silent partner.
        for (int i = 0; i < 10 && one.job == JOB_LINK; i++) modem_thread_pass();
        EXPECT_EQ(one.job, JOB_IDLE) << "a cable waits for Start Game";
        EXPECT_EQ(one.networked, 0);
        EXPECT_TRUE(has_line(one, "Data link lost - Resetting modem"));
        while (serial_line_read(&line_a) >= 0 || serial_line_read(&line_b) >= 0) {
        }
    }
}

// The reset after a silent partner: a modem is hung up and set up again; a cable has no modem
// and waits for Start Game.
TEST_F(LinkedMachines, ASilentPartnerTimesOut) {
    struct row {
        int32_t connection;
        std::vector<std::string> last_lines;
        int32_t job;
    } rows[] = {
        {CONNECT_DIRECT, {"No response - Timed out", "Data link lost - Resetting modem"}, JOB_IDLE},
        {CONNECT_MODEM,
         {"No response - Timed out", "Data link lost - Resetting modem", "Hangup Phone", "Initialise Modem"},
         JOB_INITIALISE},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.connection);
        fresh_machines(1);
        one.settings.connection = c.connection;
        on(one);
        modemprf_clear_messages();
        // Begins the link job on machine one alone. Machine two gets no pass, which makes it the
        // silent partner.
        link_test();
        one.networked = 1;
        // Stops as soon as the link job is left, so the modem row is seen at JOB_INITIALISE before
        // any of that job has run. The limit is 50 seconds of timer time.
        for (int i = 0; i < 5000 && one.job == JOB_LINK; i++) {
            modem_thread_pass();
            timer_advance(1);
        }
        std::vector<std::string> l = lines_of(one);
        ASSERT_GE(l.size(), c.last_lines.size());
        // Only the tail is compared, because starting the link test has already written lines of
        // its own.
        EXPECT_EQ(std::vector<std::string>(l.end() - static_cast<long>(c.last_lines.size()), l.end()), c.last_lines);
        EXPECT_EQ(one.job, c.job);
        while (serial_line_read(&line_a) >= 0 || serial_line_read(&line_b) >= 0) {
        }
    }
}

}  // namespace

namespace {

TEST_F(LinkedMachines, AFlightEndedByTheLinkResetsItOnceAndShowsWhy) {
    struct row {
        int32_t reason;
        const char* first_line;  // null: nothing happens
    } rows[] = {{END_MODEM_LOST, "NO CARRIER"},
                {END_LINK_TIMEOUT, "No response - Timed out"},
                {END_LINK_FAILURE, " "},
                {END_QUIT, nullptr}};
    one.settings.connection = CONNECT_MODEM;
    for (const row& c : rows) {
        on(one);
        modemprf_clear_messages();
        // Returns the record to the link job and allows one more reset. Without it the later rows
        // would find the reset already done.
        modemprf_resume_menu_link();
        end_reason = c.reason;
        modemprf_link_lost();
        // The second call stands for the loss being reported twice, and must add no lines.
        modemprf_link_lost();
        std::vector<std::string> l = lines_of(one);
        if (!c.first_line) {
            EXPECT_TRUE(l.empty()) << c.reason;
            // The row before left the job at JOB_INITIALISE, so JOB_LINK here comes from the
            // resume, and the two calls have left it alone.
            EXPECT_EQ(one.job, JOB_LINK);
            continue;
        }
        ASSERT_GE(l.size(), 4u) << c.reason;
        EXPECT_EQ(l[0], c.first_line);
        EXPECT_EQ(l[1], "Data link lost - Resetting modem");
        EXPECT_EQ(l[2], "Hangup Phone");
        EXPECT_EQ(l[3], "Initialise Modem");
        EXPECT_EQ(l.size(), 4u) << "once a flight";
        EXPECT_EQ(one.job, JOB_INITIALISE);
    }
    // A cable: nothing to hang up.
    one.settings.connection = CONNECT_DIRECT;
    modemprf_clear_messages();
    modemprf_resume_menu_link();
    // Over a cable the same loss gives two lines instead of four, and the job goes idle instead of
    // to the modem's set-up.
    end_reason = END_LINK_TIMEOUT;
    modemprf_link_lost();
    EXPECT_EQ(lines_of(one), (std::vector<std::string>{"No response - Timed out", "Data link lost - Resetting modem"}));
    EXPECT_EQ(one.job, JOB_IDLE);
    // A global, so it is put back for the tests that follow.
    end_reason = 0;
}

}  // namespace

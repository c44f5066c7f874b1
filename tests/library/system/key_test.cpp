/*
 * Drives the keyboard library from raw set-1 strokes to handler calls. Strokes pass through the
 * platform keymap into key_down_message and key_up_message, which post coded events that the tests
 * drain from the event queue; other tests skip that stage and feed codes straight to dispatch,
 * repeat polling or character lookup. Key state, handlers, queue and recorded calls are shared by
 * the whole process, so the fixture resets them before a test. The last test ages a held key on a
 * second thread while the main thread reads it.
 */
#include "library/system/key.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "library/system/event.h"
#include "platform/keymap.h"

namespace {

class Keys : public ::testing::Test {
  protected:
    void SetUp() override {
        key_reset_for_tests();
        event_reset_for_tests();
        calls.clear();
    }
    void TearDown() override {
        key_reset_for_tests();
        event_reset_for_tests();
    }

    // A key as a backend delivers it: through the one set-1 table, NumLock on.
    static void press(uint32_t set1, bool down) {
        platform::key_stroke k = platform::keymap_stroke(set1, true);
        uint32_t flags = (k.extended ? uint32_t(KEY_MSG_EXTENDED) : 0u) | (k.keypad ? uint32_t(KEY_MSG_KEYPAD) : 0u);
        if (down)
            key_down_message(k.scan, flags);
        else
            key_up_message(k.scan, flags);
    }
    static std::vector<event> taken() {
        std::vector<event> out;
        event ev;
        while (event_get(&ev)) out.push_back(ev);
        return out;
    }

    static inline std::vector<int32_t> calls;
    // Returns 5 and logs the code as received, while record_other returns 6 and logs it negated,
    // so a result or a log entry shows which of the two ran.
    static int32_t record(int32_t code) {
        calls.push_back(code);
        return 5;
    }
    static int32_t record_other(int32_t code) {
        calls.push_back(-code);
        return 6;
    }
};

TEST_F(Keys, SequencesPostCodesWithTheirModifiersAndCharacters) {
    struct stroke {
        uint32_t set1;
        bool down;
    };
    // Expected codes carry the modifiers as 0x1000 Alt, 0x2000 Ctrl and 0x4000 Shift, plus 0x80
    // for a release. Shift counts for its own press but not for its own release: 0x402A, then
    // 0xAA. An extended key first posts 0xE0 as an event of its own, also with modifiers, so Del
    // under Ctrl+Alt gives 0x30E0 and 0x3053. With Alt the character is the scan code moved up a
    // byte, 0x2D to 0x2D00.
    struct row {
        const char* name;
        std::vector<stroke> strokes;
        std::vector<int32_t> codes;
        std::vector<int32_t> ascii;
    } rows[] = {
        {"Shift+A",
         {{0x2A, true}, {0x1E, true}, {0x1E, false}, {0x2A, false}},
         {0x402A, 0x401E, 0x409E, 0xAA},
         {0, 'A', 0, 0}},
        {"Ctrl+C", {{0x1D, true}, {0x2E, true}}, {0x201D, 0x202E}, {0, 3}},
        {"Alt+X", {{0x38, true}, {0x2D, true}}, {0x1038, 0x102D}, {0x3800, 0x2D00}},
        {"right Ctrl is extended and still Ctrl",
         {{0xE01D, true}, {0x2E, true}},
         {0xE0, 0x201D, 0x202E},
         {0, 0, 3}},
        {"an arrow", {{0xE048, true}, {0xE048, false}}, {0xE0, 0x48, 0xE0, 0xC8}, {0, 0, 0, 0}},
        {"keypad 8", {{0x48, true}}, {0x48}, {0}},
        {"a", {{0x1E, true}}, {0x1E}, {'a'}},
        {"Shift+2", {{0x36, true}, {0x03, true}}, {0x4036, 0x4003}, {0, '@'}},
        {"Ctrl+Alt+Del",
         {{0x1D, true}, {0x38, true}, {0xE053, true}},
         {0x201D, 0x3038, 0x30E0, 0x3053},
         {0, 0x3800, 0, 0x5300}},
    };
    for (const row& r : rows) {
        // Some rows end with modifiers still down, such as Ctrl+C; without this reset Ctrl would
        // show up in the next row's codes.
        key_reset_for_tests();
        event_reset_for_tests();
        for (const stroke& s : r.strokes) press(s.set1, s.down);
        std::vector<event> got = taken();
        ASSERT_EQ(got.size(), r.codes.size()) << r.name;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].type, EV_KEY) << r.name;
            EXPECT_EQ(got[i].a, r.codes[i]) << r.name << " code " << i;
            EXPECT_EQ(got[i].b, r.ascii[i]) << r.name << " character " << i;
        }
    }
}

TEST_F(Keys, AKeypadReleaseReleasesRightShiftTwoFramesLater) {
    press(0x36, true);
    press(0x48, true);
    press(0x48, false);
    taken();
    key_numpad_release_tick();
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(key_is_down(0x36), 1);
    key_numpad_release_tick();
    std::vector<event> got = taken();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].a, 0xB6);
    EXPECT_EQ(key_is_down(0x36), 0);
    key_numpad_release_tick();
    EXPECT_TRUE(taken().empty()) << "once only";

    press(0x1E, false);  // no keypad key: nothing armed
    taken();
    key_numpad_release_tick();
    key_numpad_release_tick();
    EXPECT_TRUE(taken().empty());
}

TEST_F(Keys, DispatchFindsTheNewestMatchAboveTheMarker) {
    key_add_handler(0x39, record);
    key_add_handler(0x39, record_other);
    EXPECT_EQ(key_dispatch(0x39), 6) << "the newest entry wins";
    key_remove_handler(0x39);
    EXPECT_EQ(key_dispatch(0x39), 5);
    key_add_handler(0x20039, record_other);  // repeating entries are never dispatched
    EXPECT_EQ(key_dispatch(0x39), 5);

    key_push_marker();
    EXPECT_EQ(key_dispatch(0x39), 0) << "a marker hides older entries";
    key_add_handler(0x1E, record);
    EXPECT_EQ(key_dispatch(0x1E), 5);
    // Drops the marker together with the entries added after it, so 0x1E loses its handler while
    // 0x39 can be reached again.
    key_pop_marker();
    EXPECT_EQ(key_dispatch(0x1E), 0);
    EXPECT_EQ(key_dispatch(0x39), 5) << "popping restores them";
}

TEST_F(Keys, AnyModifierEntryMatchesTheLowByteOnly) {
    // 0x10000 in an entry means that modifiers are ignored. 0x7039, with Alt, Ctrl and Shift
    // together, still matches 0x39, while 0x40B9 has the low byte 0xB9, the release, and does not.
    key_add_handler(0x10039, record);
    struct row {
        int32_t code;
        int32_t result;
    } rows[] = {{0x39, 5},   {0x4039, 5}, {0x2039, 5}, {0x1039, 5},
                {0x7039, 5}, {0xB9, 0},   {0x40B9, 0}, {0x3A, 0}};
    for (const row& r : rows) EXPECT_EQ(key_dispatch(r.code), r.result) << std::hex << r.code;
}

TEST_F(Keys, PoppingWithoutAMarkerEmptiesTheListAndClearsTheHolds) {
    key_add_handler(0x39, record);
    key_post_code(0x39);
    key_age_held();
    ASSERT_EQ(key_hold_time(0x39), 1);
    key_pop_marker();
    EXPECT_EQ(key_dispatch(0x39), 0);
    EXPECT_EQ(key_hold_time(0x39), 0);
}

TEST_F(Keys, HandleEventKeepsModifiersAndMonitorKeysFromTheHandlers) {
    key_add_handler(0x10057, record);
    key_add_handler(0x1002A, record);
    // A 1 means that the event was used up without a handler; 5 is what record returned. 0x2A is
    // held back although it has an entry, and 0x57 is held back with Ctrl but passed on plain or
    // with Shift, which makes two calls.
    struct row {
        int32_t code;
        int32_t result;
    } rows[] = {{0x2A, 1},   {0xAA, 1},   {0x401D, 1}, {0x1038, 1}, {0x36, 1}, {0x2057, 1},
                {0x3057, 1}, {0x2058, 1}, {0x3058, 1}, {0, 1},      {0x57, 5}, {0x4057, 5}};
    for (const row& r : rows) {
        event ev{EV_KEY, r.code, 0, 0, 0};
        EXPECT_EQ(key_handle_event(&ev), r.result) << std::hex << r.code;
    }
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Keys, AHeldRepeatKeyIsPolledOncePerFrame) {
    for (int restricted : {0, 1}) {
        key_reset_for_tests();
        calls.clear();
        key_add_handler(0x20039, record);
        key_post_code(0x39);
        // 10 ms ticks; Space is held for 50 ms and polled every 20 ms.
        for (int tick = 1; tick <= 8; tick++) {
            key_age_held();
            // Polls fall on ticks 2, 4, 6 and 8. Tick 5 ages the key before its release is posted,
            // so the poll at 6 still finds hold time to serve and the one at 8 finds none: three
            // calls.
            if (tick == 5) key_post_code(0xB9);
            if (tick % 2 == 0) key_poll_repeat(restricted);
        }
        EXPECT_EQ(calls.size(), restricted ? 0u : 3u) << "restricted " << restricted;
    }
}

TEST_F(Keys, RepeatEntriesAskForTheirModifiersAndOneIsServedAPoll) {
    key_add_handler(0x24039, record);        // Shift+Space
    key_add_handler(0x2001E, record_other);  // A
    key_post_code(0x36);                     // right Shift alone
    key_post_code(0x39);
    key_post_code(0x1E);
    key_age_held();
    key_poll_repeat(0);
    key_poll_repeat(0);
    key_poll_repeat(0);
    ASSERT_EQ(calls.size(), 2u);
    // The handler receives the entry's code, repeat flag 0x20000 included, not the posted 0x1E;
    // the minus sign comes from record_other.
    EXPECT_EQ(calls[0], -0x2001E) << "the newest entry first, one per poll";
    EXPECT_EQ(calls[1], 0x24039);

    calls.clear();
    key_post_code(0xB6);
    // Without a new tick the hold times would be used up already, and the missing Shift would not
    // be what keeps Space from being served.
    key_age_held();
    key_poll_repeat(0);
    key_poll_repeat(0);
    ASSERT_EQ(calls.size(), 1u) << "Shift+Space without Shift is skipped";
    EXPECT_EQ(calls[0], -0x2001E);
}

TEST_F(Keys, BlockableCodes) {
    // The decision goes by the whole code, not the low byte: 0x57 is exempt but 0x4057 is
    // blockable, and 0x01 is exempt but 0x20001 is not.
    for (int32_t code : {0x01, 0x0F, 0x19, 0x3B, 0x44, 0x47, 0x4F, 0x57, 0x58, 0x1001, 0x100B,
                         0x100E, 0x103B, 0x103E, 0x200F, 0x2010, 0x2012, 0x400F, 0x4058})
        EXPECT_EQ(key_is_blockable(code), 0) << std::hex << code;
    for (int32_t code : {0x39, 0x45, 0x100C, 0x103F, 0x2011, 0x4057, 0x20001, 0x81})
        EXPECT_EQ(key_is_blockable(code), 1) << std::hex << code;
}

TEST_F(Keys, CharactersFollowTheFixedTables) {
    struct row {
        int32_t code;
        int32_t ascii;
    } rows[] = {{0x28, '`'},   {0x4028, '"'}, {0x29, 0},     {0x2B, 0},        {0x56, '\\'},
                {0x4056, 0},   {0x1C, 10},    {0x401C, 10},  {0x0E, 8},        {0x39, ' '},
                {0x2039, 0},   {0x201E, 1},   {0x601E, 1},   {0x1039, 0x3900}, {0x35, '/'},
                {0x4035, '?'}, {0x0B, '0'},   {0x400B, ')'}, {0x7F, 0},        {0xB9, 0}};
    for (const row& r : rows) EXPECT_EQ(key_to_ascii(r.code), r.ascii) << std::hex << r.code;
}

}  // namespace

TEST_F(Keys, TakingTheHoldTimeLosesNoTickOfTheTimer) {
    // The timer thread ages the held key while the flight reads and clears it: every tick is
    // taken exactly once.
    key_post_code(0x4D);
    // key_take_hold_time has to read and clear in one indivisible step. With a separate read and
    // store, a tick landing between them would be wiped and the sum would fall below 200000.
    constexpr int TICKS = 200000;
    std::atomic<bool> done{false};
    std::thread timer([&] {
        for (int i = 0; i < TICKS; i++) key_age_held();
        done = true;
    });
    int64_t taken = 0;
    while (!done) taken += key_take_hold_time(0x4D);
    timer.join();
    // The loop can end with ticks added after its last take, so the rest is collected after the
    // join, when no more can come.
    taken += key_take_hold_time(0x4D);
    EXPECT_EQ(taken, TICKS);
    EXPECT_EQ(key_take_hold_time(0x4D), 0);
}

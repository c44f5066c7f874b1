/*
 * These tests post events to one shared ring and take them out again, checking its capacity, its
 * order, the merging done on taking and its use from several threads. In the helpers, b and c are
 * the mouse position, a is the key code or button, and time belongs to timer events. The ring and
 * its counter are global, so the fixture empties them before and after a test, and the merging
 * test does so for each row.
 */
#include "library/system/event.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "library/system/key.h"

namespace {

class EventRing : public ::testing::Test {
  protected:
    void SetUp() override { event_reset_for_tests(); }
    void TearDown() override { event_reset_for_tests(); }
};

event move(int x, int y) {
    return {EV_MOUSE_MOVE, 0, x, y, 0};
}
event click(int x, int y) {
    return {EV_MOUSE_CLICK, 1, x, y, 0};
}
event timer(int ticks) {
    return {EV_TIMER, 0, 0, 0, ticks};
}
event key(int code) {
    return {EV_KEY, code, 0, 0, 0};
}

// One post more than fits: the 256th returns 0 and changes nothing, so the events already queued
// come out complete and in order.
TEST_F(EventRing, HoldsTwoHundredFiftyFiveAndDropsTheRest) {
    int accepted = 0;
    for (int i = 0; i < 256; i++) {
        event e = click(i, 0);
        accepted += event_post(&e);
    }
    EXPECT_EQ(accepted, 255);
    EXPECT_EQ(event_count.load(), 255);
    event out;
    for (int i = 0; i < 255; i++) {
        ASSERT_TRUE(event_get(&out));
        EXPECT_EQ(out.b, i);
    }
    EXPECT_FALSE(event_get(&out));
    EXPECT_EQ(event_count.load(), 0);
}

// Merging keeps the newest data: in the first row the move at (1,1) comes out as (5,7), and the
// timer between them is gone. A move swallows later timers, but a timer does not pass a move, so
// timer(12) in the fourth row disappears into move(3,4). Clicks and keys end a merge.
TEST_F(EventRing, TakingMergesMovesAndTimers) {
    struct row {
        const char* name;
        std::vector<event> queued;
        std::vector<event> taken;  // what successive event_get calls return
    } rows[] = {
        {"a move absorbs the moves and timers after it",
         {move(1, 1), timer(3), move(5, 7), click(5, 7)},
         {move(5, 7), click(5, 7)}},
        {"a click is never merged away",
         {move(1, 1), click(1, 1), move(2, 2)},
         {move(1, 1), click(1, 1), move(2, 2)}},
        {"a timer absorbs the timers after it",
         {timer(10), timer(11), key(0x39)},
         {timer(11), key(0x39)}},
        {"a timer stops at a move", {timer(10), move(3, 4), timer(12)}, {timer(10), move(3, 4)}},
        {"keys are never merged",
         {key(0x39), key(0x39), key(0xB9)},
         {key(0x39), key(0x39), key(0xB9)}},
    };
    for (const row& r : rows) {
        event_reset_for_tests();
        for (const event& e : r.queued) event_post_internal(&e);
        for (const event& want : r.taken) {
            event got;
            ASSERT_TRUE(event_get(&got)) << r.name;
            EXPECT_EQ(got.type, want.type) << r.name;
            // For a key, b is filled in with its character on the way out, so it differs from the
            // queued 0.
            EXPECT_EQ(got.b, want.type == EV_KEY ? key_to_ascii(want.a) : want.b) << r.name;
            EXPECT_EQ(got.c, want.c) << r.name;
            EXPECT_EQ(got.time, want.time) << r.name;
        }
        event rest;
        EXPECT_FALSE(event_get(&rest)) << r.name;
        // Merged events must leave the counter too, not only the ones handed out.
        EXPECT_EQ(event_count.load(), 0) << r.name;
    }
}

// The release code is the press code with bit 0x80 set, and it yields 0 instead of a character.
TEST_F(EventRing, KeysCarryTheirCharacterAndAReleaseCarriesNone) {
    event press = key(0x401E), release = key(0x409E);
    event_post(&press);
    event_post(&release);
    event got;
    ASSERT_TRUE(event_get(&got));
    EXPECT_EQ(got.b, 'A');
    ASSERT_TRUE(event_get(&got));
    EXPECT_EQ(got.b, 0);
}

TEST_F(EventRing, AnEmptyQueueLeavesTheOutputAlone) {
    event out{7, 7, 7, 7, 7};
    EXPECT_EQ(event_get(&out), 0);
    EXPECT_EQ(out.type, 7);
    EXPECT_EQ(out.time, 7);
}

// A thousand events pass through a ring that holds 255, so the indices start over several times
// while it is almost empty.
TEST_F(EventRing, IndicesWrapAroundTheRing) {
    for (int i = 0; i < 1000; i++) {
        event e = click(i, 0), out;
        ASSERT_TRUE(event_post(&e));
        ASSERT_TRUE(event_get(&out));
        ASSERT_EQ(out.b, i);
    }
    EXPECT_EQ(event_count.load(), 0);
}

// Clicks are used because they are not merged. Each producer numbers its own events, so order can
// be checked per producer although the two streams mix freely.
TEST_F(EventRing, TwoProducersAndOneConsumerLoseNothingAndKeepOrder) {
    constexpr int PER_PRODUCER = 20000;
    auto produce = [](int who) {
        for (int i = 0; i < PER_PRODUCER; i++) {
            // A full ring refuses the post, so the producer retries the same number; any gap the
            // consumer sees is then the ring's doing.
            event e{EV_MOUSE_CLICK, who, i, 0, 0};
            while (!event_post(&e)) std::this_thread::yield();
        }
    };
    std::thread a(produce, 0), b(produce, 1);
    int next[2] = {0, 0};
    int disorder = 0;
    for (int taken = 0; taken < 2 * PER_PRODUCER;) {
        event out;
        if (!event_get(&out)) continue;
        taken++;
        // Checked first because a serves as the index into next; a torn or foreign event must not
        // write outside it.
        if (out.a != 0 && out.a != 1) {
            disorder++;
            continue;
        }
        disorder += out.b != next[out.a];
        // Continues from the number received, so one gap is counted once and not again for the
        // events after it.
        next[out.a] = out.b + 1;
    }
    a.join();
    b.join();
    EXPECT_EQ(disorder, 0);
    EXPECT_EQ(next[0], PER_PRODUCER);
    EXPECT_EQ(next[1], PER_PRODUCER);
    EXPECT_EQ(event_count.load(), 0);
}

}  // namespace

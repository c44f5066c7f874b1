/*
 * Checks the scheduler on two levels. First the pure decision functions run over a plain slot
 * table with made-up times: the ready slot with the smallest pass is picked, and running adds its
 * stride to its pass. Then real threads run under the fixture, where the test's own thread is one
 * of those scheduled and has to yield, sleep or wait for the others to advance. Thread bodies
 * report through file-level counters that outlive a test, so tests set them before creating
 * threads, and tests with spinning threads stop them before returning.
 */
#include "library/system/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "library/debug/debug.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "library/system/event.h"
#include "library/system/timer.h"
#include "library/system/window.h"

namespace {

// A slot table driven by the pure decision, one run of `run` units per decision.
struct sched_sim {
    thread_slot s[THREAD_SLOTS] = {};
    int count = 0;
    // Nobody has run yet, so the first decision has no run to charge.
    int current = -1;
    int32_t last = 0;
    int32_t now = 0;

    int add(uint32_t stride, uint32_t pass = STRIDE_DEFAULT) {
        thread_slot& t = s[count];
        t.id = static_cast<uint32_t>(count + 1);
        t.stride = t.base_stride = stride;
        t.pass = pass;
        return count++;
    }
    // Lets the current slot run for the given units, then decides. last holds the time of the
    // previous decision, and the distance from it to now is what the current slot is charged for.
    int step(int32_t run = 1) {
        now += run;
        current = sched_pick(s, count, current, now, &last);
        return current;
    }
};

TEST(SchedPick, WhoRunsNext) {
    int32_t zero = 0, one = 1;
    struct row {
        const char* name;
        int current;
        std::vector<uint32_t> passes;  // stride 100 each
        int sleeper;                   // slot with a wake time ahead, or -1
        int waiter;                    // slot waiting on a word, or -1
        int32_t* word;
        int expected;
    } rows[] = {
        {"a tie goes to the last slot", -1, {100, 100, 100}, -1, -1, nullptr, 2},
        {"the smallest pass runs", -1, {300, 100, 200}, -1, -1, nullptr, 1},
        {"a sleeper is skipped", -1, {300, 100, 200}, 1, -1, nullptr, 2},
        {"a waiter on a zero word is skipped", -1, {300, 100, 200}, -1, 1, &zero, 2},
        {"a waiter on a set word runs", -1, {300, 100, 200}, -1, 1, &one, 1},
        {"nothing ready: the current thread goes on", 1, {100, 100}, 0, 1, &zero, 1},
    };
    for (const row& r : rows) {
        sched_sim sim;
        for (uint32_t p : r.passes) sim.add(100, p);
        sim.current = r.current;
        if (r.sleeper >= 0) {
            sim.s[r.sleeper].wake_time = 1000;
            sim.s[r.sleeper].sleeping = 1;
        }
        if (r.waiter >= 0) sim.s[r.waiter].wait_word = r.word;
        // A decision lowers the passes of ready slots by the smallest one among them. A slot that
        // is not ready is left out of this, so the sleeper's pass has to come out as it went in.
        uint32_t sleeper_pass = r.sleeper >= 0 ? sim.s[r.sleeper].pass : 0;
        EXPECT_EQ(sim.step(), r.expected) << r.name;
        if (r.sleeper >= 0 && r.sleeper != r.current) {
            EXPECT_EQ(sim.s[r.sleeper].pass, sleeper_pass)
                << r.name << ": a pass not ready is kept";
        }
    }
}

TEST(SchedPick, AnOldWakeTimeHoldsNobodyBackOnceTheClockHasWrapped) {
    // As a signed number 0xFFFFFFF0 is -16, so a wake time of 10 lies 26 units ahead; compared as
    // unsigned, the clock would seem far past it. In the first row the clock has the most negative
    // value and a wake time of 0 would look like the future, which is why the sleeping flag has to
    // count before the time does.
    struct row {
        int32_t sleeping;
        int32_t wake;
        uint32_t last;
        bool ready;
    } rows[] = {
        {0, 0, 0x80000000u, true},  // slept long ago: the clock's sign does not matter
        {1, 1000, 999, false},      // asleep until 1000
        {1, 1000, 1000, true},       {1, -10, 0xFFFFFFF0u, false},  // a wake time across the wrap
        {1, 10, 0xFFFFFFF0u, false}, {1, 10, 12, true},
    };
    for (const row& r : rows) {
        thread_slot s{};
        s.id = 1;
        s.wake_time = r.wake;
        s.sleeping = r.sleeping;
        EXPECT_EQ(sched_ready(s, static_cast<int32_t>(r.last)), r.ready) << std::hex << r.last;
    }
}

TEST(SchedPick, EqualStridesAlternate) {
    sched_sim sim;
    sim.add(100);
    sim.add(100);
    // Both slots start level and the tie goes to slot 1. Its run costs 100, so slot 0 is next;
    // that run costs 100 as well, the two are level again and the order repeats.
    int previous = sim.step();
    for (int i = 0; i < 20; i++) {
        int next = sim.step();
        EXPECT_NE(next, previous) << "decision " << i;
        previous = next;
    }
}

TEST(SchedPick, StrideOneRunsAHundredTimesAsOftenAsStrideHundred) {
    sched_sim sim;
    sim.add(1);
    sim.add(100);
    int runs[2] = {0, 0};
    // 20200 decisions make about 200 rounds of 101, one run of slot 1 to a hundred of slot 0. The
    // band around 100 leaves room for how ties fall and for an unfinished round.
    for (int i = 0; i < 20200; i++) runs[sim.step()]++;
    ASSERT_GT(runs[1], 0);
    double ratio = static_cast<double>(runs[0]) / runs[1];
    EXPECT_GT(ratio, 90.0);
    EXPECT_LT(ratio, 110.0);
}

TEST(SchedPick, ABoostDecaysToTheBaseInNinetyNineDecisions) {
    sched_sim sim;
    int t = sim.add(100);
    sim.add(100);
    sim.s[t].stride = STRIDE_BOOST;
    // The boosted stride climbs by one at a decision, whichever slot runs, until it meets
    // base_stride: 99 after 98 decisions, 100 after 99, and no further.
    for (int i = 0; i < 98; i++) sim.step();
    EXPECT_EQ(sim.s[t].stride, 99u);
    sim.step();
    EXPECT_EQ(sim.s[t].stride, 100u);
    sim.step();
    EXPECT_EQ(sim.s[t].stride, 100u);
}

TEST(SchedPick, ARunIsChargedOneStridePer512UnitsBegun) {
    // The rows follow (elapsed + 1) / 512 + 1 strides in whole numbers: 510 gives 0 + 1, 511 gives
    // 1 + 1 and 1023 gives 2 + 1. 100000 would come to 196 strides, but the charge stops at 1000,
    // and a clock that went back by 5 is charged the same 1000.
    struct row {
        int32_t elapsed;
        uint32_t charge;
    } rows[] = {{0, 100},    {510, 100},     {511, 200}, {1022, 200},
                {1023, 300}, {100000, 1000}, {-5, 1000}};
    for (const row& r : rows) {
        thread_slot s[1] = {};
        s[0].id = 1;
        s[0].stride = s[0].base_stride = 100;
        int32_t last = 1000;
        sched_charge(s, 0, 1000 + r.elapsed, &last);
        EXPECT_EQ(s[0].pass, r.charge) << "elapsed " << r.elapsed;
        EXPECT_EQ(last, 1000 + r.elapsed);
    }
}

TEST(SchedPick, AWordSetBetweenThePassesIsPicked) {
    sched_sim sim;
    int32_t word = 0;
    sim.add(100, 500);
    int waiter = sim.add(100, 50);
    sim.s[waiter].wait_word = &word;
    uint32_t min = sched_first_pass(sim.s, sim.count, sim.last);
    EXPECT_EQ(min, 500u);
    word = 1;  // the window thread sets it while the decision runs
    // The waiter's pass of 50 is below the minimum of 500 that was found without it. An unsigned
    // subtraction would wrap to a huge pass and put it last, so it becomes 0 instead; slot 0 comes
    // to 0 as well and the tie goes to the later slot.
    EXPECT_EQ(sched_second_pass(sim.s, sim.count, sim.last, min), waiter);
    EXPECT_EQ(sim.s[waiter].pass, 0u);
}

// The test's own thread becomes "System"; time is virtual, so it moves only when the threads let
// it.
class Threads : public ::testing::Test {
  protected:
    void SetUp() override {
        thread_reset_for_tests();
        debug_reset_for_tests();
        debug_init();
        // This hook returns, so the code that raised a fatal error carries on. Tests can then look
        // at the text and the return value, and they clear global_scheduler_stop afterwards
        // because yields do not switch threads while it is set.
        debug_set_exit_hook(capture_fatal);
        fatal_text().clear();
        event_reset_for_tests();
        global_app_active = 1;
        timer_set_virtual(true, nullptr);
        timer_start();
        thread_system_init();
    }
    void TearDown() override {
        thread_reset_for_tests();
        timer_stop();
        timer_set_virtual(false, nullptr);
        debug_set_exit_hook(nullptr);
        debug_reset_for_tests();
        global_app_active = 1;
        event_reset_for_tests();
    }
    // capture_fatal is a plain function without a fixture object to reach, so the text lives in a
    // static that SetUp clears.
    static std::string& fatal_text() {
        static std::string text;
        return text;
    }
    static void capture_fatal(int, const char* text) { fatal_text() = text; }

    // Yields until the word is set (bounded, so a fault fails instead of hanging).
    static bool yield_until(const std::atomic<int>& word, int tries = 100000) {
        while (!word && tries-- > 0) thread_yield();
        return word != 0;
    }
};

int shared_counter = 0;  // no lock on purpose
int inside = 0;
std::atomic<int> finished{0};
std::atomic<int> overlaps{0};
std::atomic<int> spin_sink{0};  // keeps a thread inside its critical stretch a while

void count_without_lock() {
    for (int i = 0; i < 2000; i++) {
        if (inside) overlaps++;
        inside = 1;
        // The spin loop holds the read and the write apart, and the yield comes after both. A
        // second thread running at the same moment would see inside set or overwrite a count, and
        // the sum would fall short of 12000.
        int v = shared_counter;
        for (int spin = 0; spin < 20; spin++) spin_sink.fetch_add(1, std::memory_order_relaxed);
        shared_counter = v + 1;
        inside = 0;
        thread_yield();
    }
    finished++;
}

TEST_F(Threads, OneRunsAtATime) {
    shared_counter = 0;
    inside = 0;
    finished = 0;
    overlaps = 0;
    for (int i = 0; i < 6; i++) ASSERT_NE(thread_create("Counter", count_without_lock), 0);
    while (finished < 6) thread_yield();
    EXPECT_EQ(shared_counter, 6 * 2000);
    EXPECT_EQ(overlaps, 0);
}

std::atomic<int> spins{0};
std::atomic<int> stop_spinning{0};
void spin_and_yield() {
    while (!stop_spinning) {
        spins++;
        thread_yield();
    }
}

TEST_F(Threads, ALockedYieldReturnsAtOnceAndAStoppedSchedulerToo) {
    spins = 0;
    stop_spinning = 0;
    thread_create("Spinner", spin_and_yield);
    ASSERT_TRUE(yield_until(spins));
    // Round 0 blocks switching with two nested locks, round 1 with global_scheduler_stop. The
    // spinner adds one to spins in a turn, so an unchanged count after 50 yields means that it got
    // none.
    for (int round = 0; round < 2; round++) {
        int before = spins;
        if (round == 0) thread_lock();
        if (round == 0) thread_lock();  // nesting
        if (round == 1) global_scheduler_stop = 1;
        for (int i = 0; i < 50; i++) thread_yield();
        EXPECT_EQ(spins, before) << (round == 0 ? "locked" : "stopped");
        if (round == 0) {
            thread_unlock();
            for (int i = 0; i < 5; i++) thread_yield();
            EXPECT_EQ(spins, before) << "one unlock of two";
            thread_unlock();
        }
        global_scheduler_stop = 0;
        for (int i = 0; i < 5; i++) thread_yield();
        EXPECT_GT(spins, before);
    }
    // The spinner can leave its loop only when it gets another turn, hence the yields before the
    // test returns.
    stop_spinning = 1;
    for (int i = 0; i < 5; i++) thread_yield();
}

TEST_F(Threads, FocusLossHoldsEveryThreadUntilItReturns) {
    for (bool virtual_clock : {true, false}) {
        const char* clock = virtual_clock ? "virtual clock" : "real clock";
        timer_set_virtual(virtual_clock, nullptr);
        spins = 0;
        stop_spinning = 0;
        thread_create("Spinner", spin_and_yield);
        thread_create("Spinner", spin_and_yield);
        ASSERT_TRUE(yield_until(spins)) << clock;
        std::atomic<int> held_spins{-1}, after_hold{-1};
        // Unequal start values make the clock check fail if the window thread stored nothing.
        std::atomic<int32_t> held_time{-1}, after_time{-2};
        // This thread is outside the scheduler and so keeps running during the hold. It samples
        // after 50 ms and again 200 ms later, then makes the application active, which is what
        // lets the yield below return.
        std::thread window([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            held_spins = spins.load();
            held_time = time_now();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            after_hold = spins.load();
            after_time = time_now();
            global_app_active = 1;
        });
        global_app_active = 0;
        thread_yield();  // the hold begins at this switch
        window.join();
        EXPECT_EQ(held_spins.load(), after_hold.load())
            << clock << ": a thread ran while the application was inactive";
        EXPECT_EQ(held_time.load(), after_time.load()) << clock << ": the clock stood still";
        int resumed = spins;
        for (int i = 0; i < 10; i++) thread_yield();
        EXPECT_GT(spins, resumed) << clock;
        stop_spinning = 1;
        for (int i = 0; i < 5; i++) thread_yield();
    }
}

std::atomic<int> idle_turns{0};

// With every thread asleep the process sleeps too: "Idle" runs once a tick, not in a loop.
TEST_F(Threads, AtRestIdleRunsOncePerTick) {
    timer_stop();
    timer_set_virtual(false, nullptr);
    timer_start();
    idle_turns = 0;
    // The lambda captures nothing, so it can serve as a plain function; the previous idle work is
    // kept and put back after the sleep.
    thread_idle_fn before = thread_set_idle_work([] { idle_turns++; });
    auto start = std::chrono::steady_clock::now();
    thread_sleep(40);  // 200 ms
    auto slept = std::chrono::steady_clock::now() - start;
    thread_set_idle_work(before);
    // 40 units of 5 ms are 200 ms, but the sleep can begin in the middle of a 10 ms tick, so up to
    // one tick less is accepted.
    EXPECT_GE(slept, std::chrono::milliseconds(190));
    EXPECT_GT(idle_turns.load(), 0);
    // 20 ticks in 200 ms, with room for a slow machine; a 1 ms loop gives ten times as many.
    EXPECT_LT(idle_turns.load(), 60) << "Idle spun while nothing could run";
}

int32_t never = 0;
void wait_forever() {
    // The word stays 0, so the thread fills a slot without becoming ready. It does not finish by
    // itself and is left to the reset in TearDown.
    thread_wait_for(&never);
}

TEST_F(Threads, TheTwentyFifthThreadIsFatal) {
    // Two slots are in use before the loop, the System thread's among them, so THREAD_SLOTS - 2
    // fillers take up the rest and the next thread finds no room.
    for (int i = 0; i < THREAD_SLOTS - 2; i++)
        ASSERT_NE(thread_create("Filler", wait_forever), 0) << i;
    EXPECT_TRUE(fatal_text().empty());
    EXPECT_EQ(thread_create("One too many", wait_forever), 0);
    EXPECT_NE(fatal_text().find("FATAL *** Out of Threads"), std::string::npos) << fatal_text();
    global_scheduler_stop = 0;
}

TEST_F(Threads, KillThreadIsFatal) {
    // Ending another thread this way is a fatal error; a thread ends by returning from its
    // function or by calling thread_exit.
    kill_thread(1);
    EXPECT_NE(fatal_text().find("What the f**k is kill_thread"), std::string::npos);
    global_scheduler_stop = 0;
}

TEST_F(Threads, TheSystemSlotCannotBeTakenTwice) {
    thread_system_init();
    EXPECT_NE(fatal_text().find("Cannot Create System Thread"), std::string::npos);
    global_scheduler_stop = 0;
}

struct context_case {
    screen* scr;
    int32_t clip[4];
    int32_t view0;
};
std::atomic<int> context_faults{0};
std::atomic<int> context_done{0};
std::atomic<int> started_without_screen{0};
context_case cases[2];
std::atomic<int> next_case{0};

void keep_context() {
    if (screen_current() == nullptr) started_without_screen++;
    // Hands the two threads different cases. Which one starts first does not matter, because the
    // case carries both the screen and the values to check.
    const context_case& c = cases[next_case++];
    screen_select(c.scr);
    // Restoring a view also sets the clip to its screen window, so the clip comes after.
    int32_t view[VIEW2D_WORDS] = {c.view0};
    view2d_restore(view);
    screen_set_clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    // During the yield the other thread can select its own screen, clip and view. The first and
    // last clip words and the first view word are enough to notice a mix-up, as the two cases
    // differ in them.
    for (int i = 0; i < 50; i++) {
        thread_yield();
        int32_t clip[4], now_view[VIEW2D_WORDS];
        screen_get_clip(clip);
        view2d_save(now_view);
        if (screen_current() != c.scr || clip[0] != c.clip[0] || clip[3] != c.clip[3] ||
            now_view[0] != c.view0)
            context_faults++;
    }
    context_done++;
}

TEST_F(Threads, EachThreadKeepsItsOwnDrawingContext) {
    screen* a = screen_create(8, 8);
    screen* b = screen_create(16, 16);
    screen* mine = screen_create(4, 4);
    cases[0] = {a, {1, 2, 3, 4}, 11};
    cases[1] = {b, {5, 6, 7, 8}, 22};
    next_case = 0;
    context_faults = 0;
    context_done = 0;
    started_without_screen = 0;
    // The main thread gets a context of its own as well, so the checks after the loop show that
    // the switches brought it back unchanged.
    screen_select(mine);
    screen_set_clip(0, 0, 3, 3);
    thread_create("Draw A", keep_context);
    thread_create("Draw B", keep_context);
    while (context_done < 2) thread_yield();
    EXPECT_EQ(context_faults, 0);
    EXPECT_EQ(started_without_screen, 2) << "a new thread starts with no screen";
    EXPECT_EQ(screen_current(), mine);
    int32_t clip[4];
    screen_get_clip(clip);
    EXPECT_EQ(clip[2], 3);
    // Deselected first, so that the current screen is not one of those destroyed next.
    screen_select(nullptr);
    screen_destroy(a);
    screen_destroy(b);
    screen_destroy(mine);
}

TEST_F(Threads, SleepWaitsItsTimeWhileIdleRuns) {
    int32_t start = time_now();
    // Cleared so that the 1 checked below must come from this sleep, while no other thread has
    // work.
    thread_idle_ran = 0;
    thread_sleep(200);
    int32_t slept = time_now() - start;
    EXPECT_GE(slept, 200);
    // The clock moves in ticks of 2 units, so waking up to two ticks late is accepted.
    EXPECT_LE(slept, 204);
    EXPECT_EQ(thread_idle_ran, 1);
}

int32_t gate = 0;
std::atomic<int> gated_runs{0};
std::atomic<int> let_go{0};
void run_through_gate() {
    // The word given here is tested again at later decisions, not just once: with let_go unset,
    // clearing gate keeps the loop below from being scheduled.
    thread_wait_for(&gate);
    if (let_go) thread_wait_for(nullptr);  // no word: always ready again
    while (!stop_spinning) {
        gated_runs++;
        thread_yield();
    }
}

TEST_F(Threads, AWaitForWordStaysTheThreadsConditionUntilReplaced) {
    struct row {
        const char* name;
        int let_go;
        bool runs_with_the_word_cleared;
    } rows[] = {{"the word stays its condition", 0, false},
                {"waiting on nothing frees it", 1, true}};
    for (const row& r : rows) {
        gate = 0;
        gated_runs = 0;
        stop_spinning = 0;
        let_go = r.let_go;
        thread_create("Gated", run_through_gate);
        for (int i = 0; i < 20; i++) thread_yield();
        EXPECT_EQ(gated_runs, 0) << r.name;
        gate = 1;
        ASSERT_TRUE(yield_until(gated_runs)) << r.name;
        gate = 0;
        thread_yield();
        // Counted after gate has been cleared and one more yield made, so growth over the next 20
        // yields means that the thread is ready without the word.
        int before = gated_runs;
        for (int i = 0; i < 20; i++) thread_yield();
        EXPECT_EQ(gated_runs > before, r.runs_with_the_word_cleared) << r.name;
        stop_spinning = 1;
        // The gate has to open again, or a thread still bound to it would not be scheduled and
        // could not see stop_spinning.
        gate = 1;
        for (int i = 0; i < 5; i++) thread_yield();
    }
}

TEST_F(Threads, WaitIdleReturnsOnceIdleHasRun) {
    // A 1 left over from an earlier turn of Idle would otherwise satisfy the check below.
    thread_idle_ran = 0;
    thread_wait_idle();
    EXPECT_EQ(thread_idle_ran, 1);
    // The previous (empty) wait word is back: the thread stays ready.
    const thread_slot& me = thread_slots()[thread_current()];
    EXPECT_EQ(me.wait_word, nullptr);
}

TEST_F(Threads, YieldIfDueYieldsOncePerQuantum) {
    // Starts a fresh quantum, so the units counted below begin at zero.
    thread_yield();
    EXPECT_EQ(thread_yield_if_due(), 0);
    timer_advance(2);  // 4 units: not more than the quantum yet
    EXPECT_EQ(thread_yield_if_due(), 0);
    // Now 6 units have passed, more than the quantum. The yield this causes starts a new one, so
    // the call after it returns 0.
    timer_advance(1);
    EXPECT_EQ(thread_yield_if_due(), 1);
    EXPECT_EQ(thread_yield_if_due(), 0);
}

std::atomic<int> after_exit{0};
std::atomic<int> before_exit{0};
void leave_early() {
    before_exit++;
    thread_exit();
    after_exit++;
}

TEST_F(Threads, AnEndedThreadFreesItsSlotForTheNext) {
    before_exit = 0;
    after_exit = 0;
    int first = thread_create("Leaver", leave_early);
    // Taken with the first thread's slot already counted, so an equal number later means that the
    // slot was reused.
    int slot_count = thread_slot_count();
    ASSERT_TRUE(yield_until(before_exit));
    for (int i = 0; i < 5; i++) thread_yield();
    EXPECT_EQ(after_exit, 0);
    int second = thread_create("Leaver", leave_early);
    // Ids are not slot numbers: the slot comes back but the id is new, so an old id does not name
    // the later thread.
    EXPECT_NE(second, first);
    EXPECT_EQ(thread_slot_count(), slot_count) << "the freed slot is taken again";
    while (before_exit < 2) thread_yield();
}

TEST_F(Threads, ByIdCallsChangeTheStrideAndIgnoreUnknownIds) {
    int id = thread_create("Target", wait_forever);
    const thread_slot* slots = thread_slots();
    // The by-id calls take an id while the table is indexed by slot, so the slot is looked up
    // first.
    int slot = 0;
    while (slots[slot].id != static_cast<uint32_t>(id)) slot++;
    struct row {
        void (*call)(int);
        uint32_t stride;
    } rows[] = {
        {thread_lower, STRIDE_LOWER}, {thread_raise, STRIDE_RAISE}, {thread_boost, STRIDE_BOOST}};
    for (const row& r : rows) {
        // These three leave base_stride alone, the value that a boosted stride drifts back to. The
        // test does not yield before the check, as a decision could already have moved the stride.
        r.call(id);
        EXPECT_EQ(slots[slot].stride, r.stride);
        EXPECT_EQ(slots[slot].base_stride, STRIDE_DEFAULT);
    }
    // Sets both values, so unlike the calls above it leaves nothing to drift back to.
    thread_set_stride_of(id, 7);
    EXPECT_EQ(slots[slot].stride, 7u);
    EXPECT_EQ(slots[slot].base_stride, 7u);
    // An id that no slot holds must change nothing, neither here nor in thread_boost, so the 7 set
    // above is still there.
    thread_set_stride_of(999999, 3);
    thread_boost(999999);
    EXPECT_EQ(slots[slot].stride, 7u);
}

}  // namespace

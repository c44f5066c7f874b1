// The "Object Manager" as a cooperative thread among others, under the virtual clock.
#include <gtest/gtest.h>

#include <atomic>

#include "library/debug/debug.h"
#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "library/ui/ui.h"

namespace {

std::atomic<int> yields_done{0};
std::atomic<int> selects{0};

// A long piece of work in a select handler, letting others run between its steps.
void slow_select(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    selects++;
    for (int i = 0; i < 5; i++) ui_yield();
    yields_done++;
}

struct UiManager : ::testing::Test {
    void SetUp() override {
        thread_reset_for_tests();
        debug_reset_for_tests();
        debug_init();
        event_reset_for_tests();
        key_reset_for_tests();
        global_app_active = 1;
        timer_set_virtual(true, nullptr);
        timer_start();
        thread_system_init();
        ui_reset_for_tests();
        yields_done = 0;
        selects = 0;
    }
    void TearDown() override {
        thread_reset_for_tests();
        timer_stop();
        timer_set_virtual(false, nullptr);
        ui_reset_for_tests();
        debug_reset_for_tests();
        event_reset_for_tests();
        key_reset_for_tests();
    }
    static void post(int32_t type, int32_t a, int32_t b, int32_t c) {
        event ev{type, a, b, c, time_now_coarse()};
        event_post(&ev);
    }
    static bool yield_until(const std::atomic<int>& word, int want) {
        for (int tries = 0; tries < 20000 && word < want; tries++) thread_yield();
        return word >= want;
    }
};

}  // namespace

TEST_F(UiManager, AHandlerThatYieldsKeepsTheManagerRunnableUntilItIsDone) {
    ui_object* root = ui_object_create(UI_AREA, nullptr, "Root", {{A_RECT, {0, 0, 639, 479}}});
    ui_object_create(UI_PUSH_BUTTON, root, "Go",
                     {{A_RECT, {10, 10, 50, 30}}, {A_HANDLER, {slow_select}}});
    ASSERT_NE(thread_create("Object Manager", ui_object_manager), 0);
    post(EV_MOUSE_MOVE, 0, 20, 20);
    post(EV_MOUSE_CLICK, 1, 20, 20);
    post(EV_MOUSE_CLICK, 0, 20, 20);
    int32_t t0 = time_now();
    // No event follows: the handler's yields must not leave the manager waiting for one (the
    // next timer tick would wake it, but a handler must not stall until then).
    ASSERT_TRUE(yield_until(yields_done, 1)) << "selects seen: " << selects;
    EXPECT_EQ(time_now(), t0) << "the work went on without waiting for the clock";
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(event_count, 0);
    // Two clicks queued at once are both delivered.
    for (int i = 0; i < 2; i++) {
        post(EV_MOUSE_CLICK, 1, 20, 20);
        post(EV_MOUSE_CLICK, 0, 20, 20);
    }
    EXPECT_TRUE(yield_until(yields_done, 3));
    EXPECT_EQ(selects, 3);
}

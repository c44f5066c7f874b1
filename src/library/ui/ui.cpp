// Stand-in UI library: an "Object Manager" that passes key events to the key handlers.
#include "library/ui/ui.h"

#include <atomic>

#include "library/debug/debug.h"
#include "library/system/event.h"
#include "library/system/key.h"
#include "library/graphics/mouse.h"
#include "library/system/thread.h"
#include "library/system/window.h"

namespace {
std::atomic<int> repaint_all{0};
void ui_exit() {}
// What the focus coming back covered is drawn again.
struct focus_registered {
    focus_registered() {
        window_on_focus([](bool gained) {
            if (gained) ui_repaint_all_async();
        });
    }
} registered;
}  // namespace

void ui_object_manager() {
    thread_wait_for(&event_count);  // runnable only while events are queued
    for (;;) {
        event ev;
        while (event_count > 0 && event_get(&ev))
            if (ev.type == EV_KEY)
                key_handle_event(&ev);
            else if (ev.type == EV_MOUSE_MOVE)
                mouse_pointer_update();  // the pointer follows the mouse in the front end
        thread_yield();
    }
}

void ui_init() {
    thread_create("Object Manager", ui_object_manager);
    exit_add_handler(ui_exit);
}

void ui_repaint_rect(int, int, int, int) {}
void ui_repaint_all_async() { repaint_all = 1; }
int ui_take_repaint_all() { return repaint_all.exchange(0); }
void ui_set_default_font(const void*) {}
void ui_redisplay_on() {}
void ui_redisplay_off() {}
void ui_screen_show(ui_object*) {}
void ui_screen_back() {}

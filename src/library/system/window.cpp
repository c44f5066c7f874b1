/*
 * Runs window work on the one thread that called window_create, whatever thread asks for it. A
 * request goes through its handler table into window_call, which queues the work, wakes the
 * backend and blocks the caller until window_run, looping on the window thread, has served it.
 * Focus changes run the registered handlers and switch global_app_active, which the timer reads to
 * stop or count time. Signals and quits reach the same loop as flags followed by a wake.
 * window_create must come before window_run; until then window_call runs its function directly on
 * the caller.
 */
#include "library/system/window.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <semaphore>

#include <semaphore.h>
#include <string>
#include <thread>

#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "platform/backend.h"

std::atomic<int> global_app_active{1};
int window_fullscreen = 0;

namespace {

// Lives on the caller's stack while the queue holds a pointer to it. That is sound because the
// caller stays blocked on done, which starts at 0, until the function has run.
struct pending_call {
    void (*fn)(void*);
    void* data;
    std::binary_semaphore done{0};
};

std::mutex queue_lock;
std::deque<pending_call*> queue;
// This and window_thread_known are plain variables outside queue_lock, so window_create has to set
// them before other threads call in.
std::thread::id window_thread_id;
bool window_thread_known = false;
bool first_activation_seen = false;
std::atomic<bool> quit_done{false};
int cursor_shape = 1;

wm_handler handlers[WM_REQUEST_COUNT];
window_text_painter text_painter = nullptr;
constexpr int FOCUS_HANDLERS = 8;
// Filled from the front and never thinned out, so the first null entry marks the end.
window_focus_handler focus_handlers[FOCUS_HANDLERS];

constexpr int STARTUP_LINES = 31;
constexpr int STARTUP_LINE_SIZE = 256;
char startup_text[STARTUP_LINES][STARTUP_LINE_SIZE];
int startup_count = 0;

void serve_queue() {
    for (;;) {
        pending_call* r;
        {
            std::lock_guard<std::mutex> g(queue_lock);
            if (queue.empty()) return;
            r = queue.front();
            queue.pop_front();
        }
        // Runs with queue_lock released, so other threads can queue more meanwhile; the loop then
        // serves those too.
        r->fn(r->data);
        // Last use of r: once released, the caller may return and its stack frame is gone.
        r->done.release();
    }
}

// The result is 0 whether or not a handler ran, so a handler that has an answer must leave it in
// the block.
intptr_t send(const wm_request& r) {
    if (r.code < 0 || r.code >= WM_REQUEST_COUNT || !handlers[r.code]) return 0;
    window_call([&r] { handlers[r.code](r); });
    return 0;
}

void focus_changed(bool gained) {
    for (window_focus_handler h : focus_handlers)
        if (h) h(gained);
}

// The window's own codes: the cursor.
void register_cursor_requests() {
    window_register_request(WM_HIDE_CURSOR, [](const wm_request&) { platform::backend().cursor_hide(); });
    window_register_request(WM_SET_CURSOR_POS, [](const wm_request& r) {
        auto* b = static_cast<wm_args_xy*>(r.block);
        platform::backend().cursor_set_position(b->x, b->y);
    });
    // WM_CLIP_CURSOR: the pointer is the library's own; the system cursor stays hidden.
    window_register_request(WM_SET_CURSOR_SHAPE, [](const wm_request& r) {
        // No block, or a shape outside 1 to 10, selects shape 1.
        int i = r.block ? static_cast<wm_args_word*>(r.block)->word : 1;
        cursor_shape = (i >= 1 && i <= 10) ? i : 1;
    });
}

FILE* event_log_file = nullptr;

// One line per event taken, "<time_now> <type> <a> <b> <c> <time>".
void log_event(const event* ev) {
    fprintf(event_log_file, "%d %d %d %d %d %d\n", time_now(), ev->type, ev->a, ev->b, ev->c, ev->time);
}

// What the backends call: keys as the window procedure would pass them on, the focus, the clock,
// the channel.
void fill_backend_side() {
    platform::library_side& s = platform::library_side_entries();
    s.key = [](platform::key_stroke k, bool down) {
        uint32_t flags = (k.extended ? uint32_t(KEY_MSG_EXTENDED) : 0u) | (k.keypad ? uint32_t(KEY_MSG_KEYPAD) : 0u);
        if (down)
            key_down_message(k.scan, flags);
        else
            key_up_message(k.scan, flags);
    };
    s.activate = window_activate;
    s.call = [](void (*fn)(void*), void* data) { window_call(fn, data); };
    s.time_now = time_now;
    s.elapsed_units = timer_elapsed_units;
    s.clock_virtual = timer_virtual;
    s.clock_advance = timer_advance;
    // To be chosen before window_create: timer_start starts no timer thread under the virtual
    // clock, but one already running would go on adding real ticks.
    s.use_virtual_clock = [](void (*after_tick)()) { timer_set_virtual(true, after_tick); };
    s.quit = thread_request_quit;
    s.event_log_to = [](const char* path) {
        event_log_file = fopen(path, "w");
        if (event_log_file) event_set_log(log_event);
        return event_log_file != nullptr;
    };
}

// The constructor fills the handler table and the backend's entries during static initialisation,
// so both are ready before main.
struct window_registered {
    window_registered() {
        register_cursor_requests();
        fill_backend_side();
    }
} registered;

}  // namespace

bool window_on_thread() {
    return window_thread_known && std::this_thread::get_id() == window_thread_id;
}

void window_take_quit() {
    // A flight holds the processor and switches no thread, but presents every frame: a quit
    // asked for meanwhile is taken here.
    if (window_thread_known && !window_on_thread()) thread_quit_if_requested();
}

void window_register_request(int code, wm_handler handler) {
    if (code >= 0 && code < WM_REQUEST_COUNT) handlers[code] = handler;
}

intptr_t wm_user_request(int code, void* block) {
    return send(wm_request{code, block, 0});
}

intptr_t wm_user_request(int code, intptr_t value) {
    return send(wm_request{code, nullptr, value});
}

// On the window thread the function runs at once, since queueing it there would block the very
// thread that serves the queue.
void window_call(void (*fn)(void*), void* data) {
    if (!window_thread_known || window_on_thread()) {
        fn(data);
        return;
    }
    // Taken before the request is queued: if the quit does not come back, no pointer to this stack
    // frame is left behind.
    window_take_quit();
    pending_call r{fn, data};
    {
        std::lock_guard<std::mutex> g(queue_lock);
        queue.push_back(&r);
    }
    platform::backend().wake();
    r.done.acquire();
}

void window_set_text_painter(window_text_painter painter) {
    text_painter = painter;
}

// Adding a handler twice keeps one entry; with all eight slots taken, a further one is not kept.
void window_on_focus(window_focus_handler handler) {
    for (window_focus_handler& h : focus_handlers) {
        if (h == handler) return;
        if (!h) {
            h = handler;
            return;
        }
    }
}

void window_message_box(const char* caption, const char* text) {
    // Goes to stderr first, so the message is out even with no backend, or while the box is still
    // open.
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (!platform::backend_exists()) return;
    struct box {
        const char* caption;
        const char* text;
    } b{caption, text};
    window_call([](void* d) {
        auto* bx = static_cast<box*>(d);
        platform::backend().message_box(bx->caption, bx->text);
    }, &b);
}

void window_set_fullscreen() {
    if (window_fullscreen) return;
    window_call([](void*) { platform::backend().window_set_fullscreen(); }, nullptr);
    window_fullscreen = 1;
}

void startup_log(const char* text) {
    if (startup_count < STARTUP_LINES) {
        snprintf(startup_text[startup_count], STARTUP_LINE_SIZE, "%s", text ? text : " ");
        startup_count++;
    }
    // Past 31 lines the text is no longer stored, but the window is still redrawn.
    window_call([](void*) { window_draw_startup(); }, nullptr);
}

// The start-up window: its lines in the painter's font (the built-in 5 x 9 one), black on white, the newest at the
// bottom once they no longer fit.
void window_draw_startup() {
    enum { W = 320, H = 200, LINE = 10, TOP = 4, LEFT = 6 };
    static uint8_t image[W * H];
    static const uint8_t palette[768] = {255, 255, 255};  // 0 white, every other entry black
    memset(image, 0, sizeof image);
    for (int x = 0; x < W; x++) image[x] = image[(H - 1) * W + x] = 1;
    for (int y = 0; y < H; y++) image[y * W] = image[y * W + W - 1] = 1;
    int fit = (H - 2 * TOP) / LINE;
    int first = startup_count > fit ? startup_count - fit : 0;
    for (int i = first; i < startup_count; i++)
        if (text_painter) text_painter(image, W, H, LEFT, TOP + (i - first) * LINE, startup_text[i]);
    platform::backend().window_show_startup_text(image, W, H, palette);
}

int window_startup_line_count() { return startup_count; }
const char* window_startup_line(int i) { return (i >= 0 && i < startup_count) ? startup_text[i] : nullptr; }
int window_cursor_shape() { return cursor_shape; }

// Handlers run before the flag changes in both directions: on a loss the clock still counts while
// they run, on a gain it still stands. The first activation calls none, and later gains call them
// only in fullscreen.
void window_activate(int active) {
    if (!active) {
        focus_changed(false);
        global_app_active = 0;
        return;
    }
    if (!first_activation_seen)
        first_activation_seen = true;
    else if (window_fullscreen)
        focus_changed(true);
    global_app_active = 1;
}

bool window_create() {
    window_thread_id = std::this_thread::get_id();
    window_thread_known = true;
    if (!platform::backend().window_create("Vyr for Win95", 320, 200)) return false;
    window_fullscreen = 0;
    timer_start();
    cursor_shape = 1;
    quit_done = false;
    return true;
}

namespace {
std::atomic<int> signal_status{0};
// The window thread sleeps until there is work; a signal handler may neither push an event nor
// touch a condition variable, but it may post a semaphore, and this thread turns that into a wake.
sem_t signal_posted;

void on_signal(int number) {
    // 128 plus the signal number, so SIGINT (2) gives 130; 0 is left to mean no signal. Stored
    // before the post, so the woken loop finds it.
    signal_status = 128 + number;  // only the flag: the window thread acts on it
    sem_post(&signal_posted);
}

void pass_signals_on() {
    for (;;) {
        if (sem_wait(&signal_posted) == 0) platform::backend().wake();
    }
}
}  // namespace

void window_run() {
    // Done once, even if window_run is entered again, and before the handlers are installed,
    // because on_signal posts this semaphore.
    static bool watching = [] {
        sem_init(&signal_posted, 0, 0);
        std::thread(pass_signals_on).detach();
        return true;
    }();
    (void)watching;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    while (!quit_done) {
        platform::backend().loop_wait(-1);
        serve_queue();
        // The exchange clears the status, so one signal asks for one quit.
        if (int status = signal_status.exchange(0)) thread_request_quit(status);
    }
}

void window_quit() {
    // Set before the wake, so that the loop sees it when its wait ends.
    quit_done = true;
    platform::backend().wake();
}

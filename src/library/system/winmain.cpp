/*
 * Runs the program on two threads: the one that enters win_main creates the backend and the window
 * and then serves requests, while a detached second thread runs the game. wm_user_request and
 * wm_call put a pending_request on a shared queue, wake the window thread's loop and block until
 * serve_queue has run it. Calls made on the window thread itself, or before that thread is known,
 * run inline, so a handler can make requests of its own without deadlock. For this to work,
 * win_main records its thread id before it starts the game thread.
 */
#include "library/system/winmain.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

#include "game/startup.h"
#include "library/animplay/anim.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/drivers/ddraw.h"
#include "library/graphics/font.h"
#include "library/maths/maths.h"
#include "library/network/net.h"
#include "library/os/file.h"
#include "library/sound/dsound.h"
#include "library/system/joystick.h"
#include "library/system/key.h"
#include "library/system/mouse.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"
#include "platform/backend.h"

// Atomic because win_activate changes it on the window thread while other threads may read it.
std::atomic<int> global_app_active{1};
int window_fullscreen = 0;

namespace {

// Lives on the sender's stack; the queue holds just a pointer. That is sound because the sender
// stays blocked on done until the window thread has finished with the record.
struct pending_request {
    int code;
    intptr_t arg;
    void (*fn)(void*);  // set for wm_call
    void* data;
    intptr_t result;
    std::binary_semaphore done{0};
};

// Guards the queue alone, not the requests in it: a request belongs to the window thread from push
// until done is released.
std::mutex queue_lock;
std::deque<pending_request*> queue;
// This id and the flag below are plain variables: win_main writes them before it starts the game
// thread, and thread creation makes them visible there.
std::thread::id window_thread_id;
bool window_thread_known = false;
bool first_activation_seen = false;
bool quit_done = false;
int cursor_shape = 1;
std::string command_line;

constexpr int STARTUP_LINES = 31;
constexpr int STARTUP_LINE_SIZE = 256;
char startup_text[STARTUP_LINES][STARTUP_LINE_SIZE];
int startup_count = 0;

// arg is either the address of the sender's argument block or, for WM_SET_MODE and
// WM_SOUND_RELEASE_BUFFER, the plain value itself. Results go back through the block, which is
// still valid because the sender is waiting.
intptr_t serve(int code, intptr_t arg) {
    switch (code) {
        case WM_HIDE_CURSOR:
            platform::backend().cursor_hide();
            return 0;
        case WM_CLIP_CURSOR:
            return 1;  // the pointer is the library's own; the system cursor stays hidden
        case WM_SET_CURSOR_POS: {
            auto* b = reinterpret_cast<wm_args_xy*>(arg);
            platform::backend().cursor_set_position(b->x, b->y);
            return 0;
        }
        case WM_SET_MODE:
            ddraw_set_mode(static_cast<int>(arg));
            return 0;
        case WM_PALETTE_8BIT:
        case WM_PALETTE_6BIT: {
            auto* b = reinterpret_cast<wm_args_palette*>(arg);
            ddraw_set_palette(b->rgb, b->first, b->count, code == WM_PALETTE_6BIT);
            return 0;
        }
        case WM_PALETTE_RUNS: {
            auto* b = reinterpret_cast<wm_args_runs*>(arg);
            b->end = ddraw_set_palette_runs(b->list);
            return 0;
        }
        case WM_PALETTE_GET: {
            auto* b = reinterpret_cast<wm_args_palette*>(arg);
            ddraw_get_palette(b->rgb, b->first, b->count);
            return 0;
        }
        case WM_COPY_SCREEN: {
            int ok = video_copy_screen();
            // The block is optional here; a sender that passes 0 simply gets no result.
            if (arg) reinterpret_cast<wm_args_word*>(arg)->word = ok;
            return 0;
        }
        case WM_PRESENT:
            ddraw_present();
            return 0;
        case WM_WAIT_VBLANK:
            ddraw_wait_vblank();
            return 0;
        case WM_FRONT_LINE:
        case WM_FRONT_LINE_DASHED: {
            auto* b = reinterpret_cast<wm_args_rect*>(arg);
            ddraw_front_line(b->x1, b->y1, b->x2, b->y2, code == WM_FRONT_LINE_DASHED);
            return 0;
        }
        case WM_SOUND_CREATE_BUFFER: {
            auto* b = reinterpret_cast<wm_args_sound*>(arg);
            b->buffer = dsound_create_buffer(b->size, b->rate, b->format);
            return 0;
        }
        case WM_SOUND_DUPLICATE_BUFFER: {
            auto* b = reinterpret_cast<wm_args_sound*>(arg);
            b->buffer = dsound_duplicate_buffer(b->buffer);
            return 0;
        }
        case WM_SOUND_RELEASE_BUFFER:
            dsound_release_buffer(reinterpret_cast<void*>(arg));
            return 0;
        case WM_DISPLAY_CREATE: {
            int ok = ddraw_create();
            if (arg) reinterpret_cast<wm_args_word*>(arg)->word = ok;
            return 0;
        }
        case WM_SOUND_CREATE: {
            int r = dsound_create();
            if (arg) reinterpret_cast<wm_args_word*>(arg)->word = r;
            return 0;
        }
        case WM_DISPLAY_RELEASE:
            ddraw_release();
            return 0;
        case WM_SOUND_RELEASE:
            dsound_release();
            return 0;
        case WM_DISPLAY_INIT_MODES: {
            int r = ddraw_init_modes();
            if (arg) reinterpret_cast<wm_args_word*>(arg)->word = r;
            return 0;
        }
        case WM_SET_CURSOR_SHAPE: {
            int i = arg ? reinterpret_cast<wm_args_word*>(arg)->word : 1;
            // A shape outside 1 to 10 falls back to 1, as does a missing block: 10 is kept, 11
            // becomes 1.
            cursor_shape = (i >= 1 && i <= 10) ? i : 1;
            return 0;
        }
        default:
            return 0;
    }
}

void serve_queue() {
    for (;;) {
        pending_request* r;
        {
            // The lock covers just the removal. Holding it while the request runs would block
            // other senders for the whole call.
            std::lock_guard<std::mutex> g(queue_lock);
            if (queue.empty()) return;
            r = queue.front();
            queue.pop_front();
        }
        if (r->fn)
            r->fn(r->data);
        else
            r->result = serve(r->code, r->arg);
        // Must be the last use of r: once released, the sender may return and its stack frame,
        // with the request in it, is gone.
        r->done.release();
    }
}

intptr_t send(pending_request& r) {
    {
        std::lock_guard<std::mutex> g(queue_lock);
        // Queue first, wake second; a wake-up sent before the push could find the queue empty and
        // leave the request waiting for a later pass.
        queue.push_back(&r);
    }
    platform::backend().wake();
    r.done.acquire();
    return r.result;
}

// Body of the game thread. The display has to exist before anything else runs, so failure there
// ends the program with code 30, while the result of creating the sound is not looked at.
void game_thread() {
    wm_args_word display{0};
    wm_user_request(WM_DISPLAY_CREATE, &display);
    if (!display.word) {
        win_message_box("Quorin Error", "Error - Direct draw not available");
        sys_exit(30);
    }
    wm_args_word sound{0};
    wm_user_request(WM_SOUND_CREATE, &sound);
    static char argv[ARGV_ENTRIES][ARGV_ENTRY_SIZE];
    int argc = win_split_command_line(command_line.c_str(), argv);
    // An exception that leaves a std::thread function terminates the process, so CoopThreadExit is
    // caught here and just ends this thread.
    try {
        game_main(argc, argv);
    } catch (const CoopThreadExit&) {
    }
}

bool win_create_window() {
    platform::Backend& b = platform::backend();
    if (!b.window_create("Vyr for Win95", 320, 200)) return false;
    window_fullscreen = 0;
    timer_start();
    cursor_shape = 1;
    quit_done = false;
    return true;
}

}  // namespace

bool wm_on_window_thread() {
    return window_thread_known && std::this_thread::get_id() == window_thread_id;
}

intptr_t wm_user_request(int code, intptr_t arg) {
    if (code < 0 || code >= WM_REQUEST_COUNT) return 0;
    if (!window_thread_known || wm_on_window_thread()) return serve(code, arg);
    pending_request r{code, arg, nullptr, nullptr, 0};
    return send(r);
}

void wm_call(void (*fn)(void*), void* data) {
    if (!window_thread_known || wm_on_window_thread()) {
        fn(data);
        return;
    }
    // Code 0 is a filler: serve_queue looks at fn first and never reads the code of a function
    // call.
    pending_request r{0, 0, fn, data, 0};
    send(r);
}

// argv[argc] is the word being filled, and argc grows when that word ends. "-w 5" gives
// "application", "-w", "5" and 3; two blanks in a row leave an empty entry, so "a  b" gives 4.
int win_split_command_line(const char* line, char (*argv)[ARGV_ENTRY_SIZE]) {
    // The zero fill also terminates each word, since the copy below writes no end mark.
    memset(argv, 0, ARGV_ENTRIES * ARGV_ENTRY_SIZE);
    strcpy(argv[0], "application");
    int argc = 1;
    if (!line || !*line) return argc;
    // Each blank ends a word; words past the list are dropped, long words cut at 63 characters.
    size_t pos = 0;
    const char* p = line;
    for (;;) {
        char c = *p;
        if (c == ' ' || c == 0) {
            if (argc < ARGV_ENTRIES) argc++;
            pos = 0;
            if (c == 0) break;
            if (p[1] == 0) break;  // a trailing blank adds no word
        } else if (argc < ARGV_ENTRIES && pos < ARGV_ENTRY_SIZE - 1) {
            argv[argc][pos++] = c;
        }
        p++;
    }
    return argc;
}

void win_message_box(const char* caption, const char* text) {
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (!platform::backend_exists()) return;
    struct box {
        const char* caption;
        const char* text;
    } b{caption, text};
    // Passing the address of a local is fine because wm_call returns after the box function has
    // run.
    wm_call([](void* d) {
        auto* bx = static_cast<box*>(d);
        platform::backend().message_box(bx->caption, bx->text);
    }, &b);
}

void window_set_fullscreen() {
    if (window_fullscreen) return;
    wm_call([](void*) { platform::backend().window_set_fullscreen(); }, nullptr);
    window_fullscreen = 1;
}

// Keeps the first 31 lines, each cut to 255 characters; later ones are dropped, though the window
// is still redrawn. The text goes through "%s" so that a percent sign in it is not taken as a
// format.
void startup_log(const char* text) {
    if (startup_count < STARTUP_LINES) {
        snprintf(startup_text[startup_count], STARTUP_LINE_SIZE, "%s", text ? text : " ");
        startup_count++;
    }
    wm_call([](void*) { startup_window_draw(); }, nullptr);
}

// The start-up window: its lines in the built-in 5 x 9 font, black on white, the newest at the
// bottom once they no longer fit.
void startup_window_draw() {
    enum { W = 320, H = 200, LINE = 10, TOP = 4, LEFT = 6 };
    static uint8_t image[W * H];
    static const uint8_t palette[768] = {255, 255, 255};  // 0 white, every other entry black
    memset(image, 0, sizeof image);
    for (int x = 0; x < W; x++) image[x] = image[(H - 1) * W + x] = 1;
    for (int y = 0; y < H; y++) image[y * W] = image[y * W + W - 1] = 1;
    int fit = (H - 2 * TOP) / LINE;
    int first = startup_count > fit ? startup_count - fit : 0;
    for (int i = first; i < startup_count; i++)
        font_5x9_text_into(image, W, H, W, LEFT, TOP + (i - first) * LINE, startup_text[i], 1);
    platform::backend().window_show_startup_text(image, W, H, palette);
}

int startup_line_count() { return startup_count; }
const char* startup_line(int i) { return (i >= 0 && i < startup_count) ? startup_text[i] : nullptr; }
int win_cursor_shape() { return cursor_shape; }

// The first activation only sets the flag, since nothing has been paused by a task switch yet.
// Later ones in full-screen mode resume the sound and repaint before the flag goes back to 1.
void win_activate(int active) {
    if (!active) {
        snd_pause_all();
        global_app_active = 0;
        return;
    }
    if (!first_activation_seen) {
        first_activation_seen = true;
    } else if (window_fullscreen) {
        snd_resume_all();
        ui_repaint_all_async();
        key_up_message(0xA4, 0x38u << 16);  // the Alt of the task switch must not stay held
    }
    global_app_active = 1;
}

void library_init(const char* marker_file) {
    debug_init();
    file_system_init(marker_file);
    thread_system_init();
    mouse_init();
    anim_register_exit_handler();
    prefs_load("prefs.cfg");
    joy_init();
    maths_init();
    ui_init();
    net_stub();
}

int win_main(const char* line) {
    platform::backend_create();
    window_thread_id = std::this_thread::get_id();
    window_thread_known = true;
    if (!win_create_window()) return 0;
    // Set before the thread starts, because game_thread reads command_line without a lock.
    command_line = line ? line : "";
    std::thread(game_thread).detach();
    while (!quit_done) {
        platform::backend().loop_wait(10);
        serve_queue();
    }
    return 0;
}

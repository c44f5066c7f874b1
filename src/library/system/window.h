// The window thread and its request channel.
#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>

extern std::atomic<int> global_app_active;
extern int window_fullscreen;

// Request codes of the window thread's channel.
enum wm_user_request : int {
    WM_HIDE_CURSOR = 0,
    WM_NOTHING = 1,
    WM_CLIP_CURSOR = 2,
    WM_SET_CURSOR_POS = 3,
    WM_SET_MODE = 4,
    WM_PALETTE_8BIT = 5,
    WM_PALETTE_6BIT = 6,
    WM_PALETTE_RUNS = 7,
    WM_PALETTE_GET = 8,
    WM_COPY_SCREEN = 9,
    WM_PRESENT = 10,
    WM_WAIT_VBLANK = 11,
    WM_FRONT_LINE = 12,
    WM_FRONT_LINE_DASHED = 13,
    WM_SOUND_CREATE_BUFFER = 14,
    WM_SOUND_DUPLICATE_BUFFER = 15,
    WM_SOUND_RELEASE_BUFFER = 16,
    WM_DISPLAY_CREATE = 17,
    WM_SOUND_CREATE = 18,
    WM_DISPLAY_RELEASE = 19,
    WM_SOUND_RELEASE = 20,
    WM_DISPLAY_INIT_MODES = 21,
    WM_SET_CURSOR_SHAPE = 22,
    WM_REQUEST_COUNT = 23
};

// Typed argument blocks, one shape per group of codes.
struct wm_args_word {  // 9, 17, 18, 21, 22
    int32_t word;
};
struct wm_args_xy {  // 3
    int32_t x, y;
};
struct wm_args_rect {  // 2 (may be null), 12, 13
    int32_t x1, y1, x2, y2;
};
struct wm_args_palette {  // 5, 6, 8
    uint8_t* rgb;
    int32_t first;
    int32_t count;
};
struct wm_args_runs {  // 7: the run list in, the byte after it out
    const uint8_t* list;
    const uint8_t* end;
};
struct wm_args_sound {  // 14, 15
    int32_t size;
    int32_t rate;
    void* buffer;
    int32_t format;
};

// A request as its handler takes it: the sender's argument block, or for codes 4 and 16 the
// plain value the sender passed.
struct wm_request {
    int code;
    void* block;
    intptr_t value;
};
using wm_handler = void (*)(const wm_request& request);
// Each subsystem registers the handlers of its codes at start-up; a code without one is ignored.
void window_register_request(int code, wm_handler handler);

// Sends a request to the window thread and waits until it has been served (inline when the
// caller is the window thread). Answers 0.
intptr_t wm_user_request(int code, void* block);
intptr_t wm_user_request(int code, intptr_t value);

// Runs a function on the window thread and waits for it: the one way calls reach that thread.
void window_call(void (*fn)(void*), void* data);
template <class F>
void window_call(F&& fn) {
    window_call([](void* f) { (*static_cast<std::remove_reference_t<F>*>(f))(); }, &fn);
}
bool window_on_thread();
// What every hand-over to the window thread does first: a quit asked for is taken here. For a
// caller that has nothing to hand over but must still heed a quit as a hand-over would.
void window_take_quit();

// Focus changes, on the window thread: false at every loss of the focus, true at every activation
// of the full-screen window after the first.
using window_focus_handler = void (*)(bool gained);
void window_on_focus(window_focus_handler handler);

// Creates the window and starts the timer (window thread); false when there is no window.
bool window_create();
// Serves the requests and the platform's input until window_quit.
void window_run();
void window_quit();

void window_set_fullscreen();
void startup_log(const char* text);
// Draws a line of text into an 8-bit image in colour 1; the graphics library registers its small
// font for the start-up window.
using window_text_painter = void (*)(uint8_t* image, int width, int height, int x, int y, const char* text);
void window_set_text_painter(window_text_painter painter);
// Draws the start-up lines into the start-up window (window thread).
void window_draw_startup();
// Focus change from the platform, on the window thread.
void window_activate(int active);
// A message box: always a line on stderr, and a dialog where there is a display.
void window_message_box(const char* caption, const char* text);

// Argument list built from the command line: entry 0 "application", then the words.
enum { ARGV_ENTRIES = 32, ARGV_ENTRY_SIZE = 64 };

// Start-up text window contents.
int window_startup_line_count();
const char* window_startup_line(int i);
int window_cursor_shape();

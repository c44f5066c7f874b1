// What the library asks of the operating system. Two implementations: an SDL2 window and a
// headless one that keeps frames in memory and takes its input from a script.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

struct joystick_snapshot {
    bool present = false;
    int32_t axes[4] = {0, 0, 0, 0};  // X, Y, rudder, throttle: 1..65535 (centre 32768), 0 absent
    uint32_t buttons = 0;            // bit n = button n held
    int32_t hat = 0;                 // 0 centred, 1 up, 2 right, 3 down, 4 left
};

// A key as the backends hand it over: its set-1 scan code and flags.
struct key_stroke {
    uint32_t scan;
    bool extended;  // the 0xE0 prefix
    bool keypad;    // a keypad key that its own virtual key tells apart (digits with NumLock, * + - /)
};

// What the backends call in the library. Each library module fills in its entries when it is
// loaded; the backends include nothing of it. Every entry may be null (a backend tested alone).
struct library_side {
    void (*key)(key_stroke key, bool down) = nullptr;
    void (*mouse_move)(uint32_t buttons, int32_t x, int32_t y) = nullptr;
    void (*mouse_button)(int right, int down, uint32_t buttons, int32_t x, int32_t y) = nullptr;
    void (*activate)(int active) = nullptr;
    // Runs fn on the window thread and waits for it.
    void (*call)(void (*fn)(void*), void* data) = nullptr;
    int32_t (*time_now)() = nullptr;         // 5 ms units, focus time only
    uint32_t (*elapsed_units)() = nullptr;   // 5 ms units since the start, inactive time too
    bool (*clock_virtual)() = nullptr;
    void (*clock_advance)(int periods) = nullptr;
    // Chooses the virtual clock; after_tick runs after every period.
    void (*use_virtual_clock)(void (*after_tick)()) = nullptr;
    // Ends the program through its quit path with this exit status (any thread).
    void (*quit)(int status) = nullptr;
    // Writes one line per event taken from the queue to path; false when it cannot.
    bool (*event_log_to)(const char* path) = nullptr;
};
library_side& library_side_entries();
const library_side& library();

// Fills frames of interleaved left/right 16-bit samples.
using audio_render_fn = void (*)(int16_t* out, int32_t frames);

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    // --- window thread ---
    virtual bool window_create(const char* title, int width, int height) = 0;
    virtual void window_set_fullscreen() = 0;
    // Shows the start-up text window's 8-bit image through its palette.
    virtual void window_show_startup_text(const uint8_t* pixels, int width, int height,
                                          const uint8_t* palette_rgb) = 0;
    // Waits up to ms (a negative ms sets no limit) for platform input, a wake-up or the
    // backend's own next due work, and turns the input into library calls.
    virtual void loop_wait(int ms) = 0;
    // Any thread: ends the current or next loop_wait at once.
    virtual void wake() = 0;
    virtual void message_box(const char* caption, const char* text) = 0;

    // --- display device (window thread) ---
    virtual bool display_create() = 0;
    virtual bool display_has_mode(int width, int height) = 0;
    virtual bool display_set_mode(int width, int height) = 0;
    // Shows an 8-bit frame through a 256-entry palette of 8-bit RGB triples.
    virtual void display_present(const uint8_t* pixels, int width, int height, int pitch,
                                 const uint8_t* palette_rgb) = 0;
    virtual void display_wait_vblank() = 0;
    virtual void display_release() = 0;

    // --- cursor (window thread) ---
    virtual void cursor_hide() = 0;
    virtual void cursor_set_position(int x, int y) = 0;

    // --- sound device (window thread) ---
    // Starts pulling mixed frames from render; answers the output rate, or 0 without a device.
    virtual int32_t audio_open(audio_render_fn render) = 0;
    virtual void audio_close() = 0;

    // --- joystick (any thread) ---
    virtual joystick_snapshot joystick_read() = 0;
};

// Chooses the backend from VYR_VIDEO ("sdl" or "headless"; headless when there is no display).
Backend& backend_create();
Backend& backend();
bool backend_exists();

// Settings of the platform layer come from the environment, never from the command line.
std::string env_get(const char* name, const char* fallback = "");
bool env_flag(const char* name);

// Sleeps until the steady clock reaches when (at once when it has).
void sleep_until(std::chrono::steady_clock::time_point when);
// Asks that this thread, and the threads it starts from now on, be woken promptly from their
// sleeps on a busy machine; false when the system does not offer it.
bool ask_prompt_wakeups();
// What the scheduler has done to the calling thread since it started: the time it has waited,
// ready to run, for a processor, and the times a processor was taken from it while it could still
// run (zeros where the system does not say).
struct thread_sched_counts {
    uint64_t ready_wait_us;
    uint64_t preemptions;
};
thread_sched_counts thread_sched_now();

}  // namespace platform

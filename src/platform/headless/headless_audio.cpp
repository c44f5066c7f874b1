/*
 * Stands in for a sound device by calling the render callback and dropping the frames or handing
 * them to the caller. headless_audio_advance works out from the library's clock how many frames
 * are due, while headless_audio_capture ignores the clock. One lock guards the shared state and is
 * held during the callback, so the callback must not call back into these functions.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <cstring>
#include <mutex>



namespace platform {

namespace {

std::mutex audio_lock;
audio_render_fn render_fn = nullptr;
bool capture = false;
uint32_t start_time = 0;
uint64_t rendered = 0;  // frames mixed since the device opened

}  // namespace

int32_t headless_audio_open(audio_render_fn render) {
    if (env_get("VYR_AUDIO") == "none") return 0;
    std::lock_guard<std::mutex> g(audio_lock);
    render_fn = render;
    start_time = static_cast<uint32_t>(library().time_now ? library().time_now() : 0);
    rendered = 0;
    return HEADLESS_AUDIO_RATE;
}

void headless_audio_close() {
    std::lock_guard<std::mutex> g(audio_lock);
    render_fn = nullptr;
}

void headless_audio_advance() {
    static int16_t scratch[2 * 512];
    std::lock_guard<std::mutex> g(audio_lock);
    if (!render_fn || capture) return;
    uint32_t elapsed = static_cast<uint32_t>(library().time_now ? library().time_now() : 0) - start_time;  // 5 ms units
    // Computed from the total since opening, so rounding does not add up: 2 units (10 ms) give 220
    // frames, 4 units give 441.
    uint64_t due = static_cast<uint64_t>(elapsed) * HEADLESS_AUDIO_RATE / 200;
    // A long stall is not caught up frame by frame: at most a second is mixed at once.
    if (due > rendered + HEADLESS_AUDIO_RATE) rendered = due - HEADLESS_AUDIO_RATE;
    while (rendered < due) {
        // scratch holds 512 stereo frames, so a longer backlog is mixed in several calls.
        int32_t n = static_cast<int32_t>(std::min<uint64_t>(due - rendered, 512));
        render_fn(scratch, n);
        rendered += static_cast<uint64_t>(n);
    }
}

bool headless_audio_running() {
    std::lock_guard<std::mutex> g(audio_lock);
    return render_fn && !capture;
}

void headless_audio_use_capture(bool on) {
    std::lock_guard<std::mutex> g(audio_lock);
    capture = on;
}

void headless_audio_capture(int16_t* out, int32_t frames) {
    std::lock_guard<std::mutex> g(audio_lock);
    if (render_fn)
        render_fn(out, frames);
    else
        memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
}

}  // namespace platform

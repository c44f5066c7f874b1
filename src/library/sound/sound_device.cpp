// Sound channels. Buffers are made, copied and released on the window thread through the
// request channel; playing and adjusting them happens on the calling thread.
#include "library/sound/sound_device.h"

#include <algorithm>
#include <mutex>

#include "library/config/prefs.h"
#include "library/sound/mixer.h"
#include "library/system/window.h"
#include "platform/backend.h"

int32_t sound_ready = 0;
int32_t sound_card = 1, sound_address = -1, sound_irq = -1, sound_dma = -1;

namespace {

// A channel owns the buffer it holds, so whoever takes it out of the table has to release it. The
// looping flag is kept because snd_resume_all needs it to restart the buffer in the same mode.
struct channel {
    int32_t sample;
    int32_t looping;
    snd_buffer* buffer;
};

// The window thread pauses and resumes while cooperative threads start and stop sounds.
// Never held across a request to the window thread.
std::mutex channel_lock;
channel channels[SND_CHANNELS];

// The stream sits outside the channel table, which is all that pausing and resuming walk, and
// channel_lock does not guard it. The two flags record which layout the current buffer was made
// for.
snd_buffer* stream = nullptr;
bool stream_mono = false, stream_stereo = false;

bool channel_valid(int c) {
    return c >= 0 && c < SND_CHANNELS;
}

// Takes a channel's buffer out of the table, for release outside the lock.
snd_buffer* channel_detach(int c) {
    // The caller must hold channel_lock and have checked the index. The returned pointer may be
    // null and is then the caller's to release.
    snd_buffer* b = channels[c].buffer;
    channels[c].buffer = nullptr;
    return b;
}

void set_setting(int32_t* var, const char* key, int32_t value) {
    *var = value;
    prefs_set_int(key, value);
}

// The sound device's codes of the request channel, and its part in focus changes.
void register_requests() {
    // These handlers hand results back through the request's block, which the requester reads once
    // wm_user_request returns.
    window_register_request(WM_SOUND_CREATE, [](const wm_request& r) {
        int ok = dsound_create();
        if (r.block) static_cast<wm_args_word*>(r.block)->word = ok;
    });
    window_register_request(WM_SOUND_RELEASE, [](const wm_request&) { dsound_release(); });
    window_register_request(WM_SOUND_CREATE_BUFFER, [](const wm_request& r) {
        auto* b = static_cast<wm_args_sound*>(r.block);
        b->buffer = dsound_create_buffer(b->size, b->rate, b->format);
    });
    window_register_request(WM_SOUND_DUPLICATE_BUFFER, [](const wm_request& r) {
        auto* b = static_cast<wm_args_sound*>(r.block);
        // The same field carries the source buffer in and the copy out.
        b->buffer = dsound_duplicate_buffer(b->buffer);
    });
    // Here the block is the buffer itself, not an argument record.
    window_register_request(WM_SOUND_RELEASE_BUFFER, [](const wm_request& r) { dsound_release_buffer(r.block); });
    window_on_focus([](bool gained) {
        if (gained)
            snd_resume_all();
        else
            snd_pause_all();
    });
}

// The constructor registers the handlers during static initialization, so window_register_request
// and window_on_focus must already work before main starts.
struct requests_registered {
    requests_registered() { register_requests(); }
} registered;

}  // namespace

// Calling this again while the device is open succeeds without reopening it. The device is opened
// first because it decides the output rate the mixer is reset to, and sound_ready is set last so
// that no buffer can be requested before that reset.
int dsound_create() {
    if (sound_ready) return 1;
    int32_t rate = platform::backend().audio_open(mixer_render);
    if (rate <= 0) return 0;
    mixer_reset(rate);
    sound_ready = 1;
    return 1;
}

void dsound_release() {
    if (!sound_ready) return;
    platform::backend().audio_close();
    {
        std::lock_guard<std::mutex> g(channel_lock);
        // The pointers are only cleared, not released one by one, because the mixer_reset below
        // drops every buffer at once. Clearing them first keeps the table from pointing at dropped
        // buffers.
        for (channel& c : channels) c.buffer = nullptr;
    }
    stream = nullptr;
    stream_mono = stream_stereo = false;
    mixer_reset(mixer_output_rate());
    sound_ready = 0;
}

snd_buffer* dsound_create_buffer(int32_t size, int32_t rate, int32_t format) {
    if (!sound_ready) return nullptr;
    return mixer_create(size, rate, format);
}

void* dsound_duplicate_buffer(void* buffer) {
    if (!sound_ready) return nullptr;
    return mixer_duplicate(static_cast<snd_buffer*>(buffer));
}

void dsound_release_buffer(void* buffer) {
    mixer_release(static_cast<snd_buffer*>(buffer));
}

// Volume 64 gives 1000 - 1000 = 0, full level, and 32 gives 1000 - 2000 = -1000. From 5 downwards
// the result passes the floor (1000 - 12800 = -11800) and is clamped to silence; zero and below
// return early, which also avoids dividing by zero.
int32_t snd_volume_to_db(int32_t volume) {
    if (volume <= 0) return MIX_SILENT;
    return std::clamp<int32_t>(1000 - 64000 / volume, MIX_SILENT, 0);
}

// Each half has its own divisor so that both ends reach the full 10000: 0 gives -10000, 0x4000
// gives -5000, 0x8000 gives 0 and 0xFFFF gives 10000. At 0x10000 the quotient still rounds down to
// 10000. The 64-bit product keeps out-of-range pans from overflowing before the clamp.
int32_t snd_pan_to_db(int32_t pan) {
    int64_t p = pan;
    int64_t db = p < 0x8000 ? p * 10000 / 32768 - 10000 : (p - 0x8000) * 10000 / 0x7FFF;
    return static_cast<int32_t>(std::clamp<int64_t>(db, -10000, 10000));
}

snd_buffer* snd_create_buffer(int32_t size, int32_t rate, int32_t format) {
    if (!sound_ready) return nullptr;
    wm_args_sound a{size, rate, nullptr, format};
    // The block lives on this stack frame, so the request has to be finished when the call
    // returns; a null buffer then means that creation failed.
    wm_user_request(WM_SOUND_CREATE_BUFFER, &a);
    return static_cast<snd_buffer*>(a.buffer);
}

snd_buffer* snd_duplicate_buffer(snd_buffer* buffer) {
    if (!sound_ready || !buffer) return nullptr;
    wm_args_sound a{0, 0, buffer, 0};
    wm_user_request(WM_SOUND_DUPLICATE_BUFFER, &a);
    return static_cast<snd_buffer*>(a.buffer);
}

void snd_release_buffer(snd_buffer* buffer) {
    // Once the device is gone there is nothing to release, since dsound_release has already
    // dropped all buffers through the mixer.
    if (!sound_ready || !buffer) return;
    wm_user_request(WM_SOUND_RELEASE_BUFFER, static_cast<void*>(buffer));
}

// Returns the lowest channel that is empty or whose buffer no longer plays, or -1 when all are
// busy. The channel is not reserved: until snd_channel_start fills it, another call can return the
// same index.
int snd_find_free_channel() {
    for (int c = 0; c < SND_CHANNELS; c++) {
        snd_buffer* finished = nullptr;
        {
            std::lock_guard<std::mutex> g(channel_lock);
            snd_buffer* b = channels[c].buffer;
            if (b && mixer_playing(b)) continue;
            if (b) finished = channel_detach(c);
        }
        // The lock has ended here because releasing sends a request to the window thread, and that
        // thread may itself be waiting for channel_lock in snd_pause_all. A null pointer is
        // ignored.
        snd_release_buffer(finished);
        return c;
    }
    return -1;
}

void snd_channel_start(int32_t sample, int c, snd_buffer* buffer, int32_t frequency, int32_t volume,
                       int32_t pan, int32_t looping) {
    if (!channel_valid(c)) return;
    snd_buffer* previous = nullptr;
    {
        std::lock_guard<std::mutex> g(channel_lock);
        // Sample and looping are recorded even without a sound device; only the buffer work is
        // skipped.
        channels[c].sample = sample;
        channels[c].looping = looping;
        if (!sound_ready) return;
        // A buffer still held by the channel would otherwise be lost, and might keep playing.
        if (channels[c].buffer != buffer) previous = channel_detach(c);
        // Position, frequency, volume and pan are set before playing starts, so the audio thread
        // cannot mix a first stretch with the values of an earlier use.
        mixer_set_position(buffer, 0);
        mixer_set_frequency(buffer, frequency);
        mixer_set_volume(buffer, snd_volume_to_db(volume));
        mixer_set_pan(buffer, snd_pan_to_db(pan));
        mixer_play(buffer, looping != 0);
        channels[c].buffer = buffer;
    }
    if (previous) {
        mixer_stop(previous);
        snd_release_buffer(previous);
    }
}

void snd_channel_stop(int c) {
    if (!channel_valid(c)) return;
    snd_buffer* b;
    {
        std::lock_guard<std::mutex> g(channel_lock);
        b = channel_detach(c);
    }
    // Stopping silences the sound at once, ahead of the release through the window thread. An
    // empty channel passes null through both calls harmlessly.
    mixer_stop(b);
    snd_release_buffer(b);
}

int snd_channel_status(int c) {
    // An invalid channel reports the same as a silent one, so 1 does not prove that the channel
    // exists.
    if (!channel_valid(c)) return 1;
    std::lock_guard<std::mutex> g(channel_lock);
    return mixer_playing(channels[c].buffer) ? 2 : 1;
}

int snd_buffer_status(snd_buffer* buffer) {
    return mixer_playing(buffer) ? 2 : 1;
}

void snd_set_volume(snd_buffer* buffer, int32_t volume) {
    mixer_set_volume(buffer, snd_volume_to_db(volume));
}

// Inverts snd_volume_to_db: -1000 gives 64000 / 2000 = 32. An attenuation of -10000 gives 64000 /
// 11000 = 5.
int32_t snd_get_volume(snd_buffer* buffer) {
    if (!sound_ready || !mixer_valid(buffer)) return 0;
    // Attenuation stays within -10000..0, so the divisor is at least 1000.
    return 64000 / (1000 - mixer_get_volume(buffer));
}

void snd_set_pan(snd_buffer* buffer, int32_t pan) {
    mixer_set_pan(buffer, snd_pan_to_db(pan));
}
void snd_set_frequency(snd_buffer* buffer, int32_t hertz) {
    mixer_set_frequency(buffer, hertz);
}
void snd_set_position(snd_buffer* buffer, int32_t offset) {
    mixer_set_position(buffer, offset);
}

int32_t snd_get_position(snd_buffer* buffer) {
    int32_t p = mixer_get_position(buffer);
    return p < 0 ? 0 : p;
}

void snd_play(snd_buffer* buffer, int32_t looping) {
    mixer_play(buffer, looping != 0);
}
void snd_buffer_stop(snd_buffer* buffer) {
    mixer_stop(buffer);
}

uint8_t* snd_buffer_lock(snd_buffer* buffer, int32_t offset, int32_t length) {
    return mixer_lock(buffer, offset, length);
}

int snd_buffer_unlock(snd_buffer* buffer, uint8_t* p, int32_t length) {
    return mixer_unlock(buffer, p, length);
}

// Format 4 selects 8-bit mono; any other value selects 8-bit stereo. A request for the current
// layout returns the same buffer, while a change of layout releases it, so pointers from earlier
// calls must not be kept across one. At 22050 Hz the buffer holds about 47 seconds in mono and 23
// in stereo.
snd_buffer* snd_stream_buffer(int32_t format) {
    bool mono = format == 4;
    if (stream && (mono ? stream_mono : stream_stereo)) return stream;
    if (stream) {
        snd_set_volume(stream, 0);
        snd_buffer_stop(stream);
        snd_release_buffer(stream);
        stream = nullptr;
    }
    // If creation fails, stream stays null and the next call tries again, whatever the flags say.
    stream = snd_create_buffer(SND_STREAM_SIZE, SND_STREAM_RATE, mono ? 4 : 6);
    stream_mono = mono;
    stream_stereo = !mono;
    return stream;
}

void snd_stream_release() {}

// Playing buffers are stopped but stay in their channels for snd_resume_all; buffers already
// silent are collected under the lock and released after it. One slot per channel is enough, as
// each channel adds at most one.
void snd_pause_all() {
    snd_buffer* finished[SND_CHANNELS];
    int n = 0;
    {
        std::lock_guard<std::mutex> g(channel_lock);
        for (int c = 0; c < SND_CHANNELS; c++) {
            snd_buffer* b = channels[c].buffer;
            if (!b) continue;
            if (mixer_playing(b))
                mixer_stop(b);
            else
                finished[n++] = channel_detach(c);
        }
    }
    for (int i = 0; i < n; i++) snd_release_buffer(finished[i]);
}

void snd_resume_all() {
    // The lock can be held throughout because mixer_play involves no request to the window thread.
    std::lock_guard<std::mutex> g(channel_lock);
    // Resuming continues what was stopped; a sound that had ended is not heard again, also
    // when no pause came first (the activation after a movie resumes without one).
    for (channel& c : channels)
        if (c.buffer && !mixer_finished(c.buffer)) mixer_play(c.buffer, c.looping != 0);
}

void snd_load_settings() {
    // Only the card has a range, 1 to 10, and falls back to 1 when the read fails.
    if (!prefs_get_int_in("Sound Card", &sound_card, 1, 10)) sound_card = 1;
    prefs_get_int("Sound Address", &sound_address);
    prefs_get_int("Sound IRQ", &sound_irq);
    prefs_get_int("Sound DMA", &sound_dma);
}

void snd_set_card(int32_t value) {
    set_setting(&sound_card, "Sound Card", value);
}
void snd_set_address(int32_t value) {
    set_setting(&sound_address, "Sound Address", value);
}
void snd_set_irq(int32_t value) {
    set_setting(&sound_irq, "Sound IRQ", value);
}
void snd_set_dma(int32_t value) {
    set_setting(&sound_dma, "Sound DMA", value);
}
int snd_driver_present() {
    return 1;
}
void snd_stub() {}

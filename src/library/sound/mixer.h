// The software mixer behind the sound device: PCM buffers played with volume, pan and
// frequency, summed into 16-bit stereo. It has a lock of its own because the audio device
// pulls its frames on an operating-system thread.
#pragma once
#include <cstdint>

struct snd_buffer;

enum : int32_t {
    MIX_MAX_BUFFERS = 512,
    MIX_MIN_BUFFER_SIZE = 100,
    MIX_MAX_BUFFER_SIZE = 0x1000000,
    MIX_MIN_FREQUENCY = 100,
    MIX_MAX_FREQUENCY = 100000,
    MIX_SILENT = -10000,  // hundredths of a decibel
};

// Drops every buffer and mixes for the given output rate from now on.
void mixer_reset(int32_t output_rate);
int32_t mixer_output_rate();
int32_t mixer_live_buffers();

// Format codes: 4 8-bit mono, 5 16-bit mono, 6 8-bit stereo, 7 16-bit stereo. Null when the
// code is unknown or the pool is full.
snd_buffer* mixer_create(int32_t size, int32_t rate, int32_t format);
// A second buffer that plays the same sample data.
snd_buffer* mixer_duplicate(snd_buffer* b);
void mixer_release(snd_buffer* b);
bool mixer_valid(snd_buffer* b);

// Everything below ignores a pointer that is not a live buffer of the mixer.
void mixer_play(snd_buffer* b, bool loop);
void mixer_stop(snd_buffer* b);
bool mixer_playing(snd_buffer* b);
// A one-shot that has played to its end (playing it again starts it from the top).
bool mixer_finished(snd_buffer* b);
void mixer_set_volume(snd_buffer* b, int32_t centibels);  // -10000..0
int32_t mixer_get_volume(snd_buffer* b);
void mixer_set_pan(snd_buffer* b, int32_t centibels);    // -10000 left .. 10000 right
void mixer_set_frequency(snd_buffer* b, int32_t hertz);  // 0: the buffer's own rate
void mixer_set_position(snd_buffer* b, int32_t byte_offset);
// Bytes consumed so far (wrapped for a looping buffer); -1 for a bad buffer.
int32_t mixer_get_position(snd_buffer* b);
int32_t mixer_size(snd_buffer* b);

// A staging copy of bytes offset .. offset + length - 1, or null when the range leaves the
// buffer or a lock is already open; unlock writes it back.
uint8_t* mixer_lock(snd_buffer* b, int32_t offset, int32_t length);
int mixer_unlock(snd_buffer* b, uint8_t* p, int32_t length);

// Mixes frames of interleaved left/right samples and moves every playing buffer on.
void mixer_render(int16_t* out, int32_t frames);

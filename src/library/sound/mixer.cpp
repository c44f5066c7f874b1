// The software mixer: a fixed pool of buffers over shared, reference-counted sample data.
#include "library/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Mixes the playing buffers into interleaved 16-bit stereo. A buffer is a slot in pool pointing at
// sample bytes in pcm_pool; duplicates point at the same bytes, and refs counts the sharers.
// Public functions take mix_lock and check any handle they are given with live, while the helpers
// expect the lock to be held already. Setters store a value and derive gains or step from it;
// mixer_render uses those and advances pos. Sample bytes change through mixer_lock, which hands
// out a copy, and mixer_unlock, which writes it back.
struct pcm_data {
    std::vector<uint8_t> bytes;
    int32_t refs;
};

}  // namespace

struct snd_buffer {
    bool in_use;
    pcm_data* pcm;
    int32_t format;
    int32_t block;     // bytes per frame
    int32_t channels;  // 1 or 2
    int32_t bits;      // 8 or 16
    int32_t rate;      // the rate it was made with
    uint32_t frames;
    bool playing, loop;
    uint64_t pos;   // frames, 32.32
    uint64_t step;  // frames per output frame, 32.32
    int32_t frequency, volume, pan;
    // 32768 stands for 1.0, which is also the most that volume and pan can give.
    int32_t gain_left, gain_right;  // 1.15
    bool locked;
    int32_t lock_offset, lock_length;
    std::vector<uint8_t> staging;
};

namespace {

std::mutex mix_lock;
snd_buffer pool[MIX_MAX_BUFFERS];
// As large as pool: each block in use has at least one live buffer, so a free slot implies a free
// block.
pcm_data pcm_pool[MIX_MAX_BUFFERS];
int32_t output_rate = 44100;

// The address is compared as a number before anything is read through it, so a pointer from
// outside the pool, or into the middle of a slot, is refused without being dereferenced.
bool live(const snd_buffer* b) {
    if (!b) return false;
    auto p = reinterpret_cast<uintptr_t>(b);
    auto first = reinterpret_cast<uintptr_t>(&pool[0]);
    if (p < first || p >= first + sizeof pool) return false;
    if ((p - first) % sizeof(snd_buffer) != 0) return false;
    return b->in_use;
}

// Hundredths of a decibel to a linear factor: -600 gives 10^-0.3, about 0.501. MIX_SILENT and
// below give exactly zero.
double attenuation(int32_t centibels) {
    if (centibels <= MIX_SILENT) return 0.0;
    if (centibels >= 0) return 1.0;
    return std::pow(10.0, centibels / 2000.0);
}

// Must follow every change of volume or pan. With volume 0 and pan 600, left becomes 16423 and
// right stays 32768.
void update_gains(snd_buffer& b) {
    double g = attenuation(b.volume);
    // Panning only ever lowers the far side.
    double left = g * attenuation(-b.pan);
    double right = g * attenuation(b.pan);
    b.gain_left = static_cast<int32_t>(std::lround(left * 32768.0));
    b.gain_right = static_cast<int32_t>(std::lround(right * 32768.0));
}

// Must follow every change of frequency. 22050 Hz into 44100 Hz output gives 0x80000000, half a
// frame per output frame. mixer_reset keeps output_rate above zero, so the division holds.
void update_step(snd_buffer& b) {
    b.step = (static_cast<uint64_t>(b.frequency) << 32) / static_cast<uint64_t>(output_rate);
}

pcm_data* pcm_take(int32_t size) {
    for (pcm_data& p : pcm_pool)
        if (p.refs == 0) {
            p.bytes.assign(static_cast<size_t>(size), 0);
            p.refs = 1;
            return &p;
        }
    return nullptr;
}

void pcm_drop(pcm_data* p) {
    if (p && --p->refs == 0) {
        // clear alone would keep the capacity, so the vector is also asked to give its memory
        // back.
        p->bytes.clear();
        p->bytes.shrink_to_fit();
    }
}

snd_buffer* slot_take() {
    for (snd_buffer& b : pool)
        if (!b.in_use) return &b;
    return nullptr;
}

// Needs rate set beforehand, since frequency and step come from it. Volume 0 is full level, not
// silence.
void voice_reset(snd_buffer& b) {
    b.playing = b.loop = false;
    b.pos = 0;
    b.volume = 0;
    b.pan = 0;
    b.locked = false;
    b.frequency = b.rate;
    update_step(b);
    update_gains(b);
}

// One sample of a channel as a signed 16-bit value.
inline int32_t sample_at(const uint8_t* data, const snd_buffer& b, uint32_t frame, int ch) {
    const uint8_t* p = data + static_cast<size_t>(frame) * b.block;
    // 8-bit samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
    if (b.bits == 8) return (static_cast<int32_t>(p[ch]) - 128) * 256;
    p += 2 * ch;
    // Built from bytes, low one first, so the host's byte order and alignment do not matter.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Adds one buffer's next n frames to acc; ends a one-shot that runs out.
void mix_voice(snd_buffer& b, int32_t* acc, int32_t n) {
    const uint8_t* data = b.pcm->bytes.data();
    const uint32_t frames = b.frames;
    const uint64_t span = static_cast<uint64_t>(frames) << 32;
    // A mono buffer feeds its only channel to both sides.
    const int right_ch = b.channels == 2 ? 1 : 0;
    uint64_t pos = b.pos;
    for (int32_t i = 0; i < n; i++) {
        if ((pos >> 32) >= frames) {
            if (!b.loop) {
                b.playing = false;
                pos = span;
                break;
            }
            // The remainder keeps the overshoot, so a loop does not drift: with 100 frames,
            // position 101.5 goes on at 1.5. Needs frames above zero, which mixer_render checks.
            pos %= span;
        }
        uint32_t idx = static_cast<uint32_t>(pos >> 32);
        // The last frame blends into the first when looping; in a one-shot it blends with itself,
        // so nothing past the end is read.
        uint32_t next = idx + 1 < frames ? idx + 1 : (b.loop ? 0 : idx);
        // The top 15 bits of the fraction, so that the largest sample difference, 65535, times
        // 32767 still fits 32 bits. Halfway is 16384, which turns 1000 and 2000 into 1500.
        int32_t frac = static_cast<int32_t>((pos >> 17) & 0x7FFF);
        int32_t l0 = sample_at(data, b, idx, 0), l1 = sample_at(data, b, next, 0);
        int32_t r0 = sample_at(data, b, idx, right_ch), r1 = sample_at(data, b, next, right_ch);
        int32_t l = l0 + (((l1 - l0) * frac) >> 15);
        int32_t r = r0 + (((r1 - r0) * frac) >> 15);
        acc[2 * i] += (l * b.gain_left) >> 15;
        acc[2 * i + 1] += (r * b.gain_right) >> 15;
        pos += b.step;
    }
    // The last step may have reached the end just as the chunk filled; settling it here lets
    // mixer_finished report it without waiting for another render.
    if ((pos >> 32) >= frames) {
        if (b.loop) {
            // The position a looping buffer reports stays inside it.
            pos %= span;
        } else {
            b.playing = false;
            pos = span;
        }
    }
    b.pos = pos;
}

}  // namespace

// Ends every buffer at once, so reference counts are zeroed directly and no existing step has to
// be recomputed for the new rate.
void mixer_reset(int32_t rate) {
    std::lock_guard<std::mutex> g(mix_lock);
    for (snd_buffer& b : pool) {
        b.in_use = false;
        b.pcm = nullptr;
        b.staging.clear();
    }
    for (pcm_data& p : pcm_pool) {
        p.refs = 0;
        p.bytes.clear();
    }
    output_rate = rate > 0 ? rate : 44100;
}

int32_t mixer_output_rate() {
    std::lock_guard<std::mutex> g(mix_lock);
    return output_rate;
}

int32_t mixer_live_buffers() {
    std::lock_guard<std::mutex> g(mix_lock);
    int32_t n = 0;
    for (const snd_buffer& b : pool) n += b.in_use;
    return n;
}

snd_buffer* mixer_create(int32_t size, int32_t rate, int32_t format) {
    int32_t channels, bits;
    switch (format) {
        case 4:
            channels = 1, bits = 8;
            break;
        case 5:
            channels = 1, bits = 16;
            break;
        case 6:
            channels = 2, bits = 8;
            break;
        case 7:
            channels = 2, bits = 16;
            break;
        default:
            return nullptr;
    }
    if (size < MIX_MIN_BUFFER_SIZE) size = MIX_MIN_BUFFER_SIZE;
    if (size > MIX_MAX_BUFFER_SIZE) return nullptr;
    if (rate < MIX_MIN_FREQUENCY || rate > MIX_MAX_FREQUENCY) return nullptr;
    std::lock_guard<std::mutex> g(mix_lock);
    snd_buffer* b = slot_take();
    if (!b) return nullptr;
    // slot_take does not mark the slot, so failing here leaves nothing to undo.
    pcm_data* pcm = pcm_take(size);
    if (!pcm) return nullptr;
    if (bits == 8) std::fill(pcm->bytes.begin(), pcm->bytes.end(), 128);  // silence
    b->in_use = true;
    b->pcm = pcm;
    b->format = format;
    b->channels = channels;
    b->bits = bits;
    b->block = channels * bits / 8;
    b->rate = rate;
    // Bytes that do not fill a whole frame are never played: 1003 bytes at 4 per frame make 250
    // frames.
    b->frames = static_cast<uint32_t>(size / b->block);
    voice_reset(*b);
    return b;
}

// The copy starts stopped at frame 0. Samples are shared, so a later mixer_unlock on either buffer
// changes both.
snd_buffer* mixer_duplicate(snd_buffer* src) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(src)) return nullptr;
    snd_buffer* b = slot_take();
    if (!b) return nullptr;
    b->in_use = true;
    b->pcm = src->pcm;
    b->pcm->refs++;
    b->format = src->format;
    b->channels = src->channels;
    b->bits = src->bits;
    b->block = src->block;
    b->rate = src->rate;
    b->frames = src->frames;
    voice_reset(*b);
    // Copied after voice_reset, which would overwrite them; step and gains are then derived again.
    b->frequency = src->frequency;
    b->volume = src->volume;
    b->pan = src->pan;
    update_step(*b);
    update_gains(*b);
    return b;
}

// The samples go only with their last sharer. A pointer obtained from mixer_lock must not be used
// afterwards.
void mixer_release(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b)) return;
    pcm_drop(b->pcm);
    b->pcm = nullptr;
    b->in_use = false;
    b->playing = false;
    b->staging.clear();
}

bool mixer_valid(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    return live(b);
}

// Continues from the current position. A looping start at the end needs no rewind, because
// mix_voice wraps it.
void mixer_play(snd_buffer* b, bool loop) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b)) return;
    // A one-shot that already ran out starts again from the top, as a stopped buffer would.
    if (!loop && (b->pos >> 32) >= b->frames) b->pos = 0;
    b->loop = loop;
    b->playing = true;
}

void mixer_stop(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (live(b)) b->playing = false;
}

bool mixer_playing(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    return live(b) && b->playing;
}

// A one-shot halted midway by mixer_stop does not count, since its position is still short of the
// end.
bool mixer_finished(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    return live(b) && !b->playing && !b->loop && (b->pos >> 32) >= b->frames;
}

void mixer_set_volume(snd_buffer* b, int32_t centibels) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b)) return;
    b->volume = std::clamp<int32_t>(centibels, MIX_SILENT, 0);
    update_gains(*b);
}

int32_t mixer_get_volume(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    return live(b) ? b->volume : MIX_SILENT;
}

void mixer_set_pan(snd_buffer* b, int32_t centibels) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b)) return;
    b->pan = std::clamp<int32_t>(centibels, -10000, 10000);
    update_gains(*b);
}

void mixer_set_frequency(snd_buffer* b, int32_t hertz) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b)) return;
    // Zero restores the rate the buffer was made with.
    b->frequency =
        hertz == 0 ? b->rate : std::clamp<int32_t>(hertz, MIX_MIN_FREQUENCY, MIX_MAX_FREQUENCY);
    update_step(*b);
}

// Rounds down to a whole frame: offset 10 with 4-byte frames becomes frame 2, reported back as 8.
// Offsets outside the buffer are ignored.
void mixer_set_position(snd_buffer* b, int32_t byte_offset) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b) || byte_offset < 0) return;
    uint32_t frame = static_cast<uint32_t>(byte_offset / b->block);
    if (frame >= b->frames) return;
    b->pos = static_cast<uint64_t>(frame) << 32;
}

int32_t mixer_get_position(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b)) return -1;
    uint64_t frame = std::min<uint64_t>(b->pos >> 32, b->frames);
    return static_cast<int32_t>(frame * static_cast<uint64_t>(b->block));
}

int32_t mixer_size(snd_buffer* b) {
    std::lock_guard<std::mutex> g(mix_lock);
    return live(b) ? static_cast<int32_t>(b->pcm->bytes.size()) : 0;
}

// The caller fills a copy without holding mix_lock, so rendering can go on and hears the old bytes
// until mixer_unlock. One lock per buffer at a time.
uint8_t* mixer_lock(snd_buffer* b, int32_t offset, int32_t length) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b) || b->locked) return nullptr;
    int64_t size = static_cast<int64_t>(b->pcm->bytes.size());
    // Added in 64 bits so that a large offset plus length cannot wrap past the check.
    if (offset < 0 || length <= 0 || static_cast<int64_t>(offset) + length > size) return nullptr;
    b->staging.assign(b->pcm->bytes.begin() + offset, b->pcm->bytes.begin() + offset + length);
    b->locked = true;
    b->lock_offset = offset;
    b->lock_length = length;
    return b->staging.data();
}

// Only the first length bytes are written back; zero discards the edit. A pointer other than the
// one handed out returns 0 and leaves the buffer locked.
int mixer_unlock(snd_buffer* b, uint8_t* p, int32_t length) {
    std::lock_guard<std::mutex> g(mix_lock);
    if (!live(b) || !b->locked || p != b->staging.data()) return 0;
    int32_t n = std::clamp<int32_t>(length, 0, b->lock_length);
    memcpy(b->pcm->bytes.data() + b->lock_offset, b->staging.data(), static_cast<size_t>(n));
    b->locked = false;
    return 1;
}

// out must hold two values per frame. Work goes in chunks to bound the stack array: 600 frames run
// as 256, 256 and 88.
void mixer_render(int16_t* out, int32_t frames) {
    constexpr int32_t CHUNK = 256;
    int32_t acc[2 * CHUNK];
    std::lock_guard<std::mutex> g(mix_lock);
    for (int32_t done = 0; done < frames; done += CHUNK) {
        int32_t n = std::min(CHUNK, frames - done);
        memset(acc, 0, sizeof(int32_t) * 2 * static_cast<size_t>(n));
        for (snd_buffer& b : pool)
            if (b.in_use && b.playing && b.frames > 0) mix_voice(b, acc, n);
        int16_t* o = out + 2 * static_cast<size_t>(done);
        // Sums are limited only after all voices are added: two at 30000 make 60000, written as
        // 32767 instead of wrapping negative.
        for (int32_t i = 0; i < 2 * n; i++)
            o[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
    }
}

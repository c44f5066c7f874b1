// Music streaming through the sound device's streaming buffer.
#include "game/sound/music.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/sound/neighbours.h"
#include "game/sound/sound.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"

// Streams raw 8-bit sound from disk through a ring buffer, with a reader thread keeping the ring
// ahead of the play cursor. A start sets music_current, opens the file, fills most of the ring and
// only then plays; after that, reader passes measure what has played and write more chunks. When a
// one-shot file runs out it is closed, silence is queued behind it and music_ended sends the
// reader into a draining phase, which ends by resuming music_saved. The starting code and the
// reader share these globals, so the order in which they are reset and set matters.
file_handle* music_file = nullptr;
snd_buffer* music_buffer = nullptr;
int32_t music_write_head = 0;
// Bytes of the ring that may be overwritten; MUSIC_RING minus this is what is still queued to
// play.
int32_t music_free_space = MUSIC_RING;
int32_t music_last_position = 0;
music_track music_current = {};
int32_t music_ended = 0;
int32_t music_fading = 0;
music_track music_saved = {};
int32_t music_nesting = 0;

namespace {

constexpr uint8_t SILENCE = 0x80;
constexpr int32_t SILENT_CHUNKS = 5;
// Six chunks: room for one last data chunk plus the SILENT_CHUNKS that follow it at the end of a
// file.
constexpr int32_t LOW_WATER = 0x3000;
constexpr int32_t PREFILL_STOP = 0x20000;
// Above this, fewer than 0x3000 bytes remain queued, and the last 0x2800 of those are the five
// silent chunks.
constexpr int32_t DRAINED = 0xfd000;

const char* const THEME = "sound\\theme.raw";

int32_t stream_rate = MUSIC_RATE;
uint32_t last_update_time = 0;  // timer_elapsed_units of the last update

void set_name(music_track* t, const char* name) {
    snprintf(t->name, sizeof t->name, "%s", name);
}

bool buffer_playing() {
    return music_buffer && snd_buffer_status(music_buffer) == 2;
}

// Both tests are needed: a one-shot file is closed once it is read to its end, while its data
// still plays from the ring.
bool stream_open() {
    return music_file || buffer_playing();
}

void close_file() {
    if (music_file) file_close(music_file);
    music_file = nullptr;
}

void silence_and_stop() {
    if (!music_buffer) return;
    snd_set_volume(music_buffer, 0);
    snd_buffer_stop(music_buffer);
}

void advance_head() {
    // The ring is exactly 512 chunks, so a chunk never straddles its end: from 0xff800 the head
    // goes to 0.
    music_write_head = (music_write_head + MUSIC_CHUNK) % MUSIC_RING;
    music_free_space -= MUSIC_CHUNK;
}

bool room_to_prefill() {
    return music_file && music_free_space >= MUSIC_CHUNK && music_free_space > PREFILL_STOP;
}

void prefill() {
    // From an empty ring this writes 448 chunks, leaving 0x20000 bytes free. The file is tested
    // again each time round because music_fill_chunk closes it at the end of a one-shot track.
    while (room_to_prefill()) {
        int32_t before = music_free_space;
        music_fill_chunk();
        if (music_free_space == before) break;  // the buffer would not lock
    }
}

// Opens the current track at its start offset and plays it from a freshly filled ring.
void stream_begin(int32_t rate) {
    close_file();
    music_file = file_open(music_current.name, FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    file_seek(music_file, music_current.start_offset);
    music_write_head = 0;
    music_last_position = 0;
    music_free_space = MUSIC_RING;
    last_update_time = timer_elapsed_units();
    music_buffer = snd_stream_buffer(music_current.channels == 2 ? 6 : 4);
    // Must be cleared before the prefill: a one-shot file under about 900 KB is read to its end in
    // there, which sets it to 1 again.
    music_ended = 0;
    prefill();
    stream_rate = rate;
    snd_set_position(music_buffer, 0);
    snd_set_frequency(music_buffer, rate);
    snd_set_volume(music_buffer, sound_volume);
    snd_play(music_buffer, 1);
    music_fading = 0;
}

void fade_out(void (*wait)(int32_t)) {
    music_fading = 1;
    int32_t v = snd_get_volume(music_buffer);
    for (int32_t k = 63; k >= 0; k--) {
        // Runs from the full volume at k = 63 down to 0 in 64 steps; a volume of 40 is at 20 when
        // k is 32.
        snd_set_volume(music_buffer, v * k / 63);
        wait(2);
    }
    silence_and_stop();
    music_fading = 0;
    close_file();
}

// busy_delay waits until more than its count of time units has passed.
void busy_wait(int32_t units) {
    busy_delay(units - 1);
}

void write_silence(uint8_t* p, int32_t from) {
    memset(p + from, SILENCE, static_cast<size_t>(MUSIC_CHUNK - from));
}

}  // namespace

void music_reset() {
    close_file();
    music_buffer = nullptr;
    music_write_head = 0;
    music_last_position = 0;
    music_free_space = MUSIC_RING;
    music_nesting = 0;
    music_fading = 0;
    music_ended = 0;
    music_current = music_track{};
    music_saved = music_track{};
    stream_rate = MUSIC_RATE;
}

void music_init() {
    // Comes before the thread is created, so the reader's first pass finds cleared state.
    music_reset();
    thread_create("Music Reader Thread", music_reader_thread);
}

void music_save_track() {
    music_nesting = 1;
    music_saved = music_current;
    // The position is not kept: a resumed track plays from its beginning.
    music_saved.start_offset = 0;
}

void music_start(const char* name, int32_t channels, int32_t rate, int32_t looping,
                 int32_t loop_start) {
    if (!sound_ready || (!sound_music && !sound_speech)) return;
    if (stream_open()) {
        // Saved before the fade, which closes the file. Only a looping track is set aside, and
        // only when nothing is already, so a run of jingles still returns to the first loop.
        if (music_nesting == 0 && music_current.looping) music_save_track();
        music_fade_out();
    }
    music_current.looping = looping;
    music_current.loop_start = loop_start;
    music_current.channels = channels;
    if (!file_exists(name)) return;
    set_name(&music_current, name);
    music_current.start_offset = 0;
    stream_begin(rate);
}

void music_restart() {
    if (sound_music && file_exists(THEME)) music_start(THEME, 2, MUSIC_RATE, 0, 0);
}

void music_resume() {
    if (sound_ready) music_resume_previous();
}

void music_fill_chunk() {
    if (!music_file || !music_buffer) return;
    thread_lock();
    uint8_t* p = snd_buffer_lock(music_buffer, music_write_head, MUSIC_CHUNK);
    if (!p) {
        thread_unlock();
        return;
    }
    int32_t got = file_read(music_file, p, MUSIC_CHUNK, __FILE__, __LINE__);
    if (got == MUSIC_CHUNK) {
        snd_buffer_unlock(music_buffer, p, MUSIC_CHUNK);
        advance_head();
    } else if (music_current.looping) {
        // A loop shorter than a chunk goes round more than once; an empty one ends in silence.
        while (got < MUSIC_CHUNK) {
            file_seek(music_file, music_current.loop_start);
            int32_t n = file_read(music_file, p + got, MUSIC_CHUNK - got, __FILE__, __LINE__);
            if (n <= 0) break;
            got += n;
        }
        if (got < MUSIC_CHUNK) write_silence(p, got);
        snd_buffer_unlock(music_buffer, p, MUSIC_CHUNK);
        advance_head();
    } else {
        // A 5000-byte file gives two full chunks, then 904 bytes padded with 1144 of silence, then
        // the five silent chunks. Closing the file moves the reader on to its draining branch.
        close_file();
        // The last part chunk is kept (padded), then silence: 0x80 is silence in unsigned PCM.
        if (got > 0) {
            write_silence(p, got);
            snd_buffer_unlock(music_buffer, p, MUSIC_CHUNK);
            advance_head();
        } else {
            // The file length was an exact multiple of the chunk, so nothing was written and the
            // head stays for the silence below.
            snd_buffer_unlock(music_buffer, p, 0);
        }
        for (int32_t i = 0; i < SILENT_CHUNKS; i++) {
            uint8_t* q = snd_buffer_lock(music_buffer, music_write_head, MUSIC_CHUNK);
            if (q) {
                write_silence(q, 0);
                snd_buffer_unlock(music_buffer, q, MUSIC_CHUNK);
            }
            advance_head();
        }
        music_ended = 1;
    }
    thread_unlock();
}

void music_update_space() {
    if (!music_buffer) {
        music_free_space = MUSIC_RING - music_write_head;
        return;
    }
    // The position is read under the mixer's lock, so the audio thread never tears it.
    int32_t p = snd_get_position(music_buffer);
    uint32_t now = timer_elapsed_units();
    int64_t bytes_per_second = int64_t{stream_rate} * (music_current.channels == 2 ? 2 : 1);
    // The timer counts 200 units a second, at one byte per sample. Stereo at 22000 plays 220 bytes
    // a unit, so the whole ring lasts about 4766 units, or 24 seconds.
    int64_t could_play = int64_t{now - last_update_time} * bytes_per_second / 200;
    int64_t played = p - music_last_position;
    // The cursor wrapped: from 0xff000 to 0x1000 is 0x2000 bytes played.
    if (played < 0) played += MUSIC_RING;
    // Away longer than the ring plays, the cursor may have wrapped more than once: all of
    // the ring has played by now, whatever the position says.
    if (could_play >= MUSIC_RING)
        music_free_space = MUSIC_RING;
    else
        music_free_space =
            static_cast<int32_t>(std::min<int64_t>(MUSIC_RING, music_free_space + played));
    music_last_position = p;
    last_update_time = now;
}

void music_fade_out() {
    fade_out(thread_sleep);
}

void music_fade_out_busy() {
    fade_out(busy_wait);
}

void music_resume_previous() {
    if (music_nesting == 0) {
        music_fade_out();
        silence_and_stop();
        music_fading = 0;
        close_file();
        return;
    }
    while (music_fading) thread_sleep(20);
    music_nesting = 0;
    music_current = music_saved;
    // Without its file the ring would go on playing whatever it still holds.
    if (!file_exists(music_current.name)) {
        silence_and_stop();
        close_file();
        return;
    }
    // A saved track carries no rate, so it plays at the default whatever rate it was started with.
    stream_begin(MUSIC_RATE);
}

void music_stop() {
    if (!sound_ready) return;
    // Tested before the fade closes the file; the saved track is what a later music_resume brings
    // back.
    if (music_file && music_nesting == 0 && sound_music) music_save_track();
    if (buffer_playing()) music_fade_out_busy();
    music_buffer = nullptr;
    sound_message_channel = -1;
}

// Unlike music_stop this neither fades nor saves, and it forgets any track set aside.
void music_close() {
    if (!sound_ready || !stream_open()) return;
    if (music_buffer) {
        snd_set_volume(music_buffer, 0);
        snd_buffer_stop(music_buffer);
    }
    close_file();
    music_fading = 0;
    music_nesting = 0;
}

// Looping music counts as not playing. A one-shot stream counts until the reader stops the buffer,
// so its trailing silence is included.
bool music_is_playing() {
    return sound_ready && (sound_music || sound_speech) && buffer_playing() &&
           !music_current.looping;
}

void music_set_stream_volume(int32_t volume) {
    if (buffer_playing()) snd_set_volume(music_buffer, volume);
}

const char* music_choose_track(int32_t flow, int32_t zone, uint32_t shown) {
    static const char* const zone_tracks[] = {THEME, "sound\\syria.raw", "sound\\china.raw",
                                              "sound\\greek.raw"};
    const char* pick = nullptr;
    // In these two flows the map or the error box leaves the pick null unless a later rule sets
    // it: flow 4 with the map shown gives null, while flow 4 in zone 2 with nothing shown gives
    // the china track.
    bool mission_flow = flow == 3 || flow == 4;
    if (mission_flow && !(shown & (MUSIC_SHOWN_EUROPE_MAP | MUSIC_SHOWN_LOG_ERROR_BOX)))
        pick = zone >= 1 && zone <= 3 ? zone_tracks[zone] : THEME;  // zone 4 has no track
    if (!mission_flow) pick = THEME;
    // Overrides the zone pick for flow 3 when any screen at all is shown.
    if (flow == 3 && shown != 0) pick = THEME;
    return pick;
}

uint32_t (*music_screens_shown)() = nullptr;

void music_choose_next_track() {
    uint32_t shown = music_screens_shown ? music_screens_shown() : 0;
    const char* pick = music_choose_track(gameflow_get(), current_war_zone(), shown);
    // With no pick, whatever was already set aside stays as it is.
    if (!pick) return;
    // Zeroing also clears looping, so a chosen track plays once and then drains to the next
    // choice.
    music_saved = music_track{};
    set_name(&music_saved, pick);
    music_saved.channels = 2;
    music_nesting = 1;
}

void music_reader_step() {
    if (music_file) {
        music_update_space();
        if (music_free_space < LOW_WATER) {
            thread_sleep(100);
        } else {
            // One chunk goes in on each pass from LOW_WATER up; prefill adds more only when over
            // 0x20000 bytes are free, as after a long stall.
            music_fill_chunk();
            prefill();
        }
        thread_sleep(20);
    } else if (music_ended) {
        // The thread comes back here while the ring still drains.
        music_update_space();
        if (music_free_space > DRAINED) {
            silence_and_stop();
            // Cleared before the resume, since a short resumed file may set it again, and a resume
            // that finds no file would otherwise repeat this branch.
            music_ended = 0;
            // With nothing set aside the choice comes first, so the music goes on.
            if (music_nesting == 0) music_choose_next_track();
            music_resume_previous();
        } else {
            thread_sleep(20);
        }
        // Runs on each pass of this branch, so the track set aside follows the screens shown while
        // the ring drains, and another is lined up once the next one starts.
        music_choose_next_track();
    } else {
        thread_sleep(100);
    }
}

void music_reader_thread() {
    thread_no_gfx_context();
    thread_set_stride(STRIDE_BOOST);
    thread_wait_on(&sound_ready);
    for (;;) music_reader_step();
}

// Game sound samples: the table, the block files and the play calls.
#include "game/sound/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/sound/music.h"
#include "game/sound/neighbours.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/thread.h"

int32_t sound_speech = 0;
int32_t sound_music = 0;
int32_t sound_effects = 0;
int32_t sound_effects_level = 0;
int32_t sound_volume = 63;
int32_t sound_music_volume = 63;
int32_t sound_speech_volume = 63;
int32_t sound_effects_volume = 63;
int32_t sound_samples_loaded = 0;

int32_t sound_message_channel = -1;
int32_t sound_speech_channel = -1;
int32_t sound_last_speech = -1;
int32_t sound_afterburner_channel = -1;
int32_t sound_stall_channel = -1;
int32_t sound_stall_on = 0;
int32_t sound_warning_channel = -1;
int32_t sound_gun_on = 0;
int32_t sound_view_loop_channel = -1;
int32_t sound_view_loop_state = -1;
int32_t sound_warning_next[SND_WARNING_LAST - SND_WARNING_FIRST + 1] = {};
int32_t sound_warning_percent = 100;
int32_t sound_warning_delay = 0;

sound_sample sound_sample_table[SOUND_SAMPLES + 1];

namespace {

// A sample file or block record longer than this is damaged, not sound (95 s at 11025 Hz).
constexpr int32_t MAX_SAMPLE_BYTES = 0x100000;
constexpr int32_t MIN_SAMPLE_BYTES = 4;
constexpr int32_t CENTRE = 0x8000;
constexpr uint8_t SILENCE = 0x80;

const char* const MAXIMAL_BLOCK = "sound\\maximal.blk";
const char* const MINIMAL_BLOCK = "sound\\minimal.blk";

// The copy each channel was last started with and its row: the channel table of the sound
// device keeps no public record of either.
snd_buffer* channel_buffer[SND_CHANNELS];
int32_t channel_row[SND_CHANNELS];
int32_t view_loop_volume = 5;

void set_row(int row, const char* name, int32_t rate, int32_t looping) {
    sound_sample& s = sound_sample_table[row];
    snprintf(s.file, sizeof s.file, "%s", name);
    s.rate = rate;
    s.looping = looping;
    s.length = 0;
    s.buffer = nullptr;
    s.minimal = row < SOUND_MINIMAL_SAMPLES;
}

// Rows numbered in runs: first .. first + count - 1 are pattern with number + offset.
void set_run(int first, int count, const char* pattern, int number) {
    for (int i = 0; i < count; i++) {
        char name[SOUND_NAME_SIZE];
        snprintf(name, sizeof name, pattern, number + i);
        set_row(first + i, name, 11025, 0);
    }
}

void table_build() {
    static const char* const named[] = {
        "VYRENG",   "VYRENGST", "VYRENGWD", "AFTBURN",  "SQUEAK",   "CRASH",    "MEDHIT22",
        "SMLHIT22", "XPLBIG11", "XPLLRG11", "XPLMED11", "XPLSML11", "GUN22",    "SWINDER",
        "A2A222K",  "BOMRAC22", "FUELAR11", "MNELY122", "MNELY222", "SMARMS11", "AA22",
        "SRF2AR11", "jetfuel",  "chaff",    "flare",    "WRNG1",    "WRNG2",    "WRNG3",
        "WRNG4",    "WRNG5",    "SIDELOCK", "STALLW11", "PINGCLIK", "HELI11",   "TRAIN",
        "TANK",     "TRUCK",    "FREEFAL",  "POWERWP",  "UNPWRWP",  "M60",      "AK47",
        "MORTAR",   "ARTILERY", "AIR2S22",  "GEAR_WHL", "GEAR_DOR", "AIRBRAKE", "EJECT",
        "gndc0001", "gndc0002"};
    static const int fast[] = {6, 7, 12, 15, 17, 18, 20, 44};
    static const int loops[] = {0, 3, 12, 30, 31, 33, 34, 35, 36, 37, 38, 39};
    for (int row = 0; row < 51; row++) {
        char name[SOUND_NAME_SIZE];
        snprintf(name, sizeof name, "sound\\%s.raw", named[row]);
        set_row(row, name, 11025, 0);
    }
    for (int row : fast) sound_sample_table[row].rate = 22050;
    for (int row : loops) sound_sample_table[row].looping = 1;
    set_run(51, 80, "sound\\CHAT%04d.raw", 1);
    set_run(131, 29, "sound\\drone%03d.raw", 1);
    set_run(160, 5, "sound\\drone%03d.raw", 32);
    set_run(165, 20, "sound\\call%04d.RAW", 1);
    set_run(185, 10, "sound\\TPLR%04d.RAW", 21);
    set_run(195, 6, "sound\\vms%05d.RAW", 1);
    set_run(201, 6, "sound\\gndc%04d.RAW", 3);
    sound_sample_table[SOUND_SAMPLES] = sound_sample{};
}

[[maybe_unused]] const bool table_built = (table_build(), true);

bool row_valid(int32_t row) {
    return row >= 0 && row < SOUND_SAMPLES;
}

bool channel_valid(int32_t c) {
    return c >= 0 && c < SND_CHANNELS;
}

bool view_is_cockpit() {
    return view_get_mode() == 0;
}

// The copy a channel plays, while it plays (afterwards the device may release it).
snd_buffer* playing_buffer(int32_t c) {
    if (!channel_valid(c) || snd_channel_status(c) != 2) return nullptr;
    return channel_buffer[c];
}

bool channel_plays_row(int32_t c, int32_t row) {
    return sound_channel_sample(c) == row;
}

void stop_channels_playing(bool (*match)(int32_t row)) {
    for (int32_t c = 0; c < SND_CHANNELS; c++) {
        int32_t row = sound_channel_sample(c);
        if (row >= 0 && match(row)) snd_channel_stop(c);
    }
}

void release_row(sound_sample& s) {
    if (s.buffer) snd_release_buffer(s.buffer);
    s.buffer = nullptr;
}

// A new buffer for the row holding bytes; the row stays unloaded when none can be made.
void fill_row(int32_t row, const uint8_t* bytes, int32_t length) {
    sound_sample& s = sound_sample_table[row];
    release_row(s);
    s.length = length;
    snd_buffer* b = snd_create_buffer(length, s.rate, 4);
    if (!b) return;
    uint8_t* p = snd_buffer_lock(b, 0, length);
    if (!p) {
        snd_release_buffer(b);
        return;
    }
    memcpy(p, bytes, static_cast<size_t>(length));
    snd_buffer_unlock(b, p, length);
    s.buffer = b;
}

struct block_record {
    int32_t row;
    int32_t offset;
    int32_t length;
};

// Checks a whole block file before anything of it is used: rows in range, flagged in the
// minimal file, none twice, lengths of at least 4 within the bytes left, then the -1 end and
// nothing after it.
bool block_parse(const uint8_t* data, int32_t size, bool minimal, std::vector<block_record>* out) {
    int32_t at = minimal ? 0 : 4;
    if (size < at) return false;
    bool seen[SOUND_SAMPLES] = {};
    for (;;) {
        if (size - at < 4) return false;
        int32_t row = static_cast<int32_t>(get_le32(data + at));
        at += 4;
        if (row == -1) return at == size;
        if (!row_valid(row) || seen[row]) return false;
        if (minimal && !sound_sample_table[row].minimal) return false;
        seen[row] = true;
        if (size - at < 4) return false;
        int32_t length = static_cast<int32_t>(get_le32(data + at));
        at += 4;
        if (length < MIN_SAMPLE_BYTES || length > MAX_SAMPLE_BYTES || length > size - at)
            return false;
        out->push_back({row, at, length});
        at += length;
    }
}

// Loads the rows of a block file; false (nothing loaded) when it is missing or damaged.
bool block_read(const char* name, bool minimal) {
    if (!file_exists(name)) return false;
    file_handle* f = file_open(name, FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    int32_t size = file_length(f);
    // The largest file the table can give: every row at its longest.
    constexpr int64_t largest = 8 + int64_t{SOUND_SAMPLES} * (8 + MAX_SAMPLE_BYTES);
    if (size < 0 || size > largest) {
        file_close(f);
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    int32_t got = file_read(f, data.data(), size, __FILE__, __LINE__);
    file_close(f);
    std::vector<block_record> records;
    if (got != size || !block_parse(data.data(), size, minimal, &records)) return false;
    for (const block_record& r : records) {
        // The minimal set tops up what is already loaded.
        if (!minimal || !sound_sample_table[r.row].buffer)
            fill_row(r.row, data.data() + r.offset, r.length);
        thread_yield();
    }
    return true;
}

// The sample file's bytes, padded with silence to at least 4; false when it is missing. A file
// that is too long to be a sample is a fatal error naming it.
bool sample_file_read(int32_t row, std::vector<uint8_t>* bytes, bool required) {
    const char* name = sound_sample_table[row].file;
    if (!required && !file_exists(name)) return false;
    file_handle* f = file_open(name, FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    int32_t size = file_length(f);
    if (size < 0 || size > MAX_SAMPLE_BYTES) {
        file_close(f);
        fatal_error("Sound sample too long: %s", __FILE__, __LINE__, name);
        return false;
    }
    bytes->assign(static_cast<size_t>(std::max(size, MIN_SAMPLE_BYTES)), SILENCE);
    int32_t got = file_read(f, bytes->data(), size, __FILE__, __LINE__);
    file_close(f);
    if (got != size) fatal_error("Sound sample unreadable: %s", __FILE__, __LINE__, name);
    return true;
}

void put_int(std::vector<uint8_t>* out, int32_t v) {
    uint8_t b[4];
    put_le32(b, static_cast<uint32_t>(v));
    out->insert(out->end(), b, b + 4);
}

// Rebuilds a block file from the sample files, loading every row it writes. The file is saved
// under a temporary name and renamed, so a write cut short never leaves a half block file; a
// folder that cannot take it only costs the next start the same rebuild.
void block_write(const char* name, bool minimal) {
    std::vector<uint8_t> block;
    if (!minimal) {
        int64_t total = 0;
        for (int32_t row = 0; row < SOUND_SAMPLES; row++)
            if (file_exists(sound_sample_table[row].file))
                total +=
                    std::min(file_size_by_name(sound_sample_table[row].file), MAX_SAMPLE_BYTES);
        put_int(&block, static_cast<int32_t>(total));
    }
    std::vector<uint8_t> bytes;
    for (int32_t row = 0; row < SOUND_SAMPLES; row++) {
        if (minimal && !sound_sample_table[row].minimal) continue;
        // A flagged row of the minimal set must exist: opening it is fatal otherwise.
        if (!sample_file_read(row, &bytes, minimal)) continue;
        int32_t length = static_cast<int32_t>(bytes.size());
        put_int(&block, row);
        put_int(&block, length);
        fill_row(row, bytes.data(), length);
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    put_int(&block, -1);
    char temp[64];
    snprintf(temp, sizeof temp, "%.*s.tmp", static_cast<int>(strlen(name) - 4), name);
    if (!save_file(temp, block.data(), static_cast<int32_t>(block.size()), __FILE__, __LINE__) ||
        !file_rename(temp, name))
        file_delete(temp);
}

void load_set(const char* name, bool minimal) {
    if (!block_read(name, minimal)) {
        // A damaged file may have loaded nothing, but start clean all the same.
        if (!minimal) sound_free_samples();
        block_write(name, minimal);
    }
}

int32_t scaled(int32_t volume) {
    return volume * sound_volume / 63;
}

void view_loop_switch(int32_t row) {
    if (row == sound_view_loop_state) return;
    // The powered-weapon loop is tested first and keeps the old loop; free fall stops it first.
    if (row == SND_POWERED && sound_effects_level != 0) return;
    sound_stop_view_loops();
    if (row == SND_FREEFALL && sound_effects_level != 0) return;
    view_loop_volume = 5;
    sound_view_loop_channel = sound_play(row, view_loop_volume, CENTRE);
    sound_view_loop_state = row;
}

bool is_view_loop_row(int32_t row) {
    return row == SND_ENGINE || (row >= SND_HELI && row <= SND_UNPOWERED);
}

}  // namespace

void sound_start() {
    exit_add_handler(snd_stub);
    snd_load_settings();
    prefs_get_int_in("Sound Master Volume", &sound_volume, 0, 63);
    prefs_get_int_in("Sound Music Volume", &sound_music_volume, 0, 63);
    prefs_get_int_in("Sound Speech Volume", &sound_speech_volume, 0, 63);
    prefs_get_int_in("Sound Effects Volume", &sound_effects_volume, 0, 63);
    sound_load_samples();
    music_init();
}

void sound_load_samples() {
    sound_samples_loaded = 0;
    exit_remove_handler(sound_free_samples);
    exit_add_handler(sound_free_samples);
    if (!sound_ready || !sound_effects || sound_effects_level != 0) return;
    load_set(MAXIMAL_BLOCK, false);
    sound_samples_loaded = 1;
}

void sound_load_samples_minimal() {
    if (!sound_ready || sound_effects_level == 0) return;
    load_set(MINIMAL_BLOCK, true);
    sound_samples_loaded = 1;
}

void sound_free_samples() {
    for (int32_t row = 0; row < SOUND_SAMPLES; row++) release_row(sound_sample_table[row]);
    sound_samples_loaded = 0;
}

void sound_set_master_volume(int32_t volume) {
    volume = std::clamp<int32_t>(volume, 0, 63);
    prefs_set_int("Sound Master Volume", volume);
    sound_volume = volume;
    sound_set_music_volume(volume);
}

void sound_set_music_volume(int32_t volume) {
    prefs_set_int("Sound Music Volume", volume);
    sound_music_volume = volume;
    music_set_stream_volume(volume);
}

int32_t sound_play(int32_t sample, int32_t volume, int32_t pan) {
    // Phrase numbers and call signs arrive here unchecked.
    if (!sound_ready || !sound_effects || !row_valid(sample)) return -1;
    const sound_sample& s = sound_sample_table[sample];
    if (!s.buffer) return -1;
    int32_t c = snd_find_free_channel();
    if (c < 0) return -1;
    // A slot whose sound has ended must not steer what plays on its channel next.
    for (int32_t* slot :
         {&sound_message_channel, &sound_speech_channel, &sound_warning_channel,
          &sound_view_loop_channel, &sound_afterburner_channel, &sound_stall_channel})
        if (*slot == c) *slot = -1;
    // Each play gets its own copy, so one sample can sound on several channels at once.
    snd_buffer* copy = snd_duplicate_buffer(s.buffer);
    if (!copy) return -1;
    channel_buffer[c] = copy;
    channel_row[c] = sample;
    snd_channel_start(sample, c, copy, s.rate, scaled(volume), pan, s.looping);
    return c;
}

int32_t sound_channel_sample(int32_t channel) {
    return playing_buffer(channel) ? channel_row[channel] : -1;
}

void sound_channel_set_volume(int32_t channel, int32_t volume) {
    if (snd_buffer* b = playing_buffer(channel)) snd_set_volume(b, scaled(volume));
}

void sound_channel_set_pan(int32_t channel, int32_t pan) {
    if (snd_buffer* b = playing_buffer(channel)) snd_set_pan(b, pan);
}

void sound_play_random_hit(int32_t volume, int32_t pan) {
    sound_play(SND_EXPLOSION_BIG + lib_looks_rand() % 3, volume, pan);
}

void sound_afterburner_on() {
    if (channel_plays_row(sound_afterburner_channel, SND_AFTERBURNER)) return;
    sound_afterburner_channel = sound_play(SND_AFTERBURNER, 5, CENTRE);
}

void sound_afterburner_level(int32_t volume) {
    if (!channel_plays_row(sound_afterburner_channel, SND_AFTERBURNER)) return;
    snd_set_volume(channel_buffer[sound_afterburner_channel], volume);
}

void sound_gun_start() {
    if (sound_gun_on) return;
    sound_play(SND_GUN, 60, CENTRE);
    sound_gun_on = 1;
}

void sound_gun_stop() {
    stop_channels_playing([](int32_t row) { return row == SND_GUN; });
    sound_gun_on = 0;
}

void sound_stall_warning() {
    if (sound_stall_on) return;
    sound_stall_channel = sound_play(SND_STALL, 30, CENTRE);
    sound_stall_on = 1;
}

void sound_stop_stall_warning() {
    stop_channels_playing([](int32_t row) { return row == SND_STALL; });
    sound_stall_on = 0;
}

void sound_play_click() {
    if (!view_is_cockpit()) return;
    int32_t c = sound_play(SND_CLICK, 20, CENTRE);
    sound_speech_channel = c;
}

void sound_play_speech(int32_t sample) {
    if (!sound_ready || !view_is_cockpit()) return;
    if (sample == SND_MISSION_ACCOMPLISHED && channel_valid(sound_speech_channel))
        snd_channel_stop(sound_speech_channel);
    if (playing_buffer(sound_speech_channel)) return;
    sound_speech_channel = sound_play(sample, 35, CENTRE);
    sound_last_speech = sample;
}

void sound_play_message(int32_t sample) {
    if (!sound_ready || !view_is_cockpit()) return;
    if (playing_buffer(sound_message_channel)) return;
    sound_message_channel = sound_play(sample, 45, CENTRE);
}

void sound_play_throttled(int32_t sample) {
    if (!sound_ready || !view_is_cockpit()) return;
    if (sample < SND_WARNING_FIRST || sample > SND_WARNING_LAST) return;
    int32_t& next = sound_warning_next[sample - SND_WARNING_FIRST];
    if (playing_buffer(sound_warning_channel) || global_time < next) return;
    sound_warning_channel = sound_play(sample, 20 * (sound_warning_percent / 100), CENTRE);
    next = global_time + sound_warning_delay * 200;
}

bool sound_count_explosions() {
    int n = 0;
    for (int32_t c = 0; c < SND_CHANNELS; c++) {
        int32_t row = sound_channel_sample(c);
        if ((row >= SND_HIT_SMALL && row <= SND_EXPLOSION_SMALL) || row == SND_SURFACE_TO_AIR) n++;
    }
    return n > 8;
}

void sound_view_loop_engine() {
    view_loop_switch(SND_ENGINE);
}
void sound_view_loop_heli() {
    view_loop_switch(SND_HELI);
}
void sound_view_loop_train() {
    view_loop_switch(SND_TRAIN);
}
void sound_view_loop_truck() {
    view_loop_switch(SND_TRUCK);
}
void sound_view_loop_tank() {
    view_loop_switch(SND_TANK);
}
void sound_view_loop_freefall() {
    view_loop_switch(SND_FREEFALL);
}
void sound_view_loop_powered() {
    view_loop_switch(SND_POWERED);
}

void sound_set_view_loop_state(int32_t state) {
    sound_view_loop_state = state;
}

void sound_update_view_loop(int32_t frequency) {
    if (!sound_ready || !sound_effects) return;
    int32_t volume = view_loop_volume;
    if (sound_view_loop_state != SND_ENGINE)
        frequency = 10525 + lib_looks_rand() % 1000;
    else if (view_get_mode() == 0)
        volume = 30;
    // The outside views set the own engine's volume from its distance themselves.
    frequency = std::clamp<int32_t>(frequency, 100, 30000);
    if (frequency < 5000) volume = volume * frequency / 5000;
    snd_buffer* b = playing_buffer(sound_view_loop_channel);
    if (!b) return;
    snd_set_volume(b, scaled(volume));
    snd_set_frequency(b, frequency);
}

void sound_set_view_loop_volume(int32_t volume) {
    view_loop_volume = volume;
    sound_channel_set_volume(sound_view_loop_channel, volume);
}

void sound_set_view_loop_pan(int32_t pan) {
    sound_channel_set_pan(sound_view_loop_channel, pan);
}

void sound_stop_view_loops() {
    stop_channels_playing(is_view_loop_row);
    sound_view_loop_state = -1;
    sound_view_loop_channel = -1;
}

void sound_stop_all() {
    for (int32_t c = 0; c < SND_CHANNELS; c++) snd_channel_stop(c);
    sound_message_channel = sound_speech_channel = -1;
    // Every loop is silent now: the next flight must be able to start its engine, gun and stall
    // warning again.
    sound_view_loop_state = sound_view_loop_channel = -1;
    sound_afterburner_channel = sound_stall_channel = sound_warning_channel = -1;
    sound_gun_on = sound_stall_on = 0;
}

void sound_reset_for_tests() {
    sound_free_samples();
    for (int32_t c = 0; c < SND_CHANNELS; c++) {
        channel_buffer[c] = nullptr;
        channel_row[c] = -1;
    }
    sound_message_channel = sound_speech_channel = sound_last_speech = -1;
    sound_afterburner_channel = sound_stall_channel = sound_warning_channel = -1;
    sound_view_loop_channel = sound_view_loop_state = -1;
    sound_stall_on = sound_gun_on = 0;
    for (int32_t& t : sound_warning_next) t = 0;
    sound_warning_percent = 100;
    sound_warning_delay = 0;
    view_loop_volume = 5;
    sound_effects = 1;
    sound_effects_level = 0;
    sound_volume = 63;
    sound_speech = sound_music = 1;
}

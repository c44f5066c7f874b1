// Music, result jingles and briefing speech streamed one file at a time through the 1 MB
// streaming buffer, kept filled 2 KB at a time by the "Music Reader Thread".
#pragma once
#include <cstdint>

struct file_handle;
struct snd_buffer;

enum : int32_t {
    MUSIC_RING = 0x100000,
    MUSIC_CHUNK = 0x800,
    MUSIC_RATE = 22000,
    MUSIC_NAME_SIZE = 80,
};

// The screens the track choice asks about, as bits of the shown mask.
enum : uint32_t {
    MUSIC_SHOWN_EUROPE_MAP = 1,
    MUSIC_SHOWN_LOG_ERROR_BOX = 2,
    MUSIC_SHOWN_QUIT_GAME = 4,
    MUSIC_SHOWN_VISUAL_PREFS = 8,
    MUSIC_SHOWN_AIRCRAFT_BUTTON = 16,
    MUSIC_SHOWN_TV_SCORES = 32,
};

struct music_track {
    char name[MUSIC_NAME_SIZE];
    int32_t looping;
    int32_t channels;  // 2 stereo, else mono
    int32_t loop_start;
    int32_t start_offset;
};

// Stream state.
extern file_handle* music_file;
extern snd_buffer* music_buffer;
extern int32_t music_write_head;
extern int32_t music_free_space;
extern int32_t music_last_position;
extern music_track music_current;
extern int32_t music_ended;
extern int32_t music_fading;
extern music_track music_saved;
extern int32_t music_nesting;  // 1 while a stream is set aside

// State reset and the reader thread (the end of sound_start).
void music_init();
void music_reset();

void music_start(const char* name, int32_t channels, int32_t rate, int32_t looping,
                 int32_t loop_start);
void music_restart();
void music_resume();
void music_stop();
void music_close();
bool music_is_playing();

void music_fill_chunk();
void music_update_space();
void music_fade_out();
void music_fade_out_busy();
void music_save_track();
void music_resume_previous();
// Sets the open stream's volume (0..63); nothing when no stream plays.
void music_set_stream_volume(int32_t volume);

// The file the track choice names for a game flow, a war zone and the screens shown, or null
// when no rule applies.
const char* music_choose_track(int32_t flow, int32_t zone, uint32_t shown);
// The front end tells which of those screens are on show (MUSIC_SHOWN_ bits); null: none.
extern uint32_t (*music_screens_shown)();
void music_choose_next_track();

// One pass of the reader thread's loop, and the thread itself.
void music_reader_step();
void music_reader_thread();

// Game sound: the 207 samples, loaded once into sound buffers (from a block file written the
// first time), and the play calls of the flight, the weapons, the drones and the cockpit.
#pragma once
#include <cstdint>

#include "game/sound/music.h"             // music and speech streams are part of game sound
#include "game/sound/speech.h"            // and so are the speech stack and the chatter
#include "library/sound/sound_device.h"  // sound_ready, sound_card, sound_address, sound_irq, sound_dma

struct snd_buffer;

enum : int32_t {
    SOUND_SAMPLES = 207,
    SOUND_MINIMAL_SAMPLES = 45,  // rows 0..44
    SOUND_NAME_SIZE = 24,
};

struct sound_sample {
    char file[SOUND_NAME_SIZE];  // empty on the row that ends the table
    int32_t rate;                // 11025 or 22050
    int32_t looping;
    int32_t length;      // bytes, at least 4, once loaded
    snd_buffer* buffer;  // null: not loaded
    int32_t minimal;     // in the minimal set
};

// Rows 0..206, then the empty end row.
extern sound_sample sound_sample_table[SOUND_SAMPLES + 1];

// Named rows.
enum : int32_t {
    SND_ENGINE = 0,
    SND_AFTERBURNER = 3,
    SND_HIT_SMALL = 7,
    SND_EXPLOSION_BIG = 8,
    SND_EXPLOSION_SMALL = 11,
    SND_GUN = 12,
    SND_SURFACE_TO_AIR = 21,
    SND_WARNING_FIRST = 25,
    SND_WARNING_LAST = 29,
    SND_STALL = 31,
    SND_CLICK = 32,
    SND_HELI = 33,
    SND_TRAIN = 34,
    SND_TANK = 35,
    SND_TRUCK = 36,
    SND_FREEFALL = 37,
    SND_POWERED = 38,
    SND_UNPOWERED = 39,
    SND_MISSION_ACCOMPLISHED = 159,
};

// Switches and volumes. sound_volume is the master volume 0..63; the music, speech and
// effects volumes are kept for the preference screen only.
extern int32_t sound_speech;
extern int32_t sound_music;
extern int32_t sound_effects;
extern int32_t sound_effects_level;  // 0 the full set, otherwise the minimal set
extern int32_t sound_volume;
extern int32_t sound_music_volume;
extern int32_t sound_speech_volume;
extern int32_t sound_effects_volume;
extern int32_t sound_samples_loaded;

// Slots: channel numbers, -1 none.
extern int32_t sound_message_channel;
extern int32_t sound_speech_channel;
extern int32_t sound_last_speech;
extern int32_t sound_afterburner_channel;
extern int32_t sound_stall_channel;
extern int32_t sound_stall_on;
extern int32_t sound_warning_channel;
extern int32_t sound_gun_on;
extern int32_t sound_view_loop_channel;
extern int32_t sound_view_loop_state;  // the looping row following the camera, -1 none
extern int32_t sound_warning_next[SND_WARNING_LAST - SND_WARNING_FIRST + 1];
// The threat-warning tone settings: volume percentage 0..200 and delay in seconds 0..10.
extern int32_t sound_warning_percent;
extern int32_t sound_warning_delay;

void sound_start();
void sound_load_samples();
void sound_load_samples_minimal();
void sound_free_samples();

void sound_set_master_volume(int32_t volume);
void sound_set_music_volume(int32_t volume);

// Volume 0..63 (scaled by the master volume), pan 0..0x10000; the channel or -1.
int32_t sound_play(int32_t sample, int32_t volume, int32_t pan);
void sound_channel_set_volume(int32_t channel, int32_t volume);
void sound_channel_set_pan(int32_t channel, int32_t pan);
// The row a channel was last started with while it still plays, else -1.
int32_t sound_channel_sample(int32_t channel);

void sound_play_random_hit(int32_t volume, int32_t pan);
void sound_afterburner_on();
void sound_afterburner_level(int32_t volume);
void sound_gun_start();
void sound_gun_stop();
void sound_stall_warning();
void sound_stop_stall_warning();
void sound_play_click();
void sound_play_speech(int32_t sample);
void sound_play_message(int32_t sample);
void sound_play_throttled(int32_t sample);
bool sound_count_explosions();

void sound_view_loop_engine();
void sound_view_loop_heli();
void sound_view_loop_train();
void sound_view_loop_truck();
void sound_view_loop_tank();
void sound_view_loop_freefall();
void sound_view_loop_powered();
void sound_set_view_loop_state(int32_t state);
void sound_update_view_loop(int32_t frequency);
void sound_set_view_loop_volume(int32_t volume);
void sound_set_view_loop_pan(int32_t pan);
void sound_stop_view_loops();

void sound_stop_all();

// Tests: every row unloaded and every slot and setting back to its start value.
void sound_reset_for_tests();

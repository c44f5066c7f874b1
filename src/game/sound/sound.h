// Game sound: samples, music and speech switches.
#pragma once
#include <cstdint>

#include "library/sound/sound_device.h"  // sound_card, sound_address, sound_irq, sound_dma

extern int32_t sound_speech;
extern int32_t sound_music;
extern int32_t sound_effects;
extern int32_t sound_effects_level;
extern int32_t sound_volume;

// Set once the first radio chatter of a flight was heard.
extern int32_t speech_first_chatter;

void sound_start();
void music_close();

void sound_load_samples_minimal();
void music_stop();
void music_resume();
void sound_set_view_loop_state(int32_t state);
void sound_view_loop_engine();
void sound_afterburner_on();
void sound_afterburner_level(int32_t level);
void sound_play_speech(int32_t sample);
void sound_stop_all();
void speech_stack_clear();
void speech_stack_pop();

// Stand-in until game sound is built.
#include "game/sound/sound.h"

int32_t sound_speech = 0;
int32_t sound_music = 0;
int32_t sound_effects = 0;
int32_t sound_effects_level = 0;
int32_t sound_volume = 63;
int32_t speech_first_chatter = 0;

void sound_start() {}
void music_close() {}

void sound_load_samples_minimal() {}
void music_stop() {}
void music_resume() {}
void sound_set_view_loop_state(int32_t) {}
void sound_view_loop_engine() {}
void sound_afterburner_on() {}
void sound_afterburner_level(int32_t) {}
void sound_play_speech(int32_t) {}
void sound_stop_all() {}
void speech_stack_clear() {}
void speech_stack_pop() {}

// Stand-in until game sound is built.
#include "game/sound/sound.h"

int32_t sound_speech = 0;
int32_t sound_music = 0;
int32_t sound_effects = 0;
int32_t sound_effects_level = 0;
int32_t sound_volume = 63;

void sound_start() {}
void music_close() {}

// Game sound: samples, music and speech switches.
#pragma once
#include <cstdint>

#include "library/sound/sound_device.h"  // sound_card, sound_address, sound_irq, sound_dma

extern int32_t sound_speech;
extern int32_t sound_music;
extern int32_t sound_effects;
extern int32_t sound_effects_level;
extern int32_t sound_volume;

void sound_start();
void music_close();

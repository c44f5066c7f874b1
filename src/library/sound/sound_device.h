// Sound channels over the platform's sound device: sixteen channels, one streaming buffer for
// music and speech, and the sound-card settings of the preference screen.
#pragma once
#include <cstdint>

struct snd_buffer;

enum : int32_t { SND_CHANNELS = 16, SND_STREAM_SIZE = 0x100000, SND_STREAM_RATE = 22050 };

// 1 once the sound device exists; without it every call below does nothing.
extern int32_t sound_ready;
// Kept for the sound preference screen; the device does not use them.
extern int32_t sound_card, sound_address, sound_irq, sound_dma;

// Window-thread handlers of requests 18, 20, 14, 15 and 16.
int dsound_create();
void dsound_release();
snd_buffer* dsound_create_buffer(int32_t size, int32_t rate, int32_t format);
void* dsound_duplicate_buffer(void* buffer);
void dsound_release_buffer(void* buffer);

// Scales: volume 0..64 to hundredths of a decibel, pan 0..0x10000 (0x8000 the centre).
int32_t snd_volume_to_db(int32_t volume);
int32_t snd_pan_to_db(int32_t pan);

snd_buffer* snd_create_buffer(int32_t size, int32_t rate, int32_t format);
snd_buffer* snd_duplicate_buffer(snd_buffer* buffer);
void snd_release_buffer(snd_buffer* buffer);

int snd_find_free_channel();
void snd_channel_start(int32_t sample, int channel, snd_buffer* buffer, int32_t frequency,
                       int32_t volume, int32_t pan, int32_t looping);
void snd_channel_stop(int channel);
int snd_channel_status(int channel);  // 2 playing, else 1
int snd_buffer_status(snd_buffer* buffer);

void snd_set_volume(snd_buffer* buffer, int32_t volume);
int32_t snd_get_volume(snd_buffer* buffer);
void snd_set_pan(snd_buffer* buffer, int32_t pan);
void snd_set_frequency(snd_buffer* buffer, int32_t hertz);
void snd_set_position(snd_buffer* buffer, int32_t offset);
int32_t snd_get_position(snd_buffer* buffer);
void snd_play(snd_buffer* buffer, int32_t looping);
void snd_buffer_stop(snd_buffer* buffer);
uint8_t* snd_buffer_lock(snd_buffer* buffer, int32_t offset, int32_t length);
int snd_buffer_unlock(snd_buffer* buffer, uint8_t* p, int32_t length);

snd_buffer* snd_stream_buffer(int32_t format);
void snd_stream_release();

void snd_pause_all();
void snd_resume_all();

void snd_load_settings();
void snd_set_card(int32_t value);
void snd_set_address(int32_t value);
void snd_set_irq(int32_t value);
void snd_set_dma(int32_t value);
int snd_driver_present();
void snd_stub();

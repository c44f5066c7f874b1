// Sound channels over the platform's sound device.
#pragma once
#include <cstdint>

int dsound_create();    // request 18
void dsound_release();  // request 20
void* dsound_create_buffer(int32_t size, int32_t rate, int32_t format);  // request 14
void* dsound_duplicate_buffer(void* buffer);  // request 15
void dsound_release_buffer(void* buffer);     // request 16

void snd_pause_all();
void snd_resume_all();

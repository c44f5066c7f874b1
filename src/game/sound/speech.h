// Spoken radio calls of a flight: the speech stack that the flight loop empties one sample a
// frame, threat call-outs made of three samples, and random background radio chatter.
#pragma once
#include <cstdint>

enum : int32_t { SPEECH_STACK_SIZE = 10 };

struct speech_stack_t {
    int32_t entries[SPEECH_STACK_SIZE];  // -1 when empty
    int32_t count;
};
extern speech_stack_t speech_stack;

// Chatter: the next chatter time (global_time ticks) and whether the first call was made.
extern int32_t speech_next_chatter_time;
extern int32_t speech_first_chatter;

void speech_stack_clear();
// 0, or -1 when the stack is full (the sample is dropped).
int32_t speech_stack_push(int32_t sample);
void speech_stack_pop();
void speech_say_phrase(int32_t number, int32_t first, int32_t second);
int32_t speech_callsign_sample();
void speech_radio_chatter();

// The rate the spoken calls are played at (the chat line's /speech sets it).
extern int32_t speech_sample_rate;

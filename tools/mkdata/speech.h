// The words of the game's voices, and their recording by a speech synthesiser when there is one.
#pragma once
#include <vector>

#include "tools/mkdata/mkdata.h"

struct speech_line {
    const char* text;   // null: the row is no voice
    const char* voice;  // the synthesiser's voice
    bool radio;         // heard over the radio (else the cockpit's own voice)
};

speech_line speech_line_of(int row);

// The rows 0 .. count - 1 spoken by espeak-ng at rate, working in scratch; a row stays empty
// when it is no voice, or when the machine has no espeak-ng (the caller synthesises instead).
std::vector<std::vector<double>> speech_render(const fs::path& scratch, int count, int rate);

// A 16-bit PCM WAV file's first channel, resampled to rate; empty when it is not one.
std::vector<double> wav_samples(const fs::path& p, int rate);

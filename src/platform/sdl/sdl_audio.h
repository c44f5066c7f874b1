// The SDL sound device: 44.1 kHz 16-bit stereo, mixed in SDL's audio thread.
#pragma once
#include "platform/backend.h"

namespace platform {

int32_t sdl_audio_open(audio_render_fn render);
void sdl_audio_close();

}  // namespace platform

// The headless sound devices. The null device plays nothing but moves every buffer on as the
// clock runs, so status and position queries behave; the capture device moves only when a
// test asks it for frames. VYR_AUDIO=none leaves the program without a sound device.
#pragma once
#include "platform/backend.h"

namespace platform {

int32_t headless_audio_open(audio_render_fn render);
void headless_audio_close();
// Null device: mixes (and drops) the frames that the clock says have played since the last call.
void headless_audio_advance();

// Whether the null device is open and playing, so that the clock moves its buffers on.
bool headless_audio_running();

void headless_audio_use_capture(bool on);
// Capture device: mixes the next frames into out (interleaved left/right); silence when closed.
void headless_audio_capture(int16_t* out, int32_t frames);

enum : int32_t {
    HEADLESS_AUDIO_RATE = 22050,
    // A device's buffer of 512 frames plays for this long: the null device is moved on as often.
    HEADLESS_AUDIO_BUFFER_MS = 512 * 1000 / HEADLESS_AUDIO_RATE
};

}  // namespace platform

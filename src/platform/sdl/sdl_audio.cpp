#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

namespace {

SDL_AudioDeviceID device = 0;
audio_render_fn render_fn = nullptr;  // set before the device starts, so the callback sees it

void callback(void*, Uint8* stream, int len) {
    render_fn(reinterpret_cast<int16_t*>(stream), len / 4);
}

// Silences stderr while SDL tries its drivers: the sound libraries below it print their own
// errors for every device they cannot open.
struct quiet_stderr {
    int saved = -1;
    quiet_stderr() {
        fflush(stderr);
        int null = open("/dev/null", O_WRONLY);
        if (null < 0) return;
        saved = dup(2);
        dup2(null, 2);
        close(null);
    }
    ~quiet_stderr() {
        if (saved < 0) return;
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
};

int32_t open_device(audio_render_fn render) {
    quiet_stderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    render_fn = render;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = callback;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    return have.freq;
}

}  // namespace

int32_t sdl_audio_open(audio_render_fn render) {
    if (device) return 0;
    if (env_get("VYR_AUDIO") == "none") return 0;
    int32_t rate = open_device(render);
    if (!rate) {
        fprintf(stderr, "SDL audio: no sound device (%s); the game runs without sound\n", SDL_GetError());
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return rate;
}

void sdl_audio_close() {
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform

#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

namespace {

SDL_AudioDeviceID device = 0;
audio_render_fn render_fn = nullptr;  // set before the device starts, so the callback sees it

void callback(void*, Uint8* stream, int len) {
    render_fn(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace

int32_t sdl_audio_open(audio_render_fn render) {
    if (device) return 0;
    if (env_get("VYR_AUDIO") == "none") return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "SDL audio: %s\n", SDL_GetError());
        return 0;
    }
    render_fn = render;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = callback;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) {
        fprintf(stderr, "SDL audio: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return have.freq;
}

void sdl_audio_close() {
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform

// The game's sound files: the sample blocks, a sample file and a streamed music file. Any bytes
// load (a damaged block is rebuilt from the samples) or end in a fatal error that names the
// file, and what loaded plays and mixes.
// Input: the choice (one byte: the full block, the minimal block, a sample file, a stream), a
// byte choosing the sample's row, then the file.
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/core/state.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "library/sound/sound_device.h"
#include "platform/headless/headless_audio.h"

namespace fs = std::filesystem;

namespace {

std::string first_fatal;

void record_fatal(int, const char* text) {
    if (first_fatal.empty()) first_fatal = text ? text : "?";
}

bool names(const std::string& text, const std::string& file) {
    std::string a = text, b = file;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo data's samples beside the fuzzer (build-fuzz/data), and the sound device, once.
void start_sound() {
    static bool started = false;
    if (started) return;
    started = true;
    fs::path data = fs::read_symlink("/proc/self/exe").parent_path() / "data";
    fs::copy(data / "sound", "sound",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    unsetenv("VYR_AUDIO");
    platform::headless_audio_use_capture(true);
    if (dsound_create() != 1) {
        fprintf(stderr, "sound_fuzz: no sound device\n");
        abort();
    }
}

// The host path of a DOS name under "sound\".
std::string host(const char* dos) {
    std::string s = dos;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

void play_some(uint8_t seed) {
    for (int32_t k = 0; k < 4; k++) {
        int32_t row = (seed + 53 * k) % SOUND_SAMPLES;
        sound_play(row, 63, 0x4000 * k);
    }
    int16_t mixed[2 * 512];
    platform::headless_audio_capture(mixed, 512);
    sound_stop_all();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    start_sound();
    if (size < 2) return 0;
    debug_reset_for_tests();
    debug_init();
    first_fatal.clear();
    debug_set_exit_hook(record_fatal);
    sound_reset_for_tests();
    music_reset();
    speech_stack_clear();
    view_mode = 0;
    global_time = 0;
    game_mode = 0;
    gameflow_set(3);
    sound_effects = 1;
    const uint8_t* file = data + 2;
    const size_t length = size - 2;
    std::string damaged;
    std::vector<uint8_t> kept;
    switch (data[0] % 4) {
        case 0:
        case 1: {
            // A block as the last start left it: it loads, or it is rebuilt from the samples.
            bool minimal = data[0] % 4 == 1;
            damaged = minimal ? "sound/minimal.blk" : "sound/maximal.blk";
            fuzz_write(damaged.c_str(), file, length);
            sound_effects_level = minimal ? 1 : 0;
            if (minimal)
                sound_load_samples_minimal();
            else
                sound_load_samples();
            fs::remove(damaged);
            damaged.clear();
            break;
        }
        case 2: {
            // One sample file, the blocks gone, so the full set is built from the samples.
            int32_t row = data[1] % SOUND_SAMPLES;
            damaged = host(sound_sample_table[row].file);
            kept = read_all(damaged);
            fuzz_write(damaged.c_str(), file, length);
            fs::remove("sound/maximal.blk");
            sound_effects_level = 0;
            sound_load_samples();
            fs::remove("sound/maximal.blk");
            break;
        }
        default: {
            damaged = "sound/theme.raw";
            kept = read_all(damaged);
            fuzz_write(damaged.c_str(), file, length);
            music_start("sound\\theme.raw", data[1] % 2 + 1, 22000, data[1] & 2, data[1] >> 2);
            for (int i = 0; i < 8 && music_is_playing(); i++) {
                music_update_space();
                music_fill_chunk();
            }
            // Closed at once: the fade-out of a stop waits for a clock this run has not.
            music_close();
            break;
        }
    }
    if (!first_fatal.empty())
        FUZZ_CHECK(!damaged.empty() && names(first_fatal, fs::path(damaged).filename().string()));
    else if (sound_samples_loaded)
        play_some(data[1]);
    sound_free_samples();
    if (!kept.empty()) fuzz_write(damaged.c_str(), kept.data(), kept.size());
    debug_set_exit_hook(fuzz_keep_going);
    return 0;
}

// Game sound on the capture device: nothing plays on until the test mixes frames. The test works
// in its own folder, where it writes small sample files of its own.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/sound/music.h"
#include "game/sound/neighbours.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "library/os/file.h"
#include "library/sound/sound_device.h"
#include "platform/headless/headless_audio.h"
#include "support/temp_dir.h"

struct GameSound : ::testing::Test {
    temp_dir dir{true};

    void SetUp() override {
        unsetenv("VYR_AUDIO");
        platform::headless_audio_use_capture(true);
        ASSERT_EQ(dsound_create(), 1);
        std::filesystem::create_directories(dir.path / "sound");
        sound_reset_for_tests();
        music_reset();
        speech_stack_clear();
        view_mode = 0;
        global_time = 0;
        acceleration = 1;
        game_mode = 0;
        gameflow_set(3);
    }
    void TearDown() override {
        sound_stop_all();
        music_reset();
        sound_reset_for_tests();
        dsound_release();
        platform::headless_audio_use_capture(false);
    }

    // The host path of a row's file.
    std::filesystem::path path_of(int row) const {
        std::string name = sound_sample_table[row].file;
        return dir.path / "sound" / name.substr(6);
    }
    void write_file(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) const {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A row's file of n bytes of one value.
    void write_sample(int row, size_t n, uint8_t value) const {
        write_file(path_of(row), std::vector<uint8_t>(n, value));
    }
    // Every row of the table, each a distinct level, the rows first .. last.
    void write_rows(int first, int last, size_t n = 300) const {
        for (int row = first; row <= last; row++)
            write_sample(row, n, static_cast<uint8_t>(0x90 + row % 64));
    }
    std::vector<uint8_t> read_host(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    }
    // The bytes a loaded row's buffer holds.
    static std::vector<uint8_t> buffer_bytes(snd_buffer* b, int32_t length) {
        uint8_t* p = snd_buffer_lock(b, 0, length);
        if (!p) return {};
        std::vector<uint8_t> out(p, p + length);
        snd_buffer_unlock(b, p, 0);
        return out;
    }
    static std::vector<int16_t> mix(int32_t frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        platform::headless_audio_capture(out.data(), frames);
        return out;
    }
    // Mean absolute level of the left channel.
    static double level(const std::vector<int16_t>& frames) {
        double sum = 0;
        for (size_t i = 0; i < frames.size(); i += 2) sum += std::abs(frames[i]);
        return frames.empty() ? 0 : sum / (static_cast<double>(frames.size()) / 2);
    }
};

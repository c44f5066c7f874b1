// A flight's sounds as the capture device hears them: the engine loop throughout, a gun burst and
// an explosion. The mix is written as a WAV file (kept in VYR_WAV when that names a file) and
// read back, and its levels show each sound where it was played.
#include <cstdlib>

#include "game/sound/sound_fixture.h"

namespace {

constexpr int32_t RATE = platform::HEADLESS_AUDIO_RATE;

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::vector<uint8_t> wav_of(const std::vector<int16_t>& frames) {
    std::vector<uint8_t> b;
    uint32_t data = static_cast<uint32_t>(frames.size() * 2);
    for (char c : std::string("RIFF")) b.push_back(static_cast<uint8_t>(c));
    put32(b, 36 + data);
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 2);
    put32(b, RATE);
    put32(b, RATE * 4);
    put16(b, 4);
    put16(b, 16);
    for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
    put32(b, data);
    for (int16_t s : frames) put16(b, static_cast<uint16_t>(s));
    return b;
}

// The frames of a 16-bit stereo WAV file at the capture rate; empty when it is not one.
std::vector<int16_t> frames_of(const std::vector<uint8_t>& b) {
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        get_le16(b.data() + 22) != 2 || get_le32(b.data() + 24) != static_cast<uint32_t>(RATE) ||
        get_le16(b.data() + 34) != 16)
        return {};
    uint32_t n = get_le32(b.data() + 40);
    if (44 + n > b.size()) return {};
    std::vector<int16_t> out(n / 2);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = static_cast<int16_t>(get_le16(b.data() + 44 + 2 * i));
    return out;
}

// Root-mean-square level of the left channel from second a to second b.
double rms(const std::vector<int16_t>& f, double a, double b) {
    size_t from = static_cast<size_t>(a * RATE),
           to = std::min(f.size() / 2, static_cast<size_t>(b * RATE));
    double sum = 0;
    for (size_t i = from; i < to; i++) sum += static_cast<double>(f[2 * i]) * f[2 * i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

}  // namespace

TEST_F(GameSound, AFlightsEngineGunAndExplosionAreHeardWhereTheyArePlayed) {
    // The engine: a soft buzz holding whole periods; the gun: a crack every 220 samples; the
    // explosion: a loud burst of noise dying away.
    std::vector<uint8_t> engine(1100);
    for (size_t i = 0; i < engine.size(); i++)
        engine[i] = static_cast<uint8_t>(128 + (i % 100 < 50 ? 30 : -30));
    std::vector<uint8_t> gun(2200, 0x80);
    for (size_t i = 0; i < gun.size(); i++)
        if (i % 220 < 40) gun[i] = static_cast<uint8_t>(i % 2 ? 250 : 6);
    std::vector<uint8_t> blast(8000);
    uint32_t seed = 7;
    for (size_t i = 0; i < blast.size(); i++) {
        seed = seed * 1103515245u + 12345u;
        double env = 1.0 - static_cast<double>(i) / blast.size();
        blast[i] = static_cast<uint8_t>(
            128 + static_cast<int>((static_cast<int>((seed >> 16) % 255) - 127) * env));
    }
    write_file(path_of(SND_ENGINE), engine);
    write_file(path_of(SND_GUN), gun);
    for (int row : {8, 9, 10}) write_file(path_of(row), blast);
    sound_load_samples();

    // The flight: 150 frames of 20 ms, the engine following the camera from the start.
    std::vector<int16_t> all;
    sound_view_loop_engine();
    for (int frame = 0; frame < 150; frame++) {
        if (frame == 50) sound_gun_start();
        if (frame == 75) sound_gun_stop();
        if (frame == 100) sound_play_random_hit(63, 0x8000);
        sound_update_view_loop(11025);
        std::vector<int16_t> part = mix(RATE / 50);
        all.insert(all.end(), part.begin(), part.end());
    }
    std::filesystem::path wav = dir.path / "flight.wav";
    write_file(wav, wav_of(all));
    if (const char* keep = std::getenv("VYR_WAV"))
        std::filesystem::copy_file(wav, keep, std::filesystem::copy_options::overwrite_existing);

    std::vector<int16_t> heard = frames_of(read_host(wav));
    ASSERT_EQ(heard.size(), static_cast<size_t>(150 * (RATE / 50) * 2));
    double engine_only = rms(heard, 0.1, 0.9);
    EXPECT_GT(engine_only, 500) << "the engine is heard from the start";
    EXPECT_GT(rms(heard, 1.05, 1.45), 2 * engine_only) << "the gun burst";
    EXPECT_NEAR(rms(heard, 1.6, 1.95), engine_only, engine_only * 0.1) << "the gun has stopped";
    EXPECT_GT(rms(heard, 2.0, 2.2), 3 * engine_only) << "the explosion";
    EXPECT_NEAR(rms(heard, 2.6, 2.95), engine_only, engine_only * 0.1) << "the explosion is over";
}

// The demo data's sounds, measured as a listener would judge them: every sample of the table is
// there at its length and rate, one-shots start and end on silence, loops wrap without a click,
// blasts die away, warning tones hold a pitch, the engine is steady, radio voices come in
// syllables, and the music tracks are stereo and long enough to stream.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/sound/sound.h"
#include "support/run_vyr.h"

namespace {

namespace fs = std::filesystem;

std::vector<int> centred(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> b(std::istreambuf_iterator<char>(in), {});
    std::vector<int> v(b.size());
    for (size_t i = 0; i < b.size(); i++) v[i] = b[i] - 128;
    return v;
}

double rms(const std::vector<int>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; i++) sum += static_cast<double>(v[i]) * v[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// How much the level changes from one window to the next: the spread of window levels over
// their mean.
double level_spread(const std::vector<int>& v, size_t window) {
    std::vector<double> levels;
    for (size_t at = 0; at + window <= v.size(); at += window)
        levels.push_back(rms(v, at, at + window));
    double mean = 0, var = 0;
    for (double l : levels) mean += l;
    mean /= static_cast<double>(levels.size());
    for (double l : levels) var += (l - mean) * (l - mean);
    return std::sqrt(var / static_cast<double>(levels.size())) / mean;
}

// The pitch of the sounding parts, from their zero crossings.
double pitch(const std::vector<int>& v, int rate) {
    size_t crossings = 0, sounding = 0;
    int last = 0;
    for (int s : v) {
        if (std::abs(s) > 3) sounding++;
        if (s == 0) continue;
        if (last != 0 && (s > 0) != (last > 0)) crossings++;
        last = s;
    }
    return sounding ? crossings / 2.0 / (static_cast<double>(sounding) / rate) : 0;
}

struct DemoSound : ::testing::Test {
    static inline vyr_fixture* f = nullptr;
    static void SetUpTestSuite() { f = new vyr_fixture; }
    static void TearDownTestSuite() {
        delete f;
        f = nullptr;
    }
    static std::vector<int> row(int r) {
        std::string name = sound_sample_table[r].file;
        return centred(f->data / "sound" / name.substr(6));
    }
};

}  // namespace

TEST_F(DemoSound, EverySampleIsThereAtItsRateAndStartsAndEndsOnSilence) {
    ASSERT_FALSE(f->data.empty());
    int two_byte_files = 0;
    for (int r = 0; r < SOUND_SAMPLES; r++) {
        const sound_sample& s = sound_sample_table[r];
        std::vector<int> v = row(r);
        if (v.size() == 2) {
            two_byte_files++;
            continue;
        }
        EXPECT_GE(v.size(), static_cast<size_t>(s.rate / 10)) << s.file;
        EXPECT_GT(rms(v, 0, v.size()), 8) << s.file << " is all but silent";
        if (s.looping) {
            // The wrap from the end to the start is no bigger a step than the sound makes itself.
            int largest = 0;
            for (size_t i = 1; i < v.size(); i++)
                largest = std::max(largest, std::abs(v[i] - v[i - 1]));
            EXPECT_LE(std::abs(v.front() - v.back()), largest) << s.file;
        } else {
            EXPECT_LE(std::abs(v.front()), 6) << s.file;
            EXPECT_LE(std::abs(v.back()), 6) << s.file;
        }
    }
    EXPECT_EQ(two_byte_files, 1) << "one file exercises the smallest record";
    EXPECT_FALSE(fs::exists(f->data / "sound" / "maximal.blk"));
    EXPECT_FALSE(fs::exists(f->data / "sound" / "minimal.blk"));
}

TEST_F(DemoSound, EachKindOfSoundHasItsCharacter) {
    // Blasts and crashes die away.
    for (int r : {5, 6, 8, 9, 10, 11, 16, 42, 43}) {
        std::vector<int> v = row(r);
        size_t q = v.size() / 4;
        EXPECT_GT(rms(v, 0, q), 3 * rms(v, 3 * q, v.size())) << sound_sample_table[r].file;
    }
    // Warning tones hold a pitch a pilot hears at once.
    for (int r = SND_WARNING_FIRST; r <= SND_WARNING_LAST; r++) {
        double hz = pitch(row(r), sound_sample_table[r].rate);
        EXPECT_GT(hz, 500) << sound_sample_table[r].file;
        EXPECT_LT(hz, 2500) << sound_sample_table[r].file;
    }
    // The engine and the afterburner are steady; radio voices come and go in syllables.
    EXPECT_LT(level_spread(row(SND_ENGINE), 551), 0.15);
    EXPECT_LT(level_spread(row(SND_AFTERBURNER), 551), 0.25);
    for (int r : {49, 51, 59, 100, 131, 159, 165, 184, 195, 206})
        EXPECT_GT(level_spread(row(r), 330), 0.4) << sound_sample_table[r].file;
    // The gun is a rattle: rounds with quiet between them, a hundred a second.
    std::vector<int> gun = row(SND_GUN);
    size_t quiet = 0;
    for (int s : gun) quiet += std::abs(s) < 6;
    EXPECT_GT(quiet, gun.size() / 4);
    EXPECT_GT(level_spread(gun, 22), 0.5);
}

TEST_F(DemoSound, TheMusicTracksAreStereoTunesLongEnoughToStream) {
    struct track {
        const char* name;
        double seconds;
    } tracks[] = {{"theme.raw", 24}, {"syria.raw", 10},  {"china.raw", 10},
                  {"greek.raw", 10}, {"death.raw", 3},   {"fail.raw", 3},
                  {"medal.raw", 3},  {"success.raw", 3}, {"outstand.raw", 3}};
    for (const track& t : tracks) {
        std::vector<int> v = centred(f->data / "sound" / t.name);
        ASSERT_EQ(v.size() % 2, 0u) << t.name;
        EXPECT_GE(static_cast<double>(v.size()) / (2 * 22000), t.seconds) << t.name;
        std::vector<int> left, right;
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            left.push_back(v[i]);
            right.push_back(v[i + 1]);
        }
        EXPECT_GT(rms(left, 0, left.size()), 8) << t.name;
        EXPECT_NE(left, right) << t.name << " is stereo";
        // Notes start and stop: the level moves from one eighth of a second to the next.
        EXPECT_GT(level_spread(left, 2750), 0.1) << t.name;
    }
    EXPECT_GT(fs::file_size(f->data / "sound" / "theme.raw"), 0x100000u) << "longer than the ring";
}

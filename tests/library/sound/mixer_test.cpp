/*
 * These tests fill buffers with known bytes, set volume, pan, frequency or position, start them
 * and compare the rendered samples or the reported byte position with values worked out by hand.
 * The mixer keeps its buffers and their play state between calls, so a render carries on where the
 * last one stopped. The fixture resets it around a test, and tests that start a new buffer per row
 * reset it again, because a voice still looping from an earlier row would be added to the next.
 * Buffers a test does not release are left to that reset.
 */
#include "library/sound/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The mixer alone at the capture rate: one output frame per frame of a 22050 Hz buffer.
struct Mixer : ::testing::Test {
    void SetUp() override { mixer_reset(22050); }
    void TearDown() override { mixer_reset(22050); }

    // Repeats the bytes of one frame over the whole buffer, so the expected sample does not depend
    // on where a render stands. Passing two samples as one frame gives an alternating signal
    // instead.
    static snd_buffer* make(int32_t format, const std::vector<uint8_t>& frame, int32_t frames) {
        snd_buffer* b = mixer_create(static_cast<int32_t>(frame.size()) * frames, 22050, format);
        uint8_t* p = mixer_lock(b, 0, mixer_size(b));
        for (int32_t i = 0; i < mixer_size(b); i++) p[i] = frame[i % frame.size()];
        mixer_unlock(b, p, mixer_size(b));
        return b;
    }
    // The output is interleaved: frame n has its left sample at 2n and its right one at 2n + 1.
    static std::vector<int16_t> mix(int32_t frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        mixer_render(out.data(), frames);
        return out;
    }
};

}  // namespace

// Formats 4 and 5 are mono with 8 and 16 bits, 6 and 7 the same in stereo. Eight-bit samples are
// unsigned around 128, so 200 becomes (200 - 128) * 256 = 18432. Sixteen-bit ones are signed with
// the low byte first: 0x18, 0xFC is 0xFC18, or -1000.
TEST_F(Mixer, FormatsBecomeSigned16BitLeftAndRight) {
    struct row {
        int32_t format;
        std::vector<uint8_t> frame;
        int16_t left, right;
    } rows[] = {
        {4, {200}, 72 * 256, 72 * 256},
        {4, {0}, -32768, -32768},
        {5, {0xE8, 0x03}, 1000, 1000},
        {6, {255, 0}, 127 * 256, -32768},
        {7, {0xE8, 0x03, 0x18, 0xFC}, 1000, -1000},
    };
    for (const row& r : rows) {
        mixer_reset(22050);
        snd_buffer* b = make(r.format, r.frame, 200);
        mixer_play(b, true);
        std::vector<int16_t> out = mix(4);
        // Looking at the second frame also checks the step from frame to frame: a step of two
        // bytes in format 7 would put -1000 on the left.
        EXPECT_EQ(out[2], r.left) << r.format;
        EXPECT_EQ(out[3], r.right) << r.format;
    }
}

// Pan is in hundredths of a decibel and only weakens the side turned away from: -2000 is -20 dB on
// the right, a factor of 0.1, or 3277 of 32768.
TEST_F(Mixer, PanSetsTheBalance) {
    struct row {
        int32_t pan;
        int32_t left, right;  // per 32768 of full scale
    } rows[] = {{0, 32768, 32768}, {-10000, 32768, 0}, {10000, 0, 32768}, {-2000, 32768, 3277}};
    for (const row& r : rows) {
        mixer_reset(22050);
        snd_buffer* b = make(5, {0xFF, 0x7F}, 100);  // 32767
        mixer_set_pan(b, r.pan);
        mixer_play(b, true);
        std::vector<int16_t> out = mix(2);
        EXPECT_NEAR(out[0], r.left * 32767 / 32768, 1) << r.pan;
        EXPECT_NEAR(out[1], r.right * 32767 / 32768, 1) << r.pan;
    }
}

// Volume is in hundredths of a decibel too: -600 scales 16384 by about 0.501 to 8211. Values above
// 0 do not amplify, and -10000 or less is silence.
TEST_F(Mixer, VolumeAttenuatesAndSilenceIsExact) {
    struct row {
        int32_t centibels;
        int32_t expect;
    } rows[] = {{0, 16384}, {-600, 8211}, {-2000, 1638}, {-10000, 0}, {-20000, 0}, {500, 16384}};
    for (const row& r : rows) {
        mixer_reset(22050);
        snd_buffer* b = make(5, {0x00, 0x40}, 100);  // 16384
        mixer_set_volume(b, r.centibels);
        mixer_play(b, true);
        EXPECT_NEAR(mix(2)[0], r.expect, 2) << r.centibels;
    }
}

TEST_F(Mixer, VoicesAddUpAndClip) {
    snd_buffer* a = make(5, {0x00, 0x60}, 100);  // 24576
    snd_buffer* b = mixer_duplicate(a);
    mixer_play(a, true);
    EXPECT_EQ(mix(1)[0], 24576);
    mixer_play(b, true);
    // 24576 + 24576 = 49152 does not fit in 16 bits; the sum has to stop at 32767 rather than wrap
    // to a negative sample.
    EXPECT_EQ(mix(1)[0], 32767);
}

// Bytes used are frames * frequency / 22050 * frame size: 1000 frames at 44100 in format 7 take
// 2000 * 4 = 8000. Frequency 0 stands for the rate the buffer was created with.
TEST_F(Mixer, TwiceTheFrequencyConsumesTwiceTheBytes) {
    struct row {
        int32_t format, frequency, frames, bytes;
    } rows[] = {{4, 22050, 1000, 1000}, {4, 44100, 1000, 2000}, {4, 11025, 1000, 500},
                {7, 22050, 1000, 4000}, {7, 44100, 1000, 8000}, {4, 0, 1000, 1000}};
    for (const row& r : rows) {
        mixer_reset(22050);
        snd_buffer* b = mixer_create(100000, 22050, r.format);
        mixer_set_frequency(b, r.frequency);
        mixer_play(b, false);
        mix(r.frames);
        EXPECT_EQ(mixer_get_position(b), r.bytes) << r.format << " at " << r.frequency;
    }
}

// The source advances half a sample per output frame, so output frame 1 lies midway between 0 and
// 4096, and frame 3 midway between 4096 and the next 0.
TEST_F(Mixer, HalfSpeedInterpolatesBetweenSamples) {
    snd_buffer* b = make(5, {0x00, 0x00, 0x00, 0x10}, 50);  // 0, 4096, 0, 4096 ...
    mixer_set_frequency(b, 11025);
    mixer_play(b, true);
    std::vector<int16_t> out = mix(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2048);
    EXPECT_EQ(out[4], 4096);
    EXPECT_EQ(out[6], 2048);
}

// In format 7 the 100 bytes are 25 frames, so 30 frames end at 120 - 100 = 20.
TEST_F(Mixer, ALoopWraps) {
    struct row {
        int32_t format, frames, position;
    } rows[] = {{4, 250, 50}, {4, 100, 0}, {4, 200, 0}, {4, 99, 99}, {7, 25, 0}, {7, 30, 20}};
    for (const row& r : rows) {
        mixer_reset(22050);
        snd_buffer* b = mixer_create(100, 22050, r.format);
        mixer_play(b, true);
        mix(r.frames);
        EXPECT_TRUE(mixer_playing(b)) << r.frames;
        // A play position is always inside the buffer, never its size.
        EXPECT_EQ(mixer_get_position(b), r.position) << r.format << " after " << r.frames;
    }
}

TEST_F(Mixer, AOneShotEndsAndFallsSilent) {
    snd_buffer* b = make(4, {255}, 100);
    mixer_play(b, false);
    std::vector<int16_t> out = mix(150);
    EXPECT_FALSE(mixer_playing(b));
    // A finished one-shot rests at the buffer size, which tells it apart from a loop that has just
    // wrapped to 0.
    EXPECT_EQ(mixer_get_position(b), 100);
    EXPECT_NE(out[2 * 99], 0);
    for (int i = 100; i < 150; i++) ASSERT_EQ(out[2 * i], 0) << i;
    mixer_play(b, false);  // played again: from the top
    mix(10);
    EXPECT_EQ(mixer_get_position(b), 10);
}

// The rows build on each other: a refused value leaves the 400 set by the first row. The size
// itself is refused, and 998 is rounded down to the four-byte frame at 996.
TEST_F(Mixer, PositionsOutsideTheBufferAreRefused) {
    snd_buffer* b = mixer_create(1000, 22050, 7);
    struct row {
        int32_t set, get;
    } rows[] = {{400, 400}, {-4, 400}, {1000, 400}, {998, 996}, {0, 0}};
    for (const row& r : rows) {
        mixer_set_position(b, r.set);
        EXPECT_EQ(mixer_get_position(b), r.get) << r.set;
    }
}

TEST_F(Mixer, DuplicatesShareSampleDataButNotTheirPlayState) {
    snd_buffer* a = make(4, {10}, 100);
    snd_buffer* b = mixer_duplicate(a);
    ASSERT_NE(b, nullptr);
    mixer_play(b, false);
    mix(30);
    EXPECT_EQ(mixer_get_position(a), 0);
    EXPECT_EQ(mixer_get_position(b), 30);
    mixer_release(a);  // the copy keeps the data alive
    uint8_t* p = mixer_lock(b, 0, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 10);
    mixer_unlock(b, p, 1);
    EXPECT_EQ(mixer_live_buffers(), 1);
}

// A released buffer, the address of an int and null must all be turned away without using what
// they point at.
TEST_F(Mixer, ForeignPointersAreIgnored) {
    snd_buffer* b = mixer_create(100, 22050, 4);
    mixer_release(b);
    int local = 0;
    auto* foreign = reinterpret_cast<snd_buffer*>(&local);
    for (snd_buffer* p : {b, foreign, static_cast<snd_buffer*>(nullptr)}) {
        mixer_play(p, true);
        EXPECT_FALSE(mixer_playing(p));
        EXPECT_EQ(mixer_get_position(p), -1);
        EXPECT_EQ(mixer_lock(p, 0, 1), nullptr);
        EXPECT_EQ(mixer_duplicate(p), nullptr);
        mixer_release(p);
    }
}

// A duplicate needs a place in the pool as well, even though it shares its sample data. One
// release makes room for exactly one new buffer.
TEST_F(Mixer, AFullPoolRefusesNewBuffers) {
    std::vector<snd_buffer*> made;
    for (int i = 0; i < MIX_MAX_BUFFERS; i++) made.push_back(mixer_create(100, 22050, 4));
    for (snd_buffer* b : made) ASSERT_NE(b, nullptr);
    EXPECT_EQ(mixer_create(100, 22050, 4), nullptr);
    EXPECT_EQ(mixer_duplicate(made[0]), nullptr);
    mixer_release(made[7]);
    EXPECT_NE(mixer_create(100, 22050, 4), nullptr);
}

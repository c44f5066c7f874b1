/*
 * These tests drive the sound library from buffers and channels down to the samples that come out.
 * With the capture device a test starts sounds, asks for a number of frames and then looks at
 * samples, positions and statuses; the last device tests run with no device and with one that
 * follows the clock. A started channel owns its buffer: stopping it, starting over it or searching
 * for a free channel after the sound has ended releases the buffer, so the pointer is stale from
 * then on. Throughout, status 1 means idle and 2 means playing.
 */
#include "library/sound/sound_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "library/config/prefs.h"
#include "library/sound/mixer.h"
#include "library/system/timer.h"
#include "platform/headless/headless_audio.h"

namespace {

// The capture device: nothing moves until the test mixes frames.
struct CaptureSound : ::testing::Test {
    // Capture is chosen before the device is created, and given up again only after the device is
    // released. The environment variable is cleared first, since the value "none" would leave the
    // library without a device.
    void SetUp() override {
        unsetenv("VYR_AUDIO");
        platform::headless_audio_use_capture(true);
        ASSERT_EQ(dsound_create(), 1);
        ASSERT_EQ(sound_ready, 1);
    }
    void TearDown() override {
        for (int c = 0; c < SND_CHANNELS; c++) snd_channel_stop(c);
        dsound_release();
        platform::headless_audio_use_capture(false);
    }
    // A buffer whose every byte is value.
    static snd_buffer* filled(int32_t size, int32_t rate, int32_t format, uint8_t value) {
        snd_buffer* b = snd_create_buffer(size, rate, format);
        uint8_t* p = snd_buffer_lock(b, 0, size);
        // A failed creation or lock hands b back unfilled, so the calling test sees the failure in
        // its own checks.
        if (!p) return b;
        for (int32_t i = 0; i < size; i++) p[i] = value;
        snd_buffer_unlock(b, p, size);
        return b;
    }
    static std::vector<int16_t> mix(int32_t frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        platform::headless_audio_capture(out.data(), frames);
        return out;
    }
};

}  // namespace

// The rows agree with 64000 / volume - 1000 as the attenuation in hundredths of a decibel: 63
// gives 1015 - 1000 = 15 and 32 gives 2000 - 1000 = 1000. Volume 1 would give 63000 and is held at
// 10000, as are 0 and negative values; above 64 there is no gain.
TEST(SoundScales, VolumeToAttenuation) {
    struct row {
        int32_t volume, db;
    } rows[] = {{64, 0}, {63, -15}, {32, -1000}, {1, -10000}, {0, -10000}, {-5, -10000}, {100, 0}};
    for (const row& r : rows) EXPECT_EQ(snd_volume_to_db(r.volume), r.db) << r.volume;
}

// 0x8000 is the middle and each 0x8000 away from it is worth 10000: 0x4000 gives -16384 * 10000 /
// 32768 = -5000. Values outside 0 to 0x10000 are held at the ends.
TEST(SoundScales, PanToAttenuation) {
    struct row {
        int32_t pan, db;
    } rows[] = {{0, -10000},      {0x4000, -5000}, {0x8000, 0},      {0xC000, 5000},
                {0x10000, 10000}, {-1, -10000},    {0x20000, 10000}, {0x7FFFFFFF, 10000}};
    for (const row& r : rows) EXPECT_EQ(snd_pan_to_db(r.pan), r.db) << std::hex << r.pan;
}

// Reading back turns the attenuation into a volume again, as 64000 / (1000 + attenuation). Volumes
// 0 and 1 were both held at 10000, so both come back as 64000 / 11000 = 5: silence does not
// survive the round trip.
TEST_F(CaptureSound, VolumeReadsBackThroughTheInverseScale) {
    struct row {
        int32_t set, get;
    } rows[] = {{64, 64}, {63, 63}, {32, 32}, {0, 5}, {1, 5}};
    snd_buffer* b = snd_create_buffer(1000, 22050, 4);
    ASSERT_NE(b, nullptr);
    for (const row& r : rows) {
        snd_set_volume(b, r.set);
        EXPECT_EQ(snd_get_volume(b), r.get) << r.set;
    }
    snd_release_buffer(b);
}

TEST_F(CaptureSound, StreamBufferIsReplacedOnlyWhenItsKindChanges) {
    snd_buffer* mono = snd_stream_buffer(4);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mixer_size(mono), SND_STREAM_SIZE);
    EXPECT_EQ(snd_stream_buffer(4), mono);
    snd_play(mono, 1);
    snd_buffer* stereo = snd_stream_buffer(6);
    ASSERT_NE(stereo, nullptr);
    // The new buffer may have been given the address of the old one, so a valid pointer alone
    // proves nothing; what matters is that the mono sound no longer plays.
    EXPECT_FALSE(mixer_valid(mono) && mixer_playing(mono));
    EXPECT_EQ(snd_stream_buffer(7), stereo);  // every code but 4 asks for stereo
    // The replacement starts idle: the play state of the mono buffer is not carried over.
    EXPECT_EQ(snd_buffer_status(stereo), 1);
}

// Channels are handed out from the lowest number up. The channels get duplicates, so each can
// release its own buffer while the sample stays usable.
TEST_F(CaptureSound, SeventeenthLoopingSoundGetsNoChannel) {
    snd_buffer* sample = snd_create_buffer(500, 22050, 4);
    for (int i = 0; i < SND_CHANNELS; i++) {
        int c = snd_find_free_channel();
        ASSERT_EQ(c, i);
        snd_channel_start(i, c, snd_duplicate_buffer(sample), 22050, 64, 0x8000, 1);
    }
    // At one byte per frame this is ten passes through the 500 bytes.
    mix(5000);  // loops never end by themselves
    EXPECT_EQ(snd_find_free_channel(), -1);
    // The second search shows that the failed first one did not free a looping channel.
    EXPECT_EQ(snd_find_free_channel(), -1);
    for (int c = 0; c < SND_CHANNELS; c++) EXPECT_EQ(snd_channel_status(c), 2);
    snd_channel_stop(9);
    EXPECT_EQ(snd_channel_status(9), 1);
    EXPECT_EQ(snd_find_free_channel(), 9);
}

// An ended sound keeps its buffer until someone looks for a channel. Its status is idle after the
// 100 frames, yet the buffer is still valid; the next search releases it and returns its channel.
TEST_F(CaptureSound, FindingAChannelReleasesFinishedBuffers) {
    snd_buffer* b = snd_create_buffer(100, 22050, 4);
    snd_channel_start(1, 0, b, 22050, 64, 0x8000, 0);
    EXPECT_EQ(snd_find_free_channel(), 1);  // channel 0 still plays
    mix(200);
    EXPECT_EQ(snd_channel_status(0), 1);
    EXPECT_TRUE(mixer_valid(b));
    EXPECT_EQ(snd_find_free_channel(), 0);
    EXPECT_FALSE(mixer_valid(b));
}

// Pausing makes running channels report idle, the same status as ended ones, so resuming needs
// more than the status to decide what to start again. The loop must go on from its old position
// and the ended shot must stay silent.
TEST_F(CaptureSound, PauseAndResumeDoNotReplayFinishedSounds) {
    snd_buffer* shot = filled(100, 22050, 4, 200);
    snd_buffer* loop = filled(1000, 22050, 4, 200);
    snd_channel_start(1, 0, shot, 22050, 64, 0x8000, 0);
    snd_channel_start(2, 1, loop, 22050, 64, 0x8000, 1);
    mix(300);  // the one-shot has ended
    ASSERT_EQ(snd_channel_status(0), 1);
    int32_t at = snd_get_position(loop);

    snd_pause_all();
    EXPECT_EQ(snd_channel_status(1), 1);
    std::vector<int16_t> paused = mix(100);
    for (int16_t s : paused) ASSERT_EQ(s, 0);
    EXPECT_EQ(snd_get_position(loop), at);

    snd_resume_all();
    EXPECT_EQ(snd_channel_status(0), 1);
    EXPECT_EQ(snd_channel_status(1), 2);
    EXPECT_FALSE(mixer_valid(shot));  // released at the pause
    std::vector<int16_t> after = mix(10);
    // If the shot had been replayed, two voices of 18432 would add up to 36864 and clip at 32767.
    EXPECT_EQ(after[0], 72 * 256);  // the loop alone: one voice at full volume
}

// The buffer is stopped directly, behind the channel's back, so no pause has sorted out the ended
// sounds. The one-shot halted at 50 of 100 bytes has something left to play and starts again; the
// one that reached its end must not. A loop is resumed wherever it stopped.
TEST_F(CaptureSound, ResumingWithoutAPauseDoesNotReplayAnEndedSound) {
    struct row {
        const char* what;
        int32_t looping;
        int32_t mixed;  // frames mixed before the resume
        int status;     // channel status after it
    } rows[] = {
        {"ended one-shot", 0, 300, 1},
        {"one-shot stopped half way", 0, 50, 2},
        {"loop stopped", 1, 300, 2},
    };
    for (const row& r : rows) {
        snd_buffer* b = filled(100, 22050, 4, 200);
        snd_channel_start(1, 0, b, 22050, 64, 0x8000, r.looping);
        mix(r.mixed);
        snd_buffer_stop(b);
        snd_resume_all();
        EXPECT_EQ(snd_channel_status(0), r.status) << r.what;
        EXPECT_EQ(mix(1)[0] != 0, r.status == 2) << r.what;
        snd_channel_stop(0);
    }
}

// Follows both scales into the samples. Pan 0x4000 is -5000, or -50 dB, a factor of 0.00316 that
// turns 18432 into 58 on the right; volume 32 is -10 dB, a factor of 0.316 that gives 5829 on both
// sides.
TEST_F(CaptureSound, ChannelPanAndVolumeReachTheMix) {
    struct row {
        int32_t volume, pan;
        int16_t left, right;
    } rows[] = {
        {64, 0x8000, 18432, 18432}, {64, 0, 18432, 0},
        {64, 0x10000, 0, 18432},    {0, 0x8000, 0, 0},
        {64, 0x4000, 18432, 58},    {32, 0x8000, 5829, 5829},  // -50 dB and -10 dB
    };
    for (const row& r : rows) {
        snd_buffer* b = filled(1000, 22050, 4, 200);  // 72 above the middle: 18432
        snd_channel_start(1, 0, b, 22050, r.volume, r.pan, 1);
        std::vector<int16_t> out = mix(4);
        EXPECT_NEAR(out[2], r.left, 2) << r.volume << " " << std::hex << r.pan;
        EXPECT_NEAR(out[3], r.right, 2) << r.volume << " " << std::hex << r.pan;
        snd_channel_stop(0);
    }
}

// A refused start does not take over the buffer: it is neither played nor released, so it still
// belongs to the test.
TEST_F(CaptureSound, InvalidChannelsDoNothing) {
    snd_buffer* b = snd_create_buffer(1000, 22050, 4);
    for (int c : {-1, 16, 1000, -1000}) {
        snd_channel_start(1, c, b, 22050, 64, 0x8000, 1);
        snd_channel_stop(c);
        EXPECT_EQ(snd_channel_status(c), 1) << c;
    }
    EXPECT_EQ(snd_buffer_status(b), 1);
    EXPECT_TRUE(mixer_valid(b));
    snd_release_buffer(b);
}

// A lock must lie wholly inside the 200 bytes: 199 + 1 just fits, 150 + 51 does not. In the last
// row offset plus length exceeds a 32-bit int, so a plain sum could wrap to a negative number and
// seem to fit.
TEST_F(CaptureSound, LocksStayInsideTheBuffer) {
    struct row {
        int32_t offset, length;
        bool ok;
    } rows[] = {{0, 200, true}, {199, 1, true},  {150, 51, false}, {-1, 10, false},
                {0, 0, false},  {10, -5, false}, {200, 1, false},  {0x7FFFFFF0, 0x20, false}};
    snd_buffer* b = snd_create_buffer(200, 22050, 4);
    for (const row& r : rows) {
        uint8_t* p = snd_buffer_lock(b, r.offset, r.length);
        EXPECT_EQ(p != nullptr, r.ok) << r.offset << "+" << r.length;
        if (p) {
            EXPECT_EQ(snd_buffer_unlock(b, p, r.length), 1);
        }
    }
    uint8_t* p = snd_buffer_lock(b, 0, 10);
    EXPECT_EQ(snd_buffer_lock(b, 20, 10), nullptr);  // one lock at a time
    // Unlocking needs the pointer the lock returned. The refused attempt leaves the lock in place,
    // which is why the next line still succeeds.
    EXPECT_EQ(snd_buffer_unlock(b, p + 1, 10), 0);
    EXPECT_EQ(snd_buffer_unlock(b, p, 10), 1);
    EXPECT_EQ(snd_buffer_lock(nullptr, 0, 10), nullptr);
    snd_release_buffer(b);
}

// A size of 3 is raised to 100 bytes, so code that needs the real length has to ask the buffer.
// Formats outside 4 to 7 give null.
TEST_F(CaptureSound, TinyBuffersAreRaisedAndUnknownFormatsRefused) {
    snd_buffer* b = snd_create_buffer(3, 22050, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(mixer_size(b), 100);
    snd_release_buffer(b);
    for (int32_t format : {0, 3, 8, -1})
        EXPECT_EQ(snd_create_buffer(1000, 22050, format), nullptr) << format;
}

TEST_F(CaptureSound, StartingOverABusyChannelReleasesItsBuffer) {
    snd_buffer* first = snd_create_buffer(1000, 22050, 4);
    snd_buffer* second = snd_create_buffer(1000, 22050, 4);
    snd_channel_start(1, 3, first, 22050, 64, 0x8000, 1);
    snd_channel_start(2, 3, second, 22050, 64, 0x8000, 1);
    EXPECT_FALSE(mixer_valid(first));
    EXPECT_EQ(snd_buffer_status(second), 2);
}

// Without a device the calls stay harmless: creation gives null, and a null buffer is accepted by
// the start and by the getters. The channel search answers 0 here, not the -1 of a full set,
// because nothing can occupy a channel.
TEST(SoundDevice, WithoutADeviceEverythingIsQuiet) {
    setenv("VYR_AUDIO", "none", 1);
    EXPECT_EQ(dsound_create(), 0);
    EXPECT_EQ(sound_ready, 0);
    EXPECT_EQ(snd_create_buffer(1000, 22050, 4), nullptr);
    EXPECT_EQ(snd_stream_buffer(4), nullptr);
    EXPECT_EQ(snd_find_free_channel(), 0);
    snd_channel_start(5, 0, nullptr, 22050, 64, 0x8000, 1);
    EXPECT_EQ(snd_channel_status(0), 1);
    EXPECT_EQ(snd_get_volume(nullptr), 0);
    EXPECT_EQ(snd_get_position(nullptr), 0);
    snd_pause_all();
    snd_resume_all();
    // Later tests in the same process would otherwise find no device either.
    unsetenv("VYR_AUDIO");
}

// Ten ticks of 10 ms at 22050 bytes per second move the position by 2205. Half a tick is 5 ms, or
// about 110 bytes, hence the margin of 120. The 65536 bytes last almost three seconds, so the
// sound cannot end in between.
TEST(SoundDevice, NullDevicePlaysPositionsForwardWithTheClock) {
    unsetenv("VYR_AUDIO");
    ASSERT_EQ(dsound_create(), 1);
    snd_buffer* b = snd_create_buffer(0x10000, 22050, 4);
    snd_play(b, 0);
    // Brings the position up to the present clock, so that the difference below covers the ten
    // ticks alone.
    platform::headless_audio_advance();
    int32_t before = snd_get_position(b);
    for (int i = 0; i < 10; i++) timer_tick();  // 100 ms
    platform::headless_audio_advance();
    int32_t moved = snd_get_position(b) - before;
    EXPECT_GE(moved, 2205 - 120);  // the clock's half tick may or may not be counted
    EXPECT_LE(moved, 2205 + 120);
    dsound_release();
}

TEST(SoundSettings, CardSettingsComeFromThePreferences) {
    int32_t probe;
    // The missing-key cases below depend on preferences that hold no card yet.
    ASSERT_FALSE(prefs_get_int("Sound Card", &probe));
    sound_card = 7;
    sound_address = 0x220;
    prefs_set_int("Sound IRQ", 5);
    snd_load_settings();
    EXPECT_EQ(sound_card, 1);  // missing: no card
    EXPECT_EQ(sound_irq, 5);
    EXPECT_EQ(sound_address, 0x220);  // missing: keeps its value

    struct row {
        void (*set)(int32_t);
        const char* key;
        int32_t* var;
    } rows[] = {{snd_set_card, "Sound Card", &sound_card},
                {snd_set_address, "Sound Address", &sound_address},
                {snd_set_irq, "Sound IRQ", &sound_irq},
                {snd_set_dma, "Sound DMA", &sound_dma}};
    for (const row& r : rows) {
        r.set(3);
        int32_t v = 0;
        EXPECT_TRUE(prefs_get_int(r.key, &v)) << r.key;
        EXPECT_EQ(v, 3) << r.key;
        *r.var = 0;
    }
    // The loop set the variables to 0 after storing, so a 3 here can only have come from the
    // preferences.
    snd_load_settings();
    for (const row& r : rows) EXPECT_EQ(*r.var, 3) << r.key;
}

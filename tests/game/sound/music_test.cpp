/*
 * Plays raw stream files through the music ring on the capture device and checks what the ring
 * holds, which track is current or set aside, and when the next one starts. Nothing moves by
 * itself: play_for mixes frames, which carries the play cursor on, then advances the virtual
 * clock, and a direct call of music_reader_step does the refill or track change that follows. Most
 * tests therefore start a track, play on, step the reader and look. The last one needs neither
 * device nor clock, as it feeds plain values to the track choice.
 */
#include "game/sound/sound_fixture.h"
#include "library/system/timer.h"
#include "library/system/window.h"

namespace {

namespace fs = std::filesystem;

// A stream file whose byte i is pattern(i), never the silence value.
std::vector<uint8_t> pattern_bytes(size_t n) {
    std::vector<uint8_t> b(n);
    // The values run from 1 to 127. As 127 shares no factor with a power of two, data misplaced by
    // such an offset shows up: byte 4096 is 1 + 4096 % 127 = 33, not the 1 of byte 0.
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(1 + i % 127);
    return b;
}

// Adds a running virtual clock and an active application to the sound fixture. Both are
// process-wide state, so TearDown undoes them in reverse order before the base class shuts the
// sound down.
struct Music : GameSound {
    int was_active = 0;
    void SetUp() override {
        GameSound::SetUp();
        // The virtual clock, running, so that fades and busy waits see time pass.
        timer_set_virtual(true, nullptr);
        was_active = global_app_active;
        global_app_active = 1;
        timer_start();
    }
    void TearDown() override {
        timer_stop();
        global_app_active = was_active;
        timer_set_virtual(false, nullptr);
        GameSound::TearDown();
    }
    // Writes the file under its host path but returns the name the game uses, with a backslash and
    // relative to the test's folder. That name is what music_start takes and what
    // music_current.name is compared with.
    std::string stream_file(const char* name, size_t n) {
        write_file(dir.path / "sound" / name, pattern_bytes(n));
        return std::string("sound\\") + name;
    }
    // The offset counts from the start of the ring, not from the play cursor.
    std::vector<uint8_t> ring(int32_t offset, int32_t length) {
        return buffer_bytes_at(music_buffer, offset, length);
    }
    static std::vector<uint8_t> buffer_bytes_at(snd_buffer* b, int32_t offset, int32_t length) {
        uint8_t* p = snd_buffer_lock(b, offset, length);
        // A refused lock gives an empty vector, so the comparison with the expected bytes fails
        // instead of the test crashing.
        if (!p) return {};
        std::vector<uint8_t> out(p, p + length);
        snd_buffer_unlock(b, p, 0);
        return out;
    }
    // Plays the stream on for the given seconds, the clock with it.
    void play_for(double seconds) {
        int32_t frames =
            static_cast<int32_t>(seconds * static_cast<double>(platform::HEADLESS_AUDIO_RATE));
        // Pieces of at most 22050 frames keep each capture vector at 88200 bytes or less, even
        // when 60 seconds are played.
        for (int32_t done = 0; done < frames; done += 22050) mix(std::min(22050, frames - done));
        // The clock counts 10 ms periods, so 1.5 seconds advance it by 150.
        timer_advance(static_cast<int>(seconds * 100));
    }
};

}  // namespace

TEST_F(Music, AOneShotFileIsPrefilledWholeEndsInSilenceAndTheNextTrackFollows) {
    std::string jingle = stream_file("medal.raw", 100 * 1024);
    std::string theme = stream_file("theme.raw", 1500 * 1024);
    // In flow 0 the track choice gives the theme, which the end of this test relies on; the
    // fixture leaves the flow at 3.
    gameflow_set(0);
    music_start(jingle.c_str(), 2, 22000, 0, 0);
    ASSERT_NE(music_buffer, nullptr);
    EXPECT_EQ(music_file, nullptr) << "closed at its end";
    EXPECT_EQ(music_ended, 1);
    EXPECT_EQ(music_write_head, 100 * 1024 + 5 * MUSIC_CHUNK);
    EXPECT_EQ(music_free_space, MUSIC_RING - music_write_head);
    EXPECT_EQ(ring(0, 100 * 1024), pattern_bytes(100 * 1024));
    // The silence after it is 0x80: 0 would be a full negative step.
    EXPECT_EQ(ring(100 * 1024, 5 * MUSIC_CHUNK), std::vector<uint8_t>(5 * MUSIC_CHUNK, 0x80));
    EXPECT_TRUE(music_is_playing());

    // Half played: the thread waits on.
    play_for(1.0);
    // Stereo bytes at 22000 Hz go by at 44000 a second, so the jingle's 102400 bytes last about
    // 2.3 seconds: one second falls inside it, three seconds in total lie past it.
    music_reader_step();
    EXPECT_EQ(music_ended, 1);
    EXPECT_EQ(music_file, nullptr);
    // Played out: more than 0xfd000 bytes free, the track choice starts the theme.
    play_for(2.0);
    music_reader_step();
    EXPECT_EQ(music_ended, 0);
    EXPECT_STREQ(music_current.name, theme.c_str());
    EXPECT_NE(music_file, nullptr);
    EXPECT_EQ(ring(0, 4096), pattern_bytes(4096)) << "from its beginning";
}

TEST_F(Music, ALoopShorterThanAChunkFillsEachChunkAcrossTheLoopPoint) {
    std::string loop = stream_file("loop.raw", 700);
    music_start(loop.c_str(), 1, 22000, 1, 100);
    ASSERT_NE(music_file, nullptr) << "a looping stream never closes";
    EXPECT_EQ(music_ended, 0);
    std::vector<uint8_t> file = pattern_bytes(700);
    // The first pass starts at byte 0 and later ones at the loop point, 100. Ring byte 700 is
    // therefore file byte 100 again, with the value 101.
    std::vector<uint8_t> want(file);
    while (want.size() < 3 * MUSIC_CHUNK) want.insert(want.end(), file.begin() + 100, file.end());
    want.resize(3 * MUSIC_CHUNK);
    EXPECT_EQ(ring(0, 3 * MUSIC_CHUNK), want);
    EXPECT_EQ(music_free_space, 0x20000) << "prefilled to 896 KB";
}

TEST_F(Music, AOneShotOverALoopingTrackSetsItAsideAndRestartsItFromItsBeginning) {
    std::string track = stream_file("loop.raw", 200 * 1024);
    std::string speech = stream_file("brief.raw", 20 * 1024);
    music_start(track.c_str(), 2, 22000, 1, 0);
    play_for(1.5);
    music_reader_step();
    music_start(speech.c_str(), 1, 22000, 0, 0);
    EXPECT_EQ(music_nesting, 1);
    EXPECT_STREQ(music_saved.name, track.c_str());
    EXPECT_EQ(music_saved.looping, 1);
    EXPECT_EQ(music_saved.channels, 2);
    EXPECT_STREQ(music_current.name, speech.c_str());
    EXPECT_TRUE(music_is_playing());

    // The mono speech uses 22000 bytes a second, so its 20480 bytes are over after about 0.93
    // seconds.
    play_for(1.5);
    music_reader_step();
    EXPECT_STREQ(music_current.name, track.c_str());
    EXPECT_EQ(music_current.looping, 1);
    EXPECT_EQ(ring(0, 4096), pattern_bytes(4096)) << "from its beginning";
    EXPECT_FALSE(music_is_playing()) << "a looping track is not waited on";
}

TEST_F(Music, AOneShotOverAOneShotIsNotSetAside) {
    std::string theme = stream_file("theme.raw", 200 * 1024);
    std::string speech = stream_file("brief.raw", 20 * 1024);
    gameflow_set(0);
    music_restart();
    // The theme is itself a one-shot, so starting the speech over it saves nothing to return to.
    music_start(speech.c_str(), 1, 22000, 0, 0);
    EXPECT_EQ(music_nesting, 0);
    play_for(1.5);
    music_reader_step();
    EXPECT_STREQ(music_current.name, theme.c_str()) << "the track choice decides";
}

TEST_F(Music, StopBeforeAFlightAndResumeAfterItRestartTheFrontEndTrack) {
    std::string theme = stream_file("theme.raw", 2 * 1024 * 1024);
    music_restart();
    play_for(2.0);
    music_reader_step();
    sound_message_channel = 5;
    // Unlike a one-shot started over it, music_stop does set a one-shot track aside for
    // music_resume. It also clears the message channel, where 5 is just a value that can be seen
    // to change.
    music_stop();
    EXPECT_EQ(music_nesting, 1);
    EXPECT_STREQ(music_saved.name, theme.c_str());
    EXPECT_EQ(music_buffer, nullptr);
    EXPECT_EQ(music_file, nullptr);
    EXPECT_EQ(sound_message_channel, -1);

    music_resume();
    EXPECT_NE(music_file, nullptr);
    EXPECT_EQ(music_nesting, 0);
    EXPECT_EQ(ring(0, 4096), pattern_bytes(4096));
    EXPECT_TRUE(music_is_playing());

    // Without a track set aside, resuming stops the music.
    music_resume();
    EXPECT_EQ(music_file, nullptr);
    EXPECT_FALSE(music_is_playing());
}

TEST_F(Music, StoppingFadesTheStreamOutIn64StepsOfTwoTimeUnits) {
    std::string theme = stream_file("theme.raw", 2 * 1024 * 1024);
    music_restart();
    // Fixes the level the fade starts from: 64 steps of 10 ms make 640 ms, or 64 clock periods.
    snd_set_volume(music_buffer, 63);
    uint32_t before = timer_virtual_elapsed();
    music_stop();
    EXPECT_EQ(timer_virtual_elapsed() - before, 64u) << "10 ms periods: 128 units of 5 ms";
    EXPECT_EQ(music_fading, 0);
    EXPECT_EQ(music_file, nullptr);
}

TEST_F(Music, ASetAsideTrackWhoseFileIsGoneStaysSilent) {
    std::string track = stream_file("loop.raw", 100 * 1024);
    std::string jingle = stream_file("fail.raw", 4 * 1024);
    music_start(track.c_str(), 2, 22000, 1, 0);
    music_start(jingle.c_str(), 2, 22000, 0, 0);
    // Removed while the track is set aside, so its name is still saved when music_resume needs the
    // file.
    fs::remove(dir.path / "sound" / "loop.raw");
    music_resume();
    EXPECT_EQ(music_file, nullptr);
    EXPECT_EQ(snd_buffer_status(music_buffer), 1) << "the ring's old contents are not played";
}

TEST_F(Music, SoundOffOrAMissingFilePlaysNothing) {
    std::string track = stream_file("theme.raw", 10 * 1024);
    sound_music = sound_speech = 0;
    music_start(track.c_str(), 2, 22000, 0, 0);
    EXPECT_EQ(music_buffer, nullptr);
    // With music on again, it is the missing file and not the switch that keeps the buffer null.
    sound_music = 1;
    music_start("sound\\nothere.raw", 2, 22000, 0, 0);
    EXPECT_EQ(music_buffer, nullptr);
    EXPECT_FALSE(music_is_playing());
}

TEST_F(Music, TheFreeSpaceFollowsThePlayCursorAndSurvivesAStarvedReader) {
    std::string track = stream_file("long.raw", 3 * 1024 * 1024);
    music_start(track.c_str(), 2, 22000, 0, 0);
    EXPECT_EQ(music_free_space, 0x20000);
    play_for(1.0);
    music_update_space();
    int32_t played = music_free_space - 0x20000;
    EXPECT_NEAR(played, 44000, 200) << "one second of 22000 Hz stereo";

    // The reader is held for 60 s, more than twice the ring's play time: the cursor wrapped
    // twice, but everything queued has played.
    play_for(60.0);
    // The cursor alone would mislead here: 2640000 bytes played, modulo the 1048576 of the ring,
    // look like 542848, which would put the free space at 717920 instead of the whole ring.
    music_update_space();
    EXPECT_EQ(music_free_space, MUSIC_RING);
    music_reader_step();
    EXPECT_EQ(music_free_space, 0x20000) << "refilled";
}

TEST(MusicTrackChoice, FollowsTheFlowTheWarZoneAndTheScreensShown) {
    const uint32_t europe = MUSIC_SHOWN_EUROPE_MAP, error = MUSIC_SHOWN_LOG_ERROR_BOX,
                   quit = MUSIC_SHOWN_QUIT_GAME, prefs = MUSIC_SHOWN_VISUAL_PREFS,
                   aircraft = MUSIC_SHOWN_AIRCRAFT_BUTTON, scores = MUSIC_SHOWN_TV_SCORES;
    // Flow 3 takes the zone's track unless one of the listed screens is shown, which brings the
    // theme back. In flow 4 the map and the error box leave the saved track alone, while the other
    // screens tried do not change the zone's track.
    struct row {
        int32_t flow, zone;
        uint32_t shown;
        const char* file;  // null: the saved track is left alone
    } rows[] = {
        {0, 1, 0, "sound\\theme.raw"},
        {1, 2, 0, "sound\\theme.raw"},
        {2, 4, 0, "sound\\theme.raw"},
        {5, 1, europe, "sound\\theme.raw"},
        {6, 3, 0, "sound\\theme.raw"},
        {3, 1, 0, "sound\\syria.raw"},
        {3, 2, 0, "sound\\china.raw"},
        {3, 3, 0, "sound\\greek.raw"},
        {3, 4, 0, "sound\\theme.raw"},
        {4, 1, 0, "sound\\syria.raw"},
        {4, 2, 0, "sound\\china.raw"},
        {4, 3, 0, "sound\\greek.raw"},
        {4, 4, 0, "sound\\theme.raw"},
        {3, 2, europe, "sound\\theme.raw"},
        {3, 2, error, "sound\\theme.raw"},
        {3, 2, quit, "sound\\theme.raw"},
        {3, 3, prefs, "sound\\theme.raw"},
        {3, 1, aircraft, "sound\\theme.raw"},
        {3, 1, scores, "sound\\theme.raw"},
        {4, 2, europe, nullptr},
        {4, 2, error, nullptr},
        {4, 2, quit, "sound\\china.raw"},
        {4, 1, scores | prefs, "sound\\syria.raw"},
    };
    for (const row& r : rows) {
        const char* got = music_choose_track(r.flow, r.zone, r.shown);
        if (!r.file)
            EXPECT_EQ(got, nullptr) << r.flow << " " << r.zone << " " << r.shown;
        else
            EXPECT_STREQ(got, r.file) << r.flow << " " << r.zone << " " << r.shown;
    }
}

/*
 * Runs movie_play() against a recording movie library and checks the calls, their order and the
 * state left behind. RecordingMovieLibrary turns nearly every call into a line of text, hands out
 * fixed handles and can refuse to open, fail at a chosen frame or post input during one. The
 * fixture installs it before each test, removes it afterwards and catches fatal errors in
 * fatal_code and fatal_text. Handles are logged in decimal, so 0x100, 0x200 and 0x300 read as 256,
 * 512 and 768.
 */
#include "library/animplay/movie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/system/event.h"
#include "library/system/window.h"
#include "platform/movie/movie_library.h"

namespace {

using platform::movie_word;

// Writes down every call with its arguments; opens a movie of `frames` frames unless told not to.
struct RecordingMovieLibrary : platform::MovieLibrary {
    std::vector<std::string> calls;
    bool opens = true;
    int32_t frames = 3;
    // Zero means a silent movie, for which the player must skip the sound set-up.
    int32_t channels = 0;
    int32_t current = 0;
    // Number of the frame call, counted from 0, that reports failure; -1 matches none.
    int32_t fail_at_frame = -1;
    // Events posted during the frame call of that number (0-based).
    int32_t post_at_frame = -1;
    std::vector<event> to_post;
    std::string path;
    int32_t rect[4] = {};

    void note(const std::string& s) { calls.push_back(s); }
    static std::string w(movie_word v) { return std::to_string(v); }

    void init_movie(movie_word* movie, int32_t a, int32_t b, const char* p, int32_t size) override {
        path = p;
        note("init_movie " + std::to_string(a) + " " + std::to_string(b) + " " +
             std::to_string(size));
        // When the open fails, the handle keeps the value the caller gave it, so later log lines
        // reveal that value.
        if (opens) *movie = 0x100;
    }
    void init_video_system(int32_t mode) override {
        note("init_video_system " + std::to_string(mode));
    }
    void init_sound_system() override { note("init_sound_system"); }
    int32_t movie_x_size(movie_word m) override {
        note("x_size " + w(m));
        return 320;
    }
    int32_t movie_y_size(movie_word m) override {
        note("y_size " + w(m));
        return 200;
    }
    void init_video(movie_word* video, int32_t width, int32_t height, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2, int32_t ow, int32_t oh, int32_t flags, int32_t scale,
                    int32_t depth) override {
        // Large enough: 11 numbers of at most 11 characters, each with a space, and the 10-letter
        // name come to 142 characters plus the terminator.
        char t[160];
        snprintf(t, sizeof t, "init_video %d %d %d %d %d %d %d %d %d %d %d", width, height, x1, y1,
                 x2, y2, ow, oh, flags, scale, depth);
        note(t);
        *video = 0x200;
    }
    void init_playback_mode(movie_word video, int32_t a, int32_t b) override {
        note("init_playback_mode " + w(video) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    int32_t movie_sound_channels(movie_word m) override {
        note("sound_channels " + w(m));
        return channels;
    }
    int32_t movie_sound_rate(movie_word) override {
        note("sound_rate");
        return 22050;
    }
    int32_t movie_sound_precision(movie_word) override {
        note("sound_precision");
        return 16;
    }
    void init_sound(movie_word* sound, int32_t size, int32_t a, int32_t b, int32_t chunk,
                    int32_t ch, int32_t rate, int32_t precision, int32_t buffers) override {
        char t[160];
        snprintf(t, sizeof t, "init_sound %d %d %d %d %d %d %d %d", size, a, b, chunk, ch, rate,
                 precision, buffers);
        note(t);
        *sound = 0x300;
    }
    void set_sync_adjust(movie_word sound, int32_t adjust) override {
        note("sync_adjust " + w(sound) + " " + std::to_string(adjust));
    }
    void init_movie_playback(movie_word m, movie_word v, movie_word s) override {
        note("init_movie_playback " + w(m) + " " + w(v) + " " + w(s));
    }
    void start_timer(movie_word m) override { note("start_timer " + w(m)); }
    void map_video(movie_word v, int32_t a) override {
        note("map_video " + w(v) + " " + std::to_string(a));
    }
    // This and total_frames() are not logged, so the expected lists do not depend on how often the
    // player asks for its position.
    int32_t current_frame(movie_word) override { return current; }
    int32_t total_frames(movie_word) override { return frames; }
    int32_t play_frame(movie_word m, movie_word v, movie_word s, int32_t, const int32_t* r, int32_t,
                       int32_t, int32_t) override {
        note("play_frame " + w(m) + " " + w(v) + " " + w(s));
        // Keeps the rectangle of the latest call only.
        for (int i = 0; i < 4; i++) rect[i] = r[i];
        // Compared before current is advanced, so 1 means during the second call. The events are
        // queued by the time that call returns.
        if (current == post_at_frame)
            for (const event& e : to_post) event_post(&e);
        // The position advances even when the call reports failure, and a non-zero result tells
        // the player to stop.
        int32_t n = current++;
        return n == fail_at_frame ? 1 : 0;
    }
    void shut_down_sound(movie_word s) override { note("shut_down_sound " + w(s)); }
    void stop_timer(movie_word m) override { note("stop_timer " + w(m)); }
    void shut_down_video(movie_word v) override { note("shut_down_video " + w(v)); }
    void shut_down_movie(movie_word m) override { note("shut_down_movie " + w(m)); }
    void return_playback_mode() override { note("return_playback_mode"); }
    void shut_down_video_system() override { note("shut_down_video_system"); }
    void shut_down_sound_system() override { note("shut_down_sound_system"); }

    int frame_calls() const {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // counts the lines that begin with the name.
        for (const std::string& c : calls) n += c.rfind("play_frame", 0) == 0;
        return n;
    }
};

// Written by the exit hook, a lambda without captures that cannot reach the fixture; -1 means no
// fatal error occurred.
int fatal_code = -1;
std::string fatal_text;

struct MoviePlayer : ::testing::Test {
    RecordingMovieLibrary lib;
    void SetUp() override {
        drain();
        debug_reset_for_tests();
        debug_init();
        // With the hook in place a fatal error is recorded and the test carries on.
        debug_set_exit_hook([](int code, const char* text) {
            fatal_code = code;
            fatal_text = text;
        });
        fatal_code = -1;
        platform::movie_library_set(&lib);
    }
    void TearDown() override {
        // Done before the fixture, and lib with it, is destroyed.
        platform::movie_library_set(nullptr);
        debug_set_exit_hook(nullptr);
        debug_reset_for_tests();
        drain();
    }
    static void drain() {
        event ev;
        while (event_get(&ev)) {
        }
    }
    // Bit 0x80 of the code marks a release: 0x39 is a press and 0xB9 the release of the same key.
    static event key(int32_t code) { return event{EV_KEY, code, 0, 0, 0}; }
};

// The 320 and 200 in the video line are what the recorder reported as the movie's size. The final
// 0 of the playback line is the missing sound handle.
const std::vector<std::string> set_up_silent = {
    "init_movie 0 0 2097152",
    "init_video_system 1",
    "init_sound_system",
    "x_size 256",
    "y_size 256",
    "init_video 320 200 0 0 0 0 640 480 0 1 13",
    "init_playback_mode 512 1 0",
    "sound_channels 256",
    "init_movie_playback 256 512 0",
    "start_timer 256",
    "map_video 512 0",
};

// Sound shutdown is called even without sound, with handle 0. The sound test replaces that first
// entry and keeps the rest.
const std::vector<std::string> shut_down_silent = {
    "shut_down_sound 0",      "stop_timer 256",       "shut_down_video 512",
    "shut_down_movie 256",    "return_playback_mode", "shut_down_video_system",
    "shut_down_sound_system",
};

}  // namespace

TEST_F(MoviePlayer, SilentMovieCallsInOrderWithAZeroSoundHandle) {
    EXPECT_EQ(movie_play("anims\\intro.rpl"), 1);
    std::vector<std::string> expect = set_up_silent;
    for (int i = 0; i < 3; i++) expect.push_back("play_frame 256 512 0");
    expect.insert(expect.end(), shut_down_silent.begin(), shut_down_silent.end());
    EXPECT_EQ(lib.calls, expect);
    // The player puts the current directory in front of the name it is given.
    EXPECT_EQ(lib.path, ".\\anims\\intro.rpl");
    const int32_t full[4] = {0, 0, 640, 480};
    for (int i = 0; i < 4; i++) EXPECT_EQ(lib.rect[i], full[i]);
}

TEST_F(MoviePlayer, MovieWithSoundSetsUpItsSoundOutput) {
    lib.channels = 2;
    lib.frames = 1;
    movie_play("anims\\extro.rpl");
    // The first 8 calls, up to the question for sound channels, are the same with and without
    // sound; the paths part there.
    std::vector<std::string> expect(set_up_silent.begin(), set_up_silent.begin() + 8);
    expect.insert(expect.end(),
                  {"sound_rate", "sound_precision", "init_sound 16384 1 1 4096 2 22050 16 2",
                   "sync_adjust 768 4", "init_movie_playback 256 512 768", "start_timer 256",
                   "map_video 512 0", "play_frame 256 512 768", "shut_down_sound 768"});
    expect.insert(expect.end(), shut_down_silent.begin() + 1, shut_down_silent.end());
    EXPECT_EQ(lib.calls, expect);
}

// A press stops the movie after 3 of its 10 frame calls, while releases, mouse moves and timer
// events let it run on.
TEST_F(MoviePlayer, InputDuringTheMovie) {
    struct row {
        const char* what;
        std::vector<event> events;
        int frame_calls;
    } rows[] = {
        {"key press", {key(0x39), key(0x1C)}, 3},
        {"key release", {key(0xB9)}, 10},
        {"click press", {event{EV_MOUSE_CLICK, 1, 0, 0, 0}}, 3},
        {"click release", {event{EV_MOUSE_CLICK, 0, 0, 0, 0}, key(0x39)}, 3},
        {"mouse move", {event{EV_MOUSE_MOVE, 5, 5, 0, 0}, event{EV_TIMER, 0, 0, 0, 0}}, 10},
        {"release then press", {key(0x9C), key(0x2010)}, 3},
    };
    for (const row& r : rows) {
        RecordingMovieLibrary l;
        l.frames = 10;
        l.post_at_frame = 1;  // seen before the third frame call, which is still made
        l.to_post = r.events;
        platform::movie_library_set(&l);
        movie_play("anims\\intro.rpl");
        EXPECT_EQ(l.frame_calls(), r.frame_calls) << r.what;
        // A stopped movie must go through the whole shutdown like a finished one.
        EXPECT_EQ(l.calls.back(), "shut_down_sound_system") << r.what;
        // Only presses count: giving the display back may release a held Alt.
        event ev;
        // No key press may be left, including the second one of the first row, so whatever runs
        // next does not react to it.
        while (event_get(&ev))
            EXPECT_FALSE(ev.type == EV_KEY && !(ev.a & 0x80))
                << r.what << ": events after the stop stay queued";
    }
}

TEST_F(MoviePlayer, AFrameCallThatCannotGoOnEndsTheMovie) {
    lib.frames = 10;
    // Counted from 0, so the fifth call fails. It is logged too, which makes 5 calls, and no sixth
    // follows.
    lib.fail_at_frame = 4;
    movie_play("anims\\intro.rpl");
    EXPECT_EQ(lib.frame_calls(), 5);
    EXPECT_EQ(lib.calls.back(), "shut_down_sound_system");
}

TEST_F(MoviePlayer, TheDisplayComesBackAt640By480WhateverItsModeWas) {
    // Pairs opened and failed movies with different earlier modes, since the display must be given
    // back on both paths.
    struct row {
        bool opens;
        int mode_before;
    } rows[] = {{true, 3}, {false, 3}, {true, 2}, {false, 0}};
    for (const row& r : rows) {
        // Starts each row without the mode that the previous row's movie left behind.
        display_reset_for_tests();
        ASSERT_EQ(ddraw_create(), 1);
        ASSERT_EQ(video_select_mode(r.mode_before), 1);
        RecordingMovieLibrary l;
        l.opens = r.opens;
        platform::movie_library_set(&l);
        movie_play("anims\\intro.rpl");
        EXPECT_EQ(display_width, 640) << r.opens << " from mode " << r.mode_before;
        EXPECT_EQ(display_height, 480) << r.opens << " from mode " << r.mode_before;
    }
    display_reset_for_tests();
}

TEST_F(MoviePlayer, AFailedOpenPlaysNothingAndStillRestoresTheDisplay) {
    lib.opens = false;
    window_set_fullscreen();
    window_activate(1);  // the program's own first activation
    // Leaves the program inactive, so the active flag found after the movie must have been set by
    // movie_play().
    window_activate(0);
    EXPECT_EQ(global_app_active.load(), 0);
    EXPECT_EQ(movie_play("anims\\intro.rpl"), 1);
    // All 11 set-up calls are made although no movie opened, but neither frame nor shutdown calls
    // follow.
    ASSERT_EQ(lib.calls.size(), 11u);
    // The handle was never written, so this 0 is the player's own starting value.
    EXPECT_EQ(lib.calls[3], "x_size 0");
    EXPECT_EQ(lib.calls.back(), "map_video 512 0");
    EXPECT_EQ(lib.frame_calls(), 0);
    EXPECT_EQ(global_app_active.load(), 1);
    bool alt_released = false;
    event ev;
    while (event_get(&ev)) alt_released |= ev.type == EV_KEY && (ev.a & 0xFF) == 0xB8;
    EXPECT_TRUE(alt_released);
}

TEST_F(MoviePlayer, DefaultLibraryOpensNoMovie) {
    // Passing null brings back the default library. Finding no movie there is not a fatal error,
    // and the result is still 1.
    platform::movie_library_set(nullptr);
    EXPECT_EQ(movie_play("anims\\intro.rpl"), 1);
    EXPECT_EQ(fatal_code, -1);
}

TEST_F(MoviePlayer, NamesUpTo47CharactersArePlayed) {
    // The longest name accepted. The limit applies to the name as given, before the two characters
    // in front of it make the path 49 long.
    std::string ok(47, 'a');
    movie_play(ok.c_str());
    EXPECT_EQ(fatal_code, -1);
    EXPECT_EQ(lib.path, ".\\" + ok);

    RecordingMovieLibrary l;
    platform::movie_library_set(&l);
    std::string too_long(48, 'b');
    EXPECT_EQ(movie_play(too_long.c_str()), 1);
    // One character more is fatal with code 10. The recording hook returns, so movie_play()
    // returns too, without having called the library.
    EXPECT_EQ(fatal_code, 10);
    EXPECT_NE(fatal_text.find("Animation filename too long: " + too_long + "."), std::string::npos);
    EXPECT_TRUE(l.calls.empty());
}

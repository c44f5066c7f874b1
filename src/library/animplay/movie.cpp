/*
 * Plays one movie file through the platform movie library, blocking the caller until it ends or
 * the user stops it. movie_play brackets the playback with display toggles, then restores the
 * video mode and window activation. open_and_play does the work between them, sharing three
 * file-level handles with the library, which fills them in and takes them back for playback and
 * shutdown.
 */
#include "library/animplay/movie.h"

#include <cstdio>
#include <cstring>

#include "library/animplay/anim.h"
#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/system/window.h"
#include "platform/movie/movie_library.h"

namespace {

using platform::movie_word;

movie_word movie_handle = 0;
movie_word movie_video_handle = 0;
movie_word movie_sound_handle = 0;
int32_t movie_rect[4];

void open_and_play(const char* name) {
    if (strlen(name) > MOVIE_NAME_MAX) {
        FATAL("Animation filename too long: %s.", __FILE__, __LINE__, name);
        return;
    }
    // The three extra bytes hold the ".\" prefix and the terminating zero, so a name of exactly
    // MOVIE_NAME_MAX characters still fits.
    char path[MOVIE_NAME_MAX + 3];
    snprintf(path, sizeof path, ".\\%s", name);

    platform::MovieLibrary& lib = platform::movie_library();
    lib.init_movie(&movie_handle, 0, 0, path, 0x200000);
    lib.init_video_system(1);
    lib.init_sound_system();
    int32_t width = lib.movie_x_size(movie_handle);
    int32_t height = lib.movie_y_size(movie_handle);
    // The target stays 640 x 480 whatever size the movie reports.
    movie_rect[0] = 0;
    movie_rect[1] = 0;
    movie_rect[2] = 640;
    movie_rect[3] = 480;
    lib.init_video(&movie_video_handle, width, height, 0, 0, 0, 0, 640, 480, 0, 1, 13);
    lib.init_playback_mode(movie_video_handle, 1, 0);
    int32_t channels = lib.movie_sound_channels(movie_handle);
    // Without sound channels the sound handle stays 0, and that 0 is what the playback and
    // shutdown calls receive.
    if (channels) {
        int32_t rate = lib.movie_sound_rate(movie_handle);
        int32_t precision = lib.movie_sound_precision(movie_handle);
        lib.init_sound(&movie_sound_handle, 0x4000, 1, 1, 0x1000, channels, rate, precision, 2);
        lib.set_sync_adjust(movie_sound_handle, 4);
    }
    lib.init_movie_playback(movie_handle, movie_video_handle, movie_sound_handle);
    lib.start_timer(movie_handle);
    lib.map_video(movie_video_handle, 0);
    if (!movie_handle) return;

    int32_t result = 0;
    bool stop = false;
    // A nonzero result from play_frame ends the loop as well, and a movie with no frames goes
    // straight to the shutdown.
    while (lib.current_frame(movie_handle) < lib.total_frames(movie_handle) && result == 0 &&
           !stop) {
        stop = anim_stop_requested();
        // The pass that saw the stop still shows its frame.
        result = lib.play_frame(movie_handle, movie_video_handle, movie_sound_handle, 0, movie_rect,
                                0, 0, 0);
    }

    lib.shut_down_sound(movie_sound_handle);
    lib.stop_timer(movie_handle);
    lib.shut_down_video(movie_video_handle);
    lib.shut_down_movie(movie_handle);
    lib.return_playback_mode();
    lib.shut_down_video_system();
    lib.shut_down_sound_system();
    movie_handle = movie_video_handle = movie_sound_handle = 0;
}

}  // namespace

int movie_play(const char* name) {
    // Paired with the second toggle below, which is also reached when open_and_play returns early.
    ddraw_cooperative_toggle();
    open_and_play(name);
    // No handle outlives the movie, a failed open included.
    movie_handle = movie_video_handle = movie_sound_handle = 0;
    ddraw_cooperative_toggle();
    video_set_mode(1);
    // Once for the activation message, once more as the window is made the active one.
    window_call([](void*) { window_activate(1); }, nullptr);
    window_call([](void*) { window_activate(1); }, nullptr);
    // The result is 1 however open_and_play returned, so callers cannot tell a stopped movie from
    // a finished one.
    return 1;
}

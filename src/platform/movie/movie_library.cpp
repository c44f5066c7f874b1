/*
 * Gives callers one movie library for the whole process, reached through a pointer that starts at
 * a do-nothing object. movie_library follows that pointer on each call and movie_library_set
 * redirects it, so a swap shows at the next call, while a reference fetched earlier still names
 * the old object. The pointer has no lock.
 */
#include "platform/movie/movie_library.h"

namespace platform {

namespace {

// There is no decoder for the movie format: every open fails and every query answers 0.
class NoMovieLibrary : public MovieLibrary {
  public:
    // The handle is not written, so the caller must have set it to 0 beforehand to see that
    // nothing was opened.
    void init_movie(movie_word*, int32_t, int32_t, const char*, int32_t) override {}
    void init_video_system(int32_t) override {}
    void init_sound_system() override {}
    int32_t movie_x_size(movie_word) override { return 0; }
    int32_t movie_y_size(movie_word) override { return 0; }
    void init_video(movie_word*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, int32_t) override {}
    void init_playback_mode(movie_word, int32_t, int32_t) override {}
    int32_t movie_sound_channels(movie_word) override { return 0; }
    int32_t movie_sound_rate(movie_word) override { return 0; }
    int32_t movie_sound_precision(movie_word) override { return 0; }
    void init_sound(movie_word*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t) override {}
    void set_sync_adjust(movie_word, int32_t) override {}
    void init_movie_playback(movie_word, movie_word, movie_word) override {}
    void start_timer(movie_word) override {}
    void map_video(movie_word, int32_t) override {}
    int32_t current_frame(movie_word) override { return 0; }
    int32_t total_frames(movie_word) override { return 0; }
    int32_t play_frame(movie_word, movie_word, movie_word, int32_t, const int32_t*, int32_t,
                       int32_t, int32_t) override {
        // Non-zero tells the caller to stop; a 0 here could keep a playback loop running without
        // end.
        return 1;
    }
    void shut_down_sound(movie_word) override {}
    void stop_timer(movie_word) override {}
    void shut_down_video(movie_word) override {}
    void shut_down_movie(movie_word) override {}
    void return_playback_mode() override {}
    void shut_down_video_system() override {}
    void shut_down_sound_system() override {}
};

NoMovieLibrary no_movies;
MovieLibrary* current = &no_movies;

}  // namespace

MovieLibrary& movie_library() {
    return *current;
}
// The library is not owned: nothing here deletes it, so it must stay alive until another one or
// null replaces it.
void movie_library_set(MovieLibrary* library) {
    current = library ? library : &no_movies;
}

}  // namespace platform

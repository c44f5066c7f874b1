// The movie-player library, as the movie player calls it. No such library exists here: the
// default implementation opens no movie, so the player takes its own failure path and the
// program goes on without movies. Handles are opaque words; 0 means none.
#pragma once
#include <cstdint>

namespace platform {

using movie_word = uintptr_t;

class MovieLibrary {
  public:
    virtual ~MovieLibrary() = default;
    // Sets *movie to the open movie, or leaves it 0.
    virtual void init_movie(movie_word* movie, int32_t a, int32_t b, const char* path,
                            int32_t buffer_size) = 0;
    virtual void init_video_system(int32_t mode) = 0;
    virtual void init_sound_system() = 0;
    virtual int32_t movie_x_size(movie_word movie) = 0;
    virtual int32_t movie_y_size(movie_word movie) = 0;
    virtual void init_video(movie_word* video, int32_t width, int32_t height, int32_t x1,
                            int32_t y1, int32_t x2, int32_t y2, int32_t out_width,
                            int32_t out_height, int32_t flags, int32_t scale, int32_t depth) = 0;
    virtual void init_playback_mode(movie_word video, int32_t a, int32_t b) = 0;
    virtual int32_t movie_sound_channels(movie_word movie) = 0;
    virtual int32_t movie_sound_rate(movie_word movie) = 0;
    virtual int32_t movie_sound_precision(movie_word movie) = 0;
    virtual void init_sound(movie_word* sound, int32_t buffer_size, int32_t a, int32_t b,
                            int32_t chunk, int32_t channels, int32_t rate, int32_t precision,
                            int32_t buffers) = 0;
    virtual void set_sync_adjust(movie_word sound, int32_t adjust) = 0;
    virtual void init_movie_playback(movie_word movie, movie_word video, movie_word sound) = 0;
    virtual void start_timer(movie_word movie) = 0;
    virtual void map_video(movie_word video, int32_t a) = 0;
    virtual int32_t current_frame(movie_word movie) = 0;
    virtual int32_t total_frames(movie_word movie) = 0;
    // 0 to go on; non-zero when the movie cannot go on.
    virtual int32_t play_frame(movie_word movie, movie_word video, movie_word sound, int32_t a,
                               const int32_t* rect, int32_t b, int32_t c, int32_t d) = 0;
    virtual void shut_down_sound(movie_word sound) = 0;
    virtual void stop_timer(movie_word movie) = 0;
    virtual void shut_down_video(movie_word video) = 0;
    virtual void shut_down_movie(movie_word movie) = 0;
    virtual void return_playback_mode() = 0;
    virtual void shut_down_video_system() = 0;
    virtual void shut_down_sound_system() = 0;
};

MovieLibrary& movie_library();
// Tests put a library of their own in place; null goes back to the default.
void movie_library_set(MovieLibrary* library);

}  // namespace platform

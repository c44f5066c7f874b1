// Movie player: full-screen movies through the movie-player library.
#pragma once

enum { MOVIE_NAME_MAX = 47 };

// Plays the movie to its end or until a key press or click, then gives the display back
// (640 x 480, window active). Always 1.
int movie_play(const char* name);

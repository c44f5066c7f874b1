// Stand-in: there is no movie library; every movie ends at once.
#include "library/animplay/movie.h"

int movie_play(const char*) { return 1; }

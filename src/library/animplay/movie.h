// Movie player.
#pragma once

int movie_play(const char* name);

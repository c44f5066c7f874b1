// The program's own main routine and its start-up sequence.
#pragma once
#include <cstdint>

#include "library/system/window.h"

void game_main(int argc, char (*argv)[ARGV_ENTRY_SIZE]);
void prefs_load_all();
void intro_play();
bool intro_wait();
void extro_play();

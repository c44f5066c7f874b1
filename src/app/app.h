// The program's top: the window thread's entry and the game thread it starts.
#pragma once

#include "library/system/window.h"

// The process entry on the window thread; answers the exit status.
int win_main(const char* command_line);
// Argument list built from the command line: entry 0 "application", then the words.
int app_split_command_line(const char* line, char (*argv)[ARGV_ENTRY_SIZE]);

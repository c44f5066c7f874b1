// The system library's start-up, which the program's main routine calls first.
#pragma once

void library_init(const char* marker_file);

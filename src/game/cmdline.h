// Options of the command line and of the environment variable TALQGS.
#pragma once

// Applies option words; the first word is skipped.
void cmdline_parse(int count, const char* const* words);
void cmdline_parse_environment(const char* variable);

// The preferences file: key=value lines, keys compared without regard to case.
#pragma once
#include <cstdint>

// Replaces the list by the file's entries (a later line shadows an earlier one) and registers
// the save at exit.
void prefs_load(const char* name);
// Gets answer 1 when the key is there and 0, leaving the value alone, when it is not.
// Integers read as atoi does: an optional sign, then the leading digits (0 when none).
int prefs_get_int(const char* key, int32_t* value);
// As prefs_get_int, the value found brought into lo..hi: what a hand-edited file holds must not
// reach arithmetic that assumes the range.
int prefs_get_int_in(const char* key, int32_t* value, int32_t lo, int32_t hi);
int prefs_get_string(const char* key, char* buffer, int size);
int prefs_get_real(const char* key, double* value);
// Sets cut a value at its first CR, LF or '=': a value never makes lines of its own.
void prefs_set_int(const char* key, int32_t value);
void prefs_set_string(const char* key, const char* text);
void prefs_set_real(const char* key, double value);
// The value of a key, or null.
const char* prefs_lookup(const char* key);
// Writes the file newest entry first, each key once with the value in force (an empty list
// deletes it instead).
void prefs_save();
void prefs_save_except(const char* key);

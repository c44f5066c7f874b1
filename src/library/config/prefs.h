// The preferences file: key=value lines, keys compared without regard to case.
#pragma once
#include <cstdint>

void prefs_load(const char* name);
int prefs_get_int(const char* key, int32_t* value);
int prefs_get_string(const char* key, char* buffer, int size);
int prefs_get_real(const char* key, double* value);
void prefs_set_int(const char* key, int32_t value);
void prefs_set_string(const char* key, const char* text);
void prefs_set_real(const char* key, double value);
void prefs_save();

// The rotated 2D map view of the current thread.
#pragma once
#include <cstdint>

enum { VIEW2D_WORDS = 21 };
void view2d_save(int32_t* buffer);
void view2d_restore(const int32_t* buffer);

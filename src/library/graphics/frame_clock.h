// The frame count that the presenter advances and the rasterizer's smear fill reads.
#pragma once
#include <cstdint>

// 0..3, advanced by every video_present.
extern int32_t frame_clock_counter;
void frame_clock_advance();

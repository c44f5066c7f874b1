/*
 * Steps a shared counter through 0, 1, 2, 3 and round again.
 */
#include "library/graphics/frame_clock.h"

int32_t frame_clock_counter = 0;

void frame_clock_advance() {
    frame_clock_counter = (frame_clock_counter + 1) & 3;
}

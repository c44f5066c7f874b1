// Stand-in until the line and circle rasterizers are built.
#include "library/graphics/gfx.h"

void gfx_line(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void gfx_circle(int32_t, int32_t, int32_t, int32_t) {}

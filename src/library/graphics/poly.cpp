// Stand-in until the span fillers are built.
#include "library/graphics/poly.h"

void disc_fill_flat(uint32_t, int32_t, int32_t, int32_t) {}

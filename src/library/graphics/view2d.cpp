// Stand-in until the 2D map view is built.
#include "library/graphics/view2d.h"

#include <cstring>

namespace {
int32_t view2d_state[VIEW2D_WORDS];
}

void view2d_save(int32_t* buffer) { memcpy(buffer, view2d_state, sizeof view2d_state); }
void view2d_restore(const int32_t* buffer) { memcpy(view2d_state, buffer, sizeof view2d_state); }

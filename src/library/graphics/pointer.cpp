// Stand-in until the pointer drawing is built.
#include "library/graphics/pointer.h"

void gfx_pointer_save_under(int) {}
void gfx_pointer_restore_under(int) {}
void gfx_pointer_draw(int) {}

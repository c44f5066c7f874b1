// Stand-in until the shadows are built.
#include "library/3dvisual/shadows.h"

void shadow_draw(const display_entry*) {}

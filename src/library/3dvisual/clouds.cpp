// Stand-in until the cloud layer is built.
#include "library/3dvisual/clouds.h"

void clouds_draw(const display_entry*) {}

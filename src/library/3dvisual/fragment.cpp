// Stand-in until the fragments are built: the ring stays empty.
#include "library/3dvisual/fragment.h"

void fragments_reset() {}
void fragments_update() {}
void fragments_collect() {}

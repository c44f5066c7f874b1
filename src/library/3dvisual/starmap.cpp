// Stand-in until the star map is built.
#include "library/3dvisual/starmap.h"

void stars_load() {}

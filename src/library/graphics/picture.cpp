// Stand-in until the picture reader is built.
#include "library/graphics/picture.h"

int load_picture_into(const char*, uint8_t*, int, int, int, uint8_t*) { return 0; }

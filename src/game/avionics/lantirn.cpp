// Stand-in until the targeting pod is built: it is never active and marks no point.
#include "game/avionics/avionics.h"

void lantirn_bind_keys() {}
int32_t lantirn_get_designated_point(int32_t*, int32_t*, int32_t*) {
    return -1;
}

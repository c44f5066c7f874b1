// Stand-in until the multi-function displays are built: both are off.
#include "game/radar/radar.h"

void mfd_init() {}
void mfd_bind_keys() {}
int32_t mfd_get_selected() {
    return 0;
}
int32_t mfd_get_left_page() {
    return MFD_OFF;
}
int32_t mfd_get_right_page() {
    return MFD_OFF;
}
void mfd_draw() {}

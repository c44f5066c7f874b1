// Stand-in until the multi-function displays are built: both are off.
#include "game/radar/radar.h"

mfd_state mfd = {};

void mfd_init() {
    mfd = {};
    mfd.selected = 1;
}
void mfd_bind_keys() {}
int32_t mfd_get_selected() {
    return mfd.selected;
}
int32_t mfd_get_left_page() {
    return mfd.left;
}
int32_t mfd_get_right_page() {
    return mfd.right;
}
void mfd_resolve_selection() {}
void mfd_show_radar() {}
void mfd_draw() {}

// Stand-in until the radar scan and designation are built: no contacts, no designation by radar.
#include "game/radar/radar.h"

target_handle designated_target = {};

void tarscan_update(object_instance*) {}
void radar_clear_contacts() {}
void radar_designate_target() {}
void radar_cursor_step_target() {}
void radar_next_target(int32_t) {}
void targeting_reset() {
    designated_target = {};
}
void targeting_clear_lock() {
    designated_target = {};
}
int32_t targeting_target_in_cone() {
    return 0;
}
